// The host's own declarations of what a capture extension exports. A host is
// built apart from the extension, so nothing here comes from the module.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace host {

// For a host, an image pointer is a pointer to an 8-byte dataset handle:
// a table pointer and the dataset interface (null for an empty handle).
struct DatasetHandle {
  void* table;
  void* dataset;
};
static_assert(sizeof(void*) != 4 || sizeof(DatasetHandle) == 8, "the extension hands out 8-byte handles");

using TranslateCallback = void(__stdcall*)(const char* text, char* out, UINT outSize);
using ImageCallback = void(__stdcall*)(void* image);
using CreateDisplayImageCallback = HGLOBAL(__stdcall*)(HGLOBAL packedDib, UINT reserved);
using SaveAsYouGoCallback = BYTE(__stdcall*)(void* image);
using StringGetter = UINT(__stdcall*)(char* buf, UINT size);

// The 27 exports, in the alphabetical order of their names.
struct QvdllExports {
  UINT(__stdcall* CaptureEndoSeriesFrom)(void* base, const void* params, const void* paramsEx);
  UINT(__stdcall* CaptureImages)(const void* params);
  UINT(__stdcall* CaptureImagesEX)(const void* params, const void* paramsEx);
  UINT(__stdcall* CaptureImagesInto)(void* images, const char* seriesUid, const void* params, const void* paramsEx);
  void(__stdcall* DisplayOptions)();
  StringGetter GetDescription;
  StringGetter GetDescriptiveName;
  StringGetter GetErrorMessage;
  StringGetter GetExendedVersionInformation;
  DatasetHandle*(__stdcall* GetNextImage)(DatasetHandle* result);
  int(__stdcall* GetNumberOfCapturedImages)();
  StringGetter GetSupportedClassUIDs;
  StringGetter GetSupportedModalities;
  UINT(__stdcall* GetType)();
  StringGetter GetTypeDescription;
  void(__stdcall* PurgeImages)();
  void(__stdcall* SetAdvancedImageDisplayCallback)(ImageCallback callback);
  void(__stdcall* SetCreateDisplayImageCallback)(CreateDisplayImageCallback callback);
  void(__stdcall* SetImageExtensionDirectory)(const char* folder);
  void(__stdcall* SetMainWindow)(HWND window);
  void(__stdcall* SetSafetyCacheCallback)(ImageCallback callback);
  void(__stdcall* SetSafetyCacheDeleteCallback)(ImageCallback callback);
  void(__stdcall* SetSaveAsYouGoCallback)(SaveAsYouGoCallback callback);
  void(__stdcall* SetStorageDirectory)(const char* folder, const char* name);
  void(__stdcall* SetTranslateCallback)(TranslateCallback callback);
  BOOL(__stdcall* SupportsImageClassUID)(const char* uid);
  BOOL(__stdcall* SupportsModality)(const char* code);
};

// Every export name with the slot it fills, in ordinal order.
struct ExportSlot {
  const char* name;
  FARPROC* slot;
};
std::vector<ExportSlot> ExportSlots(QvdllExports& exports);

}  // namespace host
