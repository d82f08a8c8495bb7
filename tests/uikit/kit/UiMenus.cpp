/*
 * Finds a command in a window's menu bar by id or by item texts, sends the messages that opening
 * the menus would send, and posts the command. The search by id walks the whole tree first and
 * opens the pop-ups afterwards; the search by text opens each pop-up before reading it, so it also
 * finds items that the window adds on opening. Both end in PostCommand, which must come after the
 * opening, because the window may enable or grey items then.
 */
#include "uikit/kit/UiMenus.h"

#include <gtest/gtest.h>

#include "uikit/kit/UiPrompts.h"
#include "uikit/kit/UiWindows.h"

namespace uikit {
namespace {

// index is the pop-up's position in its parent menu, which WM_INITMENUPOPUP carries in its low
// word.
struct Step {
  HMENU popup;
  int index;
};

constexpr int kMaxDepth = 8;

// The pop-ups from the bar down to the item of the command.
bool PathTo(HMENU menu, UINT command, std::vector<Step>& path, int depth) {
  // Searches depth first. On success path holds just the pop-ups above the item, and stays empty
  // for a command directly on the bar; on failure it is as it was before the call.
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) {
      if (GetMenuItemID(menu, i) == command) return true;
      continue;
    }
    if (depth >= kMaxDepth) continue;
    path.push_back({sub, i});
    if (PathTo(sub, command, path, depth + 1)) return true;
    path.pop_back();
  }
  return false;
}

void OpenPopups(HWND window, HMENU bar, const std::vector<Step>& path) {
  // Sent, not posted, so that the window has updated its items before PostCommand reads their
  // state.
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  for (const Step& step : path) {
    SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(step.popup), MAKELPARAM(step.index, FALSE));
  }
}

// The command at the end of a path of texts, opening the pop-ups on the way.
UINT CommandAt(HWND window, HMENU bar, const std::vector<std::string>& path) {
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  HMENU menu = bar;
  for (size_t level = 0; level < path.size(); ++level) {
    // Counted after the pop-up was opened in the round before, so items added by the handler are
    // included.
    int count = GetMenuItemCount(menu);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
      char text[512] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (PlainMenuText(text) == PlainMenuText(path[level].c_str())) found = i;
    }
    if (found < 0) return 0;
    HMENU sub = GetSubMenu(menu, found);
    // The last text must name a command: an item that opens a pop-up gives 0, which callers take
    // as not found.
    if (level + 1 == path.size()) return sub ? 0 : GetMenuItemID(menu, found);
    if (!sub) return 0;
    SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(found, FALSE));
    menu = sub;
  }
  return 0;
}

bool PostCommand(HWND window, HMENU bar, UINT command, std::source_location where) {
  // If opening the menus removed the command, GetMenuState returns all bits set, so the test below
  // refuses that too.
  UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
  if (state & (MF_GRAYED | MF_DISABLED)) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: a user cannot pick menu command " << command << " of " << Describe(window) << ": it is greyed";
    return false;
  }
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return Settle(window, kTimeout, where);
}

}  // namespace

bool PickMenuCommand(HWND window, UINT command, std::source_location where) {
  HMENU bar = GetMenu(window);
  std::vector<Step> path;
  if (!bar || !PathTo(bar, command, path, 0)) {
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: the menu of " << Describe(window) << " has no command " << command;
    return false;
  }
  OpenPopups(window, bar, path);
  return PostCommand(window, bar, command, where);
}

bool PickMenuPath(HWND window, const std::vector<std::string>& path, std::source_location where) {
  HMENU bar = GetMenu(window);
  // A window without a menu bar and an empty path both end in the failure below.
  UINT command = bar && !path.empty() ? CommandAt(window, bar, path) : 0;
  if (!command) {
    std::string joined;
    for (const std::string& part : path) joined += (joined.empty() ? "" : " > ") + part;
    ADD_FAILURE_AT(where.file_name(), where.line())
        << "uikit: the menu of " << Describe(window) << " has no command at \"" << joined << "\"";
    return false;
  }
  return PostCommand(window, bar, command, where);
}

std::vector<MenuItemRecord> MenuBarItems(HWND window) {
  // Sends no opening messages, so the items show the state the window last gave them.
  HMENU bar = GetMenu(window);
  return bar ? ReadMenuItems(bar) : std::vector<MenuItemRecord>{};
}

}  // namespace uikit
