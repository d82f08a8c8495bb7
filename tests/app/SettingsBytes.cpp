/*
 * Builds the bytes of a settings file from plain numbers and strings. U32 writes a number lowest
 * byte first, and the larger pieces are strung together from it with operator+. DefaultFields and
 * SampleFields return one segment per field, so a test can swap or leave out a single field before
 * Join puts a run of them into one block.
 */
#include "SettingsBytes.h"

#include <algorithm>
#include <cstring>

Bytes U32(uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }
Bytes U64(uint64_t v) { Bytes b = U32(uint32_t(v)), h = U32(uint32_t(v >> 32)); b.insert(b.end(), h.begin(), h.end()); return b; }
Bytes operator+(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
Bytes Str(const std::string& s) { return U32(uint32_t(s.size())) + Bytes(s.begin(), s.end()); }
Bytes Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return U32(l) + U32(t) + U32(r) + U32(b); }
// The leading 40 counts itself: 4 + 4 + 4 + 4 + 8 + 4 + 4 + 8 bytes.
Bytes Teeth(uint32_t chart, uint32_t pn, uint64_t pm, uint32_t dn, uint64_t dm) {
  return U32(40) + U32(chart) + U32(pn) + U32(0) + U64(pm) + U32(dn) + U32(0) + U64(dm);
}
// Here the leading 68 leaves itself out: 64 code bytes plus 4 for enabled, so a record takes 72. A
// shorter code is padded with zeros.
Bytes Modality(const char* code, uint32_t enabled) {
  Bytes field(64, 0);
  std::memcpy(field.data(), code, std::min<size_t>(std::strlen(code), 64));
  return U32(68) + field + U32(enabled);
}

// The 25 fields in file order, one segment each.
std::vector<Bytes> DefaultFields() {
  Bytes zero = Rect(0, 0, 0, 0);
  return {zero, zero, zero, zero, zero, Teeth(0, 0, 0, 0, 0), U32(1), U32(1), U32(1), zero, U32(uint32_t(-1)), zero,
          U32(0), zero, U32(0), U32(2) + Modality("IO", 1) + Modality("CR", 1), U32(1), zero,
          U32(1), U32(1), U32(1), U32(1), U32(0), U32(4), U32(0)};
}

// A value unlike its default in every field.
std::vector<Bytes> SampleFields() {
  return {Rect(1, 2, 3, 4), Rect(10, 20, 300, 400), Rect(-5, -6, 7, 8), Rect(11, 12, 13, 14), Rect(100, 200, 900, 800),
          Teeth(3, 1, 0x80000001ull, 2, 0xF0ull), U32(0), U32(0), U32(0), Rect(21, 22, 23, 24), U32(2),
          Rect(31, 32, 33, 34), U32(2) + Str("C:\\Bin\\Molars.Progression") + Str("Full mouth"),
          Rect(41, 42, 43, 44), U32(1),
          U32(3) + Modality("PX", 1) + Modality("CR", 0) + Modality("IO", 7), U32(0), Rect(51, 52, 53, 54),
          U32(0), U32(0), U32(0), U32(0), U32(1), U32(9), U32(1)};
}

// Takes the fields from "from" up to but not including "to", which must not exceed the number of
// fields.
Bytes Join(const std::vector<Bytes>& fields, size_t from, size_t to) {
  Bytes all;
  for (size_t i = from; i < to; ++i) all = all + fields[i];
  return all;
}

