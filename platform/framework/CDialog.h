// Dialogs from templates: in the resources of the current module state
// (resource module first), or built in memory for dialogs made at run time.
// Modal dialogs run in the system's dialog loop (DialogBoxParam), on any
// thread, with or without a parent; a message filter gives the loop's
// messages to PreTranslateMessage. Modeless ones are created with
// CreateDialogParam and may be made modal later with RunModalLoop.
#pragma once

#include "framework/CWnd.h"
#include "framework/DataExchange.h"

constexpr DWORD MLF_NOIDLEMSG = 0x0001;
constexpr DWORD MLF_NOKICKIDLE = 0x0002;
constexpr DWORD MLF_SHOWONIDLE = 0x0004;

class CDialog : public CWnd {
public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);

  // The dialog's result: what EndDialog gave, or -1 when it could not be shown.
  virtual INT_PTR DoModal();
  // A template in memory for the next DoModal; it must outlive the dialog.
  BOOL InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);
  // Modeless.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  virtual BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
  virtual BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);

  // Binds the member controls (UpdateData(FALSE)); TRUE: default focus.
  virtual BOOL OnInitDialog();
  // Ends with IDOK unless the exchange into the members fails.
  virtual void OnOK();
  virtual void OnCancel();
  // Ends a modal run (either loop) with the result.
  void EndDialog(int result);

  // Runs a modal loop on the existing window until EndDialog or
  // EndModalLoop; gives the result. MLF_SHOWONIDLE shows the window once
  // the queue is empty. A WM_QUIT ends the loop and is posted again.
  INT_PTR RunModalLoop(DWORD flags = 0);
  void EndModalLoop(int result);
  BOOL ContinueModal() const { return m_continueModal; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  LPCSTR m_lpszTemplateName = nullptr;
  const DLGTEMPLATE* m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;
  INT_PTR m_nModalResult = -1;

private:
  HWND ParentHandle() const { return m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr; }
  bool m_inModalLoop = false;
  bool m_continueModal = false;
};
