// Six texts drawn over a window's client area, three along the top and
// three along the bottom, word-wrapped inside margins on a transparent
// background. The owner sets the texts, colour and font description
// directly.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/CString.h"
#include "framework/GdiObjects.h"

class CDC;
class CWnd;

class CKCTRLPTextOverlay {
public:
  enum Place { kTopLeft = 0, kTopRight, kTopCentre, kBottomLeft, kBottomRight, kBottomCentre, kPlaces };

  // "MS Shell Dlg" 10 pt (the size in tenths in lfWidth), weight 800.
  CKCTRLPTextOverlay();
  ~CKCTRLPTextOverlay();
  CKCTRLPTextOverlay(const CKCTRLPTextOverlay&) = delete;
  CKCTRLPTextOverlay& operator=(const CKCTRLPTextOverlay&) = delete;

  // Forgets the font made, the texts and the colour.
  void Reset();
  // Into window's client rectangle on dc; nothing without either.
  void Draw(CWnd* window, CDC* dc);

  LOGFONTA m_logFont{};
  CString m_texts[kPlaces];
  COLORREF m_textColor = 0;
  UINT m_marginX = 10;
  UINT m_marginY = 10;
  std::unique_ptr<CFont> m_font;
};
