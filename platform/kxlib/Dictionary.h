// The attributes the library knows by tag: their VR and name.
#pragma once

#include <cstdint>

namespace Kx::Dicom {

struct DictionaryEntry {
  uint32_t tag;
  uint16_t vr;
  const char* name;
};

// Null for a tag outside the dictionary (group lengths are answered as UL).
const DictionaryEntry* LookupTag(uint32_t tag);
// The VR a new element of the tag gets: the dictionary's, UN when unknown.
uint16_t DefaultVr(uint32_t tag);

constexpr uint32_t TagGroup(uint32_t tag) { return tag >> 16; }
constexpr uint32_t TagElement(uint32_t tag) { return tag & 0xFFFF; }

namespace Tags {
constexpr uint32_t FileMetaGroupLength = 0x00020000, FileMetaVersion = 0x00020001,
                   MediaStorageSopClass = 0x00020002, MediaStorageSopInstance = 0x00020003,
                   TransferSyntax = 0x00020010, ImplementationClass = 0x00020012,
                   ImplementationVersion = 0x00020013, SopClass = 0x00080016,
                   SopInstance = 0x00080018, SamplesPerPixel = 0x00280002,
                   Photometric = 0x00280004, PlanarConfiguration = 0x00280006,
                   NumberOfFrames = 0x00280008, Rows = 0x00280010, Columns = 0x00280011,
                   PixelSpacing = 0x00280030, BitsAllocated = 0x00280100,
                   BitsStored = 0x00280101, HighBit = 0x00280102,
                   PixelRepresentation = 0x00280103, WindowCenter = 0x00281050,
                   WindowWidth = 0x00281051, RescaleIntercept = 0x00281052,
                   RescaleSlope = 0x00281053, PresentationLutShape = 0x20500020,
                   ImagerPixelSpacing = 0x00181164, PixelData = 0x7FE00010,
                   Item = 0xFFFEE000, ItemDelimiter = 0xFFFEE00D,
                   SequenceDelimiter = 0xFFFEE0DD;
}  // namespace Tags

}  // namespace Kx::Dicom
