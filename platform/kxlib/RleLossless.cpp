/*
 * Converts between interleaved samples and run-length coded byte planes, one plane to a segment.
 * Encode gathers each plane row by row, packs it with PackRow and enters its offset in the table;
 * Decode checks the table against the image and scatters each plane back. Both use the same
 * mapping from segment number to component and byte, so a change to one needs the same change in
 * the other.
 */
#include "RleLossless.h"

#include "Error.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Kx::Rle {
namespace {

constexpr uint32_t kHeaderBytes = 64;

HRESULT Corrupt(const char* why) { return Fail(E_INVALIDARG, "The RLE data is not valid: %s.", why); }

// Appends one row as repeat and literal runs; since a call sees a single row, no run crosses a row
// end. The row 5 5 5 7 8 becomes FE 05 (three copies, 1 - 3 = -2) and 01 07 08 (two literals).
void PackRow(const uint8_t* row, size_t n, std::vector<uint8_t>* out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out->push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out->push_back(row[i]);
      i += run;
      continue;
    }
    size_t start = i, literal = 0;
    // Stops a literal before two equal bytes, so that the next pass can code them as a repeat.
    while (i < n && literal < 128 && !(i + 1 < n && row[i + 1] == row[i])) {
      ++i;
      ++literal;
    }
    if (literal == 0) {  // a pair starts here: leave it to the run branch
      continue;
    }
    out->push_back(static_cast<uint8_t>(literal - 1));
    out->insert(out->end(), row + start, row + start + literal);
  }
}

}  // namespace

HRESULT Encode(const uint8_t* samples, const FrameInfo& f, std::vector<uint8_t>* out) {
  const uint32_t segments = f.components * f.bytesPerSample;
  // The table holds a 4-byte count and 15 offsets of 4 bytes, which fills the 64 bytes.
  if (segments < 1 || segments > 15) return Fail(E_INVALIDARG, "An RLE frame of %u segments cannot be made.", segments);
  try {
    out->assign(kHeaderBytes, 0);
    std::memcpy(out->data(), &segments, 4);
    std::vector<uint8_t> plane(f.width);
    const size_t pixelBytes = size_t{f.components} * f.bytesPerSample;
    for (uint32_t s = 0; s < segments; ++s) {
      uint32_t offset = static_cast<uint32_t>(out->size());
      std::memcpy(out->data() + 4 + 4 * s, &offset, 4);
      // With 2 bytes per sample, segment 3 gives component 1 and byte 0, the low byte of the
      // second component.
      uint32_t component = s / f.bytesPerSample, byte = f.bytesPerSample - 1 - s % f.bytesPerSample;
      for (uint32_t y = 0; y < f.height; ++y) {
        const uint8_t* row = samples + size_t{y} * f.width * pixelBytes;
        for (uint32_t x = 0; x < f.width; ++x) plane[x] = row[x * pixelBytes + component * f.bytesPerSample + byte];
        PackRow(plane.data(), f.width, out);
      }
      if (out->size() & 1) out->push_back(0x80);  // a no-op keeps segments even
    }
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

HRESULT Decode(const uint8_t* data, size_t size, const FrameInfo& f, std::vector<uint8_t>* samples) {
  if (size < kHeaderBytes) return Corrupt("no segment table");
  uint32_t segments;
  std::memcpy(&segments, data, 4);
  if (segments != f.components * f.bytesPerSample) return Corrupt("a segment count that does not fit the image");
  // Two bytes repeat at most 128: a frame the data cannot hold is refused
  // before it is allocated.
  const uint64_t frameBytes = uint64_t{f.width} * f.height * segments;
  if (frameBytes > uint64_t{size - kHeaderBytes} * 64 || frameBytes > PTRDIFF_MAX)
    return Corrupt("a segment that does not fill the frame");
  const size_t pixels = size_t{f.width} * f.height, pixelBytes = size_t{f.components} * f.bytesPerSample;
  try {
    samples->assign(pixels * pixelBytes, 0);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  for (uint32_t s = 0; s < segments; ++s) {
    uint32_t start, end;
    std::memcpy(&start, data + 4 + 4 * s, 4);
    // A segment runs up to the start of the next one, the last up to the end of the data.
    if (s + 1 < segments) std::memcpy(&end, data + 8 + 4 * s, 4);
    else end = static_cast<uint32_t>(size);
    if (start < kHeaderBytes || start > end || end > size) return Corrupt("a segment outside the data");
    uint32_t component = s / f.bytesPerSample, byte = f.bytesPerSample - 1 - s % f.bytesPerSample;
    uint8_t* out = samples->data() + component * f.bytesPerSample + byte;
    size_t produced = 0;
    size_t p = start;
    while (produced < pixels && p < end) {
      auto n = static_cast<int8_t>(data[p++]);
      if (n >= 0) {
        size_t count = size_t(n) + 1;
        // Compares with what is left in the segment and the plane before copying, so neither is
        // overrun.
        if (count > end - p || count > pixels - produced) return Corrupt("a literal run past its segment");
        for (size_t i = 0; i < count; ++i) out[(produced + i) * pixelBytes] = data[p + i];
        p += count;
        produced += count;
      } else if (n != -128) {
        // A control byte of -2 means three copies of the next byte; -128 matches neither branch
        // and is skipped alone.
        size_t count = size_t(1 - n);
        if (p >= end || count > pixels - produced) return Corrupt("a repeat run past its segment");
        for (size_t i = 0; i < count; ++i) out[(produced + i) * pixelBytes] = data[p];
        ++p;
        produced += count;
      }
    }
    if (produced != pixels) return Corrupt("a segment that does not fill the frame");
  }
  return S_OK;
}

}  // namespace Kx::Rle
