/*
 * Shows a single image in a viewer that fills the window above one button. The caller sets the
 * image pointer before the dialog opens and keeps ownership of the image. Setting up creates the
 * viewer, gives it the image and maximises the window; Layout then fits viewer and button to the
 * client area at each size change.
 */
#include "app/ImageViewDlg.h"

#include "app/DialogPlaceholders.h"
#include "controls/ControlStyling.h"
#include "dicom/KxDicomImageWrapper.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/Translator.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;
constexpr int kMargin = 5;

}  // namespace

CImageViewDlg::CImageViewDlg(CWnd* parent) : CDialog(IDD_IMAGE_VIEW, parent) {}

CImageViewDlg::~CImageViewDlg() {
  if (m_hWnd) DestroyWindow();
}

BOOL CImageViewDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_doneButton.SubclassDlgItem(IDOK, this);
  CreateInPlaceOf(this, IDC_IMAGE_VIEWER, m_viewer, [&](const CRect& rect) {
    return m_viewer.Create(rect, this, IDC_IMAGE_VIEWER, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0);
  });
  TranslateWindowTree(this);
  // Taken before the window is maximised, since OnSizing uses it as the smallest size to drag to.
  GetWindowRect(&m_initialRect);

  StyleHelpButton(&m_doneButton, IDB_BUTTON_OK, kIconAreaColor, Translate("Returns to the main interface"));
  m_viewer.m_background.SetColor(0x000000);
  m_viewer.SetToolBarOptions(true, false, 0xFFFFFFFF, 0xFFFFFFFF);
  if (m_pImageWrapper) m_viewer.SetImage(m_pImageWrapper->GetImage(0), nullptr, false, false);
  m_viewer.ZoomToFitIfLarger();
  ShowWindow(SW_MAXIMIZE);
  Layout();
  return TRUE;
}

BOOL CImageViewDlg::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

void CImageViewDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  Layout();
}

void CImageViewDlg::OnSizing(UINT edge, RECT* rect) { KeepMinimumWindowSize(edge, rect, m_initialRect); }

void CImageViewDlg::Layout() {
  // WM_SIZE may come before both controls exist.
  if (!m_viewer.GetSafeHwnd() || !m_doneButton.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const CRect done = ChildRect(m_doneButton.m_hWnd);
  // In a client area of 800 by 600 with a button 25 high, the button's top is 570 and the viewer
  // gets 790 by 560, ending 5 above the button.
  const int doneTop = client.bottom - kMargin - done.Height();
  m_doneButton.SetWindowPos(nullptr, client.right - kMargin - done.Width(), doneTop, done.Width(), done.Height(),
                            SWP_NOZORDER);
  m_viewer.SetWindowPos(nullptr, client.left + kMargin, client.top + kMargin, client.Width() - 2 * kMargin,
                        doneTop - kMargin - (client.top + kMargin), SWP_NOZORDER);
}
