/*
 * Reads a BMP file of 1, 8 or 24 bits per pixel, plain or RLE8, into an image. Read drives the
 * order: headers are read and checked, the image is created, the colour table is loaded, then the
 * file is positioned at the pixel data and rows are read one at a time into a buffer and copied.
 * The header fields and the end-of-bitmap flag are members that the helpers share. Each failure
 * sets the error text and returns false.
 */
#include "imaging/KIPBmpImageRead.h"

#include <cstring>

#include "support/KSPBufferedFile.h"
#include "support/KSPEscapeChecker.h"
#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace {

// Heights above this are taken as negative numbers stored in an unsigned field; CheckHeaders turns
// them positive.
constexpr uint32_t kNegativeHeight = 2000000000;

// Rows in the file are padded to a multiple of 4 bytes: 10 pixels at 1 bit need 2 bytes and take
// 4, 5 pixels at 24 bits need 15 and take 16. The 64-bit arithmetic keeps a huge width from
// overflowing.
uint64_t FileRowBytes(uint32_t width, uint32_t bits) {
  const uint64_t bytes = bits == 1 ? (uint64_t{width} + 7) / 8 : uint64_t{width} * (bits / 8);
  return (bytes + 3) & ~uint64_t{3};
}

// Closes the file on every way out of Read.
struct ClosingFile {
  CKSPBufferedFile file{kDefaultFileBufferSize};
  ~ClosingFile() { file.Close(); }
};

// Create names the sizes it refuses, but not a DIB section the system could
// not make for sizes it took.
bool CreateImage(CKIPImage* dest, const char* name, UINT width, UINT height, UINT bits) {
  // A text that is unchanged after a failed Create means that Create gave no reason, so one is
  // supplied.
  const CString before = GetLastErrorText();
  if (dest->Create(name, width, height, 1, 1, bits)) return true;
  if (GetLastErrorText() == before) SetLastErrorText(0, "Out of memory");
  return false;
}

// The key state is asked for at most every few milliseconds: the call is
// slow next to a row, and its pressed-since-the-last-call bit keeps a press
// in between.
class EscapePoll {
public:
  bool Pressed() {
    const DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps to 0: from 0xFFFFFFFE to 4 is
    // 6 ms. m_asked makes the first call go through whatever the tick count is.
    if (m_asked && now - m_last < kIntervalMs) return false;
    m_asked = true;
    m_last = now;
    return EscapePressedInThisProcess();
  }

private:
  static constexpr DWORD kIntervalMs = 10;
  bool m_asked = false;
  DWORD m_last = 0;
};

void ReadDataError(const char* fileName) {
  SetLastErrorText(0x10000008, "Unable to read the image data in file '%s'", fileName);
}

}  // namespace

bool CKIPBmpImageRead::Read(const char* fileName, CKIPImage* dest, ImageProgressCallback progress) {
  if (!dest) {
    SetLastErrorText(1, "NULL image pointer specified");
    return false;
  }
  if (!fileName) fileName = "";
  // The old picture is gone from here on, even if the file cannot be opened. A failure or abort
  // among the rows leaves the new image partly filled, so callers must go by the return value.
  dest->Destroy();
  m_readComplete = 0;
  m_userAborted = 0;
  m_endOfBitmap = 0;
  dest->SetSourceFormat(1);
  // The result is dropped on purpose: the call clears the pressed-since-the-last-call bit, so an
  // Escape from before this read does not abort it.
  GetAsyncKeyState(VK_ESCAPE);

  ClosingFile closing;
  CKSPBufferedFile& file = closing.file;
  if (!file.OpenRead(fileName, kShareDenyNone)) {
    SetLastErrorText(0x10000005, "Unable to open %s file '%s'", "BMP", fileName);
    return false;
  }
  const uint64_t fileSize = GetFileSizeByName(fileName);
  if (!ReadHeaders(file, fileName) || !CheckHeaders(fileName, fileSize)) return false;

  m_bitsPerPixel = m_info.bitCount;
  if (!CreateImage(dest, fileName, m_info.width, m_info.height, m_bitsPerPixel)) return false;
  dest->SetSourceFormat(1);
  dest->SetResolutionFromPelsPerMeter(m_info.xPelsPerMeter, m_info.yPelsPerMeter);
  if (m_bitsPerPixel != 24 && !ReadColorTable(file, fileName, dest)) return false;

  // The data offset from the header decides where pixels start, so any gap after the colour table
  // is skipped.
  if (file.Seek(static_cast<int>(m_file.dataOffset)) < 0) {
    ReadDataError(fileName);
    return false;
  }
  std::vector<BYTE> row;
  try {
    row.resize(static_cast<size_t>(FileRowBytes(m_info.width, m_bitsPerPixel)));
  } catch (const std::bad_alloc&) {
    SetLastErrorText(0, "Out of memory");
    return false;
  }
  // The buffer holds a whole file row with its padding; only the bytes that carry pixels are
  // copied into the image.
  const uint32_t imageRowBytes = dest->GetStride() - dest->GetRowPadding();
  EscapePoll escape;
  // m_readComplete is set only after this loop has passed every row. Progress is reported before
  // each copy and stays below 1: the last of 100 rows reports 0.99.
  for (uint32_t r = 0; r < m_info.height; ++r) {
    if (!ReadRow(file, fileName, row)) return false;
    if (escape.Pressed()) {
      SetLastErrorText(3, "User abort");
      m_userAborted = 1;
      return false;
    }
    if (progress) progress(static_cast<double>(r) / static_cast<double>(m_info.height));
    // File row r is picture row height - 1 - r, which is memory row r.
    std::memcpy(dest->GetMemoryRow(r), row.data(), imageRowBytes);
  }
  file.Close();
  dest->SetSourceFileSize(GetFileSizeByName(fileName));
  m_readComplete = 1;
  return true;
}

// Fields are read one by one in file order, 14 bytes of file header and 40 of info header, so the
// structs' padding in memory does not matter. The chain stops at the first failed read.
bool CKIPBmpImageRead::ReadHeaders(CKSPBufferedFile& file, const char* fileName) {
  InfoHeader& i = m_info;
  const bool read = file.ReadWord(&m_file.type) && file.ReadDWord(&m_file.fileSize) &&
                    file.ReadWord(&m_file.reserved1) && file.ReadWord(&m_file.reserved2) &&
                    file.ReadDWord(&m_file.dataOffset) && file.ReadDWord(&i.size) && file.ReadDWord(&i.width) &&
                    file.ReadDWord(&i.height) && file.ReadWord(&i.planes) && file.ReadWord(&i.bitCount) &&
                    file.ReadDWord(&i.compression) && file.ReadDWord(&i.imageSize) &&
                    file.ReadDWord(&i.xPelsPerMeter) && file.ReadDWord(&i.yPelsPerMeter) &&
                    file.ReadDWord(&i.colorsUsed) && file.ReadDWord(&i.colorsImportant);
  if (!read) SetLastErrorText(0x10000008, "Unable to read the image header in file '%s'", fileName);
  return read;
}

bool CKIPBmpImageRead::CheckHeaders(const char* fileName, uint64_t fileSize) {
  // The letters BM, read as a little-endian word.
  if (m_file.type != 0x4D42) {
    SetLastErrorText(0x20000008, "Invalid %s file identifier (%lx)!", "BMP", static_cast<unsigned long>(m_file.type));
    return false;
  }
  if (m_info.size != 40) {
    // A smaller header (the old core header) lays its fields out otherwise;
    // reading it as this one would give nonsense, so it is not offered.
    const bool accepted =
        m_info.size > 40 && uint64_t{14} + m_info.size <= fileSize &&
        ShowModalPrompt(nullptr, Translate("Different sized header information"),
                        Translate("WARNING!  An non-standard sized header was found!\nAn invalid image could "
                                  "result!\n\nDo you want to read the image anyway?"),
                        MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
    if (!accepted) {
      SetLastErrorText(4, "Unsupported %s version", "BMP");
      return false;
    }
  }
  if (m_info.planes != 1) {
    SetLastErrorText(0x20000003, "Unsupported number of bit planes (%lu)", static_cast<unsigned long>(m_info.planes));
    return false;
  }
  const uint32_t bits = m_info.bitCount;
  // RLE8 is accepted only with 8 bits per pixel, so DecodeRleRow can treat one byte as one pixel.
  if (m_info.compression != BI_RGB && !(m_info.compression == BI_RLE8 && bits == 8)) {
    SetLastErrorText(0x20000004, "Unsupported compression");
    return false;
  }
  if (bits != 1 && bits != 8 && bits != 24) {
    // The message gives colours, not bits: 4 bits are reported as 16. Shifts of 32 or more would
    // be undefined, hence the fixed number for them.
    SetLastErrorText(0x2000000c, "Unsupported number of colors (%lu)",
                     static_cast<unsigned long>(bits < 32 ? 1ul << bits : 0xFFFFFFFFul));
    return false;
  }
  // Must come before the size check below, which multiplies by the height. A stored -100 reads as
  // 4294967196 and becomes 100.
  if (m_info.height > kNegativeHeight) m_info.height = 0u - m_info.height;
  // Uncompressed rows must all be in the file before an image is made for them.
  if (m_info.compression == BI_RGB &&
      uint64_t{m_file.dataOffset} + FileRowBytes(m_info.width, bits) * m_info.height > fileSize) {
    ReadDataError(fileName);
    return false;
  }
  return true;
}

bool CKIPBmpImageRead::ReadColorTable(CKSPBufferedFile& file, const char* fileName, CKIPImage* dest) {
  const uint32_t maximum = 1u << m_bitsPerPixel;
  // Zero colours used means a full table: 2 entries for 1 bit, 256 for 8 bits.
  const uint32_t count = m_info.colorsUsed ? m_info.colorsUsed : maximum;
  if (count > maximum) {
    SetLastErrorText(0x2000000c, "Unsupported number of colors (%lu)", static_cast<unsigned long>(count));
    return false;
  }
  PaletteArray palette = AllocatePalette(count);
  if (!palette) {
    SetLastErrorText(0, "Out of memory");
    return false;
  }
  // The table follows the info header at whatever size that declares, so the extra bytes of a
  // longer header are skipped; for size 40 this is offset 54. A failed seek is reported by the
  // loop as a failure at colour 0.
  const bool seeked = file.Seek(static_cast<int>(14 + m_info.size)) >= 0;
  for (uint32_t i = 0; i < count; ++i) {
    RGBQUAD& q = palette[i];
    if (!seeked || !file.ReadByte(&q.rgbBlue) || !file.ReadByte(&q.rgbGreen) || !file.ReadByte(&q.rgbRed) ||
        !file.ReadByte(&q.rgbReserved)) {
      SetLastErrorText(0x10000008, "Unable to read past color %lu in file '%s'", static_cast<unsigned long>(i),
                       fileName);
      return false;
    }
  }
  dest->SetPalette(count, std::move(palette));
  return true;
}

bool CKIPBmpImageRead::ReadRow(CKSPBufferedFile& file, const char* fileName, std::vector<BYTE>& row) {
  // Once the RLE data has declared its end, the remaining rows are filled with index 0 and the
  // file is not read again.
  if (m_endOfBitmap) {
    std::fill(row.begin(), row.end(), 0);
    return true;
  }
  if (m_info.compression == BI_RGB) {
    if (file.ReadBytes(row.data(), static_cast<int>(row.size())) != static_cast<int>(row.size())) {
      ReadDataError(fileName);
      return false;
    }
    return true;
  }
  return DecodeRleRow(file, fileName, row);
}

// One row of RLE8 data, up to its end-of-line or end-of-bitmap escape. Runs
// that reach past the row are read and dropped, so the next row starts
// where the file says; positions no run reaches stay 0.
bool CKIPBmpImageRead::DecodeRleRow(CKSPBufferedFile& file, const char* fileName, std::vector<BYTE>& row) {
  std::fill(row.begin(), row.end(), 0);
  size_t position = 0;
  // A full row does not end the loop; only an escape does. Returning early would leave the
  // end-of-line escape to be taken as an empty next row.
  for (;;) {
    uint8_t count = 0, value = 0;
    if (!file.ReadByte(&count) || !file.ReadByte(&value)) {
      ReadDataError(fileName);
      return false;
    }
    if (count > 0) {
      // A pair such as 5, 7 writes five pixels of index 7. The whole run is just these two bytes,
      // so stopping at the row's end leaves nothing unread.
      for (uint8_t k = 0; k < count && position < row.size(); ++k) row[position++] = value;
      continue;
    }
    if (value == 0) return true;
    if (value == 1) {
      // The row decoded so far still counts as read; the flag takes effect in ReadRow from the
      // next row on.
      m_endOfBitmap = 1;
      return true;
    }
    if (value == 2) {
      // The position-moving escape is refused. Its two operands are fetched only for the message
      // and show as 0 if they cannot be read.
      uint8_t dx = 0, dy = 0;
      file.ReadByte(&dx);
      file.ReadByte(&dy);
      SetLastErrorText(0x10000009, "Unsupported escape sequence %d,%d", dx, dy);
      return false;
    }
    // Values of 3 and up announce that many literal pixels. Each byte is read even when the row is
    // full, so that the next pair is found in the right place.
    for (uint8_t k = 0; k < value; ++k) {
      uint8_t byte = 0;
      if (!file.ReadByte(&byte)) {
        ReadDataError(fileName);
        return false;
      }
      if (position < row.size()) row[position++] = byte;
    }
    // Literal runs are padded to an even length: 3 pixels are followed by one filler byte, which
    // must be consumed before the next pair.
    if (value & 1) {
      uint8_t pad = 0;
      if (!file.ReadByte(&pad)) {
        ReadDataError(fileName);
        return false;
      }
    }
  }
}
