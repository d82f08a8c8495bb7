/*
 * Checks a button strip's geometry and bookkeeping without creating a window. The layout functions
 * work from the kinds of the items, the metrics and the room available: the desired size comes
 * first and is then handed to the positions. The item list is filled in two steps, a slot that
 * supplies the control id and then the button appended with it, while separators take an item but
 * no slot.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/ButtonStripItems.h"
#include "controls/ButtonStripLayout.h"
#include "controls/KCTRLPButton.h"

namespace {

constexpr bool B = false;  // a button
constexpr bool S = true;   // a separator

using Corner = std::pair<long, long>;

// POINT has no equality operator, so the points are turned into pairs that can be compared and put
// in braces.
std::vector<Corner> Corners(const std::vector<POINT>& points) {
  std::vector<Corner> corners;
  for (const POINT& p : points) corners.emplace_back(p.x, p.y);
  return corners;
}

// Only the direction in which lines wrap is given room: the width for rows, the height for
// columns. Each item has a position, separators included.
struct FlowCase {
  const char* name;
  ButtonStripKinds items;
  bool vertical;
  SIZE available;
  SIZE size;
  std::vector<Corner> positions;  // in a client of that size
};

// Buttons 40 x 30, separators 10, wrap spacing 2: rows are 30 high and
// 40 wide per button, columns 40 wide and 30 high per button.
TEST(ButtonStripLayout, ItemsFlowAndWrapFromTheHandleSide) {
  // In the second case two buttons take 80 of 100 and a third would need 120, so it wraps. The
  // height is 30 + 2 + 30 = 62 and the first row starts at 32. In the columns case 30 + 10 + 30 =
  // 70 fits into 75, the fourth item wraps, and the width becomes 40 + 2 + 40 = 82.
  const std::vector<FlowCase> cases = {
      {"one row", {B, S, B}, true, {200, 0}, {90, 30}, {{0, 0}, {40, 0}, {50, 0}}},
      {"second row above the first", {B, B, B}, true, {100, 0}, {80, 62}, {{0, 32}, {40, 32}, {0, 0}}},
      {"separator on the wrap takes no room",
       {B, B, S, B},
       true,
       {85, 0},
       {80, 62},
       {{0, 32}, {40, 32}, {0, 0}, {0, 0}}},
      {"separator at the very end adds no row", {B, B, S}, true, {85, 0}, {80, 30}, {{0, 0}, {40, 0}, {0, -32}}},
      {"exact fit does not wrap", {B, B}, true, {80, 0}, {80, 30}, {{0, 0}, {40, 0}}},
      {"columns wrap leftwards", {B, S, B, B}, false, {0, 75}, {82, 70}, {{42, 0}, {42, 30}, {42, 40}, {0, 0}}},
      {"a line too short for one button still holds it", {B, B}, true, {-50, 0}, {40, 62}, {{0, 32}, {0, 0}}},
      {"an empty strip is one button high", {}, true, {200, 0}, {0, 30}, {}},
  };
  ButtonStripMetrics metrics;
  metrics.button = {40, 30};
  metrics.separatorSize = 10;
  metrics.wrapSpacing = 2;
  for (const auto& c : cases) {
    metrics.vertical = c.vertical;
    const SIZE size = ButtonStripDesiredSize(c.items, metrics, c.available);
    EXPECT_EQ(size.cx, c.size.cx) << c.name;
    EXPECT_EQ(size.cy, c.size.cy) << c.name;
    // The size just calculated goes in again because the first line lies at its far edge: with a
    // height of 62, the first row is at 62 - 30 = 32.
    EXPECT_EQ(Corners(ButtonStripPositions(c.items, metrics, c.available, size)), c.positions) << c.name;
  }
}

TEST(ButtonStripItems, SlotsSeparatorsAndLookups) {
  ButtonStripItems items;
  // The buttons have no windows; the list is only asked to give back the same addresses.
  CKCTRLPButton first, second, third;
  EXPECT_FALSE(items.AppendSeparator()) << "no separator first";

  auto* slot = items.TakeSlot();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->controlId, 1684u);
  items.AppendButton(&first, 7, slot);
  EXPECT_TRUE(items.AppendSeparator());
  EXPECT_FALSE(items.AppendSeparator()) << "no two separators in a row";
  items.AppendButton(&second, 7, items.TakeSlot());
  items.AppendButton(&third, 9, items.TakeSlot());
  EXPECT_EQ(items.GetCount(), 4);
  EXPECT_EQ(items.Kinds(), (ButtonStripKinds{B, S, B, B}));

  EXPECT_EQ(items.FindButton(7), &second) << "the later of two buttons with one command id";
  EXPECT_EQ(items.FindButton(9), &third);
  // A separator is in the list at this point, so a lookup that compared its empty command would
  // find it.
  EXPECT_EQ(items.FindButton(0), nullptr) << "separators carry no command";
  ASSERT_NE(items.FindByControlId(1686), nullptr);
  // The slots run 1684, 1685, 1686, so the third button has the last of these although a separator
  // stands between the buttons.
  EXPECT_EQ(items.FindByControlId(1686)->button, &third);
  EXPECT_EQ(items.FindByControlId(1687), nullptr);

  // A slot released after a failed add is the next one taken.
  auto* spare = items.TakeSlot();
  EXPECT_EQ(spare->controlId, 1687u);
  items.ReleaseSlot(spare);
  EXPECT_EQ(items.TakeSlot(), spare);
}

TEST(ButtonStripItems, SixtyFourItemsIncludingSeparatorsAtMost) {
  ButtonStripItems items;
  // Sized once, so the addresses handed to the list stay valid.
  std::vector<CKCTRLPButton> buttons(44);
  for (int i = 0; i < 44; ++i) {
    items.AppendButton(&buttons[i], 100 + i, items.TakeSlot());
    // 44 buttons and 20 separators reach the limit of 64 exactly.
    if (i < 20) EXPECT_TRUE(items.AppendSeparator());
  }
  EXPECT_EQ(items.GetCount(), 64);
  EXPECT_TRUE(items.IsFull());
  EXPECT_FALSE(items.AppendSeparator());
  EXPECT_NE(items.TakeSlot(), nullptr) << "slots remain; the item count is what refuses";

  // Freeing clears the use marks but leaves each slot its fixed id, counted up from 1684.
  items.FreeAllSlots();
  for (int i = 0; i < ButtonStripItems::kCapacity; ++i) {
    EXPECT_EQ(items.Slot(i).controlId, 1684u + i);
    EXPECT_EQ(items.Slot(i).inUse, 0u);
  }
}

}  // namespace
