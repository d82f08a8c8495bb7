/*
 * Gives the fuzz targets their shared tools: starting the library's error slot, reading the
 * thread's error text, ending the process on a finding, and turning input bytes into frame shapes
 * and samples. ClearError belongs before a call and ExpectReason after it, so that an old error
 * text cannot pass for the new reason.
 */
#include "FuzzSupport.h"

#include "Error.h"
#include "StringRecords.h"

#include <cstdio>
#include <cstdlib>

namespace kxfuzz {

void StartLibrary() {
  // The static makes the attach happen once, however often this is called.
  static const bool started = Kx::AttachErrorSlot();
  if (!started) Finding("no error slot");
}

void ClearError() { Kx::ReleaseThreadError(); }

std::string ErrorText() {
  Kx::ComPtr<Kx::ErrorObject> error = Kx::CurrentError();
  if (!error) return {};
  Kx::StringRecord* message = nullptr;
  if (FAILED(error->GetMessage(&message)) || !message) return {};
  // The text is copied before its record is freed.
  std::string text(message->text, message->length);
  Kx::FreeString(message);
  return text;
}

void ExpectReason(HRESULT hr, const char* call) {
  if (SUCCEEDED(hr)) return;
  if (ErrorText().empty()) Finding("a refusal without a reason", call);
}

void Finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "kxfuzz: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

FrameSpec FrameSpec::Read(const uint8_t* data, size_t size, uint32_t maxSide) {
  uint8_t b[kBytes] = {};
  for (size_t i = 0; i < kBytes && i < size; ++i) b[i] = data[i];
  FrameSpec f;
  // maxSide must not be 0. With 64, a byte of 200 gives 1 + 8 = 9.
  f.width = 1 + b[0] % maxSide;
  f.height = 1 + b[1] % maxSide;
  f.components = b[2] & 1 ? 3 : 1;
  f.bits = 2 + b[3] % 15;  // 2 to 16
  return f;
}

std::vector<uint8_t> FrameSpec::Bytes() const {
  return {uint8_t(width - 1), uint8_t(height - 1), uint8_t(components == 3 ? 1 : 0), uint8_t(bits - 2)};
}

std::vector<uint16_t> SamplesFrom(const FrameSpec& f, const uint8_t* data, size_t size) {
  std::vector<uint16_t> samples(f.Samples());
  const uint32_t mask = (1u << f.bits) - 1;
  const size_t unit = f.bits > 8 ? 2 : 1;
  if (size < unit) return samples;
  // Short data repeats in whole units: 5 bytes at 2 per sample are read at 0, 2, 0, and the odd
  // last byte is never used.
  for (size_t i = 0, at = 0; i < samples.size(); ++i, at = (at + unit) % (size - size % unit)) {
    uint32_t v = data[at];
    if (unit == 2) v |= uint32_t{data[at + 1]} << 8;
    samples[i] = static_cast<uint16_t>(v & mask);
  }
  return samples;
}

}  // namespace kxfuzz
