// One cell of the thumbnail control: an owner-drawn button that paints the
// entry it shows (frame, picture or animation frame, check box, caption),
// turns the mouse on the cell into calls of the control, and runs the image
// drag of an entry out of the control.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/CImageList.h"
#include "framework/Controls.h"
#include "framework/SyncObjects.h"
#include "support/KSPMouseLeaveTracker.h"
#include "support/KSPVisualTheme.h"

class CKIPThumbnailCtrl;
class CKIPThumbnailCtrlEntry;

class CKIPThumbnailButton : public CButton {
public:
  explicit CKIPThumbnailButton(CKIPThumbnailCtrl* control) : m_control(control) {}
  ~CKIPThumbnailButton() override;

  BOOL Create(const RECT& rect, UINT id);
  // Moves the cell in the control.
  void Place(const RECT& rect);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  virtual void DrawContent(CDC* dc, const DRAWITEMSTRUCT* item);
  // The fitted caption size in tenths of a point, or 0x7FFFFFFF.
  int MeasureCaption(const CKIPThumbnailCtrlEntry* entry);
  // Draws the next frame of an animated entry on the window.
  void DrawAnimationStep();

  int GetEntryIndex() const { return m_entryIndex; }
  void SetEntryIndex(int index) { m_entryIndex = index; }
  CPoint GetOrigin() const { return m_origin; }
  BOOL IsDragging() const { return m_dragging; }
  bool IsHot() const { return m_mouseTracker.IsTracking(); }
  // Computed at the last paint.
  const CRect& GetThumbnailRect() const { return m_thumbnailRect; }
  const CRect& GetCaptionRect() const { return m_captionRect; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  UINT OnGetDlgCode() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

private:
  CKIPThumbnailCtrlEntry* Entry() const;
  void ComputeRects(const CRect& item, const CKIPThumbnailCtrlEntry& entry);
  void DrawFrame(CDC& dc, const DRAWITEMSTRUCT& item, const CKIPThumbnailCtrlEntry& entry);
  void DrawPicture(CDC& dc, CKIPThumbnailCtrlEntry& entry);
  void DrawCaption(CDC& dc, const DRAWITEMSTRUCT& item, const CKIPThumbnailCtrlEntry& entry);
  CString CutCaption(const CString& caption) const;
  void BeginDrag(CPoint point);
  void EndDrag(CPoint point);

  int m_entryIndex = -1;
  CPoint m_origin{0, 0};
  CKIPThumbnailCtrl* m_control;
  BOOL m_leftPressed = FALSE;
  BOOL m_rightPressed = FALSE;
  BOOL m_dragging = FALSE;
  std::unique_ptr<CImageList> m_dragImage;
  CCriticalSection m_paintLock;
  CRect m_thumbnailRect;
  CRect m_captionRect;
  CKSPMouseLeaveTracker m_mouseTracker;
  CKSPVisualTheme m_theme;
};
