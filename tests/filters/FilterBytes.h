// Little-endian byte builders for filter list files, and loading them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "filters/FilterList.h"
#include "support/KSPBufferedFile.h"

using Bytes = std::vector<unsigned char>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes U32(uint32_t v) {
  return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)};
}
inline Bytes I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
inline Bytes U64(uint64_t v) { return U32(uint32_t(v)) + U32(uint32_t(v >> 32)); }
inline Bytes F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return U64(bits);
}
inline Bytes Text(const std::string& s) { return U32(uint32_t(s.size())) + Bytes(s.begin(), s.end()); }
// A version 3 or later record's three texts, all empty.
inline Bytes NoTexts() { return Text("") + Text("") + Text(""); }
inline Bytes Header(uint32_t version, const std::string& name, uint64_t id) {
  return U32(kFilterListMagic) + U32(version) + Text(name) + U64(id);
}

// Writes the bytes to a file of the folder and runs LoadFromStream on it.
inline BOOL LoadBytes(FilterList& list, const ScratchFolder& folder, const Bytes& bytes,
                      const char* name = "list.DAT") {
  const std::string path = folder.File(name);
  ScratchFolder::Write(path, bytes);
  CKSPBufferedFile file;
  if (!file.OpenRead(path.c_str())) return FALSE;
  return list.LoadFromStream(&file);
}
