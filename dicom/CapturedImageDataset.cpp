/*
 * Builds the DICOM dataset of a captured image, completes its attributes and later reads or
 * changes them. CreateDicomObjectForImage comes first: it resets the wrapper and writes identity
 * and pixels into a new dataset, which the time, description and fill functions then extend.
 * Datasets are passed by const reference and still modified, so const here does not mean
 * read-only. The description and fill steps read modality, body part, teeth and UIDs back from the
 * dataset, so those must be set before them. Image Type changes share one path that parses the
 * present values, replaces some and writes the whole list again.
 */
#include "dicom/CapturedImageDataset.h"

#include <ctime>
#include <memory>

#include "dental/TeethSet.h"
#include "dicom/CodedEntries.h"
#include "dicom/DatasetCharacterSet.h"
#include "dicom/DicomImageConversions.h"
#include "dicom/DicomUid.h"
#include "dicom/KxBitmapImages.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxElementHelpers.h"
#include "dicom/ModalityTable.h"
#include "framework/COleDateTime.h"
#include "imaging/PackedDIB.h"
#include "support/KSPStringParser.h"
#include "support/StringUtilities.h"
#include "support/WorkstationIdentity.h"

using Kx::Dicom::Dataset;
using Kx::Dicom::Element;

namespace {
namespace Tag {
// The high 16 bits of a tag are the group and the low 16 the element: 0x00080060 is (0008,0060).
// Group 0002 belongs to the file meta information, the others to the dataset proper.
constexpr uint32_t MediaStorageSopInstanceUid = 0x00020003,
                   ImplementationClassUid = 0x00020012, ImplementationVersionName = 0x00020013,
                   SourceApplicationEntityTitle = 0x00020016, FileSetDescriptor = 0x00041400;
constexpr uint32_t ImageType = 0x00080008, InstanceCreationDate = 0x00080012, InstanceCreationTime = 0x00080013,
                   SopClassUid = 0x00080016, SopInstanceUid = 0x00080018, StudyDate = 0x00080020,
                   SeriesDate = 0x00080021, AcquisitionDate = 0x00080022, ContentDate = 0x00080023,
                   AcquisitionDateTime = 0x0008002A, StudyTime = 0x00080030, SeriesTime = 0x00080031,
                   AcquisitionTime = 0x00080032, ContentTime = 0x00080033, Modality = 0x00080060,
                   PresentationIntentType = 0x00080068, ReferringPhysician = 0x00080090,
                   StationName = 0x00081010, StudyDescription = 0x00081030, SeriesDescription = 0x0008103E,
                   OperatorsName = 0x00081070, ReferencedSopClassUid = 0x00081150,
                   ReferencedSopInstanceUid = 0x00081155, SourceImageSequence = 0x00082112;
constexpr uint32_t BodyPartExamined = 0x00180015, ImagerPixelSpacing = 0x00181164, PositionerType = 0x00181508,
                   DetectorType = 0x00187004;
constexpr uint32_t StudyInstanceUid = 0x0020000D, SeriesInstanceUid = 0x0020000E, PatientOrientation = 0x00200020, ImageComments = 0x00204000;
constexpr uint32_t PixelSpacing = 0x00280030,
                   PixelAspectRatio = 0x00280034,
                   BurnedInAnnotation = 0x00280301, PixelIntensityRelationship = 0x00281040,
                   PixelIntensitySign = 0x00281041, WindowCenter = 0x00281050, WindowWidth = 0x00281051,
                   RescaleIntercept = 0x00281052, RescaleSlope = 0x00281053, RescaleType = 0x00281054,
                   LossyImageCompression = 0x00282110;
constexpr uint32_t StudyComments = 0x00324000, PresentationLutShape = 0x20500020;
}  // namespace Tag


// Written both as application entity title and as implementation version name. DICOM limits each
// of these to 16 characters, so a longer title would not fit.
constexpr char kApplicationTitle[] = "KELNORA-2";
// Length decides how CreateDicomObjectForImage treats the caller's text: 30 characters or more is
// taken as a complete UID, 29 or fewer as a root.
constexpr uint32_t kMinimumLiteralUidLength = 30;
// DICOM's upper limit for the length of a UID.
constexpr int kMaxUidLength = 64;

// ---- Teeth regions

struct RegionMasks {
  // Bit i stands for tooth index i. Left and right together cover each position once, and so do
  // anterior and posterior; SidesOf relies on this, since a tooth outside both halves would be
  // missed.
  uint32_t left, right, anterior, posterior;
};
// The anterior mask 0x07E007E0 has bits 5 to 10 and 21 to 26, which are Universal teeth 6 to 11
// and 22 to 27. The left mask has bits 8 to 23, teeth 9 to 24.
constexpr RegionMasks kPermanentRegions{0x00FFFF00u, 0xFF0000FFu, 0x07E007E0u, 0xF81FF81Fu};
// Only 20 bits are in use here. The left mask 0x7FE0 has bits 5 to 14, teeth F to O.
constexpr RegionMasks kDeciduousRegions{0x7FE0u, 0xF801Fu, 0x1E078u, 0xE1F87u};

// The plain flags say that at least one tooth lies in the region. The "all" flags say that the
// selected teeth lie in that half and none in the opposite one, not that the half is complete.
struct TeethSides {
  bool left = false, right = false, anterior = false, posterior = false, any = false;
  bool allLeft = false, allRight = false, allAnterior = false, allPosterior = false;
};

TeethSides SidesOf(const TeethSet& teeth) {
  // Veterinary charts lay their deciduous teeth out as permanent ones.
  const bool human = teeth.chartType == TeethChartHuman;
  const RegionMasks& deciduousRegions = human ? kDeciduousRegions : kPermanentRegions;
  // The masks are 64 bits wide, but no chart has more than 32 positions, so the lower half holds
  // them all.
  uint32_t p = static_cast<uint32_t>(teeth.permanentMask), d = static_cast<uint32_t>(teeth.deciduousMask);
  // Both dentitions count together: one deciduous tooth on the right is enough to end an all-left
  // selection.
  auto in = [&](uint32_t pm, uint32_t dm) { return (p & pm) != 0 || (d & dm) != 0; };
  TeethSides s;
  s.any = p != 0 || d != 0;
  s.left = in(kPermanentRegions.left, deciduousRegions.left);
  s.right = in(kPermanentRegions.right, deciduousRegions.right);
  s.anterior = in(kPermanentRegions.anterior, deciduousRegions.anterior);
  s.posterior = in(kPermanentRegions.posterior, deciduousRegions.posterior);
  // Universal tooth 9 alone (bit 8) sets left and anterior, so allLeft and allAnterior hold.
  // Adding tooth 8 (bit 7) sets right too, and neither side flag remains. An empty selection
  // leaves all four false.
  s.allLeft = s.left && !s.right;
  s.allRight = s.right && !s.left;
  s.allAnterior = s.anterior && !s.posterior;
  s.allPosterior = s.posterior && !s.anterior;
  return s;
}

// ---- Fill rules

bool NeedsFill(const Dataset& ds, uint32_t tag, Element* element) {
  *element = ds.GetElement(tag);
  // The missing element is added here, so asking whether a fill is needed already changes the
  // dataset. The caller gets the element back even when the result is false.
  if (element->IsEmpty()) *element = ds.AddElement(tag);
  // A failed add leaves the element empty and returns false, so callers write only to an element
  // that exists.
  return !element->IsEmpty() && !element->HasValue();
}

// Read-only counterpart of NeedsFill: a missing element is reported as having no value and is not
// added.
bool HasValue(const Dataset& ds, uint32_t tag) {
  Element element = ds.GetElement(tag);
  return !element.IsEmpty() && element.HasValue();
}

// An existing value wins, so values from the host or the device must be in the dataset before the
// fills run.
void FillText(const Dataset& ds, uint32_t tag, const char* text) {
  Element e;
  if (NeedsFill(ds, tag, &e)) e.SetStringAt(0, Kx::String(text));
}

// An animal's record needs these present (empty until the host fills
// them in); validators reject a dataset with a species but without them.
void FillVeterinaryPatientAttributes(const Dataset& ds) {
  // The presence of either species element marks an animal, even when that element has no value.
  if (ds.GetElement(DicomTag::PatientSpeciesDescription).IsEmpty() &&
      ds.GetElement(DicomTag::PatientSpeciesCodeSequence).IsEmpty())
    return;
  // Elements already present keep their values; the others are added without one.
  for (uint32_t tag : {DicomTag::PatientBreedDescription, DicomTag::PatientBreedCodeSequence,
                       0x00102294u /* Breed Registration Sequence */, 0x00102297u /* Responsible Person */,
                       0x00102299u /* Responsible Organization */, 0x00102203u /* Patient's Sex Neutered */})
    if (ds.GetElement(tag).IsEmpty()) ds.AddElement(tag);
}

// Spacing has two values, row and column, so both are written together. A spacing that already has
// a value is kept.
void FillSpacing(const Dataset& ds, uint32_t tag) {
  Element e;
  if (!NeedsFill(ds, tag, &e)) return;
  e.Clear();
  e.SetCount(2);
  e.SetDouble(0, 0.0);
  e.SetDouble(1, 0.0);
}

CString JoinedValues(const Element& e, const char* separator) {
  CString joined;
  for (uint32_t i = 0; i < e.GetCount(); ++i)
    AppendFormattedWithSeparator(joined, separator, "%s", static_cast<const char*>(e.GetString(i).ToCString()));
  return joined;
}

// "JAW" becomes "JAW Exam"; a missing or empty body part gives "General Exam".
CString ExamFromBodyPart(const Dataset& ds) {
  CString part = GetElementText(ds, Tag::BodyPartExamined);
  return part.IsEmpty() ? CString("General Exam") : FormatString("%s Exam", static_cast<const char*>(part));
}

bool EqualsNoCase(const CString& a, const char* b) { return a.CompareNoCase(b) == 0; }

}  // namespace

// ---- The dataset of a captured image

void CreateDicomObjectForImage(CKxDicomImageWrapper* wrapper, HGLOBAL image, const char* sopClassUid,
                               const char* studyInstanceUid, const char* seriesInstanceUid,
                               const char* sopInstanceUidOrRoot, uint32_t compressionIndex,
                               CapturedPixelDepth depth) {
  // The reset comes before the image test, so a call with a null image does not leave the previous
  // capture in the wrapper.
  if (!wrapper) return;
  wrapper->Reset();
  if (!image) return;
  auto record = std::make_unique<CKxDicomImageWrapperIObject>();
  record->m_frameIndex = 0;
  record->SetDisplayImage(ImportPackedDIB(image));
  // AddRecord receives the raw pointer and release() gives up ownership here, so the record must
  // not be deleted or used through the smart pointer afterwards.
  wrapper->AddRecord(record.release());

  wrapper->m_dataset = Dataset(Kx::String(sopClassUid), Kx::ClassAddType2);
  const Dataset& ds = wrapper->m_dataset;
  SetElementString(ds, Tag::SourceApplicationEntityTitle, kApplicationTitle, true);
  SetElementString(ds, Tag::ImplementationClassUid, DefaultUidRoot, true);
  SetElementString(ds, Tag::ImplementationVersionName, kApplicationTitle, true);
  SetElementString(ds, Tag::StudyInstanceUid, studyInstanceUid, true);
  SetElementString(ds, Tag::SeriesInstanceUid, seriesInstanceUid, true);

  // A long text is the host's own UID, used only when it is one; a shorter
  // one is the root of a new UID.
  CString given(sopInstanceUidOrRoot);
  CString instance;
  // The instance UID can differ from the text passed in. A valid UID of 40 characters is kept,
  // while one of 70 exceeds the limit and is replaced by a new UID under DefaultUidRoot. Code that
  // needs the final value must read it back from the dataset.
  if (static_cast<uint32_t>(given.GetLength()) >= kMinimumLiteralUidLength)
    instance = IsValidDicomUID(given) && given.GetLength() <= kMaxUidLength ? given : CreateDicomUID(DefaultUidRoot);
  else
    instance = CreateDicomUID(given);
  SetElementString(ds, Tag::SopInstanceUid, instance, true);
  SetElementString(ds, Tag::StationName, GetWorkstationNameEx(true), true);
  SetElementString(ds, Tag::OperatorsName, GetUserLoginName(), true);

  // The result is not checked: the capture flow finds a dataset without pixels.
  const char* syntax = TransferSyntaxFromIndex(static_cast<int>(compressionIndex));
  // The significant bit count matters only on the 16-bit path; the other call does not receive it.
  if (depth.keepSixteenBits)
    SetDatasetPixelsFromPackedDIB16(ds, image, depth.significantBits, syntax, true);
  else
    SetDatasetPixelsFromPackedDIB(ds, image, syntax, true);
}

void SetCreationAndAcquisitionTimes(CKxDicomImageWrapper* wrapper) {
  COleDateTime now;
  // Starts as invalid, so if the clock or the conversion fails, the setters below receive an
  // invalid date and not an arbitrary one.
  now.SetStatus(COleDateTime::invalid);
  __time64_t t = _time64(nullptr);
  tm local{};
  if (t != -1 && _localtime64_s(&local, &t) == 0) {
    SYSTEMTIME st{};
    // tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
    st.wYear = WORD(local.tm_year + 1900), st.wMonth = WORD(local.tm_mon + 1), st.wDay = WORD(local.tm_mday);
    st.wHour = WORD(local.tm_hour), st.wMinute = WORD(local.tm_min), st.wSecond = WORD(local.tm_sec);
    now = st;
  }
  if (!wrapper || wrapper->m_dataset.IsEmpty()) return;
  const Dataset& ds = wrapper->m_dataset;
  // All four elements come from one clock reading, so creation and acquisition cannot differ by a
  // second.
  SetElementDate(ds, Tag::InstanceCreationDate, now, true);
  SetElementTime(ds, Tag::InstanceCreationTime, now, true);
  SetElementDate(ds, Tag::AcquisitionDate, now, true);
  SetElementTime(ds, Tag::AcquisitionTime, now, true);
}

// Universal tooth 9 alone gives "L" and tooth 8 alone "R". Teeth on both sides give "B", and so
// does a set without teeth; only a null set gives an empty text.
CString TeethToImageLaterality(const TeethSet* teeth) {
  if (!teeth) return CString();
  TeethSides s = SidesOf(*teeth);
  if (s.allLeft) return "L";
  if (s.allRight) return "R";
  return "B";
}

// Starts with "H" and adds a side and a depth only where the selection is one-sided. Universal
// tooth 3 (bit 2) is right and posterior and gives "H;R;P"; teeth 8 and 9 are anterior on both
// sides and give "H;A".
CString TeethToPatientOrientation(const TeethSet* teeth) {
  if (!teeth) return CString();
  TeethSides s = SidesOf(*teeth);
  CString text = "H";
  if (s.allLeft) text += ";L";
  else if (s.allRight) text += ";R";
  if (s.allAnterior) text += ";A";
  else if (s.allPosterior) text += ";P";
  return text;
}

CString GetModalityText(const Dataset& dataset) {
  return dataset.IsEmpty() ? CString() : GetElementText(dataset, Tag::Modality);
}

// The literal tag is (0020,0062), Image Laterality.
CString GetImageLaterality(const Dataset& dataset) {
  return dataset.IsEmpty() ? CString() : GetElementText(dataset, 0x00200062);
}

void SetExamDescriptions(const Dataset& ds, const char* imageComment, const char* seriesDescription,
                         const char* secondSeriesDescription) {
  // Overwrites all four descriptive texts on each call. Modality, body part and teeth are read
  // from the dataset, so set them first or the general wordings are used.
  if (ds.IsEmpty()) return;
  CString modality = GetModalityText(ds);
  CString exam;
  // An empty or unlisted modality falls through to the body part wording.
  if (EqualsNoCase(modality, "PX") || EqualsNoCase(modality, "DX") || EqualsNoCase(modality, "IO"))
    exam = "Dental Exam";
  else if (EqualsNoCase(modality, "M3D"))
    exam = "STL Volume";
  else
    exam = ExamFromBodyPart(ds);
  SetElementString(ds, Tag::StudyDescription, exam, true);
  SetElementString(ds, Tag::StudyComments, exam, true);

  CString series;
  // The first non-empty source wins: the caller's description, the second one, the modality's
  // description, then the body part.
  if (IsNotEmpty(seriesDescription)) series = seriesDescription;
  else if (IsNotEmpty(secondSeriesDescription)) series = secondSeriesDescription;
  else if (!modality.IsEmpty()) series = FormatString("%s Exam", static_cast<const char*>(GetModalityDescription(modality)));
  else series = ExamFromBodyPart(ds);
  SetElementString(ds, Tag::SeriesDescription, series, true);

  CString comment;
  if (IsNotEmpty(imageComment)) {
    comment = imageComment;
  } else {
    // Teeth matter only without a caller's comment. An intraoral image (IO) of Universal teeth 3
    // and 4 gets "PA3, PA4"; other modalities, or no teeth, repeat the series description.
    TeethSet teeth = GetTeethFromDataset(ds);
    if (EqualsNoCase(modality, "IO") && (teeth.permanentMask || teeth.deciduousMask)) ListTeethLabels(&comment, &teeth, "PA", ",");
    else comment = series;
  }
  SetElementString(ds, Tag::ImageComments, comment, true);
}

void FillMissingImageAttributes(const Dataset& ds) {
  // Most steps below only add missing values, so running this twice changes little. The exceptions
  // replace certain rescale types and orientations, and remove elements.
  if (ds.IsEmpty()) return;
  // The file meta information must name the same instance as the dataset, so the SOP Instance UID
  // has to be written before this runs.
  FillText(ds, Tag::MediaStorageSopInstanceUid, GetElementText(ds, Tag::SopInstanceUid));
  FillText(ds, Tag::ImplementationClassUid, DefaultUidRoot);
  FillText(ds, Tag::BurnedInAnnotation, "NO");
  FillText(ds, Tag::PixelIntensityRelationship, "LIN");
  FillText(ds, Tag::PixelIntensitySign, "-1");
  // Intercept 0 and slope 1.0 leave stored pixel values as they are: 0 + 1.0 * v = v.
  FillText(ds, Tag::RescaleIntercept, "0");
  FillText(ds, Tag::RescaleSlope, "1.0");
  {
    Element e;
    // NeedsFill has to run first: it sets e, which the comparison on the right reads when a value
    // is already present.
    if (NeedsFill(ds, Tag::RescaleType, &e) || EqualsNoCase(e.GetFirstString().ToCString(), "UNSPECIFIED")) {
      e.Clear();
      e.SetStringAt(0, Kx::String("US"));
    }
  }
  FillText(ds, Tag::PresentationLutShape, "IDENTITY");
  FillText(ds, Tag::LossyImageCompression, "00");
  FillText(ds, Tag::PresentationIntentType, "FOR PRESENTATION");
  FillSpacing(ds, Tag::ImagerPixelSpacing);
  FillSpacing(ds, Tag::PixelSpacing);
  {
    Element e = ds.GetElement(Tag::PatientOrientation);
    CString joined = e.IsEmpty() ? CString() : JoinedValues(e, "; ");
    // The match is exact, including order and the "; " between values. The listed orientations
    // become the two values A and H; others such as "H; L; P" stay, as does a missing or empty
    // one.
    if (joined == "H; R; P" || joined == "A; F" || joined == "A" || joined == "H") {
      if (e.IsEmpty()) e = ds.AddElement(Tag::PatientOrientation);
      e.Clear();
      e.SetStringAt(0, Kx::String("A"));
      e.SetStringAt(1, Kx::String("H"));
    }
  }
  if (EqualsNoCase(GetElementText(ds, Tag::Modality), "IO")) FillText(ds, Tag::PositionerType, "NONE");
  FillText(ds, Tag::ReferringPhysician, "NONE");
  FillText(ds, Tag::DetectorType, "DIRECT");
  {
    Element e;
    // The same two defaults that SetImageTypeValues uses when nothing is present.
    if (NeedsFill(ds, Tag::ImageType, &e)) {
      e.SetStringAt(0, Kx::String("ORIGINAL"));
      e.SetStringAt(1, Kx::String("PRIMARY"));
    }
  }
  {
    // An absent ratio means 1:1; adding 1\1 would make the object invalid.
    Element e = ds.GetElement(Tag::PixelAspectRatio);
    if (!e.IsEmpty() && (!e.HasValue() || e.GetCount() != 2)) {
      e.SetInt64(0, 1);
      e.SetInt64(1, 1);
    }
  }
  Kx::Dicom::Image image = ds.GetImage();
  // Window and palette handling is for gray images only; color images skip the whole block.
  if (!image.IsEmpty() && IsGrayPixelFormat(image.GetFormat())) {
    // Counting the bits decodes the frame: only for a window still to fill.
    const bool windowSet = HasValue(ds, Tag::WindowCenter) && HasValue(ds, Tag::WindowWidth);
    const uint32_t bits = windowSet ? 0 : GetImageBitsStored(image);
    // Zero means that the window is already set or no bit count was found. Without this test, bits
    // - 1 would wrap around to a huge shift.
    if (bits != 0) {
      Element center, width;
      // The window spans the full stored range: 12 bits give center 2048 and width 4096. Each is
      // filled separately, so a center that is present stays when only the width is missing.
      if (NeedsFill(ds, Tag::WindowCenter, &center)) center.SetInt64(0, int64_t{1} << (bits - 1));
      if (NeedsFill(ds, Tag::WindowWidth, &width)) width.SetInt64(0, int64_t{1} << bits);
    }
    // These are the red, green and blue palette tables and their descriptors, which have no role
    // in a gray image.
    for (uint32_t tag : {0x00281201u, 0x00281101u, 0x00281202u, 0x00281102u, 0x00281203u, 0x00281103u})
      ds.RemoveElement(tag);
  }
  for (uint32_t tag : {Tag::FileSetDescriptor, 0x00041420u, 0x00041430u, 0xC0000001u, 0xC0000002u, 0xC0000003u,
                       0xC000000Cu, 0xC000000Du, 0xC000000Eu})
    ds.RemoveElement(tag);
  EnsureAnatomicRegion(ds, true, "Maxilla and mandible", "T-D1217");
  FillVeterinaryPatientAttributes(ds);
  // Comes after the fills, so the texts written above are already in the dataset when the
  // character set is declared.
  DeclareCharacterSet(ds);
}

// ---- Image Type

bool ParseImageType(const Dataset& ds, CString& first, CString& second, CString& third, CStringArray& others) {
  // The outputs are cleared before any check, so callers that ignore the result see empty values
  // and not old ones.
  first = second = third = "";
  others.RemoveAll();
  if (ds.IsEmpty()) return false;
  CStringArray values;
  if (!GetElementTextList(ds, Tag::ImageType, values)) return false;
  for (int i = 0; i < values.GetSize(); ++i) values[i].MakeUpper();
  // The first two values go through SortImageTypeValue with every possible destination, so their
  // position alone does not fix where they end up. From the third on, position decides:
  // ORIGINAL\PRIMARY\\RETAKEN gives an empty third value and RETAKEN among the others.
  for (int i = 0; i < values.GetSize() && i < 2; ++i) SortImageTypeValue(values[i], first, second, others);
  if (values.GetSize() > 2) third = values[2];
  for (int i = 3; i < values.GetSize(); ++i) others.Add(values[i]);
  return true;
}

// A null or empty criterion matches anything. The parse result can be ignored because a missing
// Image Type yields empty values, which fail every criterion that is given.
bool ImageTypeMatches(const Dataset& ds, const char* first, const char* second, const char* third, const char* other) {
  CString v1, v2, v3;
  CStringArray further;
  ParseImageType(ds, v1, v2, v3, further);
  if (IsNotEmpty(first) && v1.CompareNoCase(first) != 0) return false;
  if (IsNotEmpty(second) && v2.CompareNoCase(second) != 0) return false;
  if (IsNotEmpty(third) && v3.CompareNoCase(third) != 0) return false;
  if (IsNotEmpty(other)) {
    // Position does not matter here: one equal entry among the further values is enough.
    for (int i = 0; i < further.GetSize(); ++i)
      if (further[i].CompareNoCase(other) == 0) return true;
    return false;
  }
  return true;
}

bool HasPrimaryOrSecondaryImageType(const Dataset& ds) {
  CString v1, v2, v3;
  CStringArray further;
  ParseImageType(ds, v1, v2, v3, further);
  return EqualsNoCase(v2, "PRIMARY") || EqualsNoCase(v2, "SECONDARY");
}

bool HasDerivedImageType(const Dataset& ds) { return ImageTypeMatches(ds, "DERIVED", nullptr, nullptr, nullptr); }
// The mark is looked for among the further values, where MarkImageGhosted puts it; the first three
// values are not compared.
bool IsGhostedImage(const Dataset& ds) { return ImageTypeMatches(ds, nullptr, nullptr, nullptr, "GHOSTED"); }
bool IsRetakenImage(const Dataset& ds) { return ImageTypeMatches(ds, nullptr, nullptr, nullptr, "RETAKEN"); }

bool WriteImageType(const Dataset& ds, const char* first, const char* second, const char* third,
                    const CStringArray& others) {
  CStringArray values;
  // The first two values are forced to one of two terms each. Anything but ORIGINAL, even an empty
  // text, is written as DERIVED, and anything but PRIMARY as SECONDARY.
  values.Add(EqualsNoCase(CString(first), "ORIGINAL") ? "ORIGINAL" : "DERIVED");
  values.Add(EqualsNoCase(CString(second), "PRIMARY") ? "PRIMARY" : "SECONDARY");
  // The third value is written even when empty if others follow, since ParseImageType finds those
  // from the fourth position on. GHOSTED alone gives ORIGINAL\PRIMARY\\GHOSTED.
  if (IsNotEmpty(third) || others.GetSize() > 0) {
    values.Add(third ? third : "");
    for (int i = 0; i < others.GetSize(); ++i) values.Add(others[i]);
  }
  for (int i = 0; i < values.GetSize(); ++i) values[i].MakeUpper();
  return SetElementStrings(ds, Tag::ImageType, values, true);
}

// Null means "keep the present value", while an empty text or list replaces it. An empty third
// value therefore clears the third position, and an empty list drops the further values.
bool SetImageTypeValues(const Dataset& ds, const char* first, const char* second, const char* third,
                        const CStringArray* others) {
  CString v1, v2, v3;
  CStringArray further;
  ParseImageType(ds, v1, v2, v3, further);
  if (first) v1 = first;
  if (second) v2 = second;
  if (third) v3 = third;
  if (others) {
    further.RemoveAll();
    for (int i = 0; i < others->GetSize(); ++i) further.Add((*others)[i]);
  }
  // These defaults must be set before writing, because WriteImageType would turn empty values into
  // DERIVED and SECONDARY.
  if (v1.IsEmpty()) v1 = "ORIGINAL";
  if (v2.IsEmpty()) v2 = "PRIMARY";
  return WriteImageType(ds, v1, v2, v3, further);
}

// Only the first value changes, so a GHOSTED or RETAKEN mark survives.
void MarkImageDerived(const Dataset& ds) { SetImageTypeValues(ds, "DERIVED", nullptr, nullptr, nullptr); }

bool MarkImageGhosted(const Dataset& ds) {
  CStringArray mark;
  mark.Add("GHOSTED");
  // The list passed replaces the further values, so marking an image RETAKEN afterwards leaves
  // only RETAKEN.
  return SetImageTypeValues(ds, nullptr, nullptr, nullptr, &mark);
}

bool MarkImageRetaken(const Dataset& ds) {
  CStringArray mark;
  mark.Add("RETAKEN");
  return SetImageTypeValues(ds, nullptr, nullptr, nullptr, &mark);
}

// ---- Dates, comments, references and copies

double GetImageAcquisitionDateTime(const Dataset& ds) {
  // 0.0 stands for "no date" throughout, and each source is tried only when the one before gave
  // 0.0. The order runs from the acquisition itself to the study as a whole, so later sources are
  // less exact.
  if (ds.IsEmpty()) return 0.0;
  if (double d = GetElementOleDate(ds, Tag::AcquisitionDateTime)) return d;
  if (double d = GetOleDateFromElements(ds, Tag::AcquisitionDate, Tag::AcquisitionTime)) return d;
  if (double d = GetOleDateFromElements(ds, Tag::ContentDate, Tag::ContentTime)) return d;
  if (double d = GetOleDateFromElements(ds, Tag::SeriesDate, Tag::SeriesTime)) return d;
  return GetOleDateFromElements(ds, Tag::StudyDate, Tag::StudyTime);
}

bool AddImageComment(const Dataset& ds, const char* text, bool asNewValue, const char* separator) {
  if (ds.IsEmpty() || IsNullOrEmpty(text)) return false;
  // Adds a separate value to the multi-valued element; the path below extends one joined text
  // instead, so "a" and "b" with separator ", " become "a, b".
  if (asNewValue) {
    CStringArray values;
    GetElementTextList(ds, Tag::ImageComments, values);
    values.Add(text);
    return SetElementStrings(ds, Tag::ImageComments, values, true);
  }
  CString joined = GetElementText(ds, Tag::ImageComments, true, separator);
  AppendFormattedWithSeparator(joined, separator ? separator : "", "%s", text);
  return SetElementString(ds, Tag::ImageComments, joined, true);
}

bool SetElementTextSplit(const Dataset& ds, uint32_t tag, const char* text, bool create, const char* separator) {
  CKSPStringSplitter splitter;
  if (IsNotEmpty(separator)) splitter.AddSeparator(separator);
  // The backslash always splits, as DICOM uses it between values and it cannot be part of one.
  // With separator ";", the text "A; B\C" gives A, B and C, the blank before B being trimmed.
  splitter.AddSeparator("\\");
  splitter.Split(text ? text : "");
  splitter.TrimParts();
  CStringArray parts;
  for (int i = 0; i < splitter.GetPartCount(); ++i) parts.Add(splitter.GetPart(i));
  return SetElementStrings(ds, tag, parts, create);
}

bool AddSourceImageReference(const Dataset& source, const Dataset& derived) {
  if (source.IsEmpty() || derived.IsEmpty()) return false;
  // Done before the sequence is built, so the derived image stays marked even when a later step
  // returns false.
  MarkImageDerived(derived);
  CString instance = GetElementText(source, Tag::SopInstanceUid);
  CString sopClass = GetElementText(source, Tag::SopClassUid);
  Element sequence = derived.AddElement(Tag::SourceImageSequence);
  if (sequence.IsEmpty()) return false;
  Dataset item;
  // IsEmpty has to mean a missing dataset object here, not one without elements, since a new item
  // has none yet.
  if (item.IsEmpty()) return false;
  // Earlier source references are dropped; the derived image ends up with this one only.
  sequence.Clear();
  sequence.SetDataset(0, item);
  // The item is filled after it went into the sequence, so this counts on item and the stored
  // entry sharing their data.
  SetElementString(item, Tag::ReferencedSopInstanceUid, instance, true);
  SetElementString(item, Tag::ReferencedSopClassUid, sopClass, true);
  return true;
}

bool IsDerivedImage(const Dataset& ds, CString* referencedUid) {
  // The search must go below the top level, because the reference stands inside a sequence item.
  Element e = FindElementDeep(ds, Tag::ReferencedSopInstanceUid);
  if (e.IsEmpty()) return false;
  // The UID is handed out before the Image Type is tested, so it can be set even when the result
  // is false. Without a reference the caller's text is untouched.
  if (referencedUid) *referencedUid = e.GetFirstString().ToCString();
  return HasDerivedImageType(ds);
}

bool IsElementEmpty(const Dataset& ds, uint32_t tag) {
  // An empty dataset answers false, although a missing element in a real dataset answers true.
  if (ds.IsEmpty()) return false;
  Element e = ds.GetElement(tag);
  return e.IsEmpty() || IsElementValueEmpty(e);
}

void CopyElement(const Dataset& source, const Dataset& target, uint32_t tag, bool onlyIntoEmpty,
                 bool removeWhenMissing) {
  if (source.IsEmpty() || target.IsEmpty()) return;
  Element e = source.GetElement(tag);
  if (!e.IsEmpty()) {
    // Without onlyIntoEmpty, an element that is present but blank in the source still replaces a
    // filled one in the target.
    if (onlyIntoEmpty && !IsElementEmpty(target, tag)) return;
    target.RemoveElement(tag);
    // A clone is inserted, so the source keeps its own element.
    target.PutElement(e.Clone());
  } else if (removeWhenMissing) {
    target.RemoveElement(tag);
  }
}

void CopyAcquisitionAndContentDateTime(const Dataset& source, const Dataset& target) {
  if (source.IsEmpty() || target.IsEmpty()) return;
  // Each of the four is handled separately: one present in the source overwrites the target's, and
  // one missing there leaves the target's value in place.
  for (uint32_t tag : {Tag::AcquisitionDate, Tag::AcquisitionTime, Tag::ContentDate, Tag::ContentTime})
    CopyElement(source, target, tag, false, false);
}
