// The progress strip of a running progression: one rounded cell per entry
// with the entry's captured images (the front one shown), its number, a
// caption and, over the current entry, a status text. The user picks the
// current entry, drags an image from one entry onto another, clicks the
// stacked-images badge or double-clicks an entry; each is told to the owner.
//
// The strip keeps pointers to images it does not own: only DeleteAllImages
// destroys them. Index arguments are cell positions; an index at or beyond
// the cell count does nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dental/KSPToothProgression.h"
#include "framework/CImageList.h"
#include "framework/CRect.h"
#include "framework/CWnd.h"
#include "framework/Collections.h"
#include "framework/GdiObjects.h"
#include "imaging/KIPImage.h"
#include "support/KSPBackground.h"
#include "support/KSPCellLayout.h"
#include "support/KSPMouseLeaveTracker.h"

class CKCTRLPToothControl_ProgressionProgress;

// The 64-bit identifier an image keeps in its two extra-data words.
std::uint64_t GetImageId(const CKIPImage* image);

// One cell of the strip.
class CKCTRLPToothControl_ProgressionProgressEntry {
public:
  CKCTRLPToothControl_ProgressionProgressEntry() = default;
  virtual ~CKCTRLPToothControl_ProgressionProgressEntry() = default;
  CKCTRLPToothControl_ProgressionProgressEntry(const CKCTRLPToothControl_ProgressionProgressEntry&) = delete;
  CKCTRLPToothControl_ProgressionProgressEntry& operator=(const CKCTRLPToothControl_ProgressionProgressEntry&) =
      delete;

  // A null entry leaves the copy as it is.
  virtual void Init(std::uint32_t index, const _KSPToothProgressionEntry* entry,
                    CKCTRLPToothControl_ProgressionProgress* owner);
  virtual void ResetFonts();
  virtual void DeleteFonts();
  virtual void Draw(CDC* dc);
  // The front image as a 128-pixel thumbnail, its hot spot its middle; null
  // without an image.
  virtual std::unique_ptr<CImageList> CreateDragImage(POINT* hotSpot);
  virtual bool IsPointInBadge(int x, int y) const;
  virtual bool IsPointInImage(int x, int y) const;
  virtual bool IsPointInCaption(int x, int y) const;
  virtual bool ContainsImage(const CKIPImage* image) const;
  virtual bool ContainsImageId(std::uint64_t id) const;
  virtual bool FirstImageHasId(std::uint64_t id) const;
  virtual bool IsFirstImage(const CKIPImage* image) const;
  virtual CKIPImage* GetFirstImage() const;
  virtual void DeleteAllImages();
  virtual void SetLabel(const char* label);
  virtual _KSPToothProgressionEntry* GetProgressionEntry() { return &m_entry; }

  // The caption's text as drawn.
  CString CaptionText() const;

  CRect m_cellRect;
  CRect m_badgeRect;    // recomputed at each paint, empty until drawn
  CRect m_imageRect;
  CRect m_captionRect;
  CKCTRLPToothControl_ProgressionProgress* m_owner = nullptr;
  _KSPToothProgressionEntry m_entry;
  std::uint32_t m_index = 0;
  std::uint32_t m_current = 0;
  std::vector<CKIPImage*> m_images;  // front first
  CString m_label;
  std::unique_ptr<CFont> m_captionFont;
  std::unique_ptr<CFont> m_numberFont;

private:
  void DrawStatus(CDC* dc, CRect area, bool enabled);
  void DrawFrontImage(CDC* dc, CRect area, bool enabled);
  void DrawBadge(CDC* dc);
  void DrawNumber(CDC* dc, CRect area, bool enabled);
  void DrawFrame(CDC* dc, CRect rect, COLORREF colour);
  void DrawCaption(CDC* dc, bool enabled);
};

// A (message, wParam) pair sent to the owner with a cell index; a message of
// 0 is not sent.
struct ProgressNotification {
  UINT message = WM_USER;
  WPARAM wParam = 0;
};

class CKCTRLPToothControl_ProgressionProgress : public CWnd {
public:
  using Entry = CKCTRLPToothControl_ProgressionProgressEntry;
  static const char kClassName[];
  static constexpr COLORREF kNone = 0xFFFFFFFF;

  CKCTRLPToothControl_ProgressionProgress();
  ~CKCTRLPToothControl_ProgressionProgress() override;

  // A child window of the strip's class (it takes double clicks).
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  virtual void SetNumberingSet(TeethSet* set);
  // One cell per entry, their numbering taken from the numbering set.
  virtual void SetProgression(CKSPToothProgression* progression);
  // A cell for progression entry index appended, holding the image.
  virtual void AppendEntryWithImage(std::uint32_t index, CKIPImage* image);
  // A cell for the progression entry just inserted at index, holding the image.
  virtual void InsertEntryWithImage(std::uint32_t index, CKIPImage* image);
  virtual void SetCurrentEntry(std::uint32_t index, bool notify);
  virtual int GetCurrentEntryIndex() const;
  virtual Entry* GetCurrentEntry() const;
  virtual Entry* FindEntryByImageId(std::uint64_t id) const;
  virtual Entry* FindEntryByImage(const CKIPImage* image) const;
  virtual Entry* GetEntry(std::uint32_t index) const;
  virtual void SetEntryTeethSet(std::uint32_t index, TeethSet teeth);
  // kNone for no shadow or background.
  virtual void SetStatus(const char* text, COLORREF textColour, COLORREF shadowColour, COLORREF background);
  virtual void ClearStatus();
  virtual void AddImageToCurrent(CKIPImage* image);
  // In front; an image already in the cell moves to the front.
  virtual void AddImage(std::uint32_t index, CKIPImage* image);
  // The old image is not deleted.
  virtual void ReplaceImage(CKIPImage* oldImage, CKIPImage* newImage);
  virtual void ClearImages(std::uint32_t index);
  virtual void RemoveFirstImage(std::uint32_t index);
  virtual void RemoveImage(std::uint32_t index, CKIPImage* image);
  virtual CKIPImage* GetFirstImageOfCurrent() const;
  virtual CKIPImage* GetFirstImage(std::uint32_t index) const;
  virtual int GetImages(std::uint32_t index, CArray<CKIPImage*>& out) const;
  virtual bool AllEntriesHaveImages(bool includeContinuous) const;
  virtual int CountEntriesWithImages() const;
  virtual int GetEntryCount() const { return static_cast<int>(m_cells.size()); }
  virtual bool MoveImageWithIdToFront(std::uint32_t index, std::uint64_t id);
  virtual bool MoveImageToFront(std::uint32_t index, const CKIPImage* image);
  // Destroys every image of every cell.
  virtual void DeleteAllImages();
  virtual void SetCellWidthForColumns(RECT rect, UINT columns);
  virtual void SetCellWidthForColumnsInWindow(CWnd* window, UINT columns);
  virtual void SetCellWidth(UINT width);
  virtual void PaintBuffered(CDC* target);
  // The cell under the position of the last message, or -1.
  virtual int EntryAtCursor() const;
  virtual void SelectEntryAtCursor();
  virtual BOOL EnableWindow(BOOL enable = TRUE);
  virtual void RemoveAllEntries();
  virtual void CreateEntries(std::uint32_t count);
  virtual void Draw(CDC* dc);
  virtual void Layout();
  // The first cell containing the point, its index in *index when asked.
  virtual Entry* HitTest(int x, int y, int* index) const;
  virtual bool IsPointInEntry(int x, int y, const Entry* cell) const;
  virtual void ClearCurrentFlags();
  virtual void NotifyCurrentEntryChanged(std::uint32_t index);
  virtual void NotifyEntryDoubleClicked(std::uint32_t index);
  virtual void NotifyImageDropped(std::uint32_t source, std::uint32_t target);
  virtual void NotifyBadgeClicked(std::uint32_t index);
  virtual void NotifyCaptionDoubleClicked(std::uint32_t index);

  // The last drop; -1, -1 before any.
  void GetDropIndexes(int* source, int* target) const;
  const CString& GetStatusText() const { return m_statusText; }
  bool IsDragging() const { return m_dragging; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnEnable(BOOL enable) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;
  void OnMouseLeave() override;
  void OnCaptureChanged(HWND capturing) override;

  TeethSet* m_numberingSet = nullptr;
  CKSPToothProgression* m_progression = nullptr;
  CString m_statusText;
  COLORREF m_statusTextColor = 0xFFFFFF;
  COLORREF m_statusBackground = kNone;
  COLORREF m_statusShadowColor = 0x808080;
  CKSPBackground m_background;
  COLORREF m_frameColor = 0xFFFFFF;
  COLORREF m_shadowColor = 0x808080;
  COLORREF m_currentFrameColor = 0xFF0000;
  COLORREF m_captionTextColor = 0x000000;
  COLORREF m_captionFill = 0xFFFFFF;
  COLORREF m_numberColor = 0x00FFFF;
  COLORREF m_currentNumberColor = 0xFF0000;
  COLORREF m_numberShadowColor = 0x808080;
  CWnd* m_owner = nullptr;
  ProgressNotification m_currentEntryChangedNotify;
  ProgressNotification m_entryDoubleClickedNotify;
  ProgressNotification m_imageDroppedNotify;
  ProgressNotification m_badgeClickedNotify;
  ProgressNotification m_captionDoubleClickedNotify{0, 0};

private:
  void Notify(const ProgressNotification& notification, std::uint32_t index);
  void Repaint(BOOL erase = FALSE);
  // Only the cell's rectangle once the cells are laid out.
  void RepaintCell(const Entry* cell);
  void CopyNumbering(_KSPToothProgressionEntry* entry) const;
  std::unique_ptr<Entry> MakeCell(std::uint32_t index, const _KSPToothProgressionEntry* entry);
  void RenumberCells();
  void EndDrag();

  std::vector<std::unique_ptr<Entry>> m_cells;
  CKSPCellLayout m_cellLayout;
  bool m_layoutValid = false;
  CKSPMouseLeaveTracker m_mouseTracker;
  bool m_pressed = false;
  CPoint m_pressPoint;
  Entry* m_pressedCell = nullptr;
  int m_pressedIndex = -1;
  bool m_dragging = false;
  bool m_dragAllowed = false;
  std::unique_ptr<CImageList> m_dragImage;
  int m_dropSource = -1;
  int m_dropTarget = -1;
};
