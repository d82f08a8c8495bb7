// Moving pixels between the image library's images and library bitmaps, and
// the significant bits of a DICOM image.
#pragma once

#include <cstdint>

#include "dicom/KxHandles.h"

class CKIPImage;
class CKIPImageHolder;

// 0 for an empty handle; a grey 16-bit image counts the bits its first frame uses.
uint32_t GetImageBitsStored(const Kx::Dicom::Image& image);
// The same count, with frame0 standing for the image's first frame: the
// bitmap just stored under a syntax that keeps every value, so that the
// frame need not be decoded again.
uint32_t GetImageBitsStored(const Kx::Dicom::Image& image, const Kx::Bitmap& frame0);
// Top-down 0x11008 (grey palette) or 0x133008 bitmap; empty on failure, with
// "Unable to create bitmap. %s" when the library refuses the bitmap.
Kx::Bitmap CreateKxBitmapFromImage(const CKIPImage* image);
// Bitmap row i goes to memory row i; grey to 8 or 16 bits, colour to 24 bits.
bool KxBitmapToImageHolder(const Kx::Bitmap& bitmap, CKIPImageHolder* holder);
// Owned by the caller; null on failure.
CKIPImage* CreateImageFromKxBitmap(const Kx::Bitmap& bitmap);
CKIPImageHolder* CreateImageHolderFromKxBitmap(const Kx::Bitmap& bitmap);
