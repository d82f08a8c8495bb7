/*
 * Paints an owner-drawn button with a gradient face, a boxed icon, a caption with a help text
 * below it and an optional drop arrow. Setters of the look store values and invalidate the window;
 * DrawItem then computes one layout for the client area and paints face, icon box, texts and
 * arrow, in that order, into a buffer. The gradients for the normal, hot and disabled looks are
 * cached at client size and must be released when a gradient colour or the size changes, because
 * EnsureGradients compares neither. m_bHot is set on WM_MOUSE_ENTERED and cleared when the mouse
 * or the focus leaves.
 */
#include "controls/KCTRLPButtonWithHelp.h"

#include <cstring>

#include "controls/ButtonDrawing.h"
#include "support/KSPFonts.h"
#include "support/TextMeasuring.h"

namespace {

constexpr COLORREF kFocusFrameColor = 0x00FFFF;  // yellow
constexpr int kFaceCorner = 10;
constexpr int kIconCorner = 4;
constexpr int kArrowCorner = 5;

std::unique_ptr<CFont> FontFromDescription(const LOGFONTA* description) {
  // Without a description there is no font, and the text is drawn in the one the DC already holds.
  // The conversion below works on a copy, so the caller's description keeps its point size.
  if (!description) return nullptr;
  LOGFONTA font = *description;
  LogFontPointsToScreenHeight(&font);
  return CreateFontFromLogFont(&font);
}

// The difference is taken in double, so a falling channel works like a rising one. From 200 to 100
// over 100 columns, column 25 gives 175 and the last, column 99, gives 101: the end is approached,
// not reached. The width must not be zero.
BYTE GradientChannel(BYTE start, BYTE end, int x, int width) {
  const double value = start + (static_cast<double>(end) - start) * x / width;
  return static_cast<BYTE>(static_cast<int>(value) & 0xFF);
}

// Every row the same: each column runs from start at the left towards end.
std::unique_ptr<CKIPImage> MakeGradient(int width, int height, COLORREF start, COLORREF end) {
  auto image = std::make_unique<CKIPImage>();
  if (!image->CreateSized(width, height, 24) || !image->GetBits()) return nullptr;
  BYTE* row = image->GetBits();
  for (int x = 0; x < width; ++x) {
    row[3 * x] = GradientChannel(GetBValue(start), GetBValue(end), x, width);
    row[3 * x + 1] = GradientChannel(GetGValue(start), GetGValue(end), x, width);
    row[3 * x + 2] = GradientChannel(GetRValue(start), GetRValue(end), x, width);
  }
  // Rows lie a stride apart, which can be more than the 3 * width bytes of pixels, so the step and
  // the copied length differ.
  for (int y = 1; y < height; ++y) std::memcpy(row + static_cast<size_t>(y) * image->GetStride(), row, 3 * width);
  return image;
}

void FrameRoundRect(CDC& dc, const CRect& rect, int corner, const CBrush& brush, int thickness) {
  CRgn region;
  if (!region.CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, corner, corner)) return;
  dc.FrameRgn(&region, &brush, thickness, thickness);
}

// Clips the DC to the rounded rectangle while it lives.
class RoundClip {
public:
  RoundClip(CDC& dc, const CRect& rect, int corner) : m_dc(dc) {
    if (m_region.CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, corner, corner)) {
      m_dc.SelectClipRgn(&m_region);
    }
  }
  // Removes the clip altogether instead of restoring an earlier one, so two of these must not be
  // nested on one DC.
  ~RoundClip() { m_dc.SelectClipRgn(nullptr); }
  RoundClip(const RoundClip&) = delete;
  RoundClip& operator=(const RoundClip&) = delete;

private:
  CDC& m_dc;
  CRgn m_region;
};

void DrawTextInFont(CDC& dc, CFont* font, const CString& text, CRect rect, UINT format) {
  if (font) {
    CDCSelection selected(dc, *font);
    dc.DrawText(text, rect, format);
  } else {
    dc.DrawText(text, rect, format);
  }
}

void DrawEmbossedTextInFont(CDC& dc, CFont* font, const CString& text, const CRect& rect, UINT format) {
  if (font) {
    CDCSelection selected(dc, *font);
    DrawEmbossedText(dc, text, rect, format);
  } else {
    DrawEmbossedText(dc, text, rect, format);
  }
}

}  // namespace

CKCTRLPButtonWithHelp::CKCTRLPButtonWithHelp()
    : m_frameColor(GetSysColor(COLOR_BTNFACE)), m_arrowAreaColor(GetSysColor(COLOR_BTNFACE)) {
  SetDefaultFonts();
}

CKCTRLPButtonWithHelp::~CKCTRLPButtonWithHelp() = default;

void CKCTRLPButtonWithHelp::SetTexts(const char* caption, const char* helpText, const char* toolTipText) {
  // The caption is kept only as the window text, so without a window it is dropped, while the
  // other two texts are stored.
  if (m_hWnd) SetWindowText(caption ? caption : "");
  m_helpText = helpText ? helpText : "";
  m_toolTipText = toolTipText ? toolTipText : "";
  Repaint(TRUE);
}

void CKCTRLPButtonWithHelp::SetHelpText(const char* text) {
  m_helpText = text ? text : "";
  Repaint(TRUE);
}

void CKCTRLPButtonWithHelp::SetToolTipText(const char* text) { m_toolTipText = text ? text : ""; }

void CKCTRLPButtonWithHelp::SetGradientColors(COLORREF normalStart, COLORREF normalEnd, COLORREF hotStart,
                                              COLORREF hotEnd, COLORREF disabledStart, COLORREF disabledEnd) {
  // The images have the old colours baked in; the next DrawItem makes new ones.
  ReleaseGradients();
  m_normalStart = normalStart;
  m_normalEnd = normalEnd;
  m_hotStart = hotStart;
  m_hotEnd = hotEnd;
  m_disabledStart = disabledStart;
  m_disabledEnd = disabledEnd;
  Repaint(FALSE);
}

void CKCTRLPButtonWithHelp::SetTextColors(COLORREF text, COLORREF second) {
  m_textColor = text;
  m_secondTextColor = second;
  Repaint(FALSE);
}

void CKCTRLPButtonWithHelp::SetFrameColors(COLORREF frame, COLORREF hotFrame) {
  m_frameColor = frame;
  m_hotFrameColor = hotFrame;
  Repaint(FALSE);
}

void CKCTRLPButtonWithHelp::SetHotFrameColor(COLORREF colour) {
  m_hotFrameColor = colour;
  Repaint(FALSE);
}

void CKCTRLPButtonWithHelp::SetIconAreaColor(COLORREF colour) {
  m_iconAreaColor = colour;
  Repaint(FALSE);
}

void CKCTRLPButtonWithHelp::SetIconAreaFullHeight() {
  m_iconAreaFlags |= kIconAreaFullHeight;
  Repaint(FALSE);
}

void CKCTRLPButtonWithHelp::SetIconAreaSize(int minimumWidth, int minimumHeight) {
  m_iconAreaFlags |= kIconAreaMinimumSize;
  m_iconAreaMinWidth = minimumWidth;
  m_iconAreaMinHeight = minimumHeight;
  Repaint(FALSE);
}

void CKCTRLPButtonWithHelp::SetFonts(const LOGFONTA* caption, const LOGFONTA* help) {
  m_captionFont.reset();
  m_helpFont.reset();
  m_captionFont = FontFromDescription(caption);
  m_helpFont = FontFromDescription(help);
  Repaint(TRUE);
}

// Puts the default fonts back, so SetFonts has to be called after this and after
// SetCaptionWordWrap for its fonts to last.
void CKCTRLPButtonWithHelp::SetFontFlag(BOOL flag) {
  m_bFontFlag = flag;
  SetDefaultFonts();
}

void CKCTRLPButtonWithHelp::SetCaptionWordWrap(BOOL wrap) {
  m_bCaptionWordWrap = wrap;
  SetDefaultFonts();
}

void CKCTRLPButtonWithHelp::ShowDropArrow(BOOL show) {
  m_bDropArrow = show;
  Repaint(TRUE);
}

void CKCTRLPButtonWithHelp::HideDropArrow() { ShowDropArrow(FALSE); }

void CKCTRLPButtonWithHelp::SetDropArrowWidth(int width) {
  m_dropArrowWidth = width;
  Repaint(TRUE);
}

void CKCTRLPButtonWithHelp::SetDropArrowColors(COLORREF arrow, COLORREF area) {
  m_arrowColor = arrow;
  m_arrowAreaColor = area;
  Repaint(TRUE);
}

CString CKCTRLPButtonWithHelp::GetHelpText() const { return m_helpText; }

CString CKCTRLPButtonWithHelp::GetToolTipText() const { return m_toolTipText; }

BOOL CKCTRLPButtonWithHelp::EnableWindow(BOOL enable) {
  const BOOL result = CButton::EnableWindow(enable);
  if (!result) return result;
  Repaint(FALSE);
  return TRUE;
}

bool CKCTRLPButtonWithHelp::LoadBitmap(LPCSTR resourceName, COLORREF transparent) {
  const bool loaded = m_icon.Load(resourceName, transparent);
  Repaint(TRUE);
  return loaded;
}

// A button of 200 by 60 with margin 10, a 32 by 32 icon and spacing 8 gets its icon box at x 10 to
// 42 and y 14 to 46, and its text at x 50 to 190 and y 10 to 50. A drop arrow 16 wide takes x 174
// to 190 and cuts the text back to 190 - 21 = 169, leaving a gap of 5.
CKCTRLPButtonWithHelp::Layout CKCTRLPButtonWithHelp::ComputeLayout(int width, int height) const {
  Layout layout;
  CRect box(0, 0, m_icon.Width(), m_icon.Height());
  // Full height fits the box exactly between the margins, even if the icon is taller. The minimum
  // size is applied afterwards and can push the box into the margins; it reserves its room even
  // when no icon is loaded.
  if (m_iconAreaFlags & kIconAreaFullHeight) box.bottom = box.top + height - 2 * m_margin;
  if (m_iconAreaFlags & kIconAreaMinimumSize) {
    if (m_iconAreaMinWidth != 0 && box.Width() < m_iconAreaMinWidth) box.right = box.left + m_iconAreaMinWidth;
    if (m_iconAreaMinHeight != 0 && box.Height() < m_iconAreaMinHeight) {
      box.bottom = box.top + m_iconAreaMinHeight;
    }
  }
  box.MoveToXY(m_margin, (height - box.Height()) / 2);
  layout.iconBox = box;
  layout.textRect = CRect(box.right + m_iconSpacing, m_margin, width - m_margin, height - m_margin);
  if (m_bDropArrow) {
    layout.arrowRect = CRect(width - m_margin - m_dropArrowWidth, layout.textRect.top, width - m_margin,
                             layout.textRect.bottom);
    layout.textRect.right -= 5 + m_dropArrowWidth;
  }
  return layout;
}

void CKCTRLPButtonWithHelp::DrawItem(LPDRAWITEMSTRUCT item) {
  CRect client;
  GetClientRect(client);
  // A partly built set is dropped, so that no state has a gradient while another lacks one. The
  // face then shows only background and frames, and the next paint tries again.
  if (!EnsureGradients(client.Width(), client.Height())) ReleaseGradients();
  const Layout layout = ComputeLayout(client.Width(), client.Height());
  m_dropArrowRect = layout.arrowRect;
  DrawItemBuffered(item, [&](CDC& dc) {
    DrawFace(dc, *item);
    DrawIconBox(dc, *item, layout.iconBox);
    DrawTexts(dc, *item, layout.textRect);
    DrawDropArrow(dc, *item, layout.arrowRect);
  });
}

LRESULT CKCTRLPButtonWithHelp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSE_ENTERED) {
    // Hovering over a button whose top-level window is not in the foreground does not light it up.
    m_bHot = GetForegroundWindow() == GetAncestor(m_hWnd, GA_ROOT);
    Repaint(FALSE);
    return 0;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void CKCTRLPButtonWithHelp::OnMouseMove(UINT flags, CPoint point) {
  m_tracker.OnMouseMove(this, flags, point.x, point.y);
  Default();
}

void CKCTRLPButtonWithHelp::OnMouseLeave() {
  m_tracker.Reset();
  m_bHot = FALSE;
  Repaint(TRUE);
}

void CKCTRLPButtonWithHelp::OnKillFocus(HWND) {
  Default();
  // Cleared even with the mouse still over the button; the hot look returns only with the next
  // WM_MOUSE_ENTERED.
  m_bHot = FALSE;
  Repaint(TRUE);
}

void CKCTRLPButtonWithHelp::OnLButtonUp(UINT, CPoint) {
  // The click may end the dialog and this object with it.
  const HWND window = m_hWnd;
  Default();
  // Repaint would read m_hWnd from an object that may be gone, so the saved handle is used
  // directly.
  if (::IsWindow(window)) ::InvalidateRect(window, nullptr, TRUE);
}

void CKCTRLPButtonWithHelp::OnSize(UINT, int, int) {
  Default();
  ReleaseGradients();
  Repaint(TRUE);
}

void CKCTRLPButtonWithHelp::OnMove(int, int) {
  Default();
  Repaint(TRUE);
}

BOOL CKCTRLPButtonWithHelp::OnEraseBkgnd(CDC*) {
  // The face covers everything; erasing would only flicker. Without erase,
  // so that the paint this asks for ends the chain.
  Repaint(FALSE);
  return TRUE;
}

void CKCTRLPButtonWithHelp::SetDefaultFonts() {
  const LOGFONTA caption = MakePointSizeLogFont("MS Shell Dlg", 120, true, false, CLEARTYPE_QUALITY);
  const LOGFONTA help = MakePointSizeLogFont("MS Shell Dlg", 80, false, false, CLEARTYPE_QUALITY);
  SetFonts(&caption, &help);
}

void CKCTRLPButtonWithHelp::Repaint(BOOL erase) {
  // The handle test lets the constructor and the setters run before the window exists.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CKCTRLPButtonWithHelp::ReleaseGradients() {
  m_normalGradient.reset();
  m_hotGradient.reset();
  m_disabledGradient.reset();
}

bool CKCTRLPButtonWithHelp::EnsureGradients(int width, int height) {
  if (m_normalGradient && m_hotGradient && m_disabledGradient) return true;
  if (width <= 0 || height <= 0) return false;
  m_normalGradient = MakeGradient(width, height, m_normalStart, m_normalEnd);
  m_hotGradient = MakeGradient(width, height, m_hotStart, m_hotEnd);
  m_disabledGradient = MakeGradient(width, height, m_disabledStart, m_disabledEnd);
  // On failure the images that were made stay behind; DrawItem is what drops them.
  return m_normalGradient && m_hotGradient && m_disabledGradient;
}

COLORREF CKCTRLPButtonWithHelp::InnerFrameColor(bool disabled) const {
  if (disabled) return GetSysColor(COLOR_BTNFACE);
  return m_bHot ? m_hotFrameColor : m_frameColor;
}

void CKCTRLPButtonWithHelp::DrawFace(CDC& dc, const DRAWITEMSTRUCT& item) {
  const bool disabled = IsDisabled(item);
  const CBrush outer(OuterFrameColor(disabled));
  const CBrush inner(InnerFrameColor(disabled));
  const CBrush focus(kFocusFrameColor);
  CRect rect(item.rcItem);
  // The background covers the whole rectangle first, because the corners cut off by the round clip
  // would otherwise stay unpainted.
  m_background.Paint(this, &dc, rect);
  {
    RoundClip clip(dc, rect, kFaceCorner);
    CKIPImage* face = (item.itemState & ODS_DISABLED) ? m_disabledGradient.get()
                      : m_bHot                         ? m_hotGradient.get()
                                                       : m_normalGradient.get();
    if (face) face->DrawAt(&dc, 0, 0);
    // The inner frame lies just within the outer one: in a button of 200 by 60 it runs from 2, 2
    // to 198, 58. A press moves only the inner frame, and the outer one, drawn last, covers any
    // overlap.
    rect.DeflateRect(2, 2);
    const CRect innerRect = PressedOffset(rect, item.itemState & ODS_SELECTED);
    FrameRoundRect(dc, innerRect, kFaceCorner, inner, 2);
    // Same rectangle and thickness as the inner frame, so the focus colour replaces it.
    if ((item.itemState & ODS_FOCUS) && !disabled) FrameRoundRect(dc, innerRect, kFaceCorner, focus, 2);
    rect.InflateRect(2, 2);
    FrameRoundRect(dc, rect, kFaceCorner, outer, 2);
  }
}

void CKCTRLPButtonWithHelp::DrawIconBox(CDC& dc, const DRAWITEMSTRUCT& item, CRect box) {
  if (!m_icon.IsLoaded() || box.IsRectEmpty()) return;
  const bool disabled = IsDisabled(item);
  box = PressedOffset(box, item.itemState & ODS_SELECTED);
  {
    RoundClip clip(dc, box, kIconCorner);
    dc.FillSolidRect(box, m_iconAreaColor);
    const int x = box.left + (box.Width() - m_icon.Width()) / 2;
    // An icon taller than the box starts above it and is cropped by the clip: with a box 20 high
    // and an icon of 32, the offset is -6 and 6 rows are lost at each end.
    const int y = box.top + (box.Height() - m_icon.Height()) / 2;
    if (disabled) {
      m_icon.DrawDisabled(dc, x, y);
    } else {
      m_icon.Draw(dc, x, y);
    }
  }
  // The clip has to end before this, since the frames lie outside the box. For a box at x 10 to 42
  // the inner frame spans 9 to 43 and the outer one 7 to 45, so margin and spacing need 3 pixels
  // to spare.
  box.InflateRect(1, 1);
  FrameRoundRect(dc, box, kFaceCorner, CBrush(InnerFrameColor(disabled)), 2);
  box.InflateRect(2, 2);
  FrameRoundRect(dc, box, kFaceCorner, CBrush(OuterFrameColor(disabled)), 2);
}

void CKCTRLPButtonWithHelp::DrawTexts(CDC& dc, const DRAWITEMSTRUCT& item, const CRect& textRect) {
  const CString caption = GetWindowText();
  // Without a caption the help text is not drawn either.
  if (caption.IsEmpty() || textRect.IsRectEmpty()) return;
  const bool wrap = m_bCaptionWordWrap != FALSE;
  const UINT captionFormat = (wrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_NOPREFIX;
  const UINT helpFormat = DT_WORDBREAK | DT_NOPREFIX;
  CRect captionRect(textRect);
  // The height must be measured with the same wrap choice as captionFormat, or the help text could
  // run into a caption of several lines.
  captionRect.bottom = captionRect.top + MeasureTextHeight(&dc, m_captionFont.get(), &textRect, caption, wrap);
  CRect helpRect(textRect.left, captionRect.bottom + 2, textRect.right, textRect.bottom);
  const int helpOffset = GetTextBottomOffset(&dc, m_helpFont.get(), &helpRect, m_helpText);
  // With text from y 10 to 50 and a caption 16 high, the help area starts at 28, and an offset of
  // 6 moves it to 34. Zero or less leaves it right under the caption.
  if (helpOffset > 0) helpRect.top += helpOffset;

  const COLORREF oldColor = dc.SetTextColor(m_textColor);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  if (item.itemState & ODS_DISABLED) {
    DrawEmbossedTextInFont(dc, m_captionFont.get(), caption, captionRect, captionFormat);
    DrawEmbossedTextInFont(dc, m_helpFont.get(), m_helpText, helpRect, helpFormat);
  } else if (item.itemState & ODS_GRAYED) {
    dc.SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    DrawTextInFont(dc, m_captionFont.get(), caption, textRect, captionFormat);
    DrawTextInFont(dc, m_helpFont.get(), m_helpText, helpRect, helpFormat);
  } else {
    const bool pressed = item.itemState & ODS_SELECTED;
    DrawTextInFont(dc, m_captionFont.get(), caption, PressedOffset(captionRect, pressed), captionFormat);
    DrawTextInFont(dc, m_helpFont.get(), m_helpText, PressedOffset(helpRect, pressed), helpFormat);
  }
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColor);
}

void CKCTRLPButtonWithHelp::DrawDropArrow(CDC& dc, const DRAWITEMSTRUCT& item, CRect arrow) {
  if (!m_bDropArrow || arrow.IsRectEmpty()) return;
  const bool disabled = IsDisabled(item);
  const bool pressed = item.itemState & ODS_SELECTED;
  const COLORREF fill = disabled ? GetSysColor(COLOR_BTNFACE) : m_arrowAreaColor;
  const COLORREF line = disabled ? GetSysColor(COLOR_BTNSHADOW) : m_arrowColor;
  const CRect area = PressedOffset(arrow, pressed);
  arrow.DeflateRect(1, 1);
  {
    RoundClip clip(dc, area, kArrowCorner);
    dc.FillSolidRect(area, fill);
    // When disabled, frame and fill share one colour, so only the chevron stands out.
    FrameRoundRect(dc, PressedOffset(arrow, pressed), kArrowCorner,
                   CBrush(disabled ? GetSysColor(COLOR_BTNFACE) : m_arrowColor), 1);
  }
  // An unpressed arrow area at x 174 to 190 and y 10 to 50 leaves x 178 to 185 and y 14 to 45
  // after both insets. The width of 7 is odd and stays; 8 would be cut to 7. Then d is 7 / 3 = 2
  // and cy is 59 / 2 = 29, so the line runs from 178, 27 through 181, 31 to 185, 27, a V pointing
  // down.
  CRect chevron(arrow);
  chevron.DeflateRect(3, 3, 4, 4);
  if (chevron.Width() % 2 == 0) chevron.right -= 1;
  chevron = PressedOffset(chevron, pressed);
  const int d = chevron.Width() / 3;
  const int cy = (chevron.top + chevron.bottom) / 2;
  const POINT points[] = {
      {chevron.left, cy - d}, {(chevron.left + chevron.right) / 2, cy + d}, {chevron.right, cy - d}};
  const CPen pen(PS_SOLID, 3, line);
  CDCSelection selected(dc, pen);
  dc.Polyline(points, 3);
}
