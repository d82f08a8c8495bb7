// A check box drawn from a 13 x 13 image list, its caption beside it
// (wrapping with BS_MULTILINE). It handles the mouse itself: a click that
// ends inside it moves the state on and sends its parent WM_COMMAND with
// MAKEWPARAM(id, 0) and its handle. Space, through the standard button, does
// the same. The first erase makes the control owner-drawn, so a dialog's
// ordinary check box becomes one when subclassed.
#pragma once

#include <windows.h>

#include "framework/CImageList.h"
#include "framework/Controls.h"
#include "support/KSPBackground.h"

class CKCTRLPCheckBox : public CButton {
public:
  CKCTRLPCheckBox();
  ~CKCTRLPCheckBox() override;

  // Six images from the two bitmaps, their colours mapped to the system's
  // (the key colour to the window colour, or to the face colour for the
  // pressed and disabled looks), in the order unchecked and checked, normal,
  // pressed and disabled. False when a bitmap is missing.
  BOOL LoadCheckImages(UINT checkedId, UINT uncheckedId, COLORREF keyColor);
  // A state not below the state count becomes 1; draws the image at once.
  // Gives the previous state.
  int SetCheck(int state);

  // The image drawn for the state and look.
  int ImageIndex() const;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnReflectedCommand(UINT code) override;

  // Used instead of the own list when set; not owned.
  CImageList* m_pImageList = nullptr;
  CImageList m_imageList;
  // Owners read the check state here (0 unchecked, 1 checked).
  int m_nState = 0;
  int m_nStateCount = 2;
  BOOL m_bOwnerDrawSet = FALSE;
  BOOL m_bPressed = FALSE;
  BOOL m_bTracking = FALSE;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  COLORREF m_textColor;
  CKSPBackground m_background;

protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnCaptureChanged(HWND capturing) override;
  BOOL OnEraseBkgnd(CDC* dc) override;

private:
  CImageList* ActiveList() { return m_pImageList ? m_pImageList : &m_imageList; }
  void BeginPress();
  void AdvanceState();
  void NotifyParent();
  void PaintBackground(CDC& dc);
  void DrawImage(CDC& dc);
  void RedrawImage();

  bool m_notifying = false;
};
