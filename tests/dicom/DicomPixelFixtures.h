// Small asymmetric images and multi-frame datasets for the pixel tests, with
// every sample a function of frame, column, row (from the top) and channel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "dicom/DicomImageConversions.h"
#include "dicom/KxHandles.h"
#include "imaging/ColorTables.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

namespace pixels {

using Sample = std::function<uint32_t(uint32_t frame, uint32_t x, uint32_t y, uint32_t channel)>;

// The channel count is the hex digit above the low twelve bits and the low byte is the bits per
// sample: 0x133008 has 3 channels of 1 byte, 0x11010 has 1 channel of 2 bytes.
inline uint32_t Channels(uint32_t format) { return (format >> 12) & 0xF; }
inline uint32_t SampleBytes(uint32_t format) { return (format & 0xFF) / 8; }

inline std::unique_ptr<CKIPImage> Make8(uint32_t w, uint32_t h, const Sample& v) {
  auto image = std::make_unique<CKIPImage>();
  // The two resolutions differ so that a mix-up of the axes shows in a test. A failed creation
  // gives a null pointer.
  if (!image->CreateWithResolution(w, h, 150, 300, 8)) return nullptr;
  // With a grey ramp the stored byte is also the level shown.
  image->SetPalette(256, NewGrayRampPalette());
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) image->GetRow(y)[x] = static_cast<BYTE>(v(0, x, y, 0));
  return image;
}

// Channel 0 red, 1 green, 2 blue.
inline std::unique_ptr<CKIPImage> Make24(uint32_t w, uint32_t h, const Sample& v) {
  auto image = std::make_unique<CKIPImage>();
  if (!image->CreateWithResolution(w, h, 150, 300, 24)) return nullptr;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      image->SetPixelRGB(x, y, static_cast<BYTE>(v(0, x, y, 0)), static_cast<BYTE>(v(0, x, y, 1)),
                         static_cast<BYTE>(v(0, x, y, 2)));
  return image;
}

// Picture row y lies in buffer row h - 1 - y.
inline std::unique_ptr<CKIPImage16Bit> Make16(uint32_t w, uint32_t h, uint32_t bits, const Sample& v) {
  auto image = std::make_unique<CKIPImage16Bit>();
  if (!image->Create(w, h, w, bits, 150, 300)) return nullptr;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) image->GetRow(h - 1 - y)[x] = static_cast<uint16_t>(v(0, x, y, 0));
  return image;
}

// Rows run from the top without padding, with the channels of a pixel side by side. For 4 pixels
// per row and 3 channels of one byte, channel 1 at x 2, y 1 lies at (1 * 4 + 2) * 3 + 1 = 19.
inline Kx::Bitmap MakeBitmap(uint32_t format, uint32_t w, uint32_t h, uint32_t frame, const Sample& v) {
  Kx::Bitmap bitmap(w, h, format, 150, 300);
  auto* p = static_cast<uint8_t*>(bitmap.GetPixels());
  const uint32_t channels = Channels(format), bytes = SampleBytes(format);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t c = 0; c < channels; ++c) {
        uint32_t s = v(frame, x, y, c);
        // Copying the first bytes of the integer takes its low part on a little-endian machine. A
        // value too large for the sample loses its high bits here.
        std::memcpy(p + ((size_t{y} * w + x) * channels + c) * bytes, &s, bytes);
      }
  return bitmap;
}

// A dataset whose image has the frames, each made by MakeBitmap.
inline Kx::Dicom::Dataset MultiFrame(uint32_t format, uint32_t w, uint32_t h, uint32_t frames, const Sample& v,
                                     const char* syntax = "1.2.840.10008.1.2.1") {
  Kx::Dicom::Dataset dataset;
  // The first frame sets up the image, so it must be stored before GetImage is called and the loop
  // starts at 1. A count of 0 therefore still gives one frame. If a step fails, the result is a
  // dataset made from null.
  if (!SetDatasetPixels(dataset, MakeBitmap(format, w, h, 0, v), syntax, false)) return Kx::Dicom::Dataset(nullptr);
  Kx::Dicom::Image image = dataset.GetImage();
  for (uint32_t f = 1; f < frames; ++f)
    if (!image.SetFrame(f, MakeBitmap(format, w, h, f, v))) return Kx::Dicom::Dataset(nullptr);
  return dataset;
}

// Samples are widened to 32 bits, so frames of one and two bytes per sample compare as plain
// numbers. At does not check its arguments; they must lie inside the frame.
struct Frame {
  uint32_t width = 0, height = 0, format = 0;
  std::vector<uint32_t> samples;  // top-down, channel by channel
  uint32_t At(uint32_t x, uint32_t y, uint32_t c) const { return samples[(size_t{y} * width + x) * Channels(format) + c]; }
};

inline Frame ReadFrame(const Kx::Bitmap& bitmap) {
  Frame f;
  // An empty bitmap gives a frame of size 0 by 0, which FrameIs then reports as a wrong size.
  if (bitmap.IsEmpty()) return f;
  f.width = bitmap.GetWidth();
  f.height = bitmap.GetHeight();
  f.format = bitmap.GetFormat();
  const auto* p = static_cast<const uint8_t*>(bitmap.GetPixels());
  const size_t count = size_t{f.width} * f.height * Channels(f.format);
  for (size_t i = 0; i < count; ++i) {
    // The copy fills only the low bytes, so the rest must be zero beforehand.
    uint32_t s = 0;
    std::memcpy(&s, p + i * SampleBytes(f.format), SampleBytes(f.format));
    f.samples.push_back(s);
  }
  return f;
}

inline Frame ReadFrame(const Kx::Dicom::Dataset& dataset, uint32_t index) {
  // The temporary bitmap lives until the call returns, and the frame holds its own copy of the
  // samples.
  return ReadFrame(dataset.GetImage().GetFrame(index));
}

// Compares every sample of a frame with the expected function of the frame.
inline ::testing::AssertionResult FrameIs(const Frame& f, uint32_t w, uint32_t h, uint32_t frame, const Sample& v) {
  // The size is checked first because At would otherwise read past the samples. The format is not
  // compared: the channel count comes from the frame itself, so a test that cares about the format
  // must check it separately. Expected values are not cut to the sample size, so a function that
  // exceeds it fails here.
  if (f.width != w || f.height != h)
    return ::testing::AssertionFailure() << "size " << f.width << " x " << f.height << ", expected " << w << " x " << h;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (uint32_t c = 0; c < Channels(f.format); ++c)
        if (f.At(x, y, c) != v(frame, x, y, c))
          return ::testing::AssertionFailure() << "frame " << frame << " at (" << x << ", " << y << ") channel " << c
                                               << ": " << f.At(x, y, c) << ", expected " << v(frame, x, y, c);
  return ::testing::AssertionSuccess();
}

}  // namespace pixels
