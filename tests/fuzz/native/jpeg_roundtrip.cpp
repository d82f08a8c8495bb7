// A frame from the input through the JPEG lossless encoder and back: the
// decoder must give every sample exactly.
#include "FuzzSupport.h"
#include "JpegLossless.h"

#include <algorithm>

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLibrary();
  const FrameSpec f = FrameSpec::Read(data, size, 64);
  const size_t header = std::min(size, FrameSpec::kBytes);
  const std::vector<uint16_t> samples = SamplesFrom(f, data + header, size - header);
  // Frames of 8 bits or fewer go through either encoder.
  const bool narrow = f.bits <= 8 && !(size > 2 && (data[2] & 2));
  const Kx::Jpeg::FrameInfo info{f.width, f.height, f.components, f.bits};
  std::vector<uint8_t> stream;
  HRESULT hr;
  if (narrow) {
    std::vector<uint8_t> bytes(samples.begin(), samples.end());
    hr = Kx::Jpeg::EncodeLossless(bytes.data(), info, &stream);
  } else {
    hr = Kx::Jpeg::EncodeLossless(samples.data(), info, &stream);
  }
  if (FAILED(hr)) Finding("a valid frame was not encoded", ErrorText());
  Kx::Jpeg::FrameInfo decoded;
  std::vector<uint16_t> back;
  if (FAILED(Kx::Jpeg::DecodeLossless(stream.data(), stream.size(), &info, &decoded, &back)))
    Finding("an encoded frame does not decode", ErrorText());
  if (decoded.width != f.width || decoded.height != f.height || decoded.components != f.components ||
      decoded.precision > f.bits)
    Finding("the decoded frame has another shape");
  if (back != samples) Finding("the decoded samples differ");
  return 0;
}
