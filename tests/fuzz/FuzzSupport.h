// What every target needs: inputs placed before an inaccessible page, files
// written and compared, little-endian building of seeds, and the checks
// every reader owes after a refusal.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "FuzzTarget.h"

namespace fuzz {

// The bytes end right before a PAGE_NOACCESS page and lie on read-only
// pages, so a read past the end or a write into the input faults.
class GuardedBytes {
public:
  explicit GuardedBytes(const Bytes& bytes);
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes();
  const uint8_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }

private:
  void* m_base = nullptr;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

bool WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);
bool SameFile(const std::string& path, const Bytes& expected);

// Seeds are built field by field, little-endian.
class ByteWriter {
public:
  ByteWriter& U8(uint32_t v);
  ByteWriter& U16(uint32_t v);
  ByteWriter& U32(uint32_t v);
  ByteWriter& U64(uint64_t v);
  ByteWriter& Raw(const void* data, size_t size);
  ByteWriter& Text(const std::string& text);  // the bytes only
  ByteWriter& Counted(const std::string& text);  // u32 length, then the bytes
  ByteWriter& Zeros(size_t count);
  const Bytes& Get() const { return m_bytes; }
  size_t Size() const { return m_bytes.size(); }

private:
  Bytes m_bytes;
};

Bytes FromText(const std::string& text);

// Clears the module's last-error text before a run.
void ClearLastError();
// A refusal owes a clear text: notes it in findings when there is none.
void ExpectLastErrorText(const char* what, Findings* findings);
// The file the reader read must be as it was.
void ExpectFileUnchanged(const std::string& path, const Bytes& bytes, Findings* findings);

// A word of the input's hash, for choices that must repeat with the input.
uint64_t HashBytes(const Bytes& bytes);

}  // namespace fuzz
