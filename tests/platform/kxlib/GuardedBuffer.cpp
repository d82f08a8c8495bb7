/*
 * Allocates enough whole pages for the bytes plus one, bars access to the last and copies the
 * bytes so that they end where it begins; with 4096-byte pages, 5000 bytes take three pages and
 * start at offset 3192.
 */
#include "GuardedBuffer.h"

#include <cstring>

namespace kxtest {

GuardedBuffer::GuardedBuffer(const std::vector<uint8_t>& bytes) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  size_t page = info.dwPageSize;
  // Rounds up, then adds the guard page; empty input gets the guard page alone.
  size_t pages = (bytes.size() + page - 1) / page + 1;
  base_ = VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  auto* guard = static_cast<uint8_t*>(base_) + (pages - 1) * page;
  DWORD old;
  VirtualProtect(guard, page, PAGE_NOACCESS, &old);
  auto* start = guard - bytes.size();
  if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
  data_ = start;
  size_ = static_cast<uint32_t>(bytes.size());
}

}  // namespace kxtest
