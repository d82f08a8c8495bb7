/*
 * Offers both kinds of capture in one window: marking teeth on the chart picks a single image,
 * clicking one of four slots picks a progression. OnInitDialog copies the shared configuration
 * under the settings lock and binds the chart to the dialog's own copies. The chart's WM_USER
 * leads to OnTeethConfirmed and a slot's command to ChooseSlot; each fills the result members,
 * saves the check box and ends the dialog. OnDestroy then stores the dentition shown and releases
 * the progressions, so results must not depend on them.
 */
#include "app/SingleOrProgressionDlgEx.h"

#include "app/AppSettings.h"
#include "app/ConfigurationTEETHDEF.h"
#include "app/DialogPlaceholders.h"
#include "controls/ControlStyling.h"
#include "resources/ControlResources.h"
#include "resources/SelectionResources.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

namespace {

constexpr COLORREF kIconAreaColor = 0xC0C0C0;
// A COLORREF holds blue in its high byte, so this is a pale blue: red and green 0xC8, blue 0xE0.
constexpr COLORREF kChartBackground = 0xE0C8C8;
constexpr WPARAM kTeethConfirmed = 1;
constexpr int kMargin = 5;
constexpr int kChartGap = 10;
constexpr int kGridGap = 3;
constexpr double kChartHeightRatio = 0.2;

}  // namespace

CSingleOrProgressionDlgEx::CSingleOrProgressionDlgEx(CWnd* parent, UINT teethSpecies)
    : CKCTRLPDialog(IDD_SINGLE_OR_PROGRESSION_EX, parent), m_chartType(teethSpecies) {
  m_customBackground = TRUE;
}

CSingleOrProgressionDlgEx::~CSingleOrProgressionDlgEx() {
  if (m_hWnd) DestroyWindow();
}

BOOL CSingleOrProgressionDlgEx::OnInitDialog() {
  CKCTRLPDialog::OnInitDialog();
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_caption.SubclassDlgItem(IDC_SELECTION_CAPTION, this);
  m_showLayoutsCheck.SubclassDlgItem(IDC_SHOW_LAYOUTS, this);
  m_optionsButton.SubclassDlgItem(IDC_TOOTH_CHART_OPTIONS, this);
  CreateInPlaceOf(this, IDC_TEETH_CHART, m_chart, [&](const CRect& rect) {
    return m_chart.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_TEETH_CHART);
  });
  m_slots.Attach(this);
  TranslateWindowTree(this);

  StyleCaptionStatic(&m_caption, TRUE, TRUE);
  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kIconAreaColor, Translate("Cancels the current image acquisition."));
  StyleHelpButton(&m_optionsButton, IDB_TOOTH_CONTROL, kIconAreaColor,
                  Translate("Changes the characteristics of the tooth control."));
  m_optionsButton.SetWindowText(Translate("Tooth Control"));
  StyleCheckBox(&m_showLayoutsCheck);

  UINT permanentShown = 1;
  UINT showLayouts = 1;
  {
    // One lock covers all four reads, so they belong to the same state of the configuration. The
    // chart later works on the copies without the lock.
    CKSPScopedLock lock(&SettingsLock());
    m_chartTeeth = TeethConfiguration.m_teethSet;
    permanentShown = TeethConfiguration.m_permanentShown;
    showLayouts = TheAppSettings.showLayouts;
    m_teethDefinitions = TheTeethDefinitionSet;
  }
  // The numbering systems come from the configuration, but the teeth and species are the caller's:
  // these members replace whatever the configuration held.
  m_chartTeeth.permanentMask = m_permanentMask;
  m_chartTeeth.deciduousMask = m_deciduousMask;
  m_chartTeeth.chartType = m_chartType;

  m_chart.m_background.SetColor(kChartBackground);
  m_chart.SetTeethDefinitionSet(&m_teethDefinitions);
  m_chart.SetTeethSet(&m_chartTeeth, true);
  m_chart.m_permanentShown = 1;
  // The chart starts on permanent teeth and changes to deciduous ones only if they were shown last
  // and the chart is human. The type is tested after SetTeethSet has bound the set that carries
  // it.
  if (permanentShown == 0 && m_chart.m_chartType == TeethChartHuman) m_chart.ShowDeciduousTeeth(false);
  m_chart.m_owner = this;
  m_chart.m_markingFinishedNotify = {WM_USER, kTeethConfirmed};
  m_chart.SelectMarkedTeeth();

  m_slots.InitSlots(m_chartType);
  m_slots.LoadFromBinFolder();

  m_positions.Add(&m_caption, kAnchorRight | kAnchorTop, 0, kMargin, 0, nullptr, 0.0);
  m_positions.Add(&m_cancelButton, kAnchorRight | kAnchorBottom | kAnchorKeepSize, 0, kMargin, 0, nullptr, 0.0);
  m_positions.Add(&m_optionsButton, kAnchorLeft | kAnchorBottom | kAnchorKeepSize, 0, kMargin, 0, nullptr, 0.0);
  // The check box has two entries, one placing it right of the options button and one left of
  // Cancel, so it lies between the two.
  m_positions.Add(&m_showLayoutsCheck, kAnchorBottom | kAnchorRightOfRelative | kAnchorKeepSize, 0, kMargin, 0,
                  &m_optionsButton, 0.0);
  m_positions.Add(&m_showLayoutsCheck, kAnchorLeftOfRelative, 0, kMargin, 0, &m_cancelButton, 0.0);

  m_showLayoutsCheck.SetCheck(showLayouts ? BST_CHECKED : BST_UNCHECKED);
  FitWindowToMonitor(this, true);
  MoveWindowToTop(this);
  // Sizing the window may already have caused a layout through OnSize; this call covers the case
  // where the size did not change.
  Layout();
  return TRUE;
}

void CSingleOrProgressionDlgEx::OnDestroy() {
  // Without a chart window there is no dentition to read, and the stored one stays. This runs
  // after Cancel too.
  if (m_chart.GetSafeHwnd()) {
    CKSPScopedLock lock(&SettingsLock());
    TeethConfiguration.m_permanentShown = m_chart.IsPermanentDentition() ? 1 : 0;
  }
  // The charts are switched to the empty progression first, so that none still refers to a
  // progression when FreeProgressions runs.
  for (ProgressionSlotChart& chart : m_slots.m_charts) chart.SetProgression(&m_slots.m_emptyProgression);
  m_slots.FreeProgressions();
  CKCTRLPDialog::OnDestroy();
}

LRESULT CSingleOrProgressionDlgEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_USER is also DM_GETDEFID; only the chart's confirmation is ours.
  if (message == WM_USER && wParam == kTeethConfirmed) return OnTeethConfirmed(wParam);
  // The wheel scrolls the slots wherever the pointer is in the dialog, once the message arrives
  // here; it is not passed on.
  if (message == WM_MOUSEWHEEL) {
    m_slots.ScrollByWheel(GET_WHEEL_DELTA_WPARAM(wParam));
    return 0;
  }
  return CKCTRLPDialog::WindowProc(message, wParam, lParam);
}

BOOL CSingleOrProgressionDlgEx::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A negative result means that the id belongs to no slot. A slot's command counts whatever its
  // notification code; the options button below needs BN_CLICKED.
  const int slot = ProgressionSlots::SlotOfCommand(id);
  if (slot >= 0) {
    ChooseSlot(slot);
    return TRUE;
  }
  if (id == IDC_TOOTH_CHART_OPTIONS && HIWORD(wParam) == BN_CLICKED) {
    ShowToothChartOptions();
    return TRUE;
  }
  return CKCTRLPDialog::OnCommand(wParam, lParam);
}

void CSingleOrProgressionDlgEx::OnSize(UINT type, int cx, int cy) {
  CKCTRLPDialog::OnSize(type, cx, cy);
  Layout();
}

void CSingleOrProgressionDlgEx::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  // A false result ends the handling here; only a true one goes on to the base class.
  if (!m_slots.Scroll(code, static_cast<int>(position))) return;
  CKCTRLPDialog::OnVScroll(code, position, bar);
}

void CSingleOrProgressionDlgEx::OnOK() {}

// Only the dentition shown supplies teeth, so at least one mask is zero: teeth marked on a
// deciduous chart leave m_permanentMask at 0. With nothing marked the dialog stays open. The
// result 1 marks the message as handled in both cases.
LRESULT CSingleOrProgressionDlgEx::OnTeethConfirmed(WPARAM) {
  m_permanentMask = 0;
  m_deciduousMask = 0;
  if (m_chart.IsPermanentDentition()) m_permanentMask = m_chart.GetMarkedTeethMask();
  else m_deciduousMask = m_chart.GetMarkedTeethMask();
  m_chartType = m_chart.m_chartType;
  if (m_permanentMask == 0 && m_deciduousMask == 0) return 1;
  m_nCaptureChoice = 1;
  {
    CKSPScopedLock lock(&SettingsLock());
    TheAppSettings.showLayouts = m_showLayoutsCheck.GetCheck() == BST_CHECKED ? 1 : 0;
  }
  EndDialog(IDOK);
  return 1;
}

void CSingleOrProgressionDlgEx::ChooseSlot(int slot) {
  CKSPToothProgression* progression = m_slots.ProgressionInSlot(slot);
  // An empty slot gives null, and clicking it does nothing.
  if (!progression) return;
  // The name is kept in the dialog's own string because OnDestroy frees the progressions before
  // the caller reads it.
  m_strProgressionFile = progression->m_fileName;
  ProgressionSlots::MarkRecentlyUsed(progression->m_name);
  m_nCaptureChoice = 2;
  {
    CKSPScopedLock lock(&SettingsLock());
    TheAppSettings.showLayouts = m_showLayoutsCheck.GetCheck() == BST_CHECKED ? 1 : 0;
  }
  EndDialog(IDOK);
}

void CSingleOrProgressionDlgEx::ShowToothChartOptions() {
  CRect button;
  m_optionsButton.GetWindowRect(&button);
  m_chart.ShowOptionsMenu(button.right, button.top, true, true, true, true);
  {
    // Locked only after the menu call has returned, so other threads are not held up by it. The
    // chart's species and numbering are saved but not the masks, which belong to this image alone.
    CKSPScopedLock lock(&SettingsLock());
    TeethConfiguration.m_teethSet.chartType = m_chartTeeth.chartType;
    TeethConfiguration.m_teethSet.permanentNumbering = m_chartTeeth.permanentNumbering;
    TeethConfiguration.m_teethSet.deciduousNumbering = m_chartTeeth.deciduousNumbering;
  }
  m_optionsButton.Invalidate(TRUE);
  // The slots follow the species now set on the chart.
  m_slots.SetSlotSpecies(m_chartTeeth.chartType);
}

void CSingleOrProgressionDlgEx::Layout() {
  // WM_SIZE can arrive before OnInitDialog has created the controls; there is nothing to place
  // until all three exist.
  if (!m_cancelButton.GetSafeHwnd() || !m_chart.GetSafeHwnd() || !m_slots.m_scrollBar.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // Must come first: the caption's bottom and Cancel's top, read below, bound the chart and the
  // slots.
  m_positions.RepositionAll(this, true, false);
  const CRect caption = ChildRect(m_caption.m_hWnd);
  const int chartTop = caption.bottom + 3;
  const int chartHeight = static_cast<int>(client.Height() * kChartHeightRatio);
  m_chart.SetWindowPos(nullptr, client.left + kMargin, chartTop, client.Width() - 2 * kMargin, chartHeight,
                       SWP_NOZORDER);
  const int chartBottom = chartTop + chartHeight;
  const CRect cancel = ChildRect(m_cancelButton.m_hWnd);
  const CRect bar = ChildRect(m_slots.m_scrollBar.m_hWnd);
  const int barLeft = client.right - kMargin - bar.Width();
  m_slots.m_scrollBar.SetWindowPos(nullptr, barLeft, chartBottom + kChartGap, bar.Width(),
                                   cancel.top - kGridGap - (chartBottom + kChartGap), SWP_NOZORDER);
  const int x0 = client.left + kMargin;
  const int x1 = barLeft - kGridGap;
  const int y0 = chartBottom + kChartGap;
  const int y1 = cancel.top - kGridGap;
  // Two columns and two rows share the space left of the scroll bar. With x0 = 5 and x1 = 775, w
  // is 770 / 2 - 5 = 380: the columns span 5 to 385 and 395 to 775, a gap of twice kMargin. An odd
  // width adds its spare pixel to the gap, since the right column is measured from x1 and the
  // bottom row likewise from y1.
  const int w = (x1 - x0) / 2 - kMargin;
  const int h = (y1 - y0) / 2 - kMargin;
  m_slots.LayoutSlot(0, x0, y0, x0 + w, y0 + h);
  m_slots.LayoutSlot(1, x1 - w, y0, x1, y0 + h);
  m_slots.LayoutSlot(2, x0, y1 - h, x0 + w, y1);
  m_slots.LayoutSlot(3, x1 - w, y1 - h, x1, y1);
}
