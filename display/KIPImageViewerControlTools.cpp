// The viewer's tools: what each mouse button, drag and wheel does in each
// tool mode, the spot views drawn around the mouse, the brightness/contrast
// and gamma drags, colour picking, the area with its moving frame and the
// line.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/KIPImageViewerControl.h"
#include "framework/CDC.h"
#include "framework/CMenu.h"
#include "framework/ModuleState.h"
#include "imaging/ColorTables.h"
#include "imaging/PointOperations.h"
#include "imaging/PointOperationsPalette.h"
#include "support/DrawingPrimitives.h"
#include "support/PopupMenus.h"
#include "support/Translator.h"

namespace {

// Zoom factor per five pixels of vertical drag. ZoomDrag raises it to dy / 5, so 50 pixels upward
// give 1.02^10, about 1.22.
constexpr double kDragZoomBase = 1.02;
constexpr double kWheelZoomStep = 1.02;
constexpr double kClickZoomStep = 1.5;
constexpr double kClickZoomLimit = 10.0;
// Half the side of the spot square in pixels, in the same order as kSpotSizeTexts. The values
// double as menu item IDs, so they must be non-zero and stay clear of the magnification IDs.
constexpr int kSpotSizes[] = {25, 50, 100, 150, 200};
constexpr const char* kSpotSizeTexts[] = {"&Very Small", "&Small", "&Medium", "&Large", "&Very Large"};
// Magnification items get this base plus the factor, 1002 to 1005, which keeps them apart from the
// size items, whose largest ID is 200.
constexpr UINT kMagnifyItemBase = 1000;

// The range test works only while the four spot modes have consecutive values, with magnify first
// and invert last.
bool IsSpotMode(int mode) {
  return mode >= CKIPImageViewerControl::kToolSpotMagnify && mode <= CKIPImageViewerControl::kToolSpotInvert;
}

// Covers the lasting pan tool and the temporary pan states, whose values must stay consecutive
// from kToolPanFromZoom to kToolPanFromLine.
bool IsPanMode(int mode) {
  return mode == CKIPImageViewerControl::kToolPan ||
         (mode >= CKIPImageViewerControl::kToolPanFromZoom && mode <= CKIPImageViewerControl::kToolPanFromLine);
}

// GetKeyState sets the high bit of its short result while a key is down, which makes the value
// negative.
bool ControlHeld() { return GetKeyState(VK_CONTROL) < 0; }

// Lets a drag run in any direction: (30,40) to (10,20) gives {10,20,30,40}. Without the sorting,
// IsRectEmpty would report such an area as empty.
RECT Ordered(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool Differ(POINT a, POINT b) { return a.x != b.x || a.y != b.y; }

// The tool a temporary pan state returns to on release.
int ToolAfterPan(int mode) {
  switch (mode) {
    case CKIPImageViewerControl::kToolPanFromZoom: return CKIPImageViewerControl::kToolZoom;
    case CKIPImageViewerControl::kToolPanFromProbe: return CKIPImageViewerControl::kToolColorProbe;
    case CKIPImageViewerControl::kToolPanFromArea: return CKIPImageViewerControl::kToolAreaSelect;
    case CKIPImageViewerControl::kToolPanFromLine: return CKIPImageViewerControl::kToolLine;
    default: return mode;
  }
}

void AppendSpotSizeItems(CMenu& menu, int currentSize) {
  for (size_t i = 0; i < std::size(kSpotSizes); ++i) {
    UINT flags = MF_STRING | (kSpotSizes[i] == currentSize ? MF_CHECKED : 0);
    menu.AppendMenu(flags, static_cast<UINT_PTR>(kSpotSizes[i]), Translate(kSpotSizeTexts[i]));
  }
}

}  // namespace

// ---- Tool selection and cursors ----

void CKIPImageViewerControl::SetTool(int mode, bool notify) {
  if (mode != m_toolMode) {
    m_toolMode = mode;
    m_cursor = CursorForMode(mode);
    if (notify) Notify(kNotifyToolChanged, mode);
  }
  if (m_linked) ForwardSetToolToLinked(mode);
}

// The temporary pan states have no case and would yield the arrow, so callers that want the hand
// of a running pan pass kToolPan instead.
HCURSOR CKIPImageViewerControl::CursorForMode(int mode) const {
  const char* name = nullptr;
  LPCSTR standard = IDC_ARROW;
  switch (mode) {
    case kToolPan: name = "IDC_KIP_MOVE_CURSOR"; break;
    case kToolZoom: name = "IDC_KIP_MAGNIFY_CURSOR"; break;
    case kToolColorPicker: name = "IDC_KIP_DRIPPER_CURSOR"; break;
    case kToolColorProbe: name = "IDC_KIP_CROSS_CURSOR"; break;
    case kToolSpotMagnify: name = "IDC_KIP_MAGNIFYSPOT_CURSOR"; break;
    case kToolSpotEnhance: name = "IDC_KIP_ENHANCESPOT_CURSOR"; break;
    case kToolSpotColorize: name = "IDC_KIP_COLORIZESPOT_CURSOR"; break;
    case kToolSpotInvert: name = "IDC_KIP_INVERTSPOT_CURSOR"; break;
    case kToolBrightnessContrast: name = "IDC_KIP_BC_CURSOR"; break;
    case kToolGamma: name = "IDC_KIP_GAMMA_CURSOR"; break;
    case kToolAreaSelect:
    case kToolLine: standard = IDC_CROSS; break;
    default: break;
  }
  HCURSOR cursor = nullptr;
  // A named cursor is loaded from whichever module holds the resource. If that load fails, the
  // arrow is returned at the end, so a missing resource does not leave the mouse without a cursor.
  if (name) cursor = ::LoadCursorA(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
  else cursor = ::LoadCursorA(nullptr, standard);
  return cursor ? cursor : ::LoadCursorA(nullptr, IDC_ARROW);
}

BOOL CKIPImageViewerControl::OnSetCursor(HWND window, UINT hitTest, UINT) {
  // The tool cursor shows only over this window itself, not over its scroll bars, and not while a
  // menu is open or the image is fitted automatically.
  bool own = window == m_hWnd && !m_menuOpen && !m_autoFit && hitTest != HTHSCROLL && hitTest != HTVSCROLL;
  ::SetCursor(own ? m_cursor : ::LoadCursorA(nullptr, IDC_ARROW));
  // TRUE ends the handling here; otherwise default processing could set another cursor over the
  // one just chosen.
  return TRUE;
}

// ---- Mouse ----

CKIPImageViewerControl::PointRecord CKIPImageViewerControl::Record(CPoint point) const {
  return PointRecord{point, ClientToImagePoint(point.x, point.y, true, 0.5)};
}

void CKIPImageViewerControl::NoteMousePoint(CPoint point) { m_lastMouseImagePoint = Record(point).image; }

// Sets m_toolMode directly, not through SetTool, so neither the owner nor linked viewers hear of
// this temporary change. The press is then replayed in the pan state, which only captures the
// mouse and so cannot recurse again. OnLButtonUp restores the tool through ToolAfterPan.
void CKIPImageViewerControl::SwitchToPanState(int panMode, UINT flags, CPoint point) {
  m_toolMode = panMode;
  ::SetCursor(CursorForMode(kToolPan));
  OnLButtonDown(flags, point);
}

// Reports nothing if there is no image or the pixel can't be read, for example when the mouse is
// outside it. The pixel arrives as 0xRRGGBB and leaves as a COLORREF with red lowest: 0x112233
// becomes 0x00332211.
void CKIPImageViewerControl::ReportPixel(WPARAM code, POINT imagePoint) {
  UINT rgb = 0;
  if (!m_displayed || !m_displayed->GetPixelChecked(imagePoint.x, imagePoint.y, &rgb)) return;
  Notify(code, static_cast<LPARAM>(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)));
}

void CKIPImageViewerControl::OnLButtonDown(UINT flags, CPoint point) {
  CKWPScrollWnd::OnLButtonDown(flags, point);
  if (!m_displayed) return;
  NoteMousePoint(point);
  m_leftDrag = m_leftDown = true;
  m_moved = false;
  // The press record and the move records must be set before the switch, because its branches and
  // the later drag steps measure from them.
  m_leftPress = Record(point);
  m_currentMove = m_previousMove = m_leftPress;
  m_panAnchor = point;
  HideToolBars(kAllBars);
  switch (m_toolMode) {
    case kToolPan:
    case kToolPanFromZoom:
    case kToolPanFromProbe:
    case kToolPanFromArea:
    case kToolPanFromLine:
      SetCapture();
      break;
    case kToolZoom:
      if (ControlHeld()) SwitchToPanState(kToolPanFromZoom, flags, point);
      else SetCapture();
      break;
    case kToolColorProbe:
      SwitchToPanState(kToolPanFromProbe, flags, point);
      break;
    case kToolAreaSelect:
      // Returns at once, since SwitchToPanState has already run this handler for the pan. The area
      // selected so far stays untouched.
      if (ControlHeld()) return SwitchToPanState(kToolPanFromArea, flags, point);
      // Stops the moving frame first, as a timer tick during the drag would draw over the inverted
      // frame that DragArea has to erase.
      m_frameTimer.Stop();
      SetCapture();
      if (!IsRectEmpty(&m_selectedArea)) RedrawImageRect(m_selectedArea);
      // An empty area at the press point tells the first DragArea that there is no earlier frame
      // to erase.
      m_selectedArea = RECT{m_leftPress.image.x, m_leftPress.image.y, m_leftPress.image.x, m_leftPress.image.y};
      break;
    case kToolLine:
      if (ControlHeld()) return SwitchToPanState(kToolPanFromLine, flags, point);
      m_frameTimer.Stop();
      SetCapture();
      // Equal end points mean no line is on screen yet, so the first DragLine skips its erasing
      // step.
      m_lineStart = m_lineEnd = m_leftPress.image;
      break;
    case kToolColorPicker:
      ReportPixel(kNotifyColorPicked, m_leftPress.image);
      break;
    case kToolClickZoom:
      SetCapture();
      ::SetCursor(CursorForMode(kToolZoom));
      m_clickZoomDragged = false;
      m_leftDrag = false;  // a drag pans only from its first move on
      break;
    case kToolSpotMagnify:
    case kToolSpotEnhance:
    case kToolSpotColorize:
    case kToolSpotInvert:
      // Marks the spot as running for OnMouseMove. The cursor is hidden and the window repainted
      // at once, so that the first spot is drawn on a finished view and not painted over by a
      // pending repaint.
      m_spotActive = true;
      SetCapture();
      ::SetCursor(nullptr);
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      PaintSpot(m_toolMode, point.x, point.y, point.x, point.y);
      break;
    case kToolBrightnessContrast:
    case kToolGamma:
      SetCapture();
      ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEALL));
      m_dragOrigin = point;
      // The client size is taken once at the press, so the scale of the drag stays the same until
      // release.
      m_dragClient = ClientRect();
      break;
    default:
      break;
  }
}

void CKIPImageViewerControl::OnMouseMove(UINT flags, CPoint point) {
  m_leaveTracker.OnMouseMove(this, flags, point.x, point.y);
  CKWPScrollWnd::OnMouseMove(flags, point);
  if (!m_displayed) return;
  NoteMousePoint(point);
  PointRecord now = Record(point);
  // Windows can send a move message without any movement, so only a changed client position
  // counts. The zoom tool uses m_moved on release to tell a click from a drag.
  if (Differ(now.client, m_currentMove.client)) m_moved = true;
  m_previousMove = m_currentMove;
  m_currentMove = now;
  // Needs both a press seen by this window and the button still down in this message, so a release
  // that went unnoticed does not leave a drag running.
  bool left = m_leftDown && (flags & MK_LBUTTON);

  if (left && m_leftDrag && (IsPanMode(m_toolMode) || m_toolMode == kToolClickZoom)) {
    PanBy(point);
    return;
  }
  if (left && m_leftDrag && m_toolMode == kToolColorPicker) ReportPixel(kNotifyColorPicked, now.image);
  if (m_toolMode == kToolColorProbe) ReportPixel(kNotifyColorProbed, now.image);
  // First move of a click-zoom press: it is marked as a drag and the handler runs again. This time
  // m_leftDrag is true, so the pan branch near the top takes it and returns, which ends the
  // recursion.
  if (left && m_toolMode == kToolClickZoom) {
    m_clickZoomDragged = true;
    m_leftDrag = true;
    ::SetCursor(CursorForMode(kToolPan));
    OnMouseMove(flags, point);
    return;
  }
  // Either button may drag the zoom; the direction depends on the movement alone, not on the
  // button.
  if (m_toolMode == kToolZoom && (m_leftDown || m_rightDown)) ZoomDrag();
  if (left && m_spotActive && IsSpotMode(m_toolMode))
    PaintSpot(m_toolMode, m_previousMove.client.x, m_previousMove.client.y, point.x, point.y);
  if (left && m_toolMode == kToolBrightnessContrast) {
    int brightness = 0, contrast = 0;
    BrightnessContrastFromDrag(m_dragOrigin, point, m_dragClient, &brightness, &contrast);
    ApplyBrightnessContrast(brightness, contrast);
  }
  if (left && m_toolMode == kToolGamma) {
    double g1 = 0.0, g2 = 0.0;
    GammaFromDrag(m_dragOrigin, point, m_dragClient, &g1, &g2);
    ApplyGamma(g1, g2);
  }
  if (left && m_toolMode == kToolAreaSelect) DragArea(point);
  if (left && m_toolMode == kToolLine) DragLine(point);
}

void CKIPImageViewerControl::PanBy(CPoint point) {
  // An image that fits into the window has nothing to scroll.
  if (m_imageFits) return;
  // The image follows the mouse: moving 10 pixels right gives dx = -10 and lowers the scroll
  // position by 10.
  int dx = m_panAnchor.x - point.x;
  int dy = m_panAnchor.y - point.y;
  POINT position = GetDeviceScrollPosition();
  ScrollToDevicePosition(position.x + dx, position.y + dy, false);
  UpdateWindow();
  // The anchor moves along because the distance is measured per step. Left at the press point, it
  // would add the earlier part of the drag again on every move.
  m_panAnchor = point;
  Notify(kNotifyViewChanged, WindowParam());
  if (m_linked) ForwardScrollByToLinked(dx, dy);
}

void CKIPImageViewerControl::ZoomDrag() {
  int dy = m_previousMove.client.y - m_currentMove.client.y;
  if (dy == 0) return;
  double factor = std::pow(kDragZoomBase, dy / 5.0);
  if (factor == 1.0) return;
  // The centre is read before the zoom changes, as the same window position then shows another
  // image point. Centring on it again keeps the middle of the view in place.
  POINT centre = GetViewCentre();
  SetZoom(factor * m_zoom, false);
  CentreOnImagePoint(centre);
  Notify(kNotifyViewChanged, WindowParam());
  if (m_linked) {
    // Linked viewers receive the factor, not the resulting zoom, so each can keep its own ratio.
    // The bytes of the float are copied into the parameter because a numeric conversion would cut
    // 1.02 to 1; the receiver has to copy them back the same way.
    float sent = static_cast<float>(factor);
    LPARAM bits = 0;
    static_assert(sizeof(float) <= sizeof(LPARAM));
    std::memcpy(&bits, &sent, sizeof sent);
    ForwardMessageToLinked(kZoomByFactorMessage, 0, bits);
    UpdateWindow();
  }
}

// Works by inversion: drawing the old frame a second time restores the pixels, then the new frame
// is drawn. The old rectangle must therefore be drawn before m_selectedArea changes. The corner
// comes from m_currentMove, which OnMouseMove sets before the call.
void CKIPImageViewerControl::DragArea(CPoint) {
  CClientDC dc(this);
  if (!IsRectEmpty(&m_selectedArea)) DrawSelectedArea(&dc, false);
  m_selectedArea = Ordered(m_leftPress.image, m_currentMove.image);
  if (!IsRectEmpty(&m_selectedArea)) DrawSelectedArea(&dc, false);
}

// Erases and redraws by inversion like DragArea, so m_lineEnd may change only between the two
// DrawLine calls.
void CKIPImageViewerControl::DragLine(CPoint) {
  CClientDC dc(this);
  if (Differ(m_lineStart, m_lineEnd)) DrawLine(&dc);
  m_lineEnd = m_currentMove.image;
  if (Differ(m_lineStart, m_lineEnd)) DrawLine(&dc);
}

void CKIPImageViewerControl::OnLButtonUp(UINT flags, CPoint point) {
  CKWPScrollWnd::OnLButtonUp(flags, point);
  // A release without a press recorded here is ignored, for instance the one after a double click,
  // whose handler does not set m_leftDown.
  if (!m_displayed || !m_leftDown) return;
  NoteMousePoint(point);
  m_leftDown = m_leftDrag = false;
  m_leftRelease = Record(point);
  RepositionToolBars(true);
  ShowToolBars(kAllBars);
  switch (m_toolMode) {
    case kToolPan:
    case kToolPanFromZoom:
    case kToolPanFromProbe:
    case kToolPanFromArea:
    case kToolPanFromLine:
      ReleaseCapture();
      InvalidateIfRedrawing(false);
      Notify(kNotifyViewChanged, WindowParam());
      // Returns a temporary pan to its tool. kToolPan maps to itself and stays active.
      m_toolMode = ToolAfterPan(m_toolMode);
      m_cursor = CursorForMode(m_toolMode);
      break;
    case kToolZoom:
      ReleaseCapture();
      // Only a press without movement counts as a click and zooms in; after a drag, ZoomDrag has
      // already done the work.
      if (!m_moved) ZoomStepAt(m_leftRelease.image, true, kCommandZoomIn);
      break;
    case kToolColorPicker:
      // RGB never sets the top byte, so this value can't be a picked colour and marks the end of
      // the picking.
      Notify(kNotifyColorPicked, static_cast<LPARAM>(0xFFFFFFFF));
      break;
    case kToolClickZoom:
      ReleaseCapture();
      if (!Differ(m_leftRelease.client, m_leftPress.client) && !m_clickZoomDragged) ClickZoomAt(m_leftRelease.image);
      else InvalidateIfRedrawing(false);
      break;
    case kToolSpotMagnify:
    case kToolSpotEnhance:
    case kToolSpotColorize:
    case kToolSpotInvert:
      ReleaseCapture();
      m_spotActive = false;
      InvalidateIfRedrawing(true);
      break;
    case kToolBrightnessContrast: {
      ReleaseCapture();
      // Computed once more from the release point, which may differ from the point of the last
      // move message.
      int brightness = 0, contrast = 0;
      BrightnessContrastFromDrag(m_dragOrigin, point, m_dragClient, &brightness, &contrast);
      ApplyBrightnessContrast(brightness, contrast);
      break;
    }
    case kToolGamma: {
      ReleaseCapture();
      double g1 = 0.0, g2 = 0.0;
      GammaFromDrag(m_dragOrigin, point, m_dragClient, &g1, &g2);
      ApplyGamma(g1, g2);
      break;
    }
    case kToolAreaSelect:
      EndArea();
      break;
    case kToolLine:
      EndLine();
      break;
    default:
      break;
  }
  if (m_linked) InvalidateLinked();
}

// The frame left by DragArea is erased while m_selectedArea still holds its rectangle; only then
// is the final area stored.
void CKIPImageViewerControl::EndArea() {
  if (!IsRectEmpty(&m_selectedArea)) {
    CClientDC dc(this);
    DrawSelectedArea(&dc, false);
  }
  ReleaseCapture();
  InvalidateIfRedrawing(false);
  m_selectedArea = Ordered(m_leftPress.image, m_leftRelease.image);
  // IsRectEmpty is true if either side is zero, so a level drag from (10,20) to (30,20) selects
  // nothing, just like a click. The owner then gets 0 and the moving frame is not started.
  bool selected = !IsRectEmpty(&m_selectedArea);
  if (selected) m_frameTimer.Start(m_hWnd, SelectionFrameStepInterval());
  Notify(kNotifyAreaSelected, selected ? 1 : 0);
}

void CKIPImageViewerControl::EndLine() {
  if (Differ(m_lineStart, m_lineEnd)) {
    CClientDC dc(this);
    DrawLine(&dc);
  }
  ReleaseCapture();
  InvalidateIfRedrawing(false);
  m_lineEnd = m_leftRelease.image;
  // Compares the end points rather than a rectangle, so level and upright lines count as drawn;
  // only a click without any distance reports 0.
  Notify(kNotifyLineDrawn, Differ(m_lineStart, m_lineEnd) ? 1 : 0);
}

// Zooms by a factor of 1.5 and brings the clicked image point to the centre. Linked viewers get
// only the command, without the point.
void CKIPImageViewerControl::ZoomStepAt(POINT imagePoint, bool in, UINT linkedCommand) {
  SetZoom(in ? m_zoom * kClickZoomStep : m_zoom / kClickZoomStep, true);
  CentreOnImagePoint(imagePoint);
  Notify(kNotifyViewChanged, WindowParam());
  if (m_linked) ForwardMessageToLinked(WM_COMMAND, linkedCommand, 0);
}

// Click zoom has its own limit and no ladder.
void CKIPImageViewerControl::ClickZoomAt(POINT imagePoint) {
  // With the limit, a zoom of 8 becomes 10 and not 12. As m_zoom is set directly here, the scroll
  // sizes and the repaint have to be handled below, and the sizes must be right before the view is
  // centred.
  m_zoom = std::min(m_zoom * kClickZoomStep, kClickZoomLimit);
  UpdateScrollSizes();
  CentreOnImagePoint(imagePoint);
  InvalidateIfRedrawing(false);
  Notify(kNotifyViewChanged, WindowParam());
  if (m_linked) ForwardMessageToLinked(WM_COMMAND, kCommandZoomIn, 0);
}

void CKIPImageViewerControl::OnLButtonDblClk(UINT flags, CPoint point) {
  CKWPScrollWnd::OnLButtonDblClk(flags, point);
  if (!m_displayed) return;
  NoteMousePoint(point);
  if (IsSpotMode(m_toolMode)) ChooseSpotMenu(point);
}

void CKIPImageViewerControl::ChooseSpotMenu(CPoint point) {
  POINT screen = point;
  ClientToScreen(&screen);
  if (m_toolMode == kToolSpotMagnify) {
    // The result holds the size in its low word and the magnification in the high one, or -1 if
    // nothing was chosen. Both values are also stored in the shared settings.
    int result = TrackSpotMagnifyMenu(screen.x, screen.y, this, m_spotSize, m_spotMagnification);
    if (result == -1) return;
    m_spotSize = SharedSpotSize = result & 0xFFFF;
    m_spotMagnification = SharedSpotMagnification = (result >> 16) & 0xFFFF;
    return;
  }
  int size = TrackSpotSizeMenu(screen.x, screen.y, this, m_spotSize);
  if (size != -1) m_spotSize = SharedSpotSize = size;
}

void CKIPImageViewerControl::OnRButtonDown(UINT flags, CPoint point) {
  CKWPScrollWnd::OnRButtonDown(flags, point);
  if (!m_displayed) return;
  NoteMousePoint(point);
  m_rightDown = true;
  m_moved = false;
  m_currentMove = m_previousMove = Record(point);
  // Click zoom steps out at the press. The zoom tool has to wait for the release, because a right
  // drag zooms too.
  if (m_toolMode == kToolClickZoom) ZoomStepAt(m_currentMove.image, false, kCommandZoomOut);
  else if (m_toolMode == kToolZoom) SetCapture();
}

void CKIPImageViewerControl::OnRButtonUp(UINT flags, CPoint point) {
  CKWPScrollWnd::OnRButtonUp(flags, point);
  if (!m_displayed || !m_rightDown) return;
  NoteMousePoint(point);
  m_rightDown = false;
  m_rightRelease = Record(point);
  if (m_toolMode == kToolZoom) {
    ReleaseCapture();
    // As with the left button, only a click without movement steps, here outwards.
    if (!m_moved) ZoomStepAt(m_rightRelease.image, false, kCommandZoomOut);
  } else if (IsSpotMode(m_toolMode)) {
    // The spot stays on the screen until the next repaint.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PaintSpot(m_toolMode, point.x, point.y, point.x, point.y);
  }
}

void CKIPImageViewerControl::OnRButtonDblClk(UINT flags, CPoint point) {
  CKWPScrollWnd::OnRButtonDblClk(flags, point);
  if (m_displayed) NoteMousePoint(point);
}

void CKIPImageViewerControl::OnMButtonDown(UINT flags, CPoint point) {
  CKWPScrollWnd::OnMButtonDown(flags, point);
  if (!m_displayed) return;
  NoteMousePoint(point);
  m_middleDown = true;
  m_moved = false;
  if (m_toolMode == kToolZoom) {
    ZoomToFit();
    Notify(kNotifyViewChanged, WindowParam());
    if (m_linked) ForwardMessageToLinked(WM_COMMAND, kCommandZoomToFit, 0);
  }
}

void CKIPImageViewerControl::OnMButtonUp(UINT flags, CPoint point) {
  CKWPScrollWnd::OnMButtonUp(flags, point);
  if (!m_displayed) return;
  NoteMousePoint(point);
  m_middleDown = false;
}

void CKIPImageViewerControl::OnMButtonDblClk(UINT flags, CPoint point) {
  CKWPScrollWnd::OnMButtonDblClk(flags, point);
  if (m_displayed) NoteMousePoint(point);
}

BOOL CKIPImageViewerControl::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (m_displayed && m_toolMode == kToolZoom) {
    POINT centre = GetViewCentre();
    // Only the sign of delta matters, so a fast turn that arrives as one message still makes a
    // single step of 1.02. The view zooms around its centre, not around the mouse.
    SetZoom(delta > 0 ? m_zoom * kWheelZoomStep : m_zoom / kWheelZoomStep, false);
    CentreOnImagePoint(centre);
    Notify(kNotifyViewChanged, WindowParam());
    // Rebuilds the parameter as WM_MOUSEWHEEL packs it, keys low and delta high, so a linked
    // viewer can treat it as a wheel turn of its own.
    if (m_linked) ForwardMessageToLinked(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)), 0);
    return TRUE;
  }
  return CKWPScrollWnd::OnMouseWheel(flags, delta, point);
}

void CKIPImageViewerControl::OnMouseLeave() {
  m_leaveTracker.Reset();
  CKWPScrollWnd::OnMouseLeave();
}

// ---- Spot views ----

RECT CKIPImageViewerControl::GetSpotRectUnion(int x1, int y1, int x2, int y2) const {
  int s = m_spotSize;
  RECT a{x1 - s, y1 - s, x1 + s, y1 + s};
  RECT b{x2 - s, y2 - s, x2 + s, y2 + s};
  RECT both;
  UnionRect(&both, &a, &b);
  return both;
}

void CKIPImageViewerControl::PaintSpotMagnify(int oldX, int oldY, int newX, int newY) {
  PaintSpot(kToolSpotMagnify, oldX, oldY, newX, newY);
}

void CKIPImageViewerControl::PaintSpotEnhance(int oldX, int oldY, int newX, int newY) {
  PaintSpot(kToolSpotEnhance, oldX, oldY, newX, newY);
}

void CKIPImageViewerControl::PaintSpotColorize(int oldX, int oldY, int newX, int newY) {
  PaintSpot(kToolSpotColorize, oldX, oldY, newX, newY);
}

void CKIPImageViewerControl::PaintSpotInvert(int oldX, int oldY, int newX, int newY) {
  PaintSpot(kToolSpotInvert, oldX, oldY, newX, newY);
}

// Only the union of the old and the new spot square is rebuilt and copied:
// the normal view of it (which erases the old spot), then the spot.
void CKIPImageViewerControl::PaintSpot(int mode, int oldX, int oldY, int newX, int newY) {
  if (!m_hWnd || !m_displayed || !m_displayed->IsValid()) return;
  RECT r = GetSpotRectUnion(oldX, oldY, newX, newY);
  CRect client = ClientRect();
  CClientDC window(this);
  if (!m_spotCanvas.Prepare(window, client.Size())) return;
  CDC& canvas = m_spotCanvas.dc;
  canvas.FillSolidRect(&client, 0x000000);
  m_background.Paint(this, &canvas, r);
  DrawView(&canvas, &r);

  int s = m_spotSize;
  CRgn circle;
  // The circle is created around the origin and then moved to the mouse.
  if (!circle.Attach(::CreateEllipticRgn(-s, -s, s, s))) return;
  ::OffsetRgn(circle, newX, newY);
  RECT square{newX - s, newY - s, newX + s, newY + s};

  if (mode == kToolSpotInvert) {
    ::InvertRgn(canvas, circle);
  } else if (m_spotContent.Prepare(window, client.Size())) {
    CDC& content = m_spotContent.dc;
    if (mode == kToolSpotMagnify) {
      RECT part = ClientRectToImageRect(square, false);
      // Keeps the divisions below from dividing by zero.
      int m = std::max(m_spotMagnification, 1);
      int w = part.right - part.left;
      int h = part.bottom - part.top;
      // A negative inflation shrinks the part around its centre. If it is 100 wide and m is 4,
      // then w / m is 25 and (100 - 25) / 2 = 37 goes off either side, leaving 26 because of the
      // integer division.
      InflateRect(&part, -((w - w / m) / 2), -((h - h / m) / 2));
      // The part may reach beyond the image near its edges: black there.
      RECT inside{0, 0, static_cast<LONG>(m_displayed->GetWidth()) - 1, static_cast<LONG>(m_displayed->GetHeight()) - 1};
      // Right and bottom become inclusive here, to match the image bounds, which end at width - 1
      // and height - 1.
      RECT shown = part;
      shown.right -= 1;
      shown.bottom -= 1;
      content.FillSolidRect(&square, 0x000000);
      RECT drawn;
      if (IntersectRect(&drawn, &shown, &inside) || (drawn.left == drawn.right && shown.left == shown.right)) {
        double scaleX = static_cast<double>(2 * s) / std::max(w / m, 1);
        double scaleY = static_cast<double>(2 * s) / std::max(h / m, 1);
        drawn = RECT{std::max(shown.left, inside.left), std::max(shown.top, inside.top),
                     std::min(shown.right, inside.right), std::min(shown.bottom, inside.bottom)};
        // With inclusive edges, left == right is still one column of pixels, hence <= here and the
        // + 1 in the target. If part.left is -10, drawn.left is 0 and the scale is 4, the target
        // starts 40 pixels inside the square and the strip before it stays black.
        if (drawn.left <= drawn.right && drawn.top <= drawn.bottom) {
          RECT target{square.left + static_cast<LONG>((drawn.left - part.left) * scaleX),
                      square.top + static_cast<LONG>((drawn.top - part.top) * scaleY),
                      square.left + static_cast<LONG>((drawn.right + 1 - part.left) * scaleX),
                      square.top + static_cast<LONG>((drawn.bottom + 1 - part.top) * scaleY)};
          StretchPart(&content, drawn, target, square);
        }
      }
    } else {
      RGBQUAD table[256];
      if (mode == kToolSpotEnhance) {
        // The contrast table is worked out from the image area under the spot, so it changes with
        // the place the mouse points at.
        RECT part = ClientRectToImageRect(square, true);
        ComputeAutoContrastPalette(m_displayed, &part, table, 2, 3, 15);
      } else {
        switch (m_colorizeSpectrum) {
          case kMenuColorizeFire: BuildColorizeSpectrumFire(table); break;
          case kMenuColorizeIce: BuildColorizeSpectrumIce(table); break;
          case kMenuColorizeRedGreenBlue: BuildColorizeSpectrumRedGreenBlue(table); break;
          case kMenuColorizeGreenRedBlue: BuildColorizeSpectrumGreenRedBlue(table); break;
          default: BuildDefaultColorizeSpectrum(table); break;
        }
      }
      // The colour table changes, not the pixels: the DIB's own for GDI's
      // stretch, the table given for ours.
      std::unique_ptr<CPalette> spotPalette(CreatePaletteFromColorTable(table, 256));
      CPalette* viewerPalette = m_palette;
      // The viewer's palette is exchanged only for this drawing. If no spot palette could be made,
      // the viewer's own stays in use.
      if (spotPalette) m_palette = spotPalette.get();
      m_displayed->ApplyColorTable(256, table);
      // Points to a local array, so it must be reset before the block ends. DrawView below works
      // while the table, the palette and the DIB's colours are all switched; the lines after it
      // put them back, the palette before spotPalette is destroyed.
      m_spotTable = table;
      content.FillSolidRect(&square, 0x000000);
      DrawView(&content, &square);
      m_spotTable = nullptr;
      m_palette = viewerPalette;
      m_displayed->UpdateColorTable();
    }
    // The clip region limits this one copy to the circle. It is removed afterwards because the
    // canvas is kept for the next spot, whose background must not be clipped.
    canvas.SelectClipRgn(&circle);
    canvas.BitBlt(square.left, square.top, 2 * s, 2 * s, &content, square.left, square.top, SRCCOPY);
    canvas.SelectClipRgn(nullptr);
  }
  window.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &canvas, r.left, r.top, SRCCOPY);
}

int CKIPImageViewerControl::TrackSpotSizeMenu(int x, int y, CWnd* owner, int currentSize) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return -1;
  AppendSpotSizeItems(menu, currentSize);
  // With TPM_RETURNCMD the menu returns the item ID, which is the size itself. A dismissed menu
  // returns 0, which matches no size and ends in -1.
  UINT chosen = TrackPopupMenuCommand(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, owner ? owner->m_hWnd : m_hWnd);
  for (int size : kSpotSizes) {
    if (chosen == static_cast<UINT>(size)) return size;
  }
  return -1;
}

// One choice changes one value and keeps the other. With a current size of 100, picking x3 returns
// ID 1003 and thus (3 << 16) | 100.
int CKIPImageViewerControl::TrackSpotMagnifyMenu(int x, int y, CWnd* owner, int currentSize,
                                                 int currentMagnification) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return -1;
  AppendSpotSizeItems(menu, currentSize);
  menu.AppendMenu(MF_SEPARATOR);
  static constexpr const char* kTexts[] = {"Magnify x&2", "Magnify x&3", "Magnify x&4", "Magnify x&5"};
  for (int m = 2; m <= 5; ++m) {
    UINT flags = MF_STRING | (m == currentMagnification ? MF_CHECKED : 0);
    menu.AppendMenu(flags, kMagnifyItemBase + m, Translate(kTexts[m - 2]));
  }
  UINT chosen = TrackPopupMenuCommand(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, owner ? owner->m_hWnd : m_hWnd);
  if (chosen >= kMagnifyItemBase + 2 && chosen <= kMagnifyItemBase + 5)
    return static_cast<int>(((chosen - kMagnifyItemBase) << 16) | (currentSize & 0xFFFF));
  for (int size : kSpotSizes) {
    if (chosen == static_cast<UINT>(size)) return (currentMagnification << 16) | size;
  }
  return -1;
}

// ---- Brightness, contrast and gamma ----

void CKIPImageViewerControl::BrightnessContrastFromDrag(POINT origin, POINT point, const RECT& client,
                                                        int* brightness, int* contrast) const {
  // About 256 steps fit across the client area. With a height of 600, hs is 2, so 50 pixels upward
  // give a brightness of 25; rightward movement raises the contrast. Below 256 pixels the division
  // gives 0, which is raised to 1 to allow the divisions that follow.
  int hs = (client.bottom - client.top) / 256;
  int ws = (client.right - client.left) / 256;
  if (hs == 0) hs = 1;
  if (ws == 0) ws = 1;
  *brightness = (origin.y - point.y) / hs;
  *contrast = (point.x - origin.x) / ws;
}

void CKIPImageViewerControl::GammaFromDrag(POINT origin, POINT point, const RECT& client, double* gamma1,
                                           double* gamma2) const {
  double sw = (client.right - client.left) / 200.0;
  double sh = (client.bottom - client.top) / 200.0;
  // An empty client area would otherwise cause a division by zero.
  if (sw == 0.0) sw = 1.0;
  if (sh == 0.0) sh = 1.0;
  // Limits the distance to -100..100 and maps the two directions differently: 50 gives 3.5 and 100
  // gives 6, while -50 gives 0.51 and -100 gives 0.01, so the result stays above zero for a
  // negative distance.
  auto map = [](double g) {
    g = std::clamp(g, -100.0, 100.0);
    if (g < 0.0) return 1.01 - g / -100.0;
    if (g > 0.0) return g * 5.0 / 100.0 + 1.0;
    return 0.0;
  };
  *gamma1 = map((point.x - origin.x) / sh);
  *gamma2 = map((point.y - origin.y) / sw);
}

void CKIPImageViewerControl::ApplyBrightnessContrast(int brightness, int contrast) {
  if (!m_source) return;
  brightness = std::clamp(brightness, -128, 128);
  contrast = std::clamp(contrast, -128, 128);
  if (m_grey) {
    // Live on the palette of a copy: at most 256 entries change, no pixel.
    if (m_displayed == m_source) ShowWorkingCopy(m_source->Clone(true));
    // Checked again because the copy may not have been made; the source's own palette must not be
    // changed. The palette starts from a plain grey ramp each time, so the steps of a drag replace
    // one another and do not add up.
    if (m_displayed != m_source) {
      PaletteArray ramp = AllocatePalette(256);
      if (ramp) {
        BuildGrayRampPalette(ramp.get());
        m_displayed->SetPalette(256, std::move(ramp));
      }
      ImageBrightnessContrastByPalette(m_displayed, brightness, contrast);
    }
  } else {
    // Colour images are computed anew from m_source each time, again so that repeated calls do not
    // add up. The previous result is dropped first.
    DropWorkingCopy();
    ShowWorkingCopy(AdjustBrightnessContrast(m_source, brightness, contrast, 0xFFFFFFFF, nullptr));
  }
  // The limited values are stored and forwarded, so linked viewers receive what was applied here.
  m_brightness = brightness;
  m_contrast = contrast;
  RECT shown = GetImageClientRect();
  if (m_hWnd) RedrawWindow(&shown, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (m_linked) ForwardBrightnessContrastToLinked(brightness, contrast);
}

// The first value drives all three channels; the second is kept for GetGamma.
void CKIPImageViewerControl::ApplyGamma(double gamma1, double gamma2) {
  if (!m_source) return;
  if (m_grey) {
    if (m_displayed == m_source) ShowWorkingCopy(m_source->Clone(true));
    // As in ApplyBrightnessContrast, only a copy is changed, and it starts again from the grey
    // ramp. Gamma therefore replaces an earlier brightness or contrast setting in the display
    // instead of adding to it.
    if (m_displayed != m_source) {
      PaletteArray ramp = AllocatePalette(256);
      if (ramp) {
        BuildGrayRampPalette(ramp.get());
        m_displayed->SetPalette(256, std::move(ramp));
      }
      ImageGammaByPalette(m_displayed, gamma1, gamma1, gamma1);
    }
  } else {
    DropWorkingCopy();
    // The leading :: is needed: inside this method the plain name would find the member function,
    // not the imaging function.
    ShowWorkingCopy(::ApplyGamma(m_source, gamma1, gamma1, gamma1, 0xFFFFFFFF, nullptr));
  }
  m_gamma1 = gamma1;
  m_gamma2 = gamma2;
  RECT shown = GetImageClientRect();
  if (m_hWnd) RedrawWindow(&shown, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (m_linked) ForwardGammaToLinked(gamma1, gamma2);
}

// ---- Area and line ----

void CKIPImageViewerControl::DrawSelectedArea(CDC* dc, bool animated) {
  if (!dc || IsRectEmpty(&m_selectedArea)) return;
  RECT rect = ImageRectToClientRect(m_selectedArea);
  if (animated) m_frameBrush.DrawFrame(dc, rect);
  else DrawInvertedRectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void CKIPImageViewerControl::DrawSelectedAreaNow(bool animated) {
  if (!m_hWnd) return;
  CClientDC dc(this);
  DrawSelectedArea(&dc, animated);
}

void CKIPImageViewerControl::DrawLine(CDC* dc) {
  if (!dc || !Differ(m_lineStart, m_lineEnd)) return;
  POINT a = ImageToClientPoint(m_lineStart.x, m_lineStart.y);
  POINT b = ImageToClientPoint(m_lineEnd.x, m_lineEnd.y);
  DrawInvertedLine(dc, a.x, a.y, b.x, b.y);
}

void CKIPImageViewerControl::DrawLineNow() {
  if (!m_hWnd) return;
  CClientDC dc(this);
  DrawLine(&dc);
}

// The timer runs from EndArea until the next press with the area or line tool. Each tick moves the
// pattern on before drawing, which makes the frame appear to travel; other timers go to the base
// class.
void CKIPImageViewerControl::OnTimer(UINT_PTR id) {
  if (!m_frameTimer.IsTimerId(id)) {
    CKWPScrollWnd::OnTimer(id);
    return;
  }
  m_frameBrush.AdvancePhase();
  DrawSelectedAreaNow(true);
}
