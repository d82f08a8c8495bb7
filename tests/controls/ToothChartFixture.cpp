/*
 * Hosts a tooth chart in a dialog and logs what it tells its owner. ToothChartHost opens the
 * dialog, puts the chart where the placeholder was and routes its notifications there;
 * ChartOwnerDialog turns each into a ChartNote. Bind must come before Tooth and OutlineCentre,
 * which read the definition the chart has in use and its drawn outlines.
 */
#include "ToothChartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "support/Translator.h"
#include "uikit/UiKit.h"

LRESULT ChartOwnerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kChartMessage) {
    // Marks and set are copied now, since the chart may have moved on by the time a test looks.
    // Without a chart the mask is 0.
    ChartNote note{wParam, lParam, chart ? chart->GetMarkedTeethMask() : 0, {}};
    if (chart && chart->m_teethSet) note.setThen = *chart->m_teethSet;
    notes.push_back(note);
    return 0;
  }
  return TestDialog::WindowProc(message, wParam, lParam);
}

BOOL ChartOwnerDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Handled here without reaching TestDialog, so this click is missing from m_notifications.
  if (LOWORD(wParam) == kOptionsButtonId && HIWORD(wParam) == BN_CLICKED && chart) {
    RECT button;
    ::GetWindowRect(GetDlgItem(kOptionsButtonId), &button);
    chart->ShowOptionsMenu(button.right, button.top, true, true, true, true);
    return TRUE;
  }
  return TestDialog::OnCommand(wParam, lParam);
}

std::vector<ChartNote> ChartOwnerDialog::Of(WPARAM code) const {
  std::vector<ChartNote> found;
  for (const ChartNote& note : notes) {
    if (note.code == code) found.push_back(note);
  }
  return found;
}

std::vector<ChartNote> ChartOwnerDialog::Told() const {
  std::vector<ChartNote> found;
  for (const ChartNote& note : notes) {
    if (note.code != kMouseMoved) found.push_back(note);
  }
  return found;
}

const TeethDefinitionSet& BinTeethDefinitions() {
  static const TeethDefinitionSet loaded = [] {
    TeethDefinitionSet set;
    // The path is relative to the current folder. A failed load fails the test that asked first;
    // later callers get the same set without another attempt.
    EXPECT_TRUE(set.LoadFromFile("Bin\\KSP_TeethDefinition.TDF")) << GetLastErrorText().GetString();
    return set;
  }();
  return loaded;
}

void RouteChartNotifications(CKCTRLPToothSelectionControl& chart, CWnd* owner) {
  chart.m_owner = owner;
  chart.m_mouseMovedNotify = {kChartMessage, kMouseMoved};
  chart.m_markingFinishedNotify = {kChartMessage, kMarkingFinished};
  chart.m_selectionChangedNotify = {kChartMessage, kSelectionChanged};
  chart.m_rightButtonDownNotify = {kChartMessage, kRightButtonDown};
  chart.m_leftButtonDownNotify = {kChartMessage, kLeftButtonDown};
  chart.m_doubleClickedNotify = {kChartMessage, kDoubleClicked};
}

ToothChartHost::ToothChartHost(std::unique_ptr<CKCTRLPToothSelectionControl> chart, short cx, short cy, int left,
                               int top)
    : dialogTemplate("Tooth chart", cx, cy), definitions(BinTeethDefinitions()), m_chart(std::move(chart)) {
  if (!m_chart) m_chart = std::make_unique<CKCTRLPToothSelectionControl>();
  // With the default 340 by 150 the placeholder is 326 by 118 and ends at 125, 5 units above the
  // button; both end at 333 on the right.
  dialogTemplate.Add(DialogTemplate::kStatic, "", kChartPlaceholderId, 7, 7, short(cx - 14), short(cy - 32),
                     SS_BLACKFRAME);
  dialogTemplate.Add(DialogTemplate::kButton, "Options", kOptionsButtonId, short(cx - 57), short(cy - 20), 50, 14,
                     BS_PUSHBUTTON | WS_TABSTOP);
  EXPECT_TRUE(dialog.Open(dialogTemplate, left, top));
  // Set only after Open, so WindowProc and OnCommand must cope with a null chart while the dialog
  // is being made.
  dialog.chart = m_chart.get();
  HWND placeholder = dialog.GetDlgItem(kChartPlaceholderId);
  const RECT place = uikit::RectInParent(placeholder);
  ShowWindow(placeholder, SW_HIDE);
  EXPECT_TRUE(m_chart->Create(WS_VISIBLE, place, &dialog, kChartPlaceholderId + 100));
  m_chart->m_background.m_mode = CKSPBackground::kModeColor;
  m_chart->m_background.SetColor(RGB(0xE8, 0xE4, 0xD8));
  RouteChartNotifications(*m_chart, &dialog);
}

ToothChartHost::~ToothChartHost() {
  // The chart's window goes first, while its owner still exists. The members follow in reverse
  // order of declaration, so the chart object also goes before the set and definitions it was
  // given.
  if (m_chart->GetSafeHwnd()) m_chart->DestroyWindow();
  dialog.DestroyWindow();
}

void ToothChartHost::Bind(std::uint32_t chartType, bool permanent) {
  set = TeethSet(chartType, 0, 0, 0, 0);
  m_chart->SetTeethDefinitionSet(&definitions);
  m_chart->SetTeethSet(&set, true);
  if (!permanent) m_chart->ShowDeciduousTeeth(false);
  Settle();
}

TeethDefinitionTooth& ToothChartHost::Tooth(std::uint32_t index) {
  TeethDefinition* shown = m_chart->GetDefinitionInUse();
  for (TeethDefinitionTooth& tooth : shown->m_teeth) {
    if (tooth.m_index == index) return tooth;
  }
  ADD_FAILURE() << "no record of tooth " << index;
  // Lets the caller go on after the failure; the definition must hold at least one tooth.
  return shown->m_teeth.front();
}

POINT ToothChartHost::OutlineCentre(std::uint32_t index) {
  const CKSPVectorObject& outline = Tooth(index).m_outline;
  // The first point replaces these limits; untouched, they leave left above right, which marks an
  // outline without points.
  LONG left = LONG_MAX, top = LONG_MAX, right = LONG_MIN, bottom = LONG_MIN;
  for (int e = 0; e < outline.GetEntryCount(); ++e) {
    const CKSPVectorObjectEntry* polygon = outline.GetEntry(e);
    for (int p = 0; p < polygon->GetPlacedPointCount(); ++p) {
      const POINT point = polygon->GetPlacedPoints()[p];
      left = std::min(left, point.x);
      right = std::max(right, point.x);
      top = std::min(top, point.y);
      bottom = std::max(bottom, point.y);
    }
  }
  if (left > right) {
    ADD_FAILURE() << "tooth " << index << " has not been drawn";
    return uikit::Centre(Tooth(index).m_outlineCell);
  }
  // The middle of the bounding box: x from 10 to 30 and y from 40 to 80 give (20, 60).
  return {(left + right) / 2, (top + bottom) / 2};
}

void ToothChartHost::Settle() {
  uikit::Settle(*m_chart);
  m_chart->UpdateWindow();
}
