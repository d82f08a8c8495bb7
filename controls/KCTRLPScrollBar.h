// A scroll bar that lies as a short stub in a corner (or at a side's
// middle) of its container and grows to the container's full length while
// the mouse is over it, at once or animated (every
// ScrollBarAnimationInterval ms, trunc(growth ^ step) pixels past the stub).
// It follows the mouse only while it holds the capture.
#pragma once

#include <windows.h>

#include "framework/Controls.h"

class CKCTRLPScrollBar : public CScrollBar {
public:
  static constexpr UINT_PTR kAnimationTimer = 1401;
  // Where the bar lies: rows top, middle, bottom; columns left, centre, right.
  enum : UINT {
    kTopLeft = 0, kTopCentre, kTopRight,
    kMiddleLeft, kCentre, kMiddleRight,
    kBottomLeft, kBottomCentre, kBottomRight,
  };

  CKCTRLPScrollBar() = default;
  ~CKCTRLPScrollBar() override;

  // A visible child of container (which is given WS_CLIPCHILDREN), placed
  // collapsed.
  BOOL Create(CWnd* container, UINT anchor, BOOL vertical);
  void SetAnimated(bool animated) { m_animated = animated; }
  bool IsExpanded() const { return m_expanded != 0; }
  bool IsAnimating() const { return m_animating != 0; }
  // Sizes and places the bar for its state, stepping a running animation.
  void Place();

  void OnMouseMove(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnCaptureChanged(HWND capturing) override;

  CWnd* m_container = nullptr;
  UINT m_anchor = kTopLeft;
  UINT m_vertical = 1;
  UINT m_thickness = 0;
  UINT m_animated = 0;
  double m_growthBase = 2.0;
  UINT m_hoverMargin = 0;
  UINT m_moveCursorToThumb = 1;
  UINT m_expanded = 0;
  int m_animationStep = 0;
  UINT m_animating = 0;
  HWND m_previousCapture = nullptr;

private:
  // The state for the mouse at a client point; true when it changed.
  bool FollowMouse(CPoint point, bool holdsCapture);
  void StartAnimation();
  void StopAnimation();
  void MoveCursorToThumb();

  bool m_releasingCapture = false;
};
