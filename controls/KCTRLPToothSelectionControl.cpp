/*
 * Draws a dental chart on a 12-row grid and lets the user mark teeth by click, drag or menu and
 * turn those marks into a selection. Marks, hover and cell rectangles live in the tooth records of
 * the bound definition set, while the selection itself lives in one or two bound TeethSets. Mouse
 * handlers snapshot the display states, change the bits and invalidate the teeth that differ;
 * painting reads the same bits back. Layout is computed on demand after InvalidateLayout has
 * dropped it, and it must be valid before cells are hit-tested or fonts are fitted. The owner
 * window hears of presses, moves, marks and selection changes through synchronous messages.
 */
#include "controls/KCTRLPToothSelectionControl.h"

#include <algorithm>
#include <cstring>

#include "controls/ChartPainting.h"
#include "framework/CDC.h"
#include "support/NamedWindowClass.h"
#include "support/PopupMenus.h"
#include "support/TextMeasuring.h"
#include "support/Translator.h"

namespace {

// From the top: four rows of upper outlines, one of upper labels, two for the side labels, one of
// lower labels and four of lower outlines.
constexpr int kRows = 12;
// DT_VCENTER takes effect only together with DT_SINGLELINE. DT_NOPREFIX keeps an ampersand in a
// translated text from turning into an underline.
constexpr UINT kLabelFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;  // 0x925

// Grid units (left, top, right, bottom) of the chart's decorations.
struct GridDecorations {
  // Two equal halves and one middle column between them: 16 + 1 + 16 = 33, or 10 + 1 + 10 = 21. A
  // tooth is two columns wide.
  int columns;
  // The labels are where text is drawn. The regions below are not drawn; they are the areas whose
  // press or hover takes in whole quadrants, and the side regions are wider than their labels.
  RECT rightLabel, leftLabel, allLabel;
  RECT rightRegion, leftRegion, centreRegion, upperMidline, lowerMidline;
  POINT crossCentre;  // column, row
};

constexpr GridDecorations kFullGrid = {
    33,           {5, 5, 10, 7},  {23, 5, 28, 7}, {15, 5, 18, 7}, {2, 5, 12, 7},
    {21, 5, 31, 7}, {15, 5, 18, 7}, {16, 0, 17, 5}, {16, 8, 17, 11}, {16, 6},
};
constexpr GridDecorations kDeciduousGrid = {
    21,           {3, 5, 7, 7},   {14, 5, 18, 7}, {9, 5, 12, 7}, {2, 5, 8, 7},
    {13, 5, 19, 7}, {9, 5, 12, 7}, {10, 0, 11, 5}, {10, 8, 11, 11}, {10, 6},
};

// Quadrant bits: bit q - 1 stands for quadrant q.
constexpr UINT kAllQuadrants = 0xF;
// Quadrant numbers start at 1, so {1, 4} gives 1 | 8 = 9.
constexpr UINT QuadrantBits(std::initializer_list<UINT> quadrants) {
  UINT bits = 0;
  for (UINT q : quadrants) bits |= 1u << (q - 1);
  return bits;
}

// Grid units times the cell size, moved by the offset; a right or bottom
// edge that comes to 0 becomes 1 first.
CRect ScaleGridRect(const RECT& grid, int cell, CPoint offset) {
  // With a cell size of 0 every edge is 0, and the correction leaves a 1 by 1 rectangle at the
  // offset instead of an empty one.
  CRect scaled(grid.left * cell, grid.top * cell, grid.right * cell, grid.bottom * cell);
  if (scaled.right == 0) scaled.right = 1;
  if (scaled.bottom == 0) scaled.bottom = 1;
  scaled.OffsetRect(offset.x, offset.y);
  return scaled;
}

// The old right edge becomes the new left one, which keeps left below right: columns 0 to 2 of 33
// become 31 to 33.
RECT MirrorLeftRight(const RECT& cell, int columns) {
  return {columns - cell.right, cell.top, columns - cell.left, cell.bottom};
}

// An upper label cell in rows 4 to 5 becomes rows 7 to 8, so the labels of both jaws face the
// middle of the chart.
RECT MirrorTopBottom(const RECT& cell) { return {cell.left, kRows - cell.bottom, cell.right, kRows - cell.top}; }

// The outline and label cells, in grid units, of tooth index within a chart of
// q teeth per quadrant: quadrant 1 from the left, quadrant 2 mirrored beside
// it, quadrants 3 and 4 mirrored below.
void GridCellsOfTooth(UINT index, UINT q, int columns, RECT* outline, RECT* label) {
  // Zero-based here: the value 1 is quadrant 2. The index runs clockwise round the chart. With q =
  // 8 and 33 columns, index 0 takes columns 0 to 2, 7 takes 14 to 16, 8 takes 17 to 19 and 15
  // takes 31 to 33; 16 lies below 15, and 31 ends below 0. q must not be 0.
  const UINT quadrant = index / q;
  const UINT k = index % q;
  // Quadrant 2 mirrors quadrant 1 left to right, 4 mirrors 1 and 3 mirrors 2
  // top to bottom.
  const UINT base = (quadrant == 1 || quadrant == 3) ? q - 1 - k : k;
  const bool leftRight = quadrant == 1 || quadrant == 2;
  const bool topBottom = quadrant >= 2;
  // Both cells are first built as for the upper left quadrant and then mirrored together, so a
  // label stays in line with its outline.
  RECT o = {int(2 * base), 0, int(2 * base + 2), 4};
  RECT l = {o.left, 4, o.right, 5};
  if (leftRight) {
    o = MirrorLeftRight(o, columns);
    l = MirrorLeftRight(l, columns);
  }
  if (topBottom) {
    o = MirrorTopBottom(o);
    l = MirrorTopBottom(l);
  }
  *outline = o;
  *label = l;
}

// An empty rectangle overlaps nothing, and touching edges do not count, which is why MarkBetween
// widens a band without width or height.
bool Intersects(const RECT& a, const RECT& b) {
  RECT overlap;
  return IntersectRect(&overlap, &a, &b) != FALSE;
}

// The shift moves the lowest bit of a channel into the top bit of the channel below, and the
// second mask removes it: 0xFFFFFF becomes 0x7FFFFF and then 0x7F7F7F.
COLORREF HalvedChannels(COLORREF colour) { return (colour & 0xFFFFFF) >> 1 & 0x7F7F7F; }

}  // namespace

// x goes into the high word and y into the low one, the reverse of the order in Windows mouse
// messages, so a receiver has to use UnpackChartScreenPoint.
LPARAM PackChartScreenPoint(POINT screen) {
  // Without its mask a negative y would overwrite the x bits. The point (-2, -3) packs to
  // 0xFFFEFFFD.
  return static_cast<LPARAM>((static_cast<UINT>(screen.x) << 16) | (static_cast<UINT>(screen.y) & 0xFFFF));
}

// The casts to short bring back the sign, needed on monitors left of or above the primary one.
// Coordinates survive the round trip from -32768 to 32767.
POINT UnpackChartScreenPoint(LPARAM packed) {
  return {static_cast<short>(HIWORD(packed)), static_cast<short>(LOWORD(packed))};
}

const char CKCTRLPToothSelectionControl::kClassName[] = "CKCTRLPToothSelectionControl";

CKCTRLPToothSelectionControl::CKCTRLPToothSelectionControl() = default;

// The window is destroyed here, while this class's overrides are still in place; in the base
// destructor they would no longer be called.
CKCTRLPToothSelectionControl::~CKCTRLPToothSelectionControl() {
  if (m_hWnd) DestroyWindow();
}

// The window class has to be registered before CWnd::Create refers to it by name. WS_CHILD is
// added whatever style the caller passes.
BOOL CKCTRLPToothSelectionControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  EnsureNamedWindowClass(kClassName, CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  return CWnd::Create(kClassName, "", style | WS_CHILD, rect, parent, id);
}

// Bindings ------------------------------------------------------------------

void CKCTRLPToothSelectionControl::SetTeethSet(TeethSet* set, bool takeChartType) {
  // The set is kept by pointer, so it must stay alive while bound. A null set unbinds it and
  // leaves the chart type as it was.
  m_teethSet = set;
  if (takeChartType && set) m_chartType = set->chartType;
  InvalidateLayout();
}

void CKCTRLPToothSelectionControl::SetTeethDefinitionSet(TeethDefinitionSet* definitions) {
  m_definitions = definitions;
  if (definitions) {
    // Display states are stored in the records and not in the control, so marks left from earlier
    // use would show at once. The loop covers the definitions of all chart types, since a later
    // change of type brings another one into use.
    for (TeethDefinition& definition : definitions->m_definitions) {
      for (TeethDefinitionTooth& tooth : definition.m_teeth) tooth.m_displayState &= ~(kMarkedBit | kHoverBit);
    }
  }
  InvalidateLayout();
}

void CKCTRLPToothSelectionControl::SetChartType(std::uint32_t chartType) {
  m_chartType = chartType;
  // Written through to the bound set, so that the set and the control agree on the type.
  if (m_teethSet) m_teethSet->chartType = chartType;
  InvalidateLayout();
}

void CKCTRLPToothSelectionControl::ShowDeciduousTeeth(bool lockChartType) {
  // Only the human chart has a deciduous form. For other types the flag stays 1 and the chart does
  // not change.
  m_permanentShown = m_chartType != TeethChartHuman;
  // TrackOptionsMenu tests this for nonzero and then leaves out the chart type items.
  m_chartTypeLock = lockChartType ? 2 : 0;
  InvalidateLayout();
}

bool CKCTRLPToothSelectionControl::IsPermanentDentition() const {
  return m_chartType != TeethChartHuman || m_permanentShown != 0;
}

std::uint32_t CKCTRLPToothSelectionControl::GetToothCount() const {
  // The leading :: picks the free function; without it the name would find this member, which
  // takes no arguments.
  return ::GetToothCount(m_chartType, IsPermanentDentition());
}

// Slots 0 and 1 hold the human permanent and deciduous definitions, and a veterinary type n uses
// slot n + 1, so type 1 uses slot 2. A type beyond equine stays at slot 0. Callers have to expect
// null.
TeethDefinition* CKCTRLPToothSelectionControl::GetDefinitionInUse() const {
  if (!m_definitions) return nullptr;
  int slot = 0;
  if (m_chartType == TeethChartHuman) slot = IsPermanentDentition() ? 0 : 1;
  else if (m_chartType <= TeethChartEquine) slot = int(m_chartType) + 1;
  TeethDefinition* definition = &m_definitions->m_definitions[slot];
  // A definition without teeth is replaced by the one in slot 0; if that has none either, the
  // result is null.
  if (definition->m_teeth.empty()) definition = &m_definitions->m_definitions[0];
  return definition->m_teeth.empty() ? nullptr : definition;
}

// Marks ---------------------------------------------------------------------

std::uint64_t CKCTRLPToothSelectionControl::GetMarkedTeethMask() const {
  // Bit n stands for tooth index n: marks on teeth 0 and 3 give 1 | 8 = 9. Records at or beyond
  // the chart's tooth count are left out, as the definition may hold more records than the chart
  // shows.
  const TeethDefinition* definition = GetDefinitionInUse();
  if (!definition) return 0;
  const UINT count = GetToothCount();
  std::uint64_t mask = 0;
  for (const TeethDefinitionTooth& tooth : definition->m_teeth) {
    if ((tooth.m_displayState & kMarkedBit) && tooth.m_index < count) mask |= std::uint64_t{1} << tooth.m_index;
  }
  return mask;
}

void CKCTRLPToothSelectionControl::SelectMarkedTeeth() { ApplyToMarked(false); }

void CKCTRLPToothSelectionControl::ToggleMarkedTeeth() { ApplyToMarked(true); }

// Carries the marks over into the sets and leaves the marks themselves standing; OnLButtonUp
// clears them later. A control that only marks, or has no set, changes nothing and sends nothing.
void CKCTRLPToothSelectionControl::ApplyToMarked(bool toggle) {
  if (!m_teethSet || m_markOnly) return;
  // The first set keeps its earlier selection, while the second starts empty and so ends up with
  // just the teeth of this action.
  ClearTeethSetMasks(m_secondSet);
  const bool permanent = IsPermanentDentition();
  const std::uint64_t marked = GetMarkedTeethMask();
  // 64 is the width of the mask, not the number of teeth in the chart.
  for (UINT index = 0; index < 64; ++index) {
    if (!IsToothInMask(marked, index)) continue;
    for (TeethSet* set : {m_teethSet, m_secondSet}) {
      if (toggle) ToggleTooth(set, permanent, index);
      else SetToothSelected(set, permanent, index, true);
    }
  }
  // Sent even if no tooth was marked.
  Notify(m_selectionChangedNotify, 0);
  Repaint();
}

void CKCTRLPToothSelectionControl::ClearToothStates() {
  // The snapshot has to come before the bits change, because RepaintChangedTeeth finds the teeth
  // to invalidate by comparing against it.
  const std::vector<UINT> before = ToothStates();
  ClearBit(kMarkedBit | kHoverBit);
  RepaintChangedTeeth(before);
}

// Works on the definition in use only and does not repaint; that is left to the caller.
void CKCTRLPToothSelectionControl::ClearBit(UINT bit) {
  if (TeethDefinition* definition = GetDefinitionInUse()) {
    for (TeethDefinitionTooth& tooth : definition->m_teeth) tooth.m_displayState &= ~bit;
  }
}

bool CKCTRLPToothSelectionControl::IsInQuadrants(const TeethDefinitionTooth& tooth, UINT quadrants) const {
  for (UINT q = 1; q <= 4; ++q) {
    if ((quadrants & (1u << (q - 1))) && IsToothInQuadrant(m_teethSet, IsPermanentDentition(), tooth.m_index, q))
      return true;
  }
  return false;
}

// Assigns the bit rather than adding it: teeth outside the quadrants lose it. Passing 0 therefore
// clears it on the whole definition, which HoverAt and MarkBetween use to start afresh.
void CKCTRLPToothSelectionControl::SetBitForQuadrants(UINT bit, UINT quadrants) {
  TeethDefinition* definition = GetDefinitionInUse();
  if (!definition) return;
  for (TeethDefinitionTooth& tooth : definition->m_teeth) {
    if (IsInQuadrants(tooth, quadrants)) tooth.m_displayState |= bit;
    else tooth.m_displayState &= ~bit;
  }
}

int CKCTRLPToothSelectionControl::CountMarked() const { return int(CountTeethInMask(GetMarkedTeethMask())); }

// Returns 0 when the point is in no region, which tells the callers to test single teeth instead.
// GetLayout lays the chart out if needed, so the tooth cells are current once this returns.
UINT CKCTRLPToothSelectionControl::RegionQuadrantsAt(CPoint point) {
  const Layout& layout = GetLayout();
  UINT quadrants = 0;
  if (layout.centreRegion.PtInRect(point)) quadrants |= kAllQuadrants;
  if (layout.rightRegion.PtInRect(point)) quadrants |= QuadrantBits({1, 4});
  if (layout.leftRegion.PtInRect(point)) quadrants |= QuadrantBits({2, 3});
  if (layout.upperMidline.PtInRect(point)) quadrants |= QuadrantBits({1, 2});
  if (layout.lowerMidline.PtInRect(point)) quadrants |= QuadrantBits({3, 4});
  return quadrants;
}

void CKCTRLPToothSelectionControl::HoverAt(CPoint point) {
  const std::vector<UINT> before = ToothStates();
  // Must come before the cells are tested, since it may trigger the layout that fills them in.
  const UINT quadrants = RegionQuadrantsAt(point);
  SetBitForQuadrants(kHoverBit, quadrants);
  TeethDefinition* definition = GetDefinitionInUse();
  // Single teeth count only outside the regions, and the first hit ends the search, so at most one
  // tooth hovers this way.
  if (quadrants == 0 && definition) {
    for (TeethDefinitionTooth& tooth : definition->m_teeth) {
      if (tooth.m_index >= GetToothCount()) continue;
      if (PtInRect(&tooth.m_outlineCell, point) || PtInRect(&tooth.m_labelCell, point)) {
        tooth.m_displayState |= kHoverBit;
        break;
      }
    }
  }
  RepaintChangedTeeth(before);
}

// Recomputes the marks from the press point on each call instead of adding to them, so a drag that
// shrinks gives teeth back.
void CKCTRLPToothSelectionControl::MarkBetween(CPoint press, CPoint current) {
  const std::vector<UINT> before = ToothStates();
  CRect client;
  GetClientRect(&client);
  // Leaving the client area removes the marks. The drag itself goes on, and moving back in marks
  // again from the same press point.
  if (!client.PtInRect(press) || !client.PtInRect(current)) {
    ClearBit(kMarkedBit);
  } else {
    // The press point alone decides: a drag begun in a region marks that region's quadrants
    // however far it goes.
    const UINT quadrants = RegionQuadrantsAt(press);
    SetBitForQuadrants(kMarkedBit, quadrants);
    TeethDefinition* definition = GetDefinitionInUse();
    if (quadrants == 0 && definition) {
      // The corners are sorted so that a drag up or to the left also gives a proper rectangle.
      CRect band(std::min(press.x, current.x), std::min(press.y, current.y), std::max(press.x, current.x),
                 std::max(press.y, current.y));
      // A click without movement at (40, 50) would give an empty band that meets no tooth; it
      // becomes 40 to 41 by 50 to 51.
      if (band.Width() == 0) band.right += 1;
      if (band.Height() == 0) band.bottom += 1;
      // Marks need no clearing here, because SetBitForQuadrants was called with 0 and has already
      // removed them.
      for (TeethDefinitionTooth& tooth : definition->m_teeth) {
        if (tooth.m_index >= GetToothCount()) continue;
        if (Intersects(tooth.m_outlineCell, band) || Intersects(tooth.m_labelCell, band))
          tooth.m_displayState |= kMarkedBit;
      }
    }
  }
  RepaintChangedTeeth(before);
}

// Notifications and repainting --------------------------------------------

void CKCTRLPToothSelectionControl::Notify(const ToothChartNotification& notification, LPARAM lParam) {
  // A message of 0 switches a notification off. SendMessage returns after the owner has handled
  // it, so the owner can query marks and selection from inside its handler.
  if (!m_owner || !m_owner->GetSafeHwnd() || notification.message == 0) return;
  ::SendMessageA(m_owner->GetSafeHwnd(), notification.message, notification.wParam, lParam);
}

void CKCTRLPToothSelectionControl::NotifyMarkingAndSelection() {
  Notify(m_markingFinishedNotify, 0);
  Notify(m_selectionChangedNotify, 0);
}

void CKCTRLPToothSelectionControl::Repaint() {
  // Nothing is erased beforehand, since Draw covers the whole client area. Without a window there
  // is nothing to invalidate, as when the chart is used through DrawTo alone.
  if (m_hWnd) Invalidate(FALSE);
}

// One entry per record, in record order; empty without a definition.
std::vector<UINT> CKCTRLPToothSelectionControl::ToothStates() const {
  std::vector<UINT> states;
  if (const TeethDefinition* definition = GetDefinitionInUse()) {
    for (const TeethDefinitionTooth& tooth : definition->m_teeth) states.push_back(tooth.m_displayState);
  }
  return states;
}

void CKCTRLPToothSelectionControl::RepaintChangedTeeth(const std::vector<UINT>& before) {
  if (!m_hWnd) return;
  const TeethDefinition* definition = GetDefinitionInUse();
  // The snapshot is compared by position, so a different count makes it useless, as when a layout
  // in between changed the records. Without a valid layout the cells are out of date. In both
  // cases the whole window is repainted.
  if (!definition || !m_layoutValid || before.size() != definition->m_teeth.size()) {
    Repaint();
    return;
  }
  for (size_t i = 0; i < before.size(); ++i) {
    const TeethDefinitionTooth& tooth = definition->m_teeth[i];
    if (tooth.m_displayState == before[i]) continue;
    // Mark and hover colours fill the outline cell and the label cell alike, so both have to be
    // redrawn.
    InvalidateRect(&tooth.m_outlineCell, FALSE);
    InvalidateRect(&tooth.m_labelCell, FALSE);
  }
}

void CKCTRLPToothSelectionControl::InvalidateLayout() {
  m_layoutValid = false;
  // The flag says whether the chart has been painted since its last layout. DrawTooth hands it to
  // the outline's Draw, so it has to fall together with the layout.
  m_paintedOnce = false;
  Repaint();
}

BOOL CKCTRLPToothSelectionControl::EnableWindow(BOOL enable) {
  const BOOL wasDisabled = CWnd::EnableWindow(enable);
  Repaint();
  return wasDisabled;
}

COLORREF CKCTRLPToothSelectionControl::BackgroundColor() const {
  const COLORREF colour = m_background.GetColor();
  // CLR_NONE stands for no colour set. The side labels and the cross take their colours from here
  // as well.
  return colour == CLR_NONE ? GetSysColor(COLOR_BTNFACE) : colour;
}

// Layout --------------------------------------------------------------------

const CKCTRLPToothSelectionControl::Layout& CKCTRLPToothSelectionControl::GetLayout() {
  if (!m_layoutValid) {
    CRect client;
    if (m_hWnd) GetClientRect(&client);
    LayOut(client);
  }
  return m_layout;
}

void CKCTRLPToothSelectionControl::LayOut(const CRect& client) {
  // The fonts were fitted to the old cells; MakeFonts builds them again at the next drawing.
  m_sideFont.reset();
  m_toothFont.reset();
  const bool deciduousGrid = !IsPermanentDentition();
  const GridDecorations& grid = deciduousGrid ? kDeciduousGrid : kFullGrid;
  // Comes before GetDefinitionInUse below, which passes over a definition that has no teeth.
  if (m_definitions) m_definitions->EnsureToothRecords(m_chartType);

  // Cells are square, so the tighter direction decides. A client of 700 by 300 gives min(700 / 33,
  // 300 / 12) = min(21, 25) = 21.
  const int cell = std::min(client.Width() / grid.columns, client.Height() / kRows);
  // Half of the space left over goes before the chart, which centres it. In the same example the
  // chart is 693 by 252 and the offset (3, 24).
  const CPoint offset(client.left + (client.Width() - cell * grid.columns) / 2,
                      client.top + (client.Height() - cell * kRows) / 2);
  m_layout.cell = cell;
  m_layout.rightLabel = ScaleGridRect(grid.rightLabel, cell, offset);
  m_layout.leftLabel = ScaleGridRect(grid.leftLabel, cell, offset);
  m_layout.allLabel = ScaleGridRect(grid.allLabel, cell, offset);
  m_layout.rightRegion = ScaleGridRect(grid.rightRegion, cell, offset);
  m_layout.leftRegion = ScaleGridRect(grid.leftRegion, cell, offset);
  m_layout.centreRegion = ScaleGridRect(grid.centreRegion, cell, offset);
  m_layout.upperMidline = ScaleGridRect(grid.upperMidline, cell, offset);
  m_layout.lowerMidline = ScaleGridRect(grid.lowerMidline, cell, offset);
  m_layout.chart = ScaleGridRect(RECT{0, 0, grid.columns, kRows}, cell, offset);
  // The vertical line runs through the middle of the middle column, hence the half cell. The
  // horizontal one lies on the edge between rows 5 and 6, the middle of 12, and needs none.
  m_layout.crossCentre = CPoint(grid.crossCentre.x * cell + offset.x + cell / 2, grid.crossCentre.y * cell + offset.y);

  if (TeethDefinition* definition = GetDefinitionInUse()) {
    const UINT count = GetToothCount();
    const UINT q = GetTeethPerQuadrant(m_chartType, IsPermanentDentition());
    for (TeethDefinitionTooth& tooth : definition->m_teeth) {
      if (tooth.m_index >= count) {
        // An empty cell is neither hit by a point nor met by a drag band, so records the chart
        // does not show stay out of reach.
        tooth.m_outlineCell = tooth.m_labelCell = RECT{0, 0, 0, 0};
        continue;
      }
      RECT outline, label;
      GridCellsOfTooth(tooth.m_index, q, grid.columns, &outline, &label);
      tooth.m_outlineCell = ScaleGridRect(outline, cell, offset);
      tooth.m_labelCell = ScaleGridRect(label, cell, offset);
    }
  }
  m_layoutValid = true;
}

namespace {

// 12 points, shrunk so that the sample fits the rectangle less 6 pixels at
// each side.
std::unique_ptr<CFont> MakeFittedFont(HDC screen, const CRect& target, const char* sample) {
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  LOGFONTA description{};
  // The structure starts zeroed, so copying one character less than the array holds keeps the name
  // terminated.
  std::strncpy(description.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
  description.lfWeight = 800;
  description.lfQuality = CLEARTYPE_QUALITY;
  // 120 tenths of a point: at 96 dpi this is 120 * 96 / 72 / 10 = 16 pixels.
  description.lfHeight = 120 * dpi / 72 / 10;
  auto font = std::make_unique<CFont>();
  // On failure the caller gets null, and the drawing code then keeps the font already in the DC.
  if (!font->CreateFontIndirect(&description)) return nullptr;
  CDC dc(screen);
  SIZE extent{};
  MeasureTextExtent(&extent, &dc, font.get(), sample);
  const int available = target.Width() - 12;
  if (extent.cx > 0 && extent.cx >= available) {
    // Text width is taken to grow in step with height: a sample 80 wide with 40 available turns
    // height 16 into 8. A target narrower than 12 pixels makes the result negative. Windows would
    // read 0 as its default height and a negative value as a character height, so both are
    // replaced by 4 points, 5 pixels at 96 dpi.
    description.lfHeight = static_cast<LONG>(double(available) / extent.cx * description.lfHeight + 0.5);
    // A chart too small for any text still gets a legible minimum.
    if (description.lfHeight <= 0) description.lfHeight = 40 * dpi / 720;
    font = std::make_unique<CFont>();
    if (!font->CreateFontIndirect(&description)) return nullptr;
  }
  return font;
}

// One font serves all tooth labels, so it is fitted to a sample of wide characters instead of to
// the labels themselves.
const char* ToothLabelSample(std::uint32_t chartType) {
  switch (chartType) {
    case TeethChartVeterinary:
    case TeethChartCanine:
      return "WW";
    case TeethChartFeline:
    case TeethChartEquine:
      return "W1";
    default:
      return "W";
  }
}

}  // namespace

// Needs a finished layout, because the fonts are fitted to its rectangles. A font that could not
// be made stays null and is tried again at the next call.
void CKCTRLPToothSelectionControl::MakeFonts() {
  if (m_sideFont && m_toothFont) return;
  HDC screen = ::GetDC(m_hWnd);
  if (!m_sideFont) m_sideFont = MakeFittedFont(screen, m_layout.rightLabel, "Right");
  if (!m_toothFont) {
    CRect labelCell;
    if (const TeethDefinition* definition = GetDefinitionInUse()) {
      for (const TeethDefinitionTooth& tooth : definition->m_teeth) {
        // Label cells of the teeth shown are all two cells by one, so tooth 0 stands for the rest.
        if (tooth.m_index == 0) labelCell = tooth.m_labelCell;
      }
    }
    m_toothFont = MakeFittedFont(screen, labelCell, ToothLabelSample(m_chartType));
  }
  ::ReleaseDC(m_hWnd, screen);
}

// Drawing -------------------------------------------------------------------

void CKCTRLPToothSelectionControl::Draw(CDC* dc) {
  if (!dc || !dc->GetSafeHdc()) return;
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  // Layout, then fonts, then drawing: each step uses the result of the one before.
  if (!m_layoutValid) LayOut(client);
  MakeFonts();
  if (!m_background.Paint(this, dc, client)) dc->FillSolidRect(&client, BackgroundColor());
  DrawChart(dc, true);
  // Set only after the teeth are drawn, so the first paint after a layout still passes false to
  // the outlines.
  m_paintedOnce = true;
}

// Draws into a rectangle of a DC that need not belong to the window. The background is not filled
// and the "All" label is left out.
void CKCTRLPToothSelectionControl::DrawTo(CDC* dc, int x, int y, int cx, int cy) {
  if (!dc || !dc->GetSafeHdc()) return;
  BeginDrawTo(CRect(x, y, x + cx, y + cy));
  DrawChart(dc, false);
  EndDrawTo();
}

// Moves the tooth cells into the coordinates of the given rectangle. EndDrawTo has to follow, or
// mouse hits would be tested against these cells.
void CKCTRLPToothSelectionControl::BeginDrawTo(const CRect& rect) {
  LayOut(rect);
  m_paintedOnce = false;
  MakeFonts();
}

void CKCTRLPToothSelectionControl::EndDrawTo() {
  // Forces the next paint or mouse hit to lay the chart out for the window again.
  m_layoutValid = false;
  m_paintedOnce = false;
  m_sideFont.reset();
  m_toothFont.reset();
}

void CKCTRLPToothSelectionControl::DrawChart(CDC* dc, bool centreLabel) {
  // The cross comes first, so that the labels and teeth drawn afterwards cover it.
  DrawCross(dc);
  DrawSideLabels(dc, centreLabel);
  TeethDefinition* definition = GetDefinitionInUse();
  if (!definition) return;
  // A chart without a window counts as enabled.
  const bool enabled = !m_hWnd || IsWindowEnabled();
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // DrawTooth restores the DC before it returns, so none of these pens and brushes is still
  // selected when they are destroyed here.
  CPen thin(PS_SOLID, 1, enabled ? RGB(0, 0, 0) : shadow);
  CPen thick(PS_SOLID, 3, enabled ? RGB(0x80, 0x80, 0x80) : shadow);
  CBrush unselected(m_unselectedFill);
  CBrush selected(m_selectedFill);
  const UINT count = GetToothCount();
  for (TeethDefinitionTooth& tooth : definition->m_teeth) {
    if (tooth.m_index < count) DrawTooth(dc, tooth, thick, thin, selected, unselected);
  }
}

void CKCTRLPToothSelectionControl::DrawCross(CDC* dc) {
  COLORREF colour = HalvedChannels(BackgroundColor());
  // On a black background half the colour is black again and the cross would vanish, so white is
  // used.
  if (colour == 0) colour = RGB(0xFF, 0xFF, 0xFF);
  if (m_hWnd && !IsWindowEnabled()) colour = GetSysColor(COLOR_BTNSHADOW);
  CPen pen(PS_SOLID, 1, colour);
  CDCSelection selection(*dc, pen);
  const Layout& layout = m_layout;
  dc->MoveTo(layout.crossCentre.x, layout.chart.top);
  dc->LineTo(layout.crossCentre.x, layout.chart.bottom);
  dc->MoveTo(layout.chart.left, layout.crossCentre.y);
  dc->LineTo(layout.chart.right, layout.crossCentre.y);
}

void CKCTRLPToothSelectionControl::DrawSideLabels(CDC* dc, bool centreLabel) {
  const int saved = dc->SaveDC();
  if (m_sideFont) dc->SelectObject(m_sideFont.get());
  dc->SetTextColor(m_hWnd && !IsWindowEnabled() ? GetSysColor(COLOR_BTNSHADOW) : m_normalText);
  // The opaque background blots out the horizontal line of the cross behind the words, and the
  // blanks round the text widen the gap.
  dc->SetBkMode(OPAQUE);
  dc->SetBkColor(BackgroundColor());
  // The rectangle is passed by value, since DrawText takes a pointer it may write through.
  const auto draw = [&](const char* literal, CRect rect) {
    CString text;
    text.Format(" %s ", Translate(literal).GetString());
    dc->DrawText(text, &rect, kLabelFormat);
  };
  draw("Right", m_layout.rightLabel);
  draw("Left", m_layout.leftLabel);
  if (centreLabel) draw("All", m_layout.allLabel);
  dc->RestoreDC(saved);
}

void CKCTRLPToothSelectionControl::DrawTooth(CDC* dc, TeethDefinitionTooth& tooth, CPen& thick, CPen& thin,
                                             CBrush& selected, CBrush& unselected) {
  const bool marked = (tooth.m_displayState & kMarkedBit) != 0;
  const bool hover = (tooth.m_displayState & kHoverBit) != 0;
  // A mark wins over hover when both bits are set.
  if (marked) dc->FillSolidRect(&tooth.m_outlineCell, m_markedFill);
  else if (hover) dc->FillSolidRect(&tooth.m_outlineCell, m_hoverFill);
  // Without an outline the position gets at most its background colour, and no label.
  if (tooth.m_outline.IsEmpty()) return;

  const bool permanent = IsPermanentDentition();
  const int saved = dc->SaveDC();
  dc->SelectObject(IsToothSelected(m_teethSet, permanent, tooth.m_index) ? &selected : &unselected);
  CRect shape = tooth.m_outlineCell;
  // Leaves a margin for the three-pixel pen, so that the stroke stays inside the cell and the mark
  // colour shows round the tooth.
  shape.DeflateRect(3, 3);
  // The wide pen has to go first; drawn second, it would bury the thin line.
  for (CPen* pen : {&thick, &thin}) {
    dc->SelectObject(pen);
    if (m_ellipseMode) dc->Ellipse(&shape);
    else tooth.m_outline.Draw(dc, shape.left, shape.top, shape.right, shape.bottom, m_paintedOnce);
  }

  const TeethSet* set = m_teethSet;
  // Without a set both numberings are passed as 0.
  const CString label = GetToothLabel(m_chartType, set ? set->permanentNumbering : 0,
                                      set ? set->deciduousNumbering : 0, permanent, tooth.m_index);
  COLORREF text = m_normalText;
  // The disabled look takes precedence for the label: grey text and no mark or hover fill in its
  // cell.
  if (m_hWnd && !IsWindowEnabled()) {
    text = GetSysColor(COLOR_BTNSHADOW);
  } else if (marked) {
    text = m_markedText;
    dc->FillSolidRect(&tooth.m_labelCell, m_markedFill);
  } else if (hover) {
    text = m_hoverText;
    dc->FillSolidRect(&tooth.m_labelCell, m_hoverFill);
  }
  if (m_toothFont) dc->SelectObject(m_toothFont.get());
  dc->SetTextColor(text);
  dc->SetBkMode(TRANSPARENT);
  CRect labelCell = tooth.m_labelCell;
  dc->DrawText(label, &labelCell, kLabelFormat);
  // Also puts back the caller's pen, brush and font.
  dc->RestoreDC(saved);
}

// The background fill and the teeth are combined off screen, so the window does not flicker
// between them.
void CKCTRLPToothSelectionControl::PaintBuffered(CDC* target) {
  CRect client;
  GetClientRect(&client);
  CMemDC memory(*target, client);
  ClipToTarget(memory, *target);
  Draw(&memory);
}

// Messages ------------------------------------------------------------------

LRESULT CKCTRLPToothSelectionControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSE_ENTERED) {
    Repaint();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CKCTRLPToothSelectionControl::OnPaint() {
  CPaintDC dc(this);
  PaintBuffered(&dc);
}

void CKCTRLPToothSelectionControl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Cell size and offset both depend on the client size.
  InvalidateLayout();
}

void CKCTRLPToothSelectionControl::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  Repaint();
}

void CKCTRLPToothSelectionControl::OnEnable(BOOL enable) {
  CWnd::OnEnable(enable);
  Repaint();
}

void CKCTRLPToothSelectionControl::OnLButtonDown(UINT flags, CPoint point) {
  m_pressPoint = point;
  m_dragging = true;
  CPoint screen = point;
  ClientToScreen(&screen);
  // The owner is told before any tooth is marked by this press.
  Notify(m_leftButtonDownNotify, PackChartScreenPoint(screen));
  // With the capture, moves and the release still arrive when the mouse is outside the window.
  SetCapture();
  const std::vector<UINT> before = ToothStates();
  // During a drag OnMouseMove no longer updates the hover, so a tooth would keep its hover colour.
  ClearBit(kHoverBit);
  RepaintChangedTeeth(before);
  // Marks the tooth under the pointer at once, without waiting for a move.
  MarkBetween(m_pressPoint, point);
  CWnd::OnLButtonDown(flags, point);
}

void CKCTRLPToothSelectionControl::OnMouseMove(UINT flags, CPoint point) {
  if (m_dragging) {
    MarkBetween(m_pressPoint, point);
  } else {
    m_mouseTracker.OnMouseMove(this, flags, point.x, point.y);
    HoverAt(point);
  }
  CPoint screen = point;
  ClientToScreen(&screen);
  // Sent for moves with and without a drag, after the display states are up to date.
  Notify(m_mouseMovedNotify, PackChartScreenPoint(screen));
}

// Clearing m_dragging here also makes OnLButtonUp ignore the release that may still follow, so
// nothing is applied.
void CKCTRLPToothSelectionControl::OnCaptureChanged(HWND capturing) {
  // Another window took the mouse in mid-drag: the marking is abandoned.
  if (m_dragging && capturing != m_hWnd) {
    m_dragging = false;
    const std::vector<UINT> before = ToothStates();
    ClearBit(kMarkedBit);
    RepaintChangedTeeth(before);
  }
  CWnd::OnCaptureChanged(capturing);
}

void CKCTRLPToothSelectionControl::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_dragging) return;
  // Must be cleared before ReleaseCapture below, which brings on OnCaptureChanged; that would
  // otherwise treat the normal end of a drag as an abandoned one.
  m_dragging = false;
  // The marks stand as at the release point, whatever moves came before.
  MarkBetween(m_pressPoint, point);
  // Sent while the marks still stand. The owner has to read GetMarkedTeethMask inside its handler,
  // as the marks are gone when this method returns.
  Notify(m_markingFinishedNotify, 0);
  if (m_applyOnRelease) {
    // Several teeth are added to the selection, whatever their state before. A single tooth is
    // toggled, so a second click on it takes it out again.
    if (CountMarked() > 1) SelectMarkedTeeth();
    else ToggleMarkedTeeth();
  }
  const std::vector<UINT> before = ToothStates();
  ClearBit(kMarkedBit);
  RepaintChangedTeeth(before);
  if (GetCapture() == m_hWnd) ReleaseCapture();
  CWnd::OnLButtonUp(flags, point);
}

void CKCTRLPToothSelectionControl::OnRButtonDown(UINT flags, CPoint point) {
  CPoint screen = point;
  ClientToScreen(&screen);
  // The point is in screen coordinates, the same kind ShowOptionsMenu expects for its position.
  Notify(m_rightButtonDownNotify, PackChartScreenPoint(screen));
  CWnd::OnRButtonDown(flags, point);
}

void CKCTRLPToothSelectionControl::OnMouseLeave() {
  m_mouseTracker.Reset();
  const std::vector<UINT> before = ToothStates();
  // Marks are left alone, because a drag goes on outside the window.
  ClearBit(kHoverBit);
  RepaintChangedTeeth(before);
}

// Options menu --------------------------------------------------------------

namespace {

struct MenuItem {
  UINT id;
  const char* text;
};

// The four quadrant ids must stay consecutive: GroupQuadrants computes the bit from the distance
// to the first.
constexpr MenuItem kGroupItems[] = {
    {kChartMenuSelectAll, "&Select All"}, {kChartMenuLeftSide, "Select Left Side"},
    {kChartMenuRightSide, "Select Right Side"}, {kChartMenuTop, "Select Top"},
    {kChartMenuBottom, "Select Bottom"}, {kChartMenuQuadrant1, "Select Q1"},
    {kChartMenuQuadrant1 + 1, "Select Q2"}, {kChartMenuQuadrant1 + 2, "Select Q3"},
    {kChartMenuQuadrant1 + 3, "Select Q4"},
};
constexpr MenuItem kHumanTypeItems[] = {
    {kChartMenuAdult, "&Adult Tooth Control"}, {kChartMenuDeciduous, "&Deciduous Tooth Control"}};
constexpr MenuItem kVeterinaryTypeItems[] = {
    {kChartMenuVeterinary, "General &Veterinary Tooth Control"}, {kChartMenuFeline, "&Feline Tooth Control"},
    {kChartMenuCanine, "&Canine Tooth Control"}, {kChartMenuEquine, "&Equine Tooth Control"}};
constexpr MenuItem kAdultNumberingItems[] = {{kChartMenuUniversalAdult, "Universal Adult Format"},
                                             {kChartMenuInternationalAdult, "International Adult Format"},
                                             {kChartMenuBritishAdult, "British Adult Format"}};
constexpr MenuItem kDeciduousNumberingItems[] = {
    {kChartMenuUniversalDeciduous, "Universal Deciduous Format"},
    {kChartMenuInternationalDeciduous, "International Deciduous Format"},
    {kChartMenuBritishDeciduous, "British Deciduous Format"},
    {kChartMenuPalmerDeciduous, "Palmer Deciduous Format"}};

template <size_t N>
void AppendItems(HMENU menu, const MenuItem (&items)[N]) {
  // The ids travel with the items, so the order in a table affects only the look of the menu.
  for (const MenuItem& item : items) AppendMenuA(menu, MF_STRING, item.id, Translate(item.text));
}

// The quadrant bits each group command marks or selects.
UINT GroupQuadrants(UINT id) {
  switch (id) {
    case kChartMenuSelectAll: return kAllQuadrants;
    case kChartMenuLeftSide: return QuadrantBits({2, 3});
    case kChartMenuRightSide: return QuadrantBits({1, 4});
    case kChartMenuTop: return QuadrantBits({1, 2});
    case kChartMenuBottom: return QuadrantBits({3, 4});
    // The caller must have checked the range. 107 gives 1 for quadrant 1, and 110 gives 1 << 3 = 8
    // for quadrant 4.
    default: return 1u << (id - kChartMenuQuadrant1);  // 107-110
  }
}

// The item ids follow the numbering values, and ActOnMenuChoice subtracts the same base to get
// back. A value out of range ticks the universal item.
UINT AdultNumberingItem(std::uint32_t numbering) {
  return numbering <= ToothNumberingBritish ? kChartMenuUniversalAdult + numbering : kChartMenuUniversalAdult;
}

UINT DeciduousNumberingItem(std::uint32_t numbering) {
  return numbering <= ToothNumberingPalmer ? kChartMenuUniversalDeciduous + numbering : kChartMenuUniversalDeciduous;
}

}  // namespace

void CKCTRLPToothSelectionControl::ShowOptionsMenu(int x, int y, bool selectionItems, bool doneItem,
                                                   bool groupItems, bool toothItems) {
  TrackOptionsMenu(x, y, selectionItems, doneItem, groupItems, toothItems);
}

// Builds the menu from scratch for each call, waits for the choice and carries it out before
// returning. The position is in screen coordinates. Without a bound set there is no menu.
void CKCTRLPToothSelectionControl::TrackOptionsMenu(int x, int y, bool selectionItems, bool doneItem,
                                                    bool groupItems, bool toothItems) {
  if (!m_teethSet) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const bool permanent = IsPermanentDentition();
  if (selectionItems) {
    if ((groupItems || toothItems) && !m_markOnly)
      AppendMenuA(menu, MF_STRING, kChartMenuClear, Translate("&Clear Selections"));
    if (groupItems) {
      AppendItems(menu, kGroupItems);
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    if (toothItems) {
      // Each dentition has its own id range, and ActOnMenuChoice accepts only ids of the one
      // currently shown.
      const UINT firstId = permanent ? kChartMenuTooth : kChartMenuDeciduousTooth;
      for (UINT index = 0; index < GetToothCount(); ++index) {
        // A mask with a single bit makes DescribeTeethMasks name just this tooth.
        const std::uint64_t tooth = std::uint64_t{1} << index;
        CString description;
        DescribeTeethMasks(&description, permanent ? tooth : 0, permanent ? 0 : tooth, m_teethSet->chartType, "",
                           m_teethSet->permanentNumbering, m_teethSet->deciduousNumbering);
        // Positions without a tooth (feline and equine gaps) offer nothing to pick.
        if (GetToothLabel(m_teethSet->chartType, m_teethSet->permanentNumbering, m_teethSet->deciduousNumbering,
                          permanent, index).IsEmpty())
          continue;
        // The id is built from the index and not from a running count, so skipped positions do not
        // shift the teeth behind them.
        AppendMenuA(menu, MF_STRING, firstId + index, FormatTranslated("Select %s", description.GetString()));
      }
    }
    if (doneItem) {
      if (groupItems || toothItems) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, kChartMenuDone, Translate("Done Selecting"));
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  }
  if (!m_chartTypeLock) {
    if (m_offerHumanTypes) AppendItems(menu, kHumanTypeItems);
    if (m_offerVeterinaryTypes) AppendItems(menu, kVeterinaryTypeItems);
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendItems(menu, kAdultNumberingItems);
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendItems(menu, kDeciduousNumberingItems);

  if (m_chartType == TeethChartHuman) {
    // Ticking an item that was not added has no effect, so the lock and the offered types need no
    // test here.
    CheckMenuItem(menu, permanent ? kChartMenuAdult : kChartMenuDeciduous, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(menu, AdultNumberingItem(m_teethSet->permanentNumbering), MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(menu, DeciduousNumberingItem(m_teethSet->deciduousNumbering), MF_BYCOMMAND | MF_CHECKED);
  } else {
    if (m_chartType <= TeethChartEquine)
      CheckMenuItem(menu, kChartMenuVeterinary + m_chartType - 1, MF_BYCOMMAND | MF_CHECKED);
    // Charts other than human show the universal items ticked and the numbering items greyed out,
    // whatever numbering the set holds.
    CheckMenuItem(menu, kChartMenuUniversalAdult, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(menu, kChartMenuUniversalDeciduous, MF_BYCOMMAND | MF_CHECKED);
    for (const MenuItem& item : kAdultNumberingItems) EnableMenuItem(menu, item.id, MF_BYCOMMAND | MF_GRAYED);
    for (const MenuItem& item : kDeciduousNumberingItems) EnableMenuItem(menu, item.id, MF_BYCOMMAND | MF_GRAYED);
  }

  // TPM_RETURNCMD returns the chosen id instead of posting a command, and 0 if the menu was
  // dismissed. ActOnMenuChoice does nothing for 0.
  const UINT choice = TrackPopupMenuCommand(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, m_hWnd);
  DestroyMenu(menu);
  ActOnMenuChoice(choice);
}

// Expects a bound first set, which the caller has checked. The second set is emptied before the
// operation, so it shows the outcome of this command alone.
void CKCTRLPToothSelectionControl::ApplySetOperation(const std::function<void(TeethSet*, bool)>& operation) {
  const bool permanent = IsPermanentDentition();
  operation(m_teethSet, permanent);
  if (m_secondSet) {
    ClearTeethSetMasks(m_secondSet);
    operation(m_secondSet, permanent);
  }
}

// Sorts the command by id range. Changes of chart type or numbering are not reported to the owner;
// marks and selections are.
void CKCTRLPToothSelectionControl::ActOnMenuChoice(UINT id) {
  if (!m_teethSet) return;
  const bool permanent = IsPermanentDentition();
  const UINT toothBase = permanent ? kChartMenuTooth : kChartMenuDeciduousTooth;
  if (id >= kChartMenuAdult && id <= kChartMenuEquine) {
    // Both human items lead to the same type. The veterinary ones count from 1: the first id gives
    // id - kChartMenuVeterinary + 1 = 1. The type has to be set first, because ShowDeciduousTeeth
    // reads it.
    SetChartType(id <= kChartMenuDeciduous ? TeethChartHuman : id - kChartMenuVeterinary + 1);
    if (id == kChartMenuDeciduous) {
      ShowDeciduousTeeth(false);
    } else {
      m_permanentShown = 1;
      m_chartTypeLock = 0;
      InvalidateLayout();
    }
    return;
  }
  if (id >= kChartMenuUniversalAdult && id <= kChartMenuBritishAdult) {
    m_teethSet->permanentNumbering = id - kChartMenuUniversalAdult;
  } else if (id >= kChartMenuUniversalDeciduous && id <= kChartMenuPalmerDeciduous) {
    m_teethSet->deciduousNumbering = id - kChartMenuUniversalDeciduous;
  } else if (id == kChartMenuClear) {
    // In a control that only marks, commands change the display bits and leave the sets untouched,
    // so just the marking message is sent.
    if (m_markOnly) {
      ClearBit(kMarkedBit);
      Notify(m_markingFinishedNotify, 0);
    } else {
      ApplySetOperation([](TeethSet* set, bool) { ClearTeethSetMasks(set); });
      NotifyMarkingAndSelection();
    }
  } else if (id >= kChartMenuSelectAll && id <= kChartMenuQuadrant1 + 3) {
    const UINT quadrants = GroupQuadrants(id);
    if (m_markOnly) {
      // Replaces earlier marks: teeth outside the chosen quadrants lose theirs.
      SetBitForQuadrants(kMarkedBit, quadrants);
      Notify(m_markingFinishedNotify, 0);
    } else {
      ApplySetOperation([&](TeethSet* set, bool permanentTeeth) {
        if (quadrants == kAllQuadrants) {
          SelectAllTeeth(set, permanentTeeth);
          return;
        }
        for (UINT q = 1; q <= 4; ++q) {
          if (quadrants & (1u << (q - 1))) SelectQuadrant(set, permanentTeeth, q);
        }
      });
      NotifyMarkingAndSelection();
    }
  } else if (id == kChartMenuDone) {
    // Turns the selection into marks, so that the owner can read it through GetMarkedTeethMask.
    // Marks already present are kept, and they stay after the messages.
    if (TeethDefinition* definition = GetDefinitionInUse()) {
      for (TeethDefinitionTooth& tooth : definition->m_teeth) {
        if (IsToothSelected(m_teethSet, permanent, tooth.m_index)) tooth.m_displayState |= kMarkedBit;
      }
    }
    NotifyMarkingAndSelection();
  } else if (id >= toothBase && id < toothBase + GetToothCount()) {
    const UINT index = id - toothBase;
    if (m_markOnly) {
      if (TeethDefinition* definition = GetDefinitionInUse()) {
        // The chosen tooth becomes the sole marked one.
        for (TeethDefinitionTooth& tooth : definition->m_teeth) {
          if (tooth.m_index == index) tooth.m_displayState |= kMarkedBit;
          else tooth.m_displayState &= ~kMarkedBit;
        }
      }
      Notify(m_markingFinishedNotify, 0);
    } else {
      // In the second set the toggle meets an empty set, so it records the tooth even when the
      // first set has just lost it.
      ApplySetOperation([index](TeethSet* set, bool permanentTeeth) { ToggleTooth(set, permanentTeeth, index); });
      NotifyMarkingAndSelection();
    }
  } else {
    // Reached for 0 and unknown ids; nothing has changed, so there is no repaint.
    return;
  }
  Repaint();
}
