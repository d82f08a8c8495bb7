// Reading and setting the state of a dialog's controls by id, as a user
// would leave it: setting a control that a user could not reach (missing,
// disabled or hidden) fails the test, and a setting sends the notification
// the user's action would have sent. Works for windows of any thread of
// the process (everything goes by SendMessage).
#pragma once

#include <windows.h>

#include <source_location>
#include <string>
#include <vector>

namespace uikit {

// Window text; for an edit control what it holds.
std::string Text(HWND window);
std::string Text(HWND dialog, int id);
// WM_SETTEXT; an edit control notifies EN_CHANGE itself.
void SetText(HWND dialog, int id, const std::string& text,
             std::source_location where = std::source_location::current());

// BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
int CheckState(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
// Clicks the box until it shows state (a user's click, with BN_CLICKED).
void SetCheck(HWND dialog, int id, int state, std::source_location where = std::source_location::current());

// The selected index of a list box, combo box, list view (first selected)
// or tab control; -1 for none.
int Selection(HWND dialog, int id);
// Selects the item and notifies the parent as the user's choice would:
// LBN_SELCHANGE, CBN_SELCHANGE, LVN_ITEMCHANGED (the control's own), or
// TCN_SELCHANGING and TCN_SELCHANGE.
void Select(HWND dialog, int id, int index, std::source_location where = std::source_location::current());
// Selects the item whose text is text; a test failure when none has it.
void SelectText(HWND dialog, int id, const std::string& text,
                std::source_location where = std::source_location::current());
int ItemCount(HWND dialog, int id);
std::string ItemText(HWND dialog, int id, int index);
std::vector<std::string> Items(HWND dialog, int id);

bool IsEnabled(HWND dialog, int id);
bool IsVisible(HWND dialog, int id);
// The focused window of window's thread (any thread), or null.
HWND FocusOf(HWND window);
// Makes the window's top-level window the foreground one, as a user's
// click on it would, unless it is already. All Wine processes of a test run
// share one desktop, so another test's window may have taken the
// foreground (and with it this thread's focus); the input functions call
// this first. False, with a test failure, when it cannot be activated.
bool Activate(HWND window, std::source_location where = std::source_location::current());
// Moves the focus to the control as the dialog manager does (WM_NEXTDLGCTL).
void Focus(HWND dialog, int id, std::source_location where = std::source_location::current());

// Rectangles: on the screen, in the parent's client coordinates, and the
// client rectangle (origin 0, 0).
RECT ScreenRect(HWND window);
RECT RectInParent(HWND window);
RECT ClientRect(HWND window);
POINT Centre(const RECT& rect);

// The control, or null with a test failure naming what was missing.
HWND ControlOrFail(HWND dialog, int id, std::source_location where = std::source_location::current());
// Null with a test failure unless a user could act on the control now.
HWND ReachableControl(HWND dialog, int id, const char* action,
                      std::source_location where = std::source_location::current());
bool IsReachable(HWND window, const char* action, std::source_location where = std::source_location::current());

}  // namespace uikit
