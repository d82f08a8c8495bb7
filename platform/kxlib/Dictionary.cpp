/*
 * Maps DICOM tags to their usual value representation and keyword through a constant table that is
 * searched by halving. LookupTag answers from the table first and then covers group length
 * elements, which exist in every group and so have no rows of their own. DefaultVr builds on it
 * and adds a rule for private creator elements, ending in VR_UN for tags it cannot place. There is
 * no mutable state, so both functions can be called at any time and from several threads.
 */
#include "Dictionary.h"

#include "Vr.h"

#include <algorithm>
#include <iterator>

namespace Kx::Dicom {
namespace {

// Sorted by tag.
constexpr DictionaryEntry kEntries[] = {
    {0x00020001, VR_OB, "FileMetaInformationVersion"},
    {0x00020002, VR_UI, "MediaStorageSOPClassUID"},
    {0x00020003, VR_UI, "MediaStorageSOPInstanceUID"},
    {0x00020010, VR_UI, "TransferSyntaxUID"},
    {0x00020012, VR_UI, "ImplementationClassUID"},
    {0x00020013, VR_SH, "ImplementationVersionName"},
    {0x00020016, VR_AE, "SourceApplicationEntityTitle"},
    {0x00041400, VR_UL, "OffsetOfTheNextDirectoryRecord"},
    {0x00041420, VR_UL, "OffsetOfReferencedLowerLevelDirectoryEntity"},
    {0x00041430, VR_CS, "DirectoryRecordType"},
    {0x00080005, VR_CS, "SpecificCharacterSet"},
    {0x00080008, VR_CS, "ImageType"},
    {0x00080012, VR_DA, "InstanceCreationDate"},
    {0x00080013, VR_TM, "InstanceCreationTime"},
    {0x00080014, VR_UI, "InstanceCreatorUID"},
    {0x00080016, VR_UI, "SOPClassUID"},
    {0x00080018, VR_UI, "SOPInstanceUID"},
    {0x00080020, VR_DA, "StudyDate"},
    {0x00080021, VR_DA, "SeriesDate"},
    {0x00080022, VR_DA, "AcquisitionDate"},
    {0x00080023, VR_DA, "ContentDate"},
    {0x0008002A, VR_DT, "AcquisitionDateTime"},
    {0x00080030, VR_TM, "StudyTime"},
    {0x00080031, VR_TM, "SeriesTime"},
    {0x00080032, VR_TM, "AcquisitionTime"},
    {0x00080033, VR_TM, "ContentTime"},
    {0x00080050, VR_SH, "AccessionNumber"},
    {0x00080060, VR_CS, "Modality"},
    {0x00080064, VR_CS, "ConversionType"},
    {0x00080068, VR_CS, "PresentationIntentType"},
    {0x00080070, VR_LO, "Manufacturer"},
    {0x00080080, VR_LO, "InstitutionName"},
    {0x00080090, VR_PN, "ReferringPhysicianName"},
    {0x00080100, VR_SH, "CodeValue"},
    {0x00080102, VR_SH, "CodingSchemeDesignator"},
    {0x00080103, VR_SH, "CodingSchemeVersion"},
    {0x00080104, VR_LO, "CodeMeaning"},
    {0x00081010, VR_SH, "StationName"},
    {0x00081030, VR_LO, "StudyDescription"},
    {0x0008103E, VR_LO, "SeriesDescription"},
    {0x00081040, VR_LO, "InstitutionalDepartmentName"},
    {0x00081050, VR_PN, "PerformingPhysicianName"},
    {0x00081070, VR_PN, "OperatorsName"},
    {0x00081090, VR_LO, "ManufacturerModelName"},
    {0x00081110, VR_SQ, "ReferencedStudySequence"},
    {0x00081111, VR_SQ, "ReferencedPerformedProcedureStepSequence"},
    {0x00081140, VR_SQ, "ReferencedImageSequence"},
    {0x00081150, VR_UI, "ReferencedSOPClassUID"},
    {0x00081155, VR_UI, "ReferencedSOPInstanceUID"},
    {0x00082111, VR_ST, "DerivationDescription"},
    {0x00082112, VR_SQ, "SourceImageSequence"},
    {0x00082218, VR_SQ, "AnatomicRegionSequence"},
    {0x00082220, VR_SQ, "AnatomicRegionModifierSequence"},
    {0x00082228, VR_SQ, "PrimaryAnatomicStructureSequence"},
    {0x00082230, VR_SQ, "PrimaryAnatomicStructureModifierSequence"},
    {0x00100010, VR_PN, "PatientName"},
    {0x00100020, VR_LO, "PatientID"},
    {0x00100021, VR_LO, "IssuerOfPatientID"},
    {0x00100030, VR_DA, "PatientBirthDate"},
    {0x00100040, VR_CS, "PatientSex"},
    {0x00101010, VR_AS, "PatientAge"},
    {0x00101020, VR_DS, "PatientSize"},
    {0x00101030, VR_DS, "PatientWeight"},
    {0x00102201, VR_LO, "PatientSpeciesDescription"},
    {0x00102202, VR_SQ, "PatientSpeciesCodeSequence"},
    {0x00102203, VR_CS, "PatientSexNeutered"},
    {0x00102292, VR_LO, "PatientBreedDescription"},
    {0x00102293, VR_SQ, "PatientBreedCodeSequence"},
    {0x00102294, VR_SQ, "BreedRegistrationSequence"},
    {0x00102297, VR_PN, "ResponsiblePerson"},
    {0x00102298, VR_CS, "ResponsiblePersonRole"},
    {0x00102299, VR_LO, "ResponsibleOrganization"},
    {0x00104000, VR_LT, "PatientComments"},
    {0x00180015, VR_CS, "BodyPartExamined"},
    {0x00181000, VR_LO, "DeviceSerialNumber"},
    {0x00181004, VR_LO, "PlateID"},
    {0x00181020, VR_LO, "SoftwareVersions"},
    {0x00181030, VR_LO, "ProtocolName"},
    {0x00181164, VR_DS, "ImagerPixelSpacing"},
    {0x00181400, VR_LO, "AcquisitionDeviceProcessingDescription"},
    {0x00181508, VR_CS, "PositionerType"},
    {0x00185101, VR_CS, "ViewPosition"},
    {0x00187004, VR_CS, "DetectorType"},
    {0x0018700A, VR_SH, "DetectorID"},
    {0x0020000D, VR_UI, "StudyInstanceUID"},
    {0x0020000E, VR_UI, "SeriesInstanceUID"},
    {0x00200010, VR_SH, "StudyID"},
    {0x00200011, VR_IS, "SeriesNumber"},
    {0x00200012, VR_IS, "AcquisitionNumber"},
    {0x00200013, VR_IS, "InstanceNumber"},
    {0x00200020, VR_CS, "PatientOrientation"},
    {0x00200052, VR_UI, "FrameOfReferenceUID"},
    {0x00200060, VR_CS, "Laterality"},
    {0x00200062, VR_CS, "ImageLaterality"},
    {0x00201040, VR_LO, "PositionReferenceIndicator"},
    {0x00204000, VR_LT, "ImageComments"},
    {0x00280002, VR_US, "SamplesPerPixel"},
    {0x00280004, VR_CS, "PhotometricInterpretation"},
    {0x00280006, VR_US, "PlanarConfiguration"},
    {0x00280008, VR_IS, "NumberOfFrames"},
    {0x00280010, VR_US, "Rows"},
    {0x00280011, VR_US, "Columns"},
    {0x00280030, VR_DS, "PixelSpacing"},
    {0x00280034, VR_IS, "PixelAspectRatio"},
    {0x00280100, VR_US, "BitsAllocated"},
    {0x00280101, VR_US, "BitsStored"},
    {0x00280102, VR_US, "HighBit"},
    {0x00280103, VR_US, "PixelRepresentation"},
    {0x00280106, VR_US, "SmallestImagePixelValue"},
    {0x00280107, VR_US, "LargestImagePixelValue"},
    {0x00280301, VR_CS, "BurnedInAnnotation"},
    {0x00281040, VR_CS, "PixelIntensityRelationship"},
    {0x00281041, VR_SS, "PixelIntensityRelationshipSign"},
    {0x00281050, VR_DS, "WindowCenter"},
    {0x00281051, VR_DS, "WindowWidth"},
    {0x00281052, VR_DS, "RescaleIntercept"},
    {0x00281053, VR_DS, "RescaleSlope"},
    {0x00281054, VR_LO, "RescaleType"},
    {0x00281101, VR_US, "RedPaletteColorLookupTableDescriptor"},
    {0x00281102, VR_US, "GreenPaletteColorLookupTableDescriptor"},
    {0x00281103, VR_US, "BluePaletteColorLookupTableDescriptor"},
    {0x00281201, VR_OW, "RedPaletteColorLookupTableData"},
    {0x00281202, VR_OW, "GreenPaletteColorLookupTableData"},
    {0x00281203, VR_OW, "BluePaletteColorLookupTableData"},
    {0x00282110, VR_CS, "LossyImageCompression"},
    {0x00282112, VR_DS, "LossyImageCompressionRatio"},
    {0x00282114, VR_CS, "LossyImageCompressionMethod"},
    {0x00324000, VR_LT, "StudyComments"},
    {0x00400555, VR_SQ, "AcquisitionContextSequence"},
    {0x20500020, VR_CS, "PresentationLUTShape"},
    {0x7FE00010, VR_OW, "PixelData"},
};

// Stops the build when a new row is put in the wrong place, because the binary search in LookupTag
// would then miss some tags without any sign of it.
static_assert(std::is_sorted(std::begin(kEntries), std::end(kEntries),
                             [](const DictionaryEntry& a, const DictionaryEntry& b) {
                               // Two neighbouring rows with the same tag still pass this test;
                               // LookupTag would return the first of them, so a tag should be
                               // entered once.
                               return a.tag < b.tag;
                             }));

// One entry shared by the group length elements of all groups. Its tag field is 0 and not the tag
// that was asked for, so callers should go on using their own tag.
constexpr DictionaryEntry kGroupLength = {0, VR_UL, "GroupLength"};

}  // namespace

// Returns null for an unknown tag. Otherwise the pointer refers to constant data that lives as
// long as the program, so callers neither free it nor need to copy the entry.
const DictionaryEntry* LookupTag(uint32_t tag) {
  // Finds the first row whose tag is not below the one asked for, in about seven or eight
  // comparisons for a table of this size.
  auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), tag,
                             [](const DictionaryEntry& e, uint32_t t) { return e.tag < t; });
  // The row found may belong to a later tag, so equality has to be tested: 0x00080006 lands on the
  // row of 0x00080008 and is no match. A tag above the last row gives the end, which must not be
  // read.
  if (it != std::end(kEntries) && it->tag == tag) return it;
  // Element number 0 is the group length in any group, so 0x00080000 and 0x00280000 both end here.
  // The table is searched first, so a row for such a tag would take precedence.
  if (TagElement(tag) == 0) return &kGroupLength;
  return nullptr;
}

// Gives a VR for every tag, which suits data that carries none, as under implicit VR. The result
// is only the usual choice: pixel data is listed as OW, though NewImage stores 8-bit and
// encapsulated pixels as OB.
uint16_t DefaultVr(uint32_t tag) {
  if (const DictionaryEntry* entry = LookupTag(tag)) return entry->vr;
  // Odd groups are private, and their elements 0x10 to 0xFF name the creator who reserved a block
  // of elements. 0x00090010 is therefore LO, while 0x00091001, an element inside such a block, is
  // not covered. 0x00090000 does not get this far, since LookupTag answers it as a group length.
  bool privateCreator = (TagGroup(tag) & 1) && TagElement(tag) >= 0x10 && TagElement(tag) <= 0xFF;
  // VR_UN marks the type as unknown; the meaning of other private elements depends on their
  // creator and cannot be told from the tag alone.
  return privateCreator ? VR_LO : VR_UN;
}

}  // namespace Kx::Dicom
