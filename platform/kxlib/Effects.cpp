/*
 * Works on whole bitmaps of the formats DescribeFormat knows: inverts samples in place, or builds
 * a mirrored or turned copy. The public methods first run Describe, which checks the bitmap and
 * collects its size, format, resolution and pixel pointer. The flips and Rotate then create a
 * bitmap of the same format, copy pixels as opaque groups of bytes, and pass it out through Hand.
 * A caller reaches these methods by asking an EffectFactory for IEffectAPI.
 */
#include "Effects.h"

#include "Error.h"

#include <cmath>
#include <cstring>

namespace Kx {
namespace {

// The geometry of a source bitmap, checked.
struct Source {
  const uint8_t* pixels;
  uint32_t format, width, height, bpp;
  double rx, ry;
};

HRESULT Describe(IBitmap* bitmap, Source* s) {
  if (!bitmap) return Fail(E_POINTER);
  FormatInfo f;
  s->format = bitmap->GetFormat();
  if (!DescribeFormat(s->format, &f)) return Fail(E_INVALIDARG, "Unknown pixel format 0x%X.", s->format);
  s->width = bitmap->GetWidth();
  s->height = bitmap->GetHeight();
  s->bpp = f.BytesPerPixel();
  s->rx = bitmap->GetResolutionX();
  s->ry = bitmap->GetResolutionY();
  s->pixels = static_cast<const uint8_t*>(bitmap->GetPixels());
  if (!s->pixels) return Fail(E_POINTER);
  return S_OK;
}

HRESULT Hand(const ComPtr<Bitmap>& bitmap, IBitmap** result) {
  bitmap.CopyTo(result);
  return S_OK;
}

// The formula blends between a sample and its mirror max - v. For 8-bit v = 200 and amount 0.25 it
// gives 200 + 0.25 * (255 - 400) = 163.75, stored as 164. With four samples per pixel the last one
// is left as it was.
template <class T>
void InvertSamples(uint8_t* p, size_t pixels, uint32_t samples, bool alpha, double amount, double max) {
  uint32_t colourSamples = alpha ? samples - 1 : samples;
  for (size_t i = 0; i < pixels; ++i) {
    for (uint32_t s = 0; s < colourSamples; ++s) {
      // Samples are moved with memcpy because p is a byte pointer with no promise of alignment for
      // T.
      T v;
      std::memcpy(&v, p + (i * samples + s) * sizeof(T), sizeof(T));
      double inverted = static_cast<double>(v) + amount * (max - 2.0 * static_cast<double>(v));
      T out;
      if constexpr (std::is_integral_v<T>) {
        out = static_cast<T>(std::lround(std::fmin(std::fmax(inverted, 0.0), max)));
      } else {
        // Floating samples are not clamped, so values outside 0 to 1 survive: at amount 1, 1.5
        // becomes -0.5.
        out = static_cast<T>(inverted);
      }
      std::memcpy(p + (i * samples + s) * sizeof(T), &out, sizeof(T));
    }
  }
}

}  // namespace

// The pointer handed out is the separate api_ object, so it can outlive the factory while the
// caller holds a reference.
HRESULT EffectFactory::QueryInterface(REFIID iid, void** out) {
  if (out && iid == __uuidof(IEffectAPI)) {
    api_.CopyTo(reinterpret_cast<IEffectAPI**>(out));
    return S_OK;
  }
  return RefCounted<IEffectFactory>::QueryInterface(iid, out);
}

// Changes the caller's bitmap itself, so all checks come before the first write.
HRESULT EffectApi::Invert(IBitmap* bitmap, float amount) {
  Source s;
  if (HRESULT hr = Describe(bitmap, &s); FAILED(hr)) return hr;
  // NaN passes both range comparisons, so it needs the isfinite test.
  if (!std::isfinite(amount) || amount < 0.0f || amount > 1.0f)
    return Fail(E_INVALIDARG, "The inversion amount must lie between 0 and 1.");
  FormatInfo f;
  DescribeFormat(s.format, &f);
  auto* p = static_cast<uint8_t*>(bitmap->GetPixels());
  size_t pixels = size_t{s.width} * s.height;
  bool alpha = f.samples == 4;
  switch (f.bitsPerSample) {
    case 8: InvertSamples<uint8_t>(p, pixels, f.samples, alpha, amount, 255.0); break;
    case 16: InvertSamples<uint16_t>(p, pixels, f.samples, alpha, amount, 65535.0); break;
    case 32: InvertSamples<float>(p, pixels, f.samples, alpha, amount, 1.0); break;
    default: InvertSamples<double>(p, pixels, f.samples, alpha, amount, 1.0); break;
  }
  return S_OK;
}

HRESULT EffectApi::FlipHorizontal(IBitmap* bitmap, IBitmap** result) {
  if (!result) return Fail(E_POINTER);
  *result = nullptr;
  Source s;
  if (HRESULT hr = Describe(bitmap, &s); FAILED(hr)) return hr;
  ComPtr<Bitmap> out;
  if (HRESULT hr = CreateBitmap(s.width, s.height, s.format, s.rx, s.ry, &out); FAILED(hr)) return hr;
  uint8_t* d = out->Pixels().data();
  // Rows are addressed as packed, with no padding between them, in both source and copy.
  size_t row = size_t{s.width} * s.bpp;
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x)
      std::memcpy(d + y * row + size_t{x} * s.bpp, s.pixels + y * row + size_t{s.width - 1 - x} * s.bpp, s.bpp);
  return Hand(out, result);
}

HRESULT EffectApi::FlipVertical(IBitmap* bitmap, IBitmap** result) {
  if (!result) return Fail(E_POINTER);
  *result = nullptr;
  Source s;
  if (HRESULT hr = Describe(bitmap, &s); FAILED(hr)) return hr;
  ComPtr<Bitmap> out;
  if (HRESULT hr = CreateBitmap(s.width, s.height, s.format, s.rx, s.ry, &out); FAILED(hr)) return hr;
  size_t row = size_t{s.width} * s.bpp;
  // Whole rows move at once: with a height of 3, row 0 comes from row 2 and row 1 stays.
  for (uint32_t y = 0; y < s.height; ++y)
    std::memcpy(out->Pixels().data() + y * row, s.pixels + size_t{s.height - 1 - y} * row, row);
  return Hand(out, result);
}

HRESULT EffectApi::Rotate(IBitmap* bitmap, int32_t degrees, IBitmap** result) {
  if (!result) return Fail(E_POINTER);
  *result = nullptr;
  Source s;
  if (HRESULT hr = Describe(bitmap, &s); FAILED(hr)) return hr;
  if (degrees % 90) return Fail(E_INVALIDARG, "Only quarter turns are supported (%d degrees).", degrees);
  // The second modulo brings negative angles into 0 to 3: -90 gives -1, then 3, and 450 gives 5,
  // then 1.
  int turns = ((degrees / 90) % 4 + 4) % 4;  // clockwise quarter turns
  bool swapped = turns % 2 == 1;
  uint32_t w = swapped ? s.height : s.width, h = swapped ? s.width : s.height;
  ComPtr<Bitmap> out;
  // An odd number of turns exchanges the axes, so the horizontal and vertical resolutions change
  // places along with the sizes.
  if (HRESULT hr = CreateBitmap(w, h, s.format, swapped ? s.ry : s.rx, swapped ? s.rx : s.ry, &out);
      FAILED(hr))
    return hr;
  uint8_t* d = out->Pixels().data();
  size_t inRow = size_t{s.width} * s.bpp, outRow = size_t{w} * s.bpp;
  for (uint32_t y = 0; y < s.height; ++y) {
    for (uint32_t x = 0; x < s.width; ++x) {
      uint32_t nx, ny;
      switch (turns) {
        // For a source 3 wide and 2 high, one turn sends the top left pixel (0,0) to (1,0), the
        // top right of the 2 by 3 result. Three turns send it to (0,2), the bottom left.
        case 1: nx = s.height - 1 - y; ny = x; break;
        case 2: nx = s.width - 1 - x; ny = s.height - 1 - y; break;
        case 3: nx = y; ny = s.width - 1 - x; break;
        default: nx = x; ny = y; break;
      }
      std::memcpy(d + ny * outRow + size_t{nx} * s.bpp, s.pixels + y * inRow + size_t{x} * s.bpp, s.bpp);
    }
  }
  return Hand(out, result);
}

}  // namespace Kx
