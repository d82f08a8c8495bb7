// One DICOM image as the module and the host hold it: the dataset handle
// first (a wrapper pointer reads as a dataset handle), then one record per
// frame with its display image and a program-wide image id.
#pragma once

#include <cstdint>

#include "dicom/KxHandles.h"
#include "framework/Collections.h"
#include "framework/CString.h"
#include "imaging/ImageProgress.h"

class CKIPImage;
class CKIPImage16Bit;

class CKxDicomImageWrapperIObject {
public:
  // Draws a new id from ImageIdGenerator.
  CKxDicomImageWrapperIObject();
  ~CKxDicomImageWrapperIObject();
  CKxDicomImageWrapperIObject(const CKxDicomImageWrapperIObject&) = delete;
  CKxDicomImageWrapperIObject& operator=(const CKxDicomImageWrapperIObject&) = delete;

  // Deletes both images and zeroes id and frame index.
  void Clear();
  // Takes ownership.
  void SetDisplayImage(CKIPImage* image);
  void DeleteImages();

  uint64_t m_imageId = 0;
  uint32_t m_frameIndex = 0;
  CKIPImage* m_displayImage = nullptr;
  CKIPImage16Bit* m_secondImage = nullptr;
  uint8_t m_flag = 0;
};

class CKxDicomImageWrapper {
public:
  static constexpr uint32_t kSavedMarker1 = 0x89ABCDEF;
  static constexpr uint32_t kSavedMarker2 = 0x01234567;

  CKxDicomImageWrapper() = default;
  ~CKxDicomImageWrapper();
  CKxDicomImageWrapper(const CKxDicomImageWrapper&) = delete;
  CKxDicomImageWrapper& operator=(const CKxDicomImageWrapper&) = delete;

  void Reset();
  // Single: one value; otherwise one value per part between ';' or '\'.
  void SetElementText(uint32_t tag, const char* text, bool single);
  void SetElementInteger(uint32_t tag, int32_t value);
  bool HasImageId(uint64_t id) const;
  uint64_t GetImageId(int index) const;
  CKIPImage* GetImage(int index) const;
  int GetRecordCount() const { return m_records.GetSize(); }
  CKxDicomImageWrapperIObject* GetRecord(int index) const;
  // Takes ownership.
  void AddRecord(CKxDicomImageWrapperIObject* record);
  // One record per frame with its display image; records already there are
  // kept. The record count, 0 with the last-error text when none loads.
  int LoadImages(ImageProgressCallback progress);
  // After the pixel data changed: new display images, every image keeping its
  // id. 0 with the last-error text when the frames no longer match or one fails.
  int ReloadImages(ImageProgressCallback progress, bool keepRecords);
  CString GetSOPInstanceUID() const;
  bool HasSOPInstanceUID(const char* uid) const;

  void MarkSaved();
  bool IsMarkedSaved() const;

  Kx::Dicom::Dataset m_dataset{nullptr};
  CString m_text;
  CArray<CKxDicomImageWrapperIObject*, CKxDicomImageWrapperIObject*> m_records;
  uint8_t m_flags[3] = {};
  uint32_t m_savedMarker[2] = {};
  CString m_texts[2];
  uint32_t m_numbers[2] = {};

private:
  void DeleteRecords();
};

// The dataset handle leads, so the host can read a wrapper as one.
static_assert(sizeof(Kx::Dicom::Dataset) == 8);
