/*
 * Opens real dialog windows from templates built in memory and checks the dialog base by sending
 * it window messages and reading back texts, icons, rectangles and pixels. Most tests go through
 * BaseDialog: set the dialog's members, call Open, which creates and places the window, then Show
 * where the screen matters. Icon, background and translation settings have to be in place before
 * Open, since the dialog takes them up while it is created. The command line and the background
 * registry are shared by the whole process, so the tests that fill them empty them again. The menu
 * test uses its own subclass, which records the order of updates and changes the menu in the
 * middle of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DialogsFixture.h"
#include "InMemoryDialog.h"
#include "controls/KCTRLPDialog.h"
#include "framework/CCmdUI.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/KSPProcess.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr WORD kNotes = 100;
constexpr WORD kClose = IDOK;

// The dialog base over a small template with a label and a button.
struct BaseDialog {
  // The default title is also a key of the translation table in the first test, so the two have to
  // change together.
  explicit BaseDialog(const char* title = "Image Notes") : dialogTemplate(title, 200, 100) {
    dialogTemplate.Add(DialogTemplate::kStatic, "Notes", kNotes, 10, 10, 100, 10, SS_LEFT)
        .Add(DialogTemplate::kButton, "Close", kClose, 140, 78, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  }
  bool Open(CWnd* parent = nullptr) {
    if (!dialog.CreateIndirect(dialogTemplate.Get(), parent)) return false;
    // Runs after initialisation, so the window no longer stands where it was when the dialog
    // recorded its initial rectangle. The two zeros are ignored because of SWP_NOSIZE; the size
    // stays the one the template gave.
    dialog.SetWindowPos(nullptr, 760, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return true;
  }
  void Show() {
    dialog.ShowWindow(SW_SHOW);
    // Sends the pending WM_PAINT at once, so that a picture taken next shows a painted window.
    dialog.UpdateWindow();
  }
  // Declared before the dialog, so it is built first and destroyed last.
  DialogTemplate dialogTemplate;
  CKCTRLPDialog dialog;
};

TEST(DialogBase, TranslatesItsTextsWhenItIsInitialised) {
  // The keys are the template's texts, letter for letter. The table must exist before Open,
  // because the texts are replaced during initialisation.
  TranslationTable table({{"Image Notes", "Bildnotizen"}, {"Notes", "Notizen"}, {"Close", "Schliessen"}});
  BaseDialog box;
  ASSERT_TRUE(box.Open());
  box.Show();
  EXPECT_EQ(Text(box.dialog), "Bildnotizen");
  EXPECT_EQ(Text(box.dialog, kNotes), "Notizen");
  EXPECT_EQ(Text(box.dialog, kClose), "Schliessen");
  SaveScreen(box.dialog, "translated");
}

TEST(DialogBase, ShowsItsOwnIconOrTheHostProgramsIcon) {
  // A system icon loaded with a null instance is shared, so nobody has to destroy it.
  HICON own = LoadIconA(nullptr, IDI_INFORMATION);
  {
    BaseDialog box;
    // Set before Open, so that initialisation finds an icon and keeps it instead of looking for
    // the host program's.
    box.dialog.m_hIcon = own;
    ASSERT_TRUE(box.Open());
    EXPECT_EQ(box.dialog.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(own));
    EXPECT_EQ(box.dialog.SendMessage(WM_GETICON, ICON_SMALL), reinterpret_cast<LRESULT>(own));
    EXPECT_EQ(box.dialog.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(own));
  }
  // Argument 0 names the host program; a file that is no program gives none.
  struct Case {
    const wchar_t* commandLine;
    bool hasIcon;
    const char* what;
  } cases[] = {{L"C:\\windows\\system32\\notepad.exe -x", true, "a program"},
               {L"C:\\windows\\win.ini", false, "no program"}};
  for (const Case& c : cases) {
    // Must come before Open, which looks up the icon from argument 0.
    ASSERT_TRUE(CommandLine.Parse(c.commandLine));
    BaseDialog box;
    ASSERT_TRUE(box.Open());
    // For win.ini the member stays null and both messages below answer 0, so the same comparisons
    // serve the two cases.
    EXPECT_EQ(box.dialog.m_hIcon != nullptr, c.hasIcon) << c.what;
    EXPECT_EQ(box.dialog.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(box.dialog.m_hIcon));
    EXPECT_EQ(box.dialog.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(box.dialog.m_hIcon));
  }
  // The command line is global; left filled, it would choose the icon of dialogs in later tests.
  CommandLine.Clear();
}

TEST(DialogBase, SizingBelowTheInitialSizeKeepsTheOppositeEdge) {
  BaseDialog box;
  ASSERT_TRUE(box.Open());
  // Open moved the window after this was recorded, so its position may differ from the placed
  // window's and just the sizes are compared below.
  const CRect first = box.dialog.m_initialRect;
  CRect placed;
  box.dialog.GetWindowRect(&placed);
  ASSERT_EQ(first.Size(), placed.Size()) << "the initial rectangle is the window's at initialisation";
  const int w = first.Width(), h = first.Height();
  const int l = first.left, t = first.top, r = first.right, b = first.bottom;

  struct Case {
    UINT edge;
    CRect proposed;
    // When the proposal is too small, the edge opposite the dragged one is the fixed point.
    // Dragging the left edge to l + 60 leaves w - 60, so left becomes r - w, which is l. In the
    // moved case l + 100 to r + 50 is w - 50 wide, so left becomes r + 50 - w, while the right
    // edge stays at r + 50.
    CRect expected;
  } cases[] = {
      {WMSZ_LEFT, {l + 60, t, r, b}, {l, t, r, b}},
      {WMSZ_RIGHT, {l, t, r - 60, b}, {l, t, r, b}},
      {WMSZ_TOP, {l, t + 40, r, b}, {l, t, r, b}},
      {WMSZ_BOTTOM, {l, t, r, b - 40}, {l, t, r, b}},
      {WMSZ_TOPLEFT, {l + 60, t + 40, r, b}, {l, t, r, b}},
      {WMSZ_TOPRIGHT, {l, t + 40, r - 60, b}, {l, t, r, b}},
      {WMSZ_BOTTOMLEFT, {l + 60, t, r, b - 40}, {l, t, r, b}},
      {WMSZ_BOTTOMRIGHT, {l, t, r - 60, b - 40}, {l, t, r, b}},
      // Moved while being made smaller: the dragged edge gives way.
      {WMSZ_LEFT, {l + 100, t + 30, r + 50, b + 30}, {r + 50 - w, t + 30, r + 50, b + 30}},
      {WMSZ_RIGHT, {l - 20, t, r - 90, b}, {l - 20, t, l - 20 + w, b}},
      // Larger than the minimum: left alone.
      {WMSZ_BOTTOMRIGHT, {l, t, r + 30, b + 20}, {l, t, r + 30, b + 20}},
  };
  for (const Case& c : cases) {
    CRect rect = c.proposed;
    // The handler corrects the rectangle in place through lParam. The window itself is not
    // resized, so the cases don't influence each other.
    box.dialog.SendMessage(WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect, c.expected) << "edge " << c.edge;
    EXPECT_GE(rect.Width(), w);
    EXPECT_GE(rect.Height(), h);
  }

  // The proposal below is w - 60 by h - 40, above the new minimum of w - 100 by h - 50, and passes
  // unchanged. The one after it is w - 150 wide, so its left edge moves back from l + 150 to l +
  // 100.
  box.dialog.SetMinimumSize(w - 100, h - 50);
  CRect smaller(l, t, r - 60, b - 40);
  box.dialog.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&smaller));
  EXPECT_EQ(smaller, CRect(l, t, r - 60, b - 40)) << "within the new minimum";
  box.dialog.SendMessage(WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&(smaller = CRect(l + 150, t, r, b))));
  EXPECT_EQ(smaller, CRect(r - (w - 100), t, r, b));

  // The rectangle below is w - 150 by h - 80, under both minimums, so only the switch can explain
  // that it comes back unchanged.
  box.dialog.m_minimumSizeOn = FALSE;
  CRect free(l + 150, t + 80, r, b);
  box.dialog.SendMessage(WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&free));
  EXPECT_EQ(free, CRect(l + 150, t + 80, r, b)) << "with the rule off";
}

TEST(DialogBase, PaintsTheRegisteredBackgroundItIsGiven) {
  // The registry is static; emptying it here keeps backgrounds of other tests from answering for
  // the ids used below.
  CKSPBackgroundBitmapManager::RemoveAll();
  const COLORREF teal = RGB(0x20, 0x80, 0x80), orange = RGB(0xF0, 0x90, 0x30);
  CKSPBackgroundBitmapManager::AddColorBackground(7, 0, teal);
  // No case asks for id 8, so orange can appear only by way of this default mark, which is what id
  // -1 selects.
  CKSPBackgroundBitmapManager::AddColorBackground(8, 0, orange)->m_isDefault = 1;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Case {
    BOOL custom;
    int id;
    COLORREF expected;
    const char* state;
  } cases[] = {
      {FALSE, 7, face, "plain"},
      {TRUE, 7, teal, "registered"},
      {TRUE, -1, orange, "default"},
      {TRUE, 9, face, "unregistered"},  // nothing to paint with: the dialog face
  };
  for (const Case& c : cases) {
    BaseDialog box;
    box.dialog.m_customBackground = c.custom;
    box.dialog.m_backgroundId = c.id;
    ASSERT_TRUE(box.Open());
    box.Show();
    Activate(box.dialog);
    // Erases and repaints the dialog and its controls before returning, so the capture can't catch
    // a half-drawn state.
    box.dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Picture client = CaptureClient(box.dialog);
    CRect area;
    box.dialog.GetClientRect(&area);
    // Lower left, centre and upper right: three places that neither the label nor the button
    // covers, so each pixel is pure background.
    for (POINT p : {POINT{5, area.bottom - 5}, POINT{area.right / 2, area.bottom / 2}, POINT{area.right - 5, 5}})
      EXPECT_TRUE(PixelNear(client, p, c.expected, 4)) << c.state << " at " << p.x << "," << p.y;
    SaveScreen(box.dialog, c.state);
  }
  CKSPBackgroundBitmapManager::RemoveAll();
}

// RunModal on the modeless window, driven as a user would; the parent is
// the window the dialog was created over.
TEST(DialogBase, RunModalDisablesOnlyWhatItFoundEnabledAndEnablesItAgain) {
  struct Case {
    BOOL disableOwners;
    bool parentEnabledBefore;
    bool parentEnabledDuring;
    int button;
  } cases[] = {
      {TRUE, true, false, IDOK},
      {TRUE, true, false, IDCANCEL},
      // Disabled by another modal window: that window's to enable again.
      {TRUE, false, false, IDOK},
      {FALSE, true, true, IDOK},
  };
  for (const Case& c : cases) {
    ParentWindow parent;
    parent.dialog.EnableWindow(c.parentEnabledBefore);
    // The parent is a dialog too; this title is what the matcher below uses to pick the right
    // window.
    BaseDialog box("Run Modal");
    ASSERT_TRUE(box.Open(&parent.dialog));
    box.Show();
    // Starts as the opposite of what is expected, so the test fails if the callback never runs.
    bool enabledDuring = !c.parentEnabledDuring;
    INT_PTR result = 0;
    // RunModal does not return before its loop ends, so the click or Escape that ends it has to
    // come from the second callback while the first is still blocked.
    RunWhileModal([&] { result = box.dialog.RunModal(c.disableOwners); },
                  [&](HWND dialog) {
                    enabledDuring = IsWindowEnabled(parent.dialog);
                    EXPECT_TRUE(IsWindowEnabled(dialog));
                    SaveScreen(dialog, c.disableOwners ? "modal" : "modal_owner_enabled");
                    if (c.button == IDOK) Click(dialog, kClose);
                    else PressKeyAtFocus(dialog, VK_ESCAPE);
                  },
                  Match::Dialog().Title("Run Modal"));
    EXPECT_EQ(result, c.button);
    EXPECT_EQ(enabledDuring, c.parentEnabledDuring);
    // In the third case the parent was disabled beforehand and must still be so: enabling it would
    // undo the work of another modal window.
    EXPECT_EQ(IsWindowEnabled(parent.dialog) != 0, c.parentEnabledBefore) << "after the loop";
    EXPECT_TRUE(box.dialog.IsWindow()) << "the window stays for its owner to destroy";
    if (c.disableOwners) EXPECT_FALSE(box.dialog.IsWindowVisible()) << "hidden when the loop ends";
  }
}

// Disables one command, removes items while being updated, and handles
// only kOpen itself.
class MenuDialog : public CKCTRLPDialog {
public:
  // Numbered from 200 to 207. Inside this class kClose is 206 and hides the namespace's constant
  // of the same name.
  enum : UINT { kOpen = 200, kDelete, kSubFirst, kSubSecond, kRefresh, kSelfRemoving, kClose, kUnhandled };
  BOOL OnUpdateCommandUI(CCmdUI* item) override {
    // Recorded before the switch, so commands that are then left to the base are in the list as
    // well.
    updated.push_back(item->m_nID);
    switch (item->m_nID) {
      case kDelete: item->Enable(FALSE); return TRUE;
      // Removing the first item shifts the rest up by one. Refresh is at position 4 when its turn
      // comes and at 3 afterwards; a loop that simply went on to 5 would skip "Once", now at 4.
      case kRefresh: item->m_pMenu->DeleteMenu(kOpen, MF_BYCOMMAND); return TRUE;
      case kSelfRemoving: item->m_pMenu->DeleteMenu(kSelfRemoving, MF_BYCOMMAND); return TRUE;
      default: return FALSE;
    }
  }
  // Since kSubFirst has no handler here, the submenu that stands for it ends up disabled.
  BOOL HasCommandHandler(UINT id) const override { return id == kOpen; }
  std::vector<UINT> updated;
};

TEST(DialogBase, UpdatesEveryMenuItemBeforeThePopupOpensAlsoWhenItemsGo) {
  DialogTemplate dialogTemplate("Menus", 120, 60);
  MenuDialog dialog;
  ASSERT_TRUE(dialog.CreateIndirect(dialogTemplate.Get()));
  CMenu popup, sub;
  ASSERT_TRUE(popup.CreatePopupMenu());
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, MenuDialog::kSubFirst, "First");
  sub.AppendMenu(MF_STRING, MenuDialog::kSubSecond, "Second");
  popup.AppendMenu(MF_STRING, MenuDialog::kOpen, "Open");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, MenuDialog::kDelete, "Delete");
  // Detach hands the handle over: a menu destroys its submenus along with itself, so sub must not
  // destroy it a second time.
  popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "More");
  popup.AppendMenu(MF_STRING, MenuDialog::kRefresh, "Refresh");
  popup.AppendMenu(MF_STRING, MenuDialog::kSelfRemoving, "Once");
  popup.AppendMenu(MF_STRING, MenuDialog::kUnhandled, "Unhandled");
  popup.AppendMenu(MF_STRING, MenuDialog::kClose, "Close");

  // Sent directly, as Windows would before showing the popup, so no menu has to be opened and
  // closed on screen.
  dialog.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.GetSafeHmenu()), MAKELPARAM(0, FALSE));

  for (UINT id : {MenuDialog::kDelete, MenuDialog::kSubFirst, MenuDialog::kRefresh, MenuDialog::kSelfRemoving,
                  MenuDialog::kUnhandled, MenuDialog::kClose})
    EXPECT_NE(std::find(dialog.updated.begin(), dialog.updated.end(), id), dialog.updated.end())
        << "command " << id << " was updated";
  EXPECT_EQ(std::count(dialog.updated.begin(), dialog.updated.end(), UINT{0}), 0) << "separators are skipped";
  EXPECT_EQ(std::count(dialog.updated.begin(), dialog.updated.end(), UINT{MenuDialog::kSubSecond}), 0)
      << "a submenu stands for its first command";

  // GetMenuState answers -1 for an item that does not exist.
  EXPECT_EQ(popup.GetMenuState(MenuDialog::kOpen, MF_BYCOMMAND), 0xFFFFFFFFu) << "removed by the update";
  EXPECT_TRUE(popup.GetMenuState(MenuDialog::kDelete, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(popup.GetMenuState(MenuDialog::kUnhandled, MF_BYCOMMAND) & MF_GRAYED)
      << "plain items without a handler keep their state";
  // A submenu is looked up by position, and positions have changed: "More" was added at 3 and is
  // at 2 once "Open" is gone. Searching avoids relying on that.
  int more = -1;
  for (UINT i = 0; i < popup.GetMenuItemCount(); ++i)
    if (popup.GetSubMenu(static_cast<int>(i))) more = static_cast<int>(i);
  ASSERT_GE(more, 0);
  EXPECT_TRUE(popup.GetMenuState(static_cast<UINT>(more), MF_BYPOSITION) & MF_GRAYED)
      << "a submenu whose first command has no handler is disabled";
}

}  // namespace
