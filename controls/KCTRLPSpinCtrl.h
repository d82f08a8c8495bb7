// A spin button that paints itself and has a drag band between its two
// arrows: dragging the band changes the value continuously (linearly, or
// mapping the way to the screen edge onto the rest of the range), a double
// click on it jumps to an end of the range. The arrows keep the common
// control's own handling.
#pragma once

#include <windows.h>

#include "framework/CommonControls.h"

class CDC;

class CKCTRLPSpinCtrl : public CSpinButtonCtrl {
public:
  enum : BYTE { kPartNone = 0, kPartFirstArrow = 1, kPartSecondArrow = 2, kPartBand = 3 };
  enum : UINT { kValueLinear = 0, kValueProportional = 1 };

  // The drag cursors come from the module's resources.
  explicit CKCTRLPSpinCtrl(BOOL dragEnabled);
  ~CKCTRLPSpinCtrl() override;

  // The value for a drag of delta pixels (positive: right, or up) from the
  // drag's start, within the range.
  virtual int GetDragValue(int delta);
  // Sets the position; in notify-delta mode the parent is told by
  // UDN_DELTAPOS. The previous position.
  virtual int SetPosNotify(int value);

  // Sizes, orientation, cursor and the band's ends from the window now.
  void UpdateMetrics();
  // The part under a client point along the axis.
  BYTE PartAt(CPoint point) const;
  HCURSOR DragCursor() const { return m_cursor; }

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

  UINT m_dragEnabled;
  UINT m_horizontal = 0;
  BYTE m_pressedPart = kPartNone;
  UINT m_valueMode = kValueLinear;
  int m_clientWidth = 0;
  int m_clientHeight = 0;
  int m_bandStart = 0;
  int m_bandEnd = 0;
  int m_dragStart = 0;
  int m_screenExtent = 0;
  int m_startValue = 0;
  int m_rangeMin = 0;
  int m_rangeMax = 0;
  DWORD m_lastReleaseTick = 0;
  HCURSOR m_horizontalCursor = nullptr;
  HCURSOR m_verticalCursor = nullptr;
  HCURSOR m_cursor = nullptr;
  UINT m_notifyDelta = 0;
  UINT m_etchedSeparator = 1;

private:
  // The screen coordinate along the axis of a client point.
  int ScreenCoordinate(CPoint point) const;
  // The drag's delta to a client point, up counting positive.
  int DragDelta(CPoint point) const;
  void StartDrag(CPoint point);
  void EndDrag(CPoint point);
  void JumpToAnEnd();
  void Draw(CDC* dc);
  void DrawArrow(CDC* dc, const RECT& part, bool towardLower, bool pressed);
};
