/*
 * Lets the user edit the comment text stored in one image's dataset. The caller sets
 * m_pImageWrapper before opening the dialog; initialisation loads the text and OnOK writes it
 * back. Without a wrapper nothing is loaded or written.
 */
#include "app/EditImageNotesDlg.h"

#include "controls/ControlStyling.h"
#include "framework/ModuleState.h"
#include "dicom/KxDicomImageWrapper.h"
#include "dicom/KxElementHelpers.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;
constexpr std::uint32_t kImageComments = 0x00204000;

CString Trimmed(CString text) {
  text.Trim();
  return text;
}

}  // namespace

CEditImageNotesDlg::CEditImageNotesDlg(CWnd* parent) : CKCTRLPDialog(IDD_EDIT_IMAGE_NOTES, parent) {
  // LR_SHARED leaves the icon to the system, so the dialog must not destroy it.
  m_hIcon = static_cast<HICON>(
      ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_MODULE), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  m_customBackground = TRUE;
}

CEditImageNotesDlg::~CEditImageNotesDlg() {
  // Destroys the window while the control members attached to its children still exist.
  if (m_hWnd) DestroyWindow();
}

BOOL CEditImageNotesDlg::OnInitDialog() {
  CKCTRLPDialog::OnInitDialog();
  // The controls are attached first because the styling and the text loading below work through
  // these members.
  m_notesEdit.SubclassDlgItem(IDC_IMAGE_NOTES, this);
  m_okButton.SubclassDlgItem(IDOK, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  // Runs before the notes are loaded, so the user's own text is not taken for something to
  // translate.
  TranslateWindowTree(this);
  StyleHelpButton(&m_okButton, IDB_BUTTON_OK, kIconAreaColor,
                  Translate("Accepts the changes and returns to the previous screen."));
  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kIconAreaColor,
                  Translate("Discards the changes and returns to the previous screen."));
  if (m_pImageWrapper)
    m_notesEdit.SetWindowText(GetElementText(m_pImageWrapper->m_dataset, kImageComments, true, "; "));
  return TRUE;
}

void CEditImageNotesDlg::OnOK() {
  // Notes the user has emptied are written too, as an empty text.
  if (m_pImageWrapper) m_pImageWrapper->SetElementText(kImageComments, Trimmed(m_notesEdit.GetWindowText()), false);
  EndDialog(IDOK);
}
