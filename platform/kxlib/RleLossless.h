// DICOM RLE lossless frames: one byte plane per sample byte, most significant
// first, each PackBits-coded row by row, behind a 64-byte segment table.
#pragma once

#include "kxlib/KxLib.h"

#include <cstdint>
#include <vector>

namespace Kx::Rle {

struct FrameInfo {
  uint32_t width = 0, height = 0, components = 0, bytesPerSample = 0;  // 1 or 2
};

// samples: interleaved little-endian samples of the frame.
HRESULT Encode(const uint8_t* samples, const FrameInfo& frame, std::vector<uint8_t>* out);
// Never reads outside data; a frame whose segments do not fill it fails.
HRESULT Decode(const uint8_t* data, size_t size, const FrameInfo& frame, std::vector<uint8_t>* samples);

}  // namespace Kx::Rle
