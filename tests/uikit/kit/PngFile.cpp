/*
 * Converts pictures to PNG files and back, holding the whole file in memory. WritePng lays the
 * pixels out as unfiltered rows, wraps them in a zlib stream of stored blocks and frames that in
 * chunks. ReadPng goes the other way: it walks the chunks, joins the IDAT bodies, unpacks the
 * stored blocks and rebuilds the pixels. Both directions share the two checksum functions, and a
 * check that fails while reading ends it with a picture that carries an error text.
 */
#include "uikit/kit/PngFile.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace uikit {
namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A stored block gives its length in 16 bits, hence this limit.
constexpr size_t kStoredBlockMax = 65535;

// Highest byte first, as PNG wants it: 300 becomes 00 00 01 2C.
void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t GetBig32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so the start is taken after the
  // length is written.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  // Read as one big-endian number the header must divide by 31: 0x7801 = 30721 = 31 * 991. The low
  // four bits of the first byte, 8, name deflate.
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty input still gets its final block. 70000 bytes give
  // blocks of 65535 and 4465.
  do {
    size_t length = std::min(kStoredBlockMax, raw.size() - at);
    bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    // The length is repeated with its bits inverted: 4465 (0x1171) is stored as 71 11 8E EE.
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
    at += length;
  } while (at < raw.size());
  PutBig32(out, Adler32(raw.data(), raw.size()));
  return out;
}

// unique_ptr skips the deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Starts from a fresh picture, so a failure halfway through reading hands out no partial size or
// pixels.
PngPicture Failed(const std::string& why) {
  PngPicture picture;
  picture.error = why;
  return picture;
}

}  // namespace

// Inverting on entry and exit lets a caller pass an earlier result as crc to continue over the
// next piece of data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Reducing at every byte keeps both sums within 16 bits. The single byte 97 gives a = 98 and b =
// 98, so 0x00620062.
uint32_t Adler32(const uint8_t* data, size_t size, uint32_t adler) {
  uint32_t a = adler & 0xFFFF, b = adler >> 16;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<COLORREF>& pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, filter 0, no interlace

  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      COLORREF c = pixels[static_cast<size_t>(y) * width + x];
      raw.insert(raw.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
  }

  std::vector<uint8_t> out(kSignature, kSignature + 8);
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", StoredZlib(raw));
  PutChunk(out, "IEND", {});
  File file(fopen(path.c_str(), "wb"));
  if (!file) return false;
  // Flushing here brings out write errors that buffering would otherwise hide until the file is
  // closed.
  return fwrite(out.data(), 1, out.size(), file.get()) == out.size() && fflush(file.get()) == 0;
}

PngPicture ReadPng(const std::string& path) {
  File file(fopen(path.c_str(), "rb"));
  if (!file) return Failed("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, file.get())) > 0;) data.insert(data.end(), buffer, buffer + n);

  if (data.size() < 8 || memcmp(data.data(), kSignature, 8) != 0) return Failed("no PNG signature");
  PngPicture picture;
  std::vector<uint8_t> zlib;
  bool ended = false;
  for (size_t at = 8; !ended;) {
    // 12 bytes are the least a chunk takes: length, type and CRC. The next check keeps at within
    // the data, so this subtraction cannot wrap.
    if (data.size() - at < 12) return Failed("chunk header past the end");
    uint32_t length = GetBig32(&data[at]);
    if (length > data.size() - at - 12) return Failed("chunk longer than the file");
    const uint8_t* type = &data[at + 4];
    const uint8_t* body = type + 4;
    if (GetBig32(body + length) != Crc32(type, length + 4)) return Failed("bad CRC");
    std::string name(reinterpret_cast<const char*>(type), 4);
    // Chunks of other types are passed over once their CRC has matched.
    if (name == "IHDR") {
      if (length != 13) return Failed("bad IHDR");
      picture.width = static_cast<int>(GetBig32(body));
      picture.height = static_cast<int>(GetBig32(body + 4));
      if (body[8] != 8 || body[9] != 2 || body[10] || body[11] || body[12]) return Failed("not 8-bit RGB");
    } else if (name == "IDAT") {
      zlib.insert(zlib.end(), body, body + length);
    } else if (name == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  // Also catches a file without IHDR, whose sizes are still 0, and sizes that turned negative in
  // the cast. The upper bound keeps stride times height near 805 million at most.
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 16384 || picture.height > 16384) {
    return Failed("bad dimensions");
  }
  if (zlib.size() < 6 || (zlib[0] * 256 + zlib[1]) % 31 != 0 || (zlib[0] & 0x0F) != 8) return Failed("bad zlib header");

  std::vector<uint8_t> raw;
  size_t at = 2;
  for (bool last = false; !last;) {
    if (zlib.size() - at < 5) return Failed("deflate block past the end");
    last = zlib[at] & 1;
    if ((zlib[at] >> 1) & 3) return Failed("not a stored block");
    size_t length = zlib[at + 1] | zlib[at + 2] << 8;
    size_t check = zlib[at + 3] | zlib[at + 4] << 8;
    if ((length ^ 0xFFFF) != check) return Failed("bad stored length");
    at += 5;
    if (zlib.size() - at < length) return Failed("stored block past the end");
    raw.insert(raw.end(), zlib.begin() + at, zlib.begin() + at + length);
    at += length;
  }
  if (zlib.size() - at < 4 || GetBig32(&zlib[at]) != Adler32(raw.data(), raw.size())) return Failed("bad Adler-32");

  size_t stride = 1 + 3 * static_cast<size_t>(picture.width);
  // The exact size is what keeps the row and pixel indexes below inside raw.
  if (raw.size() != stride * picture.height) return Failed("pixel data of the wrong size");
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = &raw[y * stride];
    if (row[0] != 0) return Failed("row filter other than none");
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(RGB(row[1 + 3 * x], row[2 + 3 * x], row[3 + 3 * x]));
  }
  return picture;
}

}  // namespace uikit
