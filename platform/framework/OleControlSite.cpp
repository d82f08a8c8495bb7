/*
 * Hosts a COM control inside a window and carries its events back to the application. Create runs
 * Start, which makes the object, gives it a Site, initialises it, connects a Sink to its default
 * source interface and then activates it in place. From then on the control calls back into Site
 * for its window and ambient properties, while Sink passes each event to the host's parent. Close
 * undoes all of this. Site and Sink count their own references, because the control may keep them
 * longer than the OleControlSite lives.
 */
#include "framework/OleControlSite.h"

#include <olectl.h>

#include <atomic>

#include "framework/CWnd.h"

namespace afx {

// IOleClientSite, the in-place site and frame, the control site and the
// ambient-property dispatch, in one reference-counted object.
class OleControlSite::Site final : public IOleClientSite,
                                   public IOleInPlaceSite,
                                   public IOleInPlaceFrame,
                                   public IOleControlSite,
                                   public IDispatch {
public:
  explicit Site(HWND host) : m_host(host) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // IUnknown is a base five times over, so a cast must pick one. Answering it through
    // IOleClientSite each time keeps the COM identity rule that equal objects give equal IUnknown
    // pointers.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) *out = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IOleControlSite) *out = static_cast<IOleControlSite*>(this);
    else if (iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because m_refs is gone once the object has deleted itself.
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (for the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = m_host;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // The control asks for this while it activates in place. The same object serves as frame, and
  // the position and clip rectangles both come out as the host's whole client area.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                RECT* clip, OLEINPLACEFRAMEINFO* info) override {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer handed out carries its own reference, which the caller releases. A null
    // document interface tells the control that the document window and the frame window are the
    // same.
    AddRef();
    *document = nullptr;
    ::GetClientRect(m_host, position);
    *clip = *position;
    info->fMDIApp = FALSE;
    // This is the top-level window above the host, whereas GetWindow answers with the host itself,
    // even when asked through the frame interface.
    info->hwndFrame = ::GetAncestor(m_host, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow, IOleInPlaceFrame: no tool bars, menus or status line.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE reports the keystroke as not translated, so the control goes on handling it.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
  STDMETHODIMP GetExtendedControl(IDispatch** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
  STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

  // IDispatch: ambient properties. The control runs in user mode.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  // No names are resolved; ambient properties have fixed DISPIDs, which a control passes straight
  // to Invoke.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    // The ambient properties are read-only here: a put, or a get without a place for the result,
    // is turned away before result is touched.
    if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    switch (id) {
      case DISPID_AMBIENT_USERMODE:
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = VARIANT_TRUE;
        return S_OK;
      case DISPID_AMBIENT_UIDEAD:
      case DISPID_AMBIENT_SHOWHATCHING:
      case DISPID_AMBIENT_SHOWGRABHANDLES:
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = VARIANT_FALSE;
        return S_OK;
      default:
        // An unknown ambient property is an ordinary answer; the control then falls back to its
        // own default.
        return DISP_E_MEMBERNOTFOUND;
    }
  }

private:
  // Private, so that Release is the one way to destroy a Site; the control may still hold
  // references when the owner lets go.
  ~Site() = default;
  // Starts at one for the creator: OleControlSite keeps that reference in m_site and drops it in
  // Close.
  std::atomic<ULONG> m_refs{1};
  HWND m_host;
};

// The event sink: answers the control's source interface and hands each
// event to the object of the host's parent, when there still is one.
class OleControlSite::Sink final : public IDispatch {
public:
  Sink(REFIID source, HWND host, UINT controlId) : m_source(source), m_host(host), m_controlId(controlId) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // The connection point asks the sink for the source interface by its own identifier. A
    // dispinterface is called through the IDispatch vtable, so the same pointer serves for it.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_source) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  // Answers S_OK whether or not anyone received the event, so a missing parent never shows up as
  // an error in the control. The parent is looked up again for each event, since windows can go
  // away while the connection lasts.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (!::IsWindow(m_host)) return S_OK;
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_host));
    // Lets the handler rely on a non-null parameter block even for an event sent without one.
    DISPPARAMS none{};
    if (parent) parent->OnControlEvent(m_controlId, id, params ? params : &none);
    return S_OK;
  }

private:
  ~Sink() = default;
  std::atomic<ULONG> m_refs{1};
  IID m_source;
  HWND m_host;
  UINT m_controlId;
};

namespace {

// The control's default source interface, from its class information.
bool FindSourceInterface(IUnknown* control, IID* out) {
  // The short way: IProvideClassInfo2 names the default source interface directly. If the control
  // lacks it or the call fails, its type information is searched instead.
  ComPtr<IProvideClassInfo2> info2;
  if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(info2.Put()))) &&
      SUCCEEDED(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, out)))
    return true;
  ComPtr<IProvideClassInfo> info;
  ComPtr<ITypeInfo> classInfo;
  if (FAILED(control->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(info.Put()))) ||
      FAILED(info->GetClassInfo(classInfo.Put())))
    return false;
  TYPEATTR* attributes = nullptr;
  if (FAILED(classInfo->GetTypeAttr(&attributes))) return false;
  // Copied out first, because attributes may not be read after ReleaseTypeAttr.
  WORD count = attributes->cImplTypes;
  classInfo->ReleaseTypeAttr(attributes);
  for (UINT i = 0; i < count; ++i) {
    INT flags = 0;
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> sourceInfo;
    // Both flags must be set. With default as 1 and source as 2 the mask is 3: a plain default
    // interface gives 1 and a secondary source gives 2, so both are passed over. A failure on one
    // entry only moves the search on to the next.
    if (FAILED(classInfo->GetImplTypeFlags(i, &flags)) ||
        (flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE) ||
        FAILED(classInfo->GetRefTypeOfImplType(i, &reference)) ||
        FAILED(classInfo->GetRefTypeInfo(reference, sourceInfo.Put())))
      continue;
    // The guid has to be copied to out before these attributes are released.
    TYPEATTR* sourceAttributes = nullptr;
    if (FAILED(sourceInfo->GetTypeAttr(&sourceAttributes))) continue;
    *out = sourceAttributes->guid;
    sourceInfo->ReleaseTypeAttr(sourceAttributes);
    return true;
  }
  return false;
}

}  // namespace

// Writes *result in every case, so it must not be null. On failure the unique_ptr destroys the
// half-built site, and its destructor's Close undoes whatever Start had reached.
std::unique_ptr<OleControlSite> OleControlSite::Create(REFCLSID clsid, HWND host, UINT controlId,
                                                       HRESULT* result) {
  std::unique_ptr<OleControlSite> site(new OleControlSite);
  *result = site->Start(clsid, host, controlId);
  if (FAILED(*result)) return nullptr;
  return site;
}

// Returns at the first step that is essential and leaves the members set so far for Close. Missing
// persistence, IDispatch or events do not stop the control from starting.
HRESULT OleControlSite::Start(REFCLSID clsid, HWND host, UINT controlId) {
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOleObject,
                                reinterpret_cast<void**>(m_object.Put()));
  if (FAILED(hr)) return hr;
  // Created with a count of one, which m_site owns; SetClientSite lets the control take references
  // of its own.
  m_site = new Site(host);
  DWORD status = 0;
  // When the call fails, status can stay 0 and the site is then set after initialisation.
  m_object->GetMiscStatus(DVASPECT_CONTENT, &status);
  // Controls with this flag read ambient properties while initialising, so they need the site
  // before InitNew. The others get it afterwards; each control gets it once.
  bool siteFirst = (status & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (siteFirst && FAILED(hr = m_object->SetClientSite(m_site))) return hr;
  // No stored state: a fresh control.
  ComPtr<IPersistStreamInit> persist;
  if (SUCCEEDED(m_object.As(persist))) persist->InitNew();
  if (!siteFirst && FAILED(hr = m_object->SetClientSite(m_site))) return hr;
  m_object.As(m_dispatch);
  // Connected before activation, so that events fired while the control activates already reach
  // the parent.
  ConnectEvents(host, controlId);
  RECT area;
  ::GetClientRect(host, &area);
  return m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site, 0, host, &area);
}

// Gives up quietly when the control has no source interface or connection point; the control then
// runs without events.
void OleControlSite::ConnectEvents(HWND host, UINT controlId) {
  IID source;
  ComPtr<IConnectionPointContainer> container;
  if (!FindSourceInterface(m_object.Get(), &source) || FAILED(m_object.As(container)) ||
      FAILED(container->FindConnectionPoint(source, m_eventPoint.Put())))
    return;
  auto* sink = new Sink(source, host, controlId);
  // m_eventPoint is cleared on failure because Close takes a non-null one to mean that the cookie
  // is valid for Unadvise.
  if (FAILED(m_eventPoint->Advise(sink, &m_eventCookie))) {
    m_eventPoint.Reset();
    m_eventCookie = 0;
  }
  sink->Release();  // the connection point holds it while advised
}

// Close leaves every pointer null, so running it again after an explicit call does nothing.
OleControlSite::~OleControlSite() { Close(); }

void OleControlSite::FitToHost(HWND host) {
  ComPtr<IOleInPlaceObject> inPlace;
  if (!m_object || FAILED(m_object.As(inPlace))) return;
  RECT area;
  ::GetClientRect(host, &area);
  // The same rectangle is both position and clip, so the control fills the host and nothing is cut
  // off. The coordinates are relative to the host's client area, the window that Site reports.
  inPlace->SetObjectRects(&area, &area);
}

IUnknown* OleControlSite::GetControlUnknown() const { return m_object.Get(); }

// The order matters: events stop first, so that closing down sends none to the parent; then the
// control is deactivated, closed without saving and told to drop its site. Only after that are the
// references held here released.
void OleControlSite::Close() {
  if (m_eventPoint) {
    m_eventPoint->Unadvise(m_eventCookie);
    m_eventPoint.Reset();
    m_eventCookie = 0;
  }
  if (m_object) {
    ComPtr<IOleInPlaceObject> inPlace;
    if (SUCCEEDED(m_object.As(inPlace))) inPlace->InPlaceDeactivate();
    m_object->Close(OLECLOSE_NOSAVE);
    m_object->SetClientSite(nullptr);
  }
  m_dispatch.Reset();
  m_object.Reset();
  if (m_site) {
    m_site->Release();
    m_site = nullptr;
  }
}

}  // namespace afx
