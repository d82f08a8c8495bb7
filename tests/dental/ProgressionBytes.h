// Builds progression files byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dental/KSPToothProgressionEntry.h"

// Each appending method returns the object, so calls chain and their order is the order of the
// bytes.
class ProgressionBytes {
public:
  // Numbers are copied as they lie in memory, low byte first on Windows.
  ProgressionBytes& U32(std::uint32_t v) { return Raw(&v, 4); }
  ProgressionBytes& U64(std::uint64_t v) { return Raw(&v, 8); }
  // Writes the length and then the characters without a terminator: "ab" takes 6 bytes.
  ProgressionBytes& Text(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    return Raw(s.data(), s.size());
  }
  // Copies the whole structure, any padding included, so the bytes follow its compiled layout.
  ProgressionBytes& Entry(const _KSPToothProgressionEntry& e) { return Raw(&e, sizeof e); }
  ProgressionBytes& Header(std::uint32_t version, const std::string& name, const std::string& description,
                           std::uint32_t count) {
    // The count is written as given and not compared with the entries that follow. With two empty
    // texts the header takes 20 bytes.
    return U32(0x29859BBD).U32(version).Text(name).Text(description).U32(count);
  }
  ProgressionBytes& Raw(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
    return *this;
  }
  // Returns a shortened copy and leaves the builder unchanged; drop must not exceed the size.
  std::vector<unsigned char> Cut(size_t drop) const {
    return std::vector<unsigned char>(m_bytes.begin(), m_bytes.end() - drop);
  }
  const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
  std::vector<unsigned char> m_bytes;
};

inline _KSPToothProgressionEntry MakeEntry(std::uint32_t captureType, std::uint64_t permanent,
                                           std::uint64_t deciduous, std::uint32_t orientation,
                                           std::uint32_t flags = 0) {
  _KSPToothProgressionEntry e;
  e.captureType = captureType;
  e.teeth.permanentMask = permanent;
  e.teeth.deciduousMask = deciduous;
  e.sensorOrientation = orientation;
  e.flags = flags;
  return e;
}
