// The hidden bridge dialog of one exposure. Run modally on the thread of its
// caller (the interface thread for a single capture or a test image, an
// entry's worker thread in a progression), it waits until the scanner
// window is free, enables it for itself, relays the window's status to the
// capture-state record, answers the window's questions, and ends with an
// image (IDOK) or without one (IDCANCEL, the reason in the last-error text).
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/Afx.h"
#include "support/KSPTimer.h"

class CaptureContextLink;

class CCaptureInterfaceDlg : public CDialog {
public:
  explicit CCaptureInterfaceDlg(CWnd* parent = nullptr);
  ~CCaptureInterfaceDlg() override;

  // The next exposure is a test image kept as a calibration copy.
  void EnableCalibrationCapture() { m_calibration = 1; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  void OnOK() override;
  void OnCancel() override;

  // After IDOK without a context, the caller's packed DIB; null otherwise.
  HGLOBAL m_resultImage = nullptr;
  // The teeth of the exposure without a context, set by the caller.
  uint64_t m_permanentMask = 0;
  uint64_t m_deciduousMask = 0;
  uint32_t m_userCancelled = 0;
  // The capture-state record of a progression entry, or null.
  CaptureContextLink* m_context = nullptr;
  uint32_t m_calibration = 0;

private:
  // The first end counts; what comes after it changes nothing.
  void End(int result);
  LRESULT OnStatus(const char* text, UINT kind);
  LRESULT OnImageReady(HGLOBAL image);
  LRESULT OnTargetText(char* buffer, UINT size);
  LRESULT OnTeethMasks(uint64_t* permanentMask, uint64_t* deciduousMask);
  // Waits the interval; on the interface thread its messages keep coming.
  void WaitBetweenPolls(uint32_t intervalMs);
  // Frees the images the window posted that were not taken.
  void ReleaseUntakenImages();

  CKSPTimer m_timer;
  HWND m_scannerWindow = nullptr;
  bool m_ended = false;
  bool m_enabled = false;
};
