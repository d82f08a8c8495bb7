/*
 * Shows the stored progressions four at a time, as two rows of two slots with a chart, a name and
 * a description each. LoadProgressions reads the files of a folder, puts the recently used ones
 * first, sets the scroll range and fills the slots. The scroll position counts rows, and
 * RefreshSlots and ProgressionInSlot both turn it into a list index, so what is drawn and what a
 * click selects agree. The charts hold plain pointers into the loaded list and must be moved to
 * the empty progression before that list is freed. Attach has to run before the slots are styled
 * or laid out.
 */
#include "app/ProgressionSlots.h"

#include "app/ConfigurationTEETHDEF.h"
#include "app/AppSettings.h"
#include "app/DialogPlaceholders.h"
#include "controls/ControlStyling.h"
#include "framework/CWaitCursor.h"
#include "resources/SelectionResources.h"
#include "support/KSPMRUTracker.h"
#include "support/KSPPaths.h"
#include "support/MessageBoxes.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"

namespace {

// The three tables run in slot order: element k of each belongs to slot k, and SlotOfCommand
// returns the position in this one.
constexpr UINT kChartIds[ProgressionSlots::kSlotCount] = {IDC_SLOT0_CHART, IDC_SLOT1_CHART, IDC_SLOT2_CHART,
                                                          IDC_SLOT3_CHART};
constexpr UINT kNameIds[ProgressionSlots::kSlotCount] = {IDC_SLOT0_NAME, IDC_SLOT1_NAME, IDC_SLOT2_NAME, IDC_SLOT3_NAME};
constexpr UINT kDescriptionIds[ProgressionSlots::kSlotCount] = {IDC_SLOT0_DESCRIPTION, IDC_SLOT1_DESCRIPTION,
                                                                IDC_SLOT2_DESCRIPTION, IDC_SLOT3_DESCRIPTION};
// Row length times visible rows must equal the number of slots, here 2 times 2 for 4. The scroll
// position is multiplied by the row length, and a page moves by the visible rows.
constexpr int kRowLength = 2;
constexpr int kVisibleRows = 2;
constexpr int kLabelGap = 2;

void ShowControl(CWnd& control, bool show) {
  control.EnableWindow(show ? TRUE : FALSE);
  control.ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (show) control.Invalidate(TRUE);
}

CString DescribeProgression(const CKSPToothProgression& progression) {
  CString text = progression.m_description;
  text += "\n";
  // An empty progression ends after its own description and line break, without a count or a line
  // on dentition. The dentition lines below exclude each other, and none is added if the entries
  // name no teeth.
  if (progression.m_entries.GetSize() == 0) return text;
  text += FormatTranslated("Progression contains %lu entries",
                           static_cast<unsigned long>(progression.m_entries.GetSize()));
  if (progression.HasPromptedEntries()) text += "\n" + Translate("Progression contains prompted entries");
  if (progression.HasContinuousEntries()) text += "\n" + Translate("Progression contains continuous capture entries");
  const bool permanent = progression.HasPermanentTeeth();
  const bool deciduous = progression.HasDeciduousTeeth();
  if (permanent && deciduous) text += "\n" + Translate("Mixed dentition");
  else if (permanent) text += "\n" + Translate("Adult dentition specification only");
  else if (deciduous) text += "\n" + Translate("Deciduous dentition specification only");
  return text;
}

CString& ProgressionFolderOverride() {
  // A static inside a function is created on first use, so it exists whenever a scope or a load
  // asks for it. The result is a reference, which lets the scope below assign to it.
  static CString folder;
  return folder;
}

}  // namespace

// The old folder is saved in the initialiser list, before the body overwrites it, and the
// destructor puts it back. Nested scopes therefore work as long as they end in reverse order.
ProgressionFolderScope::ProgressionFolderScope(const char* folder) : m_previous(ProgressionFolderOverride()) {
  ProgressionFolderOverride() = folder;
}

ProgressionFolderScope::~ProgressionFolderScope() { ProgressionFolderOverride() = m_previous; }

void ProgressionSlotChart::OnLButtonDown(UINT flags, CPoint point) {
  m_pressed = true;
  CKCTRLPToothControl_HumanProgression::OnLButtonDown(flags, point);
}

void ProgressionSlotChart::OnLButtonUp(UINT flags, CPoint point) {
  // The press is read and cleared before the base class runs. A click counts when both press and
  // release fall on this chart; the parent then gets the same BN_CLICKED command a button would
  // send, which SlotOfCommand maps to a slot.
  const bool pressed = m_pressed;
  m_pressed = false;
  CKCTRLPToothControl_HumanProgression::OnLButtonUp(flags, point);
  CRect client;
  GetClientRect(&client);
  if (pressed && client.PtInRect(point) && GetParent())
    ::SendMessageA(GetParent(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

ProgressionSlots::ProgressionSlots() = default;

ProgressionSlots::~ProgressionSlots() = default;

void ProgressionSlots::Attach(CWnd* dialog) {
  m_scrollBar.SubclassDlgItem(IDC_PROGRESSION_SCROLL, dialog);
  for (int k = 0; k < kSlotCount; ++k) {
    ProgressionSlotChart& chart = m_charts[k];
    const UINT id = kChartIds[k];
    // The chart takes the place and the id of a placeholder control in the dialog, so commands
    // from the chart carry the id listed in kChartIds.
    CreateInPlaceOf(dialog, id, chart, [&](const CRect& rect) {
      return chart.Create(WS_CHILD | WS_VISIBLE, rect, dialog, id);
    });
    m_nameLabels[k].SubclassDlgItem(kNameIds[k], dialog);
    m_descriptionLabels[k].SubclassDlgItem(kDescriptionIds[k], dialog);
  }
}

void ProgressionSlots::InitSlots(UINT teethSpecies) {
  for (int k = 0; k < kSlotCount; ++k) {
    StyleHeadingStatic(&m_nameLabels[k], FALSE, TRUE);
    StyleLabelStatic(&m_descriptionLabels[k], FALSE, FALSE);
    InitSlotChart(&m_charts[k], teethSpecies);
  }
}

void ProgressionSlots::SetSlotSpecies(UINT teethSpecies) {
  for (ProgressionSlotChart& chart : m_charts) {
    // The stored layout belongs to the old species and is dropped. The redraw is skipped for a
    // chart without a window, so the species can be set before Attach.
    chart.m_chartType = teethSpecies;
    chart.InvalidateLayout();
    if (chart.GetSafeHwnd()) chart.Invalidate(TRUE);
  }
}

void ProgressionSlots::InitSlotChart(CKCTRLPToothControl_Progression* chart, UINT teethSpecies) {
  // Hover and marked colours equal the normal black on white, so a chart in a slot does not react
  // visibly to the mouse.
  chart->m_hoverFill = 0xFFFFFF;
  chart->m_hoverText = 0x000000;
  chart->m_markedFill = 0xFFFFFF;
  chart->m_markedText = 0x000000;
  chart->m_normalText = 0x000000;
  chart->m_background.SetColor(0xFFFFFF);
  chart->SetTeethDefinitionSet(&TheTeethDefinitionSet);
  // The shared empty progression stands in until a slot is filled, so the chart has something
  // valid to draw from the start.
  chart->SetProgression(&m_emptyProgression);
  chart->SetTeethSet(&TeethConfiguration.m_teethSet, true);
  chart->m_chartType = teethSpecies;
  chart->m_permanentShown = 1;
  chart->InvalidateLayout();
}

void ProgressionSlots::LoadProgressions(const char* folder, const std::vector<CString>& recent) {
  CWaitCursor wait;
  // The charts must not draw the progressions about to be freed, not even
  // behind the message box below.
  for (ProgressionSlotChart& chart : m_charts) chart.SetProgression(&m_emptyProgression);
  FreeProgressions();
  CString pattern;
  pattern.Format("*.%s", "Progression");
  CStringArray files;
  FindFiles(folder, pattern, &files, false, true);
  // The warning does not end the load. The steps below then run on an empty list and hide all the
  // slots.
  if (files.GetSize() == 0) {
    MessageBoxWarning(Translate("No Progressions Available"), "%s",
                      static_cast<const char*>(Translate(
                          "There are currently no progressions available.  Use the progressions editor to create new "
                          "progressions definitions before continuing.")));
  }
  for (int i = 0; i < files.GetSize(); ++i) {
    auto progression = std::make_unique<CKSPToothProgression>();
    // A file that fails to load is left out without a message, and its object is freed at the end
    // of this pass.
    if (progression->LoadFromFile(files[i])) m_progressions.push_back(std::move(progression));
  }
  SortProgressionsByRecentUse(recent);
  // The range comes before the refresh, because it also puts the scroll position back to 0, from
  // which RefreshSlots computes the first entry.
  SetUpScrollRange();
  RefreshSlots();
}

void ProgressionSlots::SortProgressionsByRecentUse(const std::vector<CString>& recent) {
  // The names are taken from the last to the first and each hit is moved to the front, so the
  // first name ends up first. Files A, B, C, D with recent C, A give A, B, C, D after the first
  // move and C, A, B, D after the second. Names without a loaded progression are skipped, and the
  // rest keep their order.
  for (auto entry = recent.rbegin(); entry != recent.rend(); ++entry) {
    const int index = FindProgressionByName(*entry);
    if (index < 0) continue;
    auto progression = std::move(m_progressions[static_cast<size_t>(index)]);
    m_progressions.erase(m_progressions.begin() + index);
    m_progressions.insert(m_progressions.begin(), std::move(progression));
  }
}

std::vector<CString> ProgressionSlots::RecentProgressions() {
  // Returns copies made under the lock, so the caller can sort by them without holding it.
  CKSPScopedLock lock(&SettingsLock());
  std::vector<CString> names;
  for (int i = 0; i < TheAppSettings.progressionMRU.GetCount(); ++i)
    names.push_back(TheAppSettings.progressionMRU.GetEntry(i));
  return names;
}

void ProgressionSlots::MarkRecentlyUsed(const char* name) {
  CKSPScopedLock lock(&SettingsLock());
  // This changes the stored list alone; the slots take up the new order at the next load.
  TheAppSettings.progressionMRU.Add(name);
}

void ProgressionSlots::LoadFromBinFolder() {
  const CString folder = ProgressionFolderOverride().IsEmpty() ? GetBinFolderPath() : ProgressionFolderOverride();
  LoadProgressions(folder, RecentProgressions());
}

int ProgressionSlots::FindProgressionByName(const char* name) const {
  for (size_t i = 0; i < m_progressions.size(); ++i) {
    if (m_progressions[i]->m_name.CompareNoCase(name) == 0) return static_cast<int>(i);
  }
  return -1;
}

// Makes every pointer obtained from ProgressionInSlot or given to a chart invalid, so the charts
// must have been switched to the empty progression before.
void ProgressionSlots::FreeProgressions() { m_progressions.clear(); }

void ProgressionSlots::SetUpScrollRange() {
  if (!m_scrollBar.GetSafeHwnd()) return;
  // Rounds up, so a half-filled last row counts. With 7 progressions there are 4 rows and the
  // highest position is 2; with 4 there are 2 rows and the highest is 0, so the bar is hidden.
  const int rows = (GetCount() + kRowLength - 1) / kRowLength;
  const int highest = rows - kVisibleRows;
  if (highest < 1) {
    m_scrollBar.EnableWindow(FALSE);
    m_scrollBar.ShowWindow(SW_HIDE);
  } else {
    m_scrollBar.SetScrollRange(0, highest, TRUE);
    m_scrollBar.EnableWindow(TRUE);
    m_scrollBar.ShowWindow(SW_SHOW);
  }
  m_scrollBar.SetScrollPos(0, TRUE);
  UpdateArrows();
}

void ProgressionSlots::RefreshSlots() {
  // At position 1 the first slot shows entry 2 and the last entry 5. Without a scroll bar window
  // the list starts at entry 0.
  const int first = kRowLength * (m_scrollBar.GetSafeHwnd() ? m_scrollBar.GetScrollPos() : 0);
  for (int k = 0; k < kSlotCount; ++k) FillSlot(&m_charts[k], &m_nameLabels[k], &m_descriptionLabels[k], first + k);
}

void ProgressionSlots::FillSlot(CKCTRLPToothControl_Progression* chart, CKCTRLPColorStatic* nameLabel,
                                CKCTRLPColorStatic* descriptionLabel, int index) {
  // Slots past the end of the list, as in a half-filled last row, are disabled and hidden. Their
  // chart goes back to the empty progression and keeps no pointer to the one it showed before.
  if (index < 0 || index >= GetCount()) {
    for (CWnd* control : {static_cast<CWnd*>(chart), static_cast<CWnd*>(nameLabel),
                          static_cast<CWnd*>(descriptionLabel)}) {
      control->EnableWindow(FALSE);
      control->ShowWindow(SW_HIDE);
    }
    chart->SetProgression(&m_emptyProgression);
    return;
  }
  ShowControl(*chart, true);
  ShowControl(*nameLabel, true);
  ShowControl(*descriptionLabel, true);
  CKSPToothProgression& progression = *m_progressions[static_cast<size_t>(index)];
  chart->SetProgression(&progression);
  // The chart is reused while scrolling, so the view is first set back to permanent teeth. A human
  // chart then changes to the deciduous ones if the progression has no others.
  chart->m_permanentShown = 1;
  if (!progression.HasPermanentTeeth() && progression.HasDeciduousTeeth() && chart->m_chartType == TeethChartHuman)
    chart->ShowDeciduousTeeth(false);
  chart->InvalidateLayout();
  chart->Invalidate(TRUE);
  nameLabel->SetText(progression.m_name);
  descriptionLabel->SetText(DescribeProgression(progression));
}

void ProgressionSlots::LayoutSlot(int slot, int left, int top, int right, int bottom) {
  const CRect description = ChildRect(m_descriptionLabels[slot].m_hWnd);
  const CRect name = ChildRect(m_nameLabels[slot].m_hWnd);
  // Placed from the bottom up: both labels keep their height and the chart gets what is left. With
  // top 0, bottom 200 and label heights 40 and 20, the description starts at 160, the name at 138
  // and the chart is 136 high.
  const int descriptionTop = bottom - description.Height();
  const int nameTop = descriptionTop - kLabelGap - name.Height();
  m_descriptionLabels[slot].SetWindowPos(nullptr, left, descriptionTop, right - left, description.Height(),
                                         SWP_NOZORDER);
  m_nameLabels[slot].SetWindowPos(nullptr, left, nameTop, right - left, name.Height(), SWP_NOZORDER);
  m_charts[slot].SetWindowPos(nullptr, left, top, right - left, nameTop - kLabelGap - top, SWP_NOZORDER);
}

int ProgressionSlots::SlotOfCommand(UINT id) {
  for (int k = 0; k < kSlotCount; ++k) {
    if (kChartIds[k] == id) return k;
  }
  return -1;
}

CKSPToothProgression* ProgressionSlots::ProgressionInSlot(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  const int position = m_scrollBar.GetSafeHwnd() ? m_scrollBar.GetScrollPos() : 0;
  // The same sum as in RefreshSlots, so the result is the progression drawn in that slot, or null
  // for a slot left empty. The list keeps ownership, and the pointer is good until the next load.
  const int index = kRowLength * position + slot;
  return index < GetCount() ? m_progressions[static_cast<size_t>(index)].get() : nullptr;
}

bool ProgressionSlots::Scroll(UINT code, int thumb) {
  int position = m_scrollBar.GetScrollPos();
  int low = 0;
  int highest = 0;
  ::GetScrollRange(m_scrollBar.m_hWnd, SB_CTL, &low, &highest);
  // The thumb value is used for the two thumb codes alone. The new position may lie outside the
  // range here, as SetPosition limits it; an unknown code returns false and changes nothing.
  switch (code) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= kVisibleRows; break;
    case SB_PAGEDOWN: position += kVisibleRows; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = highest; break;
    default: return false;
  }
  SetPosition(position);
  return true;
}

// One wheel message moves one row, however large its delta is; a delta of zero counts as down.
void ProgressionSlots::ScrollByWheel(int delta) { Scroll(delta <= 0 ? SB_LINEDOWN : SB_LINEUP, 0); }

void ProgressionSlots::SetPosition(int position) {
  int low = 0;
  int highest = 0;
  ::GetScrollRange(m_scrollBar.m_hWnd, SB_CTL, &low, &highest);
  // The upper limit is applied first and zero last, so the result is never negative. The bar is
  // set before the other two calls because both read the position back from it.
  if (position > highest) position = highest;
  if (position < 0) position = 0;
  m_scrollBar.SetScrollPos(position, TRUE);
  UpdateArrows();
  RefreshSlots();
}

void ProgressionSlots::UpdateArrows() {
  int low = 0;
  int highest = 0;
  ::GetScrollRange(m_scrollBar.m_hWnd, SB_CTL, &low, &highest);
  const int position = m_scrollBar.GetScrollPos();
  UINT arrows = ESB_ENABLE_BOTH;
  // Without a range both arrows are off. Otherwise the upper one is off at the first row and the
  // lower one at the last, so an arrow that is on can still move the list.
  if (highest < 1) arrows = ESB_DISABLE_BOTH;
  else if (position <= 0) arrows = ESB_DISABLE_UP;
  else if (position >= highest) arrows = ESB_DISABLE_DOWN;
  ::EnableScrollBar(m_scrollBar.m_hWnd, SB_CTL, arrows);
}
