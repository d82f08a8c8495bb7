/*
 * Keeps the list of entries and shows a window of it in a fixed grid of cell buttons. The buttons
 * stay in place: scrolling changes the first row or column, and AssignEntriesToButtons then hands
 * out new entry indexes. Changes to entries or settings lead to RecalcLayout or to a repaint.
 * OnPaint starts a load for a visible entry, and each finished load repaints its cell and starts
 * the next. Closing has to block new loads and wait for running ones before entries are freed.
 * Clicks, drops and selection changes are posted to the notify window or the parent.
 */
#include "display/KIPThumbnailCtrl.h"

#include <algorithm>

#include "imaging/ColorTables.h"
#include "support/ColorArithmetic.h"
#include "support/KSPFonts.h"
#include "support/NamedWindowClass.h"
#include "support/Translator.h"

namespace {

constexpr char kClassName[] = "KIPThumbnailCtrl";
constexpr UINT kScrollBarId = 1;
// Tenths of a point: a common caption size never exceeds 12 pt.
constexpr UINT kLargestCommonCaptionTenths = 120;
// The 5 pixels a button leaves free on each side, taken twice.
constexpr int kCellMarginPair = 10;

// One set for the whole process, not one per control. The setters below change just these values
// and repaint nothing.
COLORREF g_defaultCellColour = GetSysColor(COLOR_BTNFACE);
COLORREF g_defaultCaptionColour = 0x000000;
COLORREF g_defaultSelectedCaptionColour = 0x0000FF;

// Rounds up: 10 entries in 4 columns need (10 + 3) / 4 = 3 rows, and 0 entries need 0. The divisor
// must not be 0, which the constructor and SetGrid ensure.
int CeilDiv(int count, UINT by) { return (count + static_cast<int>(by) - 1) / static_cast<int>(by); }

// Half the longer side but at least 128: 600 by 400 gives 300, 200 by 100 gives 128. An empty area
// gives 256.
UINT ThumbnailSizeOf(int width, int height) {
  if (width <= 0 || height <= 0) return 256;
  return std::max<UINT>(static_cast<UINT>(std::max(width, height) / 2), 128);
}

}  // namespace

COLORREF CKIPThumbnailCtrl::GetDefaultCellColour() { return g_defaultCellColour; }
COLORREF CKIPThumbnailCtrl::GetDefaultCaptionColour() { return g_defaultCaptionColour; }
COLORREF CKIPThumbnailCtrl::GetDefaultSelectedCaptionColour() { return g_defaultSelectedCaptionColour; }
void CKIPThumbnailCtrl::SetDefaultCellColour(COLORREF colour) { g_defaultCellColour = colour; }
void CKIPThumbnailCtrl::SetDefaultCaptionColour(COLORREF colour) { g_defaultCaptionColour = colour; }
void CKIPThumbnailCtrl::SetDefaultSelectedCaptionColour(COLORREF colour) { g_defaultSelectedCaptionColour = colour; }

// Columns and rows are divisors throughout the layout, so 0 is raised to 1.
CKIPThumbnailCtrl::CKIPThumbnailCtrl(BOOL vertical, UINT columns, UINT rows, BOOL fitEachCaption,
                                     UINT thumbnailSize)
    : m_vertical(vertical),
      m_columns(std::max(columns, 1u)),
      m_rows(std::max(rows, 1u)),
      m_thumbnailSize(thumbnailSize),
      m_fitEachCaption(fitEachCaption),
      m_emptyText(Translate("<No Images>")),
      m_backgroundColour(GetSysColor(COLOR_BTNFACE)) {
  RGBQUAD table[256];
  BuildHalftonePalette(table);
  m_palette.reset(CreatePaletteFromColorTable(table, 256));
}

CKIPThumbnailCtrl::~CKIPThumbnailCtrl() {
  // The timer goes first because its ticks draw on the buttons. The last call deletes a
  // placeholder image the control owns.
  StopAnimation();
  RemoveAllButtons();
  RemoveEntries();
  m_scrollBar.reset();
  SetPlaceholderImage(nullptr, FALSE);
}

BOOL CKIPThumbnailCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  EnsureNamedWindowClass(kClassName, CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  if (!CWnd::Create(kClassName, "", style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  // The size message sent during creation may already have built the cells through OnSize; then
  // nothing is left to do.
  if (m_buttons.empty()) RecalcLayout();
  return TRUE;
}

int CKIPThumbnailCtrl::OnCreate(LPCREATESTRUCTA cs) {
  if (CWnd::OnCreate(cs) < 0) return -1;
  // The control works without a tool tip, so a failure here doesn't stop the creation. Later uses
  // test m_toolTip.m_hWnd.
  if (m_toolTip.Create(this)) {
    m_toolTip.Activate(TRUE);
    // Setting a width is what lets a tip have more than one line.
    m_toolTip.SetMaxTipWidth(32767);
    m_toolTip.AddTool(this);
  }
  return 0;
}

BOOL CKIPThumbnailCtrl::DestroyWindow() {
  StopAnimation();
  // Both flags are set before waiting, so that StartNextLoad starts nothing new and a load that
  // ends meanwhile is not followed by another.
  m_closing = TRUE;
  m_loadingSuspended = TRUE;
  WaitUntilNoEntryBusy();
  // Also waits for the loader of each entry, which has to be over before RemoveEntries. Buttons
  // and scroll bar go while the control still has its window.
  SetLoadingSuspended(TRUE);
  RemoveAllButtons();
  RemoveEntries();
  m_scrollBar.reset();
  return CWnd::DestroyWindow();
}

LRESULT CKIPThumbnailCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted by a loader when it is done; lParam carries the serial number of the load.
  if (message == ThumbnailLoadedMessage()) {
    OnLoaderDone(static_cast<uint32_t>(lParam));
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CKIPThumbnailCtrl::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

void CKIPThumbnailCtrl::RelayToolTipEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_toolTip.m_hWnd) return;
  // The button hands over loose parameters, so the MSG is put together again. The coordinates are
  // cut to signed shorts because they are negative on a screen left of or above the main one.
  const DWORD position = GetMessagePos();
  MSG msg{window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
          POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))}};
  m_toolTip.RelayEvent(&msg);
}

// Posts and doesn't wait, so the receiver runs after the control has finished its own change. An
// index in the message can be out of date by then if entries were added or removed. With no window
// to tell, the notice is dropped.
void CKIPThumbnailCtrl::Notify(WPARAM code, LPARAM value) const {
  const HWND target = m_notifyWindow ? m_notifyWindow : (m_hWnd ? ::GetParent(m_hWnd) : nullptr);
  if (target) ::PostMessageA(target, m_notifyMessage, code, value);
}

// ---------------------------------------------------------------- entries and buttons

CKIPThumbnailCtrlEntry* CKIPThumbnailCtrl::GetEntry(int index) const {
  // Null for an index out of range, so the -1 of a failed search can be passed straight in.
  if (index < 0 || index >= GetEntryCount()) return nullptr;
  return m_entries[static_cast<size_t>(index)].get();
}

CKIPThumbnailButton* CKIPThumbnailCtrl::GetButton(int index) const {
  if (index < 0 || index >= GetButtonCount()) return nullptr;
  return m_buttons[static_cast<size_t>(index)].get();
}

// Tools are taken out of the tip while their windows still exist.
void CKIPThumbnailCtrl::RemoveAllButtons() {
  for (auto& button : m_buttons)
    if (m_toolTip.m_hWnd && button->m_hWnd) m_toolTip.DelTool(button.get());
  m_buttons.clear();
}

void CKIPThumbnailCtrl::RemoveEntries() { m_entries.clear(); }

void CKIPThumbnailCtrl::RemoveAllEntries() {
  // Loaders are stopped before their entries go, and loading is taken up again only if the caller
  // hadn't suspended it.
  const BOOL wasSuspended = m_loadingSuspended;
  SetLoadingSuspended(TRUE);
  // Must be done here, since AssignEntriesToButtons leaves the old indexes in place when the list
  // is empty.
  for (auto& button : m_buttons) button->SetEntryIndex(-1);
  RemoveEntries();
  m_anchor = -1;
  ShowCellsUnlessEmptyText();
  if (!wasSuspended) SetLoadingSuspended(FALSE);
}

void CKIPThumbnailCtrl::AssignEntriesToButtons() {
  // A grid with missing buttons gets no entries; RecalcLayout has to complete it first.
  if (m_entries.empty() || m_buttons.size() < CellCount()) return;
  for (auto& button : m_buttons) button->SetEntryIndex(-1);
  const int count = GetEntryCount();
  // With 4 columns, 3 rows and m_firstRow 2, the first entry is 8. Of 18 entries, 8 to 17 go to
  // buttons 0 to 9, and buttons 10 and 11 keep -1 and stay blank.
  const int first = static_cast<int>(m_vertical ? m_firstRow * m_columns : m_firstColumn * m_rows);
  const int last = std::min(static_cast<int>(CellCount()) + first, count);
  for (int i = first; i < last; ++i) m_buttons[static_cast<size_t>(i - first)]->SetEntryIndex(i);
}

CKIPThumbnailButton* CKIPThumbnailCtrl::GetButtonOfEntry(int index) const {
  if (index < 0 || index >= GetEntryCount()) return nullptr;
  const int first = static_cast<int>(m_vertical ? m_firstRow * m_columns : m_firstColumn * m_rows);
  // Null when the entry is scrolled out of view: before the first cell the difference is negative,
  // and past the last one -1 is passed, both of which GetButton refuses.
  return GetButton(index - first < static_cast<int>(CellCount()) ? index - first : -1);
}

CRect CKIPThumbnailCtrl::GetItemsRect() const {
  CRect client;
  if (!m_hWnd) return client;
  GetClientRect(&client);
  // The cells share what the scroll bar leaves free, so this must be asked after the bar was made
  // or removed.
  if (m_scrollBar && m_scrollBar->m_hWnd) {
    CRect bar;
    m_scrollBar->GetWindowRect(&bar);
    if (m_vertical) client.right -= bar.Width();
    else client.bottom -= bar.Height();
  }
  return client;
}

int CKIPThumbnailCtrl::InsertEntry(int index, std::unique_ptr<CKIPThumbnailCtrlEntry> entry) {
  // Any index outside the list, such as -1, appends. The index returned is the real one.
  if (index < 0 || index >= GetEntryCount()) {
    m_entries.push_back(std::move(entry));
    index = GetEntryCount() - 1;
  } else {
    m_entries.insert(m_entries.begin() + index, std::move(entry));
    // Keeps the start of a shift range on the same entry: with the anchor at 5, an insert at 3
    // moves it to 6.
    if (m_anchor >= index) ++m_anchor;
  }
  // One entry more can call for a scroll bar, which narrows the cells.
  UpdateLayoutIfNeeded();
  ShowCellsUnlessEmptyText();
  return index;
}

CKIPThumbnailCtrlEntry* CKIPThumbnailCtrl::AppendNewEntry() {
  return GetEntry(InsertEntry(-1, std::make_unique<CKIPThumbnailCtrlEntry>(this)));
}

CKIPThumbnailCtrlEntry* CKIPThumbnailCtrl::InsertNewEntry(int index) {
  return GetEntry(InsertEntry(index, std::make_unique<CKIPThumbnailCtrlEntry>(this)));
}

// Lines that don't fit, which is also the highest scroll position: 18 entries in 4 columns make 5
// rows, so 3 visible rows leave 2. Never negative.
int CKIPThumbnailCtrl::ExtraLines() const {
  const int count = GetEntryCount();
  const int extra = m_vertical ? CeilDiv(count, m_columns) - static_cast<int>(m_rows)
                               : CeilDiv(count, m_rows) - static_cast<int>(m_columns);
  return std::max(extra, 0);
}

void CKIPThumbnailCtrl::UpdateLayoutIfNeeded() {
  // A full layout is needed only when the scroll bar has to appear or go; otherwise a new range is
  // enough.
  const bool needed = static_cast<UINT>(GetEntryCount()) > CellCount();
  if (m_hWnd && needed != (m_scrollBar != nullptr)) RecalcLayout();
  if (m_scrollBar) UpdateScrollRange();
}

void CKIPThumbnailCtrl::UpdateScrollRange() {
  if (!m_scrollBar) return;
  const int maximum = ExtraLines();
  // Scroll bars are slow to draw, and slow to ask: a range that did not
  // change is left alone.
  if (m_scrollMaximum != maximum) {
    m_scrollMaximum = maximum;
    m_scrollBar->SetScrollRange(0, maximum, FALSE);
    m_scrollBar->Invalidate(FALSE);
  }
  const int position = static_cast<int>(m_vertical ? m_firstRow : m_firstColumn);
  // After removals the view may start past the new end, so it is pulled back.
  if (position > maximum) ScrollTo(maximum);
  else UpdateScrollBarArrows(position, maximum);
}

// ---------------------------------------------------------------- layout

void CKIPThumbnailCtrl::RecalcLayout() {
  if (!m_hWnd) return;
  // A timer tick must not draw on cells that are being rebuilt. The matching resume is at the end,
  // so don't return in between.
  PauseAnimation();
  // Windows are slow to make: the cells of an unchanged grid only move.
  if (m_buttons.size() != CellCount()) RemoveAllButtons();
  // Each layout, even after a mere change of size, goes back to the first entry.
  m_firstRow = m_firstColumn = 0;
  m_scrollBar.reset();
  CRect client;
  GetClientRect(&client);
  if (ExtraLines() > 0) {
    m_scrollBar = std::make_unique<CScrollBar>();
    // Set up hidden: every change draws a visible scroll bar at once, slowly.
    const DWORD style = WS_CHILD | (m_vertical ? SBS_VERT | SBS_RIGHTALIGN : SBS_HORZ | SBS_BOTTOMALIGN);
    // A new bar has both arrows enabled. UpdateScrollBarArrows compares with this value and would
    // skip a needed change if the old bar's state were kept.
    m_scrollArrows = ESB_ENABLE_BOTH;
    // Given the whole client area, the align style puts a bar of standard width at its right or
    // bottom edge.
    if (m_scrollBar->Create(style, client, this, kScrollBarId)) {
      m_scrollMaximum = ExtraLines();
      m_scrollBar->SetScrollRange(0, m_scrollMaximum, FALSE);
      m_scrollBar->SetScrollPos(0, FALSE);
      UpdateScrollBarArrows(0, ExtraLines());
      m_scrollBar->ShowWindow(SW_SHOWNA);
      if (m_toolTip.m_hWnd) m_toolTip.AddTool(m_scrollBar.get());
    } else {
      // Without a bar, GetItemsRect gives the cells the full area.
      m_scrollBar.reset();
    }
  }
  {
    CClientDC dc(this);
    dc.FillSolidRect(&client, m_backgroundColour);
  }
  const CRect items = GetItemsRect();
  // Rounded down: 403 pixels in 4 columns give cells of 100, and the 3 left over at the right show
  // the background filled above.
  const int cellWidth = items.Width() / static_cast<int>(m_columns);
  const int cellHeight = items.Height() / static_cast<int>(m_rows);
  for (UINT i = 0; i < CellCount(); ++i) {
    // Vertical grids fill row by row, horizontal ones column by column. Cell 5 of 4 columns by 3
    // rows is column 1, row 1 when vertical and column 1, row 2 when horizontal.
    // AssignEntriesToButtons counts on this order.
    const UINT column = m_vertical ? i % m_columns : i / m_rows;
    const UINT row = m_vertical ? i / m_columns : i % m_rows;
    const int left = items.left + static_cast<int>(column) * cellWidth;
    const int top = items.top + static_cast<int>(row) * cellHeight;
    const CRect cell(left, top, left + cellWidth, top + cellHeight);
    // Cells left from the last layout keep their windows and just move.
    if (i < m_buttons.size()) {
      m_buttons[i]->Place(cell);
      continue;
    }
    auto button = std::make_unique<CKIPThumbnailButton>(this);
    // With a button missing, no entries are shown, and the next layout builds the cells again
    // because their number is wrong.
    if (!button->Create(cell, i)) continue;
    if (m_toolTip.m_hWnd) m_toolTip.AddTool(button.get());
    m_buttons.push_back(std::move(button));
  }
  AssignEntriesToButtons();
  ShowCellsUnlessEmptyText();
  ResumeAnimation();
  if (!m_scrollBar) Repaint();
}

// The empty cells would cover the empty text.
void CKIPThumbnailCtrl::ShowCellsUnlessEmptyText() {
  // Only windows whose visibility really changes are touched, which avoids needless drawing.
  const int show = m_showEmptyText && m_entries.empty() ? SW_HIDE : SW_SHOW;
  for (auto& button : m_buttons)
    if (button->m_hWnd && button->IsWindowVisible() != (show == SW_SHOW)) button->ShowWindow(show);
}

void CKIPThumbnailCtrl::RecalcAndRepaint() {
  RecalcLayout();
  Repaint();
}

void CKIPThumbnailCtrl::Repaint() {
  if (!m_hWnd) return;
  // Indexes first, so that the cells draw the right entries when the paint messages arrive. The
  // children have to be named in the flags, as the control's own painting leaves them out.
  AssignEntriesToButtons();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// For an entry out of view this does nothing more than renew the indexes.
void CKIPThumbnailCtrl::RepaintItem(int index) {
  AssignEntriesToButtons();
  CKIPThumbnailButton* button = GetButtonOfEntry(index);
  if (button && button->m_hWnd) button->Invalidate(FALSE);
}

void CKIPThumbnailCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Also reached while the window is being created, and then builds the first cells.
  RecalcLayout();
}

// ---------------------------------------------------------------- painting

void CKIPThumbnailCtrl::OnPaint() {
  // Made before the visibility test: it validates the window, which would otherwise get paint
  // messages without end.
  CPaintDC dc(this);
  if (!IsWindowVisible()) return;
  PauseAnimation();
  AssignEntriesToButtons();
  CRect box, client, meets;
  GetClientRect(&client);
  const int kind = dc.GetClipBox(&box);
  // Only the part that needs painting is filled.
  if (kind != ERROR && kind != NULLREGION && !box.IsRectEmpty() && meets.IntersectRect(&box, &client)) {
    dc.FillSolidRect(&box, m_backgroundColour);
    if (m_showEmptyText && m_entries.empty()) {
      // Takes the parent's font so the text matches its surroundings, or the standard one if the
      // parent reports none.
      HFONT font = reinterpret_cast<HFONT>(::SendMessageA(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
      CDCSelection selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
      // The inverse of the background stays readable on most colours.
      dc.SetTextColor(InvertColor(m_backgroundColour));
      dc.SetBkMode(TRANSPARENT);
      dc.DrawText(m_emptyText, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
      // Captions share one size, so when it changes each cell must be redrawn, not just those in
      // the clip box.
      const UINT before = m_commonCaptionSize;
      ComputeCommonCaptionSize();
      for (auto& button : m_buttons) {
        CRect cell, common;
        button->GetWindowRect(&cell);
        ScreenToClient(&cell);
        if (before != m_commonCaptionSize || common.IntersectRect(&cell, &box)) button->Invalidate(FALSE);
      }
      if (m_scrollBar) m_scrollBar->Invalidate(FALSE);
      // Starts the chain of loads that OnEntryLoaded keeps going.
      StartNextLoad();
    }
  }
  ResumeAnimation();
}

void CKIPThumbnailCtrl::ComputeCommonCaptionSize() {
  // 0 means the common size is not in use: a set font or a size per caption takes its place.
  if (m_captionFont || m_fitEachCaption) {
    m_commonCaptionSize = 0;
    return;
  }
  if (m_buttons.empty()) return;
  // The smallest size that fits wins, over the whole list and not just the visible part, so it
  // doesn't change while scrolling. Sizes of 95 and 140 and an empty caption give min(120, 95,
  // 140) = 95. The first button can measure for the others because the cells are equally large.
  int size = static_cast<int>(kLargestCommonCaptionTenths);
  for (auto& entry : m_entries) size = std::min(size, m_buttons.front()->MeasureCaption(entry.get()));
  m_commonCaptionSize = static_cast<UINT>(size);
}

BOOL CKIPThumbnailCtrl::OnEraseBkgnd(CDC* dc) {
  CRect box, client, area;
  dc->GetClipBox(&box);
  GetClientRect(&client);
  // Filling here and returning TRUE keeps Windows from erasing with the class brush.
  if (area.IntersectRect(&box, &client)) dc->FillSolidRect(&area, m_backgroundColour);
  return TRUE;
}

void CKIPThumbnailCtrl::RefreshNow() {
  // Paints without waiting for the message loop, but only while no cell shows an entry.
  if (!HasVisibleItems() && m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

BOOL CKIPThumbnailCtrl::HasVisibleItems() const {
  for (const auto& button : m_buttons)
    if (GetEntry(button->GetEntryIndex())) return TRUE;
  return FALSE;
}

// ---------------------------------------------------------------- scrolling

void CKIPThumbnailCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  // Messages of other scroll bars, or of the direction not in use, go to the base class.
  if (!m_vertical || !bar || bar != m_scrollBar.get()) return CWnd::OnVScroll(code, position, bar);
  Scroll(code, position);
}

void CKIPThumbnailCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  if (m_vertical || !bar || bar != m_scrollBar.get()) return CWnd::OnHScroll(code, position, bar);
  Scroll(code, position);
}

void CKIPThumbnailCtrl::Scroll(UINT code, UINT position) {
  const int current = static_cast<int>(m_vertical ? m_firstRow : m_firstColumn);
  // A page is the number of lines in view.
  const int page = static_cast<int>(m_vertical ? m_rows : m_columns);
  const int maximum = ExtraLines();
  int next = current;
  switch (code) {
    case SB_LINEUP: next = current - 1; break;
    case SB_LINEDOWN: next = current + 1; break;
    case SB_PAGEUP: next = current - page; break;
    case SB_PAGEDOWN: next = current + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = static_cast<int>(position); break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = maximum; break;
    default: return;
  }
  // From position 4 with a page of 3 and a maximum of 6, page down asks for 7 and gets 6. A
  // position that stays the same costs no repaint.
  next = std::clamp(next, 0, maximum);
  if (next != current) ScrollTo(next);
}

// Moves the view by changing the first line; Repaint then gives the unmoved cells their new
// entries. The position is clamped, so callers may pass one that is too large.
void CKIPThumbnailCtrl::ScrollTo(int position) {
  const int maximum = ExtraLines();
  position = std::clamp(position, 0, maximum);
  (m_vertical ? m_firstRow : m_firstColumn) = static_cast<UINT>(position);
  if (m_scrollBar) {
    m_scrollBar->SetScrollPos(position);
    UpdateScrollBarArrows(position, maximum);
  }
  Repaint();
}

// At 0 the up or left arrow is off, at the maximum the down or right one, and both are off if
// nothing can scroll. The last state is remembered because setting it redraws the bar.
void CKIPThumbnailCtrl::UpdateScrollBarArrows(int position, int maximum) {
  if (!m_scrollBar || !m_scrollBar->m_hWnd) return;
  UINT arrows = ESB_ENABLE_BOTH;
  if (position == 0 && maximum < 1) arrows = ESB_DISABLE_BOTH;
  else if (position == 0) arrows = ESB_DISABLE_LTUP;
  else if (position >= maximum) arrows = ESB_DISABLE_RTDN;
  if (arrows == m_scrollArrows) return;
  m_scrollArrows = arrows;
  ::EnableScrollBar(*m_scrollBar, SB_CTL, ESB_ENABLE_BOTH);
  if (arrows != ESB_ENABLE_BOTH) ::EnableScrollBar(*m_scrollBar, SB_CTL, arrows);
}

void CKIPThumbnailCtrl::EnsureVisible(int index) {
  // An entry that already has a cell is left where it is.
  if (!GetEntry(index) || GetButtonOfEntry(index)) return;
  // Brings the entry's line to the front, as far as the range allows. Entry 17 of 18 in 4 columns
  // and 3 rows is on row 4, which ScrollTo cuts to 2, and that view still includes it.
  ScrollTo(index / static_cast<int>(m_vertical ? m_columns : m_rows));
}

void CKIPThumbnailCtrl::EnsureSelectedVisible() { EnsureVisible(GetFirstSelectedIndex()); }

void CKIPThumbnailCtrl::EnsureVisibleByValue(uint64_t value) { EnsureVisible(FindItemByValue(value)); }

// ---------------------------------------------------------------- settings

void CKIPThumbnailCtrl::UseGrayPalette() {
  RGBQUAD table[256];
  BuildGrayRampPalette(table);
  // Replaces the palette from the constructor. Nothing is repainted here, so cells use it from
  // their next paint on.
  m_palette.reset(CreatePaletteFromColorTable(table, 256));
}

void CKIPThumbnailCtrl::SetPlaceholderImage(CKIPImage* image, BOOL owned) {
  // An owned old image is deleted at the end of this statement. Setting the same image again keeps
  // it and changes only the ownership.
  if (m_ownsPlaceholder && m_placeholder != image) std::unique_ptr<CKIPImage> old(m_placeholder);
  m_placeholder = image;
  m_ownsPlaceholder = owned;
}

void CKIPThumbnailCtrl::SetMaxCaptionLength(UINT length) {
  m_maxCaptionLength = length;
  Repaint();
}

void CKIPThumbnailCtrl::SetVertical(BOOL vertical) {
  m_vertical = vertical;
  RecalcLayout();
}

void CKIPThumbnailCtrl::SetGrid(UINT columns, UINT rows) {
  // At least 1 each, as the layout divides by them.
  m_columns = std::max(columns, 1u);
  m_rows = std::max(rows, 1u);
  RecalcLayout();
}

void CKIPThumbnailCtrl::SetThumbnailSizeFromRect(int left, int top, int right, int bottom) {
  // Corners may come in either order, since only the distances count.
  m_thumbnailSize = ThumbnailSizeOf(std::abs(right - left), std::abs(bottom - top));
}

void CKIPThumbnailCtrl::AutoThumbnailSize() {
  if (!m_hWnd) {
    m_thumbnailSize = 256;
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Works with the whole client area, scroll bar included. A client of 1200 by 900 in a 2 by 2
  // grid gives 590 by 440 per picture, so the size is 295. Cells smaller than their margins count
  // as 0 and get 256.
  const int width = std::max(client.Width() / static_cast<int>(m_columns) - kCellMarginPair, 0);
  const int height = std::max(client.Height() / static_cast<int>(m_rows) - kCellMarginPair, 0);
  m_thumbnailSize = ThumbnailSizeOf(width, height);
}

void CKIPThumbnailCtrl::SetFitEachCaption(BOOL on) {
  m_fitEachCaption = on;
  Repaint();
}

void CKIPThumbnailCtrl::SetMaxCaptionSize(UINT tenths) {
  m_maxCaptionSize = tenths;
  Repaint();
}

void CKIPThumbnailCtrl::SetCaptionFontIndirect(const LOGFONTA* font) {
  // Null is ignored; to go back to fitted captions, pass an empty pointer to SetCaptionFont.
  if (font) SetCaptionFont(CreateFontFromLogFont(font));
}

void CKIPThumbnailCtrl::SetCaptionFont(std::unique_ptr<CFont> font) {
  // While a font is set, both kinds of caption fitting are out of use.
  m_captionFont = std::move(font);
  Repaint();
}

void CKIPThumbnailCtrl::SetShowEmptyText(BOOL on) {
  m_showEmptyText = on;
  ShowCellsUnlessEmptyText();
  Repaint();
}

void CKIPThumbnailCtrl::SetEmptyText(const char* text) {
  m_emptyText = text ? text : "";
  Repaint();
}

void CKIPThumbnailCtrl::Set3DEdges(BOOL on) {
  m_3dEdges = on;
  Repaint();
}

void CKIPThumbnailCtrl::SetClickActivatesSelected(BOOL on) {
  m_clickActivatesSelected = on;
  Repaint();
}

void CKIPThumbnailCtrl::SetUseVisualTheme(BOOL on) {
  m_useVisualTheme = on;
  Repaint();
}

void CKIPThumbnailCtrl::SetShowCheckBoxes(BOOL on) {
  m_checkBoxes = on;
  Repaint();
}

void CKIPThumbnailCtrl::SetBackgroundColour(COLORREF colour) {
  m_backgroundColour = colour;
  Repaint();
}

void CKIPThumbnailCtrl::SetFrameColours(COLORREF selected, COLORREF pressed) {
  m_selectedFrameColour = selected;
  m_pressedFrameColour = pressed;
  Repaint();
}

// ---------------------------------------------------------------- item values and texts

void CKIPThumbnailCtrl::SetItemValue(int index, uint64_t value) {
  if (CKIPThumbnailCtrlEntry* entry = GetEntry(index)) entry->m_itemValue = value;
}

uint64_t CKIPThumbnailCtrl::GetItemValue(int index, uint64_t defaultValue) const {
  const CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  // The caller picks the default, so it can tell a missing item from one with a stored value of 0.
  return entry ? entry->m_itemValue : defaultValue;
}

void CKIPThumbnailCtrl::SetItemText2(int index, const char* text) {
  if (CKIPThumbnailCtrlEntry* entry = GetEntry(index)) entry->m_text2 = text ? text : "";
}

CString CKIPThumbnailCtrl::GetItemText2(int index) const {
  const CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  return entry ? entry->m_text2 : CString();
}

CString CKIPThumbnailCtrl::GetItemPath(int index) const {
  const CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  return entry ? entry->m_filePath : CString();
}

CString CKIPThumbnailCtrl::GetItemCaption(int index) const {
  const CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  return entry ? entry->m_caption : CString();
}

void CKIPThumbnailCtrl::SetItemCaption(int index, const char* caption) {
  CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  if (!entry) return;
  entry->m_caption = caption ? caption : "";
  RepaintItem(index);
}

// The member pointer names the colour to change, so the three setters below share one check and
// one repaint.
void CKIPThumbnailCtrl::SetItemColour(int index, COLORREF CKIPThumbnailCtrlEntry::*colour, COLORREF value) {
  CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  if (!entry) return;
  entry->*colour = value;
  RepaintItem(index);
}

void CKIPThumbnailCtrl::SetItemCellColour(int index, COLORREF colour) {
  SetItemColour(index, &CKIPThumbnailCtrlEntry::m_cellColour, colour);
}

void CKIPThumbnailCtrl::SetItemCaptionColour(int index, COLORREF colour) {
  SetItemColour(index, &CKIPThumbnailCtrlEntry::m_captionColour, colour);
}

void CKIPThumbnailCtrl::SetItemSelectedCaptionColour(int index, COLORREF colour) {
  SetItemColour(index, &CKIPThumbnailCtrlEntry::m_selectedCaptionColour, colour);
}

int CKIPThumbnailCtrl::FindItemByValue(uint64_t value) const { return FindItemByValue(value, 0); }

// Values need not be unique: the lowest index wins, and a call with the last result plus 1 finds
// the next. A negative start counts as 0.
int CKIPThumbnailCtrl::FindItemByValue(uint64_t value, int startIndex) const {
  for (int i = std::max(startIndex, 0); i < GetEntryCount(); ++i)
    if (m_entries[static_cast<size_t>(i)]->m_itemValue == value) return i;
  return -1;
}

CKIPThumbnailCtrlEntry* CKIPThumbnailCtrl::GetEntryByValue(uint64_t value) const {
  return GetEntry(FindItemByValue(value));
}

// ---------------------------------------------------------------- selection

int CKIPThumbnailCtrl::CountSelected() const {
  return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->m_selected; }));
}

// Start with -1 and pass each result back in to walk through the selection, until -1 comes back.
int CKIPThumbnailCtrl::GetNextSelectedIndex(int after) const {
  for (int i = std::max(after + 1, 0); i < GetEntryCount(); ++i)
    if (m_entries[static_cast<size_t>(i)]->m_selected) return i;
  return -1;
}

BOOL CKIPThumbnailCtrl::IsItemSelected(int index) const {
  const CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  return entry && entry->m_selected;
}

// Posts no notices; callers report the item that was clicked or chosen.
void CKIPThumbnailCtrl::ClearOthers(int keep) {
  for (int i = 0; i < GetEntryCount(); ++i) {
    CKIPThumbnailCtrlEntry& entry = *m_entries[static_cast<size_t>(i)];
    if (i == keep || !entry.m_selected) continue;
    entry.m_selected = FALSE;
    RepaintItem(i);
  }
}

// For use by the program: unlike a click it posts no notice. With single selection the others are
// cleared even when select is FALSE.
void CKIPThumbnailCtrl::SelectItem(int index, BOOL select) {
  CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  if (!entry) return;
  entry->m_selected = select;
  if (!m_multiSelect) ClearOthers(index);
  Repaint();
}

void CKIPThumbnailCtrl::ClearSelection() {
  for (auto& entry : m_entries) entry->m_selected = FALSE;
  Repaint();
}

void CKIPThumbnailCtrl::SelectAll() {
  if (!m_multiSelect) return;
  for (auto& entry : m_entries) entry->m_selected = TRUE;
  Repaint();
}

void CKIPThumbnailCtrl::SelectItemByValue(uint64_t value, BOOL select) { SelectItem(FindItemByValue(value), select); }

BOOL CKIPThumbnailCtrl::SelectNextItem() {
  if (m_entries.empty()) return FALSE;
  const int first = GetFirstSelectedIndex();
  // Without a selection it starts at the first item. At the end it stays: with 5 entries and 4
  // selected, min(5, 4) is 4 again, and the notice is still posted.
  const int next = first < 0 ? 0 : std::min(first + 1, GetEntryCount() - 1);
  SelectItem(next, TRUE);
  EnsureSelectedVisible();
  Notify(kThumbnailSelectionChanged, next);
  return TRUE;
}

BOOL CKIPThumbnailCtrl::SelectPreviousItem() {
  if (m_entries.empty()) return FALSE;
  const int first = GetFirstSelectedIndex();
  // Item 0 is taken both when it is already selected and when nothing is.
  const int previous = first > 0 ? first - 1 : 0;
  SelectItem(previous, TRUE);
  EnsureSelectedVisible();
  Notify(kThumbnailSelectionChanged, previous);
  return TRUE;
}

void CKIPThumbnailCtrl::OnItemKey(UINT key) {
  // Down and up go one entry on or back, just like right and left; they don't jump a whole row.
  if (key == VK_RIGHT || key == VK_DOWN) SelectNextItem();
  else if (key == VK_LEFT || key == VK_UP) SelectPreviousItem();
}

// ---------------------------------------------------------------- adding and removing

int CKIPThumbnailCtrl::AppendCaptionOnly(const char* caption, uint64_t value) { return InsertCaptionOnly(-1, caption, value); }

int CKIPThumbnailCtrl::AppendFromFile(const char* path, const char* caption, uint64_t value, BOOL loadNow) {
  // The Append functions pass -1, which InsertEntry takes as the end of the list.
  return InsertFromFile(-1, path, caption, value, loadNow);
}

int CKIPThumbnailCtrl::AppendFromImages(const CArray<CKIPImage*>* images, const char* caption, uint64_t value,
                                        BOOL useAsIs) {
  return InsertFromImages(-1, images, caption, value, useAsIs);
}

int CKIPThumbnailCtrl::AppendFromImage(CKIPImage* image, const char* caption, uint64_t value, BOOL noThread,
                                       BOOL useAsIs) {
  return InsertFromImage(-1, image, caption, value, noThread, useAsIs);
}

int CKIPThumbnailCtrl::AppendFromDib(HGLOBAL dib, const char* caption, uint64_t value, BOOL noThread) {
  return InsertFromDib(-1, dib, caption, value, noThread);
}

int CKIPThumbnailCtrl::AppendCopy(const CKIPThumbnailCtrlEntry& entry) { return InsertCopy(-1, entry); }

int CKIPThumbnailCtrl::InsertCaptionOnly(int index, const char* caption, uint64_t value) {
  // The entry joins the list before it is filled, so index must be replaced by the real one that
  // InsertEntry returns. The last repaint shows the content set in between.
  index = InsertEntry(index, std::make_unique<CKIPThumbnailCtrlEntry>(this));
  GetEntry(index)->SetCaptionOnly(caption, value);
  RepaintItem(index);
  return index;
}

int CKIPThumbnailCtrl::InsertFromFile(int index, const char* path, const char* caption, uint64_t value,
                                      BOOL loadNow) {
  index = InsertEntry(index, std::make_unique<CKIPThumbnailCtrlEntry>(this));
  GetEntry(index)->SetFromFile(path, caption, value, loadNow, 0);
  RepaintItem(index);
  return index;
}

int CKIPThumbnailCtrl::InsertFromImages(int index, const CArray<CKIPImage*>* images, const char* caption,
                                        uint64_t value, BOOL useAsIs) {
  // Checked before inserting, so a failed call leaves no blank entry behind.
  if (!images) return -1;
  index = InsertEntry(index, std::make_unique<CKIPThumbnailCtrlEntry>(this));
  GetEntry(index)->SetFromImages(*images, caption, value, 0, useAsIs);
  RepaintItem(index);
  return index;
}

int CKIPThumbnailCtrl::InsertFromImage(int index, CKIPImage* image, const char* caption, uint64_t value,
                                       BOOL noThread, BOOL useAsIs) {
  index = InsertEntry(index, std::make_unique<CKIPThumbnailCtrlEntry>(this));
  GetEntry(index)->SetFromImage(image, caption, value, noThread, useAsIs);
  RepaintItem(index);
  return index;
}

int CKIPThumbnailCtrl::InsertFromDib(int index, HGLOBAL dib, const char* caption, uint64_t value, BOOL noThread) {
  index = InsertEntry(index, std::make_unique<CKIPThumbnailCtrlEntry>(this));
  GetEntry(index)->SetFromDib(dib, caption, value, noThread);
  RepaintItem(index);
  return index;
}

int CKIPThumbnailCtrl::InsertCopy(int index, const CKIPThumbnailCtrlEntry& entry) {
  index = InsertEntry(index, std::make_unique<CKIPThumbnailCtrlEntry>(this));
  // The source may belong to this same control: the list holds pointers, so its growth in
  // InsertEntry doesn't move the entry itself.
  GetEntry(index)->CopyFrom(entry);
  RepaintItem(index);
  return index;
}

void CKIPThumbnailCtrl::RemoveAllAndRelayout() {
  RemoveAllEntries();
  // RemoveAllEntries alone would leave the scroll bar of the old list standing.
  RecalcLayout();
}

void CKIPThumbnailCtrl::RemoveEntryAt(int index) {
  if (!GetEntry(index)) return;
  m_entries.erase(m_entries.begin() + index);
  // The anchor follows its entry: with 5 as anchor, removing 3 makes it 4. If the entry itself
  // goes, there is none.
  if (m_anchor == index) m_anchor = -1;
  else if (m_anchor > index) --m_anchor;
  // Needed when the last entry goes, as AssignEntriesToButtons returns early for an empty list.
  for (auto& button : m_buttons) button->SetEntryIndex(-1);
  UpdateLayoutIfNeeded();
  ShowCellsUnlessEmptyText();
  Repaint();
}

void CKIPThumbnailCtrl::RemoveEntryByValue(uint64_t value) { RemoveEntryAt(FindItemByValue(value)); }

void CKIPThumbnailCtrl::Reset() {
  StopAnimation();
  // Undoes SuspendLoading. The flags are cleared before RemoveAllEntries, which would otherwise
  // find loading suspended and leave it so. Grid, colours and texts are kept.
  m_closing = FALSE;
  m_loadingSuspended = FALSE;
  m_firstRow = m_firstColumn = 0;
  m_scrollBar.reset();
  m_captionFont.reset();
  RemoveAllButtons();
  RemoveAllEntries();
  RecalcLayout();
}

// ---------------------------------------------------------------- loading

void CKIPThumbnailCtrl::StartNextLoad() {
  if (!m_useLoaderThreads || !m_loadAutomatically || m_closing || m_loadingSuspended) return;
  // Only entries that have a cell are considered, and each call starts at most one. Scrolling thus
  // changes what is loaded next.
  for (auto& button : m_buttons) {
    CKIPThumbnailCtrlEntry* entry = GetEntry(button->GetEntryIndex());
    if (!entry || entry->m_loaded || entry->IsLoaderRunning()) continue;
    entry->StartLoading(0);
    return;
  }
}

void CKIPThumbnailCtrl::OnLoaderDone(uint32_t serial) {
  // The serial is looked up in the current list, so a late message for an entry already removed
  // finds nothing and is ignored.
  for (auto& entry : m_entries)
    if (entry->CompleteLoad(serial)) {
      OnEntryLoaded(entry.get());
      return;
    }
}

void CKIPThumbnailCtrl::OnEntryLoaded(CKIPThumbnailCtrlEntry* entry) {
  // While closing, a finished load must neither repaint nor start another.
  if (m_closing) return;
  for (int i = 0; i < GetEntryCount(); ++i)
    if (m_entries[static_cast<size_t>(i)].get() == entry) {
      RepaintItem(i);
      break;
    }
  StartNextLoad();
}

BOOL CKIPThumbnailCtrl::IsAnyEntryBusy() const {
  return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->IsBusy(); });
}

// Checks about once a millisecond and blocks the caller, with no time limit.
void CKIPThumbnailCtrl::WaitUntilNoEntryBusy() const {
  while (IsAnyEntryBusy()) Sleep(1);
}

void CKIPThumbnailCtrl::SetLoadingSuspended(BOOL on) {
  if (!on) {
    m_loadingSuspended = FALSE;
    Repaint();
    StartNextLoad();
    return;
  }
  // The flag goes up before the wait, or new loads could start behind it. Sleep(0) gives other
  // threads a turn first; then busy entries are waited for, and after them each loader with
  // m_loaderTimeout.
  m_loadingSuspended = TRUE;
  Sleep(0);
  WaitUntilNoEntryBusy();
  for (auto& entry : m_entries) entry->WaitForLoader(m_loaderTimeout);
}

void CKIPThumbnailCtrl::SuspendLoading(DWORD timeoutMs) {
  StopAnimation();
  m_loaderTimeout = timeoutMs;
  // Goes further than SetLoadingSuspended: with m_closing set, finished loads are no longer
  // followed up, until Reset clears it.
  m_closing = TRUE;
  m_loadingSuspended = TRUE;
  WaitUntilNoEntryBusy();
  SetLoadingSuspended(TRUE);
}

// ---------------------------------------------------------------- mouse on items

int CKIPThumbnailCtrl::HitTest(CPoint point) const {
  // Takes a point in the control's own coordinates. The scroll bar, the strip left by rounding and
  // blank cells give -1.
  if (!GetItemsRect().PtInRect(point)) return -1;
  for (const auto& button : m_buttons) {
    CRect cell;
    button->GetWindowRect(&cell);
    ScreenToClient(&cell);
    if (cell.PtInRect(point)) return GetEntry(button->GetEntryIndex()) ? button->GetEntryIndex() : -1;
  }
  return -1;
}

void CKIPThumbnailCtrl::OnItemClick(int index) {
  CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  if (!entry) return;
  // With this setting a click on a selected item activates it and leaves the selection as it is.
  if (m_clickActivatesSelected && entry->m_selected) {
    Notify(kThumbnailActivated, index);
    return;
  }
  // The clicked item is left out, so the toggle below still sees its old state and a second click
  // deselects it in single selection too.
  if (!m_multiSelect) ClearOthers(index);
  entry->m_selected = !entry->m_selected;
  RepaintItem(index);
  if (m_multiSelect && GetKeyState(VK_SHIFT) < 0 && GetEntry(m_anchor) && m_anchor != index) {
    // The range takes the new state of the clicked item: with anchor 2, a shift click that selects
    // 5 also selects 2, 3 and 4. Each of these is reported, and 5 itself last.
    for (int i = std::min(m_anchor, index); i <= std::max(m_anchor, index); ++i) {
      if (i == index) continue;
      m_entries[static_cast<size_t>(i)]->m_selected = entry->m_selected;
      RepaintItem(i);
      Notify(kThumbnailSelectionChanged, i);
    }
  }
  // Shift clicks move the anchor as well, so the next range starts at this item.
  m_anchor = index;
  Notify(kThumbnailSelectionChanged, index);
}

void CKIPThumbnailCtrl::OnItemDoubleClick(int index) {
  CKIPThumbnailCtrlEntry* entry = GetEntry(index);
  if (!entry) return;
  if (!m_multiSelect) ClearOthers(index);
  // Set and not toggled, because the first click of the pair has already toggled it and may have
  // deselected it.
  entry->m_selected = TRUE;
  RepaintItem(index);
  Notify(kThumbnailActivated, index);
}

void CKIPThumbnailCtrl::OnItemRightClick(int index, int x, int y) {
  // Kept for the receiver, as the notice has room only for the index.
  m_lastClickPoint = CPoint(x, y);
  Notify(kThumbnailRightClicked, index);
}

void CKIPThumbnailCtrl::OnItemHover(int index) {
  if (GetEntry(index)) Notify(kThumbnailHovered, index);
}

void CKIPThumbnailCtrl::OnItemDropped(int index) { Notify(kThumbnailDropped, index); }

void CKIPThumbnailCtrl::OnDropFiles(HDROP drop) {
  const HWND target = m_notifyWindow ? m_notifyWindow : ::GetParent(m_hWnd);
  // The receiver releases the handle; with nobody to receive it, it is released here.
  if (!target || !::PostMessageA(target, m_notifyMessage, kThumbnailFilesDropped, reinterpret_cast<LPARAM>(drop)))
    DragFinish(drop);
}

// ---------------------------------------------------------------- tool tips

bool CKIPThumbnailCtrl::GetToolTipText(CPoint point, CString* text) const {
  // Over the scroll bar the tip tells which part of the list is in view.
  if (m_scrollBar && m_scrollBar->m_hWnd) {
    CRect bar;
    m_scrollBar->GetWindowRect(&bar);
    ScreenToClient(&bar);
    if (bar.PtInRect(point)) {
      const int first = m_buttons.empty() ? -1 : m_buttons.front()->GetEntryIndex();
      if (first < 0 || m_entries.empty()) return false;
      const int count = GetEntryCount();
      // With first 8, 12 cells and 18 entries, last is 18, which reads "Items 9 through 18 of 18".
      // The texts count from 1, the indexes from 0.
      const int last = std::min(first + static_cast<int>(CellCount()), count);
      *text = first + 1 == last
                  ? FormatTranslated("Item %lu of %lu", static_cast<unsigned long>(first + 1),
                                     static_cast<unsigned long>(count))
                  : FormatTranslated("Items %lu through %lu of %lu", static_cast<unsigned long>(first + 1),
                                     static_cast<unsigned long>(last), static_cast<unsigned long>(count));
      return true;
    }
  }
  const int index = HitTest(point);
  if (index < 0) return false;
  const uint64_t value = m_entries[static_cast<size_t>(index)]->m_itemValue;
  auto* self = const_cast<CKIPThumbnailCtrl*>(this);
  // Either one can suppress the tip by returning false. If both are set, the callback runs second
  // and gets the text the handler left.
  if (m_toolTipHandler && !m_toolTipHandler(self, index, value, text)) return false;
  if (m_toolTipCallback && !m_toolTipCallback(index, m_toolTipContext, value, text)) return false;
  return true;
}

BOOL CKIPThumbnailCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || header->hwndFrom != m_toolTip.m_hWnd || header->code != TTN_GETDISPINFOA)
    return CWnd::OnNotify(wParam, lParam, result);
  auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
  // The tip reads the text after this function has returned, so it must lie in a member and not in
  // a local.
  info->lpszText = m_toolTipBuffer;
  // An empty text shows no tip; the early returns below rely on it.
  m_toolTipBuffer[0] = 0;
  if (!m_toolTipHandler && !m_toolTipCallback) return TRUE;
  const DWORD position = GetMessagePos();
  CPoint point(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
  ScreenToClient(&point);
  CString text;
  if (!GetToolTipText(point, &text)) return TRUE;
  // Longer lines are wrapped at 600 pixels.
  m_toolTip.SetMaxTipWidth(600);
  // Cuts a text that is too long for the buffer and still ends it with a zero.
  lstrcpynA(m_toolTipBuffer, text, sizeof m_toolTipBuffer);
  *result = 1;
  return TRUE;
}

// ---------------------------------------------------------------- animation

void CKIPThumbnailCtrl::StartAnimation() {
  m_animationTimer.Start(m_hWnd, m_animationInterval);
  m_animationRunning = TRUE;
}

void CKIPThumbnailCtrl::StopAnimation() {
  m_animationTimer.Stop();
  // Unlike a pause this clears the flag too, so the resume at the end of a paint or layout doesn't
  // start the timer again.
  m_animationRunning = FALSE;
}

// A pause keeps the wish to animate, so that nested pauses resume it once.
void CKIPThumbnailCtrl::PauseAnimation() {
  if (m_animationTimer.IsRunning()) m_animationTimer.Stop();
}

void CKIPThumbnailCtrl::ResumeAnimation() {
  // Does nothing if the animation was stopped or a nested resume has already restarted the timer.
  if (m_animationRunning && !m_animationTimer.IsRunning() && m_hWnd)
    m_animationTimer.Start(m_hWnd, m_animationInterval);
}

void CKIPThumbnailCtrl::OnTimer(UINT_PTR id) {
  if (!m_animationTimer.IsTimerId(id)) return CWnd::OnTimer(id);
  // Cells without an animated entry return at once from this call.
  for (auto& button : m_buttons) button->DrawAnimationStep();
}
