/*
 * Tests the window layer with live windows: how objects and handles are tied together, which
 * messages reach an object and in what order, and how a parent hands its controls' messages back
 * to them. Small subclasses record what they receive, and the tests send messages or pump the
 * queue and then compare the records. An object is found through the permanent handle map from
 * creation or subclassing until its window goes or it lets go of the window. The Reflection
 * fixture puts a control owned by the layer beside a plain one to show the two routes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"

namespace {

// A DefWindowProc class, as the module's own window classes are.
const char* PlainClass() {
  // The initialiser of a function static runs once, so the class is registered a single time
  // however many tests ask for it.
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FrameworkTestPlain";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    return "FrameworkTestPlain";
  }();
  return name;
}

// Runs at least one round, even for 0 ms. The signed difference keeps the end test right when the
// tick count wraps: with end at 5 and the clock at 0xFFFFFFFB, the result is 10 and the loop goes
// on.
void PumpFor(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  MSG msg;
  do {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(1);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Writes each stage of a window's life to a log owned by the test. The log is held by reference,
// so it must be declared before the window in order to outlive it; destroying the window still
// writes to it.
class Logged : public CWnd {
public:
  explicit Logged(std::vector<std::string>& log) : m_log(log) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCCREATE) m_log.push_back("nccreate");
    if (message == WM_NCDESTROY) m_log.push_back("ncdestroy");
    return CWnd::WindowProc(message, wParam, lParam);
  }
  int OnCreate(LPCREATESTRUCTA cs) override {
    // The test may pass its log's address as the creation parameter, and the entry then proves
    // that the pointer arrived unchanged.
    m_log.push_back(cs->lpCreateParams == &m_log ? "create+param" : "create");
    // Answering WM_CREATE with -1 makes Windows destroy the new window and the creation call fail.
    return refuseCreate ? -1 : CWnd::OnCreate(cs);
  }
  void OnDestroy() override {
    // During WM_DESTROY the object must still be in the handle map, since handlers may look it up
    // there.
    m_log.push_back(FromHandlePermanent(m_hWnd) == this ? "destroy" : "destroy-unmapped");
    CWnd::OnDestroy();
  }
  // By this last call the object must already be detached; a handle still set here changes the
  // entry and fails the comparison.
  void PostNcDestroy() override { m_log.push_back(m_hWnd ? "postncdestroy-attached" : "postncdestroy"); }
  void OnTimer(UINT_PTR id) override {
    if (id == 7) ++ticks;
    CWnd::OnTimer(id);
  }

  bool refuseCreate = false;
  int ticks = 0;

private:
  std::vector<std::string>& m_log;
};

TEST(Window, CreationAndDestructionReachTheObjectInOrder) {
  // The second round uses a system class with a window procedure of its own. The same order is
  // expected, so the object has to be attached before WM_NCCREATE for either kind.
  for (const char* className : {PlainClass(), "STATIC"}) {
    std::vector<std::string> log;
    Logged window(log);
    ASSERT_TRUE(window.CreateEx(0, className, "w", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 80), nullptr, 0, &log))
        << className;
    HWND handle = window.m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), &window);
    ASSERT_TRUE(window.DestroyWindow());
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"nccreate", "create+param", "destroy", "ncdestroy", "postncdestroy"}))
        << className;
  }
}

TEST(Window, RefusedCreationLeavesNoHandle) {
  std::vector<std::string> log;
  Logged window(log);
  window.refuseCreate = true;
  EXPECT_FALSE(window.CreateEx(0, PlainClass(), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  EXPECT_EQ(window.m_hWnd, nullptr);
  // Refusing creation still runs the teardown to its end, so the last entry is the same as after
  // an ordinary destruction.
  EXPECT_EQ(log.back(), "postncdestroy");
}

TEST(Window, ObjectDestroysTheWindowItCreated) {
  std::vector<std::string> log;
  HWND handle;
  {
    // DestroyWindow is not called here; leaving the scope has to do it.
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, PlainClass(), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    handle = window.m_hWnd;
  }
  EXPECT_FALSE(IsWindow(handle));
}

TEST(Window, HandleMapKnowsOnlyTheLayersWindows) {
  HWND foreign = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(nullptr), nullptr);
  {
    CStatic adopted;
    // Subclassing attaches the object to a window it did not create, so its destructor must detach
    // and leave the window alive.
    ASSERT_TRUE(adopted.SubclassWindow(foreign));
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), &adopted);
    CStatic second;
    EXPECT_FALSE(second.SubclassWindow(foreign)) << "one object per window";
  }
  // The adopted window outlives its object and works as before.
  ASSERT_TRUE(IsWindow(foreign));
  EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
  SetWindowTextA(foreign, "still");
  char text[16] = {};
  GetWindowTextA(foreign, text, sizeof text);
  EXPECT_STREQ(text, "still");
  DestroyWindow(foreign);
}

TEST(Window, AdoptingAnotherThreadsWindowIsRefused) {
  static HWND other;
  // The first event says that the handle has been written, the second that the test has finished
  // with it. The worker keeps the window alive in between and destroys it itself, because Windows
  // lets only the creating thread do that.
  static CEvent made(FALSE, TRUE), done(FALSE, TRUE);
  auto thread = AfxBeginThread(
      [](LPVOID) -> UINT {
        other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        made.SetEvent();
        done.Lock(10000);
        DestroyWindow(other);
        return 0;
      },
      nullptr);
  ASSERT_TRUE(made.Lock(10000));
  CWnd window;
  EXPECT_FALSE(window.SubclassWindow(other));
  done.SetEvent();
  WaitForSingleObject(thread->m_hThread, 10000);
}

TEST(Window, TimerReachesOnTimer) {
  std::vector<std::string> log;
  Logged window(log);
  ASSERT_TRUE(window.CreateEx(0, PlainClass(), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_EQ(window.SetTimer(7, 10), 7u);
  // Stops at the second tick, or gives up after 200 rounds of at least 10 ms, about two seconds.
  for (int i = 0; i < 200 && window.ticks < 2; ++i) PumpFor(10);
  EXPECT_GE(window.ticks, 2);
  window.KillTimer(7);
  // KillTimer does not take back a WM_TIMER already in the queue, so the queue is drained before
  // the count is taken as the baseline.
  PumpFor(30);
  int after = window.ticks;
  PumpFor(60);
  EXPECT_EQ(window.ticks, after);
}

// A child that draws itself and may take notifications.
class SelfDrawnButton : public CButton {
public:
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawnId = static_cast<int>(item->CtlID); }
  BOOL OnReflectedCommand(UINT code) override {
    lastCode = code;
    // FALSE leaves the command to the parent. The code is recorded either way, so a test can see
    // that the child was asked first.
    return takeCommands;
  }
  BOOL OnReflectedNotify(NMHDR* header, LRESULT* result) override {
    if (!takeCommands) return FALSE;
    *result = 0x55;
    lastCode = header->code;
    return TRUE;
  }
  HBRUSH CtlColor(CDC* dc, UINT type) override {
    // The colour is set on the parent's device context before the brush is returned, and also when
    // the brush is null.
    dc->SetTextColor(RGB(1, 2, 3));
    ctlType = static_cast<int>(type);
    return brush;
  }

  int drawnId = 0;
  UINT lastCode = 0;
  bool takeCommands = false;
  int ctlType = -1;
  HBRUSH brush = nullptr;
};

// Records what gets as far as the parent. Commands and notifications are claimed with TRUE, and
// the 0x66 result tells the parent's answer from the child's 0x55.
class Parent : public CWnd {
public:
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) override {
    parentDrawn = id;
    CWnd::OnDrawItem(id, item);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM, LRESULT* result) override {
    ++notifies;
    *result = 0x66;
    return TRUE;
  }

  int parentDrawn = 0;
  std::vector<int> commands;
  int notifies = 0;
};

// Gives each test a visible parent with two owner-drawn buttons: id 11 belongs to a layer object,
// while id 12 is made directly through Win32 and has none.
class Reflection : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, PlainClass(), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(child.Create("child", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 50, 20), &parent, 11));
    // For a child window the menu argument carries the control id, hence the cast of 12.
    foreign = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 60, 0, 50, 20, parent, HMENU(12),
                              nullptr, nullptr);
    ASSERT_NE(foreign, nullptr);
  }
  // Windows destroys child windows along with their parent, so both buttons go here while their
  // objects still exist.
  void TearDown() override { parent.DestroyWindow(); }

  Parent parent;
  SelfDrawnButton child;
  HWND foreign = nullptr;
};

TEST_F(Reflection, OwnerDrawReachesTheChildAndForeignChildrenReachTheParent) {
  parent.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_EQ(child.drawnId, 11);
  EXPECT_EQ(parent.parentDrawn, 12) << "a window the layer does not own is the parent's to draw";
}

TEST_F(Reflection, CommandsGoToTheChildFirstAndOnToTheParentWhenLeft) {
  // The low word holds the control id and the high word the notification code; the last argument
  // is the control's handle, which identifies the child to ask.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(11, BN_SETFOCUS), LPARAM(child.m_hWnd));
  EXPECT_EQ(child.lastCode, static_cast<UINT>(BN_SETFOCUS));
  EXPECT_EQ(parent.commands, std::vector<int>{11});

  child.takeCommands = true;
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), LPARAM(child.m_hWnd));
  EXPECT_EQ(parent.commands, std::vector<int>{11}) << "the child took it";

  // Menu commands have no control and go to the parent alone.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(40001, 0), 0);
  EXPECT_EQ(parent.commands, (std::vector<int>{11, 40001}));
}

TEST_F(Reflection, NotificationsAndTheirResults) {
  NMHDR header{child.m_hWnd, 11, NM_CLICK};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 11, LPARAM(&header)), 0x66);
  child.takeCommands = true;
  // Once the child takes the notification its result must come back unchanged, and the parent's
  // counter stays at 1.
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 11, LPARAM(&header)), 0x55);
  EXPECT_EQ(child.lastCode, static_cast<UINT>(NM_CLICK));
  EXPECT_EQ(parent.notifies, 1);
}

TEST_F(Reflection, NotificationsWithoutStructureGoToTheParentAlone) {
  // These four messages normally carry a structure pointer from which the control is found. With a
  // null pointer the child cannot be determined, so the parent must be asked without looking
  // inside.
  for (UINT message : {WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM}) {
    parent.SendMessage(message, 11, 0);  // must not be read
  }
  EXPECT_EQ(parent.notifies, 1) << "left to the parent, whose handler sees the null itself";
  EXPECT_EQ(child.drawnId, 0);
}

TEST_F(Reflection, ColourMessagesTakeTheChildsBrush) {
  CBrush brush(RGB(10, 20, 30));
  child.brush = brush;
  CClientDC dc(&child);
  LRESULT result = parent.SendMessage(WM_CTLCOLORBTN, WPARAM(dc.m_hDC), LPARAM(child.m_hWnd));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(result), HBRUSH(brush));
  // The control type is the message's distance from WM_CTLCOLORMSGBOX, which for WM_CTLCOLORBTN is
  // 3, the value of CTLCOLOR_BTN.
  EXPECT_EQ(child.ctlType, CTLCOLOR_BTN);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  // No brush from the child: the parent's default answer.
  child.brush = nullptr;
  result = parent.SendMessage(WM_CTLCOLORBTN, WPARAM(dc.m_hDC), LPARAM(child.m_hWnd));
  EXPECT_NE(reinterpret_cast<HBRUSH>(result), HBRUSH(brush));
}

TEST(Window, KindOfTheAttachedObject) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, PlainClass(), "", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
  CComboBox combo;
  CTabCtrl tab;
  ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &parent, 1));
  ASSERT_TRUE(tab.Create(0, CRect(0, 100, 100, 150), &parent, 2));
  CWnd* found = CWnd::FromHandlePermanent(combo.m_hWnd);
  // The map returns the very object that was attached, so its dynamic type tells a combo box from
  // a tab control.
  EXPECT_NE(dynamic_cast<CComboBox*>(found), nullptr);
  EXPECT_EQ(dynamic_cast<CTabCtrl*>(found), nullptr);
  EXPECT_NE(dynamic_cast<CTabCtrl*>(CWnd::FromHandlePermanent(tab.m_hWnd)), nullptr);
  combo.AddString("one");
  combo.AddString("two");
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetLBText(1), "two");
  // Index 5 lies past the two entries and yields an empty string.
  EXPECT_EQ(combo.GetLBText(5), "");
}

TEST(Window, ToolTipToolsNotifyTheToolsParent) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, PlainClass(), "", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
  CButton button;
  ASSERT_TRUE(button.Create("b", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 5));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&parent, TTS_ALWAYSTIP));
  ASSERT_TRUE(tip.AddTool(&button));
  ASSERT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 1);
  TTTOOLINFOA info{};
  // The size without the structure's last field is accepted by older and newer common controls
  // alike; the full size can be refused by the older ones.
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  ASSERT_TRUE(tip.SendMessage(TTM_ENUMTOOLSA, 0, LPARAM(&info)));
  // The tool is identified by the button's handle in uId, while hwnd names the window that
  // receives the tip's notifications, here the parent.
  EXPECT_EQ(info.hwnd, parent.m_hWnd);
  EXPECT_EQ(info.uId, reinterpret_cast<UINT_PTR>(button.m_hWnd));
  EXPECT_TRUE(info.uFlags & TTF_IDISHWND);
  tip.DelTool(&button);
  EXPECT_EQ(tip.SendMessage(TTM_GETTOOLCOUNT), 0);
}

TEST(Window, ScrollInfoAndCapture) {
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, PlainClass(), "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 100, 100),
                              nullptr, 0));
  // The position 40 lies below the largest one Windows allows, 99 - 10 + 1 = 90, so it is read
  // back without being clamped.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 40, 0};
  window.SetScrollInfo(SB_VERT, &info);
  // Left all zero on purpose: Windows refuses a structure without its size and mask, so the
  // layer's GetScrollInfo has to fill them in.
  SCROLLINFO read{};
  ASSERT_TRUE(window.GetScrollInfo(SB_VERT, &read));
  EXPECT_EQ(read.nMax, 99);
  EXPECT_EQ(read.nPage, 10u);
  EXPECT_EQ(read.nPos, 40);
  window.SetCapture();
  EXPECT_EQ(CWnd::GetCapture(), window.m_hWnd);
  CWnd::ReleaseCapture();
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

}  // namespace
