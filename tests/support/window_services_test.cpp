/*
 * Exercises the window support helpers against live Win32 state: real message queues, windows, COM
 * apartments and the module's current resource handle. PromptAnswerScope answers the message boxes
 * in place of a user and keeps a record of each prompt for checking. Tests on the main test thread
 * share one message queue, so those that look at it drain it first. COM state belongs to a thread,
 * so the COM and OLE tests that change it run on short-lived threads and balance their calls
 * there.
 */
#include <gtest/gtest.h>

#include <objbase.h>

#include <thread>

#include "TestWindow.h"
#include "framework/AfxOle.h"
#include "framework/ModuleState.h"
#include "support/KSPComInitializer.h"
#include "support/KSPMouseLeaveTracker.h"
#include "support/KSPResourceHandleSwitch.h"
#include "support/MessageBoxes.h"
#include "support/MessagePump.h"
#include "support/ScreenRects.h"

namespace {

// The part of the flags that the yes/no, warning and info prompts have in common; each check adds
// its own icon and buttons.
const UINT kFrontFlags = MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;

TEST(MessageBoxes, GoThroughTheSeam) {
  PromptAnswerScope answers(IDYES);
  // The %d inside the path is argument text and must come out untouched. Formatting the finished
  // text a second time would read it as a directive.
  EXPECT_TRUE(MessageBoxYesNo("Delete", "Delete %d images from '%s'?", 3, "C:\\x%d"));
  PromptRecord prompt = answers.Last();
  EXPECT_EQ(prompt.caption, "Delete");
  EXPECT_EQ(prompt.text, "Delete 3 images from 'C:\\x%d'?");
  EXPECT_EQ(prompt.flags, kFrontFlags | MB_ICONQUESTION | MB_YESNO);
  EXPECT_EQ(prompt.owner, nullptr);

  MessageBoxWarning("Acquisition Error", "%s", "100% failed");
  EXPECT_EQ(answers.Last().text, "100% failed");
  EXPECT_EQ(answers.Last().flags, kFrontFlags | MB_ICONEXCLAMATION | MB_OK);
  MessageBoxInfo("Note", "Done.");
  EXPECT_EQ(answers.Last().flags, kFrontFlags | MB_ICONINFORMATION | MB_OK);
  // One yes/no, one warning and one info prompt: reading Last() does not use up a record.
  EXPECT_EQ(answers.Count(), 3u);
}

TEST(MessageBoxes, YesNoIsTrueOnlyForYes) {
  // MessageBox returns 0 when it fails, so a box that could not be shown must count as a refusal
  // too.
  for (int answer : {IDNO, IDCANCEL, IDOK, 0}) {
    PromptAnswerScope answers(answer);
    EXPECT_FALSE(MessageBoxYesNo("Q", "Really?")) << answer;
  }
}

TEST(MessageBoxes, ScopesNestAndAnswerWorkerThreads) {
  EXPECT_FALSE(HasModalPromptHandler());
  {
    PromptAnswerScope outer(IDNO);
    {
      PromptAnswerScope inner([](const PromptRecord& p) { return p.caption == "yes" ? IDYES : IDNO; });
      bool fromWorker = false;
      // The handler has to answer threads other than the one that installed it. The join comes
      // before fromWorker is read, so the worker's write is complete by then.
      std::thread([&] { fromWorker = MessageBoxYesNo("yes", "from the worker"); }).join();
      EXPECT_TRUE(fromWorker);
      EXPECT_EQ(inner.Count(), 1u);
    }
    // With the inner scope gone the outer one answers again. Its count of 1 shows that the
    // worker's prompt reached only the inner scope.
    EXPECT_EQ(ShowModalPrompt(nullptr, "c", "t", MB_OKCANCEL), IDNO);
    EXPECT_EQ(outer.Count(), 1u);
  }
  EXPECT_FALSE(HasModalPromptHandler());
}

TEST(MessagePump, ReturnsAtOnceOnAnEmptyQueue) {
  DrainQueue();
  PumpPendingMessages();
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(MessagePump, KeepsAQuitItMeets) {
  TestWindow window;
  DrainQueue();
  PostMessageA(window.hwnd(), WM_USER + 1, 0, 0);
  // The quit is handed out only once no posted messages are left, so the pump delivers WM_USER + 1
  // first and then meets the quit.
  PostQuitMessage(7);
  PumpPendingMessages();
  EXPECT_EQ(window.Received(WM_USER + 1), 1);
  MSG msg;
  // An outer message loop must still find the quit, with its exit code 7 in wParam.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST(MessagePump, StopsAtPaintWithoutDispatchingIt) {
  TestWindow window(true);
  ASSERT_NE(window.hwnd(), nullptr);
  DrainQueue();
  // Windows hands out posted messages before WM_PAINT, and WM_PAINT before WM_TIMER, whatever the
  // order in which they were raised. The pump should therefore deliver WM_USER + 2, meet the paint
  // and stop with the timer still waiting.
  InvalidateRect(window.hwnd(), nullptr, TRUE);
  PostMessageA(window.hwnd(), WM_USER + 2, 0, 0);
  SetTimer(window.hwnd(), 77, 1, nullptr);
  // Windows raises the 1 ms period to its 10 ms minimum, so after 30 ms the timer is due.
  Sleep(30);
  // The window may have been painted before this point, so the check compares counts and does not
  // expect zero.
  const int paintsBefore = window.Received(WM_PAINT);
  PumpPendingMessages();
  EXPECT_EQ(window.Received(WM_USER + 2), 1);
  EXPECT_EQ(window.Received(WM_PAINT), paintsBefore);
  EXPECT_EQ(window.Received(WM_TIMER), 0) << "the ripe timer message comes after the paint and stays queued";
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, window.hwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE));
  KillTimer(window.hwnd(), 77);
  // Validating the window drops the paint the pump left behind, so it does not carry over to the
  // final drain.
  ValidateRect(window.hwnd(), nullptr);
  DrainQueue();
}

// The arguments run: origin and size of the virtual screen, size of the primary screen, then the
// work area.
ScreenMetrics Metrics(int vx, int vy, int vcx, int vcy, int cx, int cy, RECT work) {
  ScreenMetrics m;
  m.virtualLeft = vx;
  m.virtualTop = vy;
  m.virtualWidth = vcx;
  m.virtualHeight = vcy;
  m.screenWidth = cx;
  m.screenHeight = cy;
  m.workArea = work;
  return m;
}

// In the row with a second screen, the right edge is -1280 + 3200 = 1920, and the 40 pixels the
// taskbar takes from 1080 bring the bottom to 1040 across both screens. With a virtual size of
// zero the whole primary screen is expected, even for the work area: the bottom is 600, not 560.
TEST(ScreenRects, VirtualScreenTable) {
  struct Case {
    const char* name;
    ScreenMetrics metrics;
    bool workAreaOnly;
    RECT expected;
  } cases[] = {
      {"bottom taskbar", Metrics(0, 0, 1920, 1080, 1920, 1080, {0, 0, 1920, 1040}), false, {0, 0, 1920, 1080}},
      {"bottom taskbar, work area", Metrics(0, 0, 1920, 1080, 1920, 1080, {0, 0, 1920, 1040}), true, {0, 0, 1920, 1040}},
      {"left taskbar", Metrics(0, 0, 1920, 1080, 1920, 1080, {60, 0, 1920, 1080}), true, {60, 0, 1920, 1080}},
      {"top taskbar", Metrics(0, 0, 1920, 1080, 1920, 1080, {0, 30, 1920, 1080}), true, {0, 30, 1920, 1080}},
      {"second screen at the left", Metrics(-1280, 0, 3200, 1080, 1920, 1080, {0, 0, 1920, 1040}), true,
       {-1280, 0, 1920, 1040}},
      {"no virtual screen", Metrics(0, 0, 0, 0, 800, 600, {0, 0, 800, 560}), true, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    RECT r = VirtualScreenRectFrom(c.metrics, c.workAreaOnly);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.name << ": " << r.left << "," << r.top << "," << r.right << ","
                                            << r.bottom;
  }
}

TEST(ScreenRects, ThisDisplay) {
  RECT full;
  GetVirtualScreenRect(&full, false);
  EXPECT_EQ(full.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(full.bottom - full.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));

  TestWindow window;
  RECT monitor;
  GetWindowMonitorRect(&monitor, window.hwnd());
  // SM_CXSCREEN and SM_CYSCREEN describe the primary monitor, so these checks count on the test
  // window being there.
  EXPECT_EQ(monitor.right - monitor.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(monitor.bottom - monitor.top, GetSystemMetrics(SM_CYSCREEN));
  // A null rectangle must be tolerated; there is no result to check, only that the calls return.
  GetVirtualScreenRect(nullptr, true);
  GetWindowMonitorRect(nullptr, window.hwnd());
}

// Takes the entry messages off the queue, so a second call counts only newer ones. The outputs
// hold the values of the last message and stay unchanged if there was none.
int CountEntered(HWND window, LPARAM* lastPosition, WPARAM* lastFlags) {
  int count = 0;
  MSG msg;
  while (PeekMessageA(&msg, window, WM_MOUSE_ENTERED, WM_MOUSE_ENTERED, PM_REMOVE)) {
    ++count;
    *lastPosition = msg.lParam;
    *lastFlags = msg.wParam;
  }
  return count;
}

TEST(MouseLeaveTracker, ReportsEachEntryOnce) {
  TestWindow window;
  DrainQueue();
  CKSPMouseLeaveTracker tracker;
  EXPECT_FALSE(tracker.IsTracking());
  tracker.OnMouseMoveHwnd(window.hwnd(), MK_LBUTTON, 12, 34);
  // A further move without a Reset must not post again, so the position and flags checked below
  // are those of the first move.
  tracker.OnMouseMoveHwnd(window.hwnd(), 0, 13, 35);
  EXPECT_TRUE(tracker.IsTracking());
  LPARAM position = 0;
  WPARAM flags = 0;
  EXPECT_EQ(CountEntered(window.hwnd(), &position, &flags), 1);
  // Ordinary mouse messages keep x in the low word; here GET_X_LPARAM would give 34, which is y.
  EXPECT_EQ(position, static_cast<LPARAM>((12 << 16) | 34)) << "x high, y low";
  EXPECT_EQ(flags, static_cast<WPARAM>(MK_LBUTTON));

  tracker.Reset();
  tracker.OnMouseMoveHwnd(window.hwnd(), 0, 1, 2);
  EXPECT_EQ(CountEntered(window.hwnd(), &position, &flags), 1);

  tracker.Reset();
  HWND gone = window.hwnd();
  window.Destroy();
  // A move for a window that no longer exists must not leave the tracker believing that it is
  // tracking.
  tracker.OnMouseMoveHwnd(gone, 0, 1, 2);
  EXPECT_FALSE(tracker.IsTracking());
  DrainQueue();
}

// Runs body on a thread of its own, whose COM state starts clean.
template <class Body>
void OnFreshThread(Body body) {
  // Joining keeps the tests sequential and lets body capture locals by reference. An ASSERT that
  // fails inside body leaves only body, not the calling test.
  std::thread(body).join();
}

TEST(ComInitializer, AFailedInitialisationOwesNothing) {
  OnFreshThread([] {
    // Puts the thread in the multithreaded apartment first, so that Initialize(false) asks for a
    // different mode and is refused.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      CKSPComInitializer com;
      com.Initialize(false);
      // Being initialised and owing an uninitialise are separate: COM is usable on this thread,
      // but the refused call added no reference to give back.
      EXPECT_TRUE(com.IsInitialized());
      EXPECT_FALSE(com.OwesUninitialize()) << "RPC_E_CHANGED_MODE";
    }
    // Had the destructor called CoUninitialize, the thread's only reference would be gone and this
    // would return S_OK.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "the thread's own COM is still up";
    // One call for the check just above, one for the initialisation at the start.
    CoUninitialize();
    CoUninitialize();
  });
}

TEST(ComInitializer, OnlySuccessOwesAnUninitialise) {
  EXPECT_TRUE(CKSPComInitializer::OwesUninitializeAfter(S_OK));
  EXPECT_TRUE(CKSPComInitializer::OwesUninitializeAfter(S_FALSE));
  EXPECT_FALSE(CKSPComInitializer::OwesUninitializeAfter(RPC_E_CHANGED_MODE));
  EXPECT_FALSE(CKSPComInitializer::OwesUninitializeAfter(E_OUTOFMEMORY));
  EXPECT_FALSE(CKSPComInitializer::OwesUninitializeAfter(E_INVALIDARG));
}

TEST(ComInitializer, UndoesWhatItDid) {
  OnFreshThread([] {
    CKSPComInitializer com(true);
    EXPECT_TRUE(com.OwesUninitialize());
    // If this raised the COM count to 2, the single Uninitialize would leave 1 and the
    // CoInitialize check would get S_FALSE.
    com.Initialize(true);  // once only
    com.Uninitialize();
    EXPECT_FALSE(com.IsInitialized());
    EXPECT_EQ(CoInitialize(nullptr), S_OK) << "COM was torn down";
    CoUninitialize();
  });
  OnFreshThread([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
      CKSPComInitializer com;
      com.Initialize(false);
      EXPECT_TRUE(com.OwesUninitialize()) << "S_FALSE also counts";
    }
    // The count goes from 1 to 2 inside the scope and back to 1 after it. This check raises it to
    // 2 again, hence two CoUninitialize calls.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "the outer initialisation stays";
    CoUninitialize();
    CoUninitialize();
  });
  OnFreshThread([] {
    CKSPComInitializer com;
    com.Initialize(true);
    EXPECT_TRUE(com.OwesUninitialize());
  });
}

TEST(OleStartup, InitialisesOleAndTheControlContainer) {
  OnFreshThread([] {
    EXPECT_TRUE(InitOleControlContainer());
    EXPECT_TRUE(AfxOleIsInitialized());
    EXPECT_TRUE(AfxGetModuleState()->m_bControlContainerEnabled);
    EXPECT_TRUE(InitOleControlContainer()) << "a second call finds OLE up";
    // OLE was started on this thread, so it is ended here before the thread exits.
    afx::OleTermForUnload();
  });
}

TEST(ResourceHandleSwitch, NestedScopesRestoreInReverseOrder) {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  const HINSTANCE original = state->m_hCurrentResourceHandle;
  // Made-up handles: they are only compared, and no resource may be loaded while they are current.
  const HINSTANCE first = reinterpret_cast<HINSTANCE>(0x10000000);
  const HINSTANCE second = reinterpret_cast<HINSTANCE>(0x20000000);
  {
    CKSPResourceHandleSwitch outer(first);
    EXPECT_EQ(AfxGetResourceHandle(), first);
    {
      CKSPResourceHandleSwitch inner(second);
      EXPECT_EQ(AfxGetResourceHandle(), second);
    }
    // The inner scope must put back the handle it found, which is first and not original.
    EXPECT_EQ(AfxGetResourceHandle(), first);
  }
  EXPECT_EQ(AfxGetResourceHandle(), original);
}

}  // namespace
