/*
 * Reads a packed DIB block into a new CKIPImage, checking the block's size before its parts are
 * used. ReadLayout validates the header and works out where the colour table and the pixels begin.
 * The bit count then picks one of three importers, which copies the rows whole, maps 16-bit
 * samples to grey or repacks 32-bit pixels as 24-bit. The importers rely on the offsets and limits
 * ReadLayout has established, so it must run first. A failure gives null with an error text set;
 * an image returned belongs to the caller.
 */
#include "imaging/PackedDIB.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/GrayImageMakers.h"
#include "imaging/KIPImage16Bit.h"
#include "support/Translator.h"

namespace {

using ImagePtr = std::unique_ptr<CKIPImage>;

// The header as read from the block, and where its parts lie.
struct Layout {
  uint32_t headerSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitCount = 0;
  uint32_t compression = 0;
  // For 16, 24 and 32 bits the count stays as stored, so a table that comes with them is stepped
  // over on the way to the pixels.
  uint32_t colors = 0;
  // The offsets have 64 bits so that a header size plus four times a 32-bit count cannot wrap
  // before it is compared with the block size.
  uint64_t tableOffset = 0;
  uint64_t pixelOffset = 0;
};

// Goes through memcpy because the address need not be aligned for a 32-bit read.
uint32_t ReadU32(const BYTE* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint16_t ReadU16(const BYTE* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Subtracting from 0u keeps the most negative value defined: -480 gives 480, and INT32_MIN gives
// 2147483648, which a signed negation could not hold.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

void SetInvalid() { SetLastErrorText(0x20000005, "Invalid image specified"); }

void SetOutOfMemory() { SetLastErrorText(0, "Out of memory"); }

// Create names the sizes it refuses, but not a DIB section the system could
// not make for sizes it took.
bool CreateImage(CKIPImage* image, UINT width, UINT height, UINT bits) {
  const CString before = GetLastErrorText();
  if (image->Create("", width, height, 1, 1, bits)) return true;
  if (GetLastErrorText() == before) SetOutOfMemory();
  return false;
}

// Counts the zero bits below the mask, so 0x00FF0000 gives 16. A zero mask is answered first,
// since the loop would never find a set bit in it.
uint32_t LowestBitShift(uint32_t mask) {
  if (!mask) return 0;
  uint32_t shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The checks build on each other: four bytes must exist before the header size is read, and the
// whole header must exist before the fixed offsets below, the last of them ending at byte 36, are
// read.
bool ReadLayout(const BYTE* data, SIZE_T size, Layout* layout) {
  if (size < 4) {
    SetInvalid();
    return false;
  }
  layout->headerSize = ReadU32(data);
  if (layout->headerSize != 40 && layout->headerSize != 108 && layout->headerSize != 124) {
    SetLastErrorText(4, "Unsupported %s version", "DIB");
    return false;
  }
  if (size < layout->headerSize) {
    SetInvalid();
    return false;
  }
  const uint16_t planes = ReadU16(data + 12);
  if (planes != 1) {
    SetLastErrorText(0x20000003, "Unsupported number of bit planes %lu", static_cast<unsigned long>(planes));
    return false;
  }
  layout->width = Magnitude(static_cast<int32_t>(ReadU32(data + 4)));
  layout->height = Magnitude(static_cast<int32_t>(ReadU32(data + 8)));
  layout->bitCount = ReadU16(data + 14);
  layout->compression = ReadU32(data + 16);
  const bool fields = layout->compression == BI_BITFIELDS;
  if ((layout->compression != BI_RGB && !fields) ||
      (fields && layout->bitCount != 16 && layout->bitCount != 32)) {
    SetLastErrorText(0x20000004, "Unsupported compression");
    return false;
  }
  const uint32_t bits = layout->bitCount;
  if (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    SetLastErrorText(0x20000002, "Unsupported number of color bits %lu", static_cast<unsigned long>(bits));
    return false;
  }
  layout->colors = ReadU32(data + 32);
  // A count of 0 stands for the full table here: 2 entries at 1 bit, 256 at 8 bits.
  if ((bits == 1 || bits == 8) && layout->colors == 0) layout->colors = 1u << bits;
  // The three masks of a 40-byte header stand between it and the table.
  const uint64_t masks = fields && layout->headerSize == 40 ? 12 : 0;
  // The longer headers hold the masks inside themselves, so with bit fields the table starts at 52
  // after a 40-byte header but at 108 after a 108-byte one.
  layout->tableOffset = uint64_t{layout->headerSize} + masks;
  // Up to 8 bits the count is limited by the depth as well; above that only the block size limits
  // it. The shift is evaluated for small depths only.
  if ((bits <= 8 && layout->colors > (1u << bits)) ||
      layout->tableOffset + 4ull * layout->colors > size) {
    SetLastErrorText(0x2000000c, "Unsupported number of colors (%lu)", static_cast<unsigned long>(layout->colors));
    return false;
  }
  layout->pixelOffset = layout->tableOffset + 4ull * layout->colors;
  return true;
}

bool HasPixels(const Layout& layout, SIZE_T size, uint64_t bytes) {
  if (layout.pixelOffset + bytes > size) {
    SetInvalid();
    return false;
  }
  return true;
}

// Reads a pels-per-metre field, at offset 24 for x and 28 for y; both lie within the smallest
// header ReadLayout accepts.
UINT ResolutionOf(const BYTE* data, int offset) {
  return ReadU32(data + offset);
}

// Takes 1, 8 and 24 bits. The pixels go over in one copy, so row order and row padding stay as
// they are in the block.
CKIPImage* ImportPalettedOrRgb(const BYTE* data, SIZE_T size, const Layout& layout) {
  ImagePtr image(new (std::nothrow) CKIPImage);
  if (!image) {
    SetOutOfMemory();
    return nullptr;
  }
  const UINT bits = layout.bitCount;
  // The rows must be in the block before an image is made for them.
  const UINT stride = ImageStride(layout.width, bits);
  if (stride && layout.height && !HasPixels(layout, size, uint64_t{stride} * layout.height)) return nullptr;
  if (!CreateImage(image.get(), layout.width, layout.height, bits)) return nullptr;
  image->SetResolutionFromPelsPerMeter(ResolutionOf(data, 24), ResolutionOf(data, 28));
  // Checked again with the image's own size, because that is the number of bytes the copy below
  // reads.
  if (!HasPixels(layout, size, image->GetImageSize())) return nullptr;
  if (bits != 24 && layout.colors) {
    PaletteArray palette = AllocatePalette(layout.colors);
    if (!palette) {
      SetOutOfMemory();
      return nullptr;
    }
    // At most 1024 bytes, as ReadLayout limits the count to 256 at these depths.
    std::memcpy(palette.get(), data + layout.tableOffset, 4u * layout.colors);
    image->SetPalette(layout.colors, std::move(palette));
  }
  std::memcpy(image->GetBits(), data + layout.pixelOffset, image->GetImageSize());
  return image.release();
}

CKIPImage* Import16(const BYTE* data, SIZE_T size, const Layout& layout) {
  // Rows are padded to an even number of samples, that is to four bytes: a width of 5 gives a
  // stride of 6.
  const uint64_t stride = (uint64_t{layout.width} + 1) & ~uint64_t{1};
  if (!layout.width || !layout.height || stride > 0xFFFFFFFFu) {
    SetLastErrorText(0x20000001, "Invalid image dimensions (%lux%lu)", static_cast<unsigned long>(layout.width),
                     static_cast<unsigned long>(layout.height));
    return nullptr;
  }
  if (!HasPixels(layout, size, stride * layout.height * 2)) return nullptr;
  // Mapped from the block itself: a 16-bit image of the plate first would be
  // one more copy of it.
  const size_t samples = static_cast<size_t>(stride * layout.height);
  std::vector<uint16_t> aligned;
  const auto* values = reinterpret_cast<const uint16_t*>(data + layout.pixelOffset);
  if (layout.pixelOffset % alignof(uint16_t) != 0) {  // an odd header size
    aligned.resize(samples);
    std::memcpy(aligned.data(), data + layout.pixelOffset, samples * 2);
    values = aligned.data();
  }
  const Raw16Rows rows{values, layout.width, layout.height, static_cast<uint32_t>(stride - layout.width), 16};
  CKIPImage* image = ConvertRaw16To8Default(rows, CKIPImage16Bit::DpiFromPelsPerMeter(ResolutionOf(data, 24)),
                                            CKIPImage16Bit::DpiFromPelsPerMeter(ResolutionOf(data, 28)));
  if (!image) SetOutOfMemory();
  return image;
}

// Repacks four-byte pixels as three-byte ones; bits outside the three masks are dropped.
CKIPImage* Import32(const BYTE* data, SIZE_T size, const Layout& layout) {
  ImagePtr image(new (std::nothrow) CKIPImage);
  if (!image) {
    SetOutOfMemory();
    return nullptr;
  }
  if (layout.width && layout.height && !HasPixels(layout, size, uint64_t{layout.width} * layout.height * 4))
    return nullptr;
  if (!CreateImage(image.get(), layout.width, layout.height, 24)) return nullptr;
  image->SetResolutionFromPelsPerMeter(ResolutionOf(data, 24), ResolutionOf(data, 28));
  uint32_t red = 0x00FF0000, green = 0x0000FF00, blue = 0x000000FF;
  if (layout.compression == BI_BITFIELDS) {
    // Offset 40 serves all headers: the masks follow a 40-byte header directly and lie at the same
    // place inside the longer ones. ReadLayout has already made sure that the block reaches past
    // them.
    red = ReadU32(data + 40);
    green = ReadU32(data + 44);
    blue = ReadU32(data + 48);
  }
  const uint32_t redShift = LowestBitShift(red), greenShift = LowestBitShift(green), blueShift = LowestBitShift(blue);
  const BYTE* pixels = data + layout.pixelOffset;
  for (uint32_t r = 0; r < layout.height; ++r) {
    BYTE* row = image->GetMemoryRow(r);
    for (uint32_t x = 0; x < layout.width; ++x) {
      // Rows of four-byte pixels need no padding, so the pixel's index is simply r * width + x.
      const uint32_t p = ReadU32(pixels + (size_t{r} * layout.width + x) * 4);
      // Stored as blue, green, red: with the default masks 0x00112233 becomes the bytes 33, 22, 11
      // (hex).
      row[3 * x] = static_cast<BYTE>((p & blue) >> blueShift);
      row[3 * x + 1] = static_cast<BYTE>((p & green) >> greenShift);
      row[3 * x + 2] = static_cast<BYTE>((p & red) >> redShift);
    }
  }
  return image.release();
}

}  // namespace

CKIPImage* ImportPackedDIBData(const BITMAPINFOHEADER* dib, SIZE_T size) {
  if (!dib) {
    SetLastErrorText(1, "NULL image pointer specified");
    return nullptr;
  }
  const auto* data = reinterpret_cast<const BYTE*>(dib);
  Layout layout;
  if (!ReadLayout(data, size, &layout)) return nullptr;
  switch (layout.bitCount) {
    case 16: return Import16(data, size, layout);
    case 32: return Import32(data, size, layout);
    // Only 1, 8 and 24 bits arrive here; ReadLayout has refused the other depths.
    default: return ImportPalettedOrRgb(data, size, layout);
  }
}

CKIPImage* ImportPackedDIB(HGLOBAL handle) {
  if (!handle) {
    AssignLastErrorText(Translate("No image was specified"));
    return nullptr;
  }
  const SIZE_T size = GlobalSize(handle);
  const auto* dib = static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle));
  if (!dib) {
    AssignLastErrorText(Translate("Out of memory.  Not enough memory was available to operate on the image."));
    return nullptr;
  }
  CKIPImage* image = ImportPackedDIBData(dib, size);
  // Unlocked only now, as the import reads straight from the locked block; the image holds its own
  // pixels by then.
  GlobalUnlock(handle);
  if (!image) AssignLastErrorText(Translate("Invalid image was specified"));
  return image;
}
