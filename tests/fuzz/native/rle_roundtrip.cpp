// A frame from the input through the RLE encoder and back, byte for byte.
#include "FuzzSupport.h"
#include "RleLossless.h"

#include <algorithm>

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLibrary();
  const FrameSpec f = FrameSpec::Read(data, size, 64);
  // An input shorter than the four header bytes counts wholly as header, so the subtraction below
  // cannot wrap and SamplesFrom gets a length of 0.
  const size_t header = std::min(size, FrameSpec::kBytes);
  const std::vector<uint16_t> samples = SamplesFrom(f, data + header, size - header);
  const uint32_t unit = f.bits > 8 ? 2 : 1;
  std::vector<uint8_t> bytes;
  for (uint16_t s : samples) {
    // Low byte first, and a high byte only for depths above 8 bits, so the buffer has the bytes
    // per sample that info gives the encoder and decoder.
    bytes.push_back(static_cast<uint8_t>(s));
    if (unit == 2) bytes.push_back(static_cast<uint8_t>(s >> 8));
  }
  const Kx::Rle::FrameInfo info{f.width, f.height, f.components, unit};
  std::vector<uint8_t> encoded, back;
  if (FAILED(Kx::Rle::Encode(bytes.data(), info, &encoded))) Finding("a valid frame was not encoded", ErrorText());
  if (FAILED(Kx::Rle::Decode(encoded.data(), encoded.size(), info, &back)))
    Finding("an encoded frame does not decode", ErrorText());
  if (back != bytes) Finding("the decoded frame differs");
  return 0;
}
