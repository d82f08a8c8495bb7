// Any bytes through the JPEG lossless decoder: samples within the frame's
// precision, or a refusal with a reason.
#include "FuzzSupport.h"
#include "JpegLossless.h"

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLibrary();
  ClearError();
  Kx::Jpeg::FrameInfo frame;
  std::vector<uint16_t> samples;
  HRESULT hr = Kx::Jpeg::DecodeLossless(data, size, nullptr, &frame, &samples);
  ExpectReason(hr, "DecodeLossless");
  if (FAILED(hr)) return 0;
  if (samples.size() != size_t{frame.width} * frame.height * frame.components)
    Finding("the samples do not fill the frame");
  const uint32_t limit = (1u << frame.precision) - 1;
  for (uint16_t s : samples)
    if (s > limit) Finding("a sample above the precision");
  return 0;
}
