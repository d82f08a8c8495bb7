/*
 * Turns mouse and key input into selection, tile edits and image moves, and shows the result
 * through the drawer. A button press records the tile, the points and a drag mode; moves act on
 * that mode, and the release or a lost capture ends it. Layout and tracker hold the data, while
 * the drawer holds entries that point into the layout's tiles, so entries are dropped before tiles
 * are deleted and RecalcLayout follows. Repaints are immediate and go through a memory bitmap. The
 * owner hears of results by posted messages, except for the drag-start question, which waits for
 * its answer.
 */
#include "display/KLPLayoutView.h"

#include <commctrl.h>

#include <algorithm>

#include "display/KLPLayout.h"
#include "display/KLPLayoutImageTracker.h"
#include "support/NamedWindowClass.h"
#include "support/ScopedLock.h"
#include "support/ToolTipPlacement.h"

namespace {

constexpr char kClassName[] = "KLPLayoutView";
// Longer tip text is cut to this many characters in UpdateToolTip before it reaches the tip
// control.
constexpr int kMaxToolTipText = 2023;
// In pixels. Setting a maximum width is also what makes the tip control honour line breaks in its
// text.
constexpr int kMaxToolTipWidth = 600;

// The high bit of GetKeyState tells that the key is down; the low bit is the toggle state and is
// masked out.
bool IsKeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

CKLPLayoutView::CKLPLayoutView() {
  m_background.m_mode = CKSPBackground::kModeColor;
  m_background.SetColor(0);
}

CKLPLayoutView::~CKLPLayoutView() {
  // The drag image is ended first, since it is shown on the screen and not just in this window.
  EndDragImage();
  DestroyToolTip();
  m_dropTarget.RemoveAll();
}

BOOL CKLPLayoutView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Without CS_DBLCLKS the window would get no double-click messages, and OnLButtonDblClk would
  // not run.
  EnsureNamedWindowClass(kClassName, CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  if (!CWnd::Create(kClassName, "", style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
  // A layout, tracker or margins set before the window existed were stored without being laid out,
  // because RecalcLayout returns early without a window. This call catches up.
  RecalcLayout();
  return TRUE;
}

BOOL CKLPLayoutView::DestroyWindow() {
  // The tip is a popup owned by this window and would be destroyed along with it, leaving a stale
  // handle in m_toolTip. Destroying it here also resets the handle.
  DestroyToolTip();
  return CWnd::DestroyWindow();
}

void CKLPLayoutView::EnableView(bool enable) {
  EnableWindow(enable ? TRUE : FALSE);
  Repaint(false);
}

// Setters ---------------------------------------------------------------------

void CKLPLayoutView::SetLayout(CKLPLayout* layout, bool owns) {
  // The drawer lets go of the old layout before anything else changes. The old one, if owned,
  // lives in a local until this method returns, so it outlasts the repaint at the end.
  m_drawer.SetLayout(nullptr);
  std::unique_ptr<CKLPLayout> previous = std::move(m_ownedLayout);
  // Setting the owned layout again must not delete it. Ownership is released here and taken back
  // below if owns is set; otherwise it passes to the caller.
  if (previous.get() == layout) (void)previous.release();  // the same layout stays
  m_layout = layout;
  if (owns) m_ownedLayout.reset(layout);
  // A null layout leaves the previous background colour in place.
  if (m_layout) m_background.SetColor(m_layout->m_backgroundColor);
  m_drawer.SetLayout(m_layout);
  // The pressed tile may belong to the old layout, so the pointer must not survive the change.
  m_pressedTile = nullptr;
  RecalcLayout();
}

void CKLPLayoutView::SetImageTracker(CKLPLayoutImageTracker* tracker, bool owns) {
  m_drawer.SetImageTracker(nullptr);
  std::unique_ptr<CKLPLayoutImageTracker> previous = std::move(m_ownedTracker);
  // As with the layout, the tracker that is being set again must not be deleted when the local
  // goes out of scope.
  if (previous.get() == tracker) (void)previous.release();
  m_tracker = tracker;
  if (owns) m_ownedTracker.reset(tracker);
  m_drawer.SetImageTracker(m_tracker);
  RecalcLayout();
}

void CKLPLayoutView::SetMargins(int left, int top, int right, int bottom) {
  m_marginLeft = left;
  m_marginTop = top;
  m_marginRight = right;
  m_marginBottom = bottom;
  RecalcLayout();
}

void CKLPLayoutView::SetTeethSet(const TeethSet& set) {
  m_drawer.SetTeethSet(set);
  Repaint(true);
}

void CKLPLayoutView::SetTeethSpecies(std::uint32_t chartType) {
  m_drawer.SetTeethSpecies(chartType);
  Repaint(true);
}

void CKLPLayoutView::SetEditable(bool editable) {
  m_editable = editable ? 1 : 0;
  Repaint(true);
}

void CKLPLayoutView::SetKeepSelection(bool keep) {
  m_keepSelection = keep ? 1 : 0;
  // Keeping a selection needs one to start from, so the first tile is selected if none is. This
  // posts no selection notification.
  if (keep && m_layout && m_layout->GetTileCount() > 0 && m_layout->CountSelected() == 0) {
    m_layout->SelectTile(0, true);
    Repaint(true);
  }
}

// Layout and painting ---------------------------------------------------------

void CKLPLayoutView::RecalcLayout() {
  // The cached badge answer depends on where the tiles are, so it is dropped even when there is no
  // window yet to lay out.
  m_badgeCacheValid = false;
  if (!m_hWnd) return;
  m_drawer.LayoutInWindow(this, m_marginLeft, m_marginTop, m_marginRight, m_marginBottom);
  Repaint(false);
}

void CKLPLayoutView::RedrawTile(const CKLPLayoutTile* tile) {
  m_badgeCacheValid = false;
  m_drawer.RedrawTile(this, tile);
}

void CKLPLayoutView::RedrawSelectedTiles() {
  m_badgeCacheValid = false;
  m_drawer.RedrawSelectedTiles(this);
}

void CKLPLayoutView::RefreshTile(const CKLPLayoutTile* tile) {
  m_badgeCacheValid = false;
  m_drawer.RefreshTile(this, tile);
}

void CKLPLayoutView::RefreshSelectedTiles() {
  m_badgeCacheValid = false;
  m_drawer.RefreshSelectedTiles(this);
}

void CKLPLayoutView::Repaint(bool erase) {
  m_badgeCacheValid = false;
  // RDW_UPDATENOW paints before this returns, so the layout and the drawer must be consistent at
  // the time of the call.
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | (erase ? RDW_ERASE : 0));
}

void CKLPLayoutView::OnPaint() {
  // Constructed before the early returns, because it is what validates the update region; without
  // it Windows would keep sending paint messages.
  CPaintDC paint(this);
  m_badgeCacheValid = false;
  RECT box{};
  const int region = paint.GetClipBox(&box);
  if (region == NULLREGION || region == ERROR || IsRectEmpty(&box)) return;
  RECT client{};
  GetClientRect(&client);
  CDC memory;
  CBitmap bitmap;
  // The bitmap covers the whole client area, not just the clip box, so that background and tiles
  // can be drawn at their normal client coordinates and copied from the same position.
  if (!memory.CreateCompatibleDC(&paint) ||
      !bitmap.CreateCompatibleBitmap(&paint, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1)))
    return;
  CDCSelection selection(memory, bitmap);
  {
    // Held while background and tiles are drawn into memory; the copy to the screen happens after
    // it is released.
    CKSPScopedLock lock(&m_paintLock);
    m_background.Paint(this, &memory, box);
    m_drawer.DrawAll(&memory, box);
  }
  paint.BitBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, &memory, box.left, box.top, SRCCOPY);
}

BOOL CKLPLayoutView::OnEraseBkgnd(CDC*) {
  // Nothing is erased here, because OnPaint draws the background itself and erasing first would
  // flicker. Passing FALSE avoids asking for yet another erase.
  InvalidateRect(nullptr, FALSE);
  return TRUE;
}

void CKLPLayoutView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CKLPLayoutView::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  RecalcLayout();
}

void CKLPLayoutView::OnEnable(BOOL enable) {
  CWnd::OnEnable(enable);
  Repaint(false);
}

void CKLPLayoutView::OnSysColorChange() {
  CWnd::OnSysColorChange();
  Repaint(false);
}

void CKLPLayoutView::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  if (status != 0 && status != 6) Repaint(false);
}

// Notifications ---------------------------------------------------------------

void CKLPLayoutView::Notify(const NotifyPair& pair, LPARAM value) const {
  // Posted, not sent: the owner handles it after the view has finished its own work. A tile passed
  // as the value must therefore still exist by then.
  if (pair.message != 0 && m_hWnd) ::PostMessageA(GetParent(), pair.message, pair.code, value);
}

bool CKLPLayoutView::AskDragStart() const {
  // With no query set, a drag may start without asking. Otherwise the message is sent and not
  // posted, since the drag needs the owner's answer at once.
  if (m_dragStartQuery.message == 0) return true;
  return ::SendMessageA(GetParent(), m_dragStartQuery.message, m_dragStartQuery.code,
                        reinterpret_cast<LPARAM>(m_pressedTile)) != 0;
}

// Mouse -----------------------------------------------------------------------

void CKLPLayoutView::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  // One press at a time: both buttons share the pressed tile, the points and the drag mode, so the
  // second button is ignored while the first is held.
  if (!m_layout || m_inputLocked || m_rightPressed) return;
  m_leftPressed = 1;
  BeginPress(point);
  int handle = 0;
  // A view that is not editable treats the press as a click, which may later become an image drag.
  // An editable one tests corner, then selected tile, then other tiles, then empty space, so a
  // corner wins over the tile body it may lie on.
  if (!m_editable)
    m_dragMode = m_pressedTile ? kDragClick : kDragClickOnEmptySpace;
  else if (m_drawer.HitSelectedCorner(point.x, point.y, &handle)) {
    m_dragMode = kDragResize;
    m_cornerHandle = handle;
  } else if (m_drawer.HitSelectedTile(point.x, point.y))
    m_dragMode = kDragMove;
  else
    m_dragMode = m_pressedTile ? kDragSelectOnRelease : kDragRubberBand;
}

void CKLPLayoutView::BeginPress(CPoint point) {
  m_pressedTile = m_drawer.TileAtPoint(point.x, point.y);
  m_pressPoint = m_lastPoint = point;
  // Moves and resizes are measured from this snapped position, while clicks and the rubber band
  // use the raw one.
  m_snappedPoint = m_drawer.SnapPixelPoint(point.x, point.y);
  // Capture keeps moves and the release coming when the pointer leaves the window, which dragging
  // to a drop window depends on. The focus lets the keys follow the click.
  SetCapture();
  SetFocus();
}

void CKLPLayoutView::OnMouseMove(UINT flags, CPoint point) {
  // Runs before the early return, so entering and leaving are tracked even while input is locked.
  m_mouseLeave.OnMouseMove(this, flags, point.x, point.y);
  if (!m_layout || m_inputLocked) {
    UpdateToolTip(point);
    return;
  }
  if (m_leftPressed) {
    switch (m_dragMode) {
      case kDragResize:
      case kDragMove:
        MoveOrResizeBy(m_drawer.SnapPixelPoint(point.x, point.y));
        break;
      case kDragRubberBand:
        TrackRubberBand(point);
        break;
      case kDragClick:
        MaybeStartImageDrag(point);
        break;
      case kDragImage: {
        POINT screen = point;
        ClientToScreen(&screen);
        // The image list is missing when none could be made; the drag then goes on without a
        // picture.
        if (m_dragImages) CImageList::DragMove(screen);
        break;
      }
      default:
        break;
    }
  } else if (m_rightPressed) {
    if (m_dragMode == kDragMove) MoveOrResizeBy(m_drawer.SnapPixelPoint(point.x, point.y));
  } else {
    UpdateToolTip(point);
  }
}

void CKLPLayoutView::OnLButtonUp(UINT flags, CPoint point) {
  if (!m_leftPressed) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once. OnCaptureChanged then
  // sees no press and does not cancel the one being completed here.
  m_leftPressed = 0;
  ReleaseCapture();
  const int mode = std::exchange(m_dragMode, kDragNone);
  switch (mode) {
    case kDragResize:
    case kDragMove:
      // MoveOrResizeBy reads the mode to choose between moving and resizing, so the mode just
      // cleared is put back for this last step.
      m_dragMode = mode;
      MoveOrResizeBy(m_drawer.SnapPixelPoint(point.x, point.y));
      m_dragMode = kDragNone;
      RecalcLayout();
      break;
    case kDragSelectOnRelease:
      SelectOnRelease(flags);
      break;
    case kDragRubberBand:
      SelectInRubberBand(flags, point);
      break;
    case kDragClick:
      TileClick(m_pressedTile, m_pressPoint, point);
      break;
    case kDragClickOnEmptySpace:
      TileClick(nullptr, m_pressPoint, point);
      break;
    case kDragImage:
      Drop(point);
      break;
    default:
      break;
  }
}

void CKLPLayoutView::OnLButtonDblClk(UINT flags, CPoint point) {
  (void)flags;
  if (!m_layout || m_inputLocked) return;
  // The second press of a double-click arrives as this message instead of a button-down. With the
  // flag clear, the release that follows is ignored and does not act as another click.
  m_leftPressed = 0;
  CKLPLayoutDrawerTileEntry* entry = nullptr;
  CKLPLayoutTile* tile = m_drawer.TileAtPoint(point.x, point.y, &entry);
  if (!tile || !entry) return;
  const LPARAM value = reinterpret_cast<LPARAM>(tile);
  if (entry->PointInImageArea(point.x, point.y))
    Notify(m_imageAreaDoubleClick, value);
  else if (entry->PointInLabelArea(point.x, point.y))
    Notify(m_labelAreaDoubleClick, value);
}

void CKLPLayoutView::OnRButtonDown(UINT flags, CPoint point) {
  (void)flags;
  if (!m_layout || m_inputLocked || m_leftPressed) return;
  m_rightPressed = 1;
  BeginPress(point);
  m_dragMode = kDragNone;
  if (!m_pressedTile) return;
  // Selecting comes before the hit test below, which looks for selected tiles; a tile not yet
  // selected could otherwise not be moved with this same press.
  m_layout->SelectTile(m_pressedTile, true);
  Notify(m_selectionChanged, reinterpret_cast<LPARAM>(m_pressedTile));
  // Moving with the right button has its own switch and works even when the view is not editable.
  if (m_allowTileMove && m_drawer.HitSelectedTile(point.x, point.y)) m_dragMode = kDragMove;
  Repaint(true);
}

void CKLPLayoutView::OnRButtonUp(UINT flags, CPoint point) {
  (void)flags;
  if (!m_rightPressed) return;
  // Cleared before ReleaseCapture for the same reason as in OnLButtonUp.
  m_rightPressed = 0;
  ReleaseCapture();
  if (m_dragMode == kDragMove) {
    MoveOrResizeBy(m_drawer.SnapPixelPoint(point.x, point.y));
    RecalcLayout();
  }
  m_dragMode = kDragNone;
}

// Losing the capture mid-press (another window took it) ends the press, so
// that no drag image is left on the screen.
void CKLPLayoutView::OnCaptureChanged(HWND capturing) {
  CWnd::OnCaptureChanged(capturing);
  if (capturing == m_hWnd || (!m_leftPressed && !m_rightPressed)) return;
  // The band is erased while the press and last points still describe what is on the screen.
  if (m_dragMode == kDragRubberBand) EraseRubberBand();
  EndDragImage();
  m_leftPressed = m_rightPressed = 0;
  m_dragMode = kDragNone;
  RecalcLayout();
}

void CKLPLayoutView::MoveOrResizeBy(POINT snapped) {
  // The step is taken from the last snapped point, not from the press. From (40,20) to (50,20)
  // gives dx 10 and dy 0; a pointer that stays on the same snapped point changes nothing.
  const int dx = snapped.x - m_snappedPoint.x, dy = snapped.y - m_snappedPoint.y;
  if (dx == 0 && dy == 0) return;
  if (m_dragMode == kDragResize)
    m_drawer.ResizeSelectedTiles(dx, dy, m_cornerHandle);
  else
    m_drawer.MoveSelectedTiles(dx, dy);
  m_snappedPoint = snapped;
  Repaint(true);
}

void CKLPLayoutView::TrackRubberBand(CPoint point) {
  CClientDC dc(this);
  // Inverting twice restores the pixels, so drawing the same rectangle again removes it. The old
  // band is drawn over first, then the new one.
  dc.SetROP2(R2_NOT);
  CDCSelection brush(dc, ::GetStockObject(NULL_BRUSH));
  // Equal press and last points mean that no band is on the screen. Drawing in that case would
  // leave marks instead of removing them.
  if (!SamePoint(m_lastPoint, m_pressPoint))
    dc.Rectangle(m_pressPoint.x, m_pressPoint.y, m_lastPoint.x, m_lastPoint.y);
  RECT client{};
  GetClientRect(&client);
  // The band stays within the client area: in a client 200 pixels wide, a pointer at x 250 is
  // drawn at 199.
  const POINT clamped{std::clamp<LONG>(point.x, client.left, client.right - 1),
                      std::clamp<LONG>(point.y, client.top, client.bottom - 1)};
  if (!SamePoint(clamped, m_pressPoint)) dc.Rectangle(m_pressPoint.x, m_pressPoint.y, clamped.x, clamped.y);
  m_lastPoint = clamped;
}

void CKLPLayoutView::EraseRubberBand() {
  if (SamePoint(m_lastPoint, m_pressPoint)) return;
  CClientDC dc(this);
  dc.SetROP2(R2_NOT);
  CDCSelection brush(dc, ::GetStockObject(NULL_BRUSH));
  dc.Rectangle(m_pressPoint.x, m_pressPoint.y, m_lastPoint.x, m_lastPoint.y);
  // Marks the band as gone, so a second call draws nothing.
  m_lastPoint = m_pressPoint;
}

void CKLPLayoutView::MaybeStartImageDrag(CPoint point) {
  if (!m_imageDrag || !m_pressedTile || !m_tracker) return;
  const POINT unit = m_drawer.PixelToLayoutPoint(point.x, point.y);
  // The drag begins once the pointer has left the pressed tile, compared in layout units. Until
  // then the press remains a click.
  if (PtInRect(&m_pressedTile->m_rect, unit)) return;
  if (!m_tracker->TileFirstItemIsImage(m_pressedTile->GetID())) return;
  // If the owner refuses, the mode stays a click, so further moves outside the tile ask again and
  // a release still selects the tile.
  if (!AskDragStart()) return;
  // Set before the picture is made: a missing image list does not stop the drag, and Drop still
  // moves the image.
  m_dragMode = kDragImage;
  EndDragImage();
  POINT hotSpot{};
  m_dragImages = m_tracker->CreateDragImageList(m_pressedTile->GetID(), &hotSpot);
  if (!m_dragImages) return;
  m_dragImages->BeginDrag(0, hotSpot);
  POINT screen = point;
  ClientToScreen(&screen);
  // With no window given, the positions are screen coordinates, so the picture can travel outside
  // the view.
  CImageList::DragEnter(nullptr, screen);
}

void CKLPLayoutView::EndDragImage() {
  // Makes repeated calls harmless, so the destructor, a lost capture and a drop can each call this
  // without checking.
  if (!m_dragImages) return;
  CImageList::DragLeave(nullptr);
  CImageList::EndDrag();
  m_dragImages.reset();
}

void CKLPLayoutView::SelectOnRelease(UINT flags) {
  if (!m_pressedTile) return;
  const LPARAM value = reinterpret_cast<LPARAM>(m_pressedTile);
  // Shift or Ctrl toggles the tile and keeps the rest of the selection in play. A plain release on
  // a tile already selected changes nothing and sends no notification.
  if (flags & (MK_SHIFT | MK_CONTROL)) {
    m_layout->ToggleTile(m_pressedTile);
    Repaint(true);
    Notify(m_selectionChanged, value);
    return;
  }
  if (!m_pressedTile->IsSelected()) {
    m_layout->SelectTile(m_pressedTile, true);
    Notify(m_selectionChanged, value);
  }
  Repaint(true);
}

void CKLPLayoutView::SelectInRubberBand(UINT flags, CPoint point) {
  EraseRubberBand();
  // The corners are sorted, since a band may be drawn in any direction: a press at (80,60) and a
  // release at (20,90) give left 20, top 60, right 80, bottom 90.
  const RECT pixels{std::min(m_pressPoint.x, point.x), std::min(m_pressPoint.y, point.y),
                    std::max(m_pressPoint.x, point.x), std::max(m_pressPoint.y, point.y)};
  const RECT units = m_drawer.PixelRectToLayoutRect(pixels.left, pixels.top, pixels.right, pixels.bottom);
  if (flags & (MK_SHIFT | MK_CONTROL))
    m_layout->ToggleTilesInRect(units);
  else
    m_layout->SelectTilesInRect(units, true);
  Notify(m_selectionChanged, 0);
  // The band is gone and the new selection shows.
  Repaint(true);
}

void CKLPLayoutView::TileClick(CKLPLayoutTile* tile, POINT press, POINT release) {
  // With a selection to keep, a click on empty space must not clear it.
  if (m_keepSelection && !tile) return;
  if (!tile) {
    m_layout->ClearSelection();
    Notify(m_selectionChanged, 0);
  } else if (!tile->IsSelected()) {
    m_layout->SelectTile(tile, true);
    Notify(m_selectionChanged, reinterpret_cast<LPARAM>(tile));
  }
  Repaint(true);
  // Both ends of the click must be over a badge. The repaint above has dropped the cached answer,
  // so the test uses the current state.
  if (tile && m_stackBadgeClick.message != 0 && IsOverStackBadge(press) && IsOverStackBadge(release))
    Notify(m_stackBadgeClick, reinterpret_cast<LPARAM>(tile));
}

void CKLPLayoutView::Drop(CPoint point) {
  CKLPLayoutTile* target = m_drawer.TileAtPoint(point.x, point.y);
  EndDragImage();
  if (!m_pressedTile) return;
  POINT screen = point;
  ClientToScreen(&screen);
  // A release over one of the registered drop windows ends the view's part here: no image is moved
  // and nothing is posted.
  if (m_dropTarget.HitTest(screen.x, screen.y)) return;
  RECT client{};
  GetClientRect(&client);
  if (!PtInRect(&client, point)) return;
  // Coming back to the starting tile counts as a click on it, not as a move.
  if (target == m_pressedTile) {
    TileClick(target, m_pressPoint, point);
    return;
  }
  if (!m_tracker) return;
  CKLPLayoutTile* source = m_pressedTile;
  if (target) {
    m_tracker->MovePrimaryImage(source->GetID(), target->GetID());
    // Runs after the move, because it decides by the number of items the tile still has.
    RemoveTileIfEmptyTemporary(source);
    RecalcLayout();
    Notify(m_imageMoved, reinterpret_cast<LPARAM>(target));
    return;
  }
  if (!m_allowDropToNewTile) return;
  // A drop on empty space makes a copy of the source tile, centres it at the pointer and gives it
  // the image. The notification then carries 0 instead of a tile.
  CKLPLayoutTile* made = m_layout->AddTileCopyAtRight(source);
  if (!made) return;
  made->m_temporary = 1;
  const POINT unit = m_drawer.PixelToLayoutPoint(point.x, point.y);
  made->CentreAt(unit.x, unit.y);
  m_tracker->MovePrimaryImage(source->GetID(), made->GetID());
  RemoveTileIfEmptyTemporary(source);
  m_layout->Normalize();
  RecalcLayout();
  Notify(m_imageMoved, 0);
}

void CKLPLayoutView::RemoveTileIfEmptyTemporary(CKLPLayoutTile* tile) {
  // Callers must have checked m_tracker. A tile stays if it is not temporary or still holds at
  // least one item.
  if (!tile->m_temporary || m_tracker->GetTileItemCount(tile->GetID()) != 0) return;
  // The drawer's entries point to the tile: drop them before it goes.
  m_drawer.RemoveAllEntries();
  if (m_pressedTile == tile) m_pressedTile = nullptr;
  m_layout->RemoveTile(tile);
  m_layout->Normalize();
}

void CKLPLayoutView::ForgetRemovedPressedTile() {
  // The pressed tile is remembered after the release, so deleting the selection may remove it and
  // leave the pointer dangling.
  if (m_pressedTile && m_layout->IndexOfTile(m_pressedTile) < 0) m_pressedTile = nullptr;
}

bool CKLPLayoutView::IsOverStackBadge(POINT point) {
  // Asking again for the same point, as cursor messages and clicks do, reuses the last answer.
  // Repaints and layout changes drop it, since the tile or its item count may have changed.
  if (m_badgeCacheValid && SamePoint(point, m_badgeLastPoint)) return m_badgeLastResult != 0;
  CKLPLayoutTile* tile = nullptr;
  // A badge position counts as hit when its tile has two or more items: one item gives false, two
  // give true.
  const bool over = m_tracker && m_drawer.HitStackBadge(point.x, point.y, &tile) && tile &&
                    m_tracker->GetTileItemCount(tile->GetID()) >= 2;
  m_badgeLastPoint = point;
  m_badgeLastResult = over ? 1 : 0;
  m_badgeCacheValid = true;
  return over;
}

BOOL CKLPLayoutView::OnSetCursor(HWND window, UINT hitTest, UINT message) {
  if (hitTest != HTCLIENT || !m_layout || m_inputLocked) return CWnd::OnSetCursor(window, hitTest, message);
  POINT point{};
  GetCursorPos(&point);
  ScreenToClient(&point);
  LPCSTR cursor = IDC_ARROW;
  int handle = 0;
  if (IsOverStackBadge(point))
    cursor = IDC_UPARROW;
  else if (m_editable && m_drawer.HitSelectedCorner(point.x, point.y, &handle))
    cursor = handle == kLayoutHandleTopRight || handle == kLayoutHandleBottomLeft ? IDC_SIZENESW : IDC_SIZENWSE;
  else if (m_editable && m_drawer.HitSelectedTile(point.x, point.y))
    cursor = IDC_SIZEALL;
  ::SetCursor(LoadCursor(nullptr, cursor));
  return TRUE;
}

// Keys ------------------------------------------------------------------------

BOOL CKLPLayoutView::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->hwnd != m_hWnd || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP))
    return CWnd::PreTranslateMessage(msg);
  const UINT key = static_cast<UINT>(msg->wParam);
  // Editing keys are left for normal dispatch and arrive in OnKeyDown. Other keys for this window
  // end here, and navigation keys act on the way.
  if (m_editable && IsPassedEditingKey(key)) return FALSE;
  if (msg->message == WM_KEYDOWN) HandleNavigationKey(key);
  return TRUE;
}

void CKLPLayoutView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (HandleNavigationKey(key) || HandleEditingKey(key)) return;
  CWnd::OnKeyDown(key, repeat, flags);
}

bool CKLPLayoutView::IsPassedEditingKey(UINT key) const {
  return key == VK_BACK || key == VK_DELETE || (key == 'A' && IsKeyDown(VK_CONTROL));
}

bool CKLPLayoutView::HandleNavigationKey(UINT key) {
  if (key != VK_END && key != VK_HOME && key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN)
    return false;
  // With navigation off or no layout, these keys still count as handled, so they do not reach the
  // default handling.
  if (!m_keyboardNavigation || !m_layout) return true;
  bool moved = false;
  switch (key) {
    case VK_END:  // End selects the first tile, Home the last
      moved = m_layout->SelectFirstTile();
      break;
    case VK_HOME:
      moved = m_layout->SelectLastTile();
      break;
    case VK_LEFT:
      moved = m_layout->MoveSelectionLeft();
      break;
    case VK_UP:
      moved = m_layout->MoveSelectionUp();
      break;
    case VK_RIGHT:
      moved = m_layout->MoveSelectionRight();
      break;
    default:
      moved = m_layout->MoveSelectionDown();
      break;
  }
  if (moved) {
    Repaint(true);
    Notify(m_selectionChanged, reinterpret_cast<LPARAM>(m_layout->GetFirstSelectedTile()));
  }
  return true;
}

bool CKLPLayoutView::HandleEditingKey(UINT key) {
  if (!m_editable || !m_layout || m_inputLocked || !IsPassedEditingKey(key)) return false;
  // Reached with Ctrl held, because IsPassedEditingKey accepts the letter in no other case.
  if (key == 'A') {
    m_layout->SelectAll();
  } else {
    // The drawer's entries point to the tiles, so they go first; RecalcLayout lays out the
    // remaining tiles afterwards.
    m_drawer.RemoveAllEntries();
    m_layout->RemoveSelectedTiles();
    ForgetRemovedPressedTile();
    RecalcLayout();
  }
  Repaint(true);
  Notify(m_selectionChanged, 0);
  return true;
}

// Tool tips -------------------------------------------------------------------

LRESULT CKLPLayoutView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSE_ENTERED) {
    // The tip window is made when the pointer first enters with tips enabled, not when they are
    // switched on.
    if (m_toolTipsEnabled && !m_toolTip) CreateToolTip();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CKLPLayoutView::OnMouseLeave() {
  if (m_toolTip) {
    TTTOOLINFOA tool = ToolInfo(TTF_IDISHWND);
    ::SendMessageA(m_toolTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  }
  m_mouseLeave.Reset();
  // Resetting the point makes the next move count as new, even at the position where the pointer
  // left.
  m_toolTipLastPoint = POINT{-1, -1};
  Repaint(false);
}

void CKLPLayoutView::EnableTileToolTips(bool enable, ToolTipTextCallback callback, void* context) {
  m_toolTipsEnabled = enable ? 1 : 0;
  m_toolTipCallback = callback;
  m_toolTipContext = context;
  if (!enable) DestroyToolTip();
}

// The view's one tool: the view itself.
TTTOOLINFOA CKLPLayoutView::ToolInfo(UINT flags) const {
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = flags;
  tool.hwnd = m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  return tool;
}

void CKLPLayoutView::CreateToolTip() {
  m_toolTip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (!m_toolTip) return;
  RECT area{};
  GetClientRect(&area);
  {
    CClientDC dc(this);
    RECT sample{0, 0, 0, 0};
    dc.DrawText("W\nW", -1, &sample, DT_CALCRECT);
    // The tool's area is extended by the height of two text lines, measured without drawing: a
    // 300-pixel client and a 32-pixel sample give a bottom of 332.
    area.bottom += sample.bottom - sample.top;
  }
  TTTOOLINFOA tool = ToolInfo(TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE);
  tool.rect = area;
  tool.lpszText = const_cast<char*>(m_toolTipText.GetString());
  ::SendMessageA(m_toolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageA(m_toolTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageA(m_toolTip, TTM_SETMAXTIPWIDTH, 0, kMaxToolTipWidth);
}

void CKLPLayoutView::DestroyToolTip() {
  if (m_toolTip) ::DestroyWindow(m_toolTip);
  m_toolTip = nullptr;
}

void CKLPLayoutView::UpdateToolTip(CPoint point) {
  // Windows can report a move without a change of position. Skipping it saves a call to the
  // owner's callback and keeps the tip still.
  if (!m_toolTip || SamePoint(point, m_toolTipLastPoint)) return;
  m_toolTipLastPoint = point;
  POINT screen = point;
  ClientToScreen(&screen);
  CString text;
  if (m_toolTipCallback) {
    CKLPLayoutTile* tile = m_layout ? m_drawer.TileAtPoint(point.x, point.y) : nullptr;
    // A result of 0 discards whatever the callback wrote, so the tip becomes empty.
    if (!m_toolTipCallback(m_toolTipContext, this, tile, screen.x, screen.y, &text)) text.Empty();
  }
  if (text.GetLength() > kMaxToolTipText) text = text.Left(kMaxToolTipText);
  TTTOOLINFOA tool = ToolInfo(TTF_IDISHWND);
  // The control is updated when the text differs from the last one; the position below is updated
  // for each new point. Empty text is passed on but does not activate the tip.
  if (text != m_toolTipText) {
    m_toolTipText = text;
    tool.lpszText = const_cast<char*>(m_toolTipText.GetString());
    ::SendMessageA(m_toolTip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    if (!m_toolTipText.IsEmpty()) ::SendMessageA(m_toolTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  }
  if (m_toolTipFollowsCursor)
    TrackToolTipAt(m_toolTip, screen.x, screen.y);
  else
    PlaceToolTipNearWindow(m_toolTip, m_hWnd, false, screen.x, screen.y, m_toolTipText);
}
