#include "app/AppSettings.h"

#include "support/InitOrder.h"

#include <cstring>

#include "support/KSPPaths.h"
#include "support/KSPSafeSave.h"
#include "support/ScopedLock.h"
#include "support/WorkstationIdentity.h"

AppSettings TheAppSettings SEVRIN_INIT_ORDER(kInitOrderSettings);

namespace {

constexpr char kSettingsFileSuffix[] = "Sevrin_QVDLL.DAT";

// Each fixed field read short takes its default; reading goes on, since
// the next field starts at a known place.
void ReadRect(CKSPBufferedFile& file, RECT* rect) {
  if (!file.ReadRect(rect)) *rect = RECT{};
}

void ReadValue(CKSPBufferedFile& file, UINT* value, UINT fallback) {
  uint32_t v = 0;
  *value = file.ReadDWord(&v) ? v : fallback;
}

void ReadValue(CKSPBufferedFile& file, int* value, int fallback) {
  int32_t v = 0;
  *value = file.ReadDWord(&v) ? v : fallback;
}

void ReadTeethSet(CKSPBufferedFile& file, TeethSet* set) {
  TeethSet read;
  if (file.ReadBytes(&read, sizeof read) != static_cast<int>(sizeof read)) read = TeethSet();
  read.permanentPadding = read.deciduousPadding = 0;
  *set = read;
}

}  // namespace

CCriticalSection& SettingsLock() {
  static CCriticalSection lock;
  return lock;
}

AppSettings::AppSettings() { SetDefaults(); }

void AppSettings::SetDefaults() {
  reservedRect1 = selectTeethDlgRect = reservedRect2 = preferencesDlgRect = scannerWindowRect = RECT{};
  legacyTeethSet = TeethSet();
  permanentShown = applyImageFiltering = playAudibleIndicators = 1;
  filtersDlgRect = RECT{};
  ioCaptureMotif = -1;
  selectProgressionDlgRect = RECT{};
  progressionMRU.RemoveAll();
  progressionCaptureDlgRect = RECT{};
  captureDepth = 0;
  ResetModalities();
  filtersDialogOption = 1;
  reservedRect3 = RECT{};
  deviceShared = startInterfaceAtStartup = showLayouts = combinedSelectionDialog = 1;
  showPreview = 0;
  previewSeconds = 4;
  saveAsYouGo = 0;
}

void AppSettings::ResetModalities() {
  modalities.RemoveAll();
  modalities.SetModalityEnabled("IO", 1);
  modalities.SetModalityEnabled("CR", 1);
}

CString AppSettings::GetFileName() const {
  return FormatString("%s\\%s_%s", storageFolder.GetString(), storageName.GetString(), kSettingsFileSuffix);
}

void AppSettings::Load() {
  CKSPScopedLock guard(&SettingsLock());
  CKSPBufferedFile file(kDefaultFileBufferSize);
  // No storage folder yet: there is no file of ours to read.
  if (!storageFolder.IsEmpty() && file.OpenRead(GetFileName(), kShareDenyNone)) {
    ReadFields(file);
    file.Close();
  }
  if (!modalities.HasModality("CR")) modalities.SetModalityEnabled("CR", 1);
}

bool AppSettings::ReadFields(CKSPBufferedFile& file) {
  // Everything the file does not hold whole takes its default.
  SetDefaults();
  ReadRect(file, &reservedRect1);
  ReadRect(file, &selectTeethDlgRect);
  ReadRect(file, &reservedRect2);
  ReadRect(file, &preferencesDlgRect);
  ReadRect(file, &scannerWindowRect);
  ReadTeethSet(file, &legacyTeethSet);
  ReadValue(file, &permanentShown, 1);
  ReadValue(file, &applyImageFiltering, 1);
  ReadValue(file, &playAudibleIndicators, 1);
  ReadRect(file, &filtersDlgRect);
  ReadValue(file, &ioCaptureMotif, -1);
  ReadRect(file, &selectProgressionDlgRect);
  // A failed list leaves the reader somewhere inside it: nothing after it
  // can be found, so the rest keeps its defaults.
  if (!progressionMRU.ReadFrom(&file)) {
    progressionMRU.RemoveAll();
    return false;
  }
  ReadRect(file, &progressionCaptureDlgRect);
  ReadValue(file, &captureDepth, 0);
  if (!modalities.Read(&file)) {
    ResetModalities();
    return false;
  }
  ReadValue(file, &filtersDialogOption, 1);
  ReadRect(file, &reservedRect3);
  ReadValue(file, &deviceShared, 1);
  ReadValue(file, &startInterfaceAtStartup, 1);
  ReadValue(file, &showLayouts, 1);
  ReadValue(file, &combinedSelectionDialog, 1);
  ReadValue(file, &showPreview, 0);
  ReadValue(file, &previewSeconds, 4);
  ReadValue(file, &saveAsYouGo, 0);
  return true;
}

bool AppSettings::Save() {
  CKSPScopedLock guard(&SettingsLock());
  // Without a storage folder the file would land at the root of the drive.
  if (storageFolder.IsEmpty()) return false;
  return SaveThroughTemporaryFile(GetFileName(), [this](CKSPBufferedFile& file) { return WriteFields(file); });
}

bool AppSettings::WriteFields(CKSPBufferedFile& file) const {
  TeethSet teeth = legacyTeethSet;
  teeth.permanentPadding = teeth.deciduousPadding = 0;
  return file.WriteRect(reservedRect1) && file.WriteRect(selectTeethDlgRect) && file.WriteRect(reservedRect2) &&
         file.WriteRect(preferencesDlgRect) && file.WriteRect(scannerWindowRect) &&
         file.WriteBytes(&teeth, sizeof teeth) == static_cast<int>(sizeof teeth) &&
         file.WriteDWord(static_cast<uint32_t>(permanentShown)) &&
         file.WriteDWord(static_cast<uint32_t>(applyImageFiltering)) &&
         file.WriteDWord(static_cast<uint32_t>(playAudibleIndicators)) && file.WriteRect(filtersDlgRect) &&
         file.WriteDWord(static_cast<int32_t>(ioCaptureMotif)) && file.WriteRect(selectProgressionDlgRect) &&
         progressionMRU.WriteTo(&file) && file.WriteRect(progressionCaptureDlgRect) &&
         file.WriteDWord(static_cast<uint32_t>(captureDepth)) && modalities.Write(&file) &&
         file.WriteDWord(static_cast<uint32_t>(filtersDialogOption)) && file.WriteRect(reservedRect3) &&
         file.WriteDWord(static_cast<uint32_t>(deviceShared)) &&
         file.WriteDWord(static_cast<uint32_t>(startInterfaceAtStartup)) &&
         file.WriteDWord(static_cast<uint32_t>(showLayouts)) &&
         file.WriteDWord(static_cast<uint32_t>(combinedSelectionDialog)) &&
         file.WriteDWord(static_cast<uint32_t>(showPreview)) && file.WriteDWord(static_cast<uint32_t>(previewSeconds)) &&
         file.WriteDWord(static_cast<uint32_t>(saveAsYouGo));
}

CString GetTeethDefinitionFilePath() { return FormatString("%s\\Bin\\KSP_TeethDefinition.TDF", GetModuleFolder().GetString()); }

CString GetBodyChartDefinitionFilePath() {
  return FormatString("%s\\Bin\\KSP_BodyChartDefinition.TDF", GetModuleFolder().GetString());
}

CString GetBinFolderPath() { return FormatString("%s\\Bin", GetModuleFolder().GetString()); }

CString GetFilterListFilePath() {
  CString folder = FormatString("%s\\Filters", GetModuleFolder().GetString());
  if (!FolderExists(folder)) CreateFolderTree(folder);
  return FormatString("%s\\%s_FILTER_%s", folder.GetString(), GetWorkstationName().GetString(), kSettingsFileSuffix);
}
