// The module's one settings record: what the host handed over, the
// remembered dialog rectangles, the preferences, the recently used
// progressions and the enabled modalities; and the paths of the module's
// other files.
#pragma once

#include <windows.h>

#include "dental/TeethSet.h"
#include "dicom/KxDicomModalityManager.h"
#include "framework/CString.h"
#include "framework/SyncObjects.h"
#include "support/KSPBufferedFile.h"
#include "support/KSPMRUTracker.h"

class AppSettings {
public:
  AppSettings();
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  // Empties the list and adds IO and CR, both enabled.
  void ResetModalities();
  // "<storageFolder>\<storageName>_Sevrin_QVDLL.DAT".
  CString GetFileName() const;
  // A missing file keeps the values; a short or damaged one gives defaults
  // for what could not be read. CR is always in the list afterwards.
  void Load();
  // False, the file as it was, when the file could not be written whole.
  bool Save();

  // Not in the file.
  CString storageFolder;
  CString storageName;
  HWND mainWindow = nullptr;
  CString installFolder;

  // In the file, in this order unless noted; the defaults are those of the
  // field table (AppSettings.cpp).
  RECT reservedRect1{};
  RECT selectTeethDlgRect{};
  RECT reservedRect2{};
  RECT preferencesDlgRect{};
  RECT scannerWindowRect{};
  TeethSet legacyTeethSet;
  UINT permanentShown{};
  UINT applyImageFiltering{};
  UINT playAudibleIndicators{};
  RECT filtersDlgRect{};
  int ioCaptureMotif{};  // 1 single only, 2 progression only, -1 both
  RECT selectProgressionDlgRect{};
  CKSPMRUTracker progressionMRU;
  RECT progressionCaptureDlgRect{};
  UINT captureDepth{};  // 1 8-bit capture, 0 16-bit capture
  UINT filtersDialogOption{};  // stored after the modalities
  CKxDicomModalityManager modalities;
  RECT reservedRect3{};
  UINT deviceShared{};
  UINT startInterfaceAtStartup{};
  UINT showLayouts{};
  UINT combinedSelectionDialog{};
  UINT showPreview{};
  UINT previewSeconds{};
  UINT saveAsYouGo{};

private:
  void SetDefaults();
  bool ReadFields(CKSPBufferedFile& file);
  bool WriteFields(CKSPBufferedFile& file) const;
};

extern AppSettings TheAppSettings;

// Guards the settings record and the tooth configuration: the capture
// worker reads them while the interface thread may change them.
CCriticalSection& SettingsLock();

CString GetTeethDefinitionFilePath();
CString GetBodyChartDefinitionFilePath();
CString GetBinFolderPath();
// "<module>\Filters\<computer>_FILTER_Sevrin_QVDLL.DAT"; the folder is made
// when missing.
CString GetFilterListFilePath();
