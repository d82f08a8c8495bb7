/*
 * Reads and operates dialog controls by sending them window messages. The setters first pass
 * through ReachableControl, which reports a test failure at the given source location and yields
 * null when a user could not use the control; the readers skip that check. KindOf turns the window
 * class into the case that picks the right messages for items and selections. Where a control
 * stays silent about a selection set by message, Select sends the parent the notification a user's
 * click would have caused.
 */
#include "uikit/kit/UiControls.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "uikit/kit/UiWindows.h"

namespace uikit {
namespace {

enum class Kind { Other, Edit, Button, ListBox, ComboBox, ListView, Tab };

// The class name is compared without regard to case. A null window leaves the name empty and so
// counts as Other.
Kind KindOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  struct Known {
    const char* name;
    Kind kind;
  };
  static const Known known[] = {{"Edit", Kind::Edit},          {"Button", Kind::Button},
                                {"ListBox", Kind::ListBox},    {"ComboBox", Kind::ComboBox},
                                {WC_LISTVIEWA, Kind::ListView}, {WC_TABCONTROLA, Kind::Tab}};
  for (const Known& k : known) {
    if (lstrcmpiA(name, k.name) == 0) return k.kind;
  }
  return Kind::Other;
}

// LB_SETCURSEL and CB_SETCURSEL do not notify the parent, so its handler would not run without
// this. SendMessage returns after the handler has finished.
void NotifyParent(HWND control, WORD code) {
  SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
}

// Gives back the parent's answer, which Select needs to see whether a tab change is refused. The
// header may live on the stack because the send is synchronous.
LRESULT NotifyParentNm(HWND control, UINT code) {
  NMHDR header{};
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header.code = code;
  return SendMessageA(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Yields an empty string for an index the control rejects and for kinds without items.
std::string TextOfItem(HWND control, Kind kind, int index) {
  std::string text;
  switch (kind) {
    case Kind::ListBox:
    case Kind::ComboBox: {
      UINT lengthMessage = kind == Kind::ListBox ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
      UINT textMessage = kind == Kind::ListBox ? LB_GETTEXT : CB_GETLBTEXT;
      LRESULT length = SendMessageA(control, lengthMessage, index, 0);
      if (length < 0) return text;
      // The extra place is for the terminator the control writes; the copied count then trims it
      // off. "Dog" takes 4 characters and ends at 3.
      text.resize(static_cast<size_t>(length) + 1);
      LRESULT copied = SendMessageA(control, textMessage, index, reinterpret_cast<LPARAM>(text.data()));
      text.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
      return text;
    }
    case Kind::ListView: {
      // The text is read into a fixed buffer, so an item longer than 1023 characters comes back
      // cut.
      char buffer[1024] = {};
      LVITEMA item{};
      item.iSubItem = 0;
      item.pszText = buffer;
      item.cchTextMax = sizeof buffer;
      SendMessageA(control, LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
      return buffer;
    }
    case Kind::Tab: {
      char buffer[1024] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      item.cchTextMax = sizeof buffer;
      SendMessageA(control, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
      return buffer;
    }
    default:
      return text;
  }
}

}  // namespace

std::string Text(HWND window) {
  if (!window) return {};
  LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  // The size passed includes the terminator. WM_GETTEXTLENGTH may report more than the text holds,
  // so the copied count decides the final length.
  LRESULT copied = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

std::string Text(HWND dialog, int id) { return Text(Control(dialog, id)); }

void SetText(HWND dialog, int id, const std::string& text, std::source_location where) {
  HWND control = ReachableControl(dialog, id, "set the text of", where);
  if (control) SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int CheckState(HWND dialog, int id) {
  return static_cast<int>(SendMessageA(Control(dialog, id), BM_GETCHECK, 0, 0));
}

bool IsChecked(HWND dialog, int id) { return CheckState(dialog, id) == BST_CHECKED; }

void SetCheck(HWND dialog, int id, int state, std::source_location where) {
  HWND control = ReachableControl(dialog, id, "check", where);
  if (!control) return;
  // A three-state box needs up to two clicks; a radio button one.
  for (int clicks = 0; clicks < 3 && CheckState(dialog, id) != state; ++clicks) {
    // BM_CLICK makes the button notify its parent as a real click does, so the dialog's handlers
    // run; BM_SETCHECK would change the mark alone.
    SendMessageA(control, BM_CLICK, 0, 0);
  }
  // Reached with the wrong state when clicking cannot produce it: a two-state box asked for
  // BST_INDETERMINATE goes 1, 0, 1 from unchecked and fails here.
  if (CheckState(dialog, id) != state) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: clicking " << Describe(control) << " does not give check state " << state;
  }
}

// Gives -1 both when nothing is selected and when the control is missing or has no selection.
int Selection(HWND dialog, int id) {
  HWND control = Control(dialog, id);
  switch (KindOf(control)) {
    case Kind::ListBox:
      return static_cast<int>(SendMessageA(control, LB_GETCURSEL, 0, 0));
    case Kind::ComboBox:
      return static_cast<int>(SendMessageA(control, CB_GETCURSEL, 0, 0));
    case Kind::ListView:
      // Starting from -1 searches from the first item, so with several selected the lowest index
      // is returned.
      return static_cast<int>(SendMessageA(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    case Kind::Tab:
      return static_cast<int>(SendMessageA(control, TCM_GETCURSEL, 0, 0));
    default:
      return -1;
  }
}

void Select(HWND dialog, int id, int index, std::source_location where) {
  HWND control = ReachableControl(dialog, id, "select in", where);
  if (!control) return;
  Kind kind = KindOf(control);
  // Checked before anything is sent, since an index of -1 would clear a combo box. ItemCount gives
  // 0 for a control without items, so any index fails for it.
  if (index < 0 || index >= ItemCount(dialog, id)) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: " << Describe(control) << " has no item " << index << " (" << ItemCount(dialog, id) << " items)";
    return;
  }
  switch (kind) {
    case Kind::ListBox:
      // LB_SETCURSEL works for single-selection lists only. In the others, index -1 first
      // deselects every item, then the wanted one is selected and gets the caret.
      if (GetWindowLongPtrA(control, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        SendMessageA(control, LB_SETSEL, FALSE, -1);
        SendMessageA(control, LB_SETSEL, TRUE, index);
        SendMessageA(control, LB_SETCARETINDEX, index, FALSE);
      } else {
        SendMessageA(control, LB_SETCURSEL, index, 0);
      }
      NotifyParent(control, LBN_SELCHANGE);
      break;
    case Kind::ComboBox:
      SendMessageA(control, CB_SETCURSEL, index, 0);
      NotifyParent(control, CBN_SELCHANGE);
      break;
    case Kind::ListView: {
      LVITEMA item{};
      // The mask names the bits to change: index -1 clears them on all items, then the second send
      // sets them on one. The list view notifies its parent of these changes itself.
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = 0;
      SendMessageA(control, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageA(control, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
      SendMessageA(control, LVM_ENSUREVISIBLE, index, FALSE);
      break;
    }
    case Kind::Tab:
      // A parent may refuse the change, as it may refuse a user's click.
      if (NotifyParentNm(control, TCN_SELCHANGING) == 0) {
        // TCM_SETCURSEL sends neither tab notification, so both are sent by hand around it, in the
        // order a click gives.
        SendMessageA(control, TCM_SETCURSEL, index, 0);
        NotifyParentNm(control, TCN_SELCHANGE);
      }
      break;
    default:
      ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: no selection in " << Describe(control);
  }
}

// The match is exact, including case, and the first of equal items wins. On failure the message
// lists what the control holds.
void SelectText(HWND dialog, int id, const std::string& text, std::source_location where) {
  std::vector<std::string> items = Items(dialog, id);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) {
      Select(dialog, id, static_cast<int>(i), where);
      return;
    }
  }
  std::string listed;
  for (const std::string& item : items) listed += " \"" + item + "\"";
  ADD_FAILURE_AT(where.file_name(), where.line())
      << "uikit: no item \"" << text << "\" in " << Describe(Control(dialog, id)) << "; it holds" << listed;
}

int ItemCount(HWND dialog, int id) {
  HWND control = Control(dialog, id);
  switch (KindOf(control)) {
    case Kind::ListBox:
      return static_cast<int>(SendMessageA(control, LB_GETCOUNT, 0, 0));
    case Kind::ComboBox:
      return static_cast<int>(SendMessageA(control, CB_GETCOUNT, 0, 0));
    case Kind::ListView:
      return static_cast<int>(SendMessageA(control, LVM_GETITEMCOUNT, 0, 0));
    case Kind::Tab:
      return static_cast<int>(SendMessageA(control, TCM_GETITEMCOUNT, 0, 0));
    default:
      return 0;
  }
}

// The index is not checked here; a list or combo box that rejects it gives an empty string.
std::string ItemText(HWND dialog, int id, int index) {
  HWND control = Control(dialog, id);
  return TextOfItem(control, KindOf(control), index);
}

std::vector<std::string> Items(HWND dialog, int id) {
  std::vector<std::string> items;
  int count = ItemCount(dialog, id);
  for (int i = 0; i < count; ++i) items.push_back(ItemText(dialog, id, i));
  return items;
}

// Looks at the control's own state only: in a disabled dialog it can still be true, while
// IsReachable would refuse the control.
bool IsEnabled(HWND dialog, int id) {
  HWND control = Control(dialog, id);
  return control && IsWindowEnabled(control);
}

// IsWindowVisible also takes the parents into account, so a control in a hidden dialog counts as
// hidden.
bool IsVisible(HWND dialog, int id) {
  HWND control = Control(dialog, id);
  return control && IsWindowVisible(control);
}

// GetFocus would see the calling thread's focus only; this asks the thread that owns the window,
// so it works for worker windows too.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool Activate(HWND window, std::source_location where) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (!root) return false;
  if (GetForegroundWindow() == root) return true;
  // Windows may refuse or delay the switch, so the result is awaited rather than assumed.
  SetForegroundWindow(root);
  return WaitUntil([root] { return GetForegroundWindow() == root; }, Describe(root) + " is the foreground window",
                   kTimeout, where);
}

void Focus(HWND dialog, int id, std::source_location where) {
  HWND control = ReachableControl(dialog, id, "focus", where);
  if (!control || !Activate(dialog, where)) return;
  // With TRUE the first argument is the control's handle. The dialog moves the focus itself, which
  // also keeps its default button right and works from another thread, where SetFocus would not.
  SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT RectInParent(HWND window) {
  RECT rect = ScreenRect(window);
  HWND parent = GetParent(window);
  // For a pop-up window GetParent returns the owner, so the style is tested too; such a window
  // keeps screen coordinates.
  if (parent && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) {
    // The rectangle is mapped as two points, its corners, from the screen (null) to the parent's
    // client area.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  }
  return rect;
}

RECT ClientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

POINT Centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

HWND ControlOrFail(HWND dialog, int id, std::source_location where) {
  HWND control = Control(dialog, id);
  if (!control) {
    ADD_FAILURE_AT(where.file_name(), where.line()) << "uikit: no control " << id << " in " << Describe(dialog);
  }
  return control;
}

// A missing control is reported by ControlOrFail and never reaches the second check, so one call
// adds a single failure.
HWND ReachableControl(HWND dialog, int id, const char* action, std::source_location where) {
  HWND control = ControlOrFail(dialog, id, where);
  return control && IsReachable(control, action, where) ? control : nullptr;
}

// The tests run from existence to visibility to enabling, and the first that fails gives the
// reason.
bool IsReachable(HWND window, const char* action, std::source_location where) {
  const char* why = nullptr;
  if (!IsWindow(window)) {
    why = "it does not exist";
  } else if (!IsWindowVisible(window)) {
    why = "it is hidden";
  } else {
    // A disabled dialog (one under a modal box) disables what it holds.
    for (HWND w = window; w; w = (GetWindowLongPtrA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
      // The walk goes up through child windows and ends after the first window that is not a
      // child. For an enabled edit in a disabled dialog, the edit passes and the dialog gives "its
      // window is disabled".
      if (!IsWindowEnabled(w)) {
        why = w == window ? "it is disabled" : "its window is disabled";
        break;
      }
    }
  }
  if (why) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: a user cannot " << action << " " << Describe(window) << ": " << why;
  }
  return why == nullptr;
}

}  // namespace uikit
