// Placeholder exports; the application layer replaces them.
#include <windows.h>
#include <cstring>

extern "C" {
UINT __stdcall QVDLLGetType() { return 2; }
}

#define SEVRIN_STUB(name, ret, params, body) \
  extern "C" ret __stdcall name params { body }

SEVRIN_STUB(QVDLLGetDescriptiveName, UINT, (char* buf, UINT size), {
  const char* t = "Sevrin Digital X-ray";
  if (buf && size) { strncpy(buf, t, size - 1); buf[size - 1] = 0; }
  return (UINT)strlen(t) + 1; })
SEVRIN_STUB(QVDLLGetTypeDescription, UINT, (char*, UINT), { return 1; })
SEVRIN_STUB(QVDLLGetDescription, UINT, (char*, UINT), { return 1; })
SEVRIN_STUB(QVDLLGetExendedVersionInformation, UINT, (char*, UINT), { return 1; })
SEVRIN_STUB(QVDLLGetErrorMessage, UINT, (char*, UINT), { return 1; })
SEVRIN_STUB(QVDLLGetSupportedModalities, UINT, (char*, UINT), { return 1; })
SEVRIN_STUB(QVDLLGetSupportedClassUIDs, UINT, (char*, UINT), { return 1; })
SEVRIN_STUB(QVDLLSupportsModality, BOOL, (const char*), { return 0; })
SEVRIN_STUB(QVDLLSupportsImageClassUID, BOOL, (const char*), { return 0; })
SEVRIN_STUB(QVDLLSetMainWindow, void, (HWND), {})
SEVRIN_STUB(QVDLLSetStorageDirectory, void, (const char*, const char*), {})
SEVRIN_STUB(QVDLLSetImageExtensionDirectory, void, (const char*), {})
SEVRIN_STUB(QVDLLSetTranslateCallback, void, (void*), {})
SEVRIN_STUB(QVDLLSetSafetyCacheCallback, void, (void*), {})
SEVRIN_STUB(QVDLLSetSafetyCacheDeleteCallback, void, (void*), {})
SEVRIN_STUB(QVDLLSetAdvancedImageDisplayCallback, void, (void*), {})
SEVRIN_STUB(QVDLLSetCreateDisplayImageCallback, void, (void*), {})
SEVRIN_STUB(QVDLLSetSaveAsYouGoCallback, void, (void*), {})
SEVRIN_STUB(QVDLLCaptureImages, UINT, (const void*), { return 1; })
SEVRIN_STUB(QVDLLCaptureImagesEX, UINT, (const void*, const void*), { return 1; })
SEVRIN_STUB(QVDLLCaptureImagesInto, UINT, (void*, const char*, const void*, const void*), { return 1; })
SEVRIN_STUB(QVDLLCaptureEndoSeriesFrom, UINT, (void*, const void*, const void*), { return 1; })
SEVRIN_STUB(QVDLLGetNumberOfCapturedImages, int, (), { return 0; })
SEVRIN_STUB(QVDLLGetNextImage, void*, (void* storage), { memset(storage, 0, 8); return storage; })
SEVRIN_STUB(QVDLLPurgeImages, void, (), {})
SEVRIN_STUB(QVDLLDisplayOptions, void, (), {})
