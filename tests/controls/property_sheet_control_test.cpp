/*
 * Checks a property sheet that lives as a child control inside a dialog, in the place of a static
 * placeholder. SheetDialog opens the host dialog and adds two pages, but leaves making the sheet
 * to Create, so that a test can first hide the tabs or ask for stretched pages. Pages are then
 * switched by clicks on the tabs, by the host's own buttons through HostDialog::OnCommand, or by
 * SetActivePage. The tests compare visibility, rectangles and the values kept in the pages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestResources.h"
#include "InMemoryDialog.h"
#include "controls/KCTRLPPropertySheetControl.h"
#include "uikit/UiKit.h"

namespace {

using uikit::ClientRect;
using uikit::RectInParent;

constexpr WORD kPlaceholder = 200;
constexpr WORD kShowPatient = 201;
constexpr WORD kShowOptions = 202;

// A dialog whose own buttons choose the sheet's page, as the preferences
// dialog's do.
class HostDialog : public TestDialog {
public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The sheet pointer stays null until the dialog is open and the pages are added, so commands
    // that arrive earlier go to the base class.
    if (HIWORD(wParam) == BN_CLICKED && sheet && (LOWORD(wParam) == kShowPatient || LOWORD(wParam) == kShowOptions)) {
      // The button ids are consecutive and in page order: 201 - 201 gives page 0 and 202 - 201
      // gives page 1. A new button must keep that order.
      sheet->SetActivePage(LOWORD(wParam) - kShowPatient);
      return TRUE;
    }
    return TestDialog::OnCommand(wParam, lParam);
  }
  CKCTRLPPropertySheetControl* sheet = nullptr;
};

struct SheetDialog {
  explicit SheetDialog(UINT startPage = 0) : dialogTemplate("Property sheet control", 260, 150), sheet(startPage) {
    dialogTemplate.Add(DialogTemplate::kStatic, "", kPlaceholder, 10, 10, 200, 110, SS_BLACKFRAME | WS_CLIPSIBLINGS)
        .Add(DialogTemplate::kButton, "Patient", kShowPatient, 10, 128, 50, 14, BS_PUSHBUTTON | WS_TABSTOP)
        .Add(DialogTemplate::kButton, "Options", kShowOptions, 65, 128, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    EXPECT_TRUE(dialog.Open(dialogTemplate, 760, 300));
    EXPECT_TRUE(placeholder.SubclassDlgItem(kPlaceholder, &dialog));
    // The order of adding sets the page indices, patient 0 and options 1, on which the host's
    // buttons and the start page rely.
    sheet.AddPage(&patient);
    sheet.AddPage(&options);
    dialog.sheet = &sheet;
  }
  bool Create() { return sheet.Create(&placeholder, WS_CHILD | WS_TABSTOP, 0); }
  // A page whose window is not made yet has a null handle, for which IsWindowVisible returns
  // FALSE, so it counts as not shown.
  bool Shown(const CPropertyPage& page) const { return ::IsWindowVisible(page.m_hWnd) != FALSE; }
  HWND Tabs() { return sheet.GetTabControl()->m_hWnd; }
  // The page's rectangle in the sheet's client coordinates.
  RECT PageRect(const CPropertyPage& page) { return RectInParent(page.m_hWnd); }

  DialogTemplate dialogTemplate;
  HostDialog dialog;
  CWnd placeholder;
  CKCTRLPPropertySheetControl sheet;
  CPropertyPage patient{IDD_SHEET_PAGE_NAME};
  CPropertyPage options{IDD_SHEET_PAGE_FLAGS};
};

TEST(PropertySheetControl, IsMadeOnlyAsAChildOverAPlaceholderAndNeverModal) {
  SheetDialog box;
  EXPECT_FALSE(box.sheet.Create(nullptr, WS_CHILD, 0));
  // A style without WS_CHILD is refused, and the sheet must be left without a window.
  EXPECT_FALSE(box.sheet.Create(&box.placeholder, WS_POPUP | WS_CAPTION, 0));
  EXPECT_EQ(box.sheet.m_hWnd, nullptr);
  EXPECT_EQ(box.sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(box.sheet.m_hWnd, nullptr) << "nothing was shown";
}

TEST(PropertySheetControl, SitsOverThePlaceholderAndSwitchesPagesByTabKeepingTheirValues) {
  SheetDialog box(1);
  ASSERT_TRUE(box.Create());
  EXPECT_EQ(box.sheet.GetParent(), box.dialog.m_hWnd) << "moved from the placeholder into the dialog";
  // Both rectangles are in the dialog's coordinates, because the sheet is now a sibling of the
  // placeholder and not its child.
  const RECT placeholder = RectInParent(box.placeholder), placed = RectInParent(box.sheet);
  EXPECT_TRUE(EqualRect(&placeholder, &placed));
  EXPECT_TRUE(box.sheet.IsWindowVisible());
  // These two styles let the dialog's keyboard navigation go into the sheet and its pages instead
  // of treating it as one control.
  EXPECT_TRUE(box.sheet.GetStyle() & DS_CONTROL);
  EXPECT_TRUE(box.sheet.GetExStyle() & WS_EX_CONTROLPARENT);
  EXPECT_EQ(uikit::Items(box.sheet, AFX_IDC_TAB_CONTROL), (std::vector<std::string>{"Patient", "Options"}));
  EXPECT_TRUE(box.Shown(box.options)) << "the page given at construction opens";
  EXPECT_FALSE(box.Shown(box.patient));
  uikit::SaveScreen(box.dialog, "at_rest");

  RECT first{};
  // The item rectangle is in the tab control's client coordinates, so the click goes to the tab
  // control and not to the sheet.
  TabCtrl_GetItemRect(box.Tabs(), 0, &first);
  uikit::ClickAt(box.Tabs(), uikit::Centre(first));
  ASSERT_TRUE(uikit::WaitUntil([&] { return box.Shown(box.patient); }, "the patient page"));
  EXPECT_FALSE(box.Shown(box.options));
  uikit::Focus(box.patient, IDC_SHEET_NAME);
  uikit::TypeAtFocus(box.patient, "Bella");
  uikit::SaveScreen(box.dialog, "in_use");

  RECT second{};
  TabCtrl_GetItemRect(box.Tabs(), 1, &second);
  uikit::ClickAt(box.Tabs(), uikit::Centre(second));
  ASSERT_TRUE(uikit::WaitUntil([&] { return box.Shown(box.options); }, "the options page"));
  uikit::SetCheck(box.options, IDC_SHEET_FLAG, BST_CHECKED);
  uikit::ClickAt(box.Tabs(), uikit::Centre(first));
  ASSERT_TRUE(uikit::WaitUntil([&] { return box.Shown(box.patient); }, "the patient page again"));
  EXPECT_EQ(uikit::Text(box.patient, IDC_SHEET_NAME), "Bella");
  // Read while the options page is hidden: its window and check mark must outlive the switch.
  EXPECT_EQ(uikit::CheckState(box.options, IDC_SHEET_FLAG), BST_CHECKED);
}

TEST(PropertySheetControl, WithoutTabsTheDialogsButtonsChooseAPageThatFillsTheControl) {
  SheetDialog box;
  box.sheet.HideTabs();
  ASSERT_TRUE(box.Create());
  EXPECT_FALSE(::IsWindowVisible(box.Tabs()));
  // The tab control still exists when hidden, but it must take no room, or the page could not fill
  // the sheet.
  const RECT tabs = RectInParent(box.Tabs());
  EXPECT_TRUE(IsRectEmpty(&tabs));
  // Reads both rectangles afresh on each call, so the same check holds after the sheet is resized.
  const auto fills = [&](const CPropertyPage& page) {
    const RECT client = ClientRect(box.sheet), rect = box.PageRect(page);
    return box.Shown(page) && EqualRect(&client, &rect);
  };
  EXPECT_TRUE(fills(box.patient));

  uikit::Click(box.dialog, kShowOptions);
  EXPECT_TRUE(fills(box.options));
  EXPECT_FALSE(box.Shown(box.patient));
  uikit::SaveScreen(box.dialog, "no_tabs");

  box.sheet.MoveWindow(5, 5, 300, 160);
  EXPECT_TRUE(fills(box.options)) << "and keeps filling it when sized";
  uikit::Click(box.dialog, kShowPatient);
  EXPECT_TRUE(fills(box.patient));
  // With two pages the valid indices are 0 and 1, so 2 must be refused.
  EXPECT_FALSE(box.sheet.SetActivePage(2));
}

TEST(PropertySheetControl, StretchedPagesReachTheRightAndBottomEdges) {
  SheetDialog box;
  box.sheet.m_stretchPages = 1;
  ASSERT_TRUE(box.Create());
  // Sizing the sheet after it is made puts the resize path to the test, not just the first layout.
  box.sheet.MoveWindow(5, 5, 360, 200);
  RECT client = ClientRect(box.sheet), tabs = RectInParent(box.Tabs()), page = box.PageRect(box.patient);
  EXPECT_EQ(tabs.right - tabs.left, client.right) << "the tab row takes the width";
  EXPECT_EQ(page.right, client.right);
  EXPECT_EQ(page.bottom, client.bottom);

  // The options page was not the active one during the resize, so its size has to be put right
  // when it is shown.
  box.sheet.SetActivePage(1);
  page = box.PageRect(box.options);
  EXPECT_EQ(page.right, client.right) << "a page shown later is stretched as well";
  EXPECT_EQ(page.bottom, client.bottom);
  RECT first{};
  TabCtrl_GetItemRect(box.Tabs(), 0, &first);
  uikit::ClickAt(box.Tabs(), uikit::Centre(first));
  ASSERT_TRUE(uikit::WaitUntil([&] { return box.Shown(box.patient); }, "the patient page"));
  page = box.PageRect(box.patient);
  EXPECT_EQ(page.bottom, client.bottom);
  uikit::SaveScreen(box.dialog, "stretched");
}

TEST(PropertySheetControl, CtrlTabNeverSwitchesPages) {
  SheetDialog box;
  ASSERT_TRUE(box.Create());
  // PreTranslateMessage is called directly, so Ctrl is marked as down in the thread's key state.
  // The old state is saved first and restored below, or the plain Tab check and later tests would
  // still see Ctrl held.
  BYTE keys[256] = {}, saved[256] = {};
  GetKeyboardState(saved);
  std::copy(std::begin(saved), std::end(saved), keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  // TRUE means the message is used up. All three messages of the keystroke must be, so that no
  // part of it reaches the page or the sheet's own handling.
  for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
    MSG msg{box.patient.m_hWnd, message, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(box.sheet.PreTranslateMessage(&msg)) << message;
  }
  SetKeyboardState(saved);
  EXPECT_EQ(box.sheet.GetActiveIndex(), 0);
  // Without Ctrl the key must be passed on, so that Tab can still move between the controls.
  MSG plainTab{box.patient.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(box.sheet.PreTranslateMessage(&plainTab));
}

}  // namespace
