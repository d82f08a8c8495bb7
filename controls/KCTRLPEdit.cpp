/*
 * Draws a prompt over an empty edit box. The control paints itself first and the prompt goes on
 * top if there is no text; focus and text notifications repaint the whole box.
 */
#include "controls/KCTRLPEdit.h"

#include "controls/TextLayout.h"

namespace {

constexpr COLORREF kInactiveCueColor = RGB(0x80, 0x80, 0x80);
constexpr int kCueInset = 2;

}  // namespace

void CKCTRLPEdit::SetCueText(const char* text) {
  m_cueText = text ? text : "";
  if (IsWindow()) Invalidate(TRUE);
}

void CKCTRLPEdit::OnPaint() {
  Default();
  if (GetWindowTextLength() != 0 || m_cueText.IsEmpty()) return;
  DrawCueText();
}

BOOL CKCTRLPEdit::OnReflectedCommand(UINT code) {
  if (code == EN_SETFOCUS || code == EN_KILLFOCUS || code == EN_CHANGE) Invalidate(TRUE);
  return FALSE;
}

// On the client area, where the typed text would stand.
void CKCTRLPEdit::DrawCueText() {
  // Default has already completed the paint cycle, so this needs a client DC: a second BeginPaint
  // would find nothing left to paint.
  CClientDC dc(this);
  CDCSelection font(dc, reinterpret_cast<HGDIOBJ>(GetFont()));
  CRect rect;
  GetClientRect(&rect);
  rect.DeflateRect(kCueInset, kCueInset);
  const bool inactive = !IsWindowEnabled() || (GetStyle() & ES_READONLY) != 0;
  const COLORREF oldColour = dc.SetTextColor(inactive ? kInactiveCueColor : m_cueColor);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const UINT format =
      LayOutTextInRect(&dc, m_cueText, &rect, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_VCENTER);
  dc.DrawText(m_cueText, &rect, format);
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColour);
}
