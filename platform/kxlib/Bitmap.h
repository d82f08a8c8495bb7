// Bitmaps in the library's pixel formats, rows top-down without padding.
#pragma once

#include "ComObject.h"

#include <vector>

namespace Kx {

struct FormatInfo {
  uint32_t bitsPerSample;
  bool floating;
  uint32_t samples;
  bool colour;
  bool redFirst;
  uint32_t BytesPerPixel() const { return bitsPerSample / 8 * samples; }
};

// False for a code outside the library's formats.
bool DescribeFormat(uint32_t format, FormatInfo* info);

class Bitmap final : public RefCounted<IBitmap> {
 public:
  Bitmap(uint32_t format, uint32_t width, uint32_t height, double resolutionX, double resolutionY,
         std::vector<uint8_t> pixels)
      : format_(format), width_(width), height_(height), resolutionX_(resolutionX),
        resolutionY_(resolutionY), pixels_(std::move(pixels)) {
    DescribeFormat(format, &info_);
  }

  uint32_t __stdcall GetFormat() override { return format_; }
  uint32_t __stdcall GetWidth() override { return width_; }
  uint32_t __stdcall GetHeight() override { return height_; }
  double __stdcall GetResolutionX() override { return resolutionX_; }
  double __stdcall GetResolutionY() override { return resolutionY_; }
  void* __stdcall GetPixels() override { return pixels_.data(); }

  std::vector<uint8_t>& Pixels() { return pixels_; }
  const FormatInfo& Info() const { return info_; }

 private:
  uint32_t format_, width_, height_;
  double resolutionX_, resolutionY_;
  std::vector<uint8_t> pixels_;
  FormatInfo info_{};
};

// A zeroed bitmap (or E_INVALIDARG, E_OUTOFMEMORY with the current error set).
HRESULT CreateBitmap(uint32_t width, uint32_t height, uint32_t format, double resolutionX,
                     double resolutionY, ComPtr<Bitmap>* bitmap);
// Any bitmap (ours or not) in the given format.
HRESULT ConvertBitmap(IBitmap* source, uint32_t format, ComPtr<Bitmap>* converted);
// The byte size of a bitmap, false when it overflows the library's limit.
bool BitmapByteSize(uint32_t width, uint32_t height, uint32_t format, size_t* size);

}  // namespace Kx
