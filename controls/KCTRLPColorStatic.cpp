/*
 * Holds a label's text in m_text and paints it with its own font, colour and background. The
 * window's text is moved into the member when the control is attached or created; from then on
 * WindowProc answers the text messages from the member. Setters change the format, colour or font
 * description and invalidate, and Draw applies them at the next paint. The font is a cache:
 * ResetFont drops it, and EnsureFont builds it again from m_logFont.
 */
#include "controls/KCTRLPColorStatic.h"

#include <algorithm>
#include <cstring>

#include "controls/TextLayout.h"
#include "support/KSPFonts.h"

namespace {

constexpr LONG kNormalWeight = 400;
constexpr LONG kBoldWeight = 800;
// In tenths of a point, so 80 is 8 points.
constexpr LONG kDefaultSizeTenths = 80;
constexpr BYTE kDefaultQuality = 5;
// WM_SHOWWINDOW statuses after which no repaint is asked for: a ShowWindow
// call, and the value the control has always left alone.
constexpr UINT kShowWindowCall = 0;
constexpr UINT kStatusLeftAlone = 6;

}  // namespace

CKCTRLPColorStatic::CKCTRLPColorStatic() : m_textColor(::GetSysColor(COLOR_BTNTEXT)) {
  m_logFont.lfHeight = 0;
  m_logFont.lfWidth = kDefaultSizeTenths;
  m_logFont.lfWeight = kNormalWeight;
  m_logFont.lfQuality = kDefaultQuality;
  // m_logFont starts zeroed and the last character is never written, so a face name that fills the
  // field still ends in a null.
  std::strncpy(m_logFont.lfFaceName, DefaultDialogFontFace, LF_FACESIZE - 1);
}

CKCTRLPColorStatic::~CKCTRLPColorStatic() = default;

void CKCTRLPColorStatic::SetText(const char* text) {
  if (!IsWindow()) {
    m_text = text ? text : "";
    return;
  }
  // The message comes back through WindowProc, which stores the text and invalidates;
  // RDW_UPDATENOW then has it painted before this returns.
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
}

void CKCTRLPColorStatic::SetCenterAlign(BOOL centre) {
  // The two alignment bits exclude each other, so setting one clears the other. Turning centring
  // off leaves a right alignment as it was.
  if (centre) m_format = (m_format | DT_CENTER) & ~DT_RIGHT;
  else m_format &= ~DT_CENTER;
  InvalidateIfWindow(FALSE);
}

void CKCTRLPColorStatic::SetRightAlign() {
  m_format = (m_format | DT_RIGHT) & ~DT_CENTER;
  InvalidateIfWindow(FALSE);
}

// DrawText honours DT_VCENTER only together with DT_SINGLELINE, so the two bits go on and off as a
// pair. A later SetWordBreak(TRUE) takes DT_SINGLELINE away again.
void CKCTRLPColorStatic::SetVerticalCenter(BOOL centre) {
  if (centre) m_format |= DT_VCENTER | DT_SINGLELINE;
  else m_format &= ~(DT_VCENTER | DT_SINGLELINE);
  InvalidateIfWindow(FALSE);
}

void CKCTRLPColorStatic::SetWordBreak(BOOL wrap) {
  if (wrap) m_format = (m_format | DT_WORDBREAK) & ~DT_SINGLELINE;
  else m_format &= ~DT_WORDBREAK;
  InvalidateIfWindow(FALSE);
}

void CKCTRLPColorStatic::ResetFont() {
  m_pFont.reset();
  InvalidateIfWindow(FALSE);
}

void CKCTRLPColorStatic::SetTextFont(CFont* font) {
  if (font == nullptr) return;
  // Only the description is taken over. A description with a nonzero lfHeight is used as it
  // stands, without the conversion from points in EnsureFont.
  font->GetLogFont(&m_logFont);
  ResetFont();
}

void CKCTRLPColorStatic::SetStyledText(const char* text, COLORREF colour, BOOL bold) {
  SetText(text);
  InvalidateIfWindow(FALSE);
  SetTextStyle(colour, bold);
}

void CKCTRLPColorStatic::SetTextStyle(COLORREF colour, BOOL bold) {
  m_textColor = colour;
  // The weight is part of the font, so the cached one has to go; face and size stay as they are.
  m_logFont.lfWeight = bold ? kBoldWeight : kNormalWeight;
  ResetFont();
}

BOOL CKCTRLPColorStatic::EnableWindow(BOOL enable) {
  CWnd::EnableWindow(enable);
  InvalidateIfWindow(FALSE);
  return TRUE;
}

void CKCTRLPColorStatic::Draw(CDC* dc) {
  EnsureFont();
  // Selected before the layout, because text is measured in the font its DC holds. With no font
  // made, the DC keeps its own and there is nothing to put back at the end.
  HGDIOBJ oldFont = m_pFont ? dc->SelectObject(m_pFont.get()) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  m_background.Paint(this, dc, client);

  CRect rect = client;
  // The layout call can adjust rect and supplies the format for both ways of drawing below.
  // DT_NOPREFIX makes an ampersand in the text appear as itself.
  const UINT format = LayOutTextInRect(dc, m_text, &rect, m_format) | DT_NOPREFIX;
  const COLORREF oldColour = dc->GetSafeHdc() ? ::GetTextColor(*dc) : 0;
  if (IsWindowEnabled()) {
    dc->SetTextColor(m_textColor);
    dc->DrawText(m_text, &rect, format);
  } else {
    // The disabled look is two passes: a highlight copy one pixel right and down, then the shadow
    // copy over it. In the other order the highlight would cover parts of the readable text.
    CRect raised = rect;
    raised.OffsetRect(1, 1);
    dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc->DrawText(m_text, &raised, format);
    dc->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
    dc->DrawText(m_text, &rect, format);
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

LRESULT CKCTRLPColorStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // While the flag is set the messages go to the window itself, which MoveWindowTextIntoMember
  // needs to reach the window's own text.
  if (m_passTextToWindow) return CWnd::WindowProc(message, wParam, lParam);
  switch (message) {
    case WM_GETTEXT: return CopyTextOut(wParam, reinterpret_cast<char*>(lParam));
    case WM_GETTEXTLENGTH: return m_text.GetLength();
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      m_text = text ? text : "";
      Invalidate(FALSE);
      return TRUE;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CKCTRLPColorStatic::PreSubclassWindow() { MoveWindowTextIntoMember(); }

int CKCTRLPColorStatic::OnCreate(LPCREATESTRUCTA cs) {
  const int result = CWnd::OnCreate(cs);
  if (result != -1) MoveWindowTextIntoMember();
  return result;
}

void CKCTRLPColorStatic::OnPaint() {
  CPaintDC paint(this);
  if (!m_doubleBuffered) return Draw(&paint);
  CRect client;
  GetClientRect(&client);
  CMemDC offScreen(paint, client);  // draws straight on when it cannot be made
  // offScreen is declared after paint and so destroyed before it, while the paint DC is still
  // open.
  Draw(&offScreen);
}

// Nothing is erased here, since Draw paints the background along with the text.
BOOL CKCTRLPColorStatic::OnEraseBkgnd(CDC*) {
  Invalidate(FALSE);
  return TRUE;
}

void CKCTRLPColorStatic::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Invalidate(FALSE);
}

void CKCTRLPColorStatic::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  Invalidate(FALSE);
}

void CKCTRLPColorStatic::OnEnable(BOOL enable) {
  CWnd::OnEnable(enable);
  Invalidate(TRUE);
}

void CKCTRLPColorStatic::OnSetFocus(HWND previous) {
  CWnd::OnSetFocus(previous);
  Invalidate(FALSE);
}

void CKCTRLPColorStatic::OnSysColorChange() {
  CWnd::OnSysColorChange();
  Invalidate(FALSE);
}

void CKCTRLPColorStatic::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  // A status such as SW_PARENTOPENING (3), sent when the parent is restored, does ask for a
  // repaint.
  if (status != kShowWindowCall && status != kStatusLeftAlone) Invalidate(FALSE);
}

void CKCTRLPColorStatic::MoveWindowTextIntoMember() {
  // Without the flag, GetWindowText would be answered from m_text, and the empty text set next
  // would be stored in m_text and wipe out what was just read. Text held in the member before this
  // call is replaced.
  m_passTextToWindow = true;
  m_text = GetWindowText();
  ::SetWindowTextA(m_hWnd, "");
  m_passTextToWindow = false;
}

void CKCTRLPColorStatic::EnsureFont() {
  if (m_pFont) return;
  // Converted in a copy, so m_logFont keeps its size in points for the next time the font is made.
  LOGFONTA description = m_logFont;
  if (description.lfHeight == 0) LogFontPointsToScreenHeight(&description);
  m_pFont = CreateFontFromLogFont(&description);
}

void CKCTRLPColorStatic::InvalidateIfWindow(BOOL erase) {
  if (IsWindow()) Invalidate(erase);
}

// Cut to the caller's buffer, so that a short buffer gets a terminated
// beginning of the text; the count copied comes back.
LRESULT CKCTRLPColorStatic::CopyTextOut(WPARAM size, char* buffer) const {
  if (buffer == nullptr || size == 0) return 0;
  // One byte is kept for the terminator: five characters into a buffer of 4 copy 3 and return 3.
  // The zero size was turned away above because size - 1 would wrap to a huge count.
  const size_t count = std::min<size_t>(static_cast<size_t>(m_text.GetLength()), size - 1);
  std::memcpy(buffer, static_cast<const char*>(m_text), count);
  buffer[count] = '\0';
  return static_cast<LRESULT>(count);
}
