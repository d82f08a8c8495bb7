// The filters dialog over services of the test's own: settings in memory, a
// list file in a scratch folder and one synthetic 12-bit test image.
#pragma once

#include <string>

#include "common/ScratchFolder.h"
#include "filters/ImageFiltersDlg.h"

class FakeFilterServices : public FilterDialogServices {
public:
  RECT GetDialogRect() override { return rect; }
  void SetDialogRect(const RECT& r) override { rect = r; }
  UINT GetCaptureDepth() override { return captureDepth; }
  void SetCaptureDepth(UINT depth) override { captureDepth = depth; }
  UINT GetAutoUpdate() override { return autoUpdate; }
  void SetAutoUpdate(UINT on) override { autoUpdate = on; }
  void SaveSettings() override { ++settingsSaved; }
  void ListEnabledModalities(CStringArray* codes) override;
  CString GetFilterListFilePath() override { return listPath.c_str(); }
  bool FillTestImageComboBox(CKCTRLP2StringComboBox* combo) override;
  CKIPImageHolder* LoadTestImage(uint64_t value, CString* modality) override;
  CString GetTestImageSearchPattern() override { return "C:\\Calibration\\TEST_*.CAL"; }
  bool CaptureTestImage() override;

  RECT rect{20, 20, 1220, 800};
  UINT captureDepth = 0;
  UINT autoUpdate = 1;
  int settingsSaved = 0;
  std::string listPath;
  int storedImages = 1;
  bool imageReadable = true;
  bool captureSucceeds = false;
  int captures = 0;
  UINT imageWidth = 200, imageHeight = 150;
  std::string modality = "IO";
};

// The test image: a left-to-right 12-bit ramp with one bright speck at
// (speckX, speckY) on a dark ground.
CKIPImage16Bit* MakeTestImage(UINT width, UINT height);
constexpr UINT kSpeckX = 20, kSpeckY = 30;

// The dialog run modally on the test thread while drive acts on it.
struct FiltersDialogRun {
  FakeFilterServices services;
  ScratchFolder folder;
  FiltersDialogRun() { services.listPath = folder.File("WS_FILTER_Sevrin_QVDLL.DAT"); }
};
