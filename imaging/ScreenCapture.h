// Captures of the screen, the desktop or a window into a new 24-bit image,
// owned by the caller; null for an empty rectangle or when no image can be made.
#pragma once

#include <windows.h>

#include "imaging/KIPImage.h"

CKIPImage* CaptureScreenRect(const RECT* rect);
CKIPImage* CaptureDesktopImage();
// An invisible or null window captures the desktop.
CKIPImage* CaptureWindowImage(HWND window);
