#include "scanner/CaptureInterfaceDlg.h"

#include <algorithm>
#include <cstring>

#include "resources/ScannerResources.h"
#include "scanner/CaptureContextLink.h"
#include "scanner/CaptureInterfaceDlgEX.h"
#include "scanner/CaptureMessages.h"
#include "scanner/CaptureTiming.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "scanner/ImageHandover.h"
#include "support/MessagePump.h"
#include "support/Translator.h"

namespace {

// Dispatches everything queued, paints included.
void DispatchQueuedMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

CCaptureInterfaceDlg::CCaptureInterfaceDlg(CWnd* parent) : CDialog(IDD_CAPTURE_BRIDGE, parent) {}

CCaptureInterfaceDlg::~CCaptureInterfaceDlg() = default;

BOOL CCaptureInterfaceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  TranslateWindowTree(this);
  m_scannerWindow = CaptureInterfaceWindow.load();
  if (!m_scannerWindow || !::IsWindow(m_scannerWindow)) {
    AssignLastErrorText(Translate("Internal Error!!!  The capture interface dialog could not be created"));
    End(IDCANCEL);
    return TRUE;
  }
  OnStatus("Preparing Interface", kCaptureStatusPreparing);
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  ::ShowWindow(m_scannerWindow, m_context ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
  if (m_context) Sleep(BridgeSettleSleep());

  // Another bridge may still hold the window.
  while (!m_ended && ::SendMessageA(m_scannerWindow, WM_CAPTURE_QUERY_BUSY, 0, 0) == 1)
    WaitBetweenPolls(BridgeBusyPollInterval());
  if (m_ended) return TRUE;
  if (!::IsWindow(m_scannerWindow)) {
    AssignLastErrorText(Translate("Internal Error!!!  The capture interface dialog could not be created"));
    End(IDCANCEL);
    return TRUE;
  }
  // A failure leaves the window's last-error text.
  if (!::SendMessageA(m_scannerWindow, WM_CAPTURE_ENABLE, m_context ? 1 : 0, reinterpret_cast<LPARAM>(m_hWnd))) {
    End(IDCANCEL);
    return TRUE;
  }
  if (!m_ended) m_timer.Start(m_hWnd, BridgeFirstAbortCheck());
  // No focus: the keyboard stays with the scanner window.
  return FALSE;
}

void CCaptureInterfaceDlg::WaitBetweenPolls(uint32_t intervalMs) {
  // A worker may sleep; the interface thread must keep answering, or a
  // bridge attached on a worker could never finish.
  if (m_context) {
    Sleep(intervalMs);
    return;
  }
  const DWORD start = GetTickCount();
  for (DWORD elapsed = 0; elapsed < intervalMs && !m_ended; elapsed = GetTickCount() - start) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, intervalMs - elapsed, QS_ALLINPUT);
    DispatchQueuedMessages();
  }
}

void CCaptureInterfaceDlg::OnTimer(UINT_PTR id) {
  if (!m_timer.IsTimerId(id)) {
    CDialog::OnTimer(id);
    return;
  }
  m_timer.Stop();
  // An abort waits until the window is done enabling.
  if (m_context && m_context->IsStopRequested() &&
      ::SendMessageA(m_scannerWindow, WM_CAPTURE_QUERY_IDLE, 0, 0) == 1) {
    AssignLastErrorText(Translate("Cancelled by invoking process."));
    m_context->MarkEndedWithoutImage();
    End(IDCANCEL);
    return;
  }
  m_timer.Start(m_hWnd, BridgeAbortCheckInterval());
}

void CCaptureInterfaceDlg::OnDestroy() {
  m_timer.Stop();
  if (::IsWindow(m_scannerWindow)) {
    ::PostMessageA(m_scannerWindow, WM_CAPTURE_DISABLE, 0, reinterpret_cast<LPARAM>(m_hWnd));
    ::ShowWindow(m_scannerWindow, SW_HIDE);
  }
  ReleaseUntakenImages();
  if (m_context) {
    if (m_userCancelled) m_context->MarkEndedWithoutImage();
    m_context->SetResultText(GetLastErrorText());
    // The image is in place before the done event says the exposure is over.
    m_context->SetResultImage(m_resultImage);
    m_resultImage = nullptr;
    m_context->SignalDone();
  }
  CDialog::OnDestroy();
}

void CCaptureInterfaceDlg::ReleaseUntakenImages() {
  MSG msg;
  while (PeekMessageA(&msg, m_hWnd, WM_CAPTURE_IMAGE_READY, WM_CAPTURE_IMAGE_READY, PM_REMOVE)) {
    HGLOBAL image = reinterpret_cast<HGLOBAL>(msg.lParam);
    if (TheImageHandover().Take(image)) GlobalFree(image);
  }
  TheImageHandover().Release(m_hWnd);
}

void CCaptureInterfaceDlg::End(int result) {
  if (m_ended) return;
  m_ended = true;
  EndDialog(result);
}

// Enter would end the hidden bridge as if an image had come.
void CCaptureInterfaceDlg::OnOK() {}

void CCaptureInterfaceDlg::OnCancel() { End(IDCANCEL); }

LRESULT CCaptureInterfaceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGING: {
      // The dialog loop shows a dialog when its queue first runs empty; this
      // one stays hidden and never takes the keyboard from the scanner window.
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      position->flags = (position->flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
      return CDialog::WindowProc(message, wParam, lParam);
    }
    case WM_CAPTURE_STATUS_READY: return OnStatus(reinterpret_cast<const char*>(lParam), kCaptureStatusReady);
    case WM_CAPTURE_STATUS_PROCESSING:
      return OnStatus(reinterpret_cast<const char*>(lParam), kCaptureStatusProcessing);
    case WM_CAPTURE_STATUS_PREPARING: return OnStatus(reinterpret_cast<const char*>(lParam), kCaptureStatusPreparing);
    case WM_CAPTURE_STATUS_NOTICE: return OnStatus(reinterpret_cast<const char*>(lParam), kCaptureStatusNotice);
    case WM_CAPTURE_USER_CANCELLED:
      if (!m_ended) {
        AssignLastErrorText(Translate("The user cancelled the operation."));
        m_userCancelled = 1;
        if (m_context) m_context->MarkEndedWithoutImage();
        End(IDCANCEL);
      }
      return 1;
    case WM_CAPTURE_FAILED: End(IDCANCEL); return 1;
    case WM_CAPTURE_IMAGE_READY: return OnImageReady(reinterpret_cast<HGLOBAL>(lParam));
    case WM_CAPTURE_QUERY_CALIBRATION: return m_calibration;
    case WM_CAPTURE_GET_TARGET_TEXT: return OnTargetText(reinterpret_cast<char*>(wParam), static_cast<UINT>(lParam));
    case WM_CAPTURE_GET_TEETH_MASKS:
      return OnTeethMasks(reinterpret_cast<uint64_t*>(wParam), reinterpret_cast<uint64_t*>(lParam));
    case WM_CAPTURE_GET_PROGRESSION_ENTRY: {
      auto* out = reinterpret_cast<UINT_PTR*>(lParam);
      if (!out) return 0;
      *out = m_context ? reinterpret_cast<UINT_PTR>(m_context->GetProgressionEntry()) : 0;
      return 1;
    }
    case WM_CAPTURE_GET_LAYOUT_TILE: {
      auto* out = reinterpret_cast<UINT_PTR*>(lParam);
      if (!out) return 0;
      *out = m_context ? reinterpret_cast<UINT_PTR>(m_context->GetLayoutTile()) : 0;
      return 1;
    }
    default: return CDialog::WindowProc(message, wParam, lParam);
  }
}

LRESULT CCaptureInterfaceDlg::OnStatus(const char* text, UINT kind) {
  if (m_context) m_context->SendStatus(text ? text : "", kind);
  PumpPendingMessages();
  return 1;
}

LRESULT CCaptureInterfaceDlg::OnImageReady(HGLOBAL image) {
  // Taken already: the window freed it when this bridge was let go.
  if (!TheImageHandover().Take(image)) return 1;
  // An image that comes after the end (a cancel or an abort overtook it).
  if (m_ended) {
    GlobalFree(image);
    return 1;
  }
  m_resultImage = image;
  End(IDOK);
  return 1;
}

LRESULT CCaptureInterfaceDlg::OnTargetText(char* buffer, UINT size) {
  if (m_context) m_context->GetTeethMasks(&m_permanentMask, &m_deciduousMask);
  if (!buffer || size == 0) return 0;
  const CString text = DescribeCaptureTargetText(m_permanentMask, m_deciduousMask);
  const size_t length = std::min<size_t>(static_cast<size_t>(text.GetLength()), size - 1);
  std::memcpy(buffer, text.GetString(), length);
  buffer[length] = '\0';
  return 1;
}

LRESULT CCaptureInterfaceDlg::OnTeethMasks(uint64_t* permanentMask, uint64_t* deciduousMask) {
  if (!permanentMask || !deciduousMask) return 0;
  if (m_context) {
    m_context->GetTeethMasks(permanentMask, deciduousMask);
  } else {
    *permanentMask = m_permanentMask;
    *deciduousMask = m_deciduousMask;
  }
  return 1;
}
