/*
 * Paints one cell of the thumbnail control and turns the mouse and keys on it into calls of that
 * control. A paint goes from DrawItem into DrawContent, on a bitmap in memory if one can be made,
 * which sets the two rectangles of the cell and then draws frame, picture and caption in that
 * order. DrawAnimationStep goes round this path and renews only the picture on the window, under
 * the same lock. A left press captures the mouse and ends as a click if released inside, or as a
 * drag once the pointer has left the cell.
 */
#include "display/KIPThumbnailButton.h"

#include <algorithm>
#include <cmath>

#include "display/KIPThumbnailCtrl.h"
#include "support/ColorArithmetic.h"
#include "support/KSPFonts.h"
#include "support/ScopedLock.h"

namespace {

constexpr int kCellMargin = 5;
constexpr int kCaptionGap = 10;
// Tenths of a point: 60 is 6 pt, the lower bound handed to the fitting in MeasureCaption.
constexpr uint32_t kSmallestCaptionTenths = 60;
constexpr uint8_t kCaptionQuality = 5;
// A COLORREF holds blue, green, red from the high byte down, so red is the lowest byte.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kWhite = 0xFFFFFF;

// A frame of the given width just inside rect.
void FillFrame(CDC& dc, const CRect& rect, int width, COLORREF colour) {
  // Right and bottom of a rectangle lie outside it, so these two strips start a full width before
  // them.
  dc.FillSolidRect(rect.left, rect.top, rect.Width(), width, colour);
  dc.FillSolidRect(rect.left, rect.bottom - width, rect.Width(), width, colour);
  dc.FillSolidRect(rect.left, rect.top, width, rect.Height(), colour);
  dc.FillSolidRect(rect.right - width, rect.top, width, rect.Height(), colour);
}

// Uses the pen selected in dc. LineTo leaves out the end point, which is why callers pass an end
// one pixel past the last one they want.
void DrawLine(CDC& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

// Thumbnail and caption parts of a cell: captions below take the lowest
// quarter, captions beside start right of a square (or ratio-wide) picture.
void CellRects(const CRect& item, bool hasCaption, const CKIPThumbnailCtrl& control, CRect* thumbnail,
               CRect* caption) {
  // For a 200 by 200 cell the margins leave 190 by 190. With the caption below, a quarter is 190 /
  // 4 = 47, so the picture gets 141 rows, the caption 47, and the 2 rows lost in rounding stay
  // between them.
  CRect r = item;
  r.DeflateRect(kCellMargin, kCellMargin);
  *thumbnail = r;
  *caption = r;
  if (control.CaptionsBeside()) {
    const double ratio = control.GetThumbnailWidthRatio();
    // A ratio of 0 means a square as wide as the cell is high; otherwise 0.4 of a 300 pixel width
    // gives the picture 120.
    thumbnail->right = thumbnail->left + (ratio == 0.0 ? r.Height() : static_cast<int>(r.Width() * ratio));
    caption->left = thumbnail->right + kCaptionGap;
  } else if (hasCaption) {
    thumbnail->bottom = thumbnail->top + (r.Height() / 4) * 3;
    caption->top = caption->bottom - r.Height() / 4;
  }
}

void PrepareForPictures(CDC& dc, const CPalette* palette) {
  if (palette) {
    dc.SelectPalette(palette, FALSE);
    dc.RealizePalette();
  }
  // HALFTONE stretching needs the brush origin set again afterwards, or the dither pattern can be
  // misaligned.
  dc.SetStretchBltMode(HALFTONE);
  dc.SetBrushOrg(0, 0);
}

}  // namespace

CKIPThumbnailButton::~CKIPThumbnailButton() {
  m_dragImage.reset();
  m_theme.Close();
}

// BS_OWNERDRAW makes Windows ask for painting through DrawItem. The corner is kept in the
// control's coordinates for OnRButtonUp.
BOOL CKIPThumbnailButton::Create(const RECT& rect, UINT id) {
  m_origin = CPoint(rect.left, rect.top);
  return CButton::Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, rect, m_control, id);
}

// m_origin has to follow each move, or right clicks would be reported at the old place. The move
// itself repaints nothing; the Invalidate does.
void CKIPThumbnailButton::Place(const RECT& rect) {
  m_origin = CPoint(rect.left, rect.top);
  MoveWindow(&rect, FALSE);
  Invalidate(FALSE);
}

// Looked up anew by index on each use, as entries come and go while the button stays. Null for a
// cell without an entry, so callers check it first.
CKIPThumbnailCtrlEntry* CKIPThumbnailButton::Entry() const { return m_control->GetEntry(m_entryIndex); }

// ---------------------------------------------------------------- painting

void CKIPThumbnailButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC target(item->hDC);
  const CRect area = item->rcItem;
  CDC memory;
  CBitmap bitmap;
  // Without the memory bitmap the cell is still drawn, straight on the target.
  if (!memory.CreateCompatibleDC(&target) || !bitmap.CreateCompatibleBitmap(&target, area.Width(), area.Height())) {
    DrawContent(&target, item);
    return;
  }
  // Declared after memory and bitmap, so these selections end before the objects are destroyed.
  // The font is carried over because a new DC starts with the system font.
  CDCSelection selectedBitmap(memory, bitmap);
  CDCSelection selectedFont(memory, GetCurrentObject(item->hDC, OBJ_FONT));
  DrawContent(&memory, item);
  target.BitBlt(0, 0, area.Width(), area.Height(), &memory, 0, 0, SRCCOPY);
}

void CKIPThumbnailButton::DrawContent(CDC* dc, const DRAWITEMSTRUCT* item) {
  // Shared with DrawAnimationStep, as both write and read m_thumbnailRect and m_captionRect.
  CKSPScopedLock lock(&m_paintLock);
  CKIPThumbnailCtrlEntry* entry = Entry();
  // Off screen the whole cell is drawn each time, so it is always filled.
  dc->FillSolidRect(&item->rcItem, entry ? entry->m_cellColour : m_control->GetBackgroundColour());
  PrepareForPictures(*dc, m_control->GetPalette());
  if (!entry) return;
  // Must come before DrawPicture and DrawCaption, which read the rectangles set here.
  ComputeRects(item->rcItem, *entry);
  DrawFrame(*dc, *item, *entry);
  // With automatic loading off, StartNextLoad does nothing, so the paint itself asks for the
  // picture and an entry is loaded once it comes into view.
  if (!entry->m_loaded && !m_control->LoadsAutomatically()) entry->StartLoading(0);
  if (!entry->m_captionOnly) DrawPicture(*dc, *entry);
  DrawCaption(*dc, *item, *entry);
}

void CKIPThumbnailButton::ComputeRects(const CRect& item, const CKIPThumbnailCtrlEntry& entry) {
  CellRects(item, !entry.m_caption.IsEmpty(), *m_control, &m_thumbnailRect, &m_captionRect);
}

void CKIPThumbnailButton::DrawFrame(CDC& dc, const DRAWITEMSTRUCT& item, const CKIPThumbnailCtrlEntry& entry) {
  const CRect cell = item.rcItem;
  if (m_control->UsesVisualTheme()) {
    // Selected wins over hot, and hot over normal. If the theme can't draw, the frame is drawn by
    // hand below.
    const int state = entry.m_selected ? 3 : (IsHot() ? 2 : 1);
    if (m_theme.DrawThemedBackground(m_hWnd, dc, cell, state, nullptr)) return;
  }
  // ODS_SELECTED tells that the button is held down; it has nothing to do with the entry's own
  // m_selected.
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  // From outside in: 1 black pixel, 4 of the cell colour, then 2 of the pressed or selected
  // colour, which begin 5 pixels in. Pressed wins over selected.
  FillFrame(dc, cell, 1, 0);
  CRect inner = cell;
  inner.DeflateRect(1, 1);
  FillFrame(dc, inner, 4, entry.m_cellColour);
  inner.DeflateRect(4, 4);
  if (pushed) FillFrame(dc, inner, 2, m_control->GetPressedFrameColour());
  else if (entry.m_selected) FillFrame(dc, inner, 2, m_control->GetSelectedFrameColour());
  if (!m_control->Has3DEdges()) return;
  CRect edge = cell;
  edge.DeflateRect(1, 1);
  CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  // Shadow at the top and left looks sunken. The raised look below puts the highlight there and
  // the shadow at the bottom and right.
  if (pushed) {
    CDCSelection pen(dc, shadow);
    DrawLine(dc, edge.left, edge.bottom - 1, edge.left, edge.top);
    DrawLine(dc, edge.left, edge.top, edge.right, edge.top);
    return;
  }
  {
    CDCSelection pen(dc, highlight);
    DrawLine(dc, edge.left, edge.bottom - 1, edge.left, edge.top);
    DrawLine(dc, edge.left, edge.top, edge.right, edge.top);
  }
  CDCSelection pen(dc, shadow);
  // The second line lies one pixel further in and starts one pixel later, which gives the shadow a
  // slanted corner.
  for (int i = 1; i <= 2; ++i) {
    DrawLine(dc, edge.right - i, edge.top + i - 1, edge.right - i, edge.bottom);
    DrawLine(dc, edge.left + i - 1, edge.bottom - i, edge.right, edge.bottom - i);
  }
}

void CKIPThumbnailButton::DrawPicture(CDC& dc, CKIPThumbnailCtrlEntry& entry) {
  const CRect& r = m_thumbnailRect;
  CKIPImage* image = entry.GetDisplayImage(m_control->GetAnimationInterval(), m_control->GetAnimationPeriod());
  // The size checks also keep the divisions below from dividing by zero.
  if (!image || !image->IsValid() || image->GetWidth() == 0 || image->GetHeight() == 0) {
    // No picture (yet): a crossed box.
    FillFrame(dc, r, 1, 0);
    CPen grey(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    CDCSelection pen(dc, grey);
    DrawLine(dc, r.left, r.top, r.right, r.bottom);
    DrawLine(dc, r.right - 1, r.top, r.left - 1, r.bottom);
    return;
  }
  const double width = image->GetWidth(), height = image->GetHeight();
  // The smaller factor keeps the proportions and fits both ways; small pictures are enlarged too.
  // A 380 by 190 picture in 190 by 141 has min(0.5, 0.74) = 0.5, becomes 190 by 95 and is moved
  // down by (141 - 95) / 2 = 23.
  const double scale = std::min(r.Width() / width, r.Height() / height);
  const int w = static_cast<int>(width * scale), h = static_cast<int>(height * scale);
  const int x = r.left + (r.Width() - w) / 2, y = r.top + (r.Height() - h) / 2;
  image->StretchBltTo(&dc, x, y, w, h, 0, 0, static_cast<int>(width), static_cast<int>(height));
  if (!m_control->ShowsCheckBoxes()) return;
  // Drawn after the picture because it lies on its top left corner. An entry still showing the
  // crossed box has none.
  RECT box{x, y, x + GetSystemMetrics(SM_CXMENUCHECK), y + GetSystemMetrics(SM_CYMENUCHECK)};
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (entry.m_selected ? DFCS_CHECKED : 0));
}

// A limit of 0 means no limit. Drawing and measuring both cut here, so the size is fitted to the
// text that is shown.
CString CKIPThumbnailButton::CutCaption(const CString& caption) const {
  const UINT limit = m_control->GetMaxCaptionLength();
  if (limit && static_cast<UINT>(caption.GetLength()) > limit) return caption.Left(static_cast<int>(limit));
  return caption;
}

void CKIPThumbnailButton::DrawCaption(CDC& dc, const DRAWITEMSTRUCT& item, const CKIPThumbnailCtrlEntry& entry) {
  if (entry.m_caption.IsEmpty()) return;
  CString text = CutCaption(entry.m_caption);
  // Owns a font made for this call and has to live until the text is drawn.
  std::unique_ptr<CFont> made;
  CFont* font = m_control->GetCaptionFont();
  if (!font) {
    const UINT size = m_control->FitsEachCaption() ? static_cast<UINT>(MeasureCaption(&entry))
                                                   : m_control->GetCommonCaptionSize();
    made = CreateFontFromPointSize(DefaultDialogFontFace, size, false, false, kCaptionQuality);
    font = made.get();
  }
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  COLORREF colour = entry.m_captionColour;
  // Pressed text is red, or white on a red cell. A selected colour equal to the cell colour is
  // inverted, since the text would vanish otherwise.
  if (pushed) {
    colour = entry.m_cellColour == kRed ? kWhite : kRed;
  } else if (entry.m_selected) {
    colour = entry.m_selectedCaptionColour == entry.m_cellColour ? InvertColor(entry.m_selectedCaptionColour)
                                                                 : entry.m_selectedCaptionColour;
  }
  dc.SetTextColor(colour);
  dc.SetBkMode(TRANSPARENT);
  // DT_VCENTER works only together with DT_SINGLELINE, which would ignore line breaks.
  UINT format = text.Find('\n') >= 0 ? 0 : DT_VCENTER | DT_SINGLELINE;
  CRect where = m_captionRect;
  // Beside the picture the text stays left-aligned in its own rectangle.
  if (m_control->CaptionsBeside()) {
  } else if (entry.m_captionOnly) {
    format |= DT_CENTER;
    where = item.rcItem;
  } else {
    format |= DT_CENTER | DT_BOTTOM;
  }
  HGDIOBJ old = font ? dc.SelectObject(font) : nullptr;
  dc.DrawText(text, &where, format);
  // A font still selected in a DC can't be deleted, so the old one goes back before made is
  // destroyed.
  if (old) dc.SelectObject(old);
}

int CKIPThumbnailButton::MeasureCaption(const CKIPThumbnailCtrlEntry* entry) {
  // The largest int means "no size"; it drops out of the minimum that ComputeCommonCaptionSize
  // takes.
  if (!m_hWnd || !entry || entry->m_caption.IsEmpty()) return 0x7FFFFFFF;
  // Works with local rectangles and leaves those of the last paint alone, because the control
  // measures other entries through this button too.
  CRect client;
  GetClientRect(&client);
  CRect thumbnail, caption;
  CellRects(client, true, *m_control, &thumbnail, &caption);
  if (entry->m_captionOnly) {
    caption = client;
    caption.DeflateRect(kCellMargin, kCellMargin);
  }
  const CString text = CutCaption(entry->m_caption);
  CClientDC dc(this);
  return static_cast<int>(FitFontPointSize(&dc, caption, text, false, DefaultDialogFontFace, false, kCaptionQuality,
                                           kSmallestCaptionTenths, m_control->GetMaxCaptionSize(), false));
}

void CKIPThumbnailButton::DrawAnimationStep() {
  CKIPThumbnailCtrlEntry* entry = Entry();
  if (!m_hWnd || !entry || !entry->IsAnimated()) return;
  // Fills and redraws the picture area only, so the caption isn't touched. The rectangles are
  // computed again and don't depend on an earlier paint.
  CKSPScopedLock lock(&m_paintLock);
  CClientDC dc(this);
  PrepareForPictures(dc, m_control->GetPalette());
  CRect client;
  GetClientRect(&client);
  ComputeRects(client, *entry);
  dc.FillSolidRect(&m_thumbnailRect, entry->m_cellColour);
  DrawPicture(dc, *entry);
}

// DrawContent fills the whole cell, so erasing first would only flicker.
BOOL CKIPThumbnailButton::OnEraseBkgnd(CDC*) { return TRUE; }

// ---------------------------------------------------------------- input

LRESULT CKIPThumbnailButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The mouse messages of a cell go to the button, so the control's tool tip sees them only if
  // they are passed on.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) m_control->RelayToolTipEvent(m_hWnd, message, wParam, lParam);
  if (message == WM_MOUSE_ENTERED) {
    Invalidate(FALSE);
    return 0;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void CKIPThumbnailButton::OnLButtonDown(UINT, CPoint) {
  if (!Entry()) return;
  // Default lets the button show itself pressed. The capture keeps moves coming from outside the
  // cell, which is where a drag starts.
  Default();
  m_leftPressed = TRUE;
  m_dragging = FALSE;
  SetCapture();
}

void CKIPThumbnailButton::OnMouseMove(UINT flags, CPoint point) {
  Default();
  CKIPThumbnailCtrlEntry* entry = Entry();
  if (!entry) return;
  if (m_leftPressed) {
    CRect client;
    GetClientRect(&client);
    if (m_dragging) {
      CPoint screen = point;
      ClientToScreen(&screen);
      // A drag can run without an image, see BeginDrag.
      if (m_dragImage) CImageList::DragMove(screen);
    } else if (m_control->IsDragEnabled() && !client.PtInRect(point) && !entry->m_captionOnly) {
      BeginDrag(point);
    }
    return;
  }
  // A button held here was pressed elsewhere or isn't the left one, so this is no hovering.
  if (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) return;
  m_mouseTracker.OnMouseMove(this, flags, point.x, point.y);
  m_control->OnItemHover(m_entryIndex);
}

void CKIPThumbnailButton::BeginDrag(CPoint point) {
  CKIPThumbnailCtrlEntry* entry = Entry();
  if (!entry->m_loaded && !m_control->LoadsAutomatically()) entry->StartLoading(0);
  // Set before the image is made: if there is none, the drag goes on unseen and the drop is still
  // reported. OnMouseMove has checked the entry before calling.
  m_dragging = TRUE;
  m_dragImage.reset();
  POINT hotSpot{0, 0};
  m_dragImage = entry->CreateDragImageList(&hotSpot);
  if (!m_dragImage) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  m_dragImage->BeginDrag(0, hotSpot);
  // A null window means the whole screen, so the image can leave the control and takes screen
  // coordinates.
  CImageList::DragEnter(nullptr, screen);
}

void CKIPThumbnailButton::OnLButtonUp(UINT, CPoint point) {
  // True for the release that follows a double click, which therefore adds no further click.
  if (!m_leftPressed) {
    Default();
    return;
  }
  Default();
  m_leftPressed = FALSE;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  if (m_dragging) {
    EndDrag(point);
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Released outside without a drag, the press is dropped.
  if (client.PtInRect(point)) m_control->OnItemClick(m_entryIndex);
}

void CKIPThumbnailButton::EndDrag(CPoint point) {
  m_dragging = FALSE;
  if (m_dragImage) {
    // The image is taken off the screen before its list is freed.
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
  }
  m_dragImage.reset();
  CPoint screen = point;
  ClientToScreen(&screen);
  const HWND target = m_control->GetDropTarget().HitTest(screen.x, screen.y);
  // Stored before the notice, which carries only the item index. Null, with no notice, when there
  // is no target at this point.
  m_control->SetLastDropWindow(target);
  if (target) m_control->OnItemDropped(m_entryIndex);
}

void CKIPThumbnailButton::OnLButtonDblClk(UINT, CPoint) {
  if (!Entry()) return;
  Default();
  m_control->OnItemDoubleClick(m_entryIndex);
  Invalidate(FALSE);
}

void CKIPThumbnailButton::OnRButtonDown(UINT, CPoint) {
  if (!Entry()) return;
  m_rightPressed = TRUE;
  m_dragging = FALSE;
  SetCapture();
}

void CKIPThumbnailButton::OnRButtonUp(UINT, CPoint point) {
  if (!m_rightPressed) return;
  m_rightPressed = FALSE;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  CRect client;
  GetClientRect(&client);
  // The entry may have gone since the press. The point is reported in the control's coordinates.
  if (Entry() && client.PtInRect(point))
    m_control->OnItemRightClick(m_entryIndex, point.x + m_origin.x, point.y + m_origin.y);
}

void CKIPThumbnailButton::OnMouseLeave() {
  // Ends the state IsHot reads, so the repaint draws the normal frame.
  m_mouseTracker.Reset();
  Invalidate(FALSE);
}

void CKIPThumbnailButton::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    m_control->OnItemKey(key);
    return;
  }
  CButton::OnKeyDown(key, repeat, flags);
}

// In a dialog the arrow keys would otherwise move the focus and never reach OnKeyDown.
UINT CKIPThumbnailButton::OnGetDlgCode() { return CButton::OnGetDlgCode() | DLGC_WANTARROWS; }
