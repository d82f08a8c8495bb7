#include "scanner/CaptureInterfaceDlgEX.h"

#include <algorithm>

#include "controls/ControlStyling.h"
#include "display/KLPLayoutTile.h"
#include "resources/ControlResources.h"
#include "resources/ScannerResources.h"
#include "scanner/CaptureMessages.h"
#include "scanner/CapturePreferences.h"
#include "scanner/CaptureTiming.h"
#include "scanner/CaptureWorkflowHooks.h"
#include "scanner/DsdStatusText.h"
#include "scanner/ImageHandover.h"
#include "scanner/ScannerDriver.h"
#include "scanner/ScannerSounds.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "support/MessageBoxes.h"
#include "support/MessagePump.h"
#include "support/ScopedLock.h"
#include "support/Translator.h"
#include "support/WindowPlacement.h"

std::atomic<HWND> CaptureInterfaceWindow{nullptr};

namespace {

constexpr COLORREF kButtonIconAreaColor = 0xC0C0C0;
constexpr COLORREF kReadyColor = 0x008000;
constexpr COLORREF kProcessingColor = 0x800000;
constexpr COLORREF kPreparingColor = 0x000080;
constexpr COLORREF kPanelTextColor = 0xFFFFFF;
constexpr LONG kPanelFontTenths = 200;
constexpr int kMargin = 5;

constexpr long kImageReady = 1;
constexpr long kPlateInserted = 12;

CRect RectInParent(const CWnd& child) {
  CRect rect;
  child.GetWindowRect(&rect);
  ::MapWindowPoints(nullptr, child.GetParent(), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

long EventCode(DISPPARAMS* params) {
  if (!params || params->cArgs < 1) return 0;
  VARIANT value;
  VariantInit(&value);
  long code = 0;
  if (SUCCEEDED(VariantChangeType(&value, &params->rgvarg[0], 0, VT_I4))) code = V_I4(&value);
  VariantClear(&value);
  return code;
}

}  // namespace

CCaptureInterfaceDlgEX::CCaptureInterfaceDlgEX() : CDialog(IDD_CAPTURE_INTERFACE) {}

CCaptureInterfaceDlgEX::~CCaptureInterfaceDlgEX() {
  if (m_hWnd) DestroyWindow();
}

BOOL CCaptureInterfaceDlgEX::Create() { return CDialog::Create(IDD_CAPTURE_INTERFACE, nullptr); }

BOOL CCaptureInterfaceDlgEX::OnInitDialog() {
  CDialog::OnInitDialog();
  m_activityStatic.SubclassDlgItem(IDC_CAPTURE_ACTIVITY, this);
  m_statusList.SubclassDlgItem(IDC_CAPTURE_STATUS_LIST, this);
  m_statusLabel.SubclassDlgItem(IDC_CAPTURE_STATUS_LABEL, this);
  m_targetStatic.SubclassDlgItem(IDC_CAPTURE_TARGET, this);
  m_statusPanel.SubclassDlgItem(IDC_CAPTURE_STATUS_PANEL, this);
  m_cancelButton.SubclassDlgItem(IDCANCEL, this);
  m_setupButton.SubclassDlgItem(IDC_CAPTURE_SETUP, this);
  m_advancedSetupButton.SubclassDlgItem(IDC_CAPTURE_ADVANCED_SETUP, this);
  TranslateWindowTree(this);
  GetWindowRect(&m_minimumRect);

  StyleHelpButton(&m_cancelButton, IDB_BUTTON_CANCEL, kButtonIconAreaColor,
                  Translate("Cancels the current acquisition."));
  StyleHelpButton(&m_setupButton, IDB_BUTTON_SETUP, kButtonIconAreaColor,
                  Translate("Accesses the setup options for the Sevrin."));
  StyleHelpButton(&m_advancedSetupButton, IDB_BUTTON_SETUP, kButtonIconAreaColor,
                  Translate("Accesses the advanced setup options for the Sevrin."));

  StyleHeadingStatic(&m_statusLabel, FALSE, FALSE);
  StyleHeadingStatic(&m_targetStatic, FALSE, FALSE);
  StyleHeadingStatic(&m_activityStatic, FALSE, FALSE);
  m_activityStatic.SetRightAlign();
  m_statusPanel.m_background.m_mode = CKSPBackground::kModeColor;
  m_statusPanel.SetWordBreak(TRUE);
  m_statusPanel.m_logFont.lfHeight = 0;
  m_statusPanel.m_logFont.lfWidth = kPanelFontTenths;
  m_statusPanel.ResetFont();
  m_statusPanel.SetCenterAlign(TRUE);
  m_statusPanel.SetVerticalCenter(TRUE);

  RECT stored = LoadScannerWindowRect();
  if (!::IsRectEmpty(&stored)) {
    KeepRectOnScreen(&stored, nullptr, true);
    SetWindowPos(nullptr, stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  CRect client;
  GetClientRect(&client);
  ArrangeControls(client.Width(), client.Height());
  AddStatus(Translate("Sensor capture disabled ..."));
  SetPreparingStatus(Translate("Waiting for invocation"));
  return TRUE;
}

BOOL CCaptureInterfaceDlgEX::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  if (!::IsIconic(m_hWnd)) {
    RECT rect;
    GetWindowRect(&rect);
    StoreScannerWindowRect(rect);
  }
  m_timer.Stop();
  CloseControl();
  // A bridge still attached would wait for an image that can no longer come.
  if (HasInvoker()) {
    AssignLastErrorText(Translate("The scanner window was closed during the capture."));
    NotifyInvoker(WM_CAPTURE_FAILED);
  }
  HWND self = m_hWnd;
  CaptureInterfaceWindow.compare_exchange_strong(self, nullptr);
  return CDialog::DestroyWindow();
}

// ---- Status

void CCaptureInterfaceDlgEX::AddStatus(const char* text) {
  if (!m_statusList.IsWindow()) return;
  const int index = m_statusList.AddString(text ? text : "");
  m_statusList.SetCurSel(index);
  // A list without selection does not scroll to its current line by itself.
  CRect item, client;
  m_statusList.GetClientRect(&client);
  if (m_statusList.GetItemRect(index, &item) != LB_ERR && item.bottom > client.bottom) {
    const int visible = item.Height() > 0 ? client.Height() / item.Height() : 1;
    m_statusList.SetTopIndex(std::max(0, index - visible + 1));
  }
  PumpPendingMessages();
}

void CCaptureInterfaceDlgEX::SetReadyStatus(const char* text) {
  ShowPanel("Sensor Ready\n%s", text, kReadyColor, WM_CAPTURE_STATUS_READY);
}

void CCaptureInterfaceDlgEX::SetProcessingStatus(const char* text) {
  ShowPanel("Processing\n%s", text, kProcessingColor, WM_CAPTURE_STATUS_PROCESSING);
}

void CCaptureInterfaceDlgEX::SetPreparingStatus(const char* text) {
  ShowPanel("Preparing System\n%s", text, kPreparingColor, WM_CAPTURE_STATUS_PREPARING);
}

void CCaptureInterfaceDlgEX::ShowPanel(const char* format, const char* text, COLORREF colour, UINT message) {
  const CString panelText = FormatTranslated(format, text ? text : "");
  m_statusPanel.m_background.SetColor(colour);
  m_statusPanel.SetStyledText(panelText, kPanelTextColor, TRUE);
  PumpPendingMessages();
  if (message == WM_CAPTURE_STATUS_READY) PlayReadySound();
  SendToInvoker(message, 0, reinterpret_cast<LPARAM>(panelText.GetString()));
}

void CCaptureInterfaceDlgEX::ShowActivity() {
  const unsigned long minutes = m_activeSeconds / 60, seconds = m_activeSeconds % 60;
  m_activityStatic.SetText(minutes > 0 ? FormatTranslated("Active %lu minute(s) %lu seconds", minutes, seconds)
                                       : FormatTranslated("Active %lu seconds", seconds));
}

// ---- The invoker

LRESULT CCaptureInterfaceDlgEX::SendToInvoker(UINT message, WPARAM wParam, LPARAM lParam) {
  return HasInvoker() ? ::SendMessageA(m_invoker, message, wParam, lParam) : 0;
}

CString CCaptureInterfaceDlgEX::GetTargetText() {
  char buffer[kCaptureTargetTextSize] = {};
  SendToInvoker(WM_CAPTURE_GET_TARGET_TEXT, reinterpret_cast<WPARAM>(buffer), sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  return CString(buffer);
}

void CCaptureInterfaceDlgEX::GetTeethMasks(uint64_t* permanentMask, uint64_t* deciduousMask) {
  *permanentMask = 0;
  *deciduousMask = 0;
  SendToInvoker(WM_CAPTURE_GET_TEETH_MASKS, reinterpret_cast<WPARAM>(permanentMask),
                reinterpret_cast<LPARAM>(deciduousMask));
}

const _KSPToothProgressionEntry* CCaptureInterfaceDlgEX::GetProgressionEntry() {
  UINT_PTR entry = 0;
  SendToInvoker(WM_CAPTURE_GET_PROGRESSION_ENTRY, 0, reinterpret_cast<LPARAM>(&entry));
  return reinterpret_cast<const _KSPToothProgressionEntry*>(entry);
}

std::optional<uint32_t> CCaptureInterfaceDlgEX::GetTileSensorOrientation() {
  UINT_PTR tile = 0;
  SendToInvoker(WM_CAPTURE_GET_LAYOUT_TILE, 0, reinterpret_cast<LPARAM>(&tile));
  if (!tile) return std::nullopt;
  return reinterpret_cast<const CKLPLayoutTile*>(tile)->GetSensorOrientation();
}

bool CCaptureInterfaceDlgEX::QueryCalibration() { return SendToInvoker(WM_CAPTURE_QUERY_CALIBRATION, 0, 0) != 0; }

void CCaptureInterfaceDlgEX::NotifyInvoker(UINT message) {
  if (HasInvoker()) ::PostMessageA(m_invoker, message, 0, 0);
}

void CCaptureInterfaceDlgEX::HandOverImage(HGLOBAL image) {
  if (!image) return;
  if (HasInvoker()) {
    TheImageHandover().Post(m_invoker, WM_CAPTURE_IMAGE_READY, image);
    return;
  }
  MessageBoxWarning(Translate("Invalid Sevrin Capture"), "%s",
                    Translate("There is currently no image capture context.  Please prepare the capture software "
                              "before exposing another image.")
                        .GetString());
  GlobalFree(image);
}

// ---- Enable and disable

LRESULT CCaptureInterfaceDlgEX::EnableFor(HWND invoker) {
  CKSPScopedLock lock(&m_lock);
  m_enabling = 1;
  m_invoker = invoker;
  AddStatus(Translate("Initializing ..."));
  SetPreparingStatus(Translate("Initializing control"));
  if (!CreateAndOpenControl()) {
    AddStatus(Translate("WARNING: The DSD control could not be created"));
    AddStatus(GetLastErrorText());
    m_enabling = 0;
    return 0;
  }
  const CString target = GetTargetText();
  m_targetStatic.SetText(target);
  AddStatus(target);
  AddStatus(TheScannerDriver().GetVersionText(&m_control));
  AddStatus(TheScannerDriver().GetDescription(&m_control));
  AddStatus(FormatTranslated("Capturing modality '%s'", GetCaptureModalityText().GetString()));
  AddStatus(FormatTranslated("Enabled sensor capture (0x%08lX, %lu)...",
                             static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(invoker)),
                             static_cast<unsigned long>(::IsWindow(invoker) ? 1 : 0)));
  SetPreparingStatus(Translate("Preparing Sensor"));
  PumpPendingMessages();
  AddStatus(Translate("System ready"));
  SetReadyStatus("Dorarer");
  m_activeSeconds = 0;
  m_timer.Start(m_hWnd, ScannerActivityInterval());
  m_enabling = 0;
  return 1;
}

bool CCaptureInterfaceDlgEX::CreateAndOpenControl() {
  if (m_control.IsWindow()) return true;
  AddStatus(Translate("Creating control ..."));
  if (!m_control.CreateControl(CDsd::ClassId, nullptr, 0, CRect(0, 0, 100, 100), this, CDsd::ControlId)) {
    const unsigned long error = ::GetLastError();
    AssignLastErrorText(
        FormatTranslated("The Dorarer control could not be instanciated.  Please be sure that the Dorarer ActiveX "
                         "control is properly installed on this computer and then retry the operation. OS Error = %lu",
                         error));
    AddStatus(GetLastErrorText());
    return false;
  }
  AddStatus(Translate("Initializing hardware ..."));
  // A scanner that cannot be opened now may still report itself later.
  if (!TheScannerDriver().Open(&m_control)) AddStatus(GetLastErrorText());
  return true;
}

LRESULT CCaptureInterfaceDlgEX::DisableFor(HWND bridge) {
  CKSPScopedLock lock(&m_lock);
  // Images posted to that bridge that it never read.
  TheImageHandover().Release(bridge);
  // A late disable of an earlier bridge must not detach the one now attached.
  if (bridge != m_invoker) return 1;
  m_invoker = nullptr;
  AddStatus(FormatTranslated("Sensor capture disabled (0x%08lX)...",
                             static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(bridge))));
  SetPreparingStatus(Translate("Waiting for invocation"));
  m_timer.Stop();
  m_activeSeconds = 0;
  ReleaseSharedDevice();
  return 1;
}

LRESULT CCaptureInterfaceDlgEX::QueryBusy() {
  CKSPScopedLock lock(&m_lock);
  return HasInvoker() ? 1 : 0;
}

void CCaptureInterfaceDlgEX::ReleaseSharedDevice() {
  if (GetCapturePreferences().deviceShared && !IsProgressionCaptureActive()) CloseControl();
}

void CCaptureInterfaceDlgEX::CloseControl() {
  if (!m_control.IsWindow()) return;
  AddStatus(Translate("Releasing control ..."));
  if (!TheScannerDriver().Close(&m_control)) {
    AddStatus(Translate("Error releasing control"));
    MessageBoxWarning(Translate("Close Dorarer Warning"), "%s",
                      FormatTranslated("The scanner connection could not be closed. You cannot close this interface "
                                       "until the following error is corrected: %s",
                                       GetLastErrorText().GetString())
                          .GetString());
  }
  m_control.DestroyWindow();
}

// ---- Events of the control

BOOL CCaptureInterfaceDlgEX::OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params) {
  if (controlId != CDsd::ControlId) return FALSE;
  switch (event) {
    case CDsd::EventImageDone: OnImageDone(EventCode(params)); return TRUE;
    case CDsd::EventHardwareStatus: OnHardwareStatus(EventCode(params)); return TRUE;
    default: return FALSE;
  }
}

void CCaptureInterfaceDlgEX::OnHardwareStatus(long code) {
  AddStatus(DsdHardwareStatusText(code));
  if (code != kPlateInserted) return;
  // A plate is scanned whether or not a capture waits for it.
  if (!TheScannerDriver().Activate(&m_control))
    MessageBoxWarning(Translate("Scan Activation Error"), "%s",
                      FormatTranslated("The scanner could not be activated. %s", GetLastErrorText().GetString())
                          .GetString());
}

void CCaptureInterfaceDlgEX::OnImageDone(long code) {
  if (code != kImageReady) {
    // The bridge is not told: it keeps waiting for a good scan.
    AddStatus(Translate("Image scan error!"));
    AssignLastErrorText(DsdStatusText(code));
    AddStatus(GetLastErrorText());
    return;
  }
  AddStatus(Translate("Image scanned"));
  uint64_t permanentMask = 0, deciduousMask = 0;
  GetTeethMasks(&permanentMask, &deciduousMask);
  HGLOBAL image = TheScannerDriver().DownloadAndEndTransfer(this, &m_control, permanentMask, deciduousMask);
  if (!image) NotifyInvoker(WM_CAPTURE_FAILED);
  else HandOverImage(image);
}

// ---- Window

BOOL CCaptureInterfaceDlgEX::PreTranslateMessage(MSG* msg) {
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  return ::IsDialogMessageA(m_hWnd, msg);
}

LRESULT CCaptureInterfaceDlgEX::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CAPTURE_ENABLE: return EnableFor(reinterpret_cast<HWND>(lParam));
    case WM_CAPTURE_DISABLE: return DisableFor(reinterpret_cast<HWND>(lParam));
    case WM_CAPTURE_QUERY_BUSY: return QueryBusy();
    case WM_CAPTURE_QUERY_IDLE: return m_enabling == 0 ? 1 : 0;
    default: return CDialog::WindowProc(message, wParam, lParam);
  }
}

BOOL CCaptureInterfaceDlgEX::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    // A failed setup leaves only its last-error text.
    switch (LOWORD(wParam)) {
      case IDC_CAPTURE_SETUP: TheScannerDriver().Setup(&m_control); return TRUE;
      case IDC_CAPTURE_ADVANCED_SETUP: TheScannerDriver().AdvancedSetup(&m_control); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// The window stays open: Cancel only tells the bridge.
void CCaptureInterfaceDlgEX::OnCancel() {
  AssignLastErrorText(Translate("The user cancelled the operation."));
  NotifyInvoker(WM_CAPTURE_USER_CANCELLED);
}

void CCaptureInterfaceDlgEX::OnTimer(UINT_PTR id) {
  if (!m_timer.IsTimerId(id)) {
    CDialog::OnTimer(id);
    return;
  }
  ++m_activeSeconds;
  ShowActivity();
}

BOOL CCaptureInterfaceDlgEX::OnEraseBkgnd(CDC* dc) {
  if (CKSPBackgroundBitmapManager::PaintDefaultBackground(this, dc)) return TRUE;
  return CDialog::OnEraseBkgnd(dc);
}

void CCaptureInterfaceDlgEX::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) ArrangeControls(cx, cy);
}

void CCaptureInterfaceDlgEX::OnSizing(UINT edge, RECT* rect) {
  const int minimumWidth = m_minimumRect.right - m_minimumRect.left;
  const int minimumHeight = m_minimumRect.bottom - m_minimumRect.top;
  if (rect->right - rect->left < minimumWidth) {
    if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) rect->right = rect->left + minimumWidth;
    else rect->left = rect->right - minimumWidth;
  }
  if (rect->bottom - rect->top < minimumHeight) {
    if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
      rect->bottom = rect->top + minimumHeight;
    else rect->top = rect->bottom - minimumHeight;
  }
}

// Buttons, label and the two top statics keep their height (and the
// buttons their width); the list and the panel take what is left.
void CCaptureInterfaceDlgEX::ArrangeControls(int cx, int cy) {
  if (!m_cancelButton.IsWindow()) return;
  const CRect cancelNow = RectInParent(m_cancelButton);
  const CRect cancel(cx - kMargin - cancelNow.Width(), cy - kMargin - cancelNow.Height(), cx - kMargin,
                     cy - kMargin);
  m_cancelButton.MoveWindow(&cancel);
  const int setupWidth = RectInParent(m_setupButton).Width();
  const CRect setup(kMargin, cancel.top, kMargin + setupWidth, cancel.bottom);
  m_setupButton.MoveWindow(&setup);
  const int advancedWidth = RectInParent(m_advancedSetupButton).Width();
  const CRect advanced(setup.right + kMargin, cancel.top, setup.right + kMargin + advancedWidth, cancel.bottom);
  m_advancedSetupButton.MoveWindow(&advanced);

  const int listHeight = RectInParent(m_statusList).Height();
  const CRect list(kMargin, cancel.top - kMargin - listHeight, cx - kMargin, cancel.top - kMargin);
  m_statusList.MoveWindow(&list);
  m_statusList.Invalidate();
  const int labelHeight = RectInParent(m_statusLabel).Height();
  const CRect label(kMargin, list.top - 2 - labelHeight, cx - kMargin, list.top - 2);
  m_statusLabel.MoveWindow(&label);

  const int targetHeight = RectInParent(m_targetStatic).Height();
  const CRect target(kMargin, kMargin, cx / 2, kMargin + targetHeight);
  m_targetStatic.MoveWindow(&target);
  const int activityHeight = RectInParent(m_activityStatic).Height();
  const CRect activity(cx / 2, kMargin, cx - kMargin, kMargin + activityHeight);
  m_activityStatic.MoveWindow(&activity);
  const CRect panel(kMargin, target.bottom + 3, cx - kMargin, label.top - kMargin);
  m_statusPanel.MoveWindow(&panel);
}
