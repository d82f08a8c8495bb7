/*
 * Holds the captured images and ties a display image to its wrapper through a 64-bit id. Saving
 * offers the wrapper found by that id to the host's callback and marks it on success. The queries
 * read that mark, and the removal uses it to take stored images off a list.
 */
#include "app/CapturedImageList.h"

#include "app/AppSettings.h"
#include "app/HostCallbacks.h"
#include "support/InitOrder.h"
#include "dicom/KxDicomImageWrapper.h"
#include "imaging/KIPImage.h"

CKxDicomImageWrapperList CapturedImageList SEVRIN_INIT_ORDER(kInitOrderCapturedImages);

uint64_t GetImageIdOfImage(const CKIPImage* image) {
  if (!image) return 0;
  // Extra words 1 and 2 give the id 0x200000001.
  return uint64_t{image->GetExtraWord1()} | (uint64_t{image->GetExtraWord2()} << 32);
}

bool SaveImageAsYouGo(CKxDicomImageWrapperList* list, const CKIPImage* image) {
  SaveAsYouGoCallback callback = HostSaveAsYouGoCallback;
  if (TheAppSettings.saveAsYouGo == 0 || !callback || !list || !image) return false;
  CKxDicomImageWrapper* wrapper = list->FindByImageId(GetImageIdOfImage(image));
  if (!wrapper) return false;
  // An answer of 0 leaves the wrapper unmarked, so RemoveSavedAsYouGoImages keeps it in the list.
  if (callback(wrapper) == 0) return false;
  wrapper->MarkSaved();
  return true;
}

bool IsSavedAsYouGo(const CKxDicomImageWrapper* wrapper) { return wrapper && wrapper->IsMarkedSaved(); }

bool IsImageIdSavedAsYouGo(const CKxDicomImageWrapperList* list, uint64_t id) {
  return list && IsSavedAsYouGo(list->FindByImageId(id));
}

bool IsImageSavedAsYouGo(const CKxDicomImageWrapperList* list, const CKIPImage* image) {
  return list && image && IsImageIdSavedAsYouGo(list, GetImageIdOfImage(image));
}

void RemoveSavedAsYouGoImages(CKxDicomImageWrapperList* list, bool deleteThem) {
  if (!list) return;
  // The index moves on only past a kept wrapper; after a removal the next one has slid into the
  // same position.
  for (int i = 0; i < list->GetCount();) {
    if (!IsSavedAsYouGo(list->GetAt(i))) {
      ++i;
    } else if (deleteThem) {
      list->DeleteAt(i);
    } else {
      list->RemoveAt(i);
    }
  }
}
