/*
 * Loads the bitmap first, because its height becomes the image height, then creates the list and
 * adds the bitmap, giving up at the first step that fails.
 */
#include "support/LoadImageListBitmap.h"

#include "framework/CImageList.h"
#include "framework/GdiObjects.h"

bool LoadImageListBitmap(CImageList* imageList, UINT bitmapId, int imageWidth, int growCount, COLORREF maskColour) {
  if (imageList == nullptr) return false;
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(bitmapId)) return false;
  BITMAP info{};
  if (!bitmap.GetBitmap(&info)) return false;
  if (!imageList->Create(imageWidth, info.bmHeight, ILC_COLOR8 | ILC_MASK, 0, growCount)) return false;
  return imageList->Add(&bitmap, maskColour) >= 0;
}
