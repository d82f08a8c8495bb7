/*
 * Offers two buttons, single image or progression, and ends with IDOK as soon as one is clicked.
 * OnCommand turns the click into a number for Choose, which stores it in m_nCaptureChoice and
 * saves the check box to the shared settings. Cancel bypasses Choose, so the saved setting stays
 * as it was.
 */
#include "app/SingleOrProgressionDlg.h"

#include "app/AppSettings.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;
constexpr COLORREF kIconTransparent = 0xFF00FF;
constexpr COLORREF kChoiceIconAreaColor = 0xFFFFFF;

}  // namespace

CSingleOrProgressionDlg::CSingleOrProgressionDlg(CWnd* parent) : CDialog(IDD_SINGLE_OR_PROGRESSION, parent) {}

CSingleOrProgressionDlg::~CSingleOrProgressionDlg() {
  // Destroys the window while its control members are still alive; they are destroyed after this
  // body.
  if (m_hWnd) DestroyWindow();
}

BOOL CSingleOrProgressionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_singleButton.SubclassDlgItem(IDC_CHOOSE_SINGLE_IMAGE, this);
  m_progressionButton.SubclassDlgItem(IDC_CHOOSE_PROGRESSION, this);
  m_caption.SubclassDlgItem(IDC_SELECTION_CAPTION, this);
  m_showLayoutsCheck.SubclassDlgItem(IDC_SHOW_LAYOUTS, this);
  TranslateWindowTree(this);

  StyleCaptionStatic(&m_caption, TRUE, TRUE);
  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kIconAreaColor, Translate("Cancels the current image acquisition."));
  StyleHelpButtonEx(&m_singleButton, IDB_SINGLE_IMAGE, kIconTransparent, kChoiceIconAreaColor,
                    Translate("Specifies that only a single image should be captured."));
  StyleHelpButtonEx(&m_progressionButton, IDB_PROGRESSION, kIconTransparent, kChoiceIconAreaColor,
                    Translate("Specifies that a progression of images should be captured."));
  StyleCheckBox(&m_showLayoutsCheck);
  UINT showLayouts = 0;
  {
    // The lock covers just the read and is released before the check box is sent its state.
    CKSPScopedLock lock(&SettingsLock());
    showLayouts = TheAppSettings.showLayouts;
  }
  m_showLayoutsCheck.SetCheck(showLayouts ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CSingleOrProgressionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_CHOOSE_SINGLE_IMAGE) {
      Choose(1);
      return TRUE;
    }
    if (LOWORD(wParam) == IDC_CHOOSE_PROGRESSION) {
      Choose(2);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CSingleOrProgressionDlg::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

// The base version would end the dialog with IDOK although no choice was made.
void CSingleOrProgressionDlg::OnOK() {}

// The choice must be stored before EndDialog. The member starts at 1 and Cancel leaves it so,
// hence callers must test for IDOK before reading it.
void CSingleOrProgressionDlg::Choose(UINT choice) {
  m_nCaptureChoice = choice;
  {
    CKSPScopedLock lock(&SettingsLock());
    TheAppSettings.showLayouts = m_showLayoutsCheck.GetCheck() == BST_CHECKED ? 1 : 0;
  }
  EndDialog(IDOK);
}
