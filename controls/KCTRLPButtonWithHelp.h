// The large command button of the program's dialogs: a navy gradient face
// with rounded corners, an icon box at the left, a bold caption with a
// smaller help text under it, and an optional drop-down arrow at the right.
// Dialog templates declare it owner-drawn; the dialog subclasses it. The
// click is the standard button's (BN_CLICKED to the owner).
//
// Hot (the green face) while the mouse is over it and its dialog is the
// foreground window. The gradients are made at the first paint after a
// resize or a colour change, at the client's width.
#pragma once

#include <windows.h>

#include <memory>

#include "controls/ButtonBitmap.h"
#include "framework/Controls.h"
#include "imaging/KIPImage.h"
#include "support/KSPBackground.h"
#include "support/KSPMouseLeaveTracker.h"

class CKCTRLPButtonWithHelp : public CButton {
public:
  // Bits of the icon area flags.
  enum : UINT { kIconAreaMinimumSize = 0x1, kIconAreaFullHeight = 0x2 };

  // Where the parts of the face go in a client area of that size.
  struct Layout {
    CRect iconBox;
    CRect textRect;
    CRect arrowRect;  // empty without the drop arrow
  };

  CKCTRLPButtonWithHelp();
  ~CKCTRLPButtonWithHelp() override;

  // Every setter repaints; those that change a text or a font erase too.
  virtual void SetTexts(const char* caption, const char* helpText, const char* toolTipText);
  virtual void SetHelpText(const char* text);
  // Kept for the owner; the button shows no tool tip itself.
  virtual void SetToolTipText(const char* text);
  virtual void SetGradientColors(COLORREF normalStart, COLORREF normalEnd, COLORREF hotStart, COLORREF hotEnd,
                                 COLORREF disabledStart, COLORREF disabledEnd);
  // The second colour is kept; nothing draws with it.
  virtual void SetTextColors(COLORREF text, COLORREF second);
  virtual void SetFrameColors(COLORREF frame, COLORREF hotFrame);
  virtual void SetHotFrameColor(COLORREF colour);
  virtual void SetIconAreaColor(COLORREF colour);
  virtual void SetIconAreaFullHeight();
  virtual void SetIconAreaSize(int minimumWidth, int minimumHeight);
  // Each LOGFONT carries its size in tenths of a point in lfWidth, lfHeight
  // 0. A font that cannot be made (or a null description) stays unset and
  // its text is drawn in the DC's font.
  virtual void SetFonts(const LOGFONTA* caption, const LOGFONTA* help);
  // Both bring back the default fonts.
  virtual void SetFontFlag(BOOL flag);
  virtual void SetCaptionWordWrap(BOOL wrap);
  virtual void ShowDropArrow(BOOL show);
  virtual void HideDropArrow();
  virtual void SetDropArrowWidth(int width);
  virtual void SetDropArrowColors(COLORREF arrow, COLORREF area);
  virtual CString GetHelpText() const;
  virtual CString GetToolTipText() const;
  // The window's EnableWindow; repaints when it reports a change to enabled.
  virtual BOOL EnableWindow(BOOL enable = TRUE);

  // The icon, owned; false, with no icon, when the resource is missing.
  bool LoadBitmap(LPCSTR resourceName, COLORREF transparent);
  bool LoadBitmapById(UINT id, COLORREF transparent) { return LoadBitmap(MAKEINTRESOURCEA(id), transparent); }

  bool IsHot() const { return m_bHot != FALSE; }
  // Null while unset.
  const CFont* GetCaptionFont() const { return m_captionFont.get(); }
  const CFont* GetHelpFont() const { return m_helpFont.get(); }
  Layout ComputeLayout(int width, int height) const;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Painted behind the rounded corners.
  CKSPBackground m_background;

protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnKillFocus(HWND next) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  BOOL OnEraseBkgnd(CDC* dc) override;

private:
  void SetDefaultFonts();
  void Repaint(BOOL erase);
  void ReleaseGradients();
  // False when an image cannot be made; none is kept then.
  bool EnsureGradients(int width, int height);
  void DrawFace(CDC& dc, const DRAWITEMSTRUCT& item);
  void DrawIconBox(CDC& dc, const DRAWITEMSTRUCT& item, CRect box);
  void DrawTexts(CDC& dc, const DRAWITEMSTRUCT& item, const CRect& textRect);
  void DrawDropArrow(CDC& dc, const DRAWITEMSTRUCT& item, CRect arrow);
  bool IsDisabled(const DRAWITEMSTRUCT& item) const { return (item.itemState & (ODS_DISABLED | ODS_GRAYED)) != 0; }
  COLORREF OuterFrameColor(bool disabled) const { return disabled ? m_disabledEnd : m_normalEnd; }
  COLORREF InnerFrameColor(bool disabled) const;

  CKSPMouseLeaveTracker m_tracker;
  BOOL m_bHot = FALSE;
  CString m_helpText;
  CString m_toolTipText;
  COLORREF m_normalStart = 0x800000;
  COLORREF m_normalEnd = 0x400000;
  COLORREF m_hotStart = 0x008000;
  COLORREF m_hotEnd = 0x002000;
  COLORREF m_disabledStart = 0xC0C0C0;
  COLORREF m_disabledEnd = 0x808080;
  COLORREF m_textColor = 0xFFFFFF;
  COLORREF m_secondTextColor = 0xC0C0C0;
  COLORREF m_frameColor;
  COLORREF m_hotFrameColor = 0xFFFFFF;
  COLORREF m_arrowAreaColor;
  COLORREF m_arrowColor = 0x800000;
  ButtonBitmap m_icon;
  UINT m_iconAreaFlags = 0;
  int m_iconAreaMinWidth = 0;
  int m_iconAreaMinHeight = 0;
  COLORREF m_iconAreaColor = 0xC0C0C0;
  int m_iconSpacing = 5;
  int m_margin = 8;
  BOOL m_bFontFlag = FALSE;
  BOOL m_bCaptionWordWrap = FALSE;
  std::unique_ptr<CFont> m_captionFont;
  std::unique_ptr<CFont> m_helpFont;
  BOOL m_bDropArrow = FALSE;
  CRect m_dropArrowRect;
  int m_dropArrowWidth = 20;
  std::unique_ptr<CKIPImage> m_normalGradient;
  std::unique_ptr<CKIPImage> m_hotGradient;
  std::unique_ptr<CKIPImage> m_disabledGradient;
};
