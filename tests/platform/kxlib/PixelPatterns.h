// Test images: noise, flat fields, full-range ramps and worst-case steps.
#pragma once

#include "KxTestKit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

enum class Pattern { Noise, Flat, Ramp, Steps };

struct PatternCase {
  std::string name;
  Pattern pattern;
  uint32_t width, height, bits, components;  // bits 8, 12 or 16; components 1 or 3
};

// One sample per value, interleaved by component, rows top-down.
std::vector<uint16_t> MakePattern(const PatternCase& c);
uint32_t FormatOf(const PatternCase& c);
// The samples as a bitmap of FormatOf(c) (8-bit samples packed, 16-bit little endian).
Ref<Kx::IBitmap> MakeBitmap(const PatternCase& c, const std::vector<uint16_t>& samples, double dpi = 508.0);
std::vector<uint16_t> SamplesOf(Kx::IBitmap* bitmap, const PatternCase& c);
// The bytes of the samples as they sit in native pixel data.
std::vector<uint8_t> PixelBytes(const PatternCase& c, const std::vector<uint16_t>& samples);

// The cases every JPEG check runs over.
const std::vector<PatternCase>& JpegCases();

// A dataset of the intra-oral class whose only frame is the pattern, stored
// under the transfer syntax.
Dataset DatasetWithPattern(const PatternCase& c, const std::vector<uint16_t>& samples, const std::string& syntax);

}  // namespace kxtest
