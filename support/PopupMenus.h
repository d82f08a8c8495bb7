// The one seam that every pop-up menu of the module goes through: shown
// with TrackPopupMenu, or handed to an installed handler that answers with
// a command as the user's choice would, so that a test can pick a command
// without a menu ever showing (TrackPopupMenu blocks until one is chosen).
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "framework/CString.h"

struct MenuItemRecord {
  UINT id = 0;  // 0 for separators and submenus
  CString text;
  UINT state = 0;  // MFS_GRAYED, MFS_CHECKED, MFS_DEFAULT, as GetMenuItemInfo gives them
  bool separator = false;
  std::vector<MenuItemRecord> items;  // of a submenu

  bool Enabled() const { return !(state & MFS_GRAYED); }
  bool Checked() const { return (state & MFS_CHECKED) != 0; }
};

struct PopupMenuRecord {
  HWND owner = nullptr;
  UINT flags = 0;
  POINT at{};
  std::vector<MenuItemRecord> items;
};

// Gives the chosen command, or 0 for none (the menu dismissed).
using PopupMenuHandler = std::function<UINT(const PopupMenuRecord&)>;

// TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr), or the installed
// handler. With TPM_RETURNCMD the chosen command (0 for none); without it
// the command goes to the owner as WM_COMMAND and the result is nonzero
// when one was chosen. The owner gets WM_INITMENUPOPUP first, as from the
// real menu, unless TPM_NONOTIFY.
UINT TrackPopupMenuCommand(HMENU menu, UINT flags, int x, int y, HWND owner);
// Installs a handler (empty: show real menus again); returns the previous one.
PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler);
bool HasPopupMenuHandler();
// The items of a menu, submenus included.
std::vector<MenuItemRecord> ReadMenuItems(HMENU menu);
