// A child window that shows an icon in a box, a bold caption (the window
// text) and a wrapped message under it over its own background, optionally
// inside a frame and clipped to a rounded shape. It paints double-buffered.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/CWnd.h"
#include "framework/GdiObjects.h"
#include "support/KSPBackground.h"

class CKCTRLPInformationBox : public CWnd {
public:
  static constexpr const char* kClassName = "CKCTRLPInformationBox";
  enum : UINT { kIconAreaMinimumSize = 0x1, kIconAreaFullHeight = 0x2 };

  // Ends with SetFontSizes(100, 80).
  CKCTRLPInformationBox();
  ~CKCTRLPInformationBox() override;

  // A window of the class kClassName (registered on first use) with an
  // empty text.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Repaint (with erasing when noted) only while the window exists.
  virtual void Reset();                                            // erases
  virtual void SetTexts(const char* caption, const char* message);  // erases
  virtual void SetText(const char* message);                        // erases
  virtual void SetTextColors(COLORREF caption, COLORREF message, COLORREF third);
  virtual void SetSeparatorColors(COLORREF light, COLORREF dark);
  virtual void SetFrame(BOOL on, int width);
  virtual void SetFrameColor(COLORREF colour);
  virtual void SetRounded(BYTE on, COLORREF outside);  // erases
  virtual void SetMargin(int margin);                 // erases
  // The base EnableWindow; the box is repainted in its new look.
  virtual BOOL EnableWindow(BOOL enable = TRUE);

  // False, leaving no icon, when the resource is missing; no repaint. A
  // transparent colour of 0xFFFFFFFF copies the bitmap whole.
  bool LoadBitmap(const char* resourceName, COLORREF transparent);
  bool LoadBitmapById(UINT id, COLORREF transparent);
  // Sizes in tenths of a point in lfWidth when lfHeight is 0. A font that
  // cannot be made stays unset and the DC's font is used.
  void SetFonts(const LOGFONTA* caption, const LOGFONTA* message);
  // Bold caption (800) and normal message (400), "MS Shell Dlg".
  void SetFontSizes(int captionTenths, int messageTenths);

  // Paints the whole box into dc, which covers the client area.
  void Draw(CDC* dc);

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;

  CString m_message;
  COLORREF m_captionColor = 0;
  COLORREF m_messageColor = 0;
  COLORREF m_thirdColor = RGB(0xC0, 0xC0, 0xC0);  // kept, not drawn
  COLORREF m_separatorLight;
  COLORREF m_separatorDark;
  BOOL m_frameOn = FALSE;
  COLORREF m_frameColor = 0;
  int m_frameWidth = 2;
  BYTE m_rounded = 0;
  COLORREF m_outsideColor = 0;
  CKSPBackground m_background;
  std::unique_ptr<CBitmap> m_pBitmap;
  COLORREF m_transparentColor = 0xFFFFFFFF;
  BITMAP m_bitmapInfo{};
  UINT m_iconAreaFlags = kIconAreaFullHeight;
  int m_iconAreaMinWidth = 0;
  int m_iconAreaMinHeight = 0;
  int m_iconSpacing = 10;
  int m_margin = 8;
  BOOL m_shrinkMessageToFit = TRUE;
  BOOL m_captionWordWrap = TRUE;
  std::unique_ptr<CFont> m_pCaptionFont;
  std::unique_ptr<CFont> m_pMessageFont;

  // Where the icon box and the texts go in a client area of that size.
  struct Layout {
    CRect iconBox;
    CRect text;
  };
  Layout ComputeLayout(int width, int height) const;

private:
  bool AttachLoadedBitmap(std::unique_ptr<CBitmap> bitmap, COLORREF transparent);
  void DeleteBitmap();
  void InvalidateIfWindow(BOOL erase);
  void DrawShape(CDC* dc, const CRect& client, bool enabled);
  void DrawIcon(CDC* dc, const CRect& box, bool enabled);
  void DrawTexts(CDC* dc, const CRect& textRect, bool enabled);
};
