// Raw captures kept as calibration images, one file each in
// "<host program folder>\ImgCalibrationFiles", named after the workstation,
// for the filters dialog to preview the filter chain on.
//
// File (little-endian): modality (u32 length + bytes), sample size (1 or 2),
// width, height, row padding in samples, positive flag, significant bits,
// then (width + padding) x sample size x height pixel bytes in the image's
// own row order.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/Afx.h"

class CKCTRLP2StringComboBox;
class CKIPImage;
class CKIPImage16Bit;
class CKIPImageHolder;

class CalibrationFiles {
public:
  // A new file of this workstation; false with the last-error text (and no
  // partial file left) when it cannot be written.
  bool StoreImage16(const char* modality, const CKIPImage16Bit* image, bool positive);
  bool StoreImage8(const char* modality, const CKIPImage* image, bool positive);

  // Lists this workstation's files; true when there is at least one.
  bool Refresh();
  int GetCount() const { return m_files.GetSize(); }
  CString GetPath(int index) const;
  // The latest modified; on equal times the later in the list.
  CString GetNewestFile() const;

  // The items a combo box lists: "n: <modality> Taken <time>\n<size>", the
  // value of each its index; the selected item is the newest file's. No
  // files give the one "No Calibration Files Available" item, selected.
  struct ListItem {
    CString text;
    uint64_t value = 0;
  };
  void BuildListItems(std::vector<ListItem>* items, int* selected);
  // Empties the box and lists those items in it, the newest file's
  // selected; nothing for null.
  void FillComboBox(CKCTRLP2StringComboBox* combo);

  // The image of file index, owned by the caller; null with the last-error text.
  CKIPImageHolder* LoadImage(int index, CString* modality);

private:
  bool Store(const char* modality, uint32_t sampleSize, const void* pixels, uint32_t bits, uint32_t width,
             uint32_t height, uint32_t padding, bool positive);

  CStringArray m_files;
};

CString GetCalibrationFileFolder();
// The full pattern of this workstation's files, for display.
CString GetCalibrationFileSearchPattern();

extern CalibrationFiles TheCalibrationFiles;
