/*
 * Lets the user edit the teeth and sensor orientation of one shot in a modal dialog. The caller
 * fills m_shot and m_nShotIndex before the dialog opens; OnInitDialog binds the chart straight to
 * m_shot.teeth, so the masks need no copying back. The chart reports finished marking through
 * WM_USER, and WindowProc answers by toggling the marked teeth. The orientation stays in the combo
 * box until OnOK moves it into m_shot, checks the teeth and ends the dialog.
 */
#include "app/ShotDlg.h"

#include <cstring>

#include "app/AppSettings.h"
#include "app/CaptureParameters.h"
#include "app/DialogPlaceholders.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "resources/MultiShotResources.h"
#include "resources/SelectionResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;
constexpr WPARAM kTeethMarked = 1;

// The template's list, in orientation order: the item index is the value.
constexpr const char* kOrientationItems[] = {
    "N/A",
    "Top of the sensor pointing up",
    "Top of the sensor pointing down",
    "Top of the sensor pointing left",
    "Top of the sensor pointing right",
};

}  // namespace

void StyleShotDialogButtons(CKCTRLPButtonWithHelp* ok, CKCTRLPButtonWithHelp* cancel,
                            CKCTRLPButtonWithHelp* options) {
  StyleHelpButton(ok, IDB_BUTTON_OK, kIconAreaColor, Translate("Accept the current settings."));
  StyleHelpButton(cancel, IDB_BUTTON_CANCEL, kIconAreaColor, Translate("Discards the current settings."));
  StyleHelpButton(options, IDB_TOOTH_CONTROL, kIconAreaColor,
                  Translate("Changes the characteristics of the tooth control."));
}

CShotDlg::CShotDlg(CWnd* parent) : CDialog(IDD_SHOT, parent) {
  // An untouched shot thus has empty tooth masks and orientation 0, which is "N/A" in the list.
  std::memset(&m_shot, 0, sizeof m_shot);
  // Held to the end of the constructor, so that a thread taking the same lock cannot change the
  // shared definitions during the copy.
  CKSPScopedLock lock(&SettingsLock());
  m_teethDefinitions = TheTeethDefinitionSet;
}

CShotDlg::~CShotDlg() {
  // The window has to go here, while the control members still exist and this class's overrides
  // still receive its messages; in the base destructor neither holds.
  if (m_hWnd) DestroyWindow();
}

BOOL CShotDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_optionsButton.SubclassDlgItem(IDC_SHOT_CHART_OPTIONS, this);
  m_teethLabel.SubclassDlgItem(IDC_SHOT_TEETH_LABEL, this);
  m_orientationLabel.SubclassDlgItem(IDC_SHOT_ORIENTATION_LABEL, this);
  m_orientationCombo.SubclassDlgItem(IDC_SHOT_ORIENTATION, this);
  m_title.SubclassDlgItem(IDC_SHOT_TITLE, this);
  m_okButton.SubclassDlgItem(IDOK, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  CreateInPlaceOf(this, IDC_SHOT_CHART, m_chart, [&](const CRect& rect) {
    return m_chart.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_SHOT_CHART);
  });
  FillOrientations();
  TranslateWindowTree(this);
  StyleShotDialogButtons(&m_okButton, &m_cancelButton, &m_optionsButton);

  m_chart.m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(static_cast<UINT>(-1), 0x7FFFFFFF));
  m_chart.Invalidate(TRUE);
  m_chart.SetTeethDefinitionSet(&m_teethDefinitions);
  m_chart.SetTeethSet(&m_shot.teeth, true);
  m_chart.m_permanentShown = 1;
  m_chart.m_owner = this;
  m_chart.m_markingFinishedNotify = {WM_USER, kTeethMarked};
  m_chart.SetChartType(GetPatientTeethSpecies());
  m_chart.Invalidate(TRUE);

  m_title.SetText(FormatTranslated("Shot #%lu", static_cast<unsigned long>(m_nShotIndex) + 1));
  StyleCaptionStatic(&m_title, TRUE, TRUE);
  StyleHeadingStatic(&m_teethLabel, FALSE, FALSE);
  StyleHeadingStatic(&m_orientationLabel, FALSE, FALSE);
  // Needs the filled list. A stored 3 selects "Top of the sensor pointing left"; 5 or more matches
  // no item, so nothing is selected and OnOK gets CB_ERR.
  m_orientationCombo.SetCurSel(static_cast<int>(m_shot.sensorOrientation));
  return TRUE;
}

LRESULT CShotDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_USER is also DM_GETDEFID; only the chart's marks are ours.
  if (message == WM_USER && wParam == kTeethMarked) {
    m_chart.ToggleMarkedTeeth();
    return 1;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CShotDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_SHOT_CHART_OPTIONS && HIWORD(wParam) == BN_CLICKED) {
    ShowToothChartOptions();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CShotDlg::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

void CShotDlg::OnOK() {
  // An orientation the list does not hold (from a file) stays as it was.
  const int selection = m_orientationCombo.GetCurSel();
  if (selection != CB_ERR) m_shot.sensorOrientation = static_cast<std::uint32_t>(selection);
  // Clears this one flag and keeps the other bits.
  m_shot.flags &= ~EntryFlagAlwaysPrompt;
  m_shot.teeth.chartType = m_chart.m_chartType;
  // These fields are written before the check, so a refused OK has already changed m_shot; it
  // counts as the result only after IDOK. Other capture types pass with both masks zero.
  if (m_shot.captureType == CaptureForGivenTeeth && m_shot.teeth.permanentMask == 0 &&
      m_shot.teeth.deciduousMask == 0) {
    // The translated text is an argument of "%s", so a percent sign in a translation is not read
    // as a format.
    MessageBoxWarning(Translate("Invalid Specification"), "%s",
                      Translate("If you select to capture images for specific teeth, you must select at least one "
                                "adult or deciduous tooth.")
                          .GetString());
    return;
  }
  EndDialog(IDOK);
}

void CShotDlg::FillOrientations() {
  for (const char* item : kOrientationItems) m_orientationCombo.AddString(item);
}

void CShotDlg::ShowToothChartOptions() {
  CRect rect;
  m_optionsButton.GetWindowRect(&rect);
  // GetWindowRect gives screen coordinates, so the menu opens at the button's top right corner.
  m_chart.ShowOptionsMenu(rect.right, rect.top, true, true, true, true);
}
