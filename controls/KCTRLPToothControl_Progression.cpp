/*
 * Paints numbered markers and connecting lines for a progression on top of the tooth chart, and
 * turns clicks on the markers into notifications. PaintBuffered and DrawTo draw the chart first
 * and then call Draw, which works out each marker's place from the outline cells of the entry's
 * teeth. Draw also rebuilds m_markerHits and m_markerRects, so MarkerAt and GetMarkerRect answer
 * for the last drawing, not for later changes to the entries. In tooth-selection mode the press,
 * release, move and right-button handlers pass to the base chart.
 */
#include "controls/KCTRLPToothControl_Progression.h"

#include <algorithm>

#include "controls/ChartPainting.h"
#include "framework/CDC.h"
#include "support/TextMeasuring.h"

namespace {

constexpr UINT kMarkerTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;  // 0x925
constexpr int kToothDotRadius = 4;

}  // namespace

// The progression is kept by pointer and its entries are read again at each Draw, so it must stay
// alive until it is replaced. The pressed marker is an index into the old entries and is dropped
// with them.
void CKCTRLPToothControl_Progression::SetProgression(CKSPToothProgression* progression) {
  m_progression = progression;
  m_pressedMarker = -1;
  Repaint();
}

void CKCTRLPToothControl_Progression::SetMarkerHighlight(bool highlight) {
  m_markerHighlight = highlight ? 1 : 0;
  Repaint();
}

void CKCTRLPToothControl_Progression::SetToothSelectionMode(bool on) {
  m_toothSelectionMode = on ? 1 : 0;
  Repaint();
}

void CKCTRLPToothControl_Progression::SetCurrentEntry(int index) {
  // An index of -1 becomes 0xFFFFFFFF, which lies past the end of the list in Draw, so no entry is
  // painted as current.
  m_currentEntryIndex = static_cast<std::uint32_t>(index);
  Repaint();
}

RECT CKCTRLPToothControl_Progression::GetMarkerRect(std::uint32_t entryIndex) const {
  for (const auto& [index, rect] : m_markerRects) {
    if (index == entryIndex) return rect;
  }
  return RECT{0, 0, 0, 0};
}

// Drawing -------------------------------------------------------------------

void CKCTRLPToothControl_Progression::PaintBuffered(CDC* target) {
  CRect client;
  GetClientRect(&client);
  CMemDC memory(*target, client);
  ClipToTarget(memory, *target);
  // The qualified call picks the base chart's drawing; a plain call would reach this class's
  // overlay Draw and leave the chart out.
  CKCTRLPToothSelectionControl::Draw(&memory);
  Draw(&memory);
}

void CKCTRLPToothControl_Progression::DrawTo(CDC* dc, int x, int y, int cx, int cy) {
  if (!dc || !dc->GetSafeHdc()) return;
  BeginDrawTo(CRect(x, y, x + cx, y + cy));
  DrawChart(dc, false);
  Draw(dc);
  EndDrawTo();
}

void CKCTRLPToothControl_Progression::Draw(CDC* dc) {
  // Cleared before the early return, so a chart without a progression has no markers left to hit.
  m_markerHits.RemoveAll();
  m_markerRects.clear();
  if (!m_progression || !dc || !dc->GetSafeHdc() || !m_hWnd) return;
  GetLayout();
  const CArray<_KSPToothProgressionEntry>& entries = m_progression->m_entries;
  std::vector<CRect> areas(size_t(entries.GetSize()));
  std::vector<std::vector<CPoint>> toothCentres(areas.size());
  for (int i = 0; i < entries.GetSize(); ++i) {
    // Entries of other capture types keep an empty area, which the loops below skip.
    if (entries[i].captureType == CaptureForGivenTeeth) areas[i] = EntryArea(entries[i], &toothCentres[i]);
  }
  const auto colourOf = [&](std::uint32_t index) {
    return m_currentEntryMode ? m_otherColor : m_colorSequence.GetColor(index);
  };
  // Every line first, so that every marker lies above every line.
  for (size_t i = 0; i < areas.size(); ++i) {
    if (!areas[i].IsRectEmpty()) DrawConnectors(dc, areas[i].CenterPoint(), toothCentres[i], colourOf(UINT(i)));
  }
  for (size_t i = 0; i < areas.size(); ++i) {
    if (!areas[i].IsRectEmpty()) DrawMarker(dc, UINT(i), entries[int(i)], areas[i].CenterPoint(), colourOf(UINT(i)), true);
  }
  const size_t current = m_currentEntryIndex;
  // The current entry is painted a second time, over the others. Its marker was recorded in the
  // first pass, so record is false here and m_markerRects gets no second copy.
  if (m_currentEntryMode && current < areas.size() && !areas[current].IsRectEmpty()) {
    DrawConnectors(dc, areas[current].CenterPoint(), toothCentres[current], m_currentColor);
    DrawMarker(dc, UINT(current), entries[int(current)], areas[current].CenterPoint(), m_currentColor, false);
  }
}

// The marker is later placed at the centre of the returned area. Cells (10,10,20,30) and
// (40,12,50,28) give (10,10,50,30), so the marker sits at (30,20). The area stays empty when no
// tooth matches, and then nothing is drawn for the entry.
CRect CKCTRLPToothControl_Progression::EntryArea(const _KSPToothProgressionEntry& entry,
                                                 std::vector<CPoint>* toothCentres) {
  CRect area;
  const TeethDefinition* definition = GetDefinitionInUse();
  if (!definition) return area;
  const bool permanent = IsPermanentDentition();
  const std::uint64_t mask = permanent ? entry.teeth.permanentMask : entry.teeth.deciduousMask;
  // The smaller count bounds the tooth index for both the chart and the definition.
  const UINT limit = std::min<UINT>(GetToothCount(), definition->GetToothCount());
  for (const TeethDefinitionTooth& tooth : definition->m_teeth) {
    if (tooth.m_index >= limit || !IsToothInMask(mask, tooth.m_index)) continue;
    const CRect cell = tooth.m_outlineCell;
    if (cell.IsRectEmpty()) continue;
    // The first cell replaces the empty area; a union with (0,0,0,0) would stretch it to the
    // origin.
    area = area.IsRectEmpty() ? cell : CRect(std::min(area.left, cell.left), std::min(area.top, cell.top),
                                             std::max(area.right, cell.right), std::max(area.bottom, cell.bottom));
    toothCentres->push_back(cell.CenterPoint());
  }
  return area;
}

void CKCTRLPToothControl_Progression::DrawConnectors(CDC* dc, CPoint centre, const std::vector<CPoint>& toothCentres,
                                                     COLORREF colour) {
  const int saved = dc->SaveDC();
  CPen line(PS_SOLID, 3, colour);
  dc->SelectObject(&line);
  for (const CPoint& tooth : toothCentres) {
    dc->MoveTo(tooth);
    dc->LineTo(centre);
  }
  if (m_toothDots) {
    CPen thin(PS_SOLID, 1, colour);
    CBrush fill(colour);
    dc->SelectObject(&thin);
    dc->SelectObject(&fill);
    for (const CPoint& tooth : toothCentres) {
      const RECT dot = {tooth.x - kToothDotRadius, tooth.y - kToothDotRadius, tooth.x + kToothDotRadius,
                        tooth.y + kToothDotRadius};
      dc->Ellipse(&dot);
    }
  }
  dc->RestoreDC(saved);
}

void CKCTRLPToothControl_Progression::DrawMarker(CDC* dc, std::uint32_t index, const _KSPToothProgressionEntry& entry,
                                                 CPoint centre, COLORREF colour, bool record) {
  CString text;
  text.Format("%lu", static_cast<unsigned long>(index + 1));
  if (entry.flags & EntryFlagAlwaysPrompt) text += "*";
  const int saved = dc->SaveDC();
  SIZE half{};
  // The extent of the sample text serves as half the marker's size: 20 by 14 gives an ellipse of
  // 40 by 28. Using one sample keeps the markers equal in size whatever their number.
  MeasureTextExtent(&half, dc, GetToothLabelFont(), "00*");
  CRect bounds(centre.x - half.cx, centre.y - half.cy, centre.x + half.cx, centre.y + half.cy);
  const bool highlighted = m_markerHighlight && (entry.flags & EntryFlagHighlighted);
  CPen pen(PS_SOLID, 3, colour);
  CBrush fill(highlighted ? RGB(0xFF, 0xFF, 0x00) : RGB(0xFF, 0xFF, 0xFF));
  dc->SelectObject(&pen);
  dc->SelectObject(&fill);
  dc->Ellipse(&bounds);
  if (GetToothLabelFont()) dc->SelectObject(GetToothLabelFont());
  dc->SetTextColor(ScaleColorChannels(colour, 0.75));
  dc->SetBkMode(TRANSPARENT);
  CRect textRect = bounds;
  dc->DrawText(text, &textRect, kMarkerTextFormat);
  dc->RestoreDC(saved);
  if (record) {
    m_markerHits.SetEntry(bounds, index, 0, 0);
    m_markerRects.emplace_back(index, bounds);
  }
}

int CKCTRLPToothControl_Progression::MarkerAt(CPoint point) {
  const _KSPRectangleTrackerEntry* hit = m_markerHits.HitTest(point.x, point.y);
  return hit ? int(hit->value1) : -1;
}

// Mouse ---------------------------------------------------------------------

void CKCTRLPToothControl_Progression::OnLButtonDown(UINT flags, CPoint point) {
  if (m_toothSelectionMode) {
    CKCTRLPToothSelectionControl::OnLButtonDown(flags, point);
    return;
  }
  m_pressedMarker = MarkerAt(point);
  CWnd::OnLButtonDown(flags, point);
}

void CKCTRLPToothControl_Progression::OnLButtonUp(UINT flags, CPoint point) {
  if (m_toothSelectionMode) {
    CKCTRLPToothSelectionControl::OnLButtonUp(flags, point);
    return;
  }
  const int pressed = m_pressedMarker;
  m_pressedMarker = -1;
  // Press and release must hit the same marker; the notification member named for button down is
  // thus sent on release.
  if (pressed >= 0 && MarkerAt(point) == pressed) Notify(m_leftButtonDownNotify, pressed);
  CWnd::OnLButtonUp(flags, point);
}

void CKCTRLPToothControl_Progression::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!m_toothSelectionMode) {
    // Stored as pressed too, so the release that ends the double click can send the click
    // notification once more.
    m_pressedMarker = MarkerAt(point);
    if (m_pressedMarker >= 0) Notify(m_doubleClickedNotify, m_pressedMarker);
  }
  CWnd::OnLButtonDblClk(flags, point);
}

void CKCTRLPToothControl_Progression::OnMouseMove(UINT flags, CPoint point) {
  if (m_toothSelectionMode) CKCTRLPToothSelectionControl::OnMouseMove(flags, point);
}

void CKCTRLPToothControl_Progression::OnRButtonDown(UINT flags, CPoint point) {
  if (m_toothSelectionMode) CKCTRLPToothSelectionControl::OnRButtonDown(flags, point);
  else CWnd::OnRButtonDown(flags, point);
}
