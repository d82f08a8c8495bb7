/*
 * Runs the image filters dialog for the preferences and gives it what it needs from the rest of
 * the program through one service object. The service's calls go to the shared settings, each
 * under the settings lock, to the calibration files and to the scanner bridge. RunFiltersDialog
 * picks an installed runner when there is one and otherwise builds the service and the dialog for
 * one modal run.
 */
#include "app/FiltersDialogSeam.h"

#include "app/AppSettings.h"
#include "filters/FilterList.h"
#include "filters/ImageFiltersDlg.h"
#include "scanner/CalibrationFiles.h"
#include "scanner/CaptureInterfaceDlg.h"
#include "support/ScopedLock.h"

namespace {

// What the filters dialog needs of the settings, the calibration files and
// the scanner, none of which its library may reach.
class AppFilterDialogServices : public FilterDialogServices {
public:
  // The rectangle is returned by value, so the caller's copy needs no lock.
  RECT GetDialogRect() override {
    CKSPScopedLock guard(&SettingsLock());
    return TheAppSettings.filtersDlgRect;
  }
  void SetDialogRect(const RECT& rect) override {
    CKSPScopedLock guard(&SettingsLock());
    TheAppSettings.filtersDlgRect = rect;
  }
  UINT GetCaptureDepth() override {
    CKSPScopedLock guard(&SettingsLock());
    return TheAppSettings.captureDepth;
  }
  void SetCaptureDepth(UINT depth) override {
    CKSPScopedLock guard(&SettingsLock());
    TheAppSettings.captureDepth = depth;
  }
  UINT GetAutoUpdate() override {
    CKSPScopedLock guard(&SettingsLock());
    return TheAppSettings.filtersDialogOption;
  }
  void SetAutoUpdate(UINT on) override {
    CKSPScopedLock guard(&SettingsLock());
    TheAppSettings.filtersDialogOption = on;
  }
  void SaveSettings() override {
    CKSPScopedLock guard(&SettingsLock());
    TheAppSettings.Save();
  }
  void ListEnabledModalities(CStringArray* codes) override {
    CKSPScopedLock guard(&SettingsLock());
    ::ListEnabledModalities(TheAppSettings.modalities, codes);
  }
  // The :: is needed: without it the call would name this member and recurse without end.
  CString GetFilterListFilePath() override { return ::GetFilterListFilePath(); }
  bool FillTestImageComboBox(CKCTRLP2StringComboBox* combo) override {
    TheCalibrationFiles.FillComboBox(combo);
    return TheCalibrationFiles.GetCount() > 0;
  }
  CKIPImageHolder* LoadTestImage(uint64_t value, CString* modality) override {
    return TheCalibrationFiles.LoadImage(static_cast<int>(value), modality);
  }
  CString GetTestImageSearchPattern() override { return GetCalibrationFileSearchPattern(); }
  bool CaptureTestImage() override {
    // The bridge keeps the plate as a calibration file; the packed image it
    // hands back is not needed here.
    CCaptureInterfaceDlg bridge(nullptr);
    bridge.EnableCalibrationCapture();
    if (bridge.DoModal() != IDOK) return false;
    // The bridge leaves the packed image to its caller, so it is freed here; clearing the pointer
    // keeps it from being used again.
    if (bridge.m_resultImage) GlobalFree(bridge.m_resultImage);
    bridge.m_resultImage = nullptr;
    return true;
  }
};

INT_PTR RunImageFiltersDialog() {
  // Declared before the dialog, so it outlives the dialog that is given its address.
  AppFilterDialogServices services;
  CImageFiltersDlg dialog(nullptr, &services);
  return dialog.DoModal();
}

FiltersDialogRunner installedRunner = nullptr;

}  // namespace

void SetFiltersDialogRunner(FiltersDialogRunner runner) { installedRunner = runner; }

INT_PTR RunFiltersDialog() { return installedRunner ? installedRunner() : RunImageFiltersDialog(); }
