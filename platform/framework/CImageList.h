// Owner of a comctl32 image list; the drag functions are the list's own.
#pragma once

#include <windows.h>
#include <commctrl.h>

class CBitmap;

class CImageList {
public:
  CImageList() = default;
  // The list goes with the object unless Detach has taken it out.
  ~CImageList() { DeleteImageList(); }
  // A copy would hold the same handle, and both destructors would destroy it.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // The handle is only lent; the object still destroys it.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // From a bitmap resource of the current resource module; the image height
  // is the bitmap's.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  // Takes ownership of the list; null just empties the object and gives FALSE.
  BOOL Attach(HIMAGELIST list);
  // The caller has to destroy the list it gets.
  HIMAGELIST Detach();
  BOOL DeleteImageList();

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  int Add(CBitmap* image, CBitmap* mask);
  int Add(CBitmap* image, COLORREF mask);
  int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
  BOOL Replace(int index, CBitmap* image, CBitmap* mask);
  // Later images move down: after Remove(1), the image that was at 2 is at 1.
  BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
  BOOL Draw(HDC dc, int index, POINT at, UINT style) const {
    return ImageList_Draw(m_hImageList, index, dc, at.x, at.y, style);
  }
  COLORREF SetBkColor(COLORREF colour) { return ImageList_SetBkColor(m_hImageList, colour); }
  BOOL GetImageInfo(int index, IMAGEINFO* out) const { return ImageList_GetImageInfo(m_hImageList, index, out); }
  BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }

  // A drag runs BeginDrag, DragEnter, DragMove, DragLeave, EndDrag. The calls after BeginDrag are
  // static because comctl32 itself keeps the one drag image in progress.
  BOOL BeginDrag(int index, POINT hotSpot) { return ImageList_BeginDrag(m_hImageList, index, hotSpot.x, hotSpot.y); }
  // The position counts from the window's upper left corner, not from its client area.
  static BOOL DragEnter(HWND lock, POINT at) { return ImageList_DragEnter(lock, at.x, at.y); }
  static BOOL DragMove(POINT at) { return ImageList_DragMove(at.x, at.y); }
  static BOOL DragLeave(HWND lock) { return ImageList_DragLeave(lock); }
  static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
  static void EndDrag() { ImageList_EndDrag(); }

  HIMAGELIST m_hImageList = nullptr;
};
