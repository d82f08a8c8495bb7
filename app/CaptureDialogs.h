// The questions a capture asks before its exposure, each a modal dialog over
// the host's main window. Each returns IDOK or IDCANCEL; -1 when the dialog
// could not be shown, with the reason in the last-error text.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/CString.h"

class CWnd;

struct TeethChoice {
  uint64_t permanentMask = 0;
  uint64_t deciduousMask = 0;
  uint32_t chartType = 0;
};

struct CaptureChoice {
  uint32_t choice = 1;  // 1 single image, any other value a progression
  TeethChoice teeth;
  CString progressionFile;
};

INT_PTR RunSelectTeethDialog(CWnd* parent, uint32_t chartType, TeethChoice* out);
INT_PTR RunSingleOrProgressionDialog(CWnd* parent, CaptureChoice* out);
INT_PTR RunSingleOrProgressionDialogEx(CWnd* parent, CaptureChoice* out);
INT_PTR RunSelectProgressionDialog(CWnd* parent, CString* progressionFile);
// The progression capture itself: IDOK after Done with the images handed to
// the captured-image list, IDCANCEL otherwise, -1 when it could not be shown.
// endedAtStart (when given) tells a dialog that ended itself while it was
// being set up; the last-error text then says why.
INT_PTR RunProgressionCaptureDialog(CWnd* parent, const char* progressionFile, bool* endedAtStart = nullptr);
