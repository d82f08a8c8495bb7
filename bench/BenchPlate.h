// The synthetic 2,000 x 2,500 12-bit plate of the point and resize
// benchmarks, and its 8-bit grey and 24-bit forms: a diagonal gradient with
// a vignette, noise of +-120, one full-scale spike in about a thousand
// pixels, and a white border of 40 pixels.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "imaging/ColorTables.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

namespace bench {

constexpr UINT kPlateWidth = 2000, kPlateHeight = 2500;

inline void FillPlate(CKIPImage16Bit& plate) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  const UINT w = kPlateWidth, h = kPlateHeight;
  for (UINT r = 0; r < h; ++r) {
    uint16_t* row = plate.GetRow(r);
    for (UINT x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / w, dy = (r - h / 2.0) / h;
      double v = 600.0 + 2400.0 * (x + r) / (w + h) - 1500.0 * (dx * dx + dy * dy);
      v += static_cast<int>(next() % 241) - 120;
      if (next() % 997 == 0) v = 4095;
      if (x < 40 || r < 40 || x >= w - 40 || r >= h - 40) v = 4095;
      row[x] = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
    }
  }
}

// Value >> 4 as a grey-palette image, memory row r from plate row r.
inline std::unique_ptr<CKIPImage> GreyForm(const CKIPImage16Bit& plate) {
  std::unique_ptr<CKIPImage> image(new CKIPImage);
  image->SetPalette(256, NewGrayRampPalette());
  image->Create("bench", kPlateWidth, kPlateHeight, 300, 300, 8);
  for (UINT r = 0; r < kPlateHeight; ++r)
    for (UINT x = 0; x < kPlateWidth; ++x) image->GetMemoryRow(r)[x] = static_cast<BYTE>(plate.GetRow(r)[x] >> 4);
  return image;
}

inline std::unique_ptr<CKIPImage> ColourForm(const CKIPImage& grey) {
  std::unique_ptr<CKIPImage> image(new CKIPImage);
  image->Create("bench", kPlateWidth, kPlateHeight, 300, 300, 24);
  for (UINT r = 0; r < kPlateHeight; ++r)
    for (UINT x = 0; x < kPlateWidth; ++x) {
      const BYTE v = grey.GetMemoryRow(r)[x];
      BYTE* p = image->GetMemoryRow(r) + 3 * x;
      p[0] = v;
      p[1] = static_cast<BYTE>(v ^ (x & 3));
      p[2] = static_cast<BYTE>(v ^ (r & 3));
    }
  return image;
}

}  // namespace bench
