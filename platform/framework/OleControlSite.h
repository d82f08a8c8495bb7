// The container side of one ActiveX control hosted in a CWnd: the control's
// client and in-place site, with ambient properties in user mode, and its
// events taken from the control's default source interface and handed to the
// parent window's object (CWnd::OnControlEvent).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <memory>

#include "framework/ComPtr.h"

class CWnd;

namespace afx {

class OleControlSite {
public:
  // Creates the control by class identifier inside host (already a window)
  // and activates it in place. Null on failure; nothing is left behind.
  static std::unique_ptr<OleControlSite> Create(REFCLSID clsid, HWND host, UINT controlId, HRESULT* result);
  ~OleControlSite();
  OleControlSite(const OleControlSite&) = delete;
  OleControlSite& operator=(const OleControlSite&) = delete;

  IUnknown* GetControlUnknown() const;
  IDispatch* GetDispatch() const { return m_dispatch.Get(); }
  // Fits the control's in-place window to the host's client area.
  void FitToHost(HWND host);
  // Deactivates and closes the control; the site stays until its last
  // reference goes.
  void Close();

private:
  class Site;
  class Sink;
  OleControlSite() = default;
  HRESULT Start(REFCLSID clsid, HWND host, UINT controlId);
  void ConnectEvents(HWND host, UINT controlId);

  ComPtr<IOleObject> m_object;
  ComPtr<IDispatch> m_dispatch;
  ComPtr<IConnectionPoint> m_eventPoint;
  DWORD m_eventCookie = 0;
  Site* m_site = nullptr;  // one reference held
};

}  // namespace afx
