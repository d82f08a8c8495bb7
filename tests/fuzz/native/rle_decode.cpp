// A frame description and any bytes through the RLE decoder: a filled frame,
// or a refusal with a reason.
#include "FuzzSupport.h"
#include "RleLossless.h"

#include <algorithm>

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLibrary();
  ClearError();
  const FrameSpec f = FrameSpec::Read(data, size, 256);
  const size_t header = std::min(size, FrameSpec::kBytes);
  const Kx::Rle::FrameInfo info{f.width, f.height, f.components, f.bits > 8 ? 2u : 1u};
  std::vector<uint8_t> frame;
  HRESULT hr = Kx::Rle::Decode(data + header, size - header, info, &frame);
  ExpectReason(hr, "Rle::Decode");
  if (SUCCEEDED(hr) && frame.size() != f.Samples() * info.bytesPerSample) Finding("the frame has another size");
  return 0;
}
