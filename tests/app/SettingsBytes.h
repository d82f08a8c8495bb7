// The settings file's bytes, field by field, as the settings tests and the
// preferences tests build them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes U32(uint32_t v);
Bytes U64(uint64_t v);
Bytes operator+(Bytes a, const Bytes& b);
Bytes Str(const std::string& s);
Bytes Rect(int32_t l, int32_t t, int32_t r, int32_t b);
Bytes Teeth(uint32_t chart, uint32_t pn, uint64_t pm, uint32_t dn, uint64_t dm);
Bytes Modality(const char* code, uint32_t enabled);

// The 25 fields in file order, one segment each.
std::vector<Bytes> DefaultFields();
// A value unlike its default in every field.
std::vector<Bytes> SampleFields();
Bytes Join(const std::vector<Bytes>& fields, size_t from = 0, size_t to = 25);
