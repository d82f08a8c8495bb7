/*
 * Tests how CWnd hosts an ActiveX control, using a small COM control that lives inside the test
 * program. The fixture registers a class factory with COM, so CreateControl finds the class by its
 * identifier and gets a TestControl. The control writes what its container does to it into one
 * global record, and the tests compare that record with what CWnd reports. Calls go in through
 * InvokeHelper and Invoke; events come back through the connection point to the parent window's
 * OnControlEvent. The record is reset before a test starts, so a control must be gone before the
 * next test.
 */
#include <gtest/gtest.h>

#include <olectl.h>

#include <string>

#include "framework/Afx.h"

namespace {

// {7C1D4C1E-2B0A-4F7E-9C55-0A1B2C3D4E01}
const CLSID kTestControlClass = {0x7c1d4c1e, 0x2b0a, 0x4f7e, {0x9c, 0x55, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x01}};
// {7C1D4C1E-2B0A-4F7E-9C55-0A1B2C3D4E02}
const IID kTestEvents = {0x7c1d4c1e, 0x2b0a, 0x4f7e, {0x9c, 0x55, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x02}};

// What the control saw of its container.
struct Seen {
  bool initNew = false;
  bool userMode = false;
  HWND activatedIn = nullptr;
  bool closed = false;
  // Set when a site that was held is given up through SetClientSite, not when the destructor
  // releases it.
  bool siteReleased = false;
  // Constructions minus destructions, so a leaked reference shows as a count above 0.
  int liveControls = 0;
  RECT fittedTo{};
};
// Global because the control is created by COM and deletes itself: a test has no pointer to it and
// must still read the record after its death.
Seen seen;

// A small ActiveX control: dispatch methods 1 Subtract(I4, I4) -> I4,
// 2 Echo(BSTR) -> BSTR, 3 Fire(I4) raising event 1 with the value, and
// property 4 Value (I4); one connection point for its events.
class TestControl final : public IOleObject,
                          public IOleInPlaceObject,
                          public IDispatch,
                          public IConnectionPointContainer,
                          public IProvideClassInfo2,
                          public IPersistStreamInit {
public:
  TestControl() { ++seen.liveControls; }

  // The casts matter because the interface bases have separate vtables, so a plain this would not
  // fit them. IUnknown is answered through the IOleObject base each time, which gives the object
  // one COM identity. The reference added at the end belongs to the caller.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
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
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    ULONG left = --m_refs;
    if (!left) {
      --seen.liveControls;
      delete this;
    }
    return left;
  }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    // The old site is released before the new one is stored. A null site therefore just detaches
    // the control, which is how a container breaks the reference cycle between the two.
    if (m_site) {
      m_site->Release();
      seen.siteReleased = true;
    }
    m_site = site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** out) override {
    *out = m_site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD) override {
    seen.closed = true;
    // Clearing the handle afterwards makes a second Close harmless and lets GetWindow fail from
    // then on.
    if (m_window) DestroyWindow(m_window);
    m_window = nullptr;
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // Plays the control's side of in-place activation: ask the site for permission, announce the
  // activation, fetch the window context, then compare the site's window with the parent passed
  // in. A failing step skips the later ones, and the control's own window is made only if all of
  // this succeeds.
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override {
    if (verb != OLEIVERB_INPLACEACTIVATE || !site) return E_NOTIMPL;
    IOleInPlaceSite* inPlace = nullptr;
    if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) return E_FAIL;
    HRESULT hr = inPlace->CanInPlaceActivate();
    if (hr == S_OK) hr = inPlace->OnInPlaceActivate();
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position, clip;
    OLEINPLACEFRAMEINFO info{};
    // The structure's size has to be filled in before the call, as the site may check it.
    info.cb = sizeof info;
    if (SUCCEEDED(hr)) hr = inPlace->GetWindowContext(&frame, &document, &position, &clip, &info);
    // The site hands these two out with a reference. They start as null, so a skipped or failed
    // call leaves nothing to release.
    if (frame) frame->Release();
    if (document) document->Release();
    HWND window = nullptr;
    if (SUCCEEDED(hr)) hr = inPlace->GetWindow(&window);
    inPlace->Release();
    if (FAILED(hr) || window != parent) return E_FAIL;
    // Ambient properties are read through the site's own IDispatch. User mode is recorded as true
    // only if the call succeeds and returns a VT_BOOL of VARIANT_TRUE; a site without IDispatch
    // leaves it false.
    IDispatch* ambient = nullptr;
    if (SUCCEEDED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
      VARIANT mode;
      VariantInit(&mode);
      DISPPARAMS none{};
      seen.userMode = SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                                &mode, nullptr, nullptr)) &&
                      V_VT(&mode) == VT_BOOL && V_BOOL(&mode) == VARIANT_TRUE;
      ambient->Release();
    }
    // The rectangle is relative to the parent, and the window gets no WS_VISIBLE, so it stays
    // hidden.
    m_window = CreateWindowExA(0, "STATIC", "", WS_CHILD, rect->left, rect->top, rect->right - rect->left,
                               rect->bottom - rect->top, parent, nullptr, nullptr, nullptr);
    seen.activatedIn = parent;
    return S_OK;
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* out) override {
    *out = kTestControlClass;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  // The first flag asks the container to set the client site before it initializes the control,
  // the second says that the control shows nothing at run time.
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* out) override {
    *out = m_window;
    // Fails before activation and again after Close.
    return m_window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  // Only the position is recorded. The window itself is not moved, so the resize test checks the
  // container's call and not the result on screen.
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
    seen.fittedTo = *position;
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // No names are known here, so callers have to use the numeric identifiers.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    VARIANTARG* a = params->rgvarg;  // last argument first
    switch (id) {
      case 1:
        if (params->cArgs != 2 || V_VT(&a[0]) != VT_I4 || V_VT(&a[1]) != VT_I4) return DISP_E_BADPARAMCOUNT;
        V_VT(result) = VT_I4;
        // Subtraction shows up swapped arguments, which a sum would hide. For Subtract(10, 3) a[0]
        // holds 3 and a[1] holds 10, so the result is 7; in the wrong order it would be -7.
        V_I4(result) = V_I4(&a[1]) - V_I4(&a[0]);
        return S_OK;
      case 2: {
        if (params->cArgs != 1 || V_VT(&a[0]) != VT_BSTR) return DISP_E_BADPARAMCOUNT;
        std::wstring text = L"echo:" + std::wstring(V_BSTR(&a[0]), SysStringLen(V_BSTR(&a[0])));
        V_VT(result) = VT_BSTR;
        // The new string passes to the caller, who has to free it.
        V_BSTR(result) = SysAllocString(text.c_str());
        return S_OK;
      }
      case 3: {
        if (params->cArgs != 1 || V_VT(&a[0]) != VT_I4) return DISP_E_BADPARAMCOUNT;
        // Without a connected sink the event is dropped and the call still succeeds.
        if (m_sink) {
          VARIANTARG code;
          V_VT(&code) = VT_I4;
          V_I4(&code) = V_I4(&a[0]);
          // The argument lives on this stack frame, which is enough because the sink is called
          // directly and returns before the frame ends.
          DISPPARAMS event{&code, nullptr, 1, 0};
          m_sink->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &event, nullptr, nullptr, nullptr);
        }
        return S_OK;
      }
      case 4:
        if (flags & DISPATCH_PROPERTYPUT) {
          // A property put must pass its new value as the one named argument DISPID_PROPERTYPUT.
          // Checking this proves that the caller builds puts differently from method calls.
          if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTOPTIONAL;
          m_value = V_I4(&a[0]);
          return S_OK;
        }
        V_VT(result) = VT_I4;
        V_I4(result) = m_value;
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // IConnectionPointContainer, IConnectionPoint
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (iid != kTestEvents) return CONNECT_E_NOCONNECTION;
    *out = &m_point;
    // The connection point has no count of its own, so the reference handed out is counted on the
    // control.
    AddRef();
    return S_OK;
  }

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
  // Names the default event interface. GetClassInfo gives no type information, so a container has
  // to learn the interface here before it calls FindConnectionPoint.
  STDMETHODIMP GetGUID(DWORD kind, GUID* out) override {
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *out = kTestEvents;
    return S_OK;
  }

  // IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* out) override {
    *out = kTestControlClass;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override {
    seen.initNew = true;
    return S_OK;
  }

private:
  // The one connection point; its references are the control's.
  class Point final : public IConnectionPoint {
  public:
    explicit Point(TestControl* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
      if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = this;
        AddRef();
        return S_OK;
      }
      *out = nullptr;
      return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* out) override {
      *out = kTestEvents;
      return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override {
      *out = m_owner;
      m_owner->AddRef();
      return S_OK;
    }
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
      // There is room for one sink, so a second Advise is refused until Unadvise has run.
      if (m_owner->m_sink) return CONNECT_E_ADVISELIMIT;
      // QueryInterface stores the sink straight into the control and adds the reference that
      // Unadvise or the destructor releases later.
      if (FAILED(sink->QueryInterface(kTestEvents, reinterpret_cast<void**>(&m_owner->m_sink))))
        return CONNECT_E_CANNOTCONNECT;
      *cookie = 1;
      return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
      // The one connection has cookie 1. Any other cookie, or a second Unadvise, is refused, so
      // the sink is not released twice.
      if (cookie != 1 || !m_owner->m_sink) return CONNECT_E_NOCONNECTION;
      m_owner->m_sink->Release();
      m_owner->m_sink = nullptr;
      return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  private:
    // Holds no reference: the point is a member of the control and cannot outlive it, and a
    // counted pointer would keep the control alive forever.
    TestControl* m_owner;
  };

  Point m_point{this};

  // Private, so outside code cannot delete the control and has to go through Release. It drops a
  // sink or site that the container did not detach.
  ~TestControl() {
    if (m_sink) m_sink->Release();
    if (m_site) m_site->Release();
  }
  // Starts at 1 for the creator; CreateInstance gives that reference up again.
  ULONG m_refs = 1;
  IOleClientSite* m_site = nullptr;
  IDispatch* m_sink = nullptr;
  HWND m_window = nullptr;
  LONG m_value = 0;
};

// The one factory is a static object, so its reference counts are fixed numbers and Release never
// deletes it.
class Factory final : public IClassFactory {
public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* control = new TestControl;
    HRESULT hr = control->QueryInterface(iid, out);
    // After a successful query the count is 2, and this brings it to 1, the caller's. After a
    // failed query it falls from 1 to 0 and the control deletes itself, so no error path leaks.
    control->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

class Container : public CWnd {
public:
  // Keeps the last event and a running count. The code is -1 unless the event has exactly one
  // VT_I4 argument.
  BOOL OnControlEvent(UINT controlId, DISPID event, DISPPARAMS* params) override {
    ++events;
    lastId = controlId;
    lastEvent = event;
    lastCode = params->cArgs == 1 && V_VT(&params->rgvarg[0]) == VT_I4 ? V_I4(&params->rgvarg[0]) : -1;
    return TRUE;
  }
  int events = 0;
  UINT lastId = 0;
  DISPID lastEvent = 0;
  long lastCode = 0;
};

class Control : public ::testing::Test {
protected:
  // COM must be initialized before the class can be registered. The factory is static because COM
  // may call it until TearDownTestSuite revokes the class, long after this function has returned.
  // The registration holds for this process only and needs no registry entry.
  static void SetUpTestSuite() {
    ASSERT_TRUE(AfxOleInit());
    AfxEnableControlContainer();
    static Factory factory;
    ASSERT_EQ(CoRegisterClassObject(kTestControlClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
  }
  static void TearDownTestSuite() { CoRevokeClassObject(cookie); }
  void SetUp() override {
    // Runs before the container is made, so nothing from an earlier test shows in the record.
    seen = Seen{};
    ASSERT_TRUE(container.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  }
  void TearDown() override { container.DestroyWindow(); }

  static DWORD cookie;
  Container container;
};
DWORD Control::cookie = 0;

TEST_F(Control, CreatedByClassIdAndActivatedInItsOwnChildWindow) {
  CWnd control;
  ASSERT_TRUE(control.CreateControl(kTestControlClass, nullptr, 0, CRect(0, 0, 100, 100), &container, 17000))
      << std::hex << GetLastError();
  EXPECT_EQ(control.GetParent(), container.m_hWnd);
  EXPECT_EQ(control.GetDlgCtrlID(), 17000);
  EXPECT_FALSE(control.IsWindowVisible());
  // The parent given to the control is the CWnd's own window, not the container: the control's
  // window sits one level deeper.
  EXPECT_EQ(seen.activatedIn, control.m_hWnd);
  EXPECT_TRUE(seen.initNew);
  EXPECT_TRUE(seen.userMode);
  EXPECT_NE(control.GetControlUnknown(), nullptr);
  control.MoveWindow(0, 0, 60, 40);
  EXPECT_EQ(CRect(seen.fittedTo), CRect(0, 0, 60, 40)) << "the control follows its window";
}

TEST_F(Control, DispatchCallsConvertArgumentsAndResults) {
  CWnd control;
  ASSERT_TRUE(control.CreateControl(kTestControlClass, nullptr, 0, CRect(0, 0, 100, 100), &container, 17000));
  // One type code per argument, in calling order. The values need the L suffix because variable
  // arguments are not converted to long.
  static const BYTE twoLongs[] = VTS_I4 VTS_I4;
  long difference = 0;
  EXPECT_EQ(control.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &difference, twoLongs, 10L, 3L), S_OK);
  EXPECT_EQ(difference, 7) << "arguments keep their order";

  static const BYTE text[] = VTS_BSTR;
  CString echoed;
  EXPECT_EQ(control.InvokeHelper(2, DISPATCH_METHOD, VT_BSTR, &echoed, text, "C:\\Work"), S_OK);
  EXPECT_EQ(echoed, "echo:C:\\Work");

  static const BYTE one[] = VTS_I4;
  EXPECT_EQ(control.InvokeHelper(4, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, one, 8192L), S_OK);
  long value = 0;
  EXPECT_EQ(control.InvokeHelper(4, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr), S_OK);
  EXPECT_EQ(value, 8192);

  long untouched = 99;
  // Method 42 does not exist. The failed call still sets the result to 0, so a caller cannot
  // mistake an old value for an answer.
  EXPECT_EQ(control.InvokeHelper(42, DISPATCH_METHOD, VT_I4, &untouched, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(untouched, 0);
  CWnd plain;
  // A CWnd that hosts no control has nothing to call, and the call fails with an error code
  // instead of crashing.
  EXPECT_EQ(plain.InvokeHelper(1, DISPATCH_METHOD, VT_I4, &untouched, nullptr), E_NOINTERFACE);
}

TEST_F(Control, EventsReachTheParentWithTheControlId) {
  CWnd control;
  ASSERT_TRUE(control.CreateControl(kTestControlClass, nullptr, 0, CRect(0, 0, 100, 100), &container, 17000));
  static const BYTE one[] = VTS_I4;
  // The event arrives during this call, so the checks need no message loop.
  control.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, one, 12L);
  EXPECT_EQ(container.events, 1);
  EXPECT_EQ(container.lastId, 17000u);
  EXPECT_EQ(container.lastEvent, 1);
  EXPECT_EQ(container.lastCode, 12);
}

TEST_F(Control, DestroyingTheWindowClosesAndReleasesTheControl) {
  {
    // The inner block ends the CWnd's life before the record is checked, so its destructor is
    // covered too, after DestroyWindow has already cleared the handle and the control.
    CWnd control;
    ASSERT_TRUE(control.CreateControl(kTestControlClass, nullptr, 0, CRect(0, 0, 100, 100), &container, 17000));
    EXPECT_EQ(seen.liveControls, 1);
    ASSERT_TRUE(control.DestroyWindow());
    EXPECT_EQ(control.m_hWnd, nullptr);
    EXPECT_EQ(control.GetControlUnknown(), nullptr);
  }
  EXPECT_TRUE(seen.closed);
  EXPECT_TRUE(seen.siteReleased);
  EXPECT_EQ(seen.liveControls, 0) << "no reference is left behind";
}

TEST_F(Control, UnknownClassFailsAndLeavesNoWindow) {
  // Differs from the registered class only in its last byte, and no factory is registered for it.
  const CLSID unknown = {0x7c1d4c1e, 0x2b0a, 0x4f7e, {0x9c, 0x55, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0xff}};
  CWnd control;
  EXPECT_FALSE(control.CreateControl(unknown, nullptr, 0, CRect(0, 0, 100, 100), &container, 17000));
  // CreateControl returns only a BOOL, so the COM error is passed on through the thread's last
  // error. It has to be read before other calls can overwrite it.
  EXPECT_EQ(static_cast<HRESULT>(GetLastError()), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(control.m_hWnd, nullptr);
  EXPECT_EQ(GetWindow(container, GW_CHILD), nullptr);
}

}  // namespace
