/*
 * Hosts the preference pages in a property sheet without tabs and switches between them with its
 * own buttons. Setup binds the controls, places the window from the saved rectangle and only then
 * creates the sheet, since the layout needs bound controls and the current client size. Later size
 * changes go through ArrangeControls again. Accepting copies the pages and the window rectangle
 * into TheAppSettings under SettingsLock, then saves the record.
 */
#include "app/PreferencesDlg.h"

#include "app/AppSettings.h"
#include "app/DialogGuard.h"
#include "app/QVAboutDlg.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "resources/PreferencesResources.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/ScreenRects.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr COLORREF kButtonIconAreaColor = 0xC0C0C0;
constexpr int kMargin = 5;
constexpr int kPagesAboveButtons = 2;

struct ButtonLook {
  int id;
  UINT bitmap;
  const char* helpText;
};

// OnInitDialog gives m_buttons[i] the look at index i, and ArrangeControls takes buttons 0 and 1
// for OK and Cancel, so these two must stay first and the table must cover the whole array.
constexpr ButtonLook kButtonLooks[] = {
    {IDOK, IDB_BUTTON_OK, "Accept the current settings."},
    {IDCANCEL, IDB_BUTTON_CANCEL, "Do not change anything."},
    {IDC_PREF_SHOW_IMAGING, IDB_PREF_IMAGING, "Imaging quality options and preferences."},
    {IDC_PREF_SHOW_HARDWARE, IDB_PREF_HARDWARE, "Hardware options and preferences."},
    {IDC_PREF_SHOW_MISC, IDB_PREF_MISC, "Miscellaneous options and preferences."},
    {IDC_PREF_ABOUT, IDB_PREF_ABOUT, "Displays QV version information"},
};

// GetWindowRect gives screen coordinates, while SetWindowPos takes a child's position in its
// parent's client area; mapping the rectangle's two corners converts between them.
CRect RectInParent(const CWnd& child) {
  CRect rect;
  child.GetWindowRect(&rect);
  ::MapWindowPoints(nullptr, child.GetParent(), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void MoveTo(CWnd& window, const CRect& rect) {
  if (window.m_hWnd)
    window.SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CPreferencesDlg::CPreferencesDlg(CWnd* parent) : CKCTRLPDialog(IDD_PREFERENCES, parent) {
  m_customBackground = TRUE;
  // The order of these calls has to agree with the page constants passed to SetActivePage.
  m_pages.AddPage(&m_imagingPage);
  m_pages.AddPage(&m_hardwarePage);
  m_pages.AddPage(&m_miscPage);
  m_pages.HideTabs();
}

CPreferencesDlg::~CPreferencesDlg() = default;

BOOL CPreferencesDlg::OnInitDialog() {
  // Translation and the minimum size come with the base.
  CKCTRLPDialog::OnInitDialog();
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    m_buttons[i].SubclassDlgItem(kButtonLooks[i].id, this);
    StyleHelpButton(&m_buttons[i], kButtonLooks[i].bitmap, kButtonIconAreaColor, Translate(kButtonLooks[i].helpText));
  }
  m_divider.SubclassDlgItem(IDC_PREF_DIVIDER, this);
  m_pageArea.SubclassDlgItem(IDC_PREF_PAGE_AREA, this);
  PlaceFromSettings();
  CRect client;
  GetClientRect(&client);
  // Lays out even if the placement left the size unchanged and caused no WM_SIZE; the page area
  // gets its size before the sheet is created on it.
  ArrangeControls(client.Width(), client.Height());
  if (!m_pages.Create(&m_pageArea, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Repeated because the first pass had no sheet window to consider.
  ArrangeControls(client.Width(), client.Height());
  m_pages.SetActivePage(kImagingPage);
  return TRUE;
}

LRESULT CPreferencesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return RunGuardedWindowProc(m_hWnd, [&] { return CKCTRLPDialog::WindowProc(message, wParam, lParam); });
}

void CPreferencesDlg::PlaceFromSettings() {
  RECT rect;
  {
    // The lock covers just the copy; the window calls below work on the local rectangle.
    CKSPScopedLock guard(&SettingsLock());
    rect = TheAppSettings.preferencesDlgRect;
  }
  // The first time the dialog takes its whole monitor.
  if (::IsRectEmpty(&rect)) GetWindowMonitorRect(&rect, m_hWnd);
  // With no monitor rectangle either, the dialog stays where it was created.
  if (::IsRectEmpty(&rect)) return;
  KeepRectOnScreen(&rect, nullptr, false);
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPreferencesDlg::OnSize(UINT type, int cx, int cy) {
  CKCTRLPDialog::OnSize(type, cx, cy);
  ArrangeControls(cx, cy);
}

void CPreferencesDlg::ArrangeControls(int cx, int cy) {
  CKCTRLPButtonWithHelp& ok = m_buttons[0];
  CKCTRLPButtonWithHelp& cancel = m_buttons[1];
  // WM_SIZE may come before OnInitDialog has bound these controls.
  if (!ok.m_hWnd || !cancel.m_hWnd || !m_pageArea.m_hWnd || !m_divider.m_hWnd) return;
  // Offsetting keeps the buttons' sizes. For an 800 by 600 client and an 80 by 25 Cancel button,
  // Cancel spans 715 to 795 across and 570 to 595 down, OK ends at 710, and the page area runs
  // from 5 down to 568.
  CRect cancelRect = RectInParent(cancel);
  cancelRect.OffsetRect(cx - kMargin - cancelRect.right, cy - kMargin - cancelRect.bottom);
  CRect okRect = RectInParent(ok);
  okRect.OffsetRect(cancelRect.left - kMargin - okRect.right, cancelRect.top - okRect.top);
  CRect area = RectInParent(m_pageArea);
  area = CRect(area.left, kMargin, cx - kMargin, okRect.top - kPagesAboveButtons);
  CRect divider = RectInParent(m_divider);
  divider = CRect(divider.left, kMargin, divider.right, cy - kMargin);
  MoveTo(cancel, cancelRect);
  MoveTo(ok, okRect);
  MoveTo(m_pageArea, area);
  MoveTo(m_divider, divider);
  // The area is in the dialog's client coordinates, so it fits the sheet only while the sheet is a
  // direct child of the dialog.
  if (m_pages.m_hWnd && m_pages.GetParent() == m_hWnd) MoveTo(m_pages, area);
  Invalidate(TRUE);
}

BOOL CPreferencesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_PREF_SHOW_IMAGING: m_pages.SetActivePage(kImagingPage); return TRUE;
      case IDC_PREF_SHOW_HARDWARE: m_pages.SetActivePage(kHardwarePage); return TRUE;
      case IDC_PREF_SHOW_MISC: m_pages.SetActivePage(kMiscPage); return TRUE;
      case IDC_PREF_ABOUT: {
        CQVAboutDlg about(this);
        about.DoModal();
        return TRUE;
      }
      default: break;
    }
  }
  return CKCTRLPDialog::OnCommand(wParam, lParam);
}

void CPreferencesDlg::OnOK() {
  {
    // One lock spans the pages and the rectangle, so the new values go in together. It ends with
    // the block, so that a message box waiting for the user does not hold it.
    CKSPScopedLock guard(&SettingsLock());
    m_hardwarePage.StoreSettings(TheAppSettings);
    m_miscPage.StoreSettings(TheAppSettings);
    m_imagingPage.StoreSettings(TheAppSettings);
    // Kept in screen coordinates, as PlaceFromSettings needs for a top-level window.
    GetWindowRect(&TheAppSettings.preferencesDlgRect);
  }
  // The choices hold for this session either way; the user learns that
  // they will not outlive it.
  if (!TheAppSettings.Save())
    MessageBoxWarning(Translate("Options And Preferences"), "%s", GetLastErrorText().GetString());
  EndDialog(IDOK);
}
