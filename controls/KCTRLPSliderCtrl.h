// A slide-out panel anchored in one corner of its parent's client area: a
// handle tab with an arrow and, beside it, the panel's content (a
// CKCTRLPSliderContainer). A click on the panel slides the content out or
// back in, at once or animated (every SliderAnimationInterval ms, moving by
// trunc(speed ^ step) pixels a tick).
#pragma once

#include <windows.h>

#include "framework/CRect.h"
#include "framework/CWnd.h"
#include "framework/GdiObjects.h"
#include "support/KSPBackground.h"

class CDC;
class CKCTRLPSliderCtrl;

// The panel's content: a child of the panel, clipped to the part of the
// panel that is slid out. Derived classes give its size and draw it.
class CKCTRLPSliderContainer : public CWnd {
public:
  static constexpr const char* kClassName = "CKCTRLPSliderContainer";

  CKCTRLPSliderContainer() = default;
  ~CKCTRLPSliderContainer() override = default;

  // A child of slider with an empty rectangle, then OnCreated; on failure
  // the slider is forgotten.
  virtual BOOL Create(CKCTRLPSliderCtrl* slider);
  // Lays out, places itself inside the panel, lays out again.
  void Reposition();

  virtual void GetDesiredSize(SIZE& size) { size = SIZE{0, 0}; }
  virtual int GetHandleLength() { return 0; }
  virtual void OnCreated() {}
  virtual void Draw(CDC*) {}
  virtual void Layout() {}
  // The window region becomes rect (container coordinates).
  virtual void SetClipRect(const RECT& rect);

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

  CKCTRLPSliderCtrl* m_slider = nullptr;
  CRgn m_clipRegion;
  CRect m_clipRect;
};

class CKCTRLPSliderCtrl : public CWnd {
public:
  static constexpr const char* kClassName = "CKCTRLPSliderCtrl";
  static constexpr UINT_PTR kAnimationTimer = 1031;
  enum : UINT { kTopLeft = 1, kTopRight = 2, kBottomLeft = 3, kBottomRight = 4 };
  enum : UINT { kBorderNone = 0, kBorder3D = 1, kBorderFlat = 2 };

  CKCTRLPSliderCtrl();
  ~CKCTRLPSliderCtrl() override;

  // A visible child of parent (which is given WS_CLIPCHILDREN) holding the
  // container's window, placed in the corner. False without a parent or
  // when a window cannot be made.
  BOOL Create(CWnd* parent, CKCTRLPSliderContainer* container, UINT corner, UINT id);

  // Each stores and, with a window, repositions with a container re-layout.
  void SetCorner(UINT corner);
  void SetHandleSize(UINT thickness);
  void SetHandleGap(UINT gap);
  void SetOffset(UINT x, UINT y);
  void SetBorderStyle(UINT style);
  void SetBorderWidth(UINT width);
  UINT GetHandleSize() const { return m_handleThickness; }
  UINT GetHandleGap() const { return m_handleGap; }
  void GetOffset(UINT& x, UINT& y) const {
    x = m_offsetX;
    y = m_offsetY;
  }
  // Stored only.
  void SetAnimated(bool animated) { m_animated = animated; }
  void SetMargins(UINT x, UINT y) {
    m_marginX = x;
    m_marginY = y;
  }
  // Each stores and repaints with erase.
  void SetBorderColor(COLORREF colour);
  void SetBackground(const CKSPBackground& background);
  void ShowArrow(bool show);
  void SetArrowColor(COLORREF colour);

  // Slide out or in: animated when asked and the panel is animated (a
  // running animation turns round where it is), else at once.
  void Expand(bool animate);
  void Collapse(bool animate);
  bool IsExpanded() const { return m_expanded != 0; }
  bool IsAnimating() const { return m_animating != 0; }
  // Recomputes size, region, clip and place; nothing without a window.
  void Reposition(bool relayoutContainer);
  // The inset of the border style: flat 1, three-dimensional 3, else 0.
  int BorderInset() const;
  // The slid-out area in client coordinates (the handle excluded).
  CRect PanelArea() const { return m_panelArea; }
  // The handle tab's bounding rectangle in client coordinates.
  CRect HandleArea() const { return m_handleArea; }

  void Draw(CDC* dc);

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;

  CKCTRLPSliderContainer* m_container = nullptr;
  UINT m_corner = kBottomLeft;
  UINT m_offsetX = 0;
  UINT m_offsetY = 0;
  UINT m_horizontal = 1;
  UINT m_animated = 0;
  double m_speedBase = 1.6;
  int m_animationStep = -1;
  UINT m_animating = 0;
  UINT m_handleShown = 1;
  UINT m_handlePlacement = 1;  // 0 start, 1 end, else centred
  UINT m_handleThickness = 24;
  UINT m_handleGap = 3;
  UINT m_marginX = 0;
  UINT m_marginY = 0;
  UINT m_borderStyle = kBorderFlat;
  COLORREF m_borderColor = 0x000000;
  UINT m_borderWidth = 1;
  UINT m_arrowShown = 1;
  COLORREF m_arrowColor = 0xC0C0C0;
  UINT m_arrowPenWidth = 3;
  UINT m_expanded = 0;
  UINT m_eraseParentOnMove = 0;
  CKSPBackground m_background;
  CRgn m_region;
  UINT m_pressed = 0;

private:
  // The handle lies before the content along the sliding axis.
  bool HandleBeforeContent() const;
  // The extent along the sliding axis for this placement, stepping a
  // running animation and stopping it at its end.
  int NextExtent(int fullExtent);
  void StartAnimation();
  void StopAnimation();
  void BuildRegion(const CSize& windowSize);
  void PlaceInParent(const CSize& windowSize);
  void RepaintErased();
  void DrawBorder(CDC* dc);
  void DrawArrow(CDC* dc);

  CRect m_panelArea;
  CRect m_handleArea;
};
