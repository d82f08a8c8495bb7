// The tooth selection chart in a dialog, driven through the mouse as a user
// marks teeth on it.
#include <gtest/gtest.h>

#include <string>

#include "ToothChartFixture.h"
#include "uikit/UiKit.h"

namespace {

using uikit::ClickAt;
using uikit::Drag;

struct ChartCase {
  const char* name;
  std::uint32_t chartType;
  bool permanent;
};

constexpr ChartCase kChartCases[] = {
    {"human_adult", TeethChartHuman, true}, {"human_deciduous", TeethChartHuman, false},
    {"veterinary", TeethChartVeterinary, true}, {"feline", TeethChartFeline, true},
    {"canine", TeethChartCanine, true},     {"equine", TeethChartEquine, true},
};

std::uint64_t Bits(std::initializer_list<int> indexes) {
  std::uint64_t mask = 0;
  for (int i : indexes) mask |= std::uint64_t{1} << i;
  return mask;
}

// The real cursor goes there too: Wine ends hover tracking at once when the
// pointer is elsewhere.
void HoverAt(HWND window, POINT point) {
  uikit::MoveCursorTo(window, point);
  uikit::MoveTo(window, point);
}

// Rectangles are compared as text, so a failed check prints the coordinates of both.
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::uint64_t SelectedMask(const TeethSet& set, bool permanent) {
  return permanent ? set.permanentMask : set.deciduousMask;
}

// Some pixel of the cell that is not the background: the label's text.
bool HasInk(const uikit::Picture& picture, const RECT& cell, COLORREF background) {
  // Stops at the first pixel that differs from the background by more than 40. An empty cell has
  // no pixels and gives false, so a label without a cell fails the test too.
  for (int y = cell.top; y < cell.bottom; ++y) {
    for (int x = cell.left; x < cell.right; ++x) {
      if (!uikit::ColorNear(picture.At(x, y), background, 40)) return true;
    }
  }
  return false;
}

}  // namespace

TEST(ToothSelectionChart, AClickOnEachToothsOutlineMarksThatToothAndTogglesIt) {
  for (const ChartCase& c : kChartCases) {
    SCOPED_TRACE(c.name);
    ToothChartHost host;
    host.Bind(c.chartType, c.permanent);
    CKCTRLPToothSelectionControl& chart = host.Chart();
    // Without this flag a release would be reported but the set would stay as it is, and the
    // toggling below needs the set to change.
    chart.m_applyOnRelease = 1;
    ASSERT_EQ(chart.GetToothCount(), c.permanent ? 32u : 20u);
    // Collects the teeth that have an outline. Each is clicked once, so this is also the selection
    // expected at the end of the loop.
    std::uint64_t drawn = 0;
    for (std::uint32_t i = 0; i < chart.GetToothCount(); ++i) {
      if (host.Tooth(i).m_outline.IsEmpty()) continue;  // feline and equine gaps
      drawn |= Bits({int(i)});
      host.dialog.Forget();
      ClickAt(chart, host.OutlineCentre(i));
      const std::vector<ChartNote> finished = host.dialog.Of(kMarkingFinished);
      ASSERT_EQ(finished.size(), 1u) << "tooth " << i;
      EXPECT_EQ(finished[0].marks, Bits({int(i)})) << "tooth " << i;
      // The owner's snapshot lacks the tooth just clicked: when tooth 2 is reported the set still
      // holds 0 and 1. Exactly one of the two masks is in use, so their union serves both
      // dentitions.
      EXPECT_EQ(finished[0].setThen.permanentMask | finished[0].setThen.deciduousMask, drawn & ~Bits({int(i)}))
          << "the set changes after the owner was told";
      EXPECT_EQ(host.dialog.Of(kSelectionChanged).size(), 1u);
    }
    EXPECT_EQ(SelectedMask(host.set, c.permanent), drawn);
    EXPECT_EQ(chart.GetMarkedTeethMask(), 0u) << "marks end with the release";

    // A second click deselects; every other tooth stays selected for the picture.
    for (std::uint32_t i = 0; i < chart.GetToothCount(); i += 2) {
      if (!host.Tooth(i).m_outline.IsEmpty()) ClickAt(chart, host.OutlineCentre(i));
    }
    // The loop clicked the even indexes a second time. 0xAAAAAAAA has just the odd bits set, so
    // the odd teeth with an outline remain.
    EXPECT_EQ(SelectedMask(host.set, c.permanent), drawn & 0xAAAAAAAAull);
    host.Settle();
    uikit::SaveScreen(host.dialog, std::string(c.name) + "_odd_selected");
    const uikit::Picture picture = uikit::CaptureClient(chart);
    // Teeth 1 and 2 stand for the two states in the picture: odd and still selected, even and
    // deselected again.
    EXPECT_TRUE(uikit::PixelNear(picture, host.OutlineCentre(1), chart.m_selectedFill));
    EXPECT_TRUE(uikit::PixelNear(picture, host.OutlineCentre(2), chart.m_unselectedFill));
  }
}

TEST(ToothSelectionChart, LabelsFollowEveryNumberingSystemInsideTheirCells) {
  struct Numbering {
    const char* name;
    bool permanent;
    std::uint32_t system;
  };
  // The systems are numbered from 0 for each dentition; Palmer, number 3, is listed for the
  // deciduous teeth alone.
  const Numbering numberings[] = {
      {"universal_adult", true, 0},     {"international_adult", true, 1}, {"british_adult", true, 2},
      {"universal_deciduous", false, 0}, {"international_deciduous", false, 1}, {"british_deciduous", false, 2},
      {"palmer_deciduous", false, 3},
  };
  for (const Numbering& n : numberings) {
    SCOPED_TRACE(n.name);
    ToothChartHost host;
    host.Bind(TeethChartHuman, n.permanent);
    (n.permanent ? host.set.permanentNumbering : host.set.deciduousNumbering) = n.system;
    // The numbering was written straight into the set, past the chart, so the chart has to be told
    // to lay itself out anew before the picture is taken.
    host.Chart().InvalidateLayout();
    host.Settle();
    uikit::SaveScreen(host.dialog, n.name);
    const uikit::Picture picture = uikit::CaptureClient(host.Chart());
    for (std::uint32_t i = 0; i < host.Chart().GetToothCount(); ++i) {
      const RECT cell = host.Tooth(i).m_labelCell;
      EXPECT_TRUE(HasInk(picture, cell, RGB(0xE8, 0xE4, 0xD8))) << "label of tooth " << i;
    }
  }
}

TEST(ToothSelectionChart, ADragMarksEveryToothItCrossesAndSelectsThemAll) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  chart.m_applyOnRelease = 1;
  // A click on tooth 2 would toggle it off. A drag over several teeth selects them all, so 2 must
  // survive among 1 to 4.
  host.set.permanentMask = Bits({2});  // already selected: a drag never deselects it

  Drag(chart, host.OutlineCentre(1), host.OutlineCentre(4));
  std::vector<ChartNote> finished = host.dialog.Of(kMarkingFinished);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].marks, Bits({1, 2, 3, 4}));
  EXPECT_EQ(host.set.permanentMask, Bits({1, 2, 3, 4}));

  // Across both arches: the band touches the cells of both rows.
  host.dialog.Forget();
  // Tooth 14 lies in the upper row and tooth 16 at the right end of the lower one. The band
  // between them covers the columns of 14 and 15 above and of 17 and 16 below, so four teeth are
  // marked although the index range from 14 to 16 has three.
  Drag(chart, host.OutlineCentre(14), host.OutlineCentre(16));
  finished = host.dialog.Of(kMarkingFinished);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].marks, Bits({14, 15, 16, 17}));

  // Held down mid-drag the marks show; the picture keeps them.
  const POINT from = host.OutlineCentre(24);
  const POINT to = host.OutlineCentre(28);
  // The messages are posted one by one because Drag also releases the button, and the marks have
  // to be seen while it is still down.
  PostMessageA(chart, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  PostMessageA(chart, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  host.Settle();
  EXPECT_EQ(chart.GetMarkedTeethMask(), Bits({24, 25, 26, 27, 28}));
  const uikit::Picture picture = uikit::CaptureClient(chart);
  const RECT marked = host.Tooth(26).m_outlineCell;
  // One pixel in from the corner of the cell lies outside the tooth's outline, so it shows the
  // colour that fills a marked cell.
  EXPECT_TRUE(uikit::PixelNear(picture, {marked.left + 1, marked.top + 1}, chart.m_markedFill));
  uikit::SaveScreen(host.dialog, "dragging");
  // The release ends the drag begun above; otherwise the chart would still be marking when the
  // test closes it.
  PostMessageA(chart, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  host.Settle();
  EXPECT_EQ(chart.GetMarkedTeethMask(), 0u);
}

TEST(ToothSelectionChart, RegionsMarkTheirQuadrantsFromThePressPointWhereverTheDragGoes) {
  struct RegionCase {
    const char* name;
    // A pointer to a member of the layout, so the table can name each region once and the
    // rectangle is read from whichever layout the chart has at the time.
    CRect CKCTRLPToothSelectionControl::Layout::*region;
    std::uint64_t permanentMarks;
    std::uint64_t deciduousMarks;
  };
  using Layout = CKCTRLPToothSelectionControl::Layout;
  // The masks follow the quadrants, eight permanent teeth or five deciduous ones each. The right
  // side is the first and the last quadrant: bits 0 to 7 and 24 to 31 give 0xFF0000FF, bits 0 to 4
  // and 15 to 19 give 0xF801F. The upper midline marks the upper arch, the lower one the lower
  // arch.
  const RegionCase regions[] = {
      {"right", &Layout::rightRegion, 0xFF0000FFull, 0xF801Full},
      {"left", &Layout::leftRegion, 0x00FFFF00ull, 0x07FE0ull},
      {"centre", &Layout::centreRegion, 0xFFFFFFFFull, 0xFFFFFull},
      {"upper midline", &Layout::upperMidline, 0x0000FFFFull, 0x003FFull},
      {"lower midline", &Layout::lowerMidline, 0xFFFF0000ull, 0xFFC00ull},
  };
  for (bool permanent : {true, false}) {
    ToothChartHost host;
    host.Bind(TeethChartHuman, permanent);
    CKCTRLPToothSelectionControl& chart = host.Chart();
    chart.m_applyOnRelease = 1;
    for (const RegionCase& r : regions) {
      SCOPED_TRACE(std::string(r.name) + (permanent ? " adult" : " deciduous"));
      // The regions share one host, so the selection of the one before has to go; otherwise the
      // set would no longer equal the marks of this region alone.
      ClearTeethSetMasks(&host.set);
      host.dialog.Forget();
      // The layout is asked for on each pass and the region picked from it through the member
      // pointer.
      const RECT region = chart.GetLayout().*r.region;
      // Dragged far away (still inside the chart): the press point decides.
      Drag(chart, uikit::Centre(region), host.OutlineCentre(permanent ? 31 : 19));
      const std::vector<ChartNote> finished = host.dialog.Of(kMarkingFinished);
      ASSERT_EQ(finished.size(), 1u);
      const std::uint64_t expected = permanent ? r.permanentMarks : r.deciduousMarks;
      EXPECT_EQ(finished[0].marks, expected);
      EXPECT_EQ(SelectedMask(host.set, permanent), expected);
    }
    host.Settle();
    uikit::SaveScreen(host.dialog, permanent ? "lower_midline_adult" : "lower_midline_deciduous");
  }
}

TEST(ToothSelectionChart, DraggingOutsideTheChartClearsTheMarksAndReleasingThereTogglesNothing) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  chart.m_applyOnRelease = 1;
  host.set.permanentMask = Bits({5});
  const RECT client = uikit::ClientRect(chart);
  // The press on tooth 5 marks it, and leaving the chart clears that mark. If it were kept, the
  // release would toggle tooth 5 out of the set.
  Drag(chart, host.OutlineCentre(5), {client.right + 30, client.bottom / 2});
  const std::vector<ChartNote> finished = host.dialog.Of(kMarkingFinished);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].marks, 0u);
  EXPECT_EQ(host.set.permanentMask, Bits({5}));
  EXPECT_EQ(host.dialog.Of(kSelectionChanged).size(), 1u) << "an empty toggle still reports";
  host.Settle();
  uikit::SaveScreen(host.dialog, "released_outside");
}

TEST(ToothSelectionChart, WithoutApplyOnReleaseTheOwnerDecidesAndTheSetStays) {
  ToothChartHost host;
  host.Bind(TeethChartCanine, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  // m_applyOnRelease keeps its initial value here: the drag is marked and reported as usual, but
  // the set isn't touched and no change of selection is announced.
  Drag(chart, host.OutlineCentre(8), host.OutlineCentre(10));
  const std::vector<ChartNote> finished = host.dialog.Of(kMarkingFinished);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].marks, Bits({8, 9, 10}));
  EXPECT_EQ(host.set.permanentMask, 0u);
  EXPECT_TRUE(host.dialog.Of(kSelectionChanged).empty());
  host.Settle();
  uikit::SaveScreen(host.dialog, "nothing_applied");
}

TEST(ToothSelectionChart, HoverLightsTheToothOrRegionUnderTheMouseUntilItLeaves) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  // Reads the hover bit from the state kept by each tooth, so the result is known without a
  // repaint. The fixed 32 fits the adult chart bound above.
  const auto hovered = [&] {
    std::uint64_t mask = 0;
    for (std::uint32_t i = 0; i < 32; ++i) {
      if (host.Tooth(i).m_displayState & CKCTRLPToothSelectionControl::kHoverBit) mask |= Bits({int(i)});
    }
    return mask;
  };
  HoverAt(chart, host.OutlineCentre(6));
  EXPECT_EQ(hovered(), Bits({6}));
  HoverAt(chart, uikit::Centre(host.Tooth(20).m_labelCell));
  EXPECT_EQ(hovered(), Bits({20})) << "the label cell belongs to its tooth";
  host.Settle();
  const uikit::Picture picture = uikit::CaptureClient(chart);
  const RECT cell = host.Tooth(20).m_outlineCell;
  // As with marked teeth, a pixel just inside the corner of the cell shows the fill and not the
  // outline.
  EXPECT_TRUE(uikit::PixelNear(picture, {cell.left + 1, cell.top + 1}, chart.m_hoverFill));

  HoverAt(chart, uikit::Centre(chart.GetLayout().leftRegion));
  // A region lights every tooth that a press on it would mark: the patient's left side, bits 8 to
  // 23.
  EXPECT_EQ(hovered(), 0x00FFFF00ull);
  host.Settle();
  uikit::SaveScreen(host.dialog, "hover_left_side");
  // The leave message is sent directly, so the outcome doesn't depend on where the real pointer
  // is.
  SendMessageA(chart, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(hovered(), 0u);
}

TEST(ToothSelectionChart, TellsTheOwnerOfPressesMovesAndRightClicksWithScreenPoints) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  const POINT at = host.OutlineCentre(3);
  POINT screen = at;
  ClientToScreen(chart, &screen);
  // x in the high word, y in the low word.
  const LPARAM packed = LPARAM((UINT(screen.x) << 16) | (UINT(screen.y) & 0xFFFF));
  ClickAt(chart, at);
  uikit::RightClickAt(chart, at);
  ASSERT_FALSE(host.dialog.Of(kMouseMoved).empty());
  // Several moves may have been reported on the way, so the last one is compared.
  EXPECT_EQ(host.dialog.Of(kMouseMoved).back().lParam, packed);
  ASSERT_EQ(host.dialog.Of(kLeftButtonDown).size(), 1u);
  EXPECT_EQ(host.dialog.Of(kLeftButtonDown)[0].lParam, packed);
  ASSERT_EQ(host.dialog.Of(kRightButtonDown).size(), 1u);
  EXPECT_EQ(host.dialog.Of(kRightButtonDown)[0].lParam, packed);
  EXPECT_EQ(UnpackChartScreenPoint(packed).x, screen.x);
  uikit::SaveScreen(host.dialog, "tooth_4_pressed");

  // A pair whose message is 0 is not sent; without an owner nothing is.
  host.dialog.Forget();
  // Just this pair is switched off: the same click still reports the end of the marking.
  chart.m_leftButtonDownNotify.message = 0;
  ClickAt(chart, at);
  EXPECT_TRUE(host.dialog.Of(kLeftButtonDown).empty());
  EXPECT_EQ(host.dialog.Of(kMarkingFinished).size(), 1u);
  chart.m_owner = nullptr;
  host.dialog.Forget();
  ClickAt(chart, at);
  EXPECT_TRUE(host.dialog.notes.empty()) << "not even the moves";
}

TEST(ToothSelectionChart, TheGridFollowsTheDentitionAndShrinksToNothingInATinyWindow) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  const RECT client = uikit::ClientRect(chart);
  // The cell is a square, so the tighter direction decides: 33 columns (16 teeth of two columns
  // and the midline) or 12 rows.
  EXPECT_EQ(chart.GetLayout().cell, std::min(int(client.right) / 33, int(client.bottom) / 12));
  // Quadrant 1 from the left, quadrant 2 beyond the midline column, the
  // lower row from right to left.
  const int cell = chart.GetLayout().cell;
  const int left = chart.GetLayout().chart.left;
  EXPECT_EQ(host.Tooth(0).m_outlineCell.left, left);
  // Eight teeth of two columns and the midline column come first: 8 * 2 + 1 = 17. Tooth 16 starts
  // the lower row in the same column as tooth 15, 17 + 7 * 2 = 31, and the row runs back to tooth
  // 31 at column 0, eight cells further down.
  EXPECT_EQ(host.Tooth(8).m_outlineCell.left, left + 17 * cell);
  EXPECT_EQ(host.Tooth(16).m_outlineCell.left, left + 31 * cell);
  EXPECT_EQ(host.Tooth(31).m_outlineCell.left, left);
  EXPECT_EQ(host.Tooth(31).m_outlineCell.top, chart.GetLayout().chart.top + 8 * cell);

  chart.ShowDeciduousTeeth(true);
  EXPECT_EQ(chart.GetLayout().cell, std::min(int(client.right) / 21, int(client.bottom) / 12));
  EXPECT_EQ(chart.GetToothCount(), 20u);
  // Passing true locks the chart type as well, here to the value 2.
  EXPECT_EQ(chart.m_chartTypeLock, 2u);

  // Eleven pixels don't reach for 12 rows, so the integer division gives 0. Layout and painting
  // have to cope with a cell of no size.
  chart.MoveWindow(0, 0, 30, 11);
  EXPECT_EQ(chart.GetLayout().cell, 0);
  host.Settle();  // paints without a fault
}

TEST(ToothSelectionChart, WithoutDefinitionsOnlyTheFrameworkIsDrawnAndNothingMarks) {
  ToothChartHost host;
  CKCTRLPToothSelectionControl& chart = host.Chart();
  // The set is handed over directly and not through host.Bind, which leaves the chart without the
  // tooth definitions. A click and a long drag then find no tooth to mark.
  chart.SetTeethSet(&host.set, false);
  chart.m_applyOnRelease = 1;
  host.Settle();
  ClickAt(chart, uikit::Centre(uikit::ClientRect(chart)));
  Drag(chart, {5, 5}, {200, 100});
  EXPECT_EQ(chart.GetMarkedTeethMask(), 0u);
  EXPECT_EQ(host.set.permanentMask, 0u);
  uikit::SaveScreen(host.dialog, "no_definitions");
}

TEST(ToothSelectionChart, ASecondSetHoldsTheTeethOfTheLastChange) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  chart.m_applyOnRelease = 1;
  // Starts with tooth 30, which none of the gestures touches; its absence afterwards shows that
  // the second set is cleared before each change.
  TeethSet changed(TeethChartHuman, 0, Bits({30}), 0, 0);
  chart.m_secondSet = &changed;
  Drag(chart, host.OutlineCentre(1), host.OutlineCentre(3));
  EXPECT_EQ(changed.permanentMask, Bits({1, 2, 3}));
  // Tooth 2 was selected by the drag, so the click takes it out of the main set, while the second
  // set, cleared first, gets it switched on.
  ClickAt(chart, host.OutlineCentre(2));
  EXPECT_EQ(host.set.permanentMask, Bits({1, 3}));
  EXPECT_EQ(changed.permanentMask, Bits({2})) << "toggled on a cleared set";
  host.Settle();
  uikit::SaveScreen(host.dialog, "teeth_1_and_3");
}

TEST(ToothSelectionChart, ADisabledChartGreysItsOutlinesAndLabels) {
  ToothChartHost host;
  host.Bind(TeethChartFeline, true);
  host.set.permanentMask = Bits({0, 1, 2, 3});
  // There are no pixel checks here: the test leaves one picture of the disabled chart and one of
  // the same chart enabled again for comparison.
  host.Chart().EnableWindow(FALSE);
  host.Settle();
  uikit::SaveScreen(host.dialog, "disabled");
  host.Chart().EnableWindow(TRUE);
  host.Settle();
  uikit::SaveScreen(host.dialog, "enabled");
}

TEST(ToothSelectionChart, AHoverChangeRepaintsOnlyTheCellsOfTheTeethThatChanged) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  // Reports the bounding box of what is waiting to be painted, or zeros when nothing is. FALSE
  // asks for the box alone, without erasing the background.
  const auto updateBox = [&] {
    RECT box{};
    GetUpdateRect(chart, &box, FALSE);
    return Describe(box);
  };
  SendMessageA(chart, WM_MOUSELEAVE, 0, 0);  // whatever the real pointer lit
  // The chart has to be painted up to date first; an area left over from before would enlarge the
  // box measured next.
  host.Settle();
  // The move is sent, not posted, so the chart handles it at once and the box is read before a
  // paint message can empty it.
  SendMessageA(chart, WM_MOUSEMOVE, 0, MAKELPARAM(host.OutlineCentre(9).x, host.OutlineCentre(9).y));
  CRect tooth = host.Tooth(9).m_outlineCell;
  // A tooth's hover colour covers its outline and its label, so the expected box spans both cells.
  tooth.UnionRect(&tooth, &host.Tooth(9).m_labelCell);
  EXPECT_EQ(updateBox(), Describe(tooth));
  host.Settle();
  SendMessageA(chart, WM_MOUSEMOVE, 0, MAKELPARAM(host.OutlineCentre(10).x, host.OutlineCentre(10).y));
  CRect both = tooth;
  both.UnionRect(&both, &host.Tooth(10).m_labelCell);
  EXPECT_EQ(updateBox(), Describe(both)) << "the tooth left and the tooth entered";
  host.Settle();
  // One pixel further is still inside tooth 10, so the hover state is unchanged and no area may
  // become invalid.
  SendMessageA(chart, WM_MOUSEMOVE, 0, MAKELPARAM(host.OutlineCentre(10).x + 1, host.OutlineCentre(10).y));
  EXPECT_EQ(updateBox(), Describe(RECT{0, 0, 0, 0})) << "nothing changed";
  host.Settle();
  uikit::SaveScreen(host.dialog, "hover_tooth_11");
}

TEST(ToothSelectionChart, DrawToPutsTheWholeChartIntoTheGivenRectangle) {
  ToothChartHost host;
  host.Bind(TeethChartEquine, true);
  host.set.permanentMask = Bits({0, 31});
  CKCTRLPToothSelectionControl& chart = host.Chart();
  // Kept from the window's own layout, to be compared after the page has been drawn.
  const CRect before = host.Tooth(0).m_outlineCell;

  // A page of 400 x 200 pixels, the chart in (40, 20, 370, 140) of it.
  HDC screen = GetDC(nullptr);
  CDC page;
  page.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  // The bitmap is made to match the screen's context. A new memory context holds a one-pixel
  // monochrome bitmap, and one made to match that would have no colours.
  bitmap.Attach(CreateCompatibleBitmap(screen, 400, 200));
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = page.SelectObject(&bitmap);
  // A green that stands apart from the chart's fill, so any drawing outside the rectangle would
  // show.
  page.FillSolidRect(0, 0, 400, 200, RGB(0x10, 0x80, 0x10));
  chart.DrawTo(&page, 40, 20, 330, 120);
  const int cell = std::min(330 / 33, 120 / 12);
  // Both divisions give a cell of 10, and 33 cells fill the width of 330 exactly. The centring
  // offset is therefore 0 and tooth 0 starts at x = 40.
  EXPECT_EQ(host.Tooth(0).m_outlineCell.left, 40 + (330 - 33 * cell) / 2);
  const POINT inside = uikit::Centre(host.Tooth(0).m_outlineCell);
  EXPECT_TRUE(uikit::ColorNear(GetPixel(page, inside.x, inside.y), chart.m_selectedFill));
  // The two probes lie on either side of the rectangle: x = 20 is left of 40, and (385, 160) is
  // right of 370 and below 140.
  EXPECT_TRUE(uikit::ColorNear(GetPixel(page, 20, 100), RGB(0x10, 0x80, 0x10))) << "nothing outside";
  EXPECT_TRUE(uikit::ColorNear(GetPixel(page, 385, 160), RGB(0x10, 0x80, 0x10)));
  // The bitmap has to be out of the context before it is deleted, so the former one is selected
  // back while both still exist.
  page.SelectObject(old);

  // The window lays itself out again for its own next paint.
  host.Settle();
  // Drawing to the page moved the teeth's cells to page coordinates. A fresh layout has to bring
  // tooth 0 back to its place in the window.
  chart.InvalidateLayout();
  host.Settle();
  EXPECT_EQ(CRect(host.Tooth(0).m_outlineCell), before);
}

TEST(ToothSelectionChart, AMarkingIsAbandonedWhenAnotherWindowTakesTheMouse) {
  ToothChartHost host;
  host.Bind(TeethChartHuman, true);
  CKCTRLPToothSelectionControl& chart = host.Chart();
  chart.m_applyOnRelease = 1;
  const POINT from = host.OutlineCentre(1);
  const POINT to = host.OutlineCentre(3);
  SendMessageA(chart, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  SendMessageA(chart, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  EXPECT_EQ(chart.GetMarkedTeethMask(), Bits({1, 2, 3}));
  // Taking the capture for the dialog makes Windows tell the chart that it lost the mouse; the
  // chart drops its marks on that. Releasing it right away leaves no window holding the mouse.
  SetCapture(host.dialog);
  ReleaseCapture();
  EXPECT_EQ(chart.GetMarkedTeethMask(), 0u);
  // The button comes up after the marking was given up, so this late release must neither report
  // to the owner nor change the set.
  SendMessageA(chart, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  EXPECT_TRUE(host.dialog.Of(kMarkingFinished).empty());
  EXPECT_EQ(host.set.permanentMask, 0u);
  host.Settle();
  uikit::SaveScreen(host.dialog, "abandoned");
}
