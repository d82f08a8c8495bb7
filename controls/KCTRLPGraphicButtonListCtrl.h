// A scrollable list of large picture buttons: each entry a bitmap, a caption
// and an optional help text, laid out down or across the list. An entry may
// open a sub-list shown as a top-most pop-up beside it; separators group
// entries; entries may be dragged to new places. A click is reported to the
// notify window (the parent unless set) as WM_COMMAND with the entry's id or
// as the owner's message with the list and the id.
//
// Pop-ups form a chain: choosing an entry closes every pop-up of the chain
// and the list at its root reports the id; a click outside a pop-up, Escape
// or the focus going to some other window closes it without a report.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "framework/CImageList.h"
#include "framework/CWnd.h"
#include "framework/Controls.h"
#include "framework/GdiObjects.h"
#include "support/KSPBackground.h"
#include "support/KSPMouseLeaveTracker.h"

// The id that marks a separator (">>>>").
constexpr UINT kGraphicButtonListSeparatorId = 0x3E3E3E3E;
// No entry: right-clicks beside every entry, and pop-ups closed without a choice.
constexpr UINT kGraphicButtonListNoEntry = 0x7FFFFFFF;
// A pop-up sub-list has closed: wParam its chosen id (or no entry), lParam
// the screen point, y in the high word.
constexpr UINT WM_GRAPHIC_BUTTON_LIST_POPUP_CLOSED = 0x46F;

struct KCTRLPGraphicButtonListEntry {
  bool IsSeparator() const { return id == kGraphicButtonListSeparatorId; }

  UINT id = 0;
  BYTE enabled = 1;
  UINT indent = 0;
  UINT separatorSize = 0;
  // -1: the list's.
  int placement = -1;
  int textAlignment = -1;
  int bitmapAlignment = -1;
  UINT hasSubList = 0;
  std::unique_ptr<CBitmap> bitmap;
  BITMAP bitmapInfo{};
  COLORREF transparentColor = CLR_NONE;
  CString caption;
  COLORREF captionColor = RGB(0, 0, 0);
  std::unique_ptr<CFont> captionFont;
  CString helpText;
  COLORREF helpColor = RGB(0, 0, 0);
  std::unique_ptr<CFont> helpFont;
  std::unique_ptr<CKSPBackground> background;
  // Recomputed by each layout: the extent along the list, and the rectangles
  // relative to the item's origin; the item's rectangle in the client while
  // it is shown, else empty.
  int extent = 0;
  CRect bitmapRect;
  CRect textRect;  // the caption
  CRect helpRect;
  CRect arrowRect;
  CRect itemRect;
};

class CKCTRLPGraphicButtonListCtrl : public CWnd {
public:
  static constexpr UINT_PTR kScrollBackTimer = 0x11111111;
  static constexpr UINT_PTR kScrollForwardTimer = 0x22222222;
  static const char kClassName[];

  CKCTRLPGraphicButtonListCtrl();
  ~CKCTRLPGraphicButtonListCtrl() override;

  // A child window of the registered class.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL DestroyWindow() override;
  // CWnd's, then an immediate repaint.
  virtual BOOL EnableWindow(BOOL enable = TRUE);

  // An index at or past the end appends. A bitmap that cannot be loaded
  // leaves the entry without one; a font that cannot be made leaves it with
  // the list's.
  bool InsertEntry(int index, UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText, UINT indent = 0,
                   BOOL enabled = TRUE, COLORREF captionColor = RGB(0, 0, 0), COLORREF helpColor = RGB(0, 0, 0),
                   const LOGFONTA* captionFont = nullptr, const LOGFONTA* helpFont = nullptr,
                   COLORREF transparentColor = CLR_NONE);
  bool AddEntry(UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText, UINT indent = 0, BOOL enabled = TRUE,
                COLORREF captionColor = RGB(0, 0, 0), COLORREF helpColor = RGB(0, 0, 0),
                const LOGFONTA* captionFont = nullptr, const LOGFONTA* helpFont = nullptr,
                COLORREF transparentColor = CLR_NONE);
  bool AddEntryById(UINT id, UINT bitmapId, LPCSTR caption, LPCSTR helpText, UINT indent = 0, BOOL enabled = TRUE,
                    COLORREF captionColor = RGB(0, 0, 0), COLORREF helpColor = RGB(0, 0, 0),
                    const LOGFONTA* captionFont = nullptr, const LOGFONTA* helpFont = nullptr,
                    COLORREF transparentColor = CLR_NONE);
  // The same with a sub-list that takes this list's look and the entry's id.
  bool InsertSubListEntry(int index, UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText, UINT indent = 0,
                          BOOL enabled = TRUE, COLORREF captionColor = RGB(0, 0, 0),
                          COLORREF helpColor = RGB(0, 0, 0), const LOGFONTA* captionFont = nullptr,
                          const LOGFONTA* helpFont = nullptr, COLORREF transparentColor = CLR_NONE);
  bool AddSubListEntry(UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText, UINT indent = 0,
                       BOOL enabled = TRUE, COLORREF captionColor = RGB(0, 0, 0), COLORREF helpColor = RGB(0, 0, 0),
                       const LOGFONTA* captionFont = nullptr, const LOGFONTA* helpFont = nullptr,
                       COLORREF transparentColor = CLR_NONE);
  bool AddSubListEntryById(UINT id, UINT bitmapId, LPCSTR caption, LPCSTR helpText, UINT indent = 0,
                           BOOL enabled = TRUE, COLORREF captionColor = RGB(0, 0, 0),
                           COLORREF helpColor = RGB(0, 0, 0), const LOGFONTA* captionFont = nullptr,
                           const LOGFONTA* helpFont = nullptr, COLORREF transparentColor = CLR_NONE);
  CKCTRLPGraphicButtonListCtrl* FindSubList(UINT id) const;
  bool InsertSeparator(int index, UINT size, UINT extra = 0);
  bool AddSeparator(UINT size, UINT extra = 0);

  void EnableEntry(UINT id, BOOL enable);
  void SetFaceColor(COLORREF colour);
  void SetShadowColor(COLORREF colour);
  // Paints at once unless painting is suspended.
  void RedrawNow();
  // Moves an entry; to = -1 or past the end means the end.
  void MoveEntry(int from, int to);

  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  const KCTRLPGraphicButtonListEntry* GetEntry(int index) const;
  // The entry under a client point, or -1.
  int HitTest(CPoint point);
  int GetFirstVisible() const { return static_cast<int>(m_firstVisible); }
  int GetLastFullyVisible() const { return m_lastFullyVisible; }
  bool IsPopup() const { return m_popupMode != 0; }
  // The open pop-up of this list, or null.
  CKCTRLPGraphicButtonListCtrl* OpenPopup() const;
  CScrollBar* GetScrollBar() const { return m_scrollBar.get(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
  void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
  void OnTimer(UINT_PTR id) override;
  void OnCaptureChanged(HWND capturing) override;
  void OnKillFocus(HWND next) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnMouseLeave() override;

  // The list's look; sub-lists copy it when made.
  CKSPBackground m_background;
  COLORREF m_faceColor = RGB(0xC0, 0xC0, 0xC0);
  COLORREF m_shadowColor = RGB(0x80, 0x80, 0x80);
  COLORREF m_highlightColor = RGB(0x00, 0x00, 0x80);
  // 0 bitmap before the text, 1 above it, 2 after it.
  UINT m_placement = 0;
  // 0 left, 1 centre, 2 right.
  UINT m_textAlignment = 0;
  UINT m_bitmapAlignment = 0;
  BYTE m_displayOnly = 0;
  BYTE m_uniformBitmapWidth = 1;
  BYTE m_uniformItemExtent = 0;
  BYTE m_uniformBitmapHeight = 1;
  BYTE m_showHelpTexts = 1;
  BYTE m_bitmapsAboveTexts = 0;
  BYTE m_reorderByDragging = 0;
  BYTE m_groupOnDrop = 0;
  BYTE m_paintingSuspended = 0;
  BYTE m_horizontal = 0;
  UINT m_itemWidth = 120;
  UINT m_minimumPopupWidth = 0;
  UINT m_leadingMargin = 5;
  UINT m_topMargin = 5;
  UINT m_trailingMargin = 5;
  UINT m_gap = 5;
  LOGFONTA m_captionLogFont{};
  LOGFONTA m_helpLogFont{};
  // 0: an expanding scroll bar in the far corner instead of a docked one.
  BYTE m_plainScrollBar = 1;
  BYTE m_alwaysShowScrollBar = 0;
  BYTE m_neverShowScrollBar = 0;
  // Click notification.
  BYTE m_commandMode = 1;
  HWND m_notifyWindow = nullptr;
  UINT m_notifyMessage = WM_USER;
  // Right-click and reorder notifications; not sent without a window.
  HWND m_rightClickWindow = nullptr;
  UINT m_rightClickMessage = WM_USER;
  WPARAM m_rightClickWParam = 0;
  HWND m_reorderWindow = nullptr;
  UINT m_reorderMessage = WM_USER;
  UINT m_listId = 0;

private:
  enum class Frame { None, Raised, Sunken };

  bool InsertRecord(int index, std::unique_ptr<KCTRLPGraphicButtonListEntry> entry);
  std::unique_ptr<KCTRLPGraphicButtonListEntry> MakeEntry(UINT id, LPCSTR bitmap, LPCSTR caption, LPCSTR helpText,
                                                          UINT indent, BOOL enabled, COLORREF captionColor,
                                                          COLORREF helpColor, const LOGFONTA* captionFont,
                                                          const LOGFONTA* helpFont, COLORREF transparentColor);
  void AddSubList(UINT id);
  void CopyLookTo(CKCTRLPGraphicButtonListCtrl& other) const;
  void Changed();

  // Layout: the metrics pass when anything changed, then the places of the
  // entries shown from the first visible one.
  void EnsureLayout(CDC* dc);
  void MakeFontsAndPens(CDC* dc);
  void LayOutEntry(CDC* dc, KCTRLPGraphicButtonListEntry& entry, int across, CSize bitmapCell);
  void PlaceEntries();
  // Client length along the list and across it, less the scroll bar.
  int ListLength() const;
  int ListBreadth() const;
  int TotalExtent() const;
  int LastScrollStep() const;
  void UpdateScrollBar();
  // The scroll bar of the chosen kind; false when no window could be made.
  bool CreateScrollBar(const CRect& docked);
  void ScrollTo(int first);

  void Paint(CDC* dc);
  void PaintEntry(CDC* dc, const KCTRLPGraphicButtonListEntry& entry, Frame frame);
  void PaintDropMark(CDC* dc);

  void StopScrollTimer();
  void ReportClick(UINT id);
  void OpenSubList(int index);
  void ClosePopup(UINT id, CPoint screenPoint);
  void OnPopupClosed(UINT id, CPoint screenPoint);
  void EndDrag(CPoint point);

  std::vector<std::unique_ptr<KCTRLPGraphicButtonListEntry>> m_entries;
  std::vector<std::unique_ptr<CKCTRLPGraphicButtonListCtrl>> m_subLists;
  std::unique_ptr<CFont> m_captionFont;
  std::unique_ptr<CFont> m_helpFont;
  std::unique_ptr<CPen> m_blackPen;
  std::unique_ptr<CPen> m_facePen;
  std::unique_ptr<CPen> m_shadowPen;
  std::unique_ptr<CScrollBar> m_scrollBar;
  std::unique_ptr<CImageList> m_dragImage;
  CKSPMouseLeaveTracker m_mouseTracker;

  UINT m_firstVisible = 0;
  int m_lastFullyVisible = -1;
  bool m_moreBeyond = false;
  int m_hover = -1;
  int m_pressedEntry = -1;
  bool m_pressed = false;
  bool m_dragging = false;
  int m_dropPlace = -1;
  CPoint m_pressPoint;
  UINT_PTR m_scrollTimer = 0;
  BYTE m_popupMode = 0;
  CKCTRLPGraphicButtonListCtrl* m_parentList = nullptr;
  CPoint m_openedFrom;  // screen point of the entry that opened this pop-up
  bool m_closing = false;
  UINT m_generation = 1;
  UINT m_metricsGeneration = 0;
  CSize m_widestBitmap;
  int m_longestItem = 0;
};
