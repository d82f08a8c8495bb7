/*
 * Makes, loads and edits a comctl32 image list, with both Create forms handing the new list to
 * Attach, which destroys the one held before.
 */
#include "framework/CImageList.h"

#include "framework/GdiObjects.h"
#include "framework/ModuleState.h"

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(bitmapId), RT_BITMAP);
  // A missing resource leaves the held list alone, while a failed load reaches Attach as null and
  // the old list is gone.
  if (!module) return FALSE;
  return Attach(ImageList_LoadImageA(module, MAKEINTRESOURCEA(bitmapId), cx, grow, mask, IMAGE_BITMAP, 0));
}

BOOL CImageList::Attach(HIMAGELIST list) {
  DeleteImageList();
  m_hImageList = list;
  return list != nullptr;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  m_hImageList = nullptr;
  return list;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detach clears the member first, so the object no longer holds the handle when the list is
  // destroyed.
  return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* image, CBitmap* mask) {
  return ImageList_Add(m_hImageList, *image, mask ? HBITMAP(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF mask) { return ImageList_AddMasked(m_hImageList, *image, mask); }

BOOL CImageList::Replace(int index, CBitmap* image, CBitmap* mask) {
  return ImageList_Replace(m_hImageList, index, *image, mask ? HBITMAP(*mask) : nullptr);
}
