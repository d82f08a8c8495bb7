/*
 * Keeps an icon, two texts, fonts and colours as members and works out the whole picture from them
 * again at each paint. Setters only store a value and invalidate; OnPaint then hands a memory DC
 * to Draw, which paints the shape, the icon and the texts in that order, each over the last.
 * ComputeLayout turns the client size, the margin and the stored bitmap size into the two
 * rectangles the later steps use. The caption is not a member but the window text, so it exists
 * only while the window does, whereas the other settings can be made before Create.
 */
#include "controls/KCTRLPInformationBox.h"

#include <algorithm>

#include "framework/CDC.h"
#include "support/BitmapDrawing.h"
#include "support/ColorArithmetic.h"
#include "support/KSPFonts.h"
#include "support/NamedWindowClass.h"
#include "support/TextMeasuring.h"

namespace {

// White is 0x00FFFFFF, so this value, with its high byte set, cannot clash with a colour made by
// RGB().
constexpr COLORREF kNoTransparentColor = 0xFFFFFFFF;

// A zero lfHeight marks lfWidth as a size in tenths of a point, so 100 asks for 10 points. The
// result is not ready for GDI until FontForScreen has converted it.
LOGFONTA MessageBoxFont(int tenths, LONG weight) {
  LOGFONTA font{};
  font.lfHeight = 0;
  font.lfWidth = tenths;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = 5;  // CLEARTYPE_QUALITY
  lstrcpynA(font.lfFaceName, "MS Shell Dlg", LF_FACESIZE);
  return font;
}

// The conversion edits the LOGFONT in place, so it works on a copy and leaves the caller's
// description alone. A null description gives a null font.
std::unique_ptr<CFont> FontForScreen(const LOGFONTA* description) {
  if (!description) return nullptr;
  LOGFONTA font = *description;
  LogFontPointsToScreenHeight(&font);
  return CreateFontFromLogFont(&font);
}

// The corner value is the full width and height of the corner ellipse, so the radius is half of
// it. The clip stays on the DC until the caller selects a null region.
void SelectRoundClip(CDC* dc, CRgn& region, const CRect& rect, int corner) {
  region.CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, corner, corner);
  dc->SelectClipRgn(&region);
}

// LineTo leaves out its end point, so the rows drawn are top to bottom - 1.
void DrawVerticalLine(CDC* dc, int x, int top, int bottom, COLORREF colour) {
  CPen pen(PS_SOLID, 1, colour);
  CDCSelection selected(*dc, pen);
  dc->MoveTo(x, top);
  dc->LineTo(x, bottom);
}

// Embossed: highlight one pixel down and right, shadow in place.
void DrawEmbossedText(CDC* dc, const CString& text, CRect rect, UINT format) {
  CRect shifted = rect;
  shifted.OffsetRect(1, 1);
  dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
  dc->DrawText(text, shifted, format);
  dc->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
  dc->DrawText(text, rect, format);
}

}  // namespace

CKCTRLPInformationBox::CKCTRLPInformationBox()
    : m_separatorLight(::GetSysColor(COLOR_BTNHIGHLIGHT)), m_separatorDark(::GetSysColor(COLOR_BTNSHADOW)) {
  // No window exists yet, so this makes the fonts without asking for a repaint.
  SetFontSizes(100, 80);
}

CKCTRLPInformationBox::~CKCTRLPInformationBox() = default;

BOOL CKCTRLPInformationBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  CString className = EnsureNamedWindowClass(kClassName, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  return CWnd::Create(className, "", style, rect, parent, id);
}

// Clears only the content: fonts, colours, frame, margin and background stay as they were set.
void CKCTRLPInformationBox::Reset() {
  DeleteBitmap();
  m_transparentColor = kNoTransparentColor;
  if (m_hWnd) SetWindowText("");
  m_message.Empty();
  InvalidateIfWindow(TRUE);
}

// Before Create there is no window text to set, so the caption is dropped while the message is
// kept. Null counts as empty for both.
void CKCTRLPInformationBox::SetTexts(const char* caption, const char* message) {
  if (m_hWnd) SetWindowText(caption ? caption : "");
  m_message = message ? message : "";
  InvalidateIfWindow(TRUE);
}

void CKCTRLPInformationBox::SetText(const char* message) {
  m_message = message ? message : "";
  InvalidateIfWindow(TRUE);
}

void CKCTRLPInformationBox::SetTextColors(COLORREF caption, COLORREF message, COLORREF third) {
  m_captionColor = caption;
  m_messageColor = message;
  m_thirdColor = third;
  InvalidateIfWindow(FALSE);
}

void CKCTRLPInformationBox::SetSeparatorColors(COLORREF light, COLORREF dark) {
  m_separatorLight = light;
  m_separatorDark = dark;
  InvalidateIfWindow(FALSE);
}

void CKCTRLPInformationBox::SetFrame(BOOL on, int width) {
  m_frameOn = on;
  m_frameWidth = width;
  InvalidateIfWindow(FALSE);
}

void CKCTRLPInformationBox::SetFrameColor(COLORREF colour) {
  m_frameColor = colour;
  InvalidateIfWindow(FALSE);
}

void CKCTRLPInformationBox::SetRounded(BYTE on, COLORREF outside) {
  m_rounded = on;
  m_outsideColor = outside;
  InvalidateIfWindow(TRUE);
}

void CKCTRLPInformationBox::SetMargin(int margin) {
  m_margin = margin;
  InvalidateIfWindow(TRUE);
}

BOOL CKCTRLPInformationBox::EnableWindow(BOOL enable) {
  // Draw asks IsWindowEnabled for the look, so the state has to change before the repaint is
  // requested.
  BOOL wasDisabled = CWnd::EnableWindow(enable);
  // Either way the look changes; WM_ENABLE alone repaints nothing.
  InvalidateIfWindow(FALSE);
  return wasDisabled ? 1 : 0;
}

bool CKCTRLPInformationBox::LoadBitmap(const char* resourceName, COLORREF transparent) {
  // The old icon goes first, so a null name or a failed load leaves the box without one.
  DeleteBitmap();
  if (!resourceName) return false;
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->LoadBitmap(resourceName)) return false;
  return AttachLoadedBitmap(std::move(bitmap), transparent);
}

bool CKCTRLPInformationBox::LoadBitmapById(UINT id, COLORREF transparent) {
  DeleteBitmap();
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->LoadBitmap(id)) return false;
  return AttachLoadedBitmap(std::move(bitmap), transparent);
}

// Members change only once the size is known, so the bitmap and its stored dimensions always come
// from the same object. On failure the passed bitmap is destroyed here.
bool CKCTRLPInformationBox::AttachLoadedBitmap(std::unique_ptr<CBitmap> bitmap, COLORREF transparent) {
  BITMAP info{};
  if (!bitmap->GetBitmap(&info)) return false;
  m_pBitmap = std::move(bitmap);
  m_bitmapInfo = info;
  m_transparentColor = transparent;
  return true;
}

void CKCTRLPInformationBox::DeleteBitmap() {
  m_pBitmap.reset();
  // ComputeLayout reads these sizes without checking for a bitmap; zeroing them lets the icon box
  // shrink to no width unless a minimum applies.
  m_bitmapInfo = BITMAP{};
}

void CKCTRLPInformationBox::SetFonts(const LOGFONTA* caption, const LOGFONTA* message) {
  m_pCaptionFont = FontForScreen(caption);
  m_pMessageFont = FontForScreen(message);
  InvalidateIfWindow(TRUE);
}

void CKCTRLPInformationBox::SetFontSizes(int captionTenths, int messageTenths) {
  LOGFONTA caption = MessageBoxFont(captionTenths, 800);
  LOGFONTA message = MessageBoxFont(messageTenths, 400);
  SetFonts(&caption, &message);
}

// Lets the setters run before Create and from the constructor.
void CKCTRLPInformationBox::InvalidateIfWindow(BOOL erase) {
  if (m_hWnd) Invalidate(erase);
}

// With the default settings, a 300 x 100 client and a 32 x 32 bitmap, the box is 100 - 2 * 8 = 84
// high and starts at (100 - 84) / 2 = 8. That gives an icon box of (8, 8, 40, 92) and a text area
// of (50, 8, 292, 92). The minimum is applied after the full height, so a larger minimum wins.
CKCTRLPInformationBox::Layout CKCTRLPInformationBox::ComputeLayout(int width, int height) const {
  Layout layout;
  int boxWidth = m_bitmapInfo.bmWidth;
  int boxHeight = m_bitmapInfo.bmHeight;
  if (m_iconAreaFlags & kIconAreaFullHeight) boxHeight = height - 2 * m_margin;
  if (m_iconAreaFlags & kIconAreaMinimumSize) {
    if (m_iconAreaMinWidth && boxWidth < m_iconAreaMinWidth) boxWidth = m_iconAreaMinWidth;
    if (m_iconAreaMinHeight && boxHeight < m_iconAreaMinHeight) boxHeight = m_iconAreaMinHeight;
  }
  int boxTop = (height - boxHeight) / 2;
  layout.iconBox = CRect(m_margin, boxTop, m_margin + boxWidth, boxTop + boxHeight);
  layout.text = CRect(layout.iconBox.right + m_iconSpacing, m_margin, width - m_margin, height - m_margin);
  return layout;
}

void CKCTRLPInformationBox::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // Declared after the paint DC, so it is destroyed first, while that DC is still open.
  CMemDC memory(paint, client);
  Draw(&memory);
}

BOOL CKCTRLPInformationBox::OnEraseBkgnd(CDC*) {
  Invalidate(FALSE);
  return TRUE;
}

void CKCTRLPInformationBox::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Invalidate(FALSE);
}

void CKCTRLPInformationBox::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  Invalidate(FALSE);
}

void CKCTRLPInformationBox::Draw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // Read once so that the frame, icon and texts agree on one state.
  bool enabled = IsWindowEnabled();
  DrawShape(dc, client, enabled);
  Layout layout = ComputeLayout(client.Width(), client.Height());
  DrawIcon(dc, layout.iconBox, enabled);
  DrawTexts(dc, layout.text, enabled);
}

void CKCTRLPInformationBox::DrawShape(CDC* dc, const CRect& client, bool enabled) {
  CRgn rounded;
  if (m_rounded) {
    // Fills the corners that the clip then keeps the background out of. The corner follows the
    // height: a client 90 high gets a 30 pixel ellipse, a radius of 15.
    dc->FillSolidRect(client, m_outsideColor);
    int corner = client.Height() / 3;
    SelectRoundClip(dc, rounded, client, corner);
  }
  m_background.Paint(this, dc, client);
  // Lifted before the frame is drawn, since the frame has its own outline.
  dc->SelectClipRgn(nullptr);

  if (m_frameOn) {
    CRgn frame;
    frame.CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, 10, 10);
    CBrush brush(enabled ? m_frameColor : ScaleColor(m_frameColor, 0.5));
    dc->FrameRgn(&frame, &brush, m_frameWidth, m_frameWidth);
  }
}

void CKCTRLPInformationBox::DrawIcon(CDC* dc, const CRect& box, bool enabled) {
  // Without a bitmap the separator is left out too, even where a minimum size reserves the space.
  if (!m_pBitmap || box.IsRectEmpty()) return;
  {
    CRgn clip;
    SelectRoundClip(dc, clip, box, 4);
    // Centres the bitmap; one larger than the box gets a negative offset and is cropped evenly by
    // the clip. A 32 high bitmap in a box from 8 to 92 starts at 8 + (84 - 32) / 2 = 34.
    int x = box.left + (box.Width() - m_bitmapInfo.bmWidth) / 2;
    int y = box.top + (box.Height() - m_bitmapInfo.bmHeight) / 2;
    // Tested first, so a disabled icon ignores the transparent colour.
    if (!enabled) {
      DrawDisabledBitmap(*dc, *m_pBitmap, x, y, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (m_transparentColor == kNoTransparentColor) {
      CDC source;
      source.CreateCompatibleDC(dc);
      CDCSelection selected(source, *m_pBitmap);
      dc->BitBlt(x, y, m_bitmapInfo.bmWidth, m_bitmapInfo.bmHeight, &source, 0, 0, SRCCOPY);
    } else {
      DrawTransparentBitmap(*dc, *m_pBitmap, x, y, m_transparentColor);
    }
    dc->SelectClipRgn(nullptr);
  }
  // The lines lie in the gap beside the box, so the clip must be gone by now. With the box ending
  // at 40 and a spacing of 10 they fall at x = 45 and 46, the dark one a pixel lower.
  int x = box.right + m_iconSpacing / 2;
  DrawVerticalLine(dc, x, box.top + m_frameWidth, box.bottom - m_frameWidth, m_separatorLight);
  DrawVerticalLine(dc, x + 1, box.top + m_frameWidth + 1, box.bottom - m_frameWidth + 1, m_separatorDark);
}

void CKCTRLPInformationBox::DrawTexts(CDC* dc, const CRect& textRect, bool enabled) {
  CString caption = m_hWnd ? GetWindowText() : CString();
  // An empty caption suppresses the message as well. The text area is empty when the window is too
  // narrow for the icon box, spacing and margins.
  if (caption.IsEmpty() || textRect.IsRectEmpty()) return;

  CRect captionRect = textRect;
  captionRect.bottom =
      captionRect.top + MeasureTextHeight(dc, m_pCaptionFont.get(), &textRect, caption, m_captionWordWrap != 0);
  CRect messageRect(textRect.left, captionRect.bottom + 2, textRect.right, textRect.bottom);
  messageRect.NormalizeRect();

  CFont* messageFont = m_pMessageFont.get();
  // Declared out here so the shrunken font outlives the drawing below. It is made again at each
  // paint, so it follows the current size, and messageFont keeps the original if none can be made.
  std::unique_ptr<CFont> fitted;
  if (m_shrinkMessageToFit && !m_message.IsEmpty() && messageFont &&
      !TextFitsRectHeight(dc, messageRect, m_message, messageFont)) {
    fitted = CreateFontToFitTextFromFont(dc, messageRect, m_message, messageFont, 100, nullptr);
    if (fitted) messageFont = fitted.get();
  }

  UINT captionFormat = m_captionWordWrap ? DT_WORDBREAK | DT_NOPREFIX : DT_SINGLELINE | DT_NOPREFIX;
  // With no message the caption is centred in the whole text area. DT_VCENTER works only with
  // DT_SINGLELINE, so a wrapped caption has its top moved down instead.
  if (m_message.IsEmpty()) {
    captionRect = textRect;
    if (m_captionWordWrap)
      captionRect.top += GetTextCentreOffset(dc, m_pCaptionFont.get(), &textRect, caption);
    else
      captionFormat |= DT_VCENTER;
  }
  constexpr UINT kMessageFormat = DT_WORDBREAK | DT_NOPREFIX;

  int oldMode = dc->SetBkMode(TRANSPARENT);
  COLORREF oldColour = dc->SetTextColor(m_captionColor);
  // Fetched without selecting anything, because either font may be unset.
  HGDIOBJ oldFont = ::GetCurrentObject(*dc, OBJ_FONT);
  if (m_pCaptionFont) dc->SelectObject(m_pCaptionFont.get());
  if (enabled) {
    dc->SetTextColor(m_captionColor);
    dc->DrawText(caption, captionRect, captionFormat);
  } else {
    DrawEmbossedText(dc, caption, captionRect, captionFormat);
  }
  if (!m_message.IsEmpty()) {
    // Without a message font the one selected for the caption stays in use.
    if (messageFont) dc->SelectObject(messageFont);
    if (enabled) {
      dc->SetTextColor(m_messageColor);
      dc->DrawText(m_message, messageRect, kMessageFormat);
    } else {
      DrawEmbossedText(dc, m_message, messageRect, kMessageFormat);
    }
  }
  // Must come before the function ends, since a font still selected into a DC cannot be deleted
  // properly and the fitted one is destroyed on return.
  dc->SelectObject(oldFont);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}
