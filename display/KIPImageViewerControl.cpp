// The viewer window itself: image ownership, zoom, the coordinate
// mappings, scrolling, painting and the message routing. The tools, the
// strips and commands, and the links live in the companion files.
#include "display/KIPImageViewerControl.h"

#include <algorithm>

#include "display/ViewerScaler.h"

#include "framework/CDC.h"
#include "imaging/GeometryOperations.h"
#include "support/NamedWindowClass.h"

// The constructor copies both shared values, so a change reaches viewers constructed later and not
// those that already exist. A value below 1 is replaced there by the default.
int SharedSpotSize = 150;
int SharedSpotMagnification = 2;

namespace {

constexpr int kDefaultSpotSize = 150;
constexpr int kDefaultSpotMagnification = 2;

}  // namespace

CKIPImageViewerControl::CKIPImageViewerControl() {
  SetCentring(TRUE);
  m_cursor = CursorForMode(kToolPan);
  m_background.SetColor(0x000000);
  m_spotSize = SharedSpotSize < 1 ? kDefaultSpotSize : SharedSpotSize;
  m_spotMagnification = SharedSpotMagnification < 1 ? kDefaultSpotMagnification : SharedSpotMagnification;
}

CKIPImageViewerControl::~CKIPImageViewerControl() {
  m_toolTip.reset();
  DestroyToolBars();
  ReleaseImages();
}

BOOL CKIPImageViewerControl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle) {
  // A second call on a live window succeeds and ignores its arguments.
  if (m_hWnd) return TRUE;
  CString className = EnsureNamedWindowClass(kClassName, kClassStyle);
  if (!CreateEx(exStyle, className, "", style, rect, parent, id)) return FALSE;
  // An image may have been set before the window existed; the scroll range can be worked out
  // against a real client area only now.
  UpdateScrollSizes();
  return TRUE;
}

BOOL CKIPImageViewerControl::DestroyWindow() {
  // The timer, the tooltip and the tool bars go while the window handle still exists; the base
  // call then destroys the window itself.
  m_frameTimer.Stop();
  m_toolTip.reset();
  DestroyToolBars();
  return CKWPScrollWnd::DestroyWindow();
}

LRESULT CKIPImageViewerControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kZoomByFactorMessage:
      return OnZoomByFactor(wParam, lParam);
    case WM_MOUSE_ENTERED:
      if (m_focusOnHover && m_hWnd && ::GetFocus() != m_hWnd) SetFocus();
      return 0;
    default:
      return CKWPScrollWnd::WindowProc(message, wParam, lParam);
  }
}

void CKIPImageViewerControl::OnBeforeScroll(int, int, const RECT*, const RECT*) { HideToolBars(kAllBars); }

void CKIPImageViewerControl::OnAfterScroll(int, int, const RECT*, const RECT*) {
  // The bars were hidden before the scroll, so they are moved to their new place first and shown
  // afterwards.
  RepositionToolBars(true);
  ShowToolBars(kAllBars);
  if (m_hWnd) Invalidate(FALSE);
  Notify(kNotifyViewChanged, WindowParam());
}

// Only stores the flag. The fit itself happens in the next OnSize; until then the flag already
// stops SetZoom from snapping and DrawView from creating the tool bars.
void CKIPImageViewerControl::SetAutoFitMode(bool on) { m_autoFit = on; }

void CKIPImageViewerControl::SetNoRedraw(bool on) {
  m_noRedraw = on;
  // Catches up on the scroll range and the repaint, which SetImage, SetZoom and ClearImage leave
  // out while CanRedraw is false.
  if (!on && m_hWnd) {
    UpdateScrollSizes();
    Invalidate(TRUE);
  }
}

void CKIPImageViewerControl::SetNotifyTarget(CWnd* owner, UINT message) {
  // The window is not owned, and Notify reads its handle through this pointer, so it must outlive
  // the viewer or be replaced by null. A null window or message 0 turns notifications off.
  m_notifyWindow = owner;
  m_notifyMessage = message;
}

// ---- Image ownership ----

void CKIPImageViewerControl::SetImage(CKIPImage* image, CPalette* palette, bool resetZoom, bool takeOwnership) {
  // What the viewer owns is deleted before the new arguments are read, so neither the image nor
  // the palette passed in may be one that the viewer still owns.
  m_frameTimer.Stop();
  ReleaseImages();
  if (image && image->GetDrawFlipped()) {
    // The viewer owns this upright copy whatever takeOwnership says; the flag decides only what
    // becomes of the image passed in.
    std::unique_ptr<CKIPImage> upright(FlipVertical(image, nullptr));
    if (upright) {
      upright->SetDrawFlipped(false);
      m_ownedSource = std::move(upright);
      m_source = m_ownedSource.get();
      m_ownsSource = true;
      // Deletes a handed-over original at the closing brace. The image pointer must not be used
      // after that, and the next test avoids it because m_source is already set.
      std::unique_ptr<CKIPImage> given(takeOwnership ? image : nullptr);  // not needed any more
    }
  }
  if (!m_source && image) {
    // Also when no upright copy could be made: the image is shown as it is.
    m_source = image;
    m_ownsSource = takeOwnership;
    if (takeOwnership) m_ownedSource.reset(image);
  }
  // Source and displayed image are the same object until ShowWorkingCopy puts an adjusted copy in
  // front.
  m_displayed = m_source;
  m_grey = m_source && m_source->IsGrayPalette();
  m_palette = palette;
  // Only a palette handed over is deleted: the upright copy of an image the
  // caller keeps does not make the caller's palette the viewer's.
  if (takeOwnership && palette) m_ownedPalette.reset(palette);
  if (resetZoom) m_zoom = 1.0;
  // Has to follow the new m_displayed and m_zoom, since the scroll range is calculated from both.
  if (CanRedraw()) {
    UpdateScrollSizes();
    Invalidate(TRUE);
  }
  // Adjustments and marks refer to the previous image, so they are dropped even when the zoom is
  // kept.
  m_brightness = m_contrast = 0;
  m_gamma1 = m_gamma2 = 0.0;
  m_selectedArea = RECT{0, 0, 0, 0};
  m_lineStart = m_lineEnd = POINT{0, 0};
}

// The comparison with the owned pointer matters: resetting to the palette already held would
// delete it while it stays in use. Passing null deletes an owned palette, and a later palette then
// belongs to its caller.
void CKIPImageViewerControl::SetPalette(CPalette* palette) {
  // The pointer changes, not who owns it: an owned palette's successor is
  // owned in its place.
  if (m_ownedPalette && m_ownedPalette.get() != palette) m_ownedPalette.reset(palette);
  m_palette = palette;
  InvalidateIfRedrawing(true);
}

// Goes further than SetImage: it also returns to the pan tool, resets the overlay and posts a view
// change. With no image left, UpdateScrollSizes sets an empty scroll range.
void CKIPImageViewerControl::ClearImage() {
  m_frameTimer.Stop();
  SetTool(kToolPan, true);
  ReleaseImages();
  m_zoom = 1.0;
  m_selectedArea = RECT{0, 0, 0, 0};
  m_lineStart = m_lineEnd = POINT{0, 0};
  m_brightness = m_contrast = 0;
  m_gamma1 = m_gamma2 = 0.0;
  m_overlayShown = false;
  m_overlay.Reset();
  Notify(kNotifyViewChanged, WindowParam());
  if (CanRedraw()) {
    UpdateScrollSizes();
    Invalidate(TRUE);
  }
}

bool CKIPImageViewerControl::ClearImageIfCurrent(const CKIPImage* image) {
  if (!IsCurrentImage(image)) return false;
  ClearImage();
  return true;
}

// Images and palettes that the viewer does not own are merely forgotten. The raw pointers must be
// cleared together with the owners, because they may point at what was just deleted. Zoom,
// selection and adjustments are left to the caller.
void CKIPImageViewerControl::ReleaseImages() {
  m_workingCopy.reset();
  m_ownedSource.reset();
  m_ownedPalette.reset();
  m_displayed = m_source = nullptr;
  m_palette = nullptr;
  m_ownsSource = false;
  m_grey = false;
}

// Takes ownership of the copy and deletes the previous one; null changes nothing. The source stays
// untouched so that DropWorkingCopy can return to it. Neither method repaints or updates the
// scroll range, so that is up to the caller.
void CKIPImageViewerControl::ShowWorkingCopy(CKIPImage* copy) {
  std::unique_ptr<CKIPImage> owned(copy);
  if (!owned) return;
  m_workingCopy = std::move(owned);
  m_displayed = m_workingCopy.get();
}

void CKIPImageViewerControl::DropWorkingCopy() {
  m_workingCopy.reset();
  m_displayed = m_source;
}

void CKIPImageViewerControl::RestoreSourceIfAsked() {
  if (m_restoreSource && m_displayed != m_source) DropWorkingCopy();
}

CKIPImage* CKIPImageViewerControl::CopyVisibleImage() {
  if (!m_hWnd || !m_source || !m_displayed) return nullptr;
  // The part is taken from the displayed image, so a working copy's changes are included. Clamping
  // keeps the rectangle inside the image, with right and bottom as the last pixels.
  RECT visible = GetVisibleImageRect(ClientRect(), true);
  return CropImage(m_displayed, visible.left, visible.top, visible.right, visible.bottom, nullptr);
}

// ---- Zoom ----

void CKIPImageViewerControl::SetZoom(double zoom, bool snap) {
  if (!m_displayed) return;
  // Auto fit needs the exact factor, so it overrides the request to snap. Otherwise 1.3 would
  // become about 1.6.
  if (snap && !m_autoFit) zoom = ImageViewerZoomSnap(zoom);
  // The ladder runs from 0.0625 to 16 and lies inside these limits, so only an unsnapped zoom can
  // be changed here.
  m_zoom = std::clamp(zoom, kImageViewerMinZoom, kImageViewerMaxZoom);
  if (CanRedraw()) {
    UpdateScrollSizes();
    Invalidate(FALSE);
  }
  Notify(kNotifyViewChanged, WindowParam());
}

// Fitted to the client area the window has without its scroll bars, which
// go once the image fits.
void CKIPImageViewerControl::ZoomToFit() {
  if (!m_displayed || !m_hWnd) return;
  CSize client, bars;
  GetTrueClientSize(&client, &bars);
  if (client.cx <= 0 || client.cy <= 0 || m_displayed->GetWidth() == 0 || m_displayed->GetHeight() == 0) return;
  // The smaller ratio makes both sides fit: a 2000 x 1000 image in an 800 x 600 client gets
  // min(0.4, 0.6) = 0.4 and shows as 800 x 400. Snapping would raise that to about 0.47 and the
  // image would no longer fit, hence the false below.
  double zoom = std::min(static_cast<double>(client.cx) / m_displayed->GetWidth(),
                         static_cast<double>(client.cy) / m_displayed->GetHeight());
  SetZoom(zoom, false);
  if (m_linked) ForwardZoomToFitToLinked();
}

void CKIPImageViewerControl::ZoomToFitIfLarger() {
  if (!m_displayed || !m_hWnd) return;
  CSize client, bars;
  GetTrueClientSize(&client, &bars);
  if (client.cx <= 0 || client.cy <= 0) return;
  // An image that fits on both axes is shown at 1:1 and not enlarged; one that is too large on
  // either axis is fitted.
  if (static_cast<LONG>(m_displayed->GetWidth()) <= client.cx &&
      static_cast<LONG>(m_displayed->GetHeight()) <= client.cy) {
    SetZoom(1.0, true);
  } else {
    // The linked viewers follow this call, not the fit inside it.
    bool linked = m_linked;
    m_linked = false;
    ZoomToFit();
    m_linked = linked;
  }
  if (m_linked) ForwardZoomToFitIfLargerToLinked();
}

void CKIPImageViewerControl::ZoomActualSize() {
  SetZoom(1.0, true);
  if (m_linked) ForwardZoomActualSizeToLinked();
}

bool CKIPImageViewerControl::UpdateScrollSizes() {
  CSize total(0, 0);
  if (m_displayed) {
    // The fraction is cut off: 333 pixels at zoom 1.5 give 499, not 500.
    total.cx = static_cast<LONG>(m_displayed->GetWidth() * m_zoom);
    total.cy = static_cast<LONG>(m_displayed->GetHeight() * m_zoom);
  }
  SetScrollSizes(total);
  // Read after SetScrollSizes, since scroll bars that appear or vanish change the client area the
  // image is compared with.
  CRect client = ClientRect();
  m_imageFits = total.cx <= client.Width() && total.cy <= client.Height();
  return m_imageFits;
}

// ---- Mappings ----

ImageViewMapping CKIPImageViewerControl::Mapping() const {
  // A snapshot of size, zoom and scroll. Conversions that belong together should share one, as
  // ClientRectToImageRect does. Without an image the size stays 0, and the client-to-image
  // conversions then return zeros.
  ImageViewMapping mapping;
  if (m_displayed) {
    mapping.imageWidth = static_cast<int>(m_displayed->GetWidth());
    mapping.imageHeight = static_cast<int>(m_displayed->GetHeight());
  }
  mapping.zoom = m_zoom;
  mapping.scroll = m_hWnd ? GetDeviceScrollPosition() : POINT{0, 0};
  return mapping;
}

POINT CKIPImageViewerControl::GetScrollOrigin() const {
  POINT s = m_hWnd ? GetDeviceScrollPosition() : POINT{0, 0};
  // The sign is turned so that the result is where the image's top left corner lies in the client:
  // scroll (30, -20) gives (-30, 20).
  return POINT{-s.x, -s.y};
}

POINT CKIPImageViewerControl::GetViewCentre() const {
  CRect client = ClientRect();
  if (client.IsRectEmpty()) return POINT{0, 0};
  // Not clamped, so the centre can lie outside a small or scrolled image; the 0.5 rounds to the
  // nearest pixel for positive positions.
  return ClientToImagePoint((client.left + client.right) / 2, (client.top + client.bottom) / 2, false, 0.5);
}

void CKIPImageViewerControl::CentreOnImagePoint(POINT point) {
  if (!m_hWnd) return;
  POINT before = GetDeviceScrollPosition();
  CenterOnPoint(static_cast<int>(point.x * m_zoom), static_cast<int>(point.y * m_zoom));
  RepositionToolBars(true);
  POINT after = GetDeviceScrollPosition();
  // The scroll position may stay the same, for example when the view is already there; a repaint
  // is then not needed.
  if ((before.x != after.x || before.y != after.y) && !m_noRedraw) Invalidate(FALSE);
}

POINT CKIPImageViewerControl::ClientToImagePoint(int x, int y, bool clamp, double addend) const {
  return Mapping().ClientToImage(x, y, clamp, addend);
}

RECT CKIPImageViewerControl::GetVisibleImageRect(RECT client, bool clamp) const {
  return Mapping().VisibleImageRect(client, clamp);
}

// Rounds both corners and adds no margin, unlike GetVisibleImageRect. At zoom 2 without scroll,
// client x 5 becomes 2.5 + 0.5 = 3.
RECT CKIPImageViewerControl::ClientRectToImageRect(RECT client, bool clamp) const {
  ImageViewMapping mapping = Mapping();
  POINT a = mapping.ClientToImage(client.left, client.top, clamp, 0.5);
  POINT b = mapping.ClientToImage(client.right, client.bottom, clamp, 0.5);
  return RECT{a.x, a.y, b.x, b.y};
}

POINT CKIPImageViewerControl::ImageToClientPoint(int x, int y) const { return Mapping().ImageToClient(x, y); }

RECT CKIPImageViewerControl::ImageRectToClientRect(RECT imageRect) const {
  return Mapping().ImageRectToClient(imageRect);
}

// The client result is derived from the widened image part and can be larger than the rectangle
// passed in. At zoom 2 without scroll, client 0 to 100 gives pixels 0 to 60 of a large enough
// image, and these cover client 0 to 122. This keeps the edges of a stretch on whole image pixels.
void CKIPImageViewerControl::ClipClientRectToImage(RECT rect, RECT* outClient, RECT* outImage) const {
  ImageViewMapping mapping = Mapping();
  RECT image = mapping.VisibleImageRect(rect, true);
  if (outImage) *outImage = image;
  if (outClient) *outClient = mapping.InclusiveImageRectToClient(image);
}

RECT CKIPImageViewerControl::GetImageClientRect() const {
  if (!m_displayed) return RECT{0, 0, 0, 0};
  return ImageRectToClientRect(
      RECT{0, 0, static_cast<LONG>(m_displayed->GetWidth()), static_cast<LONG>(m_displayed->GetHeight())});
}

RECT CKIPImageViewerControl::GetImageScreenRect() const {
  RECT rect = GetImageClientRect();
  if (IsRectEmpty(&rect) || !m_hWnd) return RECT{0, 0, 0, 0};
  ClientToScreen(&rect);
  return rect;
}

void CKIPImageViewerControl::RedrawImageRect(RECT imageRect) {
  if (!m_hWnd) return;
  RECT client = ImageRectToClientRect(imageRect);
  // RDW_UPDATENOW has the area painted before this returns, without waiting for the message loop.
  RedrawWindow(&client, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Accepts corners in any order, as a drag can give them: (50, 40, 10, 60) becomes (10, 40, 50,
// 60).
void CKIPImageViewerControl::RedrawImageRectNormalized(int left, int top, int right, int bottom) {
  RedrawImageRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
}

bool CKIPImageViewerControl::IsScreenPointOutside(POINT screen) const {
  if (!m_hWnd) return true;
  POINT p = screen;
  ScreenToClient(&p);
  CRect client = ClientRect();
  // PtInRect leaves out the right and bottom edges, so a point exactly on them counts as outside.
  return !PtInRect(&client, p);
}

bool CKIPImageViewerControl::IsScreenPointInWindow(POINT screen, CWnd* window) const {
  if (!window || !window->m_hWnd || !::IsWindow(window->m_hWnd)) return false;
  RECT rect;
  window->GetWindowRect(&rect);
  return PtInRect(&rect, screen) != 0;
}

// ---- Overlay and adjustments ----

void CKIPImageViewerControl::SetOverlay(bool show, COLORREF colour, const char* topLeftText) {
  m_overlayShown = show;
  m_overlay.m_textColor = colour;
  // Null keeps the present text here, whereas SetOverlayText takes null as a request to clear it.
  if (topLeftText) m_overlay.m_texts[CKCTRLPTextOverlay::kTopLeft] = topLeftText;
  InvalidateIfRedrawing(true);
}

void CKIPImageViewerControl::SetOverlayText(const char* text) {
  m_overlay.m_texts[CKCTRLPTextOverlay::kTopLeft] = text ? text : "";
  InvalidateIfRedrawing(true);
}

void CKIPImageViewerControl::SetOverlayText2(const char* text) {
  m_overlay.m_texts[CKCTRLPTextOverlay::kBottomLeft] = text ? text : "";
  InvalidateIfRedrawing(true);
}

void CKIPImageViewerControl::SetOverlayText3(const char* text) {
  m_overlay.m_texts[CKCTRLPTextOverlay::kTopRight] = text ? text : "";
  InvalidateIfRedrawing(true);
}

// The result tells whether either value differs from 0, so a caller may pass null for both and
// just ask that.
bool CKIPImageViewerControl::GetBrightnessContrast(int* brightness, int* contrast) const {
  if (brightness) *brightness = m_brightness;
  if (contrast) *contrast = m_contrast;
  return m_brightness != 0 || m_contrast != 0;
}

bool CKIPImageViewerControl::GetGamma(double* gamma1, double* gamma2) const {
  if (gamma1) *gamma1 = m_gamma1;
  if (gamma2) *gamma2 = m_gamma2;
  return m_gamma1 != 0.0 || m_gamma2 != 0.0;
}

void CKIPImageViewerControl::GetLinePoints(POINT* start, POINT* end) const {
  if (start) *start = m_lineStart;
  if (end) *end = m_lineEnd;
}

// ---- Painting ----

void CKIPImageViewerControl::OnPaint() {
  // Must be constructed even when nothing is drawn: it validates the update region, and without
  // that Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  RECT clip;
  int kind = paint.GetClipBox(&clip);
  if (kind == NULLREGION || kind == ERROR || IsRectEmpty(&clip)) return;
  CRect client = ClientRect();
  // The canvas is prepared at the full client size, so client coordinates hold in it unchanged and
  // the copy below uses the same position for source and target. Background and image reach the
  // screen in one step.
  if (!m_canvas.Prepare(paint, client.Size())) return;
  PaintBackgroundAround(&m_canvas.dc, clip);
  DrawView(&m_canvas.dc, &clip);
  paint.BitBlt(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, &m_canvas.dc, clip.left,
               clip.top, SRCCOPY);
  Notify(kNotifyPainted, WindowParam());
  for (CKCTRLPSliderCtrl* slider : {m_slider1.get(), m_slider2.get()}) {
    if (slider && slider->m_hWnd) ::InvalidateRect(slider->m_hWnd, nullptr, FALSE);
  }
}

// Only where the image leaves the clip rectangle uncovered: at 1:1 and
// above a paint fills no background at all.
void CKIPImageViewerControl::PaintBackgroundAround(CDC* dc, const RECT& clip) {
  RECT image = m_displayed ? GetImageClientRect() : RECT{0, 0, 0, 0};
  RECT covered;
  // Without an image the rectangle is empty, the intersection fails and the whole clip is filled.
  if (!IntersectRect(&covered, &image, &clip)) {
    m_background.Paint(this, dc, clip);
    return;
  }
  // The side bands span just the covered height, so no area is filled twice. With clip (0, 0, 100,
  // 100) and image (20, 30, 80, 70), the bands are (0, 0, 100, 30), (0, 70, 100, 100), (0, 30, 20,
  // 70) and (80, 30, 100, 70).
  const RECT bands[] = {{clip.left, clip.top, clip.right, covered.top},
                        {clip.left, covered.bottom, clip.right, clip.bottom},
                        {clip.left, covered.top, covered.left, covered.bottom},
                        {covered.right, covered.top, clip.right, covered.bottom}};
  for (const RECT& band : bands) {
    if (!IsRectEmpty(&band)) m_background.Paint(this, dc, band);
  }
}

void CKIPImageViewerControl::DrawView(CDC* dc, const RECT* clip) {
  if (!dc || !dc->GetSafeHdc() || m_noRedraw) return;
  if (clip && IsRectEmpty(clip)) return;
  CRect client = ClientRect();
  if (!m_displayed) {
    // An empty viewer is marked by two diagonals across the client area.
    CDCSelection pen(*dc, ::GetStockObject(BLACK_PEN));
    dc->MoveTo(0, 0);
    dc->LineTo(client.right, client.bottom);
    dc->MoveTo(0, client.bottom);
    dc->LineTo(client.right, 0);
  } else {
    // The bars are made on demand by the first draw that has an image; a null m_slider2 is taken
    // as the sign that they are still missing.
    if (m_toolBarsEnabled && !m_autoFit && !m_slider2) CreateToolBars();
    RECT target = clip ? *clip : static_cast<RECT>(client);
    RECT outClient, outImage;
    ClipClientRectToImage(target, &outClient, &outImage);
    // Both edges are inclusive, so equal values mean one pixel and only a smaller right or bottom
    // means nothing to draw.
    if (outImage.right < outImage.left || outImage.bottom < outImage.top) return;
    StretchPart(dc, outImage, outClient, target);
    // The overlay is left out for as long as a left-button drag is under way.
    if (m_leftDrag) return;
  }
  if (m_overlayShown) m_overlay.Draw(this, dc);
}

void CKIPImageViewerControl::StretchPart(CDC* dc, const RECT& imagePart, const RECT& target, const RECT& clip) {
  // The direct route writes into a canvas's own pixel memory, so it needs a DC that belongs to one
  // of the three canvases and no palette device. If it is ruled out or StretchImageToCanvas
  // returns false, GDI does the stretch below.
  const ViewerCanvas* canvas = m_canvas.Holds(dc)       ? &m_canvas
                               : m_spotCanvas.Holds(dc)  ? &m_spotCanvas
                               : m_spotContent.Holds(dc) ? &m_spotContent
                                                         : nullptr;
  bool paletteDisplay = m_palette && m_palette->m_hObject && (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE);
  if (canvas && !paletteDisplay &&
      StretchImageToCanvas(*m_displayed, imagePart, target, clip, canvas->Bits(), canvas->Stride(), canvas->Size(),
                           m_spotTable))
    return;
  HPALETTE previous = nullptr;
  if (m_palette && m_palette->m_hObject) {
    previous = ::SelectPalette(*dc, static_cast<HPALETTE>(m_palette->m_hObject), FALSE);
    dc->RealizePalette();
  }
  dc->SetStretchBltMode(HALFTONE);
  // Windows requires the brush origin to be set again after HALFTONE is selected, or the brush
  // pattern can be misaligned.
  dc->SetBrushOrg(0, 0);
  // The image part includes its last pixel, so its width and height need the added 1; the target's
  // edges are already exclusive.
  m_displayed->StretchBltTo(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
                            imagePart.left, imagePart.top, imagePart.right - imagePart.left + 1,
                            imagePart.bottom - imagePart.top + 1);
  // Puts the earlier palette back, so the viewer's palette does not stay selected in a DC that may
  // outlive it.
  if (previous) ::SelectPalette(*dc, previous, FALSE);
}

// ---- Size and move ----

void CKIPImageViewerControl::OnSize(UINT type, int cx, int cy) {
  // When type, width and height are all 0, the base handling and the fit are skipped, but the bars
  // are still placed and a repaint is requested.
  if (type || cx || cy) {
    CKWPScrollWnd::OnSize(type, cx, cy);
    CRect client = ClientRect();
    // The scaled image size is unchanged but the client is not, so the fit is tested again before
    // auto fit may choose a new zoom.
    m_imageFits = m_totalSize.cx <= client.Width() && m_totalSize.cy <= client.Height();
    if (m_autoFit) ZoomToFit();
  }
  RepositionToolBars(true);
  if (m_hWnd) Invalidate(FALSE);
}

void CKIPImageViewerControl::OnMove(int x, int y) {
  CKWPScrollWnd::OnMove(x, y);
  RepositionToolBars(true);
  if (m_hWnd) Invalidate(FALSE);
}

// ---- Helpers ----

void CKIPImageViewerControl::Notify(WPARAM code, LPARAM lParam) {
  // The message is posted, not sent: the receiver handles it after the current call has gone on,
  // and by then the viewer's state may have changed again.
  if (!m_notifyWindow || !m_notifyWindow->m_hWnd || !m_notifyMessage) return;
  ::PostMessageA(m_notifyWindow->m_hWnd, m_notifyMessage, code, lParam);
}

void CKIPImageViewerControl::InvalidateIfRedrawing(bool erase) {
  if (CanRedraw()) Invalidate(erase ? TRUE : FALSE);
}

CRect CKIPImageViewerControl::ClientRect() const {
  // Without a window the result is an empty rectangle, which callers such as GetViewCentre test
  // for.
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  return client;
}
