#include "dicom/KxDicomImageWrapper.h"

#include "dicom/KxElementHelpers.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "support/KSPIDGenerator.h"
#include "support/KSPStringParser.h"

namespace {
constexpr uint32_t kSopInstanceUid = 0x00080018;
}

CKxDicomImageWrapperIObject::CKxDicomImageWrapperIObject() : m_imageId(ImageIdGenerator.GetNextID()) {}

CKxDicomImageWrapperIObject::~CKxDicomImageWrapperIObject() { DeleteImages(); }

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

CString CKxDicomImageWrapper::GetSOPInstanceUID() const { return GetElementText(m_dataset, kSopInstanceUid); }

bool CKxDicomImageWrapper::HasSOPInstanceUID(const char* uid) const {
  return GetSOPInstanceUID().CompareNoCase(uid ? uid : "") == 0;
}

void CKxDicomImageWrapper::MarkSaved() {
  m_savedMarker[0] = kSavedMarker1;
  m_savedMarker[1] = kSavedMarker2;
}

bool CKxDicomImageWrapper::IsMarkedSaved() const {
  return m_savedMarker[0] == kSavedMarker1 && m_savedMarker[1] == kSavedMarker2;
}
