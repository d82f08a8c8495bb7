/*
 * Fills the host's table of function pointers with the capture functions linked into this process,
 * so that callers of the table need no loaded DLL.
 */
#include "InProcessExports.h"

#include <windows.h>

extern "C" {
// These must be kept in step with the definitions by hand: C names carry no parameter types, so
// the linker can't report a changed type.
UINT __stdcall QVDLLCaptureImages(const void* params);
UINT __stdcall QVDLLCaptureImagesEX(const void* params, const void* paramsEx);
UINT __stdcall QVDLLCaptureImagesInto(void* images, const char* seriesUid, const void* params, const void* paramsEx);
UINT __stdcall QVDLLCaptureEndoSeriesFrom(void* base, const void* params, const void* paramsEx);
int __stdcall QVDLLGetNumberOfCapturedImages();
void* __stdcall QVDLLGetNextImage(void* result);
void __stdcall QVDLLPurgeImages();
UINT __stdcall QVDLLGetErrorMessage(char* buf, UINT size);
}

host::QvdllExports InProcessExports() {
  // Entries not assigned below stay null, so test a pointer before calling any other export.
  host::QvdllExports api = {};
  api.CaptureImages = &QVDLLCaptureImages;
  api.CaptureImagesEX = &QVDLLCaptureImagesEX;
  api.CaptureImagesInto = &QVDLLCaptureImagesInto;
  api.CaptureEndoSeriesFrom = &QVDLLCaptureEndoSeriesFrom;
  api.GetNumberOfCapturedImages = &QVDLLGetNumberOfCapturedImages;
  // Declared with void pointers above, while the table wants dataset handles.
  api.GetNextImage = reinterpret_cast<host::DatasetHandle*(__stdcall*)(host::DatasetHandle*)>(&QVDLLGetNextImage);
  api.PurgeImages = &QVDLLPurgeImages;
  api.GetErrorMessage = &QVDLLGetErrorMessage;
  return api;
}
