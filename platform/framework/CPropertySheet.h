// Property sheets and their pages, built on our own dialogs: the sheet is a
// dialog from a template made in memory holding a tab control, and each
// page a modeless child dialog (WS_CHILD | DS_CONTROL) of the sheet made
// from its own template, with the template's caption as its tab's text.
// Pages live as long as the sheet's window, so switching pages keeps what
// their controls hold; leaving a page exchanges its data into the members
// (OnKillActive) and a page whose exchange fails is not left.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/CDialog.h"
#include "framework/CommonControls.h"

// The id of the sheet's tab control.
constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

class CPropertyPage : public CDialog {
public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  // Before the page is shown: TRUE lets it be shown. After the first time
  // the controls are filled from the members again.
  virtual BOOL OnSetActive();
  // Before another page is shown: FALSE (a failed exchange) keeps this one.
  virtual BOOL OnKillActive();
  // Enter and Escape in a page belong to the dialog around the sheet.
  void OnOK() override {}
  void OnCancel() override {}

  // A child of the sheet from a copy of the template made a control page;
  // its caption becomes m_strCaption unless a caption string was given.
  BOOL CreatePage(CWnd* sheet);

  UINT m_nIDTemplate = 0;
  UINT m_nIDCaption = 0;
  CString m_strCaption;

private:
  bool m_firstSetActive = true;
};

class CPropertySheet : public CDialog {
public:
  explicit CPropertySheet(LPCSTR caption = "", CWnd* parent = nullptr, UINT selectPage = 0);

  // The sheet borrows the page; pages are added before the sheet is made.
  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const { return GetPage(m_activePage); }
  int GetActiveIndex() const { return m_hWnd ? m_activePage : static_cast<int>(m_nStartPage); }
  CTabCtrl* GetTabControl() { return &m_tabCtrl; }

  // Modeless, with the style given (-1: a captioned pop-up) and its pages.
  virtual BOOL Create(CWnd* parent = nullptr, DWORD style = DWORD(-1), DWORD exStyle = 0);
  // Before the sheet is made this chooses the page it opens with. FALSE for
  // an unknown page or when the pages refuse the change.
  virtual BOOL SetActivePage(int index);
  virtual BOOL SetActivePage(CPropertyPage* page);

  // Makes the tab control and the pages, sizes the sheet to the largest
  // page and shows the start page.
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Ctrl+Tab and Ctrl+Shift+Tab go to the next and previous page.
  BOOL PreTranslateMessage(MSG* msg) override;

  CString m_strCaption;
  UINT m_nStartPage = 0;

protected:
  // Where a page goes, in the sheet's client coordinates: the tab control's
  // display area.
  CRect PageArea();

  CTabCtrl m_tabCtrl;

private:
  // Hides the active page and shows index in its place, without asking.
  void ShowPage(int index);
  // Asks the active page to be left and the new one to be shown.
  BOOL ChangePage(int index);
  void BuildTemplate(DWORD style, DWORD exStyle);

  std::vector<CPropertyPage*> m_pages;
  std::vector<WORD> m_template;
  int m_activePage = -1;
};
