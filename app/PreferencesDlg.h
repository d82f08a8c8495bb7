// The module's options: three pages of settings chosen by the dialog's own
// buttons, and the about box. OK stores every page and saves the settings
// file; Cancel changes nothing.
#pragma once

#include <windows.h>

#include <array>

#include "app/PrefPages.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPDialog.h"
#include "controls/KCTRLPPropertySheetControl.h"

class CPreferencesDlg : public CKCTRLPDialog {
public:
  enum Page { kImagingPage = 0, kHardwarePage = 1, kMiscPage = 2 };

  explicit CPreferencesDlg(CWnd* parent = nullptr);
  ~CPreferencesDlg() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy) override;

  CPrefPageImaging m_imagingPage{this};
  CPrefPageHardware m_hardwarePage{this};
  CPrefPageMisc m_miscPage{this};
  CKCTRLPPropertySheetControl m_pages{kImagingPage};

private:
  void PlaceFromSettings();
  // Cancel and OK in the bottom right corner, the pages above them, the
  // divider down the whole height.
  void ArrangeControls(int cx, int cy);

  // OK, Cancel and the four command buttons.
  std::array<CKCTRLPButtonWithHelp, 6> m_buttons;
  CWnd m_divider;
  CWnd m_pageArea;
};
