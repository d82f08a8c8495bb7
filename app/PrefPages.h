// The three pages of the preferences dialog: imaging, hardware and
// miscellaneous settings. Each shows the settings record when it is made
// and writes its controls back only when the dialog is accepted.
#pragma once

#include <windows.h>

#include <array>
#include <span>

#include "app/AppSettings.h"
#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPCheckBox.h"
#include "controls/KCTRLPColorStatic.h"
#include "framework/CPropertySheet.h"
#include "framework/CommonControls.h"
#include "framework/Controls.h"

class CPreferencesDlg;

// A check box of a page and the on/off setting it shows.
struct PrefFlagControl {
  int id;
  UINT AppSettings::*field;
};

class CPrefPage : public CPropertyPage {
public:
  CPrefPage(UINT templateId, CPreferencesDlg* dialog) : CPropertyPage(templateId), m_dialog(dialog) {}

  // Nothing for a page whose window was never made.
  void StoreSettings(AppSettings& settings);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;

  CPreferencesDlg* m_dialog = nullptr;
  CKCTRLPColorStatic m_caption;

protected:
  // Translates the page, styles its caption, its headings and its check
  // boxes and shows the flags; the page's own controls come after.
  void InitPage(std::span<const int> headings, std::span<const PrefFlagControl> flags,
                std::span<CKCTRLPCheckBox> boxes);
  virtual void StoreOwnSettings(AppSettings&) {}
  std::span<const PrefFlagControl> m_flags;
  std::span<CKCTRLPCheckBox> m_boxes;
  std::array<CKCTRLPColorStatic, 3> m_headings;
};

class CPrefPageImaging : public CPrefPage {
public:
  explicit CPrefPageImaging(CPreferencesDlg* dialog);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  std::array<CKCTRLPCheckBox, 1> m_checks;
  CComboBox m_captureDepth;
  CKCTRLPButtonWithHelp m_modifyFilters;

private:
  void StoreOwnSettings(AppSettings& settings) override;
  void ShowCaptureDepth();
  void ModifyFilters();
};

class CPrefPageHardware : public CPrefPage {
public:
  explicit CPrefPageHardware(CPreferencesDlg* dialog);
  BOOL OnInitDialog() override;

  std::array<CKCTRLPCheckBox, 2> m_checks;
};

class CPrefPageMisc : public CPrefPage {
public:
  explicit CPrefPageMisc(CPreferencesDlg* dialog);
  BOOL OnInitDialog() override;

  std::array<CKCTRLPCheckBox, 5> m_checks;
  CKCTRLPColorStatic m_note;
  CComboBox m_captureMotif;
  CComboBox m_previewSeconds;
  CListCtrl m_modalities;

private:
  void StoreOwnSettings(AppSettings& settings) override;
  void FillPreviewSeconds(UINT seconds);
};
