// Whole files as bytes; the Part 10 coding itself stays free of file handles.
#pragma once

#include "kxlib/KxLib.h"

#include <cstdint>
#include <vector>

namespace Kx::Dicom {

// Replaces the file only once every byte is written.
HRESULT WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes);
HRESULT ReadFileBytes(const char* path, std::vector<uint8_t>* bytes);

}  // namespace Kx::Dicom
