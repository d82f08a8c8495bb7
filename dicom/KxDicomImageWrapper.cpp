/*
 * Keeps one DICOM dataset together with a record per rendered frame, and frees those records with
 * itself. LoadImages renders the dataset's frames once, giving the images their ids; ReloadImages
 * later swaps in new pictures under the same ids, pairing record i with frame i. The lookups by
 * index or id answer null, 0 or false when nothing matches. Reset returns the wrapper to its empty
 * state, ready for another dataset.
 */
#include "dicom/KxDicomImageWrapper.h"

#include "dicom/DicomImageConversions.h"
#include "dicom/KxElementHelpers.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "support/KSPIDGenerator.h"
#include "support/KSPStringParser.h"
#include "support/Translator.h"

#include <memory>

namespace {
constexpr uint32_t kSopInstanceUid = 0x00080018;
}

CKxDicomImageWrapperIObject::CKxDicomImageWrapperIObject() : m_imageId(ImageIdGenerator.GetNextID()) {}

CKxDicomImageWrapperIObject::~CKxDicomImageWrapperIObject() { DeleteImages(); }

// The pointers are nulled after the delete because this runs twice for a record in DeleteRecords:
// once through Clear and once from the destructor.
void CKxDicomImageWrapperIObject::DeleteImages() {
  delete m_displayImage;
  m_displayImage = nullptr;
  delete m_secondImage;
  m_secondImage = nullptr;
}

void CKxDicomImageWrapperIObject::Clear() {
  DeleteImages();
  m_imageId = 0;
  m_frameIndex = 0;
}

void CKxDicomImageWrapperIObject::SetDisplayImage(CKIPImage* image) {
  // Setting the image already held must do nothing, or the next line would delete the picture
  // about to be kept.
  if (image == m_displayImage) return;
  delete m_displayImage;
  m_displayImage = image;
}

CKxDicomImageWrapper::~CKxDicomImageWrapper() { Reset(); }

void CKxDicomImageWrapper::DeleteRecords() {
  for (int i = 0; i < m_records.GetSize(); ++i) {
    CKxDicomImageWrapperIObject* record = m_records[i];
    if (!record) continue;
    record->Clear();
    delete record;
  }
  m_records.RemoveAll();
}

void CKxDicomImageWrapper::Reset() {
  m_dataset = Kx::Dicom::Dataset(nullptr);
  m_text = "";
  DeleteRecords();
  m_savedMarker[0] = m_savedMarker[1] = 0;
  m_texts[0] = m_texts[1] = "";
  m_numbers[0] = m_numbers[1] = 0;
  m_flags[0] = m_flags[1] = m_flags[2] = 0;
}

void CKxDicomImageWrapper::SetElementText(uint32_t tag, const char* text, bool single) {
  if (m_dataset.IsEmpty()) return;
  // A single value keeps any ';' or '\' in it. Otherwise "1; 2\3" becomes the three values 1, 2
  // and 3, with the blanks trimmed.
  if (single) {
    SetElementString(m_dataset, tag, text, true);
    return;
  }
  CKSPStringSplitter splitter;
  splitter.AddSeparator(";");
  splitter.AddSeparator("\\");
  splitter.Split(text ? text : "");
  splitter.TrimParts();
  CStringArray parts;
  for (int i = 0; i < splitter.GetPartCount(); ++i) parts.Add(splitter.GetPart(i));
  SetElementStrings(m_dataset, tag, parts, true);
}

void CKxDicomImageWrapper::SetElementInteger(uint32_t tag, int32_t value) {
  if (m_dataset.IsEmpty()) return;
  SetElementInt32(m_dataset, tag, value, true);
}

bool CKxDicomImageWrapper::HasImageId(uint64_t id) const {
  for (int i = 0; i < m_records.GetSize(); ++i)
    if (m_records[i] && m_records[i]->m_imageId == id) return true;
  return false;
}

CKxDicomImageWrapperIObject* CKxDicomImageWrapper::GetRecord(int index) const {
  return index >= 0 && index < m_records.GetSize() ? m_records[index] : nullptr;
}

uint64_t CKxDicomImageWrapper::GetImageId(int index) const {
  CKxDicomImageWrapperIObject* r = GetRecord(index);
  return r ? r->m_imageId : 0;
}

CKIPImage* CKxDicomImageWrapper::GetImage(int index) const {
  CKxDicomImageWrapperIObject* r = GetRecord(index);
  return r ? r->m_displayImage : nullptr;
}

void CKxDicomImageWrapper::AddRecord(CKxDicomImageWrapperIObject* record) {
  if (record) m_records.Add(record);
}

int CKxDicomImageWrapper::LoadImages(ImageProgressCallback progress) {
  // Existing records end the call before the dataset is looked at, so changed pixels are picked up
  // by ReloadImages, not here.
  if (m_records.GetSize() > 0) return m_records.GetSize();
  if (m_dataset.IsEmpty()) return 0;
  const uint32_t frames = GetDicomFrameCount(m_dataset);
  for (uint32_t i = 0; i < frames; ++i) {
    if (progress) progress(static_cast<double>(i) / frames);
    std::unique_ptr<CKIPImage> image(GetDicomFrameImage(m_dataset, i, true));
    // A frame that does not render is skipped, so record and frame numbers can part: if frame 1 of
    // 3 fails, records 0 and 1 carry m_frameIndex 0 and 2. ReloadImages would then refuse, finding
    // 3 frames against 2 records.
    if (!image) continue;
    auto record = std::make_unique<CKxDicomImageWrapperIObject>();
    record->m_frameIndex = i;
    record->SetDisplayImage(image.release());
    m_records.Add(record.release());
  }
  if (m_records.GetSize() > 0) return m_records.GetSize();
  AssignLastErrorText(Translate("None of the images could be loaded from the DICOM object/file."));
  return 0;
}

int CKxDicomImageWrapper::ReloadImages(ImageProgressCallback progress, bool keepRecords) {
  const int count = m_records.GetSize();
  if (m_dataset.IsEmpty()) return 0;
  const uint32_t frames = GetDicomFrameCount(m_dataset);
  if (frames == 0) {
    AssignLastErrorText(Translate("No image data could be found in the DICOM file."));
    return 0;
  }
  if (frames != static_cast<uint32_t>(count)) {
    AssignLastErrorText(Translate("Image data changed in the target file."));
    return 0;
  }
  bool allLoaded = true;
  for (int i = 0; i < count; ++i) {
    if (progress) progress(static_cast<double>(i) / count);
    std::unique_ptr<CKIPImage> image(GetDicomFrameImage(m_dataset, static_cast<uint32_t>(i), true));
    // A frame that does not render would leave a stale picture on show.
    if (!image) {
      // The loop goes on, so the other frames are renewed even though the result will be 0.
      allLoaded = false;
      continue;
    }
    CKxDicomImageWrapperIObject* old = m_records[i];
    // Keeping the records leaves pointers to them valid; otherwise a new record takes over id and
    // flag, and pointers to the old one become invalid.
    if (keepRecords) {
      old->DeleteImages();
      old->SetDisplayImage(image.release());
    } else {
      auto record = std::make_unique<CKxDicomImageWrapperIObject>();
      // Replaces the id the constructor has just drawn, so whoever holds the old id still finds
      // the image.
      record->m_imageId = old->m_imageId;
      record->m_frameIndex = static_cast<uint32_t>(i);
      record->m_flag = old->m_flag;
      record->SetDisplayImage(image.release());
      m_records[i] = record.release();
      delete old;
    }
  }
  return allLoaded ? count : 0;
}

CString CKxDicomImageWrapper::GetSOPInstanceUID() const { return GetElementText(m_dataset, kSopInstanceUid); }

bool CKxDicomImageWrapper::HasSOPInstanceUID(const char* uid) const {
  // Null counts as empty text, so it matches a dataset whose UID reads as empty.
  return GetSOPInstanceUID().CompareNoCase(uid ? uid : "") == 0;
}

void CKxDicomImageWrapper::MarkSaved() {
  m_savedMarker[0] = kSavedMarker1;
  m_savedMarker[1] = kSavedMarker2;
}

bool CKxDicomImageWrapper::IsMarkedSaved() const {
  // Both words must match, so the zeros left by Reset read as not saved.
  return m_savedMarker[0] == kSavedMarker1 && m_savedMarker[1] == kSavedMarker2;
}
