// The host's callbacks, other than the translator's (support/Translator.h).
// Each slot is null until the host sets it and is never reset by the module.
#pragma once

#include <windows.h>

class CKxDicomImageWrapper;

typedef void(__stdcall* SafetyCacheCallback)(CKxDicomImageWrapper* image);
typedef void(__stdcall* SafetyCacheDeleteCallback)(CKxDicomImageWrapper* image);
typedef void(__stdcall* AdvancedImageDisplayCallback)(CKxDicomImageWrapper* image);
// The result is a packed DIB of the host's own; the module frees both handles.
typedef HGLOBAL(__stdcall* CreateDisplayImageCallback)(HGLOBAL packedDib, UINT reserved);
// Non-zero: the host stored the image.
typedef BYTE(__stdcall* SaveAsYouGoCallback)(CKxDicomImageWrapper* image);

extern SafetyCacheCallback HostSafetyCacheCallback;
extern SafetyCacheDeleteCallback HostSafetyCacheDeleteCallback;
extern AdvancedImageDisplayCallback HostAdvancedImageDisplayCallback;
extern CreateDisplayImageCallback HostCreateDisplayImageCallback;
extern SaveAsYouGoCallback HostSaveAsYouGoCallback;
