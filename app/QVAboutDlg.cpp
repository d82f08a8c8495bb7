#include "app/QVAboutDlg.h"

#include "app/DialogGuard.h"
#include "app/ProgramGlobals.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "resources/PreferencesResources.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/Translator.h"
#include "support/VersionText.h"
#include "support/WorkstationIdentity.h"

namespace {

constexpr COLORREF kButtonIconAreaColor = 0xC0C0C0;
constexpr COLORREF kListColor = 0xFFFFFF;
// A COLORREF is laid out as 0x00BBGGRR, so 0xFF0000 is pure blue, 0x800000 dark blue and 0x000080
// dark red.
constexpr COLORREF kCaptionColor = 0xFF0000;
constexpr COLORREF kNoticeColor = 0x800000;
constexpr COLORREF kLegalColor = 0x000080;
constexpr COLORREF kBitmapKeyColor = 0xFFFFFF;
constexpr UINT kEntryId = 0;
constexpr UINT kSeparatorSize = 5;

constexpr char kProductNotice[] =
    "Captures intra-oral x-ray images from the Sevrin phosphor-plate scanner, runs them through the post "
    "capture filters and hands them to the imaging program as DICOM images.\n"
    "For dental and veterinary use by trained staff.";
constexpr char kLegalHeading[] = "WARNING";
constexpr char kLegalNotice[] =
    "This program is protected by copyright law and international treaties. Copying or distributing it, or "
    "any part of it, without permission may result in severe civil and criminal penalties.";
constexpr char kTrademarksHeading[] = "TRADEMARKS";
constexpr char kTrademarkNotice[] =
    "Sevrin is a trademark of its owner. All other names are trademarks of their respective owners.";

}  // namespace

CQVAboutDlg::CQVAboutDlg(CWnd* parent) : CKCTRLPDialog(IDD_QV_ABOUT, parent) { m_customBackground = TRUE; }

BOOL CQVAboutDlg::OnInitDialog() {
  CKCTRLPDialog::OnInitDialog();
  m_closeButton.SubclassDlgItem(IDOK, this);
  StyleHelpButton(&m_closeButton, IDB_BUTTON_OK, kButtonIconAreaColor, Translate("Close this about dialog."));
  if (CreateEntryList()) AddEntries();
  return TRUE;
}

LRESULT CQVAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return RunGuardedWindowProc(m_hWnd, [&] { return CKCTRLPDialog::WindowProc(message, wParam, lParam); });
}

bool CQVAboutDlg::CreateEntryList() {
  HWND placeholder = GetDlgItem(IDC_ABOUT_ENTRIES);
  if (!placeholder) return false;
  // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
  // coordinates. The count of 2 makes MapWindowPoints convert both corners of the rectangle. The
  // rectangle must be read before the placeholder is destroyed.
  RECT rect;
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  ::DestroyWindow(placeholder);
  if (!m_entries.Create(WS_VISIBLE | WS_TABSTOP, rect, this, IDC_ABOUT_ENTRIES)) return false;
  // Face and shadow get the same white. The redraw comes last, after the colours and the
  // background are in place.
  m_entries.SetFaceColor(kListColor);
  m_entries.SetShadowColor(kListColor);
  m_entries.m_background.CopyFrom(CKSPBackgroundBitmapManager::FindBackground(1, 0));
  m_entries.RedrawNow();
  return true;
}

void CQVAboutDlg::AddEntries() {
  const CString version = GetModuleVersionText(GetModuleFilePath());
  // The caption takes two lines, the product name and then the version. All three entries share
  // kEntryId, so an id cannot tell them apart.
  const CString product = FormatString("%s\n%s\n", ProductDisplayName, version.GetString());
  m_entries.AddEntryById(kEntryId, IDB_ABOUT_PRODUCT, product, Translate(kProductNotice), 0, TRUE, kCaptionColor,
                         kNoticeColor, nullptr, nullptr, kBitmapKeyColor);
  m_entries.AddSeparator(kSeparatorSize, 0);
  m_entries.AddEntryById(kEntryId, IDB_ABOUT_NOTICE, Translate(kLegalHeading), Translate(kLegalNotice), 0, TRUE,
                         kCaptionColor, kLegalColor, nullptr, nullptr, kBitmapKeyColor);
  m_entries.AddEntryById(kEntryId, IDB_ABOUT_NOTICE, Translate(kTrademarksHeading), Translate(kTrademarkNotice), 0,
                         TRUE, kCaptionColor, kNoticeColor, nullptr, nullptr, kBitmapKeyColor);
}
