/*
 * Turns a user's action into posted window messages and returns once Settle reports that the
 * target's thread has taken them. Most actions run in one order: IsReachable, Activate, a
 * HeldModifiers scope where modifiers apply, the messages, then Settle. Clicks, moves and drags go
 * through PostMouse, which waits after each message, while key presses and typed text are queued
 * as a whole and waited for once. The modifier scope must outlive that wait, since the target
 * reads the key state only when it handles a message.
 */
#include "uikit/kit/UiInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "uikit/kit/UiControls.h"
#include "uikit/kit/UiWindows.h"

namespace uikit {
namespace {

// held is the MK_ bit that wParam carries while the button is down; the release goes out without
// it.
struct ButtonMessages {
  UINT down, up, doubleClick;
  WPARAM held;
};

ButtonMessages MessagesOf(MouseButton button) {
  switch (button) {
    case MouseButton::Right:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON};
    case MouseButton::Middle:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON};
    default:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON};
  }
}

// Mouse messages have no MK_ bit for Alt, so kShift | kAlt gives just MK_SHIFT; the target can see
// Alt only in the key state that HeldModifiers sets.
WPARAM KeyFlags(unsigned modifiers) {
  WPARAM flags = 0;
  if (modifiers & kShift) flags |= MK_SHIFT;
  if (modifiers & kControl) flags |= MK_CONTROL;
  return flags;
}

// GetCapture answers only for the calling thread, so the capture is read from the GUI state of the
// window's own thread. Null when nothing is captured or the query fails.
HWND CaptureOf(HWND window) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the size is filled in first.
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

// Posts one mouse message where the system would deliver it, and waits
// until the window's thread has taken it.
void PostMouse(HWND window, UINT message, WPARAM flags, POINT client, std::source_location where) {
  HWND target = window;
  POINT point = client;
  // Asked again for each message: the handler of the press before may have taken the capture, and
  // it has run by now because the last call waited for it.
  HWND capture = CaptureOf(window);
  if (capture && capture != window) {
    // The point moves to the new target's coordinates: (5, 5) in a child at (10, 20) of the
    // capturing parent's client area becomes (15, 25).
    MapWindowPoints(window, capture, &point, 1);
    target = capture;
  }
  // The casts keep negative coordinates, as in a drag past the left edge: -3 travels as 0xFFFD and
  // GET_X_LPARAM reads it back as -3.
  PostMessageA(target, message, flags, MAKELPARAM(static_cast<short>(point.x), static_cast<short>(point.y)));
  Settle(target, kTimeout, where);
}

// Keys that need the extended bit: the scan code alone does not tell an arrow key from its twin on
// the numeric pad, or right Control from left.
bool Extended(UINT key) {
  switch (key) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
    case VK_NUMLOCK:
      return true;
    default:
      return false;
  }
}

// Repeat count 1, scan code, extended bit, context (Alt) bit, and for a
// release the previous-state and transition bits.
LPARAM KeyData(UINT key, bool release, bool alt) {
  // Enter, scan code 0x1C, gives 0x001C0001 when pressed and 0xC01C0001 when released; the left
  // arrow, 0x4B and extended, gives 0x014B0001 when pressed.
  LPARAM data = 1 | static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC) & 0xFF) << 16;
  if (Extended(key)) data |= LPARAM(1) << 24;
  if (alt) data |= LPARAM(1) << 29;
  if (release) data |= LPARAM(3) << 30;
  return data;
}

// sys: the WM_SYSKEY... pair (Alt held without Control, or Alt itself).
void PostKey(HWND target, UINT key, bool release, bool sys, bool altContext) {
  // The message pair and the context bit are chosen apart: a key with Control and Alt goes as
  // plain WM_KEYDOWN, yet with the Alt bit set.
  UINT message = sys ? (release ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (release ? WM_KEYUP : WM_KEYDOWN);
  PostMessageA(target, message, key, KeyData(key, release, altContext));
}

// HeldModifiers marks both key and left as down, so code that asks for VK_SHIFT and code that asks
// for VK_LSHIFT get the same answer. Key messages carry key.
struct ModifierKey {
  unsigned modifier;
  UINT key;
  UINT left;
};
// The order matters: PressKey walks the table forwards to press and backwards to release.
const ModifierKey kModifierKeys[] = {
    {kControl, VK_CONTROL, VK_LCONTROL}, {kShift, VK_SHIFT, VK_LSHIFT}, {kAlt, VK_MENU, VK_LMENU}};

}  // namespace

void Click(HWND dialog, int id, std::source_location where) {
  HWND control = ControlOrFail(dialog, id, where);
  // On null, ControlOrFail has already failed the test.
  if (control) Click(control, where);
}

void Click(HWND control, std::source_location where) {
  if (!IsReachable(control, "click", where) || !Activate(control, where)) return;
  char name[16] = {};
  GetClassNameA(control, name, sizeof name);
  // Window class names ignore case. A name longer than the buffer is cut to 15 characters and so
  // cannot match by accident.
  if (lstrcmpiA(name, "Button") != 0) {
    ClickAt(control, Centre(ClientRect(control)), MouseButton::Left, kNoModifiers, where);
    return;
  }
  // A button's press and release in one message: between two posted mouse
  // messages another process's window may take the focus, and the capture
  // with it, and the release would not click.
  PostMessageA(control, BM_CLICK, 0, 0);
  Settle(control, kTimeout, where);
}

void ClickAt(HWND window, POINT client, MouseButton button, unsigned modifiers, std::source_location where) {
  if (!IsReachable(window, "click", where) || !Activate(window, where)) return;
  // Declared before the first message and destroyed after the last has been handled, so the whole
  // click sees the modifiers.
  HeldModifiers held(window, modifiers);
  ButtonMessages messages = MessagesOf(button);
  WPARAM flags = KeyFlags(modifiers);
  PostMouse(window, WM_MOUSEMOVE, flags, client, where);
  PostMouse(window, messages.down, flags | messages.held, client, where);
  PostMouse(window, messages.up, flags, client, where);
}

void RightClickAt(HWND window, POINT client, unsigned modifiers, std::source_location where) {
  ClickAt(window, client, MouseButton::Right, modifiers, where);
}

void DoubleClickAt(HWND window, POINT client, MouseButton button, unsigned modifiers, std::source_location where) {
  if (!IsReachable(window, "double-click", where) || !Activate(window, where)) return;
  HeldModifiers held(window, modifiers);
  ButtonMessages messages = MessagesOf(button);
  WPARAM flags = KeyFlags(modifiers);
  bool takesDoubleClicks = GetClassLongPtrA(window, GCL_STYLE) & CS_DBLCLKS;
  PostMouse(window, WM_MOUSEMOVE, flags, client, where);
  PostMouse(window, messages.down, flags | messages.held, client, where);
  PostMouse(window, messages.up, flags, client, where);
  // The second press replaces a down message and does not add one, so the window gets two presses
  // and two releases either way.
  PostMouse(window, takesDoubleClicks ? messages.doubleClick : messages.down, flags | messages.held, client, where);
  PostMouse(window, messages.up, flags, client, where);
}

// Unlike the clicks, a move neither checks that the window is reachable nor activates it, so it
// can hover over a disabled window and leaves the foreground alone.
void MoveTo(HWND window, POINT client, unsigned modifiers, std::source_location where) {
  HeldModifiers held(window, modifiers);
  PostMouse(window, WM_MOUSEMOVE, KeyFlags(modifiers), client, where);
}

void Drag(HWND window, POINT from, POINT to, int steps, MouseButton button, unsigned modifiers,
          std::source_location where) {
  if (!IsReachable(window, "drag in", where) || !Activate(window, where)) return;
  HeldModifiers held(window, modifiers);
  ButtonMessages messages = MessagesOf(button);
  WPARAM flags = KeyFlags(modifiers);
  PostMouse(window, WM_MOUSEMOVE, flags, from, where);
  PostMouse(window, messages.down, flags | messages.held, from, where);
  // Keeps the division below from dividing by zero, and leaves at least one move, straight to the
  // end point.
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps rounding from adding up, and the last step lands exactly
    // on to: x from 10 to 21 in 4 steps gives 12, 15, 18, 21.
    POINT at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    PostMouse(window, WM_MOUSEMOVE, flags | messages.held, at, where);
  }
  PostMouse(window, messages.up, flags, to, where);
}

void Wheel(HWND window, POINT client, int clicks, unsigned modifiers, std::source_location where) {
  if (!IsReachable(window, "scroll", where) || !Activate(window, where)) return;
  HeldModifiers held(window, modifiers);
  POINT screen = client;
  ClientToScreen(window, &screen);
  // The high word is a signed distance: -2 clicks give -240. It must fit in 16 bits, so clicks has
  // to stay within -273 to 273.
  WPARAM data = MAKEWPARAM(KeyFlags(modifiers), static_cast<short>(clicks * WHEEL_DELTA));
  // Posted to window itself, whatever window has the capture.
  PostMessageA(window, WM_MOUSEWHEEL, data, MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y)));
  Settle(window, kTimeout, where);
}

void MoveCursorTo(HWND window, POINT client) {
  ClientToScreen(window, &client);
  SetCursorPos(client.x, client.y);
}

void Type(HWND target, const std::string& text, std::source_location where) {
  if (!IsReachable(target, "type into", where) || !Activate(target, where)) return;
  for (char c : text) {
    // Without the cast, a character above 0x7F would be sign-extended in wParam where char is
    // signed: 0xE9 would arrive as a huge number.
    auto ch = static_cast<unsigned char>(c);
    // The low byte of VkKeyScanA is the virtual key; the shift state in its high byte is masked
    // off. No key-down message is posted, so WM_KEYDOWN handlers do not see typed text.
    PostMessageA(target, WM_CHAR, ch, 1 | static_cast<LPARAM>(MapVirtualKeyA(VkKeyScanA(c) & 0xFF, MAPVK_VK_TO_VSC) & 0xFF) << 16);
  }
  Settle(target, kTimeout, where);
}

void PressKey(HWND target, UINT virtualKey, unsigned modifiers, std::source_location where) {
  if (!IsReachable(target, "press keys in", where) || !Activate(target, where)) return;
  HeldModifiers held(target, modifiers);
  // Control, Shift, Alt down in this order and up in the reverse one.
  bool alt = modifiers & kAlt;
  // Alt alone makes a system key; Alt with Control does not.
  bool sys = alt && !(modifiers & kControl);
  for (const ModifierKey& m : kModifierKeys) {
    if (modifiers & m.modifier) PostKey(target, m.key, false, m.key == VK_MENU, m.key == VK_MENU);
  }
  // F10 goes as a system key even without Alt, as Windows itself sends it.
  PostKey(target, virtualKey, false, sys || virtualKey == VK_F10, alt);
  PostKey(target, virtualKey, true, sys || virtualKey == VK_F10, alt);
  // Alt's own release has the context bit clear, because Alt is no longer down by then.
  for (auto m = std::rbegin(kModifierKeys); m != std::rend(kModifierKeys); ++m) {
    if (modifiers & m->modifier) PostKey(target, m->key, true, m->key == VK_MENU, false);
  }
  Settle(target, kTimeout, where);
}

void TypeAtFocus(HWND window, const std::string& text, std::source_location where) {
  if (!Activate(window, where)) return;
  // Read after Activate, which may move the focus. Type then makes its own checks on the focused
  // window.
  HWND focus = FocusOf(window);
  if (!focus) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: nothing has the focus to type into in "
                                                    << Describe(window);
    return;
  }
  Type(focus, text, where);
}

void PressKeyAtFocus(HWND window, UINT virtualKey, unsigned modifiers, std::source_location where) {
  if (!Activate(window, where)) return;
  HWND focus = FocusOf(window);
  if (!focus) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: nothing has the focus to press keys in in "
                                                    << Describe(window);
    return;
  }
  PressKey(focus, virtualKey, modifiers, where);
}

HeldModifiers::HeldModifiers(HWND window, unsigned modifiers) {
  if (modifiers == kNoModifiers) return;
  m_thread = GetWindowThreadProcessId(window, nullptr);
  // SetKeyboardState writes the calling thread's key table; attaching makes both threads share
  // one. A thread cannot be attached to itself, hence the test.
  if (m_thread != GetCurrentThreadId()) m_attached = AttachThreadInput(GetCurrentThreadId(), m_thread, TRUE);
  GetKeyboardState(m_saved);
  BYTE state[256];
  memcpy(state, m_saved, sizeof state);
  for (const ModifierKey& m : kModifierKeys) {
    // 0x80 is the bit for a key that is down.
    if (modifiers & m.modifier) state[m.key] = state[m.left] = 0x80;
  }
  m_changed = SetKeyboardState(state);
}

HeldModifiers::~HeldModifiers() {
  if (m_changed) {
    // The modifiers go up even if the snapshot had them down; the other keys return to their saved
    // state.
    for (const ModifierKey& m : kModifierKeys) m_saved[m.key] = m_saved[m.left] = 0;
    SetKeyboardState(m_saved);
  }
  // Detached last: after this, SetKeyboardState would no longer reach the window's thread.
  if (m_attached) AttachThreadInput(GetCurrentThreadId(), m_thread, FALSE);
}

}  // namespace uikit
