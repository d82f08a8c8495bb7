// A label or caption bar that paints itself, double-buffered: its own
// background, text colour, font description and DrawText format. It adopts
// a static control of a dialog template and keeps the text itself; the
// window's own text stays empty, and WM_GETTEXT and WM_SETTEXT reach the
// kept text.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/CWnd.h"
#include "framework/GdiObjects.h"
#include "support/KSPBackground.h"

class CKCTRLPColorStatic : public CWnd {
public:
  CKCTRLPColorStatic();
  ~CKCTRLPColorStatic() override;

  // Stores the text and repaints at once.
  void SetText(const char* text);
  void GetText(CString& out) const { out = m_text; }

  // Each repaints (without erasing) when the window exists.
  // TRUE: centred (and not right-aligned); FALSE: not centred.
  void SetCenterAlign(BOOL centre);
  void SetRightAlign();
  // DT_VCENTER together with DT_SINGLELINE, on or off.
  void SetVerticalCenter(BOOL centre);
  // TRUE: DT_WORDBREAK on and DT_SINGLELINE off; FALSE: DT_WORDBREAK off.
  void SetWordBreak(BOOL wrap);
  // The next paint makes the font again from m_logFont.
  void ResetFont();

  // Takes that font's description; nothing for null.
  void SetTextFont(CFont* font);
  void SetStyledText(const char* text, COLORREF colour, BOOL bold);
  void SetTextStyle(COLORREF colour, BOOL bold);

  // Enables or disables the window and repaints it; gives 1.
  virtual BOOL EnableWindow(BOOL enable = TRUE);
  // Paints background and text into dc, the paint's or an off-screen one.
  virtual void Draw(CDC* dc);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnEnable(BOOL enable) override;
  void OnSetFocus(HWND previous) override;
  void OnSysColorChange() override;
  void OnShowWindow(BOOL show, UINT status) override;

  CString m_text;
  // lfHeight 0 carries the size in tenths of a point in lfWidth.
  LOGFONTA m_logFont{};
  std::unique_ptr<CFont> m_pFont;
  BOOL m_doubleBuffered = TRUE;
  UINT m_format = DT_WORDBREAK;
  COLORREF m_textColor;
  CKSPBackground m_background;

private:
  void MoveWindowTextIntoMember();
  void EnsureFont();
  void InvalidateIfWindow(BOOL erase);
  LRESULT CopyTextOut(WPARAM size, char* buffer) const;

  bool m_passTextToWindow = false;  // while the window's own text is moved
};
