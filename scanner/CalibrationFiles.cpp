#include "scanner/CalibrationFiles.h"

#include "support/InitOrder.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "controls/KCTRLP2StringComboBox.h"
#include "framework/CWaitCursor.h"
#include "imaging/GrayImageMakers.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/KIPImageHolder.h"
#include "imaging/PointOperations16.h"
#include "support/KSPBufferedFile.h"
#include "support/KSPPaths.h"
#include "support/KSPSignificantBitCounter.h"
#include "support/MessageBoxes.h"
#include "support/NumberFormatting.h"
#include "support/Translator.h"
#include "support/WorkstationIdentity.h"

CalibrationFiles TheCalibrationFiles SEVRIN_INIT_ORDER(kInitOrderCalibrationFiles);

namespace {

const char kFolderName[] = "ImgCalibrationFiles";
const char kProgramWord[] = "Sevrin";
const char kExtension[] = "CAL";
constexpr uint64_t kMaxPixelBytes = 0x7FFFFFFF;

CString BaseName() {
  CString name;
  name.Format("%s_%s_", GetWorkstationName().GetString(), kProgramWord);
  return name;
}

CString NewFileName() {
  const CString folder = GetCalibrationFileFolder();
  if (!FolderExists(folder) && !CreateFolderTree(folder)) {
    MessageBoxWarning(Translate("Directory Creation Error!"), "%s",
                      FormatTranslated("Unable to create an image calibration directory '%s'.  Be sure that you have "
                                       "proper read/write permissions and then retry the operation.",
                                       folder.GetString())
                          .GetString());
    return CString();
  }
  return MakeUniqueFileName(folder, BaseName(), kExtension);
}

CString FileTimeText(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  SYSTEMTIME utc, local;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) || !FileTimeToSystemTime(&data.ftLastWriteTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return CString();
  CString text;
  text.Format("%04u/%02u/%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
              local.wSecond);
  return text;
}

CString ReadModality(const char* path) {
  CKSPBufferedFile file(kDefaultFileBufferSize);
  CString modality;
  if (!file.OpenRead(path, kShareDenyNone) || !file.ReadString(&modality)) modality.Empty();
  file.Close();
  return modality;
}

void ReportCorrupt(const CString& path) {
  AssignLastErrorText(
      FormatTranslated("The calibration file '%s' could not be read. The file is possibly corrupt.", path.GetString()));
}

}  // namespace

CString GetCalibrationFileFolder() {
  CString folder;
  folder.Format("%s\\%s", GetHostProgramFolder().GetString(), kFolderName);
  return folder;
}

CString GetCalibrationFileSearchPattern() {
  CString pattern;
  pattern.Format("%s\\%s\\%s_%s_*.%s", GetHostProgramFolder().GetString(), kFolderName,
                 GetWorkstationName().GetString(), kProgramWord, kExtension);
  return pattern;
}

bool CalibrationFiles::StoreImage16(const char* modality, const CKIPImage16Bit* image, bool positive) {
  if (!image || !image->IsValid()) {
    AssignLastErrorText(Translate("Invalid image parameter specified."));
    return false;
  }
  return Store(modality, 2, image->GetBuffer(), image->GetSignificantBits(), image->GetWidth(), image->GetHeight(),
               image->GetStride() - image->GetWidth(), positive);
}

bool CalibrationFiles::StoreImage8(const char* modality, const CKIPImage* image, bool positive) {
  // Only grey-level bytes make a calibration image; the stride is in bytes.
  if (!image || !image->IsValid() || image->GetBitsPerPixel() != 8) {
    AssignLastErrorText(Translate("Invalid image parameter specified."));
    return false;
  }
  return Store(modality, 1, image->GetBits(), 8, image->GetWidth(), image->GetHeight(),
               image->GetStride() - image->GetWidth(), positive);
}

bool CalibrationFiles::Store(const char* modality, uint32_t sampleSize, const void* pixels, uint32_t bits,
                             uint32_t width, uint32_t height, uint32_t padding, bool positive) {
  const CString path = NewFileName();
  if (path.IsEmpty()) {
    AssignLastErrorText(Translate("Unable to generate a new calibration filename"));
    return false;
  }
  const uint64_t bytes = (uint64_t(width) + padding) * sampleSize * height;
  CKSPBufferedFile file(kDefaultFileBufferSize);
  bool ok = bytes <= kMaxPixelBytes && file.OpenWrite(path, kShareDenyNone, TRUE) &&
            file.WriteString(modality ? modality : "") && file.WriteDWord(sampleSize) && file.WriteDWord(width) &&
            file.WriteDWord(height) && file.WriteDWord(padding) && file.WriteDWord(positive ? 1u : 0u) &&
            file.WriteDWord(bits);
  // Written in slices: the buffered file counts in int.
  const auto* data = static_cast<const unsigned char*>(pixels);
  for (uint64_t done = 0; ok && done < bytes;) {
    const int slice = static_cast<int>(std::min<uint64_t>(bytes - done, 1u << 24));
    ok = file.WriteBytes(data + done, slice) == slice;
    done += static_cast<uint64_t>(slice);
  }
  if (!file.Close()) ok = false;
  if (!ok) {
    DeleteFileA(path);  // a half-written calibration file would preview wrong
    AssignLastErrorText(FormatTranslated("Unable to create the calibration file: %s", path.GetString()));
  }
  return ok;
}

bool CalibrationFiles::Refresh() {
  m_files.RemoveAll();
  CString pattern;
  pattern.Format("%s*.%s", BaseName().GetString(), kExtension);
  FindFiles(GetCalibrationFileFolder(), pattern, &m_files, false, true);
  return m_files.GetSize() > 0;
}

CString CalibrationFiles::GetPath(int index) const {
  return index >= 0 && index < m_files.GetSize() ? m_files[index] : CString();
}

CString CalibrationFiles::GetNewestFile() const {
  CString newest;
  uint64_t newestTime = 0;
  for (int i = 0; i < m_files.GetSize(); ++i) {
    uint64_t time = GetFileModifiedTime(m_files[i]);
    if (newest.IsEmpty() || time >= newestTime) {
      newest = m_files[i];
      newestTime = time;
    }
  }
  return newest;
}

void CalibrationFiles::BuildListItems(std::vector<ListItem>* items, int* selected) {
  if (!items) return;
  items->clear();
  Refresh();
  if (selected) *selected = 0;
  if (m_files.GetSize() == 0) {
    items->push_back({Translate("No Calibration Files Available"), 0});
    return;
  }
  const CString newest = GetNewestFile();
  for (int i = 0; i < m_files.GetSize(); ++i) {
    const CString time = FileTimeText(m_files[i]);
    const CString size = FormatByteSize(GetFileLength(m_files[i]), true);
    const CString modality = ReadModality(m_files[i]);
    CString text = modality.IsEmpty()
                       ? FormatTranslated("%lu: Taken %s\n%s", static_cast<unsigned long>(i + 1), time.GetString(),
                                          size.GetString())
                       : FormatTranslated("%lu: %s Taken %s\n%s", static_cast<unsigned long>(i + 1),
                                          modality.GetString(), time.GetString(), size.GetString());
    items->push_back({text, static_cast<uint64_t>(i)});
    if (selected && m_files[i].CompareNoCase(newest) == 0) *selected = i;
  }
}

void CalibrationFiles::FillComboBox(CKCTRLP2StringComboBox* combo) {
  if (!combo) return;
  combo->ResetContent();
  std::vector<ListItem> items;
  int selected = 0;
  BuildListItems(&items, &selected);
  for (const ListItem& item : items) {
    const int index = combo->AddString(item.text);
    if (index >= 0) combo->SetItemData64(index, item.value);
  }
  // The box sorts its items, so the newest file is found by its value.
  int selection = 0;
  for (int index = 0; index < combo->GetCount(); ++index)
    if (combo->GetItemData64(index) == static_cast<uint64_t>(selected)) selection = index;
  combo->SetCurSel(selection);
}

CKIPImageHolder* CalibrationFiles::LoadImage(int index, CString* modality) {
  CWaitCursor wait;
  if (index < 0 || index >= m_files.GetSize()) {
    AssignLastErrorText(Translate("An invalid file index was specified."));
    return nullptr;
  }
  const CString path = m_files[index];
  CKSPBufferedFile file(kDefaultFileBufferSize);
  if (!file.OpenRead(path, kShareDenyNone)) {
    AssignLastErrorText(FormatTranslated("The calibration file '%s' could not be opened.", path.GetString()));
    return nullptr;
  }
  CString storedModality;
  uint32_t sampleSize = 0, width = 0, height = 0, padding = 0, positive = 0, bits = 0;
  if (!file.ReadString(&storedModality) || !file.ReadDWord(&sampleSize) || !file.ReadDWord(&width) ||
      !file.ReadDWord(&height) || !file.ReadDWord(&padding) || !file.ReadDWord(&positive) || !file.ReadDWord(&bits)) {
    ReportCorrupt(path);
    return nullptr;
  }
  if (modality) *modality = storedModality;
  // What the header promises must be a real image and be in the file.
  const uint64_t stride = uint64_t(width) + padding;
  const uint64_t bytes = stride * sampleSize * height;
  const uint64_t headerBytes = 4 + uint64_t(storedModality.GetLength()) + 6 * 4;
  if ((sampleSize != 1 && sampleSize != 2) || bits < 1 || bits > 16 || width == 0 || height == 0 ||
      bytes > kMaxPixelBytes || stride > UINT32_MAX || headerBytes + bytes > GetFileLength(path)) {
    ReportCorrupt(path);
    return nullptr;
  }
  std::unique_ptr<CKIPImageHolder> holder(new CKIPImageHolder);
  if (sampleSize == 1) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
    if (!buffer) {
      AssignLastErrorText(Translate("Out of memory"));
      return nullptr;
    }
    if (file.ReadBytes(buffer.get(), static_cast<int>(bytes)) != static_cast<int>(bytes)) {
      ReportCorrupt(path);
      return nullptr;
    }
    file.Close();
    // Stored in the DIB section's order, bottom row first: copied as it is.
    holder->m_image8.reset(CreateImageFromRaw8(buffer.get(), width, height, positive == 1, padding, 0, 0, true, nullptr));
    if (!holder->m_image8) {
      AssignLastErrorText(FormatTranslated(
          "An image could not be generated from the calibration file '%s'. The file is possibly corrupt.",
          path.GetString()));
      return nullptr;
    }
    return holder.release();
  }
  uint16_t* samples = CKIPImage16Bit::AllocateBuffer(stride * height);
  if (!samples) {
    AssignLastErrorText(Translate("Out of memory"));
    return nullptr;
  }
  std::unique_ptr<CKIPImage16Bit> image(new CKIPImage16Bit);
  image->Attach(samples, width, height, static_cast<UINT>(stride), bits, true);
  if (file.ReadBytes(samples, static_cast<int>(bytes)) != static_cast<int>(bytes)) {
    ReportCorrupt(path);
    return nullptr;
  }
  file.Close();
  if (bits > 12) {
    // The samples of each row, not its padding.
    uint32_t used = 0;
    for (uint32_t row = 0; row < height; ++row)
      used = std::max(used, CountSignificantBits(image->GetRow(row), width, true, 16));
    image->SetSignificantBits(used > 12 ? 16 : 12);
  }
  if (!image->IsValid()) {
    AssignLastErrorText(Translate("Unable to create image."));
    return nullptr;
  }
  if (positive == 0) {
    if (CKIPImage16Bit* inverted = InvertImage16(image.get(), nullptr)) image.reset(inverted);
  }
  holder->m_image16 = std::move(image);
  return holder.release();
}
