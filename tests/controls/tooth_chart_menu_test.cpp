// The tooth chart's options menu, opened from the dialog's options button,
// in normal and in mark-only mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "ToothChartFixture.h"
#include "uikit/UiKit.h"

namespace {

using uikit::Prompts;

// The one is widened to 64 bits before the shift, so indexes up to 63 work; {5, 20} gives
// 0x100020. Repeating an index changes nothing.
std::uint64_t Bits(std::initializer_list<int> indexes) {
  std::uint64_t mask = 0;
  for (int i : indexes) mask |= std::uint64_t{1} << i;
  return mask;
}

// The ids of the menu's items in order, 0 for separators.
std::vector<UINT> Ids(const PopupMenuRecord& menu) {
  std::vector<UINT> ids;
  for (const MenuItemRecord& item : menu.items) ids.push_back(item.separator ? 0 : item.id);
  return ids;
}

// Both ends are included: Range(10, 12) is 10, 11, 12. A first id above the last gives an empty
// list.
std::vector<UINT> Range(UINT first, UINT last) {
  std::vector<UINT> ids;
  for (UINT id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// Flattens the parts in order, so an expected menu can be written as runs of ids with {0} for a
// separator between them.
std::vector<UINT> Join(std::initializer_list<std::vector<UINT>> parts) {
  std::vector<UINT> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<UINT> Checked(const PopupMenuRecord& menu) {
  std::vector<UINT> ids;
  for (const MenuItemRecord& item : menu.items) {
    if (item.Checked()) ids.push_back(item.id);
  }
  return ids;
}

// Separators are passed over first, so that their state can't add an id to the list.
std::vector<UINT> Greyed(const PopupMenuRecord& menu) {
  std::vector<UINT> ids;
  for (const MenuItemRecord& item : menu.items) {
    if (!item.separator && !item.Enabled()) ids.push_back(item.id);
  }
  return ids;
}

// A missing item and an item without text both give an empty string, so a comparison with a real
// text fails in either case.
std::string TextOf(const PopupMenuRecord& menu, UINT id) {
  const MenuItemRecord* item = uikit::FindMenuItem(menu.items, id);
  return item ? item->text.GetString() : "";
}

// Opens the menu through the options button and dismisses it.
PopupMenuRecord OpenMenu(ToothChartHost& host) {
  // The answer has to be queued before the click, because the menu is opened and answered while
  // the click is being handled. The recorder must also stay alive until its menus have been read.
  Prompts prompts;
  prompts.DismissNextMenu();
  uikit::Click(host.dialog, kOptionsButtonId);
  // An ASSERT can't be used in a function that returns a value, so a wrong count is reported here
  // and an empty record is returned in its place.
  EXPECT_EQ(prompts.Menus().size(), 1u);
  return prompts.Menus().empty() ? PopupMenuRecord{} : prompts.Menus()[0];
}

// Works like OpenMenu but picks an item, then settles the host so that the caller looks at the
// state after the choice has been handled.
void Choose(ToothChartHost& host, UINT id) {
  Prompts prompts;
  prompts.ChooseNextMenu(id);
  uikit::Click(host.dialog, kOptionsButtonId);
  host.Settle();
}

const std::vector<UINT> kGroupIds = Range(102, 110);
const std::vector<UINT> kTypeIds = Range(1, 6);
// Starts with the separator that parts it from the chart types, and holds a second one between the
// permanent numberings (10 to 12) and the deciduous ones (20 to 23).
const std::vector<UINT> kNumberingIds = Join({{0}, Range(10, 12), {0}, Range(20, 23)});

}  // namespace

TEST(ToothChartMenu, ListsTheItemsOfTheChartAndChecksTheCurrentOnes) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  PopupMenuRecord menu = OpenMenu(host);
  EXPECT_EQ(menu.owner, host.Chart().GetSafeHwnd());
  RECT button;
  GetWindowRect(host.dialog.GetDlgItem(kOptionsButtonId), &button);
  EXPECT_EQ(menu.at.x, button.right);
  EXPECT_EQ(menu.at.y, button.top);
  // Tooth items have the id 200 plus the tooth's index, so the 32 permanent teeth take 200 to 231.
  // The deciduous teeth count from 300 in the same way.
  EXPECT_EQ(Ids(menu), Join({{101}, kGroupIds, {0}, Range(200, 231), {0, 111, 0}, kTypeIds, kNumberingIds}));
  EXPECT_EQ(Checked(menu), (std::vector<UINT>{1, 10, 20}));
  EXPECT_TRUE(Greyed(menu).empty());
  // Id 204 is the tooth with index 4, which Universal numbering shows as 5.
  EXPECT_EQ(TextOf(menu, 204), "Select 5");
  EXPECT_EQ(TextOf(menu, 101), "&Clear Selections");

  // Deciduous teeth in British and Palmer numbering.
  host.set.permanentNumbering = ToothNumberingBritish;
  host.set.deciduousNumbering = ToothNumberingPalmer;
  host.Chart().ShowDeciduousTeeth(false);
  menu = OpenMenu(host);
  EXPECT_EQ(Ids(menu), Join({{101}, kGroupIds, {0}, Range(300, 319), {0, 111, 0}, kTypeIds, kNumberingIds}));
  // The checks follow the changes above: 2 for the human deciduous chart, 12 for British permanent
  // and 23 for Palmer deciduous numbering.
  EXPECT_EQ(Checked(menu), (std::vector<UINT>{2, 12, 23}));
  EXPECT_EQ(TextOf(menu, 300), "Select 1-E");

  // Veterinary: the numbering items greyed with Universal checked; the gaps
  // of the feline chart offer no item.
  host.Chart().SetChartType(TeethChartFeline);
  // The chart was left showing deciduous teeth; this brings back the permanent ones, whose ids
  // start at 200.
  host.Chart().m_permanentShown = 1;
  menu = OpenMenu(host);
  std::vector<UINT> feline = Range(200, 231);
  // The gaps are the teeth with indexes 19 and 28, hence ids 219 and 228.
  std::erase(feline, 219u);
  std::erase(feline, 228u);
  EXPECT_EQ(Ids(menu), Join({{101}, kGroupIds, {0}, feline, {0, 111, 0}, kTypeIds, kNumberingIds}));
  EXPECT_EQ(Checked(menu), (std::vector<UINT>{4, 10, 20}));
  EXPECT_EQ(Greyed(menu), Join({Range(10, 12), Range(20, 23)}));
  EXPECT_EQ(TextOf(menu, 200), "Select 109");
  host.Settle();
  uikit::SaveScreen(host.dialog, "feline");
}

TEST(ToothChartMenu, OffersOnlyTheChartTypesAllowedAndTranslatesEveryItem) {
  ToothChartHost host;
  host.Bind(TeethChartCanine, true);
  // The table is keyed by the untranslated text with its %s and & still in it, so the tooth's
  // number is filled in after the translation. It is in place before the menu is opened.
  TranslationTable german({{"Select %s", "Waehle %s"}, {"Done Selecting", "Fertig"}, {"&Canine Tooth Control", "&Hund"}});
  CKCTRLPToothSelectionControl& chart = host.Chart();
  // Drops items 1 and 2, the two human charts, and leaves 3 to 6.
  chart.m_offerHumanTypes = 0;
  PopupMenuRecord menu = OpenMenu(host);
  EXPECT_EQ(Ids(menu), Join({{101}, kGroupIds, {0}, Range(200, 231), {0, 111, 0}, Range(3, 6), kNumberingIds}));
  EXPECT_EQ(TextOf(menu, 200), "Waehle 109/10");
  EXPECT_EQ(TextOf(menu, 111), "Fertig");
  EXPECT_EQ(TextOf(menu, 5), "&Hund");
  host.Settle();
  uikit::SaveScreen(host.dialog, "translated");

  chart.m_chartTypeLock = 1;
  chart.m_markOnly = 1;  // nothing to clear in the set
  menu = OpenMenu(host);
  // The lock removes the type items and mark-only removes item 101, but the separators around the
  // types stay, which is why two stand side by side after 111.
  EXPECT_EQ(Ids(menu), Join({kGroupIds, {0}, Range(200, 231), {0, 111, 0, 0}, Range(10, 12), {0}, Range(20, 23)}));

  // Without a bound set there is no menu at all.
  chart.SetTeethSet(nullptr, false);
  // No answer is queued, as the click should open nothing.
  Prompts none;
  uikit::Click(host.dialog, kOptionsButtonId);
  EXPECT_TRUE(none.Menus().empty());
}

TEST(ToothChartMenu, ChoicesChangeTheSetAndTellTheOwner) {
  struct Choice {
    UINT id;
    std::uint64_t selectedAfter;  // starting from tooth 20 alone
    std::uint64_t secondAfter;
  };
  // Group items add their teeth and single-tooth items toggle. From tooth 20 alone, 104 gives
  // 0xFF0000FF with bit 20 kept, 0xFF1000FF, whereas 220 turns bit 20 off and leaves 0. The second
  // set ends up with just the teeth of the choice: bit 20 for item 220, although the main set lost
  // it.
  const Choice choices[] = {
      {101, 0, 0},
      {102, 0xFFFFFFFF, 0xFFFFFFFF},
      {103, 0x00FFFF00 | Bits({20}), 0x00FFFF00},
      {104, 0xFF0000FF | Bits({20}), 0xFF0000FF},
      {105, 0x0000FFFF | Bits({20}), 0x0000FFFF},
      {106, 0xFFFF0000, 0xFFFF0000},
      {107, 0x000000FF | Bits({20}), 0x000000FF},
      {108, 0x0000FF00 | Bits({20}), 0x0000FF00},
      {109, 0x00FF0000, 0x00FF0000},
      {110, 0xFF000000 | Bits({20}), 0xFF000000},
      {205, Bits({5, 20}), Bits({5})},
      {220, 0, Bits({20})},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.id);
    ToothChartHost host;
    host.Bind(TeethChartHuman, true);
    host.set.permanentMask = Bits({20});
    // The second set begins with teeth of both dentitions, so the checks below show that its old
    // contents are wiped and not merged.
    TeethSet second(TeethChartHuman, 0, Bits({3}), 0, Bits({1}));
    host.Chart().m_secondSet = &second;
    Choose(host, c.id);
    EXPECT_EQ(host.set.permanentMask, c.selectedAfter);
    EXPECT_EQ(second.permanentMask, c.secondAfter);
    EXPECT_EQ(second.deciduousMask, 0u);
    const std::vector<ChartNote> told = host.dialog.Told();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].code, kMarkingFinished);
    EXPECT_EQ(told[1].code, kSelectionChanged);
    // setThen is the set as it was when the owner was told. A menu choice has already changed it
    // by then, whereas a mouse release in the selection chart reports first and changes the set
    // afterwards.
    EXPECT_EQ(told[0].setThen.permanentMask, c.selectedAfter) << "told after the change";
    EXPECT_EQ(host.Chart().GetMarkedTeethMask(), 0u);
    if (c.id == 104) uikit::SaveScreen(host.dialog, "right_side_selected");
  }
}

TEST(ToothChartMenu, MarkOnlyMarksTeethForTheOwnerAndLeavesTheSetAlone) {
  struct Choice {
    UINT id;
    std::uint64_t marks;
  };
  const Choice choices[] = {
      {102, 0xFFFFFFFF}, {103, 0x00FFFF00}, {104, 0xFF0000FF}, {105, 0x0000FFFF},
      {106, 0xFFFF0000}, {108, 0x0000FF00}, {230, Bits({30})},
  };
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  chart.m_markOnly = 1;
  // Applying on release is switched on as well, to show that mark-only wins over it.
  chart.m_applyOnRelease = 1;
  host.set.permanentMask = Bits({1, 2});
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.id);
    host.dialog.Forget();
    Choose(host, c.id);
    const std::vector<ChartNote> told = host.dialog.Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, kMarkingFinished);
    EXPECT_EQ(told[0].marks, c.marks) << "read while the notification was sent";
    EXPECT_EQ(chart.GetMarkedTeethMask(), c.marks) << "quadrant marking replaces every mark";
    EXPECT_EQ(host.set.permanentMask, Bits({1, 2}));
  }
  host.dialog.Forget();
  // The last choice in the table left tooth 30 marked and the set still holds 1 and 2, so the
  // union is 1, 2 and 30. Putting another choice last would change this result.
  Choose(host, 111);  // Done Selecting: the selection joins the marks
  EXPECT_EQ(chart.GetMarkedTeethMask(), Bits({1, 2, 30}));
  ASSERT_EQ(host.dialog.Told().size(), 2u);
  EXPECT_EQ(host.dialog.Told()[0].marks, Bits({1, 2, 30}));

  // Marks by the mouse, and the selection operations, change nothing either.
  host.dialog.Forget();
  uikit::Drag(chart, host.OutlineCentre(5), host.OutlineCentre(7));
  ASSERT_EQ(host.dialog.Of(kMarkingFinished).size(), 1u);
  EXPECT_EQ(host.dialog.Of(kMarkingFinished)[0].marks, Bits({5, 6, 7}));
  EXPECT_TRUE(host.dialog.Of(kSelectionChanged).empty());
  // Both operations would alter the selection in the normal mode; here the set has to come through
  // them unchanged.
  chart.SelectMarkedTeeth();
  chart.ToggleMarkedTeeth();
  EXPECT_EQ(host.set.permanentMask, Bits({1, 2}));
  host.Settle();
  uikit::SaveScreen(host.dialog, "marked_for_the_owner");
}

TEST(ToothChartMenu, DoneSelectingHandsTheOwnerTheCurrentSelection) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, false);
  // The teeth-selection dialog's pair.
  host.Chart().m_markingFinishedNotify = {kChartMessage, kMarkingFinished};
  host.set.deciduousMask = Bits({0, 4, 19});
  Choose(host, 111);
  ASSERT_FALSE(host.dialog.Of(kMarkingFinished).empty());
  // Nothing was marked beforehand, so the marks handed over are the selected deciduous teeth
  // themselves.
  EXPECT_EQ(host.dialog.Of(kMarkingFinished)[0].marks, Bits({0, 4, 19}));
  EXPECT_EQ(host.dialog.Of(kSelectionChanged).size(), 1u);
  uikit::SaveScreen(host.dialog, "done");
}

TEST(ToothChartMenu, SwitchesChartTypeDentitionAndNumbering) {
  ToothChartHost host(nullptr, 340, 150, 560, 420);
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  // Mark-only keeps the selection and the marks apart, so the group choice below adds marks
  // without changing the teeth just selected for the picture.
  chart.m_markOnly = 1;
  struct Step {
    UINT id;
    const char* name;
    std::uint32_t chartType;
    bool permanent;
  };
  const Step steps[] = {
      {2, "human_deciduous", TeethChartHuman, false}, {3, "veterinary", TeethChartVeterinary, true},
      {4, "feline", TeethChartFeline, true},          {5, "canine", TeethChartCanine, true},
      {6, "equine", TeethChartEquine, true},          {1, "human_adult", TeethChartHuman, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Choose(host, step.id);
    EXPECT_EQ(chart.m_chartType, step.chartType);
    EXPECT_EQ(host.set.chartType, step.chartType);
    EXPECT_EQ(chart.IsPermanentDentition(), step.permanent);
    // With a lock of 1 the menu has no type items, as tested above; the next step needs them to be
    // there.
    EXPECT_EQ(chart.m_chartTypeLock, 0u);
    // A tooth takes two columns and the midline one: 16 * 2 + 1 = 33 for permanent teeth, 10 * 2 +
    // 1 = 21 for deciduous ones.
    const int columns = step.permanent ? 33 : 21;
    const RECT client = uikit::ClientRect(chart);
    EXPECT_EQ(chart.GetLayout().cell, std::min(int(client.right) / columns, int(client.bottom) / 12));
    // For the picture: a few teeth selected, the patient's upper left marked.
    host.set.permanentMask = Bits({0, 1, 2, 28, 29});
    host.set.deciduousMask = Bits({0, 1, 15});
    Choose(host, 108);
    EXPECT_NE(chart.GetMarkedTeethMask(), 0u);
    uikit::SaveScreen(host.dialog, std::string(step.name) + "_marked");
  }
  // The numbering choices come after the loop because its last step returns to the human chart; a
  // veterinary chart such as the feline one greys these items.
  Choose(host, 11);
  EXPECT_EQ(host.set.permanentNumbering, ToothNumberingInternational);
  Choose(host, 22);
  EXPECT_EQ(host.set.deciduousNumbering, ToothNumberingBritish);
  Choose(host, 23);
  EXPECT_EQ(host.set.deciduousNumbering, ToothNumberingPalmer);
  Choose(host, 10);
  EXPECT_EQ(host.set.permanentNumbering, ToothNumberingUniversal);
}
