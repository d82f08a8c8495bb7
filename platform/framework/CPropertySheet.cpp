/*
 * Builds a tabbed sheet out of ordinary dialogs. Create writes an empty template in memory, and
 * OnInitDialog then makes the tab control and the pages, fits the sheet around the largest page
 * and shows the first one. Later changes come from tab clicks, Ctrl+Tab or SetActivePage; each
 * asks the old page through OnKillActive and the new one through OnSetActive before ShowPage swaps
 * the windows. m_activePage is the index of the page shown, or -1 before there is one.
 */
#include "framework/CPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "framework/ModuleState.h"

namespace {

// Styles of a window standing on its own. WS_VISIBLE goes too, so that a page stays hidden until
// ShowPage.
constexpr DWORD kPageStripped = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                                DS_MODALFRAME | DS_SYSMODAL;
// DS_CONTROL makes the page work as part of the sheet, so the Tab key can move between the
// controls of both.
constexpr DWORD kPageAdded = WS_CHILD | DS_CONTROL | DS_3DLOOK;

// A copy of a dialog template resource, DWORD-aligned for the indirect
// creation, with its style and caption found and checked against its size.
struct PageTemplate {
  std::vector<DWORD> storage;
  size_t size = 0;
  size_t styleOffset = 0;
  CString caption;

  bool Load(UINT templateId) {
    LPCSTR name = MAKEINTRESOURCEA(templateId);
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    if (!module) return false;
    HRSRC info = FindResourceA(module, name, RT_DIALOG);
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    size = info ? SizeofResource(module, info) : 0;
    // A plain header is 18 bytes, so past this test its nine words can be read.
    if (!bytes || size < sizeof(DLGTEMPLATE)) return false;
    // Rounded up to whole DWORDs: 50 bytes take 13, with two zero bytes at the end.
    storage.assign((size + 3) / 4, 0);
    std::memcpy(storage.data(), bytes, size);
    return Parse();
  }
  // Valid once Load has succeeded; it changes the copy, not the resource.
  DWORD& Style() { return *reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(storage.data()) + styleOffset); }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(storage.data()); }

private:
  const WORD* Words() const { return reinterpret_cast<const WORD*>(storage.data()); }
  // Skips a name-or-ordinal field at word index at; false past the end.
  bool SkipNameOrOrdinal(size_t& at) const {
    const size_t words = size / 2;
    if (at >= words) return false;
    // 0xFFFF is followed by one ordinal word, so the field takes two words. An absent field is a
    // single 0, which the string branch steps over.
    if (Words()[at] == 0xFFFF) {
      at += 2;
      return at <= words;
    }
    while (at < words && Words()[at] != 0) ++at;
    if (at >= words) return false;
    ++at;
    return true;
  }
  bool Parse() {
    // The extended template begins with version 1 and 0xFFFF. Its style comes after the help id
    // and extended style, at byte 12, and its fixed header is 26 bytes, or 13 words, against 9 for
    // the plain one.
    const bool extended = size >= 26 && Words()[0] == 1 && Words()[1] == 0xFFFF;
    styleOffset = extended ? 12 : 0;
    size_t at = extended ? 13 : 9;  // words of the fixed header
    if (!SkipNameOrOrdinal(at) || !SkipNameOrOrdinal(at)) return false;  // menu, class
    const size_t words = size / 2;
    size_t end = at;
    while (end < words && Words()[end] != 0) ++end;
    if (end >= words) return false;
    std::wstring title(reinterpret_cast<const wchar_t*>(Words() + at), end - at);
    char narrow[512] = {};
    WideCharToMultiByte(CP_ACP, 0, title.c_str(), -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    caption = narrow;
    return true;
  }
};

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId), m_nIDTemplate(templateId), m_nIDCaption(captionId) {}

BOOL CPropertyPage::OnSetActive() {
  // OnInitDialog has already filled the controls during creation, so the first showing does not
  // fill them again.
  if (m_firstSetActive) {
    m_firstSetActive = false;
    return TRUE;
  }
  return UpdateData(FALSE);
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::CreatePage(CWnd* sheet) {
  if (m_hWnd || !sheet) return FALSE;
  // A local copy is enough, since the system reads the template only while the window is being
  // created.
  PageTemplate pageTemplate;
  if (!pageTemplate.Load(m_nIDTemplate)) return FALSE;
  pageTemplate.Style() = (pageTemplate.Style() & ~kPageStripped) | kPageAdded;
  if (m_nIDCaption) {
    char text[256] = {};
    LoadStringA(AfxGetResourceHandle(), m_nIDCaption, text, sizeof text);
    m_strCaption = text;
  } else {
    m_strCaption = pageTemplate.caption;
  }
  // Set again here because a page can be created anew once its earlier window is gone.
  m_firstSetActive = true;
  return CreateIndirect(pageTemplate.Get(), sheet);
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : ""), m_nStartPage(selectPage) {
  m_pParentWnd = parent;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  // A page object has one window, so adding it twice is ignored.
  if (page && GetPageIndex(page) < 0) m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  // The -1 for an unknown page makes GetPage give null, and so SetActivePage gives FALSE.
  auto found = std::find(m_pages.begin(), m_pages.end(), page);
  return found == m_pages.end() ? -1 : static_cast<int>(found - m_pages.begin());
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
  if (m_hWnd) return FALSE;
  if (style == DWORD(-1)) style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  BuildTemplate(style, exStyle);
  return CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(m_template.data()), parent);
}

void CPropertySheet::BuildTemplate(DWORD style, DWORD exStyle) {
  m_template.clear();
  auto addDword = [this](DWORD value) {
    // Low word first, as a DWORD lies in memory.
    m_template.push_back(LOWORD(value));
    m_template.push_back(HIWORD(value));
  };
  auto addText = [this](const char* text) {
    wchar_t wide[256] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 255);
    for (const wchar_t* c = wide; *c; ++c) m_template.push_back(WORD(*c));
    m_template.push_back(0);
  };
  // DS_SETFONT announces the point size and face name that must follow the caption, which are the
  // last two entries added below.
  addDword(style | DS_SETFONT | DS_3DLOOK);
  addDword(exStyle);
  m_template.insert(m_template.end(), {0, 0, 0, 0, 0, 0, 0});  // no items, place, size, menu, class
  addText(m_strCaption);
  m_template.push_back(8);
  addText("MS Shell Dlg");
}

BOOL CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_tabCtrl.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, client, this, AFX_IDC_TAB_CONTROL);
  m_tabCtrl.SetFont(GetFont(), FALSE);
  CSize largest(0, 0);
  for (size_t i = 0; i < m_pages.size(); ++i) {
    CPropertyPage* page = m_pages[i];
    if (!page->CreatePage(this)) continue;
    m_tabCtrl.InsertItem(static_cast<int>(i), page->m_strCaption);
    // Width and height are taken separately: pages of 300x200 and 250x220 give 300x220.
    CRect pageRect;
    page->GetWindowRect(&pageRect);
    largest.cx = std::max<LONG>(largest.cx, pageRect.Width());
    largest.cy = std::max<LONG>(largest.cy, pageRect.Height());
  }
  // The tab control around the largest page, and the sheet around the tabs.
  CRect tabRect(0, 0, largest.cx, largest.cy);
  // Growing the page area to make room for the tabs moves its left and top below zero, so the next
  // line shifts it back to the origin.
  m_tabCtrl.AdjustRect(TRUE, &tabRect);
  tabRect.OffsetRect(-tabRect.left, -tabRect.top);
  m_tabCtrl.MoveWindow(&tabRect);
  CRect frame = tabRect;
  // The tab rectangle is the client area wanted; this adds the border and caption of the sheet's
  // actual style.
  AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  int start = static_cast<int>(m_nStartPage);
  if (!GetPage(start)) start = 0;
  if (GetPage(start) && GetPage(start)->m_hWnd && GetPage(start)->OnSetActive()) ShowPage(start);
  return TRUE;
}

CRect CPropertySheet::PageArea() {
  CRect area;
  m_tabCtrl.GetWindowRect(&area);
  // The window rectangle is in screen coordinates, but child windows are placed in the sheet's
  // client coordinates.
  ScreenToClient(&area);
  m_tabCtrl.AdjustRect(FALSE, &area);
  return area;
}

void CPropertySheet::ShowPage(int index) {
  // Must be read before m_activePage changes, or the old page could not be hidden.
  CPropertyPage* previous = GetActivePage();
  CPropertyPage* next = GetPage(index);
  if (!next || !next->m_hWnd) return;
  m_activePage = index;
  // Selecting a tab from code sends no TCN_SELCHANGING or TCN_SELCHANGE, so this does not lead
  // back into OnNotify.
  m_tabCtrl.SetCurSel(index);
  const CRect area = PageArea();
  next->SetWindowPos(HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  if (previous && previous != next && previous->m_hWnd) previous->ShowWindow(SW_HIDE);
}

BOOL CPropertySheet::ChangePage(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next || !next->m_hWnd) return FALSE;
  CPropertyPage* current = GetActivePage();
  if (current == next) return TRUE;
  // The old page is asked first; if the new one then refuses, the old page stays shown with its
  // data already exchanged.
  if (current && !current->OnKillActive()) return FALSE;
  if (!next->OnSetActive()) return FALSE;
  ShowPage(index);
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return FALSE;
  // Without a window there are no pages to ask, so the index is only kept for OnInitDialog.
  if (!m_hWnd) {
    m_nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  return ChangePage(index);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->hwndFrom == m_tabCtrl.m_hWnd) {
    if (header->code == TCN_SELCHANGING) {
      CPropertyPage* current = GetActivePage();
      *result = current && !current->OnKillActive();  // non-zero keeps the selection
      return TRUE;
    }
    if (header->code == TCN_SELCHANGE) {
      // The tab control has already moved its selection and OnKillActive ran at TCN_SELCHANGING,
      // so only the new page is asked. If it refuses, the selection goes back to m_activePage.
      const int chosen = m_tabCtrl.GetCurSel();
      CPropertyPage* next = GetPage(chosen);
      if (next && next->m_hWnd && next->OnSetActive()) ShowPage(chosen);
      else m_tabCtrl.SetCurSel(m_activePage);
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) &&
      GetPageCount() > 0 && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) {
    // Going back adds count - 1 to keep the sum from turning negative: with three pages, 0 goes to
    // (0 + 2) % 3 = 2, and forward from 2 gives 0.
    const int step = (GetKeyState(VK_SHIFT) & 0x8000) ? GetPageCount() - 1 : 1;
    ChangePage((std::max(m_activePage, 0) + step) % GetPageCount());
    // The key is used up even when a page refuses the change, so it does not move the focus as
    // well.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}
