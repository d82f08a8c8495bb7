// Seeds shared between targets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fuzz {

struct BmpShape {
  uint32_t width;
  int32_t height;  // negative: top-down rows
  uint32_t bits;   // 1, 8 or 24
  bool rle = false;
  uint32_t headerSize = 40;
  uint32_t colorsUsed = 0;
};

// A BMP file of that shape with a recognisable pattern.
Bytes MakeBmp(const BmpShape& shape);
// BMP files of every depth and compression the reader takes, and a few it
// refuses.
std::vector<Bytes> BmpSeeds();

// The files in resources\Bin beside the fuzzer (build\bin\Bin) whose names
// match the pattern.
std::vector<Bytes> BinFiles(const char* pattern);

}  // namespace fuzz
