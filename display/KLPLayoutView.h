// A capture progression shown as a layout of tiles, each with the images the
// tracker holds for it. The user selects tiles with the mouse and the keys,
// double-clicks them, drags an image to another tile or to empty space and,
// where the owner allows it, moves, resizes and deletes tiles. What any of
// it means is the owner's business: the view posts notification pairs whose
// message numbers the owner chooses (a message of 0 sends nothing).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "display/KLPLayoutDrawer.h"
#include "framework/CImageList.h"
#include "framework/CWnd.h"
#include "framework/SyncObjects.h"
#include "support/KSPBackground.h"
#include "support/KSPMouseLeaveTracker.h"
#include "support/KWPDropTarget.h"

class CKLPLayout;
class CKLPLayoutImageTracker;
class CKLPLayoutTile;

class CKLPLayoutView : public CWnd {
public:
  // (context, view, tile under the pointer or null, screen x, screen y,
  // text out) -> 0 for no tip.
  using ToolTipTextCallback = BOOL (*)(void* context, CKLPLayoutView* view, CKLPLayoutTile* tile, int screenX,
                                       int screenY, CString* text);

  // What the current press will do. It is chosen at button-down, and a click can still turn into
  // an image drag while the button is held.
  enum DragMode : int {
    kDragNone = -1,
    kDragResize = 0,
    kDragMove = 1,
    // An editable view pressed on an unselected tile: the selection changes at the release, not at
    // the press.
    kDragSelectOnRelease = 2,
    kDragRubberBand = 3,
    // Used when the view is not editable; leaving the tile with the button down may change it to
    // kDragImage.
    kDragClick = 4,
    kDragImage = 5,
    kDragClickOnEmptySpace = 6,
  };

  // Message and code are passed on as message number and WPARAM; the LPARAM carries a tile pointer
  // or 0.
  struct NotifyPair {
    UINT message = 0;
    UINT code = 0;
  };

  CKLPLayoutView();
  ~CKLPLayoutView() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  virtual void AddDropWindow(HWND window) { m_dropTarget.Add(window); }
  virtual void RemoveAllDropWindows() { m_dropTarget.RemoveAll(); }
  // Stays set after the button is released, until the next press, a new layout or the removal of
  // the tile. It is null after a press on empty space.
  virtual CKLPLayoutTile* GetPressedTile() const { return m_pressedTile; }
  // The context is handed back to the callback untouched and must stay valid while tips are
  // enabled. Disabling destroys the tip window at once.
  virtual void EnableTileToolTips(bool enable, ToolTipTextCallback callback, void* context);
  virtual void SetToolTipFollowsCursor(bool follow) { m_toolTipFollowsCursor = follow ? 1 : 0; }
  virtual void EnableView(bool enable);
  // Destroys the tool-tip window first.
  BOOL DestroyWindow() override;
  // Takes the view's keys, so that a dialog's loop does not move the focus
  // with them.
  BOOL PreTranslateMessage(MSG* msg) override;

  // With owns set, the view deletes the layout when it is replaced or the view goes; otherwise the
  // caller must keep it alive while it is set. Passing the same layout again is allowed.
  void SetLayout(CKLPLayout* layout, bool owns);
  void SetImageTracker(CKLPLayoutImageTracker* tracker, bool owns);
  void SetMargins(int left, int top, int right, int bottom);
  void SetTeethSet(const TeethSet& set);
  void SetTeethSpecies(std::uint32_t chartType);
  // Blocks new presses, double-clicks and editing keys. A press already under way can still be
  // released.
  void SetInputLocked(bool locked) { m_inputLocked = locked ? 1 : 0; }
  void SetEditable(bool editable);
  // Allows moving by right-button drag, independently of SetEditable, which governs the left
  // button.
  void SetAllowTileMove(bool allow) { m_allowTileMove = allow ? 1 : 0; }
  void SetAllowDropToNewTile(bool allow) { m_allowDropToNewTile = allow ? 1 : 0; }
  // A click on empty space then no longer clears the selection, and the first tile is selected if
  // none is.
  void SetKeepSelection(bool keep);
  void SetImageDrag(bool on) { m_imageDrag = on ? 1 : 0; }
  void SetKeyboardNavigation(bool on) { m_keyboardNavigation = on ? 1 : 0; }
  void SetImageAreaDoubleClickNotify(UINT message, UINT code) { m_imageAreaDoubleClick = {message, code}; }
  void SetLabelAreaDoubleClickNotify(UINT message, UINT code) { m_labelAreaDoubleClick = {message, code}; }
  void SetSelectionChangedNotify(UINT message, UINT code) { m_selectionChanged = {message, code}; }
  void SetStackBadgeClickNotify(UINT message, UINT code) { m_stackBadgeClick = {message, code}; }
  void SetImageMovedNotify(UINT message, UINT code) { m_imageMoved = {message, code}; }
  // The owner's window procedure must return non-zero to let the drag begin; it is called while
  // the mouse move is being handled.
  void SetDragStartQuery(UINT message, UINT code) { m_dragStartQuery = {message, code}; }

  // Call after tiles are added, removed or moved from outside, so that the drawer's positions
  // match the layout again.
  void RecalcLayout();
  void RedrawTile(const CKLPLayoutTile* tile);
  void RedrawSelectedTiles();
  void RefreshTile(const CKLPLayoutTile* tile);
  void RefreshSelectedTiles();

  CKLPLayout* GetLayout() const { return m_layout; }
  CKLPLayoutImageTracker* GetImageTracker() const { return m_tracker; }
  const CKLPLayoutDrawer& GetDrawer() const { return m_drawer; }
  int GetDragMode() const { return m_dragMode; }
  bool HasDragImage() const { return m_dragImages != nullptr; }
  bool IsEditable() const { return m_editable != 0; }
  HWND GetToolTipWindow() const { return m_toolTip; }
  const CString& GetToolTipText() const { return m_toolTipText; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Asks a dialog to pass on keys such as the arrows, which it would otherwise use to move between
  // controls.
  UINT OnGetDlgCode() override { return DLGC_WANTALLKEYS | DLGC_WANTARROWS; }
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnEnable(BOOL enable) override;
  void OnSysColorChange() override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnCaptureChanged(HWND capturing) override;
  BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnMouseLeave() override;

private:
  void Notify(const NotifyPair& pair, LPARAM value) const;
  bool AskDragStart() const;
  void Repaint(bool erase);
  void BeginPress(CPoint point);
  void MoveOrResizeBy(POINT snapped);
  void TrackRubberBand(CPoint point);
  void EraseRubberBand();
  void MaybeStartImageDrag(CPoint point);
  void EndDragImage();
  void SelectOnRelease(UINT flags);
  void SelectInRubberBand(UINT flags, CPoint point);
  void TileClick(CKLPLayoutTile* tile, POINT press, POINT release);
  void Drop(CPoint point);
  void RemoveTileIfEmptyTemporary(CKLPLayoutTile* tile);
  void ForgetRemovedPressedTile();
  bool IsOverStackBadge(POINT point);
  bool HandleNavigationKey(UINT key);
  bool HandleEditingKey(UINT key);
  bool IsPassedEditingKey(UINT key) const;
  TTTOOLINFOA ToolInfo(UINT flags) const;
  void CreateToolTip();
  void DestroyToolTip();
  void UpdateToolTip(CPoint point);

  // Guards drawing in OnPaint.
  CCriticalSection m_paintLock;
  CKSPBackground m_background;
  CKSPMouseLeaveTracker m_mouseLeave;
  int m_marginLeft = 5;
  int m_marginTop = 5;
  int m_marginRight = 5;
  int m_marginBottom = 5;
  std::uint8_t m_inputLocked = 0;
  std::uint8_t m_editable = 0;
  std::uint8_t m_allowDropToNewTile = 0;
  std::uint8_t m_allowTileMove = 0;
  std::uint8_t m_keepSelection = 0;
  std::uint8_t m_imageDrag = 1;
  std::uint8_t m_keyboardNavigation = 1;
  std::uint8_t m_toolTipsEnabled = 0;
  ToolTipTextCallback m_toolTipCallback = nullptr;
  void* m_toolTipContext = nullptr;
  CString m_toolTipText;  // at most 2023 characters
  // Null until the pointer enters with tips enabled, and again after DestroyToolTip.
  HWND m_toolTip = nullptr;
  POINT m_toolTipLastPoint{-1, -1};
  std::uint8_t m_toolTipFollowsCursor = 1;
  NotifyPair m_imageAreaDoubleClick;
  NotifyPair m_labelAreaDoubleClick;
  NotifyPair m_selectionChanged;
  NotifyPair m_stackBadgeClick;
  NotifyPair m_imageMoved;
  NotifyPair m_dragStartQuery;
  CKWPDropTarget m_dropTarget;
  // At most one of the two pressed flags is set, since each button-down handler refuses while the
  // other is held.
  std::uint8_t m_leftPressed = 0;
  std::uint8_t m_rightPressed = 0;
  int m_dragMode = kDragNone;
  // Meaningful while the mode is kDragResize; set by the hit test at the press.
  int m_cornerHandle = 0;
  POINT m_pressPoint{};
  // In the drawer's snapped coordinates; advances with each step of a move or resize.
  POINT m_snappedPoint{};
  // The far corner of the rubber band as last drawn. Equal to m_pressPoint when no band is on the
  // screen.
  POINT m_lastPoint{};
  // Not owned; it points into the layout and must be cleared before or when that tile goes.
  CKLPLayoutTile* m_pressedTile = nullptr;
  // Present while a drag picture is shown; EndDragImage must take it off the screen before it is
  // freed.
  std::unique_ptr<CImageList> m_dragImages;
  POINT m_badgeLastPoint{-1, -1};
  std::uint8_t m_badgeLastResult = 0;
  // The two badge fields above mean something only while this is true.
  bool m_badgeCacheValid = false;
  // The layout in use, owned or not. m_ownedLayout holds the same pointer when the view is
  // responsible for deleting it.
  CKLPLayout* m_layout = nullptr;
  std::unique_ptr<CKLPLayout> m_ownedLayout;
  CKLPLayoutImageTracker* m_tracker = nullptr;
  std::unique_ptr<CKLPLayoutImageTracker> m_ownedTracker;
  // Declared last so that it is destroyed first, while the owned layout and tracker it refers to
  // still exist.
  CKLPLayoutDrawer m_drawer;
};
