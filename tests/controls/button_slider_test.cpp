/*
 * Runs a strip of tool buttons inside a sliding panel on a live dialog and checks where the
 * buttons land, who gets their commands, what the tool tips say and how many items fit. Create
 * ties panel and strip to the dialog and gives the strip its window; after that the strip's
 * direction is set and buttons are added, and opening or repositioning the panel lays them out.
 * Commands are posted, so the dialog records them only while messages are pumped, and the tests
 * wait before they read the record.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "ButtonsDialog.h"
#include "ControlsTestResources.h"
#include "InMemoryDialog.h"
#include "controls/ControlAnimation.h"
#include "controls/KCTRLPButtonSliderContainer.h"
#include "controls/KCTRLPSliderCtrl.h"
#include "resources/ControlResources.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr UINT kSliderId = 1000;
constexpr COLORREF kGrey = 0xC0C0C0;
// Lies in the range Windows leaves to applications, so the dialog cannot receive it as a system
// message.
constexpr UINT kPrivateCommand = WM_APP + 5;

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Compares all three fields, which lets a whole record be checked against an expected vector in
  // one step.
  bool operator==(const Posted&) const = default;
};

// A dialog that keeps the commands a strip posts it.
class StripHost : public TestDialog {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The test for a non-zero lParam matters while m_stripWindow is still 0: commands from menus
    // carry 0 there and would otherwise match. The private message has the strip in wParam, so it
    // is kept by its number alone.
    if ((message == WM_COMMAND && lParam && lParam == m_stripWindow) || message == kPrivateCommand)
      m_posted.push_back({message, wParam, lParam});
    // Recording does not consume the message, and the dialog still handles it as usual.
    return TestDialog::WindowProc(message, wParam, lParam);
  }

  // Stays 0 until a test stores the strip's window handle, and until then no WM_COMMAND is
  // recorded.
  LPARAM m_stripWindow = 0;
  std::vector<Posted> m_posted;
};

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool Contains(const RECT& outer, const RECT& inner) {
  // Shared edges count as inside, which suits rectangles whose right and bottom lie one past the
  // last pixel.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A tool strip in a panel sliding up from the bottom-left corner of a
// dialog, as the image viewer carries its tools.
class ButtonSlider : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_host.Open(m_template, 720, 420));
    // Zero makes the panel slide along y. The test with columns leaves the default, which slides
    // along x.
    m_slider.m_horizontal = 0;
    ASSERT_TRUE(m_slider.Create(&m_host, &m_strip, CKCTRLPSliderCtrl::kBottomLeft, kSliderId));
    // TRUE names the direction in which the panel slides, not that of the buttons: they run in
    // rows, and FALSE gives columns.
    m_strip.SetVertical(TRUE);
    // The strip has a window only after Create, so the handle cannot be taken earlier.
    m_host.m_stripWindow = reinterpret_cast<LPARAM>(m_strip.m_hWnd);
  }

  // The width the strip may fill: the dialog's less the panel's offset and
  // handle.
  int Available() const {
    return ClientRect(m_host.m_hWnd).right - static_cast<int>(m_slider.GetHandleGap() + m_slider.GetHandleSize());
  }
  CKCTRLPButton* Add(UINT command, const char* tip = nullptr) {
    // The last argument says whether a missing bitmap refuses the button; with FALSE the button is
    // kept without one.
    return m_strip.AddButtonById(IDB_BUTTON_OK, command, kGrey, tip, FALSE);
  }
  void OpenAnimated() {
    m_slider.SetAnimated(true);
    // This only starts the opening. The timer ticks that move the panel are handled while
    // WaitUntil pumps messages, so the layout is repeated after the last one.
    m_slider.Expand(true);
    WaitUntil([&] { return !m_slider.IsAnimating(); }, "the opening ends");
    m_slider.Reposition(true);
  }
  std::vector<Posted> WaitForPosts(size_t count) {
    WaitUntil([&] { return m_host.m_posted.size() >= count; }, std::to_string(count) + " commands posted");
    std::vector<Posted> taken;
    // The swap takes everything that has arrived, not just the number waited for, so a surplus
    // command fails the comparison. It also leaves the record empty for the next step.
    taken.swap(m_host.m_posted);
    return taken;
  }

  // Shortens the animation interval for the life of the fixture. As the first member it is set
  // before the panel exists and is restored after the panel is gone.
  ControlAnimationIntervalScope m_fast{1};
  DialogTemplate m_template{"Tool strip", 260, 160};
  // Declared before the strip and the slider, so it is destroyed after both.
  StripHost m_host;
  CKCTRLPButtonSliderContainer m_strip;
  CKCTRLPSliderCtrl m_slider;
};

TEST_F(ButtonSlider, ButtonsWrapIntoRowsAboveTheFirstAndOpenToTheirFinalRectangles) {
  // With 690 pixels available this gives (690 - 10) / 40 = 17 buttons, and the one added beyond
  // that number has to wrap.
  const int perRow = (Available() - 10) / 40;  // one separator in the first row
  std::vector<CKCTRLPButton*> buttons;
  for (int i = 0; i < perRow + 1; ++i) {
    buttons.push_back(Add(2001 + i));
    ASSERT_NE(buttons.back(), nullptr);
    // Follows the second button, so every later button of the first row stands 10 pixels further
    // right.
    if (i == 1) m_strip.AddSeparator();
  }
  m_strip.AddSeparator();  // at the very end: no extra row
  m_slider.Reposition(true);
  SaveScreen(m_host.m_hWnd, "rest");

  OpenAnimated();
  ASSERT_TRUE(m_slider.IsExpanded());
  SaveScreen(m_host.m_hWnd, "open");

  const RECT strip = ClientRect(m_strip.m_hWnd);
  // Two rows of 40. The separator added last would otherwise have opened a third.
  EXPECT_EQ(strip.bottom, 80) << "two rows";
  EXPECT_LE(strip.right, Available());
  // Panel, dialog and buttons have different parents, so containment is judged in screen
  // coordinates.
  const RECT panel = ScreenRect(m_slider.m_hWnd);
  const RECT host = ScreenRect(m_host.m_hWnd);
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->GetDlgCtrlID(), static_cast<int>(1684 + i)) << "ids from the strip's own pool";
    EXPECT_TRUE(IsWindowVisible(buttons[i]->m_hWnd));
    const RECT rect = RectInParent(buttons[i]->m_hWnd);
    EXPECT_EQ(rect.right - rect.left, 40);
    EXPECT_EQ(rect.bottom - rect.top, 40);
    // Button 3 stands at 3 * 40 + 10 = 130; buttons 0 and 1 come before the separator and are not
    // shifted.
    const int x = static_cast<int>(i) * 40 + (i >= 2 ? 10 : 0);
    if (static_cast<int>(i) < perRow) {
      EXPECT_EQ(rect.left, x);
      EXPECT_EQ(rect.top, 40) << "the first row at the bottom, beside the handle";
    } else {
      EXPECT_EQ(rect.left, 0);
      EXPECT_EQ(rect.top, 0) << "the wrapped row above it";
    }
    EXPECT_TRUE(Contains(panel, ScreenRect(buttons[i]->m_hWnd))) << "inside the opened panel";
    EXPECT_TRUE(Contains(host, ScreenRect(buttons[i]->m_hWnd)));
  }
  const RECT placed = RectInParent(m_slider.m_hWnd);
  EXPECT_EQ(placed.left, 0) << "in the bottom-left corner";
  EXPECT_EQ(placed.bottom, ClientRect(m_host.m_hWnd).bottom);

  // Closing while it opens turns it round; it ends closed.
  const int fullHeight = m_slider.PanelArea().Height();
  // Closes at once, so that the opening that follows starts from height zero.
  m_slider.Collapse(false);
  m_slider.Expand(true);
  // One tick by hand, so that the close surely meets the opening under way.
  m_slider.SendMessage(WM_TIMER, CKCTRLPSliderCtrl::kAnimationTimer, 0);
  // These two checks guard the test itself: only a height strictly between zero and full proves
  // that the close interrupts an opening.
  ASSERT_GT(m_slider.PanelArea().Height(), 0) << "opening";
  ASSERT_LT(m_slider.PanelArea().Height(), fullHeight) << "still opening";
  // Called with the opening still running. The wait below ends only when no animation is left in
  // either direction.
  m_slider.Collapse(true);
  WaitUntil([&] { return !m_slider.IsAnimating(); }, "the closing ends");
  EXPECT_FALSE(m_slider.IsExpanded());
  EXPECT_EQ(m_slider.PanelArea().Height(), 0);
  SaveScreen(m_host.m_hWnd, "closed_while_opening");
}

TEST_F(ButtonSlider, ColumnsRunDownFromTheRightAndWrapLeftwards) {
  CKCTRLPButtonSliderContainer columns;
  CKCTRLPSliderCtrl panel;  // slides along x from the bottom-right corner
  // A second panel on the same dialog, so it needs an id of its own.
  ASSERT_TRUE(panel.Create(&m_host, &columns, CKCTRLPSliderCtrl::kBottomRight, kSliderId + 1));
  columns.SetVertical(FALSE);
  // The columns use up height, so the offset and the handle come off the dialog's height here.
  // With 370 pixels left, 370 / 40 gives 9 buttons to a column.
  const int perColumn =
      (ClientRect(m_host.m_hWnd).bottom - static_cast<int>(panel.GetHandleGap() + panel.GetHandleSize())) / 40;
  std::vector<CKCTRLPButton*> buttons;
  // Fills the first column and puts two buttons into the second, which shows both the wrap and the
  // direction within the new column.
  for (int i = 0; i < perColumn + 2; ++i)
    buttons.push_back(columns.AddButtonById(IDB_BUTTON_OK, 2001 + i, kGrey, nullptr, FALSE));
  panel.Expand(false);
  panel.Reposition(true);
  SaveScreen(m_host.m_hWnd, "columns_open");

  EXPECT_EQ(ClientRect(columns.m_hWnd).right, 80) << "two columns";
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    const RECT rect = RectInParent(buttons[i]->m_hWnd);
    // With 9 to a column, button 10 is in row 1 of the second column, at left 0 and top 40.
    const int row = static_cast<int>(i) % perColumn;
    EXPECT_EQ(rect.left, static_cast<int>(i) < perColumn ? 40 : 0) << "the first column at the right";
    EXPECT_EQ(rect.top, row * 40);
  }
  const RECT placed = RectInParent(panel.m_hWnd);
  EXPECT_EQ(placed.right, ClientRect(m_host.m_hWnd).right);
  EXPECT_EQ(placed.bottom, ClientRect(m_host.m_hWnd).bottom);
}

TEST_F(ButtonSlider, ClicksPostTheCallersCommands) {
  CKCTRLPButton* first = Add(2001);
  m_strip.AddSeparator();
  CKCTRLPButton* twin = Add(2001);
  CKCTRLPButton* other = Add(2002);
  m_slider.Expand(false);
  const LPARAM strip = reinterpret_cast<LPARAM>(m_strip.m_hWnd);

  // Lookup by command finds only one of the twins, yet a click on either posts the same command.
  EXPECT_EQ(m_strip.FindButton(2001), twin) << "the later of two buttons with one command";
  Click(first->m_hWnd);
  Click(twin->m_hWnd);
  Click(other->m_hWnd);
  // Posted messages keep their order, so the record must list the three clicks as they were made.
  EXPECT_EQ(WaitForPosts(3),
            (std::vector<Posted>{{WM_COMMAND, 2001, strip}, {WM_COMMAND, 2001, strip}, {WM_COMMAND, 2002, strip}}))
      << "to the panel's parent, with the strip as sender";

  // A pool id without a button posts nothing.
  m_strip.SendMessage(WM_COMMAND, MAKEWPARAM(1700, BN_CLICKED), reinterpret_cast<LPARAM>(other->m_hWnd));
  // A wrongly posted command would still be waiting in the queue when SendMessage returns, so the
  // empty record proves something only after pumping.
  PumpPending();
  EXPECT_TRUE(m_host.m_posted.empty());

  // Without WM_COMMAND the command id is the message, the strip in wParam.
  m_strip.m_sendAsCommand = FALSE;
  // The command id doubles as the message number here, which is why it has to be one the dialog
  // does not use otherwise.
  CKCTRLPButton* privateButton = Add(kPrivateCommand);
  Click(privateButton->m_hWnd);
  EXPECT_EQ(WaitForPosts(1), (std::vector<Posted>{{kPrivateCommand, static_cast<WPARAM>(strip), 0}}));
  // Put back, because the next click is expected as WM_COMMAND again.
  m_strip.m_sendAsCommand = TRUE;

  // To a notify window of its own, collapsing the panel after the command.
  StripHost notified;
  ASSERT_TRUE(notified.Open(m_template, 720, 100));
  // Without the strip's handle this second host would ignore the command, as its filter compares
  // the sender.
  notified.m_stripWindow = strip;
  m_strip.SetNotifyWindow(&notified);
  m_strip.SetCollapseOnCommand(TRUE);
  m_slider.SetAnimated(true);
  Click(other->m_hWnd);
  WaitUntil([&] { return !notified.m_posted.empty(); }, "the command at the notify window");
  EXPECT_EQ(notified.m_posted, (std::vector<Posted>{{WM_COMMAND, 2002, strip}}));
  // The notify window replaces the panel's parent as the receiver; it is not an additional one.
  EXPECT_TRUE(m_host.m_posted.empty());
  // The panel counts as closed without a wait for the animation, while its height is checked only
  // after the last tick.
  EXPECT_FALSE(m_slider.IsExpanded());
  WaitUntil([&] { return !m_slider.IsAnimating(); }, "the panel closes animated");
  EXPECT_EQ(m_slider.PanelArea().Height(), 0);
}

TEST_F(ButtonSlider, ToolTipsCoverTheButtonsOnly) {
  CKCTRLPButton* rotate = Add(2001, "Rotate");
  m_strip.AddSeparator();
  CKCTRLPButton* plain = Add(2002);
  m_strip.EnableButtonToolTips(TRUE);
  ASSERT_NE(m_strip.GetToolTip(), nullptr);
  HWND tip = m_strip.GetToolTip()->m_hWnd;
  // Both buttons count, including the one without a text, so a tool does not depend on having
  // something to say.
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2) << "separators are no tools";
  CKCTRLPButton* zoom = Add(2003, "Zoom");
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 3) << "a later button is registered as it comes";

  // Plays the part of the tool tip control: it sends the strip the request for a text and returns
  // the answer.
  auto ask = [&](CKCTRLPButton* button) {
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = tip;
    // With TTF_IDISHWND set, the id is the button's window handle and not its control id.
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(button->m_hWnd);
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = TTF_IDISHWND;
    // Filled in beforehand so that the strip's reset to null can be seen. A non-null instance
    // would make Windows take the text for a string resource.
    info.hinst = GetModuleHandleA(nullptr);
    m_strip.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.hinst, nullptr);
    return std::string(info.lpszText ? info.lpszText : "(none)");
  };
  EXPECT_EQ(ask(rotate), "Rotate");
  EXPECT_EQ(ask(zoom), "Zoom");
  EXPECT_EQ(ask(plain), "");
  // A maximum width is what makes a tool tip break long texts into several lines.
  EXPECT_EQ(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 600);

  m_slider.Expand(false);
  {
    RealCursorOver cursor(zoom->m_hWnd, Centre(ClientRect(zoom->m_hWnd)));
    MoveTo(zoom->m_hWnd, Centre(ClientRect(zoom->m_hWnd)));
    WaitUntil([&] { return zoom->IsHot(); }, "the button under the mouse hot");
    Settle(zoom->m_hWnd);
    SaveScreen(m_host.m_hWnd, "in_use");
  }

  m_strip.EnableButtonToolTips(FALSE);
  EXPECT_EQ(m_strip.GetToolTip(), nullptr);
  // The local handle outlives the tool tip window, so it can still be tested here and named as the
  // sender below.
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_EQ(ask(rotate), "") << "no text without tool tips";
}

TEST_F(ButtonSlider, RefusesButtonsBeyondSixtyFourItemsAndMissingBitmapsWhenAsked) {
  EXPECT_EQ(m_strip.AddButtonById(IDB_MISSING, 2001, kGrey, nullptr, TRUE), nullptr);
  // The refused button leaves no item behind, just as it leaves no id in use.
  EXPECT_EQ(m_strip.GetItemCount(), 0);
  CKCTRLPButton* bare = m_strip.AddButtonById(IDB_MISSING, 2001, kGrey, nullptr, FALSE);
  ASSERT_NE(bare, nullptr) << "kept without a bitmap";
  EXPECT_EQ(bare->GetDlgCtrlID(), 1684) << "the refused button gave its id back";

  // Together with the bare button this makes 44.
  for (int i = 1; i < 44; ++i) ASSERT_NE(Add(2001 + i), nullptr);
  for (int i = 0; i < 20; ++i) m_strip.AddSeparator();
  // 44 buttons and one separator: the first of the twenty calls follows a button, the other
  // nineteen follow a separator.
  EXPECT_EQ(m_strip.GetItemCount(), 45) << "one separator after the last button, the others refused";

  // Separators count among the 64 items.
  CKCTRLPButtonSliderContainer full;
  CKCTRLPSliderCtrl panel;
  panel.m_horizontal = 0;
  ASSERT_TRUE(panel.Create(&m_host, &full, CKCTRLPSliderCtrl::kBottomRight, kSliderId + 1));
  for (int i = 0; i < 44; ++i) {
    ASSERT_NE(full.AddButtonById(IDB_BUTTON_OK, 3000 + i, kGrey, nullptr, FALSE), nullptr);
    // Each separator follows a button, so all 20 are accepted, and 44 + 20 = 64.
    if (i < 20) full.AddSeparator();
  }
  EXPECT_EQ(full.GetItemCount(), 64);
  EXPECT_EQ(full.AddButtonById(IDB_BUTTON_OK, 4000, kGrey, nullptr, FALSE), nullptr) << "the 65th item";
  full.AddSeparator();
  EXPECT_EQ(full.GetItemCount(), 64);
  // The refused command must not be found by a lookup either.
  EXPECT_EQ(full.FindButton(4000), nullptr);
}

}  // namespace
