// The small bitmap button of the viewer's tool strips and the full-screen
// viewer: a bitmap and a caption centred together, over the visual style's
// push-button background (classic edges without a style), with the style's
// hover look while the mouse is over it. The click is the standard
// button's (BN_CLICKED to the owner).
#pragma once

#include <windows.h>

#include <memory>

#include "controls/ButtonBitmap.h"
#include "framework/Controls.h"
#include "support/KSPBackground.h"
#include "support/KSPMouseLeaveTracker.h"
#include "support/KSPVisualTheme.h"

class CKCTRLPButton : public CButton {
public:
  // The hover colour that stands for the button face lightened by 16.
  static constexpr COLORREF kLightenedFace = 0xFF000000;

  CKCTRLPButton();
  ~CKCTRLPButton() override;

  // False, with no bitmap, when the resource is missing; neither repaints.
  bool LoadBitmap(LPCSTR resourceName, COLORREF transparent);
  bool LoadBitmapById(UINT id, COLORREF transparent) { return LoadBitmap(MAKEINTRESOURCEA(id), transparent); }
  // Kept for the owner: the hover look comes from the visual style.
  void SetHotColor(COLORREF colour);
  COLORREF GetHotColor() const { return m_hotColor; }
  bool IsHot() const { return m_tracker.IsTracking(); }

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // Draws the button into the memory DC of DrawItem's double buffering.
  virtual void DrawButton(CDC* dc, LPDRAWITEMSTRUCT item);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  COLORREF m_textColor;
  COLORREF m_faceColor;
  // Owned; none: the font the window reports (WM_GETFONT).
  std::unique_ptr<CFont> m_pFont;
  int m_bitmapSpacing = 5;
  CKSPBackground m_background;
  // Filled and read by the tool strips.
  CString m_toolTipText;

protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnSetFocus(HWND previous) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnEraseBkgnd(CDC* dc) override;

private:
  static constexpr UINT_PTR kFocusRedrawTimer = 2;

  // The classic look when no visual style draws the background.
  void DrawClassicFrame(CDC& dc, const DRAWITEMSTRUCT& item);
  void DrawCaption(CDC& dc, const DRAWITEMSTRUCT& item, const CString& caption, const CRect& captionRect);

  ButtonBitmap m_bitmap;
  COLORREF m_hotColor = 0xFFFFFFFF;
  CKSPMouseLeaveTracker m_tracker;
  CKSPVisualTheme m_theme;
};
