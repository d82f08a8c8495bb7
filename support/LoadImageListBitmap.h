// Fills an image list from a bitmap resource of the module.
#pragma once

#include <windows.h>

class CImageList;

// Images of imageWidth and of the bitmap's height, 8-bit colour with a mask
// from maskColour. False for a null list, a bitmap that cannot be loaded, or
// a list that cannot be made or filled.
bool LoadImageListBitmap(CImageList* imageList, UINT bitmapId, int imageWidth, int growCount, COLORREF maskColour);
