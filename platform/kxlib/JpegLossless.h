// JPEG lossless (ITU T.81 process 14, Huffman coding): the encoder writes
// first-order prediction (selection value 1); the decoder reads every
// predictor, point transform and restart interval of a single interleaved scan.
#pragma once

#include "kxlib/KxLib.h"

#include <cstdint>
#include <vector>

namespace Kx::Jpeg {

struct FrameInfo {
  uint32_t width = 0, height = 0, components = 0, precision = 0;
};

// Samples interleaved by component, rows top-down; precision 2 to 16 bits.
HRESULT EncodeLossless(const uint8_t* samples, const FrameInfo& frame, std::vector<uint8_t>* out);
HRESULT EncodeLossless(const uint16_t* samples, const FrameInfo& frame, std::vector<uint8_t>* out);

// Never reads outside data; a truncated or malformed stream fails, and so
// does one whose size or components differ from expected (when given).
HRESULT DecodeLossless(const uint8_t* data, size_t size, const FrameInfo* expected, FrameInfo* frame,
                       std::vector<uint16_t>* samples);

}  // namespace Kx::Jpeg
