// A scrolling grid, or strip, of thumbnails in a window. The control owns
// its entries and shows them through a fixed grid of owner-drawn buttons,
// one per cell; scrolling changes only which entry each button shows. It
// builds thumbnails on loader threads, animates entries of several images,
// shows tool tips, takes dropped files and lets an item be dragged onto
// another registered window. What a click means is the owner's business:
// the control posts notification codes with the owner's message.
//
// Direction: vertical items fill rows and the control scrolls up and down;
// otherwise items fill columns and it scrolls sideways.
//
// Loaders post their completion to this window, so OnEntryLoaded and
// StartNextLoad run on the window's thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/KIPThumbnailButton.h"
#include "display/KIPThumbnailCtrlEntry.h"
#include "framework/CWnd.h"
#include "framework/CommonControls.h"
#include "framework/Controls.h"
#include "framework/GdiObjects.h"
#include "support/KSPTimer.h"
#include "support/KWPDropTarget.h"

// Notification codes, in WPARAM of the owner's message.
enum : WPARAM {
  // The owner compares WPARAM with these numbers, so changing one also means rebuilding every
  // owner that tests for it.
  kThumbnailSelectionChanged = 0xAABB,
  kThumbnailRightClicked = 0xBBAA,
  kThumbnailActivated = 0xCCDD,
  kThumbnailHovered = 0xDDCC,
  kThumbnailDropped = 0xFFEE,
  kThumbnailFilesDropped = 0xAAFF,
};

// Entries and buttons are held through unique_ptr, so growing either list moves only the pointers
// and an entry or button keeps its address. Raw pointers handed out by the getters stay the
// control's property: callers must not delete them, nor keep them past the removal of the object.
// An index is less stable than a pointer, since inserting or removing an earlier entry shifts it.
class CKIPThumbnailCtrl : public CWnd {
public:
  // (control, index, item value, text out) -> 0 for no tip.
  using ToolTipTextHandler = BOOL (*)(CKIPThumbnailCtrl* control, int index, uint64_t itemValue, CString* text);
  // (index, context, item value, text out) -> 0 for no tip.
  using ToolTipTextCallback = BOOL (*)(int index, void* context, uint64_t itemValue, CString* text);

  // Direction, grid, thumbnail size, caption fitting and background colour have no initialisers in
  // the class, so the constructor has to set them all before anything reads them.
  CKIPThumbnailCtrl(BOOL vertical, UINT columns, UINT rows, BOOL fitEachCaption, UINT thumbnailSize);
  ~CKIPThumbnailCtrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Stops the loaders and removes every entry before the window goes.
  BOOL DestroyWindow() override;

  // Entries and buttons.
  virtual void RemoveAllButtons();
  virtual void RemoveAllEntries();
  virtual void AssignEntriesToButtons();
  virtual CRect GetItemsRect() const;
  virtual CKIPThumbnailCtrlEntry* AppendNewEntry();
  virtual CKIPThumbnailCtrlEntry* InsertNewEntry(int index);
  virtual void UpdateLayoutIfNeeded();
  virtual void UpdateScrollRange();
  // The button showing the entry, or null.
  virtual CKIPThumbnailButton* GetButtonOfEntry(int index) const;
  virtual void StartNextLoad();
  virtual int FindItemByValue(uint64_t value) const;
  virtual void SuspendLoading(DWORD timeoutMs);
  virtual void Reset();

  // Settings.
  virtual void UseGrayPalette();
  // Only a raw pointer is kept, with the flag beside it to say who frees it. With owned set to
  // FALSE the caller must keep the image alive for as long as the control may hand it out through
  // GetPlaceholderImage.
  virtual void SetPlaceholderImage(CKIPImage* image, BOOL owned);
  // Takes effect for loads that look at the flag afterwards; nothing is started or stopped here.
  virtual void SetUseLoaderThreads(BOOL on) { m_useLoaderThreads = on; }
  virtual void SetLoadAutomatically(BOOL on) { m_loadAutomatically = on; }
  virtual void SetMaxCaptionLength(UINT length);
  virtual void SetVertical(BOOL vertical);
  virtual void SetGrid(UINT columns, UINT rows);
  // Only stores the size. No layout or repaint starts from here, so cells already on screen stay
  // as they are until something else lays them out; the other one-line setters work the same way.
  virtual void SetThumbnailSize(UINT size) { m_thumbnailSize = size; }
  virtual void SetThumbnailSizeFromRect(int left, int top, int right, int bottom);
  virtual void AutoThumbnailSize();
  virtual void SetFitEachCaption(BOOL on);
  // The unit is a tenth, so the default of 140 stands for a size of 14.0.
  virtual void SetMaxCaptionSize(UINT tenths);
  virtual void SetCaptionFontIndirect(const LOGFONTA* font);
  // Takes the font; the previous one is deleted.
  virtual void SetCaptionFont(std::unique_ptr<CFont> font);
  virtual void SetLoaderTimeout(DWORD timeoutMs) { m_loaderTimeout = timeoutMs; }
  // This form gets the pointer given to SetToolTipContext, while the handler form gets the control
  // itself. The two are stored separately, and setting one does not clear the other.
  virtual void SetToolTipTextCallback(ToolTipTextCallback callback) { m_toolTipCallback = callback; }
  virtual void SetToolTipTextHandler(ToolTipTextHandler handler) { m_toolTipHandler = handler; }
  virtual void SetToolTipContext(void* context) { m_toolTipContext = context; }
  virtual void SetNotifyWindow(HWND window) { m_notifyWindow = window; }
  // Pick a number the receiving window does not use for anything else, as the default is plain
  // WM_USER. WPARAM then tells the notifications apart.
  virtual void SetNotifyMessage(UINT message) { m_notifyMessage = message; }
  virtual void SetShowEmptyText(BOOL on);
  virtual void SetEmptyText(const char* text);
  virtual void Set3DEdges(BOOL on);
  virtual void SetClickActivatesSelected(BOOL on);
  // In milliseconds: the default of 125 makes eight intervals a second. Storing a new value does
  // not touch a timer that is already running.
  virtual void SetAnimationInterval(UINT ms) { m_animationInterval = ms; }
  virtual void SetAnimationPeriod(UINT ms) { m_animationPeriod = ms; }
  virtual void SetCaptionsBeside(BOOL on) { m_captionsBeside = on; }
  virtual void SetThumbnailWidthRatio(double ratio) { m_widthRatio = ratio; }
  virtual void SetUseVisualTheme(BOOL on);
  virtual CPoint GetLastClickPoint() const { return m_lastClickPoint; }

  // Items.
  virtual int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  virtual void SetItemValue(int index, uint64_t value);
  // The default comes back in the same type as a real value, so a caller who must tell them apart
  // should pass one that no item carries.
  virtual uint64_t GetItemValue(int index, uint64_t defaultValue) const;
  virtual void SetItemText2(int index, const char* text);
  virtual CString GetItemText2(int index) const;
  virtual CString GetItemPath(int index) const;
  virtual CString GetItemCaption(int index) const;
  virtual void SetItemCaption(int index, const char* caption);
  virtual void SetBackgroundColour(COLORREF colour);
  virtual void SetItemCellColour(int index, COLORREF colour);
  // Static, so the default is shared by all controls in the process and not set for one of them.
  // The same holds for the two default caption colours.
  static void SetDefaultCellColour(COLORREF colour);
  virtual void SetItemCaptionColour(int index, COLORREF colour);
  static void SetDefaultCaptionColour(COLORREF colour);
  virtual void SetItemSelectedCaptionColour(int index, COLORREF colour);
  static void SetDefaultSelectedCaptionColour(COLORREF colour);
  virtual void SetFrameColours(COLORREF selected, COLORREF pressed);
  // From index on; -1 when none has the value.
  virtual int FindItemByValue(uint64_t value, int startIndex) const;

  // Selection.
  virtual void SetMultiSelect(BOOL on) { m_multiSelect = on; }
  virtual void SetShowCheckBoxes(BOOL on);
  virtual int CountSelected() const;
  // The argument of GetNextSelectedIndex is exclusive, so -1 makes item 0 the first candidate.
  // With items 2 and 5 selected, passing -1 gives 2 and passing 2 gives 5.
  virtual int GetFirstSelectedIndex() const { return GetNextSelectedIndex(-1); }
  virtual int GetNextSelectedIndex(int after) const;
  virtual void ClearSelection();
  virtual void SelectAll();
  // Posts nothing.
  virtual void SelectItem(int index, BOOL select);
  virtual BOOL IsItemSelected(int index) const;
  virtual void SelectItemByValue(uint64_t value, BOOL select);
  virtual BOOL SelectNextItem();
  virtual BOOL SelectPreviousItem();

  // Adding: the new index, or -1.
  virtual int AppendCaptionOnly(const char* caption, uint64_t value);
  // Default arguments of a virtual method come from the type the call is made through, not from
  // the override that runs, so an override should repeat the same defaults.
  virtual int AppendFromFile(const char* path, const char* caption, uint64_t value, BOOL loadNow = FALSE);
  virtual int AppendFromImages(const CArray<CKIPImage*>* images, const char* caption, uint64_t value,
                               BOOL useAsIs = FALSE);
  // Watch the fourth argument: here it is noThread, but in AppendFromImages it is useAsIs. Both
  // are BOOL, so a call that mixes them up still compiles.
  virtual int AppendFromImage(CKIPImage* image, const char* caption, uint64_t value, BOOL noThread = FALSE,
                              BOOL useAsIs = FALSE);
  virtual int AppendFromDib(HGLOBAL dib, const char* caption, uint64_t value, BOOL noThread = FALSE);
  virtual int AppendCopy(const CKIPThumbnailCtrlEntry& entry);
  // Entries from this index on move up by one, so indexes a caller has stored for them no longer
  // fit. Item values do not move and are the better thing to remember.
  virtual int InsertCaptionOnly(int index, const char* caption, uint64_t value);
  virtual int InsertFromFile(int index, const char* path, const char* caption, uint64_t value, BOOL loadNow = FALSE);
  virtual int InsertFromImages(int index, const CArray<CKIPImage*>* images, const char* caption, uint64_t value,
                               BOOL useAsIs = FALSE);
  virtual int InsertFromImage(int index, CKIPImage* image, const char* caption, uint64_t value,
                              BOOL noThread = FALSE, BOOL useAsIs = FALSE);
  virtual int InsertFromDib(int index, HGLOBAL dib, const char* caption, uint64_t value, BOOL noThread = FALSE);
  virtual int InsertCopy(int index, const CKIPThumbnailCtrlEntry& entry);

  virtual void EnsureVisible(int index);
  virtual void EnsureSelectedVisible();
  virtual void EnsureVisibleByValue(uint64_t value);
  virtual void RemoveAllAndRelayout();
  // Later entries move down by one: after removing item 1, the former item 3 is item 2. A loop
  // that removes several items should therefore run from the highest index to the lowest.
  virtual void RemoveEntryAt(int index);
  virtual void RemoveEntryByValue(uint64_t value);

  // Loading.
  virtual void SetLoadingSuspended(BOOL on);
  virtual BOOL IsAnyEntryBusy() const;
  // On this window's thread, when an entry's loader has finished.
  virtual void OnEntryLoaded(CKIPThumbnailCtrlEntry* entry);

  virtual void RecalcLayout();
  virtual void RecalcAndRepaint();

  // From the buttons.
  virtual void OnItemClick(int index);
  virtual void OnItemDoubleClick(int index);
  virtual void OnItemRightClick(int index, int x, int y);
  virtual void OnItemHover(int index);
  // The item at a client point, or -1.
  virtual int HitTest(CPoint point) const;
  virtual void OnItemDropped(int index);
  virtual void SetDragEnabled(BOOL on) { m_dragEnabled = on; }
  // A bare handle can outlive its window, so a caller that uses it later should test it with
  // IsWindow first.
  virtual HWND GetLastDropWindow() const { return m_lastDropWindow; }
  void SetLastDropWindow(HWND window) { m_lastDropWindow = window; }
  // Registers a target for items dragged out of this control. Files dropped onto the control are a
  // separate matter, switched by SetAcceptFiles.
  virtual void AddDropWindow(HWND window) { m_dropTarget.Add(window); }
  virtual void RemoveAllDropWindows() { m_dropTarget.RemoveAll(); }
  // Acts on the window itself and stores no flag, so it must be called after Create.
  virtual void SetAcceptFiles(BOOL accept) { DragAcceptFiles(accept); }

  // Animation.
  virtual void StartAnimation();
  virtual void StopAnimation();
  virtual void PauseAnimation();
  virtual void ResumeAnimation();

  virtual CKIPThumbnailCtrlEntry* GetEntryByValue(uint64_t value) const;
  virtual void RefreshNow();
  virtual BOOL HasVisibleItems() const;

  // What the buttons and entries read.
  CKIPThumbnailCtrlEntry* GetEntry(int index) const;
  // Counts cells of the grid, not items; use GetEntryCount for those.
  int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
  CKIPThumbnailButton* GetButton(int index) const;
  CScrollBar* GetScrollBar() const { return m_scrollBar.get(); }
  UINT GetFirstVisibleRow() const { return m_firstRow; }
  UINT GetFirstVisibleColumn() const { return m_firstColumn; }
  BOOL IsVertical() const { return m_vertical; }
  UINT GetColumns() const { return m_columns; }
  UINT GetRows() const { return m_rows; }
  UINT GetThumbnailSize() const { return m_thumbnailSize; }
  BOOL UsesLoaderThreads() const { return m_useLoaderThreads; }
  BOOL LoadsAutomatically() const { return m_loadAutomatically; }
  BOOL IsClosing() const { return m_closing; }
  BOOL IsLoadingSuspended() const { return m_loadingSuspended; }
  DWORD GetLoaderTimeout() const { return m_loaderTimeout; }
  CKIPImage* GetPlaceholderImage() const { return m_placeholder; }
  // Null while no palette is held, so test it before selecting it into a device context.
  CPalette* GetPalette() const { return m_palette.get(); }
  // The pointer is good only until the next SetCaptionFont, which deletes the font it replaces.
  CFont* GetCaptionFont() const { return m_captionFont.get(); }
  UINT GetCommonCaptionSize() const { return m_commonCaptionSize; }
  UINT GetMaxCaptionSize() const { return m_maxCaptionSize; }
  UINT GetMaxCaptionLength() const { return m_maxCaptionLength; }
  BOOL FitsEachCaption() const { return m_fitEachCaption; }
  BOOL CaptionsBeside() const { return m_captionsBeside; }
  double GetThumbnailWidthRatio() const { return m_widthRatio; }
  BOOL UsesVisualTheme() const { return m_useVisualTheme; }
  BOOL Has3DEdges() const { return m_3dEdges; }
  BOOL ShowsCheckBoxes() const { return m_checkBoxes; }
  BOOL IsDragEnabled() const { return m_dragEnabled; }
  COLORREF GetBackgroundColour() const { return m_backgroundColour; }
  COLORREF GetSelectedFrameColour() const { return m_selectedFrameColour; }
  COLORREF GetPressedFrameColour() const { return m_pressedFrameColour; }
  UINT GetAnimationInterval() const { return m_animationInterval; }
  UINT GetAnimationPeriod() const { return m_animationPeriod; }
  UINT GetNotifyMessage() const { return m_notifyMessage; }
  // Returns a reference to the member; copy it if the text must survive a later SetEmptyText.
  const CString& GetEmptyText() const { return m_emptyText; }
  // Read-only access: windows are added and removed through AddDropWindow and
  // RemoveAllDropWindows.
  const CKWPDropTarget& GetDropTarget() const { return m_dropTarget; }
  BOOL IsAnimationRunning() const { return m_animationRunning; }
  // The tool-tip text at a client point; false for no tip.
  bool GetToolTipText(CPoint point, CString* text) const;
  // Mouse messages of the buttons, for the tool tip.
  void RelayToolTipEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Keys on a focused button: the arrows move the selection.
  void OnItemKey(UINT key);

  static COLORREF GetDefaultCellColour();
  static COLORREF GetDefaultCaptionColour();
  static COLORREF GetDefaultSelectedCaptionColour();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  int OnCreate(LPCREATESTRUCTA cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
  void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
  void OnDropFiles(HDROP drop) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
  // Because the message is posted, the owner handles it after the current call has returned, and
  // the items may have changed by then.
  void Notify(WPARAM code, LPARAM value) const;
  // Takes the entry by value, so ownership passes with the call. If the entry is not put into the
  // list, it is destroyed and the caller has nothing left to free.
  int InsertEntry(int index, std::unique_ptr<CKIPThumbnailCtrlEntry> entry);
  void RemoveEntries();
  // Extra rows (vertical) or columns beyond the grid, or 0.
  int ExtraLines() const;
  // With 4 columns and 3 rows there are 12 cells. Thirty vertical items then need 8 rows, which
  // leaves 5 beyond the grid to scroll through. A zero in either dimension gives no cells.
  UINT CellCount() const { return m_columns * m_rows; }
  void ScrollTo(int position);
  void UpdateScrollBarArrows(int position, int maximum);
  void RepaintItem(int index);
  // The pointer to member names which colour of the entry to set, so one routine can serve the
  // cell, caption and selected caption colours.
  void SetItemColour(int index, COLORREF CKIPThumbnailCtrlEntry::*colour, COLORREF value);
  void ClearOthers(int keep);
  void WaitUntilNoEntryBusy() const;
  void ComputeCommonCaptionSize();
  // Identifies the entry by number and not by pointer. A posted message can arrive after its entry
  // has been removed; a number can then be looked up without a match, whereas a pointer would
  // dangle.
  void OnLoaderDone(uint32_t serial);
  void Repaint();
  void ShowCellsUnlessEmptyText();
  // One routine can serve both directions because Windows gives matching codes the same value,
  // such as SB_LINEUP and SB_LINELEFT.
  void Scroll(UINT code, UINT position);

  CToolTipCtrl m_toolTip;
  ToolTipTextHandler m_toolTipHandler = nullptr;
  ToolTipTextCallback m_toolTipCallback = nullptr;
  void* m_toolTipContext = nullptr;
  // Text handed to a tool tip by pointer must outlive the notification handler, which a member
  // does and a local array would not. It holds at most 1023 characters and the terminator.
  char m_toolTipBuffer[1024] = {};
  BOOL m_vertical;
  UINT m_columns;
  UINT m_rows;
  UINT m_thumbnailSize;
  BOOL m_fitEachCaption;
  std::unique_ptr<CFont> m_captionFont;
  UINT m_commonCaptionSize = 0;
  UINT m_maxCaptionSize = 140;
  CKIPImage* m_placeholder = nullptr;
  BOOL m_ownsPlaceholder = FALSE;
  BOOL m_useLoaderThreads = TRUE;
  BOOL m_loadAutomatically = TRUE;
  UINT m_maxCaptionLength = 0;
  BOOL m_multiSelect = FALSE;
  COLORREF m_pressedFrameColour = 0;
  COLORREF m_selectedFrameColour = 0;
  BOOL m_closing = FALSE;
  // INFINITE means that a wait given this value never times out.
  DWORD m_loaderTimeout = INFINITE;
  BOOL m_loadingSuspended = FALSE;
  CPoint m_lastClickPoint{0, 0};
  HWND m_notifyWindow = nullptr;
  // Paired with m_notifyWindow, which is null until an owner sets it.
  UINT m_notifyMessage = WM_USER;
  BOOL m_showEmptyText = FALSE;
  CString m_emptyText;
  COLORREF m_backgroundColour;
  BOOL m_3dEdges = TRUE;
  BOOL m_clickActivatesSelected = FALSE;
  BOOL m_checkBoxes = FALSE;
  UINT m_animationInterval = 125;
  UINT m_animationPeriod = 0;
  CKSPTimer m_animationTimer;
  BOOL m_animationRunning = FALSE;
  BOOL m_captionsBeside = FALSE;
  double m_widthRatio = 0.0;
  // An item index, with -1 for none. Like any stored index, it has to be adjusted or reset when
  // entries before it are inserted or removed.
  int m_anchor = -1;
  BOOL m_useVisualTheme = TRUE;
  BOOL m_dragEnabled = FALSE;
  HWND m_lastDropWindow = nullptr;
  CKWPDropTarget m_dropTarget;
  // Counted in rows, not items. With 4 columns and a first row of 2, a vertical control shows item
  // 8 in its top left cell. A sideways control uses m_firstColumn times the number of rows
  // instead.
  UINT m_firstRow = 0;
  UINT m_firstColumn = 0;
  // Members are destroyed in reverse order, so the buttons below go before the entries they show.
  // Keep this order when moving members.
  std::vector<std::unique_ptr<CKIPThumbnailCtrlEntry>> m_entries;
  std::vector<std::unique_ptr<CKIPThumbnailButton>> m_buttons;
  std::unique_ptr<CPalette> m_palette;
  std::unique_ptr<CScrollBar> m_scrollBar;
  // Must follow each change made to the bar, or a comparison with it would give the wrong answer.
  // A new scroll bar has both arrows enabled, which matches this initial value.
  UINT m_scrollArrows = ESB_ENABLE_BOTH;  // as last set on the bar
  int m_scrollMaximum = 0;                // as last set on the bar
};
