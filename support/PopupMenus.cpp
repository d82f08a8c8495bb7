/*
 * Shows a popup menu, or hands a snapshot of its items to an installed handler and passes on the
 * command it picks in the way TrackPopupMenu would. The handler slot is guarded by handlerLock,
 * and the handler is called on a copy after the lock is released.
 */
#include "support/PopupMenus.h"

#include <mutex>
#include <utility>

namespace {

std::mutex handlerLock;
PopupMenuHandler installedHandler;

// Menus nest rarely; a loop of submenus must not recurse for ever.
constexpr int kMaxDepth = 8;

std::vector<MenuItemRecord> ReadItems(HMENU menu, int depth) {
  std::vector<MenuItemRecord> items;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text - 1;
    // An item that cannot be read is left out, so an index in the result can differ from the menu
    // position.
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    MenuItemRecord item;
    item.separator = (info.fType & MFT_SEPARATOR) != 0;
    // An entry that opens a submenu sends no command of its own, so its id is reported as 0.
    item.id = info.hSubMenu ? 0 : info.wID;
    item.state = info.fState;
    item.text = item.separator ? "" : text;
    // The top menu has depth 0. A submenu entry at depth 8 is still listed, but with no items
    // below it.
    if (info.hSubMenu && depth < kMaxDepth) item.items = ReadItems(info.hSubMenu, depth + 1);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

UINT TrackPopupMenuCommand(HMENU menu, UINT flags, int x, int y, HWND owner) {
  PopupMenuHandler handler;
  {
    std::lock_guard<std::mutex> hold(handlerLock);
    handler = installedHandler;
  }
  if (!handler) return static_cast<UINT>(::TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));

  // Sent before the items are read, so that the owner can enable, check or change them first and
  // the record shows the result.
  if (owner && !(flags & TPM_NONOTIFY)) SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  PopupMenuRecord record;
  record.owner = owner;
  record.flags = flags;
  record.at = POINT{x, y};
  record.items = ReadItems(menu, 0);
  UINT command = handler(record);
  // With TPM_RETURNCMD the command itself is the result and nothing is posted. Otherwise a choice
  // of 101 posts WM_COMMAND with 101 and returns 1, while 0 means that nothing was chosen.
  if (flags & TPM_RETURNCMD) return command;
  if (command && owner) PostMessageA(owner, WM_COMMAND, command, 0);
  return command != 0;
}

PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler) {
  std::lock_guard<std::mutex> hold(handlerLock);
  return std::exchange(installedHandler, std::move(handler));
}

bool HasPopupMenuHandler() {
  std::lock_guard<std::mutex> hold(handlerLock);
  return static_cast<bool>(installedHandler);
}

std::vector<MenuItemRecord> ReadMenuItems(HMENU menu) { return ReadItems(menu, 0); }
