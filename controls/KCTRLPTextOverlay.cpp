/*
 * Draws the non-empty texts of six fixed places over a window's client area. Draw makes its font
 * from m_logFont on first need and keeps it in m_font, so a changed description takes effect after
 * Reset. The texts share one rectangle, shrunk by the margins, and are told apart by their
 * alignment flags.
 */
#include "controls/KCTRLPTextOverlay.h"

#include <cstring>

#include "controls/TextLayout.h"
#include "framework/CDC.h"
#include "framework/CWnd.h"
#include "support/KSPFonts.h"

namespace {

constexpr UINT kCommonFormat = DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK;
// Indexed by Place; DT_LEFT and DT_TOP are zero, so the top-left entry needs no flag.
constexpr UINT kPlaceFormats[CKCTRLPTextOverlay::kPlaces] = {
    0, DT_RIGHT, DT_CENTER, DT_BOTTOM, DT_BOTTOM | DT_RIGHT, DT_BOTTOM | DT_CENTER,
};

}  // namespace

CKCTRLPTextOverlay::CKCTRLPTextOverlay() {
  std::strncpy(m_logFont.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
  m_logFont.lfHeight = 0;
  m_logFont.lfWidth = 100;
  m_logFont.lfWeight = 800;
  m_logFont.lfQuality = 5;
}

CKCTRLPTextOverlay::~CKCTRLPTextOverlay() = default;

void CKCTRLPTextOverlay::Reset() {
  m_font.reset();
  for (CString& text : m_texts) text.Empty();
  m_textColor = 0;
}

void CKCTRLPTextOverlay::Draw(CWnd* window, CDC* dc) {
  if (!window || !window->GetSafeHwnd() || !dc || !dc->GetSafeHdc()) return;
  CRect area;
  window->GetClientRect(&area);
  area.DeflateRect(static_cast<int>(m_marginX), static_cast<int>(m_marginY));
  if (!m_font) {
    // Working on a copy leaves m_logFont's zero height and point size as the owner set them.
    LOGFONTA description = m_logFont;
    if (description.lfHeight == 0) LogFontPointsToScreenHeight(&description);
    m_font = CreateFontFromLogFont(&description);
  }
  const int savedState = dc->SaveDC();
  if (m_font) dc->SelectObject(m_font.get());
  dc->SetTextColor(m_textColor);
  dc->SetBkMode(TRANSPARENT);
  for (int place = 0; place < kPlaces; ++place) {
    if (m_texts[place].IsEmpty()) continue;
    CRect rect = area;
    const UINT format = LayOutTextInRect(dc, m_texts[place], &rect, kCommonFormat | kPlaceFormats[place]);
    dc->DrawText(m_texts[place], &rect, format);
  }
  dc->RestoreDC(savedState);
}
