// The dental chart: the teeth of one chart type drawn with their outlines on
// a grid of cells, labelled in the numbering of the bound TeethSet. Teeth are
// marked by hovering, pressing and dragging a rectangle, by pressing on the
// side, arch or centre regions, or through the options menu; the chart then
// changes the bound set itself, or in mark-only mode only tells its owner,
// who reads the marks while the notification is being sent.
//
// The chart keeps pointers only: the owner keeps the sets alive. Per-tooth
// state (marked, hover) and cells live in the tooth records of the
// definition in use, so charts bound to one definition set share them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dental/TeethDefinitionSet.h"
#include "dental/TeethSet.h"
#include "framework/CRect.h"
#include "framework/CWnd.h"
#include "framework/GdiObjects.h"
#include "support/KSPBackground.h"
#include "support/KSPMouseLeaveTracker.h"

// One owner notification: sent as (message, wParam, lParam); a message of 0
// is not sent.
struct ToothChartNotification {
  UINT message = WM_USER;
  WPARAM wParam = 0;
};

// A screen point as the chart's notifications carry it: x in the HIGH word,
// y in the low word.
LPARAM PackChartScreenPoint(POINT screen);
POINT UnpackChartScreenPoint(LPARAM packed);

// Options menu commands.
enum ToothChartMenuId : UINT {
  kChartMenuAdult = 1,
  kChartMenuDeciduous = 2,
  kChartMenuVeterinary = 3,
  kChartMenuFeline = 4,
  kChartMenuCanine = 5,
  kChartMenuEquine = 6,
  kChartMenuUniversalAdult = 10,
  kChartMenuInternationalAdult = 11,
  kChartMenuBritishAdult = 12,
  kChartMenuUniversalDeciduous = 20,
  kChartMenuInternationalDeciduous = 21,
  kChartMenuBritishDeciduous = 22,
  kChartMenuPalmerDeciduous = 23,
  kChartMenuClear = 101,
  kChartMenuSelectAll = 102,
  kChartMenuLeftSide = 103,
  kChartMenuRightSide = 104,
  kChartMenuTop = 105,
  kChartMenuBottom = 106,
  kChartMenuQuadrant1 = 107,  // to 110 for quadrant 4
  kChartMenuDone = 111,
  kChartMenuTooth = 200,           // + index, 32 teeth
  kChartMenuDeciduousTooth = 300,  // + index, human deciduous teeth
};

class CKCTRLPToothSelectionControl : public CWnd {
public:
  static const char kClassName[];
  static constexpr UINT kMarkedBit = 0x1;
  static constexpr UINT kHoverBit = 0x2;

  CKCTRLPToothSelectionControl();
  ~CKCTRLPToothSelectionControl() override;

  // A child window of the chart's class (it takes double clicks).
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Bindings; each repaints. takeChartType makes the chart show the set's type.
  void SetTeethSet(TeethSet* set, bool takeChartType);
  // Clears the marked and hover bits of every tooth.
  void SetTeethDefinitionSet(TeethDefinitionSet* definitions);
  // Also the bound set's chart type.
  void SetChartType(std::uint32_t chartType);
  // Permanent teeth only for veterinary charts; lockChartType keeps the
  // chart-type items out of the options menu.
  void ShowDeciduousTeeth(bool lockChartType);
  bool IsPermanentDentition() const;
  std::uint32_t GetToothCount() const;

  std::uint64_t GetMarkedTeethMask() const;
  // Nothing without a bound set or in mark-only mode.
  void SelectMarkedTeeth();
  void ToggleMarkedTeeth();
  void ClearToothStates();

  virtual void InvalidateLayout();
  // Into the target through a memory DC of the client size.
  virtual void PaintBuffered(CDC* target);
  // Lays the chart out in (x, y, x + cx, y + cy) for this one drawing, and
  // draws it there without the centre label.
  virtual void DrawTo(CDC* dc, int x, int y, int cx, int cy);
  // At the screen point; acts on the choice. Nothing without a bound set.
  virtual void ShowOptionsMenu(int x, int y, bool selectionItems, bool doneItem, bool groupItems, bool toothItems);
  virtual void TrackOptionsMenu(int x, int y, bool selectionItems, bool doneItem, bool groupItems, bool toothItems);
  // CWnd's, then a repaint.
  virtual BOOL EnableWindow(BOOL enable = TRUE);
  // The whole chart into the DC.
  virtual void Draw(CDC* dc);

  // The definition whose records the chart draws, or null.
  TeethDefinition* GetDefinitionInUse() const;
  // The chart's layout rectangles in client pixels, laid out first if needed.
  struct Layout {
    CRect rightLabel, leftLabel, allLabel;
    CRect rightRegion, leftRegion, centreRegion, upperMidline, lowerMidline;
    CRect chart;
    CPoint crossCentre;
    int cell = 0;
  };
  const Layout& GetLayout();
  CFont* GetToothLabelFont() const { return m_toothFont.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnEnable(BOOL enable) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnCaptureChanged(HWND capturing) override;

  CWnd* m_owner = nullptr;
  ToothChartNotification m_mouseMovedNotify;
  ToothChartNotification m_markingFinishedNotify;
  ToothChartNotification m_selectionChangedNotify;
  ToothChartNotification m_rightButtonDownNotify;
  ToothChartNotification m_leftButtonDownNotify;
  ToothChartNotification m_doubleClickedNotify;  // progression charts only

  BYTE m_ellipseMode = 0;
  BYTE m_applyOnRelease = 0;
  BYTE m_markOnly = 0;
  std::uint32_t m_chartType = TeethChartHuman;
  BYTE m_offerHumanTypes = 1;
  BYTE m_offerVeterinaryTypes = 1;
  std::uint32_t m_chartTypeLock = 0;
  BYTE m_permanentShown = 1;
  TeethSet* m_teethSet = nullptr;
  TeethSet* m_secondSet = nullptr;
  TeethDefinitionSet* m_definitions = nullptr;
  CKSPBackground m_background;

  COLORREF m_hoverFill = 0x00FFFF;
  COLORREF m_hoverText = 0x000000;
  COLORREF m_markedFill = 0xFF0000;
  COLORREF m_markedText = 0xFFFFFF;
  COLORREF m_normalText = 0x000000;
  COLORREF m_selectedFill = 0x808080;
  COLORREF m_unselectedFill = 0xFFFFFF;

protected:
  void Notify(const ToothChartNotification& notification, LPARAM lParam);
  void NotifyMarkingAndSelection();
  void Repaint();
  // Repaints the cells of the teeth whose state bits differ from before.
  void RepaintChangedTeeth(const std::vector<UINT>& before);
  std::vector<UINT> ToothStates() const;
  COLORREF BackgroundColor() const;
  // DrawTo in steps, for charts that draw more over the teeth: the layout in
  // the rectangle, the chart without the centre label, and the window's own
  // layout made again at its next paint.
  void BeginDrawTo(const CRect& rect);
  void DrawChart(CDC* dc, bool centreLabel);
  void EndDrawTo();
  bool m_paintedOnce = false;

private:
  void LayOut(const CRect& client);
  void MakeFonts();
  void DrawCross(CDC* dc);
  void DrawSideLabels(CDC* dc, bool centreLabel);
  void DrawTooth(CDC* dc, TeethDefinitionTooth& tooth, CPen& thick, CPen& thin, CBrush& selected,
                 CBrush& unselected);

  // Quadrant bits (bit q-1 for quadrant q) of the regions the point lies in.
  UINT RegionQuadrantsAt(CPoint point);
  void SetBitForQuadrants(UINT bit, UINT quadrants);
  void ClearBit(UINT bit);
  bool IsInQuadrants(const TeethDefinitionTooth& tooth, UINT quadrants) const;
  void HoverAt(CPoint point);
  void MarkBetween(CPoint press, CPoint current);
  int CountMarked() const;
  void ApplyToMarked(bool toggle);
  void ActOnMenuChoice(UINT id);
  // On the bound set, then on the second set after clearing it.
  void ApplySetOperation(const std::function<void(TeethSet*, bool)>& operation);

  CKSPMouseLeaveTracker m_mouseTracker;
  bool m_dragging = false;
  CPoint m_pressPoint;
  bool m_layoutValid = false;
  Layout m_layout;
  std::unique_ptr<CFont> m_sideFont;
  std::unique_ptr<CFont> m_toothFont;
};

// The human chart: the selection chart as it is.
class CKCTRLPToothControl_Human : public CKCTRLPToothSelectionControl {};
