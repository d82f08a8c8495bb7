/*
 * Places inputs in guarded memory, moves them to and from files, and builds little-endian seeds.
 * Targets that read from memory use the guarded block; those that read from disk write the input,
 * run the reader and compare the file afterwards. The refusal check relies on one piece of shared
 * state, the module's last-error text, so that text has to be cleared before the reader is called.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstring>

#include "support/Translator.h"

namespace fuzz {

GuardedBytes::GuardedBytes(const Bytes& bytes) : m_size(bytes.size()) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  // Rounded up to whole pages, plus one guard page. With 4096-byte pages, 5000 bytes take 2 + 1
  // pages, the guard starts at offset 8192 and the data at 3192. An empty input gets the guard
  // page alone.
  const size_t pages = (bytes.size() + page - 1) / page + 1;
  m_base = VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!m_base) {
    m_size = 0;
    return;
  }
  auto* guard = static_cast<uint8_t*>(m_base) + (pages - 1) * page;
  auto* start = guard - bytes.size();
  // The copy has to come before the pages are made read-only.
  if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
  DWORD old = 0;
  if (pages > 1) VirtualProtect(m_base, (pages - 1) * page, PAGE_READONLY, &old);
  VirtualProtect(guard, page, PAGE_NOACCESS, &old);
  m_data = start;
}

GuardedBytes::~GuardedBytes() {
  if (m_base) VirtualFree(m_base, 0, MEM_RELEASE);
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = bytes.empty() || (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                    written == bytes.size());
  CloseHandle(file);
  return ok;
}

Bytes ReadFileBytes(const std::string& path) {
  Bytes bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  // An empty file, one of 1 GiB or more and one that cannot be opened all give an empty result.
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1 << 30)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    bytes.resize(read);
  }
  CloseHandle(file);
  return bytes;
}

bool SameFile(const std::string& path, const Bytes& expected) {
  // A missing file reads as empty, so without this test it would equal an empty input.
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  return ReadFileBytes(path) == expected;
}

ByteWriter& ByteWriter::U8(uint32_t v) {
  m_bytes.push_back(static_cast<uint8_t>(v));
  return *this;
}

// The low byte goes first: 0x1234 is stored as 34 12. The wider writers build on this order.
ByteWriter& ByteWriter::U16(uint32_t v) { return U8(v).U8(v >> 8); }

ByteWriter& ByteWriter::U32(uint32_t v) { return U16(v).U16(v >> 16); }

ByteWriter& ByteWriter::U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }

ByteWriter& ByteWriter::Raw(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), p, p + size);
  return *this;
}

ByteWriter& ByteWriter::Text(const std::string& text) { return Raw(text.data(), text.size()); }

ByteWriter& ByteWriter::Counted(const std::string& text) {
  return U32(static_cast<uint32_t>(text.size())).Text(text);
}

ByteWriter& ByteWriter::Zeros(size_t count) {
  m_bytes.insert(m_bytes.end(), count, 0);
  return *this;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

void ClearLastError() { AssignLastErrorText(""); }

void ExpectLastErrorText(const char* what, Findings* findings) {
  if (GetLastErrorText().IsEmpty()) findings->Add(std::string(what) + " refused the input without a last-error text");
}

void ExpectFileUnchanged(const std::string& path, const Bytes& bytes, Findings* findings) {
  if (!SameFile(path, bytes)) findings->Add("the file read was changed: " + path);
}

uint64_t HashBytes(const Bytes& bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  // The arithmetic wraps at 64 bits, and the order of the bytes affects the result.
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
  return hash;
}

}  // namespace fuzz
