// A push button with an optional bitmap beside its caption, as the dialogs
// built at run time make them: the visual style's push-button background
// (a classic frame without a style), the bitmap and caption centred together
// or the bitmap at the left. Always owner-drawn; the click is the standard
// button's (BN_CLICKED to the owner).
#pragma once

#include <windows.h>

#include "controls/ButtonBitmap.h"
#include "framework/Controls.h"
#include "support/KSPBackground.h"
#include "support/KSPMouseLeaveTracker.h"
#include "support/KSPVisualTheme.h"

class CKCTRLPBitmapButton : public CButton {
public:
  CKCTRLPBitmapButton();
  ~CKCTRLPBitmapButton() override;

  // True, repainting, when loaded; true without a bitmap for a null name;
  // false, with no bitmap, when the resource is missing.
  bool LoadBitmap(LPCSTR resourceName, COLORREF transparent);
  bool LoadBitmapById(UINT id, COLORREF transparent) { return LoadBitmap(MAKEINTRESOURCEA(id), transparent); }
  bool HasBitmap() const { return m_bitmap.IsLoaded(); }
  bool IsHot() const { return m_tracker.IsTracking(); }

  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  COLORREF m_textColor;
  CKSPBackground m_background;
  // 1: bitmap and caption centred together; 0: the bitmap at the left.
  BOOL m_bCenterContent = TRUE;
  int m_bitmapSpacing = 5;

protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;

private:
  void DrawFrame(CDC& dc, const DRAWITEMSTRUCT& item);

  ButtonBitmap m_bitmap;
  CKSPMouseLeaveTracker m_tracker;
  CKSPVisualTheme m_theme;
};
