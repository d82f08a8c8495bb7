/*
 * Sends mouse, key and wheel input through the kit to a RecordingWindow and compares what it
 * recorded with what a user's input would give. The fixture builds its WindowHost from the bool
 * parameter, so one test body covers both thread arrangements. Tests act first and read the
 * recorded events afterwards; the test that acts several times clears the record before each case,
 * because events pile up otherwise.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "RecordingWindow.h"
#include "WindowHost.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// Each case runs with the window on the test's thread and on a worker.
class Input : public testing::TestWithParam<bool> {
protected:
  // The host member is built before this runs; if its wait for the worker's window timed out, the
  // fatal assertion keeps the test body from running.
  void SetUp() override {
    ASSERT_NE(host.hwnd(), nullptr);
    window = host.hwnd();
  }
  // The mouse and key messages the window got, in order.
  std::vector<UINT> Messages() const {
    std::vector<UINT> messages;
    for (const InputEvent& event : host.window().Events()) messages.push_back(event.message);
    return messages;
  }
  WindowHost host{GetParam()};
  HWND window = nullptr;
};

TEST_P(Input, ClicksArriveAtTheirPointWithTheirButtons) {
  ClickAt(window, {50, 60});
  auto events = host.window().Events();
  ASSERT_EQ(Messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // Folding the point into one number checks both coordinates at once: 50 * 1000 + 60 = 50060.
  for (const InputEvent& event : events) EXPECT_EQ(event.at.x * 1000 + event.at.y, 50060);
  EXPECT_EQ(events[1].flags, WPARAM(MK_LBUTTON));
  // The flags of a release no longer hold the button that went up.
  EXPECT_EQ(events[2].flags, WPARAM(0));

  struct Case {
    const char* what;
    void (*act)(HWND);
    std::vector<UINT> messages;
    WPARAM downFlags;
  };
  // Lambdas without captures convert to the plain function pointer, which is why the window is
  // passed in.
  const Case cases[] = {
      {"double click", [](HWND w) { DoubleClickAt(w, {5, 5}); },
       {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, MK_LBUTTON},
      {"shift click", [](HWND w) { ClickAt(w, {5, 5}, MouseButton::Left, kShift); },
       {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}, MK_LBUTTON | MK_SHIFT},
      {"control right click", [](HWND w) { ClickAt(w, {5, 5}, MouseButton::Right, kControl); },
       {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}, MK_RBUTTON | MK_CONTROL},
  };
  // The right click opens the window's pop-up menu, which needs an answer; 0 means that nothing
  // was chosen.
  Prompts prompts;
  prompts.AnswerMenusWith([](const PopupMenuRecord&) { return 0u; });
  for (const Case& c : cases) {
    host.window().Clear();
    c.act(window);
    EXPECT_EQ(Messages(), c.messages) << c.what;
    // Entry 0 is the move to the point, so the press is entry 1.
    auto down = host.window().Events()[1];
    EXPECT_EQ(down.flags, c.downFlags) << c.what;
    EXPECT_EQ(down.shift, (c.downFlags & MK_SHIFT) != 0) << c.what << ": GetKeyState sees the modifier";
    EXPECT_EQ(down.control, (c.downFlags & MK_CONTROL) != 0) << c.what;
  }
  ClickAt(window, {5, 5});
  EXPECT_FALSE(host.window().Events().back().control) << "modifiers are let go after the action";
}

TEST_P(Input, DragsKeepTheCaptureBeyondTheWindow) {
  Drag(window, {40, 40}, {-20, 100}, 4);
  auto moves = host.window().Events(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 5u) << "one before the press, then one a step";
  EXPECT_FALSE(moves[0].captured);
  EXPECT_EQ(moves[0].flags, WPARAM(0));
  for (size_t i = 1; i < moves.size(); ++i) {
    EXPECT_TRUE(moves[i].captured) << i;
    EXPECT_EQ(moves[i].flags, WPARAM(MK_LBUTTON)) << i;
  }
  // Four steps from (40, 40) to (-20, 100) move (-15, 15) each: (25, 55), (10, 70), (-5, 85),
  // (-20, 100). Entry 2 is the second step, since entry 0 came before the press.
  EXPECT_EQ(moves[2].at.x, 10) << "halfway";
  EXPECT_EQ(moves[2].at.y, 70);
  auto up = host.window().Events(WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].at.x, -20) << "outside the client area, as a captured mouse reports it";
  EXPECT_EQ(up[0].at.y, 100);
}

TEST_P(Input, MouseMessagesFollowTheCapture) {
  // The pad hands the capture to its parent when pressed: the drag's later
  // messages reach the parent, in the parent's coordinates.
  HWND pad = Control(window, kRecordingPadId);
  Drag(pad, {10, 10}, {30, 40}, 2);
  auto moves = host.window().Events(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  // The move before the press went to the pad itself, so entry 0 is the first of two steps: (20,
  // 25) in the pad, shifted by the pad's origin (200, 10) to (220, 35).
  EXPECT_EQ(moves[0].at.x, 200 + 20);
  EXPECT_EQ(moves[0].at.y, 10 + 25);
  EXPECT_TRUE(moves[1].captured);
  auto up = host.window().Events(WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].at.x, 230);
  EXPECT_EQ(up[0].at.y, 50);
}

TEST_P(Input, TypingAndKeys) {
  HWND edit = Control(window, kRecordingEditId);
  Type(edit, "Rex 12");
  EXPECT_EQ(Text(edit), "Rex 12");
  SaveScreen(window, "typed");

  Type(window, "ab");
  PressKey(window, 'A', kControl);
  PressKey(window, 'B');
  PressKey(window, VK_LEFT, kShift);
  std::vector<UINT> keys = host.window().Keys();
  // The text typed as "ab" leaves no key entries, while a held modifier is recorded as a key of
  // its own ahead of the key it changes.
  EXPECT_EQ(keys, (std::vector<UINT>{VK_CONTROL, 'A', 'B', VK_SHIFT, VK_LEFT}));
  // The loop translates the keys: Control+A is character 1.
  EXPECT_EQ(host.window().Characters(), std::string("ab\x01") + "b");
  // Each flag starts as the opposite of what is expected, so a key that never arrived fails the
  // test too.
  bool controlOnA = false, controlOnB = true, shiftOnLeft = false;
  for (const InputEvent& event : host.window().Events(WM_KEYDOWN)) {
    if (event.flags == 'A') controlOnA = event.control;
    if (event.flags == 'B') controlOnB = event.control;
    if (event.flags == VK_LEFT) shiftOnLeft = event.shift;
  }
  EXPECT_TRUE(controlOnA) << "GetKeyState shows Control held";
  EXPECT_FALSE(controlOnB) << "and let go after";
  EXPECT_TRUE(shiftOnLeft);
}

TEST_P(Input, AltKeysComeAsSystemKeys) {
  PressKey(window, 'X', kAlt);
  auto system = host.window().Events(WM_SYSKEYDOWN);
  ASSERT_EQ(system.size(), 2u);
  // Alt itself already comes as a system key, ahead of the X.
  EXPECT_EQ(system[0].flags, WPARAM(VK_MENU));
  EXPECT_EQ(system[1].flags, WPARAM('X'));
}

TEST_P(Input, WheelTurnsArriveWithTheScreenPoint) {
  Wheel(window, {20, 30}, -2);
  auto turns = host.window().Events(WM_MOUSEWHEEL);
  ASSERT_EQ(turns.size(), 1u);
  // The turn is the signed high word: -2 * 120 = -240 reads as 65296 until the cast to short
  // restores the sign.
  EXPECT_EQ(static_cast<short>(HIWORD(turns[0].flags)), -2 * WHEEL_DELTA);
  POINT screen{20, 30};
  ClientToScreen(window, &screen);
  EXPECT_EQ(turns[0].at.x, screen.x);
  EXPECT_EQ(turns[0].at.y, screen.y);
}

TEST_P(Input, AUserCannotActOnADisabledWindow) {
  EnableWindow(Control(window, kRecordingEditId), FALSE);
  // The macro swallows the kit's failure and passes only if exactly one non-fatal failure with
  // this text was raised.
  EXPECT_NONFATAL_FAILURE(Type(Control(window, kRecordingEditId), "x"), "it is disabled");
  EXPECT_EQ(Text(Control(window, kRecordingEditId)), "");
  // Now the top window is disabled and the pad is not, which gives the other reason text.
  EnableWindow(window, FALSE);
  EXPECT_NONFATAL_FAILURE(ClickAt(Control(window, kRecordingPadId), {1, 1}), "its window is disabled");
  EXPECT_TRUE(host.window().Events().empty());
  EnableWindow(window, TRUE);
}

INSTANTIATE_TEST_SUITE_P(Threads, Input, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnAWorker" : "OnThisThread";
                         });

}  // namespace
