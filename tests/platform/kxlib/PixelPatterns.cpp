/*
 * Makes repeatable test images from a case description and carries them between three forms:
 * 16-bit samples, packed bytes and library bitmaps. MakePattern produces the samples, PixelBytes
 * and MakeBitmap pack them, and SamplesOf unpacks a bitmap for comparison. DatasetWithPattern
 * stores the bitmap as the frame of a dataset. The same case must be passed at every step, because
 * sizes and sample width are taken from it and not from the samples.
 */
#include "PixelPatterns.h"

#include <cstring>

namespace kxtest {

std::vector<uint16_t> MakePattern(const PatternCase& c) {
  // The largest sample value: 255 for 8 bits, 4095 for 12 and 65535 for 16.
  const uint32_t max = (1u << c.bits) - 1;
  const size_t n = size_t{c.width} * c.height * c.components;
  std::vector<uint16_t> s(n);
  // Seeded from the case alone, so the same case gives the same noise in every run.
  uint32_t seed = 12345u + c.width * 7u + c.bits;
  for (size_t i = 0; i < n; ++i) {
    switch (c.pattern) {
      case Pattern::Noise:
        seed = seed * 1664525u + 1013904223u;
        // Skips the low eight bits, which repeat with short periods in a generator that wraps at a
        // power of two.
        s[i] = static_cast<uint16_t>((seed >> 8) & max);
        break;
      case Pattern::Flat: s[i] = static_cast<uint16_t>(max - 1); break;
      // Runs from 0 at the first sample to exactly max at the last: with 768 samples of 8 bits,
      // index 767 gives 767 * 255 / 767 = 255. A single sample would divide by zero, hence the
      // test.
      case Pattern::Ramp: s[i] = static_cast<uint16_t>(n > 1 ? uint64_t{i} * max / (n - 1) : 0); break;
      // Repeats middle, zero, maximum, zero; for 8 bits that is 128, 0, 255, 0.
      case Pattern::Steps: s[i] = static_cast<uint16_t>((i & 1) ? 0 : (i & 2) ? max : (1u << (c.bits - 1))); break;
    }
  }
  return s;
}

uint32_t FormatOf(const PatternCase& c) {
  if (c.components == 3) return Kx::PixelFormatRgb24;
  // 12-bit samples travel in 16-bit pixels with their values unscaled.
  return c.bits == 8 ? Kx::PixelFormatGray8 : Kx::PixelFormatGray16;
}

std::vector<uint8_t> PixelBytes(const PatternCase& c, const std::vector<uint16_t>& samples) {
  std::vector<uint8_t> bytes;
  if (c.bits == 8) {
    // Narrowing loses nothing, since MakePattern keeps 8-bit samples at 255 or below.
    bytes.assign(samples.begin(), samples.end());
  } else {
    bytes.resize(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
  }
  return bytes;
}

Ref<Kx::IBitmap> MakeBitmap(const PatternCase& c, const std::vector<uint16_t>& samples, double dpi) {
  Ref<Kx::IBitmap> bitmap;
  std::vector<uint8_t> bytes = PixelBytes(c, samples);
  Kx_CreateBitmapFromMemory(c.width, c.height, FormatOf(c), dpi, dpi, bytes.data(), 0, bitmap.out());
  return bitmap;
}

std::vector<uint16_t> SamplesOf(Kx::IBitmap* bitmap, const PatternCase& c) {
  const size_t n = size_t{c.width} * c.height * c.components;
  std::vector<uint16_t> s(n);
  // An empty result cannot equal the samples of a real case, so a wrong size shows up as a
  // mismatch. The pixel format is not compared; the bitmap must already be in FormatOf(c).
  if (!bitmap || bitmap->GetWidth() != c.width || bitmap->GetHeight() != c.height) return {};
  if (c.bits == 8) {
    auto* p = static_cast<const uint8_t*>(bitmap->GetPixels());
    for (size_t i = 0; i < n; ++i) s[i] = p[i];
  } else {
    std::memcpy(s.data(), bitmap->GetPixels(), n * 2);
  }
  return s;
}

const std::vector<PatternCase>& JpegCases() {
  static const std::vector<PatternCase> cases = {
      {"g8_noise_257x129", Pattern::Noise, 257, 129, 8, 1},
      {"g8_flat_64x64", Pattern::Flat, 64, 64, 8, 1},
      {"g8_ramp_256x3", Pattern::Ramp, 256, 3, 8, 1},
      {"g8_steps_31x7", Pattern::Steps, 31, 7, 8, 1},
      {"g8_single_1x1", Pattern::Noise, 1, 1, 8, 1},
      {"g12_noise_255x257", Pattern::Noise, 255, 257, 12, 1},
      {"g12_ramp_4096x2", Pattern::Ramp, 4096, 2, 12, 1},
      {"g12_flat_33x17", Pattern::Flat, 33, 17, 12, 1},
      {"g12_steps_31x7", Pattern::Steps, 31, 7, 12, 1},
      {"g16_noise_129x65", Pattern::Noise, 129, 65, 16, 1},
      {"g16_ramp_256x256", Pattern::Ramp, 256, 256, 16, 1},
      {"g16_steps_17x9", Pattern::Steps, 17, 9, 16, 1},
      {"g16_flat_5x3", Pattern::Flat, 5, 3, 16, 1},
      {"rgb_noise_97x33", Pattern::Noise, 97, 33, 8, 3},
      {"rgb_ramp_64x3", Pattern::Ramp, 64, 3, 8, 3},
  };
  return cases;
}

Dataset DatasetWithPattern(const PatternCase& c, const std::vector<uint16_t>& samples, const std::string& syntax) {
  Dataset ds = NewIntraOralDataset("1.2.826.0.1.3680043.10.1435.4.1." + std::to_string(c.width) + "." +
                                   std::to_string(c.height) + "." + std::to_string(c.bits));
  // Replaces the syntax written by NewIntraOralDataset, and does so before the image and its frame
  // are made.
  SetText(ds, 0x00020010, syntax);
  Ref<Kx::Dicom::IImage> image;
  ds->CreateImage(c.width, c.height, FormatOf(c), 508.0, 508.0, image.out());
  if (!image) return {};
  Ref<Kx::IBitmap> bitmap = MakeBitmap(c, samples);
  if (FAILED(image->SetFrame(0, bitmap.get()))) return {};
  if (c.components == 3) {  // colour images carry no grey presentation attributes
    for (uint32_t tag : {0x00281040u, 0x00281041u, 0x00281052u, 0x00281053u, 0x00281054u, 0x20500020u}) {
      Element removed;
      // The removed element is handed to the holder, which releases it at the end of each pass.
      ds->RemoveElement(tag, removed.out());
    }
  }
  return ds;
}

}  // namespace kxtest
