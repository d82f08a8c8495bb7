// The COM object of the scanner control stand-in: an invisible ActiveX
// control whose dispatch interface answers the scanner control's methods and
// whose one connection point carries its two events. Its events are fired
// from a timer of a message-only window, on the thread that made it.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <atomic>

#include "dsd/PlateScanner.h"

namespace dsd {

// Live objects and server locks, for DllCanUnloadNow.
extern std::atomic<long> g_serverReferences;
// Set by DllMain on process attach. The window class and both windows are created under it, and
// registration uses it to find the path of the DLL.
extern HINSTANCE g_module;

// Several COM interfaces on one object. Each base brings its own IUnknown, but the single AddRef,
// Release and QueryInterface below override them all, so one count governs the lifetime whichever
// interface a client holds. The count is atomic, but the sink, the site and the windows have no
// lock and rely on the apartment's single thread.
class DsdControl final : public IOleObject,
                         public IOleInPlaceObject,
                         public IDispatch,
                         public IConnectionPointContainer,
                         public IProvideClassInfo2,
                         public IPersistStreamInit {
public:
  // Constructor and destructor are private, so a control is made here and ends in Release. On
  // success the caller owns one reference.
  static HRESULT CreateInstance(REFIID iid, void** out);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  // Hands out an added reference that the caller must release. Without a site the result is null
  // and still S_OK.
  STDMETHODIMP GetClientSite(IOleClientSite** out) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override;
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** out) override;
  // Creates the hidden in-place window if there is a parent and none exists yet, and makes sure of
  // the timer window. Repeating a verb does not create either a second time.
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override;
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* out) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR* out) override;
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* out) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  // Names are never resolved and no type information is offered, so callers must already know the
  // numeric ids that CallMethod handles.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT* badArgument) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  // Accepts kEventInterface alone; a request for IDispatch gets CONNECT_E_NOCONNECTION.
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** out) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* out) override;

  // IPersist, IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* out) override;
  // The control keeps no persistent state: it never reports itself dirty, and Load and Save
  // succeed without touching the stream.
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  STDMETHODIMP InitNew() override { return S_OK; }

private:
  // The one connection point; its references are the control's.
  class EventPoint final : public IConnectionPoint {
  public:
    // The owner is a plain pointer without a reference. The point is a member of the control and
    // cannot outlive it, and a counted reference would keep the control alive for ever.
    explicit EventPoint(DsdControl* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* out) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) override;

  private:
    DsdControl* m_owner;
  };

  DsdControl();
  ~DsdControl();
  DsdControl(const DsdControl&) = delete;
  DsdControl& operator=(const DsdControl&) = delete;

  // May throw, for example when a string cannot be allocated. Invoke is its caller and turns
  // exceptions into E_UNEXPECTED.
  HRESULT CallMethod(DISPID id, DISPPARAMS* params, VARIANT* result, UINT* badArgument);
  // The window belongs to the thread that first calls this, and the events are fired there.
  void EnsureTimerWindow();
  void OnTimer();
  void FireEvent(DISPID event, int32_t value);
  static LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Starts at 1 for the creator, so the QueryInterface in CreateInstance cannot end with a count
  // of zero.
  std::atomic<ULONG> m_refs{1};
  // Counted reference, replaced by SetClientSite and released in the destructor.
  IOleClientSite* m_site = nullptr;
  // Counted reference, null while nobody listens; events that come due then are dropped, not kept
  // for later.
  IDispatch* m_sink = nullptr;
  HWND m_window = nullptr;       // in-place window, hidden
  HWND m_timerWindow = nullptr;  // message-only, drives the events
  PlateScanner m_scanner;
  // Passing this during construction is fine, as the event point merely stores the pointer.
  EventPoint m_eventPoint{this};
};

}  // namespace dsd
