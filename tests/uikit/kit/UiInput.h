// Mouse and keyboard input as a user gives it, by messages posted to the
// target's queue, so that they pass through the target thread's own loop
// (a dialog's loop sees Tab, Enter and Escape); every call returns once
// that thread has taken them (Settle). Mouse messages go to the window that
// has the capture on the target's thread, in its client coordinates, as the
// system would send them; WM_MOUSEMOVE comes before each button message.
//
// Under Wine (8, Xvfb, no window manager), seen to work: posted mouse and key
// messages; button clicks by posted WM_LBUTTONDOWN/UP; modifier state for
// GetKeyState through SetKeyboardState, on another thread after
// AttachThreadInput. The real cursor is not moved: the test processes share
// one X server and its pointer (MoveCursorTo does it when a test needs it).
// SendInput is not used: it goes to whatever window is in front.
//
// The processes of a test run share one Wine desktop: a window another
// process shows takes the foreground, this thread's focus and, through
// WM_CANCELMODE, the mouse capture. So every action first makes its
// window's top-level window the foreground one (Activate), and the tests
// that show windows run one at a time (tests/CMakeLists.txt).
#pragma once

#include <windows.h>

#include <source_location>
#include <string>

namespace uikit {

enum class MouseButton { Left, Right, Middle };

// Modifier keys held during an action.
enum Modifiers : unsigned { kNoModifiers = 0, kShift = 1, kControl = 2, kAlt = 4 };

// A click on a control that a user could reach (fails the test otherwise):
// a button (push button, check box, radio button, owner-drawn) by BM_CLICK,
// which presses and releases it in one message; any other control by a
// click at its centre.
void Click(HWND dialog, int id, std::source_location where = std::source_location::current());
void Click(HWND control, std::source_location where = std::source_location::current());
// A click at a point in window's client area.
void ClickAt(HWND window, POINT client, MouseButton button = MouseButton::Left, unsigned modifiers = kNoModifiers,
             std::source_location where = std::source_location::current());
void RightClickAt(HWND window, POINT client, unsigned modifiers = kNoModifiers,
                  std::source_location where = std::source_location::current());
// Down, up, and the second press as WM_xBUTTONDBLCLK when the window's
// class takes double clicks (else a second down), then up.
void DoubleClickAt(HWND window, POINT client, MouseButton button = MouseButton::Left,
                   unsigned modifiers = kNoModifiers, std::source_location where = std::source_location::current());
// A move with no button held.
void MoveTo(HWND window, POINT client, unsigned modifiers = kNoModifiers,
            std::source_location where = std::source_location::current());
// Press at from, steps moves on the straight line, release at to.
void Drag(HWND window, POINT from, POINT to, int steps = 8, MouseButton button = MouseButton::Left,
          unsigned modifiers = kNoModifiers, std::source_location where = std::source_location::current());
// WM_MOUSEWHEEL to the window (clicks of WHEEL_DELTA; positive: away from
// the user), the point in screen coordinates as the message carries it.
void Wheel(HWND window, POINT client, int clicks, unsigned modifiers = kNoModifiers,
           std::source_location where = std::source_location::current());
// Moves the real cursor to the point (for code that reads GetCursorPos).
void MoveCursorTo(HWND window, POINT client);

// One WM_CHAR per character, to target (e.g. FocusOf(dialog)).
void Type(HWND target, const std::string& text, std::source_location where = std::source_location::current());
// WM_KEYDOWN and WM_KEYUP of the virtual key (WM_SYSKEY... with Alt), with
// the modifiers' own key messages around it and their state visible to
// GetKeyState meanwhile; the target's loop translates characters.
void PressKey(HWND target, UINT virtualKey, unsigned modifiers = kNoModifiers,
              std::source_location where = std::source_location::current());

// The same to whatever has the focus once window's top-level window is
// active, as a user's typing goes; a test failure when nothing has it.
void TypeAtFocus(HWND window, const std::string& text, std::source_location where = std::source_location::current());
void PressKeyAtFocus(HWND window, UINT virtualKey, unsigned modifiers = kNoModifiers,
                     std::source_location where = std::source_location::current());

// While it lives, GetKeyState and GetKeyboardState on window's thread see
// the modifiers held down.
class HeldModifiers {
public:
  HeldModifiers(HWND window, unsigned modifiers);
  ~HeldModifiers();
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
  DWORD m_thread = 0;
  bool m_attached = false;
  BYTE m_saved[256] = {};
  bool m_changed = false;
};

}  // namespace uikit
