// What every native fuzz target shares: the library's error slot, the checks
// on a refusal, and the small frame descriptions that lead their inputs.
#pragma once

#include "kxlib/KxLib.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kxfuzz {

// Once per process: the current error of the library's calls is kept.
void StartLibrary();

// Clears the current error before a call whose refusal is checked.
void ClearError();
std::string ErrorText();

// A failed call must leave a reason; the fuzzer stops on the first that does not.
void ExpectReason(HRESULT hr, const char* call);
[[noreturn]] void Finding(const char* what, const std::string& detail = {});

// The frame that leads a codec input: width, height, components and sample
// depth in four bytes, each mapped into the range the target allows.
struct FrameSpec {
  uint32_t width = 1, height = 1, components = 1, bits = 8;
  static constexpr size_t kBytes = 4;
  // Missing header bytes read as 0.
  static FrameSpec Read(const uint8_t* data, size_t size, uint32_t maxSide);
  // The bytes Read maps back to this frame (for sides up to maxSide).
  std::vector<uint8_t> Bytes() const;
  size_t Samples() const { return size_t{width} * height * components; }
};

// Samples of the frame from the bytes after the header, repeated as needed,
// each masked to the frame's depth.
std::vector<uint16_t> SamplesFrom(const FrameSpec& f, const uint8_t* data, size_t size);

}  // namespace kxfuzz
