// Commands of a window's menu bar, picked as a user would: the pop-ups on
// the way are opened (WM_INITMENU, WM_INITMENUPOPUP, so that the window
// updates the items' state first), the item must exist and be enabled, and
// then the command is posted (WM_COMMAND). Pop-up menus shown with
// TrackPopupMenuCommand are answered through a Prompts scope instead.
#pragma once

#include <windows.h>

#include <source_location>
#include <string>
#include <vector>

#include "support/PopupMenus.h"

namespace uikit {

// False, with a test failure, when a user could not pick it.
bool PickMenuCommand(HWND window, UINT command, std::source_location where = std::source_location::current());
// By the item texts on the way, e.g. {"File", "Open..."} (ampersands and
// what follows a tab ignored).
bool PickMenuPath(HWND window, const std::vector<std::string>& path,
                  std::source_location where = std::source_location::current());
// The window's menu bar as it is now (after the window updated it).
std::vector<MenuItemRecord> MenuBarItems(HWND window);

}  // namespace uikit
