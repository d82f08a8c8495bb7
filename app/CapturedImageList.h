// The images waiting for the host, first in, first out, and the
// save-as-you-go marks that keep images the host stored already out of it.
#pragma once

#include <cstdint>

#include "dicom/KxDicomImageWrapperList.h"

class CKIPImage;
class CKxDicomImageWrapper;

extern CKxDicomImageWrapperList CapturedImageList;

// Hands the wrapper of the image to the host's save-as-you-go callback and
// marks it saved when the host stored it.
bool SaveImageAsYouGo(CKxDicomImageWrapperList* list, const CKIPImage* image);
bool IsSavedAsYouGo(const CKxDicomImageWrapper* wrapper);
bool IsImageIdSavedAsYouGo(const CKxDicomImageWrapperList* list, uint64_t id);
bool IsImageSavedAsYouGo(const CKxDicomImageWrapperList* list, const CKIPImage* image);
// Removes every marked wrapper, deleting it when asked.
void RemoveSavedAsYouGoImages(CKxDicomImageWrapperList* list, bool deleteThem);
// The id a display image carries in its two extra words, low word first.
uint64_t GetImageIdOfImage(const CKIPImage* image);
