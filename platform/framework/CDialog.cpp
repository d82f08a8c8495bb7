/*
 * Creates dialogs from templates and runs them modally, either in the system's dialog loop or in a
 * loop of its own. DoModal, Create and CreateIndirect hold a creation hook scope around the call
 * that makes the window; WM_INITDIALOG and button clicks are then handled in WindowProc and
 * OnCommand. EndDialog records the result in m_nModalResult and looks at m_inModalLoop to decide
 * which of the two loops it has to stop.
 */
#include "framework/CDialog.h"

#include "framework/ModuleState.h"

namespace {

// The object is attached by the creation hook; this procedure leaves every
// message to DefDlgProc's defaults.
INT_PTR CALLBACK PassiveDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Kept per thread because the hook is set for the current thread only; the count lets nested modal
// dialogs share one hook.
constinit thread_local HHOOK filterHook = nullptr;
constinit thread_local int filterHookUsers = 0;

LRESULT CALLBACK MessageFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  // TRUE tells the system's loop that the message is dealt with, so it goes no further there.
  if (code == MSGF_DIALOGBOX && AfxPreTranslateMessage(reinterpret_cast<MSG*>(lParam))) return TRUE;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The system's dialog loop asks this filter before it handles a message.
class MessageFilterScope {
public:
  MessageFilterScope() {
    // For a dialog opened from another the count goes 0, 1, 2, 1, 0: the hook is set on leaving 0
    // and removed on coming back to it.
    if (filterHookUsers++ == 0)
      filterHook = SetWindowsHookExA(WH_MSGFILTER, MessageFilterProc, nullptr, GetCurrentThreadId());
  }
  ~MessageFilterScope() {
    if (--filterHookUsers == 0 && filterHook) {
      UnhookWindowsHookEx(filterHook);
      filterHook = nullptr;
    }
  }
  MessageFilterScope(const MessageFilterScope&) = delete;
  MessageFilterScope& operator=(const MessageFilterScope&) = delete;
};

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

BOOL CDialog::InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent) {
  if (!dialogTemplate) return FALSE;
  m_lpDialogTemplate = dialogTemplate;
  m_pParentWnd = parent;
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  // EndDialog overwrites this mark, so a dialog ended with result 0 can be told from one that was
  // never made.
  m_nModalResult = -1;
  MessageFilterScope filter;
  afx::CreateHookScope hook(this);
  INT_PTR result;
  if (m_lpDialogTemplate) {
    result = DialogBoxIndirectParamA(AfxGetResourceHandle(), m_lpDialogTemplate, ParentHandle(),
                                     PassiveDialogProc, 0);
  } else {
    HINSTANCE module = AfxFindResourceHandle(m_lpszTemplateName, RT_DIALOG);
    if (!module) return -1;
    result = DialogBoxParamA(module, m_lpszTemplateName, ParentHandle(), PassiveDialogProc, 0);
  }
  // 0 with no window made means the parent was no window: not shown either.
  if (result == 0 && m_nModalResult == -1) return -1;
  m_nModalResult = result;
  return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEA(templateId), parent); }

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_lpszTemplateName = templateName;
  m_pParentWnd = parent;
  HINSTANCE module = AfxFindResourceHandle(templateName, RT_DIALOG);
  if (!module) return FALSE;
  afx::CreateHookScope hook(this);
  // WM_INITDIALOG is sent during this call, so OnInitDialog runs before Create returns.
  return CreateDialogParamA(module, templateName, ParentHandle(), PassiveDialogProc, 0) != nullptr;
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent) {
  if (m_hWnd || !dialogTemplate) return FALSE;
  m_pParentWnd = parent;
  afx::CreateHookScope hook(this);
  return CreateDialogIndirectParamA(AfxGetResourceHandle(), dialogTemplate, ParentHandle(), PassiveDialogProc,
                                    0) != nullptr;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

// There is no UpdateData here, so edits in the controls are not copied to the members.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  // The layer's own loop ends by itself: the system's EndDialog would enable
  // the owner (Wine does for modeless dialogs too), which whoever runs the
  // loop may have found disabled and must leave so.
  if (m_inModalLoop) {
    EndModalLoop(result);
    return;
  }
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

void CDialog::EndModalLoop(int result) {
  m_nModalResult = result;
  // Cleared before the message is posted, so the loop finds it false when it wakes from
  // GetMessageA.
  m_continueModal = false;
  if (m_hWnd) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wake the loop
}

INT_PTR CDialog::RunModalLoop(DWORD flags) {
  if (!m_hWnd || m_inModalLoop) return -1;
  m_inModalLoop = true;
  m_continueModal = true;
  bool showPending = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  // The handle is tested on each turn as well, so the loop also stops once m_hWnd is null.
  while (m_continueModal && m_hWnd) {
    MSG msg;
    // Peeking without removing only asks whether the queue is empty; the messages stay for
    // GetMessageA.
    if (showPending && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      ShowWindow(SW_SHOWNORMAL);
      UpdateWindow();
      showPending = false;
    }
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // GetMessageA has taken WM_QUIT off the queue, so it is posted again for the loop outside
      // this one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // After an error msg holds no message that could be dispatched.
    if (got == -1) break;
    if (AfxPreTranslateMessage(&msg)) continue;
    // The translation above may have closed the dialog, hence the second test of m_hWnd.
    if (m_hWnd && IsDialogMessageA(m_hWnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  m_inModalLoop = false;
  m_continueModal = false;
  return m_nModalResult;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Answered here with OnInitDialog's own value, because PassiveDialogProc returns FALSE for every
  // message.
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // BN_CLICKED is 0, so the IDOK and IDCANCEL commands the dialog manager makes from Enter and
  // Escape pass this test too.
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDOK: OnOK(); return TRUE;
      case IDCANCEL: OnCancel(); return TRUE;
      default: break;
    }
  }
  return CWnd::OnCommand(wParam, lParam);
}
