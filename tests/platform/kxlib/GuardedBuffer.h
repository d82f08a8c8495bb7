// Bytes placed right before an inaccessible page, so that reading one byte
// past them faults.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kxtest {

class GuardedBuffer {
 public:
  explicit GuardedBuffer(const std::vector<uint8_t>& bytes);
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }

 private:
  void* base_ = nullptr;
  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace kxtest
