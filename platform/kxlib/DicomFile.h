// DICOM Part 10 files: preamble, file meta information and the dataset in
// explicit or implicit VR little endian, pixel data native or encapsulated.
#pragma once

#include "Dataset.h"

#include <cstdint>
#include <vector>

namespace Kx::Dicom {

HRESULT EncodePart10(Dataset& dataset, std::vector<uint8_t>* file);
// Never reads outside data; malformed input fails with a reason.
HRESULT DecodePart10(const uint8_t* data, size_t size, ComPtr<Dataset>* dataset);

namespace Syntax {
constexpr const char* ImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* ExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* JpegLossless = "1.2.840.10008.1.2.4.70";
constexpr const char* JpegLosslessProcess14 = "1.2.840.10008.1.2.4.57";
constexpr const char* Rle = "1.2.840.10008.1.2.5";
}  // namespace Syntax

// Whether pixel data under this transfer syntax is encapsulated.
bool IsEncapsulatedSyntax(std::string_view uid);
// The transfer syntaxes this library encodes and decodes.
bool IsSupportedSyntax(std::string_view uid);

// The implementation class UID of files this library writes without one.
extern const char* const kImplementationClassUid;

}  // namespace Kx::Dicom
