// The decision tree behind the capture exports: one image for teeth the user
// picks, or a progression; and the dataset of each captured image.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/CString.h"

class CKIPImage;
class CKLPLayoutTile;
class CKxDicomImageWrapperList;
class CWnd;
struct TeethSet;

// Results handed to the host.
constexpr UINT kCaptureCaptured = 0;
constexpr UINT kCaptureFailed = 1;
constexpr UINT kCaptureNothing = 2;

UINT CaptureImagesMain();
UINT SingleImageCapture();
UINT SingleOrProgressionCaptureEx();
UINT ProgressionCapture(const char* progressionFile);
// An endo series from the one image in ExistingSeriesList.
UINT CaptureEndoSeries();

uint64_t AddCapturedImage(CKxDicomImageWrapperList* list, HGLOBAL image, uint32_t permanentLow,
                          uint32_t permanentHigh, uint32_t deciduousLow, uint32_t deciduousHigh,
                          const char* seriesDescription, const char* imageComment);
// 0 when no dataset with pixels could be made; the text is in the last error.
uint64_t BuildCapturedImageDataset(CKxDicomImageWrapperList* list, HGLOBAL image, const TeethSet* teeth,
                                   const char* seriesDescription, const char* imageComment);

void ShowCapturedImagePreview(CWnd* parent, CKIPImage* image, uint32_t ownsImage, uint32_t style, COLORREF colour,
                              uint32_t seconds);

// The extra tool-tip text of a layout tile that a capture flow installs.
typedef CString* (*ShotDescriberCallback)(CString* result, const CKLPLayoutTile* tile);
extern ShotDescriberCallback ShotDescriberHook;
CString* DescribeShotForCapture(CString* result, const CKLPLayoutTile* tile);
