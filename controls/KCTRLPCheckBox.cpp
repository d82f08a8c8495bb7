/*
 * Keeps a check state in m_nState and draws it from an image list, in place of the standard
 * button's own state and look. A press starts in the mouse-down handlers, follows the pointer
 * under mouse capture, and on a release inside moves the state on, redraws and then tells the
 * parent. A keyboard click arrives as a reflected BN_CLICKED and moves the state on in the same
 * way. ImageIndex combines the state with the pressed and enabled looks, so its formula and the
 * order in which LoadCheckImages adds the images have to agree.
 */
#include "controls/KCTRLPCheckBox.h"

#include <commctrl.h>

#include "controls/ButtonDrawing.h"
#include "framework/ModuleState.h"

namespace {

constexpr int kImageSize = 13;
constexpr COLORREF kMaskColor = RGB(255, 0, 255);
constexpr COLORREF kShadowKey = 0x808080;
constexpr COLORREF kFaceKey = 0xC0C0C0;
constexpr COLORREF kHighlightKey = 0xFFFFFF;
// A COLORREF is laid out 0x00BBGGRR, so this key is teal (red 0, green and blue 0x80) in the
// bitmap.
constexpr COLORREF kTextKey = 0x808000;
constexpr int kCaptionGap = 3;

// The box whose own click notification is on its way to the parent, so
// that the parent's reflection of it is not taken for a keyboard click.
thread_local HWND t_notifyingBox = nullptr;

enum Look { kNormal, kPressed, kDisabled };

void FillColorMap(COLORMAP (&map)[5], Look look, COLORREF key) {
  map[0] = {kShadowKey, GetSysColor(COLOR_BTNSHADOW)};
  map[1] = {kFaceKey, GetSysColor(COLOR_BTNFACE)};
  map[2] = {kHighlightKey, GetSysColor(COLOR_BTNHIGHLIGHT)};
  map[3] = {key, GetSysColor(look == kNormal ? COLOR_WINDOW : COLOR_BTNFACE)};
  map[4] = {kTextKey, GetSysColor(look == kDisabled ? COLOR_BTNSHADOW : COLOR_BTNTEXT)};
}

// The colours are mapped before the bitmap is added, while kMaskColor is not among the fixed keys,
// so magenta pixels reach Add unchanged and become the transparent part.
bool AddMappedBitmap(CImageList& list, UINT id, Look look, COLORREF key) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(id), RT_BITMAP);
  if (!module) return false;
  COLORMAP map[5];
  FillColorMap(map, look, key);
  CBitmap bitmap;
  if (!bitmap.Attach(CreateMappedBitmap(module, static_cast<INT_PTR>(id), 0, map, 5))) return false;
  return list.Add(&bitmap, kMaskColor) >= 0;
}

}  // namespace

CKCTRLPCheckBox::CKCTRLPCheckBox() : m_textColor(GetSysColor(COLOR_BTNTEXT)) {}

CKCTRLPCheckBox::~CKCTRLPCheckBox() = default;

BOOL CKCTRLPCheckBox::LoadCheckImages(UINT checkedId, UINT uncheckedId, COLORREF keyColor) {
  m_imageList.DeleteImageList();
  if (!m_imageList.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 2, 1)) return FALSE;
  // Each look adds unchecked before checked, which gives indexes 0 and 1 for normal, 2 and 3 for
  // pressed, 4 and 5 for disabled. ImageIndex relies on this order.
  for (Look look : {kNormal, kPressed, kDisabled}) {
    if (!AddMappedBitmap(m_imageList, uncheckedId, look, keyColor) ||
        !AddMappedBitmap(m_imageList, checkedId, look, keyColor)) {
      // A partly filled list would put images at the wrong index or leave some out, so one failure
      // drops them all; DrawImage then draws nothing from it.
      m_imageList.DeleteImageList();
      return FALSE;
    }
  }
  m_imageList.GetIconSize(&m_nImageWidth, &m_nImageHeight);
  if (m_hWnd) Invalidate();
  return TRUE;
}

int CKCTRLPCheckBox::SetCheck(int state) {
  const int previous = m_nState;
  // With two states, a BM_SETCHECK of BST_INDETERMINATE (2) is stored as 1. The parent is not
  // notified of a state set this way.
  m_nState = state >= m_nStateCount ? 1 : state;
  RedrawImage();
  return previous;
}

int CKCTRLPCheckBox::ImageIndex() const {
  // Disabled wins over pressed. A checked, disabled box with two states gives 1 + 2 * 2 = 5, the
  // last of the six images.
  const int look = (m_hWnd && !IsWindowEnabled()) ? 2 : m_bPressed ? 1 : 0;
  return m_nState + m_nStateCount * look;
}

void CKCTRLPCheckBox::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC dc(item->hDC);
  // The background again, so that a repaint without erase (focus, enable)
  // draws the caption over clean pixels.
  PaintBackground(dc);
  const CString caption = GetWindowText();
  if (!caption.IsEmpty()) {
    CRect rect;
    GetClientRect(rect);
    // With the 13 pixel images the caption starts at 13 + 3 = 16.
    rect.left += m_nImageWidth + kCaptionGap;
    const UINT format = (GetStyle() & BS_MULTILINE) ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER;
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    if (IsWindowEnabled()) {
      const COLORREF oldColor = dc.SetTextColor(m_textColor);
      dc.DrawText(caption, rect, format);
      dc.SetTextColor(oldColor);
    } else {
      DrawEmbossedText(dc, caption, rect, format);
    }
    dc.SetBkMode(oldMode);
  }
  DrawImage(dc);
}

LRESULT CKCTRLPCheckBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The standard messages read and set the same state as the member.
  switch (message) {
    case BM_GETCHECK: return m_nState;
    case BM_SETCHECK: SetCheck(static_cast<int>(wParam)); return 0;
    default: return CButton::WindowProc(message, wParam, lParam);
  }
}

BOOL CKCTRLPCheckBox::OnReflectedCommand(UINT code) {
  // The standard button reports a click by the space bar; the owner gets
  // the notification as for a mouse click.
  if (code == BN_CLICKED && t_notifyingBox != m_hWnd) {
    // NotifyParent sends code 0, which is BN_CLICKED, so its own message can be reflected here
    // too. Without the test above, one mouse click would move the state from 0 to 1 and back to 0.
    AdvanceState();
    RedrawImage();
  }
  return FALSE;
}

void CKCTRLPCheckBox::OnLButtonDown(UINT, CPoint) { BeginPress(); }

// The second press of a quick pair arrives as a double click; treating it as a press lets both
// clicks count.
void CKCTRLPCheckBox::OnLButtonDblClk(UINT, CPoint) { BeginPress(); }

void CKCTRLPCheckBox::OnMouseMove(UINT flags, CPoint point) {
  if (!m_bTracking) {
    CButton::OnMouseMove(flags, point);
    return;
  }
  CRect client;
  GetClientRect(client);
  const BOOL inside = client.PtInRect(point);
  if (inside == m_bPressed) return;
  // Dragging out shows the box released and dragging back shows it pressed again, while
  // m_bTracking stays set until the button goes up or the capture is lost.
  m_bPressed = inside;
  RedrawImage();
}

void CKCTRLPCheckBox::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_bTracking) {
    CButton::OnLButtonUp(flags, point);
    return;
  }
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; OnCaptureChanged would
  // otherwise take this release for a lost press.
  m_bTracking = FALSE;
  m_bPressed = FALSE;
  ReleaseCapture();
  CRect client;
  GetClientRect(client);
  const bool inside = client.PtInRect(point);
  if (inside) AdvanceState();
  RedrawImage();
  // Last, so that the parent's handler finds the new state in place and drawn, and because the
  // object may be gone afterwards.
  if (inside) NotifyParent();
}

void CKCTRLPCheckBox::OnCaptureChanged(HWND capturing) {
  // Another window took the mouse: the press is over without a click.
  if (m_bTracking && capturing != m_hWnd) {
    m_bTracking = FALSE;
    m_bPressed = FALSE;
    RedrawImage();
  }
  Default();
}

BOOL CKCTRLPCheckBox::OnEraseBkgnd(CDC* dc) {
  if (!m_bOwnerDrawSet) {
    m_bOwnerDrawSet = TRUE;
    // Adding bits is enough to change the button type: BS_AUTOCHECKBOX (3) combined with
    // BS_OWNERDRAW (11) is 11.
    ModifyStyle(0, BS_OWNERDRAW);
    // This paint was begun in the old style; the next one is owner-drawn.
    Invalidate(FALSE);
  }
  PaintBackground(*dc);
  return TRUE;
}

void CKCTRLPCheckBox::BeginPress() {
  m_bPressed = TRUE;
  m_bTracking = TRUE;
  RedrawImage();
  SetCapture();
}

void CKCTRLPCheckBox::AdvanceState() {
  ++m_nState;
  if (m_nState >= m_nStateCount) m_nState = 0;
}

void CKCTRLPCheckBox::NotifyParent() {
  const HWND box = m_hWnd;
  // Put back afterwards instead of null, so that a notification sent from inside another box's
  // handler leaves the outer one still marked.
  const HWND previous = t_notifyingBox;
  t_notifyingBox = box;
  // The parent's handler may destroy this object: nothing of it is used after.
  ::SendMessageA(::GetParent(box), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(box), 0), reinterpret_cast<LPARAM>(box));
  t_notifyingBox = previous;
}

void CKCTRLPCheckBox::PaintBackground(CDC& dc) {
  CRect client;
  GetClientRect(client);
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(client);
  m_background.Paint(this, &dc, client);
  dc.RestoreDC(saved);
}

void CKCTRLPCheckBox::DrawImage(CDC& dc) {
  // The sizes used below are m_nImageWidth and m_nImageHeight, which LoadCheckImages takes from
  // the own list; nothing here reads them from m_pImageList.
  CImageList* list = ActiveList();
  if (!list->GetSafeHandle() || list->GetImageCount() == 0) return;
  CRect client;
  GetClientRect(client);
  IMAGELISTDRAWPARAMS params{};
  params.cbSize = sizeof params;
  params.himl = list->GetSafeHandle();
  params.i = ImageIndex();
  params.hdcDst = dc;
  params.x = 0;
  params.rgbBk = CLR_NONE;
  params.rgbFg = CLR_NONE;
  params.fStyle = ILD_NORMAL;
  params.dwRop = SRCCOPY;
  if (client.Height() >= m_nImageHeight) {
    // Centred: a client 20 high puts a 13 high image at y = 3. cx and cy stay 0, which draws the
    // whole image.
    params.y = (client.Height() - m_nImageHeight) / 2;
  } else {
    params.y = 0;
    // Too low a client shows the middle of the image: at height 9, drawing starts at image row (13
    // - 9) / 2 = 2 and takes 9 rows.
    params.yBitmap = (m_nImageHeight - client.Height()) / 2;
    params.cx = m_nImageWidth;
    params.cy = client.Height();
  }
  ImageList_DrawIndirect(&params);
}

// Draws straight to the window without waiting for WM_PAINT, so a press shows at once. Before the
// window exists it does nothing, and a state set then appears with the first paint.
void CKCTRLPCheckBox::RedrawImage() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  CClientDC dc(this);
  DrawImage(dc);
}
