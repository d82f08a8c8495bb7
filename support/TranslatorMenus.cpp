/*
 * Walks a menu by position, reads each item's text, writes back its translation and, on request,
 * goes down into submenus; a separate routine empties a menu.
 */
#include <array>
#include <cstring>

#include "support/StringUtilities.h"
#include "support/Translator.h"

namespace {

const int kMenuTextSize = 256;

}  // namespace

void TranslateMenuTree(HMENU menu, bool recurse) {
  if (!IsTranslationActive() || menu == nullptr) return;
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    std::array<char, kMenuTextSize> text{};
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    item.dwTypeData = text.data();
    item.cch = kMenuTextSize;  // the terminator included: 255 characters
    if (!GetMenuItemInfoA(menu, position, TRUE, &item)) continue;
    text.back() = '\0';
    if (text[0] == '\0') continue;  // separators and items without text
    // Translate gets a tab as the two characters backslash and t, and the next call turns them
    // back into a tab, so the shortcut column of an item survives.
    CString prepared = ReplaceAll(text.data(), "\t", "\\t");
    CString translated = ReplaceAll(Translate(prepared), "\\t", "\t");
    std::array<char, kMenuTextSize> result{};
    std::strncpy(result.data(), translated, kMenuTextSize - 1);
    MENUITEMINFOA update{};
    update.cbSize = sizeof update;
    update.fMask = MIIM_STRING;
    update.dwTypeData = result.data();
    SetMenuItemInfoA(menu, position, TRUE, &update);
    if (recurse && item.hSubMenu != nullptr) TranslateMenuTree(item.hSubMenu, true);
  }
}

void DeleteAllMenuItems(HMENU menu) {
  if (menu == nullptr) return;
  while (GetMenuItemCount(menu) > 0) {
    // Deleting shifts the remaining items down, so position 0 is the next one each time; a failed
    // delete leaves the count unchanged and would loop forever without the break.
    if (!DeleteMenu(menu, 0, MF_BYPOSITION)) break;
  }
}
