/*
 * Checks how CCmdUI updates popup menu items: a target window is asked about one item at a time
 * and may grey, check or rename it, while an item without any handler is greyed only when the
 * caller asks for that.
 */
#include <gtest/gtest.h>

#include "framework/Afx.h"

namespace {

class Commands : public CWnd {
public:
  BOOL OnUpdateCommandUI(CCmdUI* item) override {
    switch (item->m_nID) {
      case 1: item->Enable(FALSE); return TRUE;
      case 2: item->SetCheck(1); item->SetText("Renamed"); return TRUE;
      default: return FALSE;
    }
  }
  // Id 3 has a handler but no update code above, so DoUpdate returns FALSE for it and yet leaves
  // it enabled, even with disabling requested.
  BOOL HasCommandHandler(UINT id) const override { return id == 3; }
};

TEST(CommandUI, TheWindowSetsItemStatesAndUnhandledItemsAreDisabledOnRequest) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  for (UINT id : {1u, 2u, 3u, 4u}) menu.AppendMenu(MF_STRING, id, "item");
  Commands target;
  CCmdUI item;
  item.m_pMenu = &menu;
  item.m_nIndexMax = menu.GetMenuItemCount();
  // Index and id must change together before DoUpdate. Ids start at 1, so update(2, TRUE) is about
  // id 3.
  auto update = [&](UINT index, BOOL disableIfNoHandler) {
    item.m_nIndex = index;
    item.m_nID = menu.GetMenuItemID(index);
    return item.DoUpdate(&target, disableIfNoHandler);
  };

  EXPECT_TRUE(update(0, FALSE));
  EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(update(1, FALSE));
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED) << "checked, not disabled";
  EXPECT_EQ(menu.GetMenuString(1, MF_BYPOSITION), "Renamed");
  EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_CHECKED) << "renaming keeps the check";

  EXPECT_FALSE(update(2, TRUE));
  EXPECT_FALSE(menu.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED) << "handled command stays enabled";
  EXPECT_FALSE(update(3, FALSE));
  EXPECT_FALSE(menu.GetMenuState(3, MF_BYPOSITION) & MF_GRAYED) << "left alone without the request";
  EXPECT_FALSE(update(3, TRUE));
  EXPECT_TRUE(menu.GetMenuState(3, MF_BYPOSITION) & MF_GRAYED);
}

}  // namespace
