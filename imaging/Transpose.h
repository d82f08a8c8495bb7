// Cache-blocked transposition for the quarter turns: source element (x, m)
// of rows [m0, m1) and columns [c0, c1) goes to dest + x * destStride +
// (mirrored ? height - 1 - m : m). Strides are in elements and may be
// negative. Tiles keep both the read and the written lines in the cache.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kip {

template <class T>
void TransposeBlock(const T* src, ptrdiff_t srcStride, T* dest, ptrdiff_t destStride, bool mirrored,
                    uint32_t height, uint32_t m0, uint32_t m1, uint32_t c0, uint32_t c1) {
  constexpr uint32_t kTile = 64 / sizeof(T) * 2;
  for (uint32_t mt = m0; mt < m1; mt += kTile) {
    const uint32_t mEnd = std::min(m1, mt + kTile);
    for (uint32_t xt = c0; xt < c1; xt += kTile) {
      const uint32_t xEnd = std::min(c1, xt + kTile);
      for (uint32_t x = xt; x < xEnd; ++x) {
        T* d = dest + static_cast<ptrdiff_t>(x) * destStride;
        const T* s = src + static_cast<ptrdiff_t>(mt) * srcStride + x;
        if (mirrored) {
          T* out = d + (height - 1 - mt);
          for (uint32_t m = mt; m < mEnd; ++m, s += srcStride) *out-- = *s;
        } else {
          T* out = d + mt;
          for (uint32_t m = mt; m < mEnd; ++m, s += srcStride) *out++ = *s;
        }
      }
    }
  }
}

inline void TransposeBytes(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride,
                           uint32_t m0, uint32_t m1, uint32_t c0, uint32_t c1) {
  TransposeBlock(src, srcStride, dest, destStride, false, 0, m0, m1, c0, c1);
}

inline void TransposeBytesMirrored(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dest, ptrdiff_t destStride,
                                   uint32_t height, uint32_t m0, uint32_t m1, uint32_t c0, uint32_t c1) {
  TransposeBlock(src, srcStride, dest, destStride, true, height, m0, m1, c0, c1);
}

}  // namespace kip
