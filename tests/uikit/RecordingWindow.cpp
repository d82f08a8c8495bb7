/*
 * Gives input tests a real window that logs the mouse, keyboard, command and context menu activity
 * reaching it. WindowProc sends input messages through Record before normal handling, while the
 * command and menu handlers add to lists of their own. One mutex guards the logs and the zoom
 * flag, and readers receive copies, so another thread can look while the window's thread is
 * running. An edit control, a pad and a painted square serve as targets.
 */
#include "RecordingWindow.h"

#include "UiKitTestResources.h"
#include "support/PopupMenus.h"

namespace {

const char* RecordingClass() {
  // The static initialiser runs once, so creating several windows registers the class a single
  // time.
  static const char* name = [] {
    WNDCLASSA wc{};
    // Without this style a double click arrives as two plain presses and WM_LBUTTONDBLCLK is never
    // sent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "UiKitRecording";
    RegisterClassA(&wc);
    return "UiKitRecording";
  }();
  return name;
}

// The pad gives the capture to its parent on a press.
LRESULT CALLBACK PadProcedure(HWND pad, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    // The release then goes to the parent even with the pointer over the pad, and the parent's
    // WindowProc lets the capture go.
    SetCapture(GetParent(pad));
    return 0;
  }
  return DefWindowProcA(pad, message, wParam, lParam);
}

const char* PadClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PadProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "UiKitPad";
    RegisterClassA(&wc);
    return "UiKitPad";
  }();
  return name;
}

}  // namespace

RecordingWindow::RecordingWindow() {
  m_menu.LoadMenu(IDM_FRAME);
  // WS_CLIPCHILDREN keeps the background fill in OnPaint from covering the edit control and the
  // pad.
  CreateEx(0, RecordingClass(), "Recording", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN,
           40, 40, 320, 240, nullptr, m_menu.GetSafeHmenu());
  CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 150, 200, 24, m_hWnd,
                  reinterpret_cast<HMENU>(kRecordingEditId), nullptr, nullptr);
  m_pad = CreateWindowExA(0, PadClass(), "", WS_CHILD | WS_VISIBLE, 200, 10, 60, 60, m_hWnd,
                          reinterpret_cast<HMENU>(kRecordingPadId), nullptr, nullptr);
}

RecordingWindow::~RecordingWindow() {
  // The menu belongs to the window while it is shown with it.
  if (m_hWnd) ::SetMenu(m_hWnd, nullptr);
  DestroyWindow();
}

std::vector<InputEvent> RecordingWindow::Events() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_events;
}

std::vector<InputEvent> RecordingWindow::Events(UINT message) const {
  std::vector<InputEvent> matching;
  // Events() locks and returns a copy. Holding m_lock here as well would lock the same
  // non-recursive mutex twice.
  for (const InputEvent& event : Events()) {
    if (event.message == message) matching.push_back(event);
  }
  return matching;
}

std::vector<UINT> RecordingWindow::Keys() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_keys;
}

std::string RecordingWindow::Characters() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_characters;
}

std::vector<UINT> RecordingWindow::Commands() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_commands;
}

std::vector<UINT> RecordingWindow::MenuResults() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_menuResults;
}

void RecordingWindow::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_events.clear();
  m_keys.clear();
  m_characters.clear();
  m_commands.clear();
  m_menuResults.clear();
}

void RecordingWindow::AllowZoom(bool allow) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_zoomAllowed = allow;
}

void RecordingWindow::Record(UINT message, WPARAM wParam, LPARAM lParam) {
  InputEvent event;
  event.message = message;
  // The casts keep the sign, which matters when a captured drag leaves the window: 0xFFFB becomes
  // -5, not 65531. For WM_MOUSEWHEEL the point is in screen coordinates, and for key messages
  // lParam holds no position at all.
  event.at = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  event.flags = wParam;
  event.control = GetKeyState(VK_CONTROL) < 0;
  event.shift = GetKeyState(VK_SHIFT) < 0;
  // Record runs before WindowProc changes the capture, so the press that starts a drag is normally
  // logged as not captured and its release as captured.
  event.captured = ::GetCapture() == m_hWnd;
  std::lock_guard<std::mutex> hold(m_lock);
  m_events.push_back(event);
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) m_keys.push_back(static_cast<UINT>(wParam));
  if (message == WM_CHAR) m_characters += static_cast<char>(wParam);
}

LRESULT RecordingWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
      Record(message, wParam, lParam);
      break;
  }
  // A drag that begins here keeps the mouse until the button is let go.
  if (message == WM_LBUTTONDOWN) ::SetCapture(m_hWnd);
  // The capture is dropped only if this window holds it; the release has already been logged by
  // then.
  if (message == WM_LBUTTONUP && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  return CWnd::WindowProc(message, wParam, lParam);
}

void RecordingWindow::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kRecordingBackground);
  dc.FillSolidRect(10, 10, 20, 20, kRecordingSquare);
}

void RecordingWindow::OnContextMenu(HWND, CPoint point) {
  CMenu menu, sub;
  menu.CreatePopupMenu();
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, kDeepCommand, "&Deep");
  menu.AppendMenu(MF_STRING, kCopyCommand, "&Copy\tCtrl+C");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_GRAYED, kDeleteCommand, "De&lete");
  // Detach hands the submenu over to the parent menu, which destroys it along with itself.
  // Otherwise sub would still own a handle that the parent frees.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "&More");
  // TPM_RETURNCMD asks for the choice as a return value and not as a WM_COMMAND, so it is logged
  // in m_menuResults and not in m_commands.
  UINT chosen = TrackPopupMenuCommand(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, m_hWnd);
  // Locked only after the menu has closed. An open menu runs its own message loop, and this
  // window's handlers take m_lock on the same thread, which would deadlock.
  std::lock_guard<std::mutex> hold(m_lock);
  m_menuResults.push_back(chosen);
}

void RecordingWindow::OnInitMenuPopup(CMenu* popup, UINT, BOOL) {
  bool allowed;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    allowed = m_zoomAllowed;
  }
  // This runs just before a popup appears, so a change made by AllowZoom shows the next time the
  // menu opens. A popup without the zoom item is left as it is.
  popup->EnableMenuItem(ID_VIEW_ZOOM, MF_BYCOMMAND | (allowed ? MF_ENABLED : MF_GRAYED));
}

BOOL RecordingWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Menu items and accelerators send a zero lParam; control notifications carry the control's
  // handle and go to the base class unlogged.
  if (lParam == 0) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_commands.push_back(LOWORD(wParam));
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}
