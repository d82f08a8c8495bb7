/*
 * Answers a host's COM calls on behalf of a simulated scanner and reports back through events.
 * Invoke passes a method number to CallMethod, which checks and converts the arguments, calls
 * m_scanner and packs its answer into the result variant. Calls that may leave events queued go on
 * to EnsureTimerWindow, whose timer runs OnTimer; that takes the due events from the scanner and
 * gives them to FireEvent, which calls the sink stored by Advise. Timer ticks need a message loop
 * on the thread that made the timer window, so without one no event arrives.
 */
#include "dsd/DsdControl.h"

#include <olectl.h>

#include <cstdlib>
#include <string>

#include "dsd/DsdIds.h"

namespace dsd {

std::atomic<long> g_serverReferences{0};
HINSTANCE g_module = nullptr;

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 10;
const char kTimerWindowClass[] = "SevrinDsdStandInTimer";

// Counts from system start, so values are good for differences and not as a time of day. The
// 64-bit count does not wrap after about 49.7 days as the 32-bit one does.
uint64_t NowMs() { return GetTickCount64(); }

// One owned VARIANT, cleared on leaving.
class Variant {
public:
  Variant() { VariantInit(&m_value); }
  ~Variant() { VariantClear(&m_value); }
  // A bitwise copy would clear the same BSTR twice, so copying is ruled out.
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* Get() { return &m_value; }

private:
  VARIANT m_value;
};

// Converts in two passes, the first measuring and the second filling. The length is passed
// explicitly, so no terminator is counted and embedded nulls survive. Null or empty input, or a
// failed conversion, gives an empty string.
std::string ToNarrow(const wchar_t* text, UINT units) {
  if (!text || !units) return {};
  int length = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), out.data(), length, nullptr, nullptr);
  return out;
}

BSTR ToBstr(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // An empty text measures as 0 and still gets an allocated, zero-length BSTR. Null therefore
  // means that memory ran out, which SetText relies on.
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(length > 0 ? length : 0));
  if (out && length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out, length);
  return out;
}

// The arguments of one call, first argument at index 0 (dispatch stores
// them last to first).
class Arguments {
public:
  explicit Arguments(DISPPARAMS* params) : m_params(params) {}
  UINT Count() const { return m_params ? m_params->cArgs : 0; }
  // Converts into a temporary, so the caller's variant stays as it was and a number passed as
  // text, such as "12", is accepted too. On failure the output is left untouched.
  bool Long(UINT index, int32_t* out) const {
    Variant converted;
    if (FAILED(VariantChangeType(converted.Get(), At(index), 0, VT_I4))) return false;
    *out = V_I4(converted.Get());
    return true;
  }
  bool Text(UINT index, std::string* out) const {
    Variant converted;
    if (FAILED(VariantChangeType(converted.Get(), At(index), 0, VT_BSTR))) return false;
    // The BSTR belongs to the temporary variant and is freed on return, hence the copy.
    // SysStringLen reads the stored length instead of looking for a terminator.
    BSTR text = V_BSTR(converted.Get());
    *out = ToNarrow(text, text ? SysStringLen(text) : 0);
    return true;
  }

private:
  // With three arguments, index 0 reads rgvarg[2] and index 2 reads rgvarg[0]. There is no range
  // check: CallMethod must have compared Count() with the expected number first.
  VARIANT* At(UINT index) const { return &m_params->rgvarg[m_params->cArgs - 1 - index]; }
  DISPPARAMS* m_params;
};

void SetLong(VARIANT* result, int32_t value) {
  if (!result) return;
  V_VT(result) = VT_I4;
  V_I4(result) = value;
}

// A host that passes no result variant has no use for the text, so that counts as success.
// Otherwise the new BSTR passes to the caller, who has to clear the variant.
HRESULT SetText(VARIANT* result, const std::string& text) {
  if (!result) return S_OK;
  BSTR value = ToBstr(text);
  if (!value) return E_OUTOFMEMORY;
  V_VT(result) = VT_BSTR;
  V_BSTR(result) = value;
  return S_OK;
}

}  // namespace

// The object starts with one reference, held here. QueryInterface adds the caller's, and the
// Release then drops the first one. If the interface is refused, that Release brings the count to
// zero and deletes the control.
HRESULT DsdControl::CreateInstance(REFIID iid, void** out) {
  DsdControl* control = new (std::nothrow) DsdControl;
  if (!control) return E_OUTOFMEMORY;
  HRESULT hr = control->QueryInterface(iid, out);
  control->Release();
  return hr;
}

DsdControl::DsdControl() {
  ++g_serverReferences;
  // A host that makes the control itself (the stand-in host, the demo)
  // passes its script through the environment.
  char script[4096];
  // The call returns 0 when the variable is missing or empty, and the size needed, terminator
  // included, when the buffer is too small. A script of up to 4095 characters is therefore taken,
  // and a longer one is ignored as a whole.
  DWORD length = GetEnvironmentVariableA(kScriptVariable, script, sizeof script);
  if (length > 0 && length < sizeof script) m_scanner.SetScript(ParseSimulatorScript(script));
}

DsdControl::~DsdControl() {
  // The timer window holds a raw pointer to this object, so it must not outlive it.
  if (m_timerWindow) DestroyWindow(m_timerWindow);
  if (m_window) DestroyWindow(m_window);
  if (m_sink) m_sink->Release();
  if (m_site) m_site->Release();
  --g_serverReferences;
}

// Each cast selects one particular base, since the bases have separate vtables and the pointer
// value differs between them. IUnknown always goes through IOleObject because COM compares
// IUnknown pointers to tell whether two interfaces belong to the same object.
STDMETHODIMP DsdControl::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) *out = static_cast<IOleInPlaceObject*>(this);
  else if (iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
  else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2) *out = static_cast<IProvideClassInfo2*>(this);
  else if (iid == IID_IPersist || iid == IID_IPersistStreamInit) *out = static_cast<IPersistStreamInit*>(this);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) DsdControl::AddRef() { return ++m_refs; }

STDMETHODIMP_(ULONG) DsdControl::Release() {
  ULONG left = --m_refs;
  if (left == 0) delete this;
  // Returns the local copy, as m_refs is gone once the object has been deleted.
  return left;
}

// IOleObject

STDMETHODIMP DsdControl::SetClientSite(IOleClientSite* site) {
  // Taking the new reference before dropping the old one matters when the same site is set again:
  // the other order could release its last reference first. A null site just detaches.
  if (site) site->AddRef();
  if (m_site) m_site->Release();
  m_site = site;
  return S_OK;
}

STDMETHODIMP DsdControl::GetClientSite(IOleClientSite** out) {
  if (!out) return E_POINTER;
  *out = m_site;
  if (m_site) m_site->AddRef();
  return S_OK;
}

STDMETHODIMP DsdControl::Close(DWORD) {
  // Stops the ticks but keeps the timer window, so a later call that reaches EnsureTimerWindow can
  // start them again if events are still pending.
  if (m_timerWindow) KillTimer(m_timerWindow, kTimerId);
  if (m_window) DestroyWindow(m_window);
  m_window = nullptr;
  return S_OK;
}

STDMETHODIMP DsdControl::GetMoniker(DWORD, DWORD, IMoniker** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP DsdControl::GetClipboardData(DWORD, IDataObject** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP DsdControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) {
  // Other verbs get OLEOBJ_S_INVALIDVERB, which is a success code: SUCCEEDED is true for it,
  // though nothing has been done.
  if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_PRIMARY &&
      verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_HIDE)
    return OLEOBJ_S_INVALIDVERB;
  // A site set earlier through SetClientSite takes precedence over the one passed with the verb.
  if (site && !m_site) SetClientSite(site);
  if (!m_window && parent) {
    IOleInPlaceSite* inPlace = nullptr;
    if (m_site && SUCCEEDED(m_site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
      // Compared with S_OK because a site refuses with S_FALSE, which SUCCEEDED would accept.
      if (inPlace->CanInPlaceActivate() == S_OK) inPlace->OnInPlaceActivate();
      inPlace->Release();
    }
    RECT area = rect ? *rect : RECT{0, 0, 0, 0};
    // Invisible at run time: the window exists but is never shown.
    m_window = CreateWindowExA(0, "STATIC", "", WS_CHILD, area.left, area.top, area.right - area.left,
                               area.bottom - area.top, parent, nullptr, g_module, nullptr);
  }
  // Done even without a parent window, as the events depend on the timer window and not on the
  // in-place one.
  EnsureTimerWindow();
  return S_OK;
}

STDMETHODIMP DsdControl::EnumVerbs(IEnumOLEVERB** out) {
  if (out) *out = nullptr;
  return OLEOBJ_E_NOVERBS;
}

STDMETHODIMP DsdControl::GetUserClassID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = kControlClass;
  return S_OK;
}

STDMETHODIMP DsdControl::GetUserType(DWORD, LPOLESTR* out) {
  if (out) *out = nullptr;
  return OLE_S_USEREG;
}

STDMETHODIMP DsdControl::GetExtent(DWORD, SIZEL* size) {
  if (!size) return E_POINTER;
  // HIMETRIC units are 0.01 mm, 2540 to the inch: 100 / 96 * 2540 is 2645.8, rounded to 2646.
  size->cx = size->cy = 2646;  // 100 pixels at 96 dpi, in HIMETRIC
  return S_OK;
}

STDMETHODIMP DsdControl::EnumAdvise(IEnumSTATDATA** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP DsdControl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME | OLEMISC_ACTIVATEWHENVISIBLE;
  return S_OK;
}

// IOleInPlaceObject

STDMETHODIMP DsdControl::GetWindow(HWND* out) {
  if (!out) return E_POINTER;
  *out = m_window;
  // There is no window before activation with a parent, nor after Close or InPlaceDeactivate, and
  // the call then fails with a null handle.
  return m_window ? S_OK : E_FAIL;
}

STDMETHODIMP DsdControl::InPlaceDeactivate() {
  // Unlike Close, this leaves the timer running, so pending events still reach the sink.
  if (m_window) DestroyWindow(m_window);
  m_window = nullptr;
  return S_OK;
}

STDMETHODIMP DsdControl::SetObjectRects(LPCRECT position, LPCRECT) {
  if (m_window && position)
    MoveWindow(m_window, position->left, position->top, position->right - position->left,
               position->bottom - position->top, FALSE);
  return S_OK;
}

// IDispatch

STDMETHODIMP DsdControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP DsdControl::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  if (out) *out = nullptr;
  return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP DsdControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO*, UINT* badArgument) {
  // Tests the bit instead of the whole value, since some callers combine DISPATCH_METHOD with
  // DISPATCH_PROPERTYGET.
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (!params) return E_INVALIDARG;
  // The host may pass an uninitialised variant. Setting it to empty first means that a failed call
  // leaves something the host can clear.
  if (result) VariantInit(result);
  // Nothing may leave a COM call by exception.
  try {
    // Holds the object for the length of the call. Both ways out drop this reference once, and
    // neither touches a member afterwards, because that Release may delete the control.
    AddRef();
    HRESULT hr = CallMethod(id, params, result, badArgument);
    Release();
    return hr;
  } catch (...) {
    Release();
    return E_UNEXPECTED;
  }
}

// Each case checks the argument count, then converts from first to last, and calls the scanner
// only when all conversions have succeeded. A rejected call therefore never reaches the
// simulation. The scanner's own return code travels in the result variant, while the HRESULT tells
// only whether the call could be made.
HRESULT DsdControl::CallMethod(DISPID id, DISPPARAMS* params, VARIANT* result, UINT* badArgument) {
  Arguments args(params);
  auto expect = [&](UINT count) { return args.Count() == count; };
  int32_t a = 0, b = 0;
  std::string text;
  auto bad = [&](UINT index) {
    // Reported as a position in rgvarg, which runs backwards: with three arguments, a bad first
    // one is reported as 2.
    if (badArgument) *badArgument = args.Count() - 1 - index;
    return DISP_E_TYPEMISMATCH;
  };
  switch (id) {
    case 1:  // Configure(I4, I4, BSTR) -> I4
      if (!expect(3)) return DISP_E_BADPARAMCOUNT;
      if (!args.Long(0, &a)) return bad(0);
      if (!args.Long(1, &b)) return bad(1);
      if (!args.Text(2, &text)) return bad(2);
      SetLong(result, m_scanner.Configure(a, b, text, NowMs()));
      return S_OK;
    case 2:  // CloseScanner() -> I4
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      SetLong(result, m_scanner.CloseScanner());
      return S_OK;
    case 3:  // ShowSetup(I4) -> I4
    case 16:  // ShowAdvancedSetup(I4) -> I4
      if (!expect(1)) return DISP_E_BADPARAMCOUNT;
      if (!args.Long(0, &a)) return bad(0);
      SetLong(result, id == 3 ? m_scanner.ShowSetup(a) : m_scanner.ShowAdvancedSetup(a));
      return S_OK;
    case 5:  // GetDescription() -> BSTR
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      return SetText(result, m_scanner.GetDescription());
    case 6:  // SetImageFile(BSTR) -> I4
      if (!expect(1)) return DISP_E_BADPARAMCOUNT;
      if (!args.Text(0, &text)) return bad(0);
      SetLong(result, m_scanner.SetImageFile(text));
      return S_OK;
    case 8:  // GetVersion() -> I4
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      SetLong(result, static_cast<int32_t>(m_scanner.GetVersion()));
      return S_OK;
    case 9:  // Activate(I4) -> I4
    case 17:  // SetOpenMode(I4) -> I4
      if (!expect(1)) return DISP_E_BADPARAMCOUNT;
      if (!args.Long(0, &a)) return bad(0);
      SetLong(result, id == 9 ? m_scanner.Activate(a, NowMs()) : m_scanner.SetOpenMode(a, NowMs()));
      // Must follow the scanner call, since the timer is started only if events are pending by
      // then.
      EnsureTimerWindow();
      return S_OK;
    case 13:  // GetImageFormat() -> I4
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      SetLong(result, static_cast<int32_t>(m_scanner.GetImageFormat()));
      return S_OK;
    case 18:  // EndTransfer() -> I4
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      SetLong(result, m_scanner.EndTransfer(NowMs()));
      EnsureTimerWindow();
      return S_OK;
    case 20:  // GetImageInfo() -> BSTR
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      return SetText(result, m_scanner.GetImageInfo());
    case kDispSetScript:
      if (!expect(1)) return DISP_E_BADPARAMCOUNT;
      if (!args.Text(0, &text)) return bad(0);
      m_scanner.SetScript(ParseSimulatorScript(text));
      SetLong(result, 1);
      return S_OK;
    case kDispGetCallLog: {
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      std::string log;
      // A newline follows each entry, the last one included, so an empty log gives an empty
      // string.
      for (const std::string& call : m_scanner.GetCallLog()) log += call + "\n";
      return SetText(result, log);
    }
    case kDispGetTransferEnds:
      if (!expect(0)) return DISP_E_BADPARAMCOUNT;
      SetLong(result, m_scanner.GetTransferEnds());
      return S_OK;
    case kDispWritePlate:
      if (!expect(1)) return DISP_E_BADPARAMCOUNT;
      if (!args.Text(0, &text)) return bad(0);
      SetLong(result, m_scanner.WriteImageFile(text) ? 1 : 0);
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Events

void DsdControl::EnsureTimerWindow() {
  if (!m_timerWindow) {
    WNDCLASSA windowClass{};
    // The class is registered once per module and shared by later controls, so the lookup keeps a
    // second control from registering it again.
    if (!::GetClassInfoA(g_module, kTimerWindowClass, &windowClass)) {
      windowClass.lpfnWndProc = TimerWindowProc;
      windowClass.hInstance = g_module;
      windowClass.lpszClassName = kTimerWindowClass;
      RegisterClassA(&windowClass);
    }
    m_timerWindow = CreateWindowExA(0, kTimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_module, nullptr);
    if (!m_timerWindow) return;
    // TimerWindowProc finds its control through this pointer. Messages sent during creation come
    // before it is set, which is why the procedure tests for null.
    SetWindowLongPtrA(m_timerWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // The timer runs only while the scanner has events to come.
  if (m_scanner.HasPendingEvents()) SetTimer(m_timerWindow, kTimerId, kTimerPeriodMs, nullptr);
}

LRESULT CALLBACK DsdControl::TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) {
    auto* control = reinterpret_cast<DsdControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (control) control->OnTimer();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void DsdControl::OnTimer() {
  AddRef();  // a handler may let the host release the control
  try {
    // A handler may call back into the control while this loop runs. If it disconnects the sink,
    // FireEvent drops the remaining events.
    for (const PendingEvent& event : m_scanner.Tick(NowMs()))
      FireEvent(static_cast<DISPID>(event.kind), event.value);
  } catch (...) {
  }
  // Asked after the handlers have run, as one of them may have queued new events, for example
  // through EndTransfer. The timer then goes on.
  if (m_timerWindow && !m_scanner.HasPendingEvents()) KillTimer(m_timerWindow, kTimerId);
  Release();
}

void DsdControl::FireEvent(DISPID event, int32_t value) {
  IDispatch* sink = m_sink;
  if (!sink) return;
  // The handler may call Unadvise, which releases m_sink. The extra reference keeps the sink alive
  // until Invoke returns.
  sink->AddRef();
  VARIANTARG argument;
  VariantInit(&argument);
  V_VT(&argument) = VT_I4;
  V_I4(&argument) = value;
  // One positional argument and no named ones. An I4 variant owns no memory, so it needs no
  // VariantClear.
  DISPPARAMS params{&argument, nullptr, 1, 0};
  sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  sink->Release();
}

// Connection point

STDMETHODIMP DsdControl::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP DsdControl::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != kEventInterface) return CONNECT_E_NOCONNECTION;
  *out = &m_eventPoint;
  // The event point has no count of its own, so handing it out takes a reference on the control.
  AddRef();
  return S_OK;
}

STDMETHODIMP DsdControl::EventPoint::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // The event point has its own COM identity. It does not answer for the control's interfaces; a
  // client gets back to the control through GetConnectionPointContainer.
  if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP DsdControl::EventPoint::GetConnectionInterface(IID* out) {
  if (!out) return E_POINTER;
  *out = kEventInterface;
  return S_OK;
}

STDMETHODIMP DsdControl::EventPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (!out) return E_POINTER;
  *out = static_cast<IConnectionPointContainer*>(m_owner);
  m_owner->AddRef();
  return S_OK;
}

STDMETHODIMP DsdControl::EventPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  // There is room for one sink. A second Advise is refused until Unadvise has cleared the first.
  if (m_owner->m_sink) return CONNECT_E_ADVISELIMIT;
  IDispatch* events = nullptr;
  // Asks for the event interface first and falls back to plain IDispatch, which suits sinks that
  // do not know its identifier. The reference gained here is kept in m_sink until Unadvise or the
  // destructor releases it.
  if (FAILED(sink->QueryInterface(kEventInterface, reinterpret_cast<void**>(&events))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events))))
    return CONNECT_E_CANNOTCONNECT;
  m_owner->m_sink = events;
  *cookie = 1;
  return S_OK;
}

STDMETHODIMP DsdControl::EventPoint::Unadvise(DWORD cookie) {
  if (cookie != 1 || !m_owner->m_sink) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = m_owner->m_sink;
  // Cleared before the release, because dropping the last reference can run the sink's own code,
  // which may call into the control again.
  m_owner->m_sink = nullptr;
  sink->Release();
  return S_OK;
}

STDMETHODIMP DsdControl::EventPoint::EnumConnections(IEnumConnections** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// Class information

STDMETHODIMP DsdControl::GetClassInfo(ITypeInfo** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP DsdControl::GetGUID(DWORD kind, GUID* out) {
  if (!out) return E_POINTER;
  // Gives a host the event interface to pass to FindConnectionPoint without needing type
  // information, which GetClassInfo does not provide.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *out = kEventInterface;
  return S_OK;
}

STDMETHODIMP DsdControl::GetClassID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = kControlClass;
  return S_OK;
}

STDMETHODIMP DsdControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  // Zero fits Save, which writes nothing to the stream.
  size->QuadPart = 0;
  return S_OK;
}

}  // namespace dsd
