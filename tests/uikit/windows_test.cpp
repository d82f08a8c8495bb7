/*
 * Looks up real windows by class, title, id and thread, and checks that the waits keep messages
 * flowing and fail in time with a useful text. Frame supplies a small known window tree and
 * removes it at the end of its scope, on the test's thread or inside a worker. The time-out cases
 * use short limits and inspect both the returned value and the failure message.
 */
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <atomic>

#include "uikit/UiKit.h"

namespace {

using namespace uikit;
using namespace std::chrono_literals;

// A plain top-level window with two children, on whichever thread makes it.
struct Frame {
  // Destroyed by the destructor if it still exists; its child windows go with it.
  HWND window = nullptr;
  Frame(const char* title, bool visible = true) {
    window = CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 20, 20, 200,
                             120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // For a child window the menu argument carries the control id. Ids 7 and 8 sit directly in the
    // frame, while 9 lies inside 8, which gives the searches something deeper to find.
    CreateWindowExA(0, "BUTTON", "Go", WS_CHILD | WS_VISIBLE, 5, 5, 60, 20, window, HMENU(7), nullptr, nullptr);
    HWND group = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 5, 30, 100, 40, window, HMENU(8), nullptr,
                                 nullptr);
    CreateWindowExA(0, "EDIT", "inner", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, group, HMENU(9), nullptr, nullptr);
  }
  // DestroyWindow works only on the thread that created the window, so a Frame must go out of
  // scope where it was made.
  ~Frame() {
    if (IsWindow(window)) DestroyWindow(window);
  }
};

TEST(FindWindows, ByClassTitleIdAndThread) {
  Frame frame("uikit find");
  Frame hidden("uikit hidden", false);
  EXPECT_EQ(Find(Match::TopLevel().Title("uikit find")), frame.window);
  EXPECT_EQ(Find(Match::TopLevel().TitleContains("kit fi").Class("static")), frame.window) << "class names ignore case";
  EXPECT_EQ(Find(Match::TopLevel().Title("uikit find").Class("Button")), nullptr);
  EXPECT_EQ(Find(Match::TopLevel().Title("uikit hidden").Visible()), nullptr);
  // Without Visible a hidden window matches as well.
  EXPECT_EQ(Find(Match::TopLevel().Title("uikit hidden").Thread(GetCurrentThreadId())), hidden.window);
  EXPECT_EQ(Find(Match::TopLevel().Title("uikit find").Thread(GetCurrentThreadId() + 1)), nullptr);

  HWND inner = Find(Match::ChildOf(frame.window).Id(9));
  ASSERT_NE(inner, nullptr) << "children at any depth";
  EXPECT_EQ(Text(inner), "inner");
  EXPECT_EQ(Find(Match::ChildOf(frame.window).Class("Button").Title("Go")), Control(frame.window, 7));
  // The button, the group and the edit box inside the group.
  EXPECT_EQ(FindAll(Match::ChildOf(frame.window)).size(), 3u);
}

TEST(FindWindows, OfAWorkerThread) {
  std::atomic<bool> finish{false};
  HWND made = nullptr;
  // The frame lives in the worker's function, so it is created and destroyed on that thread.
  // Pumping while it waits lets the worker answer messages the test thread sends to its windows.
  WorkerThread worker([&] {
    Frame frame("uikit worker");
    made = frame.window;
    // The worker keeps its window alive until told.
    PumpUntil([&] { return finish.load(); }, kTimeout);
  });
  HWND found = WaitFor(Match::TopLevel().Title("uikit worker").Thread(worker.Id()));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, made);
  EXPECT_EQ(Find(Match::TopLevel().Title("uikit worker")), found) << "all threads of the process are searched";
  EXPECT_EQ(Text(found, 7), "Go") << "controls of another thread are read";
  // Ends the worker's pumping; its frame is then destroyed and the thread can finish, so both
  // waits below succeed.
  finish = true;
  EXPECT_TRUE(worker.WaitEnd());
  EXPECT_TRUE(WaitGone(found));
}

TEST(WaitForWindows, ATimeOutFailsAndNamesWhatWasAwaited) {
  // A wait that fails must fail within its time-out, not hang the test.
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(WaitFor(Match::TopLevel().Class("NoSuchClass").Title("Never"), 200ms), nullptr),
      "timed out after 200 ms waiting for a top-level window of class \"NoSuchClass\" titled \"Never\"");
  Frame frame("uikit stays");
  // The system reports the class as "Static", however it was spelled at creation.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(WaitGone(frame.window, 100ms)),
                          "waiting for Static \"uikit stays\", thread");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(WaitUntil([] { return false; }, "pigs fly", 50ms)),
                          "timed out after 50 ms waiting until pigs fly");
}

// Global because a timer callback has no parameter through which to hand back a window.
HWND later;
void CALLBACK MakeLater(HWND owner, UINT, UINT_PTR id, DWORD) {
  // Timers repeat, so without this another window would be made every 10 ms or so.
  KillTimer(owner, id);
  later = CreateWindowExA(0, "STATIC", "uikit later", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                          nullptr, nullptr);
}

TEST(WaitForWindows, PumpsThisThreadWhileWaiting) {
  // A window of this thread that only appears once its message is handled.
  Frame frame("uikit pump");
  // Cleared so that a handle from an earlier run cannot stand in for the new window.
  later = nullptr;
  // The callback runs when this thread dispatches WM_TIMER. A wait that merely blocked would never
  // see the window, since nothing else creates it.
  SetTimer(frame.window, 1, 10, MakeLater);
  EXPECT_EQ(WaitFor(Match::TopLevel().Title("uikit later")), later);
  // No Frame owns this window, so it is removed here.
  DestroyWindow(later);
}

}  // namespace
