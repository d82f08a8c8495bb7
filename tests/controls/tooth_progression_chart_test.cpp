// The tooth chart with a progression drawn over it, and the colours its
// entries take.
#include <gtest/gtest.h>

#include <memory>

#include "ToothChartFixture.h"
#include "controls/KCTRLPToothControl_Progression.h"
#include "uikit/UiKit.h"

namespace {

std::uint64_t Bits(std::initializer_list<int> indexes) {
  std::uint64_t mask = 0;
  for (int i : indexes) mask |= std::uint64_t{1} << i;
  return mask;
}

// Both dentitions go into one entry, so the same progression can be shown on the permanent and on
// the deciduous chart. The defaults give an entry with capture type 0 and no flags.
_KSPToothProgressionEntry Shot(std::uint64_t permanent, std::uint64_t deciduous, std::uint32_t captureType = 0,
                               std::uint32_t flags = 0) {
  _KSPToothProgressionEntry entry;
  entry.captureType = captureType;
  entry.flags = flags;
  entry.teeth = TeethSet(TeethChartHuman, 0, permanent, 0, deciduous);
  return entry;
}

// A bite-wing series: four shots by teeth, a prompted one, one without teeth.
CKSPToothProgression SampleProgression() {
  // The tests rely on the positions: entry 2 is the prompted one, entry 4 has no teeth, and entry
  // 3 has permanent teeth but no deciduous ones and is flagged as highlighted. That makes four
  // entries with permanent teeth (0, 1, 3, 5) and three with deciduous ones (0, 1, 5).
  CKSPToothProgression progression;
  progression.m_entries.Add(Shot(Bits({0, 1, 2}), Bits({0, 1})));
  progression.m_entries.Add(Shot(Bits({6, 7, 8, 9}), Bits({4, 5}), CaptureForGivenTeeth, EntryFlagAlwaysPrompt));
  progression.m_entries.Add(Shot(0, 0, CapturePromptForTeeth));
  progression.m_entries.Add(Shot(Bits({13, 14, 15}), 0, CaptureForGivenTeeth, EntryFlagHighlighted));
  progression.m_entries.Add(Shot(0, 0));
  progression.m_entries.Add(Shot(Bits({20, 21, 22, 23, 24}), Bits({12, 13})));
  return progression;
}

struct ProgressionHost {
  ProgressionHost() : host(std::make_unique<CKCTRLPToothControl_HumanProgression>()) {
    // The cast holds because the host was built with a progression chart one line above; with a
    // plain chart it would be undefined.
    chart = static_cast<CKCTRLPToothControl_Progression*>(&host.Chart());
    host.Bind(TeethChartHuman, true);
    // The entries are filled in before the chart is given the progression, so it never sees an
    // empty one.
    progression = SampleProgression();
    chart->SetProgression(&progression);
    host.Settle();
  }
  POINT MarkerCentre(std::uint32_t entry) { return uikit::Centre(chart->GetMarkerRect(entry)); }
  // Inside the marker's ellipse, left of its number.
  POINT MarkerFill(std::uint32_t entry) {
    // An eighth of the width in from the left edge, plus one: a marker from 40 to 72 gives x = 40
    // + 4 + 1 = 45. The number in the middle is avoided, so the pixel shows the fill colour alone.
    const RECT r = chart->GetMarkerRect(entry);
    return {r.left + (r.right - r.left) / 8 + 1, (r.top + r.bottom) / 2};
  }

  ToothChartHost host;
  CKCTRLPToothControl_Progression* chart = nullptr;
  CKSPToothProgression progression;
};

}  // namespace

TEST(ColorSequence, GroupsOfSixGetDarkerAndWrap) {
  // Sixteen colours make three groups, at full strength, three quarters and one half. Index 6 is
  // the first colour again at 3/4: 255 * 0.75 = 191.25, cut to 191, which is 0xBF in the red byte.
  CKIPColorSequence sequence(16);
  EXPECT_EQ(sequence.GetCount(), 16u);
  EXPECT_EQ(sequence.GetColor(0), COLORREF(0x0000FF));
  EXPECT_EQ(sequence.GetColor(5), COLORREF(0xC8C800));
  EXPECT_EQ(sequence.GetColor(6), COLORREF(0x0000BF)) << "3/4 of 255, cut toward zero";
  EXPECT_EQ(sequence.GetColor(7), COLORREF(0x009600));
  EXPECT_EQ(sequence.GetColor(12), COLORREF(0x00007F)) << "the third group at one half";
  // The index wraps at the count, so 16 comes back to 0.
  EXPECT_EQ(sequence.GetColor(16), sequence.GetColor(0));
  sequence.m_wrap = 0;
  sequence.m_fallback = 0x123456;
  EXPECT_EQ(sequence.GetColor(16), COLORREF(0x123456));
  // With wrapping off, the fallback is for indexes past the end; 15 is the last valid one and
  // keeps its own colour.
  EXPECT_EQ(sequence.GetColor(15), COLORREF(0x00407F));

  CKIPColorSequence seven(7);  // two groups: full and two thirds
  // Two thirds of 255 is 170, but the factor has no exact binary form, so one step either way is
  // accepted.
  EXPECT_NEAR(GetRValue(seven.GetColor(6)), 170, 1);
  EXPECT_EQ(seven.GetColor(7), seven.GetColor(0));
  // A count of 0 is replaced by the default of 16, so the sequence is never empty.
  CKIPColorSequence defaulted(0);
  EXPECT_EQ(defaulted.GetCount(), 16u);
  // 0x80 * 3 = 384 is limited to 255 in each channel and doesn't spill into the next one.
  EXPECT_EQ(ScaleColorChannels(0x808080, 3.0), COLORREF(0xFFFFFF));
}

TEST(ToothProgressionChart, DrawsAMarkerOverTheTeethOfEveryShotByTeeth) {
  ProgressionHost box;
  CKCTRLPToothControl_Progression& chart = *box.chart;
  uikit::SaveScreen(box.host.dialog, "shots");
  EXPECT_EQ(chart.GetMarkerCount(), 4) << "no marker for a prompted entry or one without teeth";
  EXPECT_TRUE(CRect(box.chart->GetMarkerRect(2)).IsRectEmpty());
  EXPECT_TRUE(CRect(box.chart->GetMarkerRect(4)).IsRectEmpty());

  // Centred over the union of the teeth's outline cells.
  const RECT first = box.host.Tooth(0).m_outlineCell;
  const RECT third = box.host.Tooth(2).m_outlineCell;
  const POINT centre = box.MarkerCentre(0);
  EXPECT_NEAR(centre.x, (first.left + third.right) / 2, 1);
  EXPECT_NEAR(centre.y, (first.top + first.bottom) / 2, 1);

  const uikit::Picture picture = uikit::CaptureClient(chart);
  EXPECT_TRUE(uikit::PixelNear(picture, box.MarkerFill(0), RGB(0xFF, 0xFF, 0xFF)));
  // A dot of the entry's colour on each of its teeth.
  EXPECT_TRUE(uikit::PixelNear(picture, uikit::Centre(box.host.Tooth(6).m_outlineCell),
                               chart.m_colorSequence.GetColor(1)));
  // The colour goes by the entry's index: entry 5 takes colour 5 even though entries 2 and 4 have
  // no marker. Skipped entries don't shift the colours of later ones.
  EXPECT_TRUE(uikit::PixelNear(picture, uikit::Centre(box.host.Tooth(20).m_outlineCell),
                               chart.m_colorSequence.GetColor(5)));

  // The deciduous chart draws the shots' deciduous teeth.
  chart.ShowDeciduousTeeth(false);
  box.host.Settle();
  uikit::SaveScreen(box.host.dialog, "shots_deciduous");
  // Entry 3 has no deciduous teeth, so its marker disappears and three remain.
  EXPECT_EQ(chart.GetMarkerCount(), 3);
  EXPECT_TRUE(CRect(box.chart->GetMarkerRect(3)).IsRectEmpty());
}

TEST(ToothProgressionChart, CurrentEntryModeAndHighlightRecolourTheMarkers) {
  ProgressionHost box;
  CKCTRLPToothControl_Progression& chart = *box.chart;
  // In this mode the sequence colours give way to two: one for the current entry and one for all
  // the others.
  chart.m_currentEntryMode = 1;
  chart.SetCurrentEntry(3);
  chart.SetMarkerHighlight(true);
  box.host.Settle();
  uikit::SaveScreen(box.host.dialog, "current_entry");
  const uikit::Picture picture = uikit::CaptureClient(chart);
  EXPECT_TRUE(uikit::PixelNear(picture, uikit::Centre(box.host.Tooth(13).m_outlineCell), chart.m_currentColor));
  EXPECT_TRUE(uikit::PixelNear(picture, uikit::Centre(box.host.Tooth(6).m_outlineCell), chart.m_otherColor));
  // Entry 3 is both the current and the flagged one. Being current colours the dots on its teeth,
  // while the flag turns the fill of its marker yellow.
  EXPECT_TRUE(uikit::PixelNear(picture, box.MarkerFill(3), RGB(0xFF, 0xFF, 0x00))) << "highlighted entry";
  EXPECT_TRUE(uikit::PixelNear(picture, box.MarkerFill(1), RGB(0xFF, 0xFF, 0xFF)));

  // With -1 no entry is current, so tooth 13 of entry 3 falls back to the colour of the others.
  chart.SetCurrentEntry(-1);  // none on top
  box.host.Settle();
  EXPECT_TRUE(uikit::PixelNear(uikit::CaptureClient(chart), uikit::Centre(box.host.Tooth(13).m_outlineCell),
                               chart.m_otherColor));
}

TEST(ToothProgressionChart, MarkersAreClickedAndDoubleClickedToPickEntries) {
  ProgressionHost box;
  CKCTRLPToothControl_Progression& chart = *box.chart;
  ChartOwnerDialog& owner = box.host.dialog;
  uikit::ClickAt(chart, box.MarkerCentre(3));
  ASSERT_EQ(owner.Of(kLeftButtonDown).size(), 1u);
  // Here lParam carries the index of the entry and not a packed screen point as on the plain
  // chart.
  EXPECT_EQ(owner.Of(kLeftButtonDown)[0].lParam, 3);
  EXPECT_TRUE(owner.Of(kMouseMoved).empty()) << "moves do nothing over a progression";
  EXPECT_TRUE(owner.Of(kMarkingFinished).empty());

  owner.Forget();
  // Three gestures that must pick nothing. The drag starts on marker 0 but ends on marker 5, and a
  // pick needs press and release on the same marker.
  uikit::Drag(chart, box.MarkerCentre(0), box.MarkerCentre(5));
  uikit::ClickAt(chart, box.host.OutlineCentre(30));
  uikit::RightClickAt(chart, box.MarkerCentre(0));
  EXPECT_TRUE(owner.Told().empty()) << "released off the pressed marker, or no marker, or the right button";

  uikit::DoubleClickAt(chart, box.MarkerCentre(5));
  ASSERT_EQ(owner.Of(kDoubleClicked).size(), 1u);
  EXPECT_EQ(owner.Of(kDoubleClicked)[0].lParam, 5);
  EXPECT_EQ(chart.GetMarkedTeethMask(), 0u);
  box.host.Settle();
  uikit::SaveScreen(box.host.dialog, "after_picks");
}

TEST(ToothProgressionChart, InToothSelectionModeClicksMarkTeeth) {
  ProgressionHost box;
  CKCTRLPToothControl_Progression& chart = *box.chart;
  // This hands the mouse back to the teeth: the same click on tooth 30 told the owner nothing in
  // the test above.
  chart.SetToothSelectionMode(true);
  chart.m_applyOnRelease = 1;
  uikit::ClickAt(chart, box.host.OutlineCentre(30));
  ASSERT_EQ(box.host.dialog.Of(kMarkingFinished).size(), 1u);
  EXPECT_EQ(box.host.dialog.Of(kMarkingFinished)[0].marks, Bits({30}));
  EXPECT_EQ(box.host.set.permanentMask, Bits({30}));
  box.host.dialog.Forget();
  // Marker 5 is still drawn there, but in this mode a double click on it no longer reports an
  // entry.
  uikit::DoubleClickAt(chart, box.MarkerCentre(5));
  EXPECT_TRUE(box.host.dialog.Of(kDoubleClicked).empty());
  box.host.Settle();
  uikit::SaveScreen(box.host.dialog, "tooth_31_selected");
}

TEST(ToothProgressionChart, WithoutAProgressionItIsThePlainChart) {
  // The progression chart is created without a call to SetProgression; it has to count no markers
  // and fill selected teeth like the plain chart.
  ToothChartHost host(std::make_unique<CKCTRLPToothControl_Progression>());
  auto& chart = static_cast<CKCTRLPToothControl_Progression&>(host.Chart());
  host.Bind(TeethChartCanine, true);
  host.set.permanentMask = Bits({3, 4});
  host.Settle();
  EXPECT_EQ(chart.GetMarkerCount(), 0);
  const uikit::Picture picture = uikit::CaptureClient(chart);
  EXPECT_TRUE(uikit::PixelNear(picture, host.OutlineCentre(3), chart.m_selectedFill));
  uikit::SaveScreen(host.dialog, "plain");
}
