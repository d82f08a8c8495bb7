// The lasting scanner window: a modeless dialog on the interface thread
// that hosts the scanner control, shows the scanner's state in a coloured
// panel and a list of status lines, and hands each downloaded image to the
// bridge dialog that enabled it (its invoker). It is made once and lives
// until the module is unloaded; the control inside it is made and opened on
// the first enable and kept open unless the device is shared.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "controls/KCTRLPButtonWithHelp.h"
#include "controls/KCTRLPColorStatic.h"
#include "framework/Afx.h"
#include "framework/SyncObjects.h"
#include "scanner/CDsd.h"
#include "scanner/ScannerWindowLink.h"
#include "support/KSPTimer.h"

class CCaptureInterfaceDlgEX : public CDialog, public ScannerWindowLink {
public:
  CCaptureInterfaceDlgEX();
  ~CCaptureInterfaceDlgEX() override;

  // Modeless from its template, without a parent.
  BOOL Create();
  // Remembers the rectangle, stops counting and closes the control first.
  BOOL DestroyWindow() override;

  void AddStatus(const char* text) override;
  // The panel's two lines ("Sensor Ready", "Processing", "Preparing
  // System" over the text), its colour, and the same text to the invoker.
  void SetReadyStatus(const char* text);
  void SetProcessingStatus(const char* text) override;
  void SetPreparingStatus(const char* text);

  // The invoker's answers; nothing or 0 without one.
  CString GetTargetText();
  void GetTeethMasks(uint64_t* permanentMask, uint64_t* deciduousMask);
  const _KSPToothProgressionEntry* GetProgressionEntry() override;
  std::optional<uint32_t> GetTileSensorOrientation() override;
  bool QueryCalibration() override;

  // Posts a message without arguments to the invoker.
  void NotifyInvoker(UINT message);
  // Posts the packed DIB to the invoker, or, without one, says so and frees it.
  void HandOverImage(HGLOBAL image);

  // Closes the control when the device is shared and no progression runs.
  void ReleaseSharedDevice();
  // Closes and destroys the control when it exists; a failed close is shown.
  void CloseControl();

  HWND GetInvoker() const { return m_invoker; }
  bool HasControl() { return m_control.IsWindow() != FALSE; }
  uint32_t GetActiveSeconds() const { return m_activeSeconds; }

  BOOL OnInitDialog() override;
  // Its keys (Escape, Tab) work in whatever loop runs meanwhile: a bridge's,
  // a progression's.
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSizing(UINT edge, RECT* rect) override;
  void OnTimer(UINT_PTR id) override;
  void OnCancel() override;

  CKCTRLPColorStatic m_activityStatic;
  CListBox m_statusList;
  CKCTRLPColorStatic m_statusLabel;
  CKCTRLPColorStatic m_targetStatic;
  CKCTRLPColorStatic m_statusPanel;
  CKCTRLPButtonWithHelp m_cancelButton;
  CKCTRLPButtonWithHelp m_setupButton;
  CKCTRLPButtonWithHelp m_advancedSetupButton;

private:
  LRESULT EnableFor(HWND invoker);
  LRESULT DisableFor(HWND bridge);
  LRESULT QueryBusy();
  bool CreateAndOpenControl();
  void OnHardwareStatus(long code);
  void OnImageDone(long code);
  // The panel's text, colour and sound, then the message to the invoker.
  void ShowPanel(const char* format, const char* text, COLORREF colour, UINT message);
  void ShowActivity();
  void ArrangeControls(int cx, int cy);
  // A message to the invoker while it is a window; 0 otherwise.
  LRESULT SendToInvoker(UINT message, WPARAM wParam, LPARAM lParam);
  bool HasInvoker() const { return m_invoker && ::IsWindow(m_invoker); }

  // Guards the enable and disable sequences and the busy query.
  CCriticalSection m_lock;
  CDsd m_control;
  RECT m_minimumRect = {};
  CKSPTimer m_timer;
  uint32_t m_activeSeconds = 0;
  HWND m_invoker = nullptr;
  uint32_t m_enabling = 0;
};

// The scanner window's handle, null before it is made and after it is
// gone; the bridge reaches the window only through it, from any thread.
extern std::atomic<HWND> CaptureInterfaceWindow;
