/*
 * Builds seeded random images for the tests and compares two images for equality. For a CKIPImage
 * the palette is set first, then the pixels are created, filled with random bytes and given fixed
 * extreme values at the start of the top row. All draws for one image come from one generator, so
 * their order is part of the result. The comparisons check sizes before they read memory.
 */
#include "PointFixtures.h"

#include <cstring>

#include "imaging/ColorTables.h"

namespace pointfx {

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::OneBit: return "1-bit";
    case Kind::Grey: return "grey";
    case Kind::ColourPalette: return "colour palette";
    default: return "24-bit";
  }
}

std::unique_ptr<CKIPImage> MakeRandomImage(UINT width, UINT height, Kind kind, uint32_t seed) {
  Random random(seed);
  std::unique_ptr<CKIPImage> image(new CKIPImage);
  UINT bits = 8;
  if (kind == Kind::OneBit) {
    PaletteArray palette = AllocatePalette(2);
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{255, 255, 255, 0};
    image->SetPalette(2, std::move(palette));
    bits = 1;
  } else if (kind == Kind::Grey) {
    image->SetPalette(256, NewGrayRampPalette());
  } else if (kind == Kind::ColourPalette) {
    PaletteArray palette = AllocatePalette(200);
    // The reserved byte holds the index, and SamePalette compares it too because it looks at all
    // four bytes of an entry.
    for (UINT i = 0; i < 200; ++i)
      palette[i] = RGBQUAD{BYTE(random.Next()), BYTE(random.Next()), BYTE(random.Next()), BYTE(i)};
    palette[0] = RGBQUAD{0, 0, 0, 7};
    palette[1] = RGBQUAD{255, 255, 255, 9};
    image->SetPalette(200, std::move(palette));
  } else {
    bits = 24;
  }
  image->Create("random", width, height, 300, 200, bits);
  image->SetSourceFormat(3);
  image->SetExtraWords(11, 22);
  // Padding bytes hold garbage, as a loaded image may.
  for (UINT i = 0; i < image->GetImageSize(); ++i) image->GetBits()[i] = BYTE(random.Next());
  // Must follow the random fill, which would overwrite these values. In a colour palette image,
  // index 255 has no entry among the 200.
  if (kind == Kind::TrueColour) {
    image->SetPixelRGBValue(0, 0, 0);
    if (width > 1) image->SetPixelRGBValue(1, 0, 0x00FFFFFF);
  } else if (kind == Kind::OneBit) {
    image->SetBit(0, 0, 0);
    if (width > 1) image->SetBit(1, 0, 1);
  } else {
    image->GetRow(0)[0] = 0;
    if (width > 1) image->GetRow(0)[1] = 255;
  }
  return image;
}

std::unique_ptr<CKIPImage16Bit> MakeRandom16(UINT width, UINT height, UINT stride, UINT bits, uint32_t seed,
                                             bool aboveRange) {
  Random random(seed);
  std::unique_ptr<CKIPImage16Bit> image(new CKIPImage16Bit);
  image->Create(width, height, stride, bits, 300, 200);
  const uint32_t top = (1u << bits) - 1;
  for (UINT r = 0; r < height; ++r) {
    for (UINT x = 0; x < stride; ++x) {
      uint32_t value = random.Next();
      // Padding keeps the raw low 16 bits. At 12 bits top is 4095, so value % 4096 stays in range;
      // with aboveRange about one pixel in five keeps all 16 bits instead.
      if (x < width) value = aboveRange && random.Below(5) == 0 ? (value & 0xFFFF) : value % (top + 1);
      *image->GetPixelPtr(x, r) = static_cast<uint16_t>(value);
    }
  }
  *image->GetPixelPtr(0, height - 1) = 0;
  if (width > 1) *image->GetPixelPtr(1, height - 1) = static_cast<uint16_t>(top);
  // top + 1 is the smallest value out of range, 4096 at 12 bits. At 16 bits the cast would turn
  // 65536 into 0.
  if (aboveRange && width > 2 && bits < 16) *image->GetPixelPtr(2, height - 1) = static_cast<uint16_t>(top + 1);
  if (aboveRange && width > 3) *image->GetPixelPtr(3, height - 1) = 0xFFFF;
  return image;
}

bool SameMemory(const CKIPImage& a, const CKIPImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         a.GetBitsPerPixel() == b.GetBitsPerPixel() && a.GetImageSize() == b.GetImageSize() &&
         std::memcmp(a.GetBits(), b.GetBits(), a.GetImageSize()) == 0;
}

bool SamePalette(const CKIPImage& a, const CKIPImage& b) {
  if (a.GetPaletteCount() != b.GetPaletteCount()) return false;
  return a.GetPaletteCount() == 0 ||
         std::memcmp(a.GetPalette(), b.GetPalette(), sizeof(RGBQUAD) * a.GetPaletteCount()) == 0;
}

bool SameValues16(const CKIPImage16Bit& a, const CKIPImage16Bit& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetStride() != b.GetStride() ||
      a.GetSignificantBits() != b.GetSignificantBits())
    return false;
  // Whole strides are compared, two bytes a value, so a difference in the row padding counts too.
  return std::memcmp(a.GetBuffer(), b.GetBuffer(), size_t{a.GetStride()} * a.GetHeight() * 2) == 0;
}

}  // namespace pointfx
