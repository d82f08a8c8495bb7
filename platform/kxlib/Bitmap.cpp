/*
 * Makes zeroed bitmaps and converts pixels between the library's formats. DescribeFormat turns a
 * format code into sample size, count and order, and sizing, creating and converting depend on it,
 * so an unknown code stops each of them. ConvertBitmap copies equal formats, tries the integer
 * loops of ConvertFast, and otherwise takes each pixel through ReadPixel and WritePixel as
 * doubles. The caller's pointer is set only once the pixels are filled.
 */
#include "Bitmap.h"

#include "Error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Kx {
namespace {

constexpr uint32_t kFormats[] = {
    PixelFormatGray8,    PixelFormatGray16,   PixelFormatGrayFloat, PixelFormatGrayDouble,
    PixelFormatBgr24,    PixelFormatRgb24,    PixelFormatBgr48,     PixelFormatRgb48,
    PixelFormatBgra32,   PixelFormatRgba32,   PixelFormatBgra64,    PixelFormatRgba64,
    PixelFormatRgbFloat, PixelFormatRgbaFloat, PixelFormatRgbDouble,
};

// The limit is 1 GiB inclusive: 16384 x 16384 pixels of 4 bytes come to exactly this and still
// pass.
constexpr size_t kMaxBitmapBytes = size_t{1} << 30;

// One pixel as normalised red, green, blue and alpha.
struct Rgba {
  double c[4];
};

// Integer samples are scaled to 0..1, while floating samples pass unchanged and may lie outside
// that range. The memcpy calls avoid reading through a misaligned pointer.
double ReadSample(const uint8_t* p, const FormatInfo& f) {
  switch (f.bitsPerSample) {
    case 8: return *p / 255.0;
    case 16: { uint16_t v; std::memcpy(&v, p, 2); return v / 65535.0; }
    case 32: { float v; std::memcpy(&v, p, 4); return v; }
    default: { double v; std::memcpy(&v, p, 8); return v; }
  }
}

// Integer targets are clamped and rounded, so 0.5 becomes 127.5 and is stored as 128 in 8 bits.
// Floating targets keep values beyond 0..1.
void WriteSample(uint8_t* p, const FormatInfo& f, double v) {
  switch (f.bitsPerSample) {
    case 8: *p = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); break;
    case 16: {
      auto s = static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
      std::memcpy(p, &s, 2);
      break;
    }
    case 32: { float s = static_cast<float>(v); std::memcpy(p, &s, 4); break; }
    default: std::memcpy(p, &v, 8); break;
  }
}

Rgba ReadPixel(const uint8_t* p, const FormatInfo& f) {
  uint32_t step = f.bitsPerSample / 8;
  // Alpha starts at 1, so a source without an alpha sample converts as opaque.
  Rgba px{{0, 0, 0, 1}};
  if (!f.colour) {
    px.c[0] = px.c[1] = px.c[2] = ReadSample(p, f);
    return px;
  }
  for (uint32_t s = 0; s < f.samples; ++s) px.c[s] = ReadSample(p + s * step, f);
  if (!f.redFirst) std::swap(px.c[0], px.c[2]);
  return px;
}

void WritePixel(uint8_t* p, const FormatInfo& f, Rgba px) {
  uint32_t step = f.bitsPerSample / 8;
  if (!f.colour) {
    // The weights add up to 1, so equal channels keep their value. Pure red gives 0.299, stored as
    // 76 in 8 bits. Alpha is dropped.
    WriteSample(p, f, 0.299 * px.c[0] + 0.587 * px.c[1] + 0.114 * px.c[2]);
    return;
  }
  // The pixel was passed by value, so the swap touches only this copy.
  if (!f.redFirst) std::swap(px.c[0], px.c[2]);
  for (uint32_t s = 0; s < f.samples; ++s) WriteSample(p + s * step, f, px.c[s]);
}

// Exact integer paths for the conversions the module makes most.
bool ConvertFast(const uint8_t* src, uint32_t from, uint8_t* dst, uint32_t to, size_t pixels) {
  // A false return means nothing was written, and the caller must take the general path.
  bool swap24 = (from == PixelFormatBgr24 && to == PixelFormatRgb24) ||
                (from == PixelFormatRgb24 && to == PixelFormatBgr24);
  if (swap24) {
    for (size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
    return true;
  }
  if (from == PixelFormatGray8 && (to == PixelFormatRgb24 || to == PixelFormatBgr24)) {
    for (size_t i = 0; i < pixels; ++i, dst += 3) dst[0] = dst[1] = dst[2] = src[i];
    return true;
  }
  return false;
}

}  // namespace

bool DescribeFormat(uint32_t format, FormatInfo* info) {
  // The list is checked first because the bit fields below would also decode codes the library
  // does not have. On false, info is left untouched.
  if (std::find(std::begin(kFormats), std::end(kFormats), format) == std::end(kFormats)) return false;
  // From the low end: 8 bits of sample size, then 4 bits each for the number type, the sample
  // count and the colour kind, then the red-first bit. 0x33008 reads as three 8-bit colour
  // samples, blue first.
  info->bitsPerSample = format & 0xFF;
  info->floating = ((format >> 8) & 0xF) == 1;
  info->samples = (format >> 12) & 0xF;
  info->colour = ((format >> 16) & 0xF) == 3;
  info->redFirst = (format >> 20) & 1;
  return true;
}

bool BitmapByteSize(uint32_t width, uint32_t height, uint32_t format, size_t* size) {
  FormatInfo f;
  if (!DescribeFormat(format, &f)) return false;
  uint64_t bytes = uint64_t{width} * height * f.BytesPerPixel();
  if (bytes > kMaxBitmapBytes) return false;
  *size = static_cast<size_t>(bytes);
  return true;
}

HRESULT CreateBitmap(uint32_t width, uint32_t height, uint32_t format, double resolutionX,
                     double resolutionY, ComPtr<Bitmap>* bitmap) {
  FormatInfo f;
  if (!DescribeFormat(format, &f)) return Fail(E_INVALIDARG, "Unknown pixel format 0x%X.", format);
  size_t size;
  // BitmapByteSize accepts a zero width or height as zero bytes, so empty bitmaps are refused
  // here.
  if (width == 0 || height == 0 || !BitmapByteSize(width, height, format, &size))
    return Fail(E_INVALIDARG, "A bitmap of %u x %u pixels cannot be made.", width, height);
  if (!std::isfinite(resolutionX) || !std::isfinite(resolutionY) || resolutionX < 0 || resolutionY < 0)
    return Fail(E_INVALIDARG, "Bad bitmap resolution.");
  try {
    *bitmap = MakeObject<Bitmap>(format, width, height, resolutionX, resolutionY,
                                 std::vector<uint8_t>(size));
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

HRESULT ConvertBitmap(IBitmap* source, uint32_t format, ComPtr<Bitmap>* converted) {
  if (!source) return Fail(E_POINTER);
  FormatInfo from, to;
  uint32_t sourceFormat = source->GetFormat();
  if (!DescribeFormat(sourceFormat, &from)) return Fail(E_INVALIDARG, "Unknown pixel format 0x%X.", sourceFormat);
  uint32_t width = source->GetWidth(), height = source->GetHeight();
  ComPtr<Bitmap> result;
  if (HRESULT hr = CreateBitmap(width, height, format, source->GetResolutionX(),
                                source->GetResolutionY(), &result);
      FAILED(hr))
    return hr;
  // The result needs no check, since CreateBitmap has already refused an unknown target format.
  DescribeFormat(format, &to);
  const auto* src = static_cast<const uint8_t*>(source->GetPixels());
  if (!src) return Fail(E_POINTER);
  uint8_t* dst = result->Pixels().data();
  size_t pixels = size_t{width} * height;
  if (format == sourceFormat) {
    std::memcpy(dst, src, result->Pixels().size());
  } else if (!ConvertFast(src, sourceFormat, dst, format, pixels)) {
    uint32_t inStep = from.BytesPerPixel(), outStep = to.BytesPerPixel();
    for (size_t i = 0; i < pixels; ++i) WritePixel(dst + i * outStep, to, ReadPixel(src + i * inStep, from));
  }
  *converted = std::move(result);
  return S_OK;
}

}  // namespace Kx
