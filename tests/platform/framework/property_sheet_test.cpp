/*
 * Drives a two-page property sheet with real windows and checks page creation, layout, switching,
 * refusal and the keyboard. Pages are added before the sheet is created, and creation turns them
 * into child windows inside the tab control's display area. Each switch, whether by call, tab row
 * or Ctrl+Tab, first runs the data exchange of the page being left, and a failed exchange keeps
 * that page active. The tests compare the sheet's active index, the tab selection and the visible
 * page, which have to agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestResources.h"
#include "framework/Afx.h"
#include "framework/CPropertySheet.h"
#include "uikit/UiKit.h"

namespace {

using uikit::IsVisible;
using uikit::Select;
using uikit::Selection;

// A page that keeps its edit's text in a member and may refuse to be left.
class EditPage : public CPropertyPage {
public:
  EditPage() : CPropertyPage(IDD_PAGE_FIRST) {}
  void DoDataExchange(CDataExchange* dx) override {
    if (dx->m_bSaveAndValidate) {
      m_text = GetDlgItemText(IDC_PAGE_EDIT);
      // The text is copied before the refusal is reported, so m_text is updated even when the page
      // is not left.
      dx->m_bFailed = m_refuseLeaving;
    } else {
      SetDlgItemText(IDC_PAGE_EDIT, m_text);
    }
  }
  CString m_text = "start";
  bool m_refuseLeaving = false;
};

// The pages are declared after the sheet, so they are destroyed before it while it still holds
// their pointers.
struct TwoPageSheet {
  TwoPageSheet() : second(IDD_PAGE_SECOND, IDS_PAGE_SECOND) {
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.AddPage(&first);  // once only
  }
  bool Open() {
    if (!sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE)) return false;
    // Only moves the window: SWP_NOSIZE ignores the two zeros, so the size the sheet worked out
    // from its pages stays.
    sheet.SetWindowPos(nullptr, 800, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return true;
  }
  bool PageShown(const CPropertyPage& page) const { return ::IsWindowVisible(page.m_hWnd) != FALSE; }
  // Ctrl+Tab (with Shift when asked) as a layer-run loop would offer it.
  BOOL OfferCtrlTab(bool shift) {
    BYTE keys[256] = {};
    // Modifier keys are not part of a WM_KEYDOWN message; they are looked up in the thread's key
    // table. The table is therefore changed for the one call and put back after it, or later tests
    // would run with Ctrl held down. The bit 0x80 marks a key as down.
    GetKeyboardState(keys);
    BYTE saved[256];
    std::copy(std::begin(keys), std::end(keys), saved);
    keys[VK_CONTROL] = 0x80;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    // The message is addressed to the page and not to the sheet, as a key pressed inside a page
    // would be.
    MSG msg{sheet.GetActivePage()->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    const BOOL eaten = sheet.PreTranslateMessage(&msg);
    SetKeyboardState(saved);
    return eaten;
  }

  CPropertySheet sheet{"Sheet"};
  EditPage first;
  CPropertyPage second;
};

TEST(PropertySheet, MakesEachPageAControlChildWithItsTemplateCaptionAsTab) {
  TwoPageSheet box;
  ASSERT_EQ(box.sheet.GetPageCount(), 2);
  ASSERT_TRUE(box.Open());
  // The first tab takes its text from the page's template, the second from the string id given to
  // the page's constructor.
  EXPECT_EQ(uikit::Items(box.sheet, AFX_IDC_TAB_CONTROL), (std::vector<std::string>{"First", "Second by string"}));
  for (const CPropertyPage* page : {static_cast<CPropertyPage*>(&box.first), &box.second}) {
    const DWORD style = page->GetStyle();
    EXPECT_EQ(page->GetParent(), box.sheet.m_hWnd);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & DS_CONTROL);
    EXPECT_FALSE(style & (WS_CAPTION | WS_POPUP | WS_DISABLED));
  }
  EXPECT_TRUE(box.PageShown(box.first));
  EXPECT_FALSE(box.PageShown(box.second)) << "only the active page is shown";
  EXPECT_EQ(uikit::Text(box.first, IDC_PAGE_EDIT), "start") << "the page filled its controls from its members";

  // The sheet holds the larger page inside the tabs; pages sit in the tab's display area.
  RECT tabs = uikit::RectInParent(box.sheet.GetTabControl()->m_hWnd);
  RECT larger = uikit::ScreenRect(box.second), client = uikit::ClientRect(box.sheet);
  // The second page is the larger one, so the tab control has to be at least its size even while
  // the first page is showing.
  EXPECT_GE(tabs.right - tabs.left, larger.right - larger.left);
  EXPECT_GE(tabs.bottom - tabs.top, larger.bottom - larger.top);
  EXPECT_EQ(client.right, tabs.right);
  EXPECT_EQ(client.bottom, tabs.bottom);
  RECT area = tabs;
  // With FALSE the macro turns the tab control's outer rectangle into the area left below the tab
  // row, which is where a page belongs.
  TabCtrl_AdjustRect(box.sheet.GetTabControl()->m_hWnd, FALSE, &area);
  RECT placed = uikit::RectInParent(box.first);
  EXPECT_EQ(placed.left, area.left);
  EXPECT_EQ(placed.top, area.top);
  uikit::SaveScreen(box.sheet, "first");
}

TEST(PropertySheet, SwitchesPagesByTabAndCallKeepingWhatThePagesHold) {
  TwoPageSheet box;
  // No window exists yet, so the index is only remembered until Open. With two pages the valid
  // indexes are 0 and 1, and 2 is refused.
  EXPECT_TRUE(box.sheet.SetActivePage(1)) << "before creation it chooses the start page";
  EXPECT_FALSE(box.sheet.SetActivePage(2));
  ASSERT_TRUE(box.Open());
  EXPECT_EQ(box.sheet.GetActiveIndex(), 1);
  EXPECT_TRUE(box.PageShown(box.second));
  EXPECT_EQ(Selection(box.sheet, AFX_IDC_TAB_CONTROL), 1);

  Select(box.sheet, AFX_IDC_TAB_CONTROL, 0);
  EXPECT_EQ(box.sheet.GetActivePage(), &box.first);
  EXPECT_TRUE(box.PageShown(box.first));
  EXPECT_FALSE(box.PageShown(box.second));
  uikit::SetText(box.first, IDC_PAGE_EDIT, "Rex");
  EXPECT_TRUE(box.sheet.SetActivePage(&box.second));
  EXPECT_EQ(box.first.m_text, "Rex") << "leaving a page exchanges its data";
  Select(box.sheet, AFX_IDC_TAB_CONTROL, 0);
  EXPECT_EQ(uikit::Text(box.first, IDC_PAGE_EDIT), "Rex") << "coming back keeps the value";
  uikit::SaveScreen(box.sheet, "switched");

  // Refused requests must leave the active page as it was, here index 0.
  EXPECT_FALSE(box.sheet.SetActivePage(5));
  EXPECT_FALSE(box.sheet.SetActivePage(static_cast<CPropertyPage*>(nullptr)));
  EXPECT_EQ(box.sheet.GetActiveIndex(), 0);
}

TEST(PropertySheet, APageWhoseExchangeFailsIsNotLeft) {
  TwoPageSheet box;
  ASSERT_TRUE(box.Open());
  box.first.m_refuseLeaving = true;
  EXPECT_FALSE(box.sheet.SetActivePage(1));
  // The same refusal through the tab row, where the selection must also end up on tab 0 again.
  Select(box.sheet, AFX_IDC_TAB_CONTROL, 1);
  EXPECT_EQ(box.sheet.GetActiveIndex(), 0);
  EXPECT_EQ(Selection(box.sheet, AFX_IDC_TAB_CONTROL), 0) << "the tab row stays on the page kept";
  EXPECT_TRUE(box.PageShown(box.first));
  EXPECT_FALSE(box.PageShown(box.second));
  box.first.m_refuseLeaving = false;
  EXPECT_TRUE(box.sheet.SetActivePage(1));
}

TEST(PropertySheet, CtrlTabGoesToTheNextPageAndCtrlShiftTabBack) {
  TwoPageSheet box;
  ASSERT_TRUE(box.Open());
  EXPECT_TRUE(box.OfferCtrlTab(false));
  EXPECT_EQ(box.sheet.GetActiveIndex(), 1);
  // With two pages, forward from index 1 wraps to 0, and backward from 0 wraps to 1.
  EXPECT_TRUE(box.OfferCtrlTab(false));
  EXPECT_EQ(box.sheet.GetActiveIndex(), 0) << "round from the last page";
  EXPECT_TRUE(box.OfferCtrlTab(true));
  EXPECT_EQ(box.sheet.GetActiveIndex(), 1);
  MSG plainTab{box.first.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(box.sheet.PreTranslateMessage(&plainTab)) << "Tab alone is the dialog manager's";
}

}  // namespace
