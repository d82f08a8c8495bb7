// The tooth chart with a progression drawn over it: every entry that
// captures given teeth gets a numbered round marker over its teeth, joined
// to each of them by a line, in the entry's own colour. Markers are clicked
// and double-clicked to pick entries; in tooth-selection mode the chart
// marks teeth as the plain chart does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "controls/KCTRLPToothSelectionControl.h"
#include "controls/KIPColorSequence.h"
#include "dental/KSPToothProgression.h"
#include "support/KSPRectangleTracker.h"

class CKCTRLPToothControl_Progression : public CKCTRLPToothSelectionControl {
public:
  // Each repaints.
  void SetProgression(CKSPToothProgression* progression);
  void SetMarkerHighlight(bool highlight);
  void SetToothSelectionMode(bool on);
  // The entry drawn on top in the current colour; -1 for none.
  void SetCurrentEntry(int index);

  void PaintBuffered(CDC* target) override;
  void DrawTo(CDC* dc, int x, int y, int cx, int cy) override;
  // The progression overlay only.
  void Draw(CDC* dc) override;

  // The bounds of the marker drawn for the entry; empty when none was drawn.
  RECT GetMarkerRect(std::uint32_t entryIndex) const;
  int GetMarkerCount() const { return m_markerHits.GetCount(); }

  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;

  CKSPToothProgression* m_progression = nullptr;
  CKIPColorSequence m_colorSequence{16};
  BYTE m_toothDots = 1;
  BYTE m_markerHighlight = 0;
  BYTE m_currentEntryMode = 0;
  COLORREF m_currentColor = 0xFF0000;
  COLORREF m_otherColor = 0xC0C0C0;
  std::uint32_t m_currentEntryIndex = 0;
  BYTE m_toothSelectionMode = 0;

private:
  // The union of the outline cells of the entry's teeth, and their centres.
  CRect EntryArea(const _KSPToothProgressionEntry& entry, std::vector<CPoint>* toothCentres);
  void DrawConnectors(CDC* dc, CPoint centre, const std::vector<CPoint>& toothCentres, COLORREF colour);
  void DrawMarker(CDC* dc, std::uint32_t index, const _KSPToothProgressionEntry& entry, CPoint centre,
                  COLORREF colour, bool record);
  // The entry index of the marker under the point, or -1.
  int MarkerAt(CPoint point);

  CKSPRectangleTracker m_markerHits;  // rectangle, entry index
  std::vector<std::pair<std::uint32_t, RECT>> m_markerRects;
  int m_pressedMarker = -1;
};

// The human chart with a progression.
class CKCTRLPToothControl_HumanProgression : public CKCTRLPToothControl_Progression {};
