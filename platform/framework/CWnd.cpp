/*
 * Binds a C++ object to a Win32 window through a window subclass whose reference data is the
 * object's address. A thread-local hook attaches the object during creation, before WM_NCCREATE;
 * SubclassWindow attaches it to an existing window. Messages run from SubclassProc through
 * Dispatch, which records them, to WindowProc, which offers notifications to the child they come
 * from and then calls a handler. The default handlers pass the recorded message on with Default.
 * The link ends at WM_NCDESTROY. The same object can host an ActiveX control, called through
 * InvokeHelper.
 */
#include "framework/CWnd.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "framework/CMenu.h"
#include "framework/DataExchange.h"
#include "framework/Controls.h"
#include "framework/ModuleState.h"
#include "framework/OleControlSite.h"

namespace {

// Together with the procedure's address this id names the subclass, so attach, lookup and removal
// must all use the same pair.
constexpr UINT_PTR kSubclassId = 0x5345;  // one subclass of ours per window

// The object waiting for the window now being created, or null once it has been attached. It is
// per thread, as the hook is, so creations on other threads cannot pick it up.
constinit thread_local CWnd* pendingWindow = nullptr;
constinit thread_local HHOOK createHook = nullptr;
// Counts the nested creation scopes of the thread: the first installs the hook and the last
// removes it.
constinit thread_local int createHookUsers = 0;

// The system may create input method windows in the middle of another window's creation, and these
// must not take the waiting object.
bool IsImeClass(LPCSTR className) {
  // A class can be given as an atom in place of a name, and an atom must not be read as a string.
  if (IS_INTRESOURCE(className)) return false;
  return lstrcmpiA(className, "IME") == 0 || lstrcmpiA(className, "MSCTFIME UI") == 0;
}

CString ReadWindowText(HWND window) {
  CString text;
  int length = window ? ::GetWindowTextLengthA(window) : 0;
  if (length <= 0) return text;
  // The buffer size counts the terminator: a length of 5 is passed as 6. The reported length can
  // be larger than the real text, so the string is then cut to the number actually copied.
  int copied = ::GetWindowTextA(window, text.GetBuffer(length), length + 1);
  text.ReleaseBuffer(copied > 0 ? copied : 0);
  return text;
}

// GWL_STYLE or GWL_EXSTYLE; FALSE when nothing changes.
BOOL ModifyStyleBits(HWND window, int index, DWORD remove, DWORD add, UINT swpFlags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongA(window, index));
  // Bits are removed first and added second, so a bit in both masks ends up set. Style 5 with
  // remove 1 and add 2 gives 6.
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  ::SetWindowLongA(window, index, static_cast<LONG>(changed));
  // Changed frame styles take effect only after a SetWindowPos call with SWP_FRAMECHANGED, which
  // the caller passes in swpFlags. Position, size, order and activation are kept.
  if (swpFlags)
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
  return TRUE;
}

}  // namespace

// Holds the two callbacks that Windows calls: one receives the messages of attached windows, the
// other ties a new window to its object.
struct WndAccess {
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR reference) {
    CWnd* object = reinterpret_cast<CWnd*>(reference);
    // With a hosted control the object handles these two messages first, and the control's site
    // follows afterwards.
    if (object->m_pCtrlSite && (message == WM_DESTROY || message == WM_SIZE)) {
      LRESULT result = object->Dispatch(message, wParam, lParam);
      // The handler may have released the site, so it is checked again before use.
      if (!object->m_pCtrlSite) return result;
      if (message == WM_SIZE) object->m_pCtrlSite->FitToHost(window);
      else object->m_pCtrlSite.reset();  // the control goes with its window
      return result;
    }
    if (message != WM_NCDESTROY) return object->Dispatch(message, wParam, lParam);
    // Dispatched while the subclass is still in place, because the default handling needs it. The
    // result is kept in a local, as the object may be gone by the return.
    LRESULT result = object->Dispatch(message, wParam, lParam);
    // Detaching comes before PostNcDestroy, so a destructor run from there finds no handle and
    // does not try to destroy the window again.
    object->DetachAfterDestroy();
    object->PostNcDestroy();  // may delete the object
    return result;
  }

  static LRESULT CALLBACK CreateHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && pendingWindow) {
      auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
      // An input method window is let through and leaves the object waiting for the real one.
      if (!IsImeClass(create->lpcs->lpszClass)) {
        CWnd* window = pendingWindow;
        // Cleared before attaching, so that further windows created while this one is still being
        // built do not claim the same object.
        pendingWindow = nullptr;
        window->Attach(reinterpret_cast<HWND>(wParam), true);
      }
    }
    // The hook only observes; its return value comes from the next hook, so creation is not
    // blocked here.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
};

// Saves the object that was waiting before, so creations can nest. If window A creates child B in
// its WM_CREATE, the count goes from 1 to 2 and the hook already installed serves both.
afx::CreateHookScope::CreateHookScope(CWnd* window) : m_pPrevious(pendingWindow) {
  if (createHookUsers++ == 0)
    createHook = SetWindowsHookExA(WH_CBT, WndAccess::CreateHookProc, nullptr, GetCurrentThreadId());
  pendingWindow = window;
}

afx::CreateHookScope::~CreateHookScope() {
  // Gives the outer creation its waiting object back, or null if that one was already attached.
  pendingWindow = m_pPrevious;
  // The handle is null when installing the hook failed, and then there is nothing to remove.
  if (--createHookUsers == 0 && createHook) {
    UnhookWindowsHookEx(createHook);
    createHook = nullptr;
  }
}

CWnd::CWnd() = default;

// Destroys a window this object created, but only detaches from one it was attached to by
// SubclassWindow. The derived part of the object is already gone here, so messages sent during the
// destruction reach CWnd's own handlers and no overrides. Cleanup that depends on an override has
// to happen earlier, through DestroyWindow.
CWnd::~CWnd() {
  if (!m_hWnd) return;
  if (m_created) ::DestroyWindow(m_hWnd);
  else UnsubclassWindow();
  // A window of another thread cannot be destroyed from here; forget it.
  if (m_hWnd) {
    // Without this the surviving window would keep calling into a deleted object.
    RemoveWindowSubclass(m_hWnd, WndAccess::SubclassProc, kSubclassId);
    m_hWnd = nullptr;
  }
}

// Finds the object by asking the window for our subclass, so no separate handle map has to be kept
// in step. Null means no window, a window of another thread or one without an object.
CWnd* CWnd::FromHandlePermanent(HWND window) {
  DWORD_PTR reference = 0;
  if (!window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return nullptr;
  if (!GetWindowSubclass(window, WndAccess::SubclassProc, kSubclassId, &reference)) return nullptr;
  return reinterpret_cast<CWnd*>(reference);
}

void CWnd::Attach(HWND window, bool created) {
  // The handle is stored before the subclass goes in, because a message may arrive at once and
  // DefWindowProc needs m_hWnd.
  m_hWnd = window;
  m_created = created;
  SetWindowSubclass(window, WndAccess::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CWnd::DetachAfterDestroy() {
  RemoveWindowSubclass(m_hWnd, WndAccess::SubclassProc, kSubclassId);
  m_hWnd = nullptr;
  m_created = false;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID createParam) {
  // WS_CHILD is added whatever the caller passes, so id is taken as a child id and not as a menu.
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT idOrMenu, LPVOID createParam) {
  // Win32 wants a width and a height, so edges 10 and 110 become 100. The menu argument carries
  // the id when the window is a child.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(idOrMenu)), createParam);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU idOrMenu, LPVOID createParam) {
  // One object serves one window at a time.
  if (m_hWnd) return FALSE;
  // The structure lists height before width and y before x, hence the order here.
  CREATESTRUCTA cs{createParam, AfxGetInstanceHandle(), idOrMenu, parent, h, w, y, x,
                   static_cast<LONG>(style), windowName, className, exStyle};
  // PreCreateWindow can change any field or refuse the creation. The call below therefore reads
  // everything back from cs and not from the arguments.
  if (!PreCreateWindow(cs)) return FALSE;
  HWND window;
  {
    // The block keeps the hook in place only for the duration of CreateWindowExA, during which the
    // object is attached.
    afx::CreateHookScope hook(this);
    window = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                             cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  }
  if (!window) {
    // Refused in WM_NCCREATE or WM_CREATE: the window is gone, so is the link.
    m_hWnd = nullptr;
    m_created = false;
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // The members are not cleared here: WM_NCDESTROY arrives during the call and detaches the
  // object. If the call fails, the object stays attached.
  return ::DestroyWindow(m_hWnd);
}

namespace {

// The window an ActiveX control is activated in.
const char* ControlHostClass(HINSTANCE instance) {
  static const char name[] = "SevrinControlHost";
  WNDCLASSA existing;
  // The class is registered on the first use for this instance; later calls find it and skip the
  // registration.
  if (!GetClassInfoA(instance, name, &existing)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  return name;
}

}  // namespace

BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id) {
  // A control needs a parent window that already exists and an object without a window of its own.
  if (m_hWnd || !parent || !parent->m_hWnd) return FALSE;
  // The host window comes first, since the control is then created inside it. WS_CLIPCHILDREN
  // keeps the host's painting off the control.
  if (!CreateEx(0, ControlHostClass(AfxGetInstanceHandle()), windowName, style | WS_CHILD | WS_CLIPCHILDREN, rect,
                parent, id))
    return FALSE;
  HRESULT hr = E_FAIL;
  m_pCtrlSite = afx::OleControlSite::Create(clsid, m_hWnd, id, &hr);
  if (!m_pCtrlSite) {
    // No control means no host either. The window goes before the error is set, because destroying
    // it can overwrite the last error, which carries the HRESULT to the caller.
    DestroyWindow();
    SetLastError(static_cast<DWORD>(hr));
    return FALSE;
  }
  return TRUE;
}

IUnknown* CWnd::GetControlUnknown() const { return m_pCtrlSite ? m_pCtrlSite->GetControlUnknown() : nullptr; }

namespace {

BSTR ToBstr(const char* text) {
  // Null becomes an empty BSTR, so a null result can only mean that the allocation failed;
  // InvokeHelper relies on this.
  if (!text) return SysAllocString(L"");
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // The measured length includes the terminator, which SysAllocStringLen adds by itself. "ab"
  // measures 3, so 2 characters are allocated and the conversion writes all 3.
  BSTR bstr = SysAllocStringLen(nullptr, length > 0 ? length - 1 : 0);
  if (bstr && length > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, bstr, length);
  return bstr;
}

CString FromBstr(BSTR text) {
  CString out;
  int units = text ? static_cast<int>(SysStringLen(text)) : 0;
  if (units == 0) return out;
  // With an explicit count the conversion covers embedded zeros and adds no terminator, so length
  // is exactly the number of bytes to keep.
  int length = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return out;
  WideCharToMultiByte(CP_ACP, 0, text, units, out.GetBuffer(length), length, nullptr, nullptr);
  out.ReleaseBuffer(length);
  return out;
}

// type tells what result really points to: VT_BOOL stands for a BOOL and VT_BSTR for a CString.
// Any other type is left untouched.
void ClearResult(VARTYPE type, void* result) {
  if (!result) return;
  switch (type) {
    case VT_I4: *static_cast<long*>(result) = 0; break;
    case VT_I2: *static_cast<short*>(result) = 0; break;
    case VT_BOOL: *static_cast<BOOL*>(result) = FALSE; break;
    case VT_R8: *static_cast<double*>(result) = 0.0; break;
    case VT_BSTR: static_cast<CString*>(result)->Empty(); break;
    default: break;
  }
}

HRESULT StoreResult(VARIANT& value, VARTYPE type, void* result) {
  if (type == VT_EMPTY || !result) return S_OK;
  // Converts in place, so a control may answer with a different type than the caller asked for,
  // such as a short where a long is wanted.
  HRESULT hr = VariantChangeType(&value, &value, 0, type);
  if (FAILED(hr)) return hr;
  switch (type) {
    case VT_I4: *static_cast<long*>(result) = V_I4(&value); break;
    case VT_I2: *static_cast<short*>(result) = V_I2(&value); break;
    case VT_BOOL: *static_cast<BOOL*>(result) = V_BOOL(&value) != VARIANT_FALSE; break;
    case VT_R8: *static_cast<double*>(result) = V_R8(&value); break;
    // FromBstr copies the text; the BSTR itself stays with value, which InvokeHelper clears
    // afterwards.
    case VT_BSTR: *static_cast<CString*>(result) = FromBstr(V_BSTR(&value)); break;
    default: return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

}  // namespace

// Calls a method or property of the hosted control by its dispatch id. paramInfo is a
// zero-terminated list of type bytes, one for each argument that follows: VT_I4, VT_BSTR, 0 goes
// with a long and a const char*. The types have to match exactly, since the arguments are read by
// them. The result is cleared at the start and again on failure, so a caller that ignores the
// HRESULT still finds a defined value.
HRESULT CWnd::InvokeHelper(DISPID id, WORD flags, VARTYPE resultType, void* result, const BYTE* paramInfo, ...) {
  ClearResult(resultType, result);
  IDispatch* dispatch = m_pCtrlSite ? m_pCtrlSite->GetDispatch() : nullptr;
  if (!dispatch) return E_NOINTERFACE;

  std::vector<VARIANT> args;
  va_list list;
  va_start(list, paramInfo);
  HRESULT hr = S_OK;
  for (const BYTE* type = paramInfo; type && *type && SUCCEEDED(hr); ++type) {
    VARIANT arg;
    VariantInit(&arg);
    switch (*type) {
      // A short is widened to int when passed through the ellipsis, so it must be read as int.
      case VT_I2: V_VT(&arg) = VT_I2; V_I2(&arg) = static_cast<short>(va_arg(list, int)); break;
      case VT_I4: V_VT(&arg) = VT_I4; V_I4(&arg) = va_arg(list, long); break;
      case VT_R8: V_VT(&arg) = VT_R8; V_R8(&arg) = va_arg(list, double); break;
      // A BOOL is nonzero for true, while automation expects VARIANT_TRUE, which is -1.
      case VT_BOOL: V_VT(&arg) = VT_BOOL; V_BOOL(&arg) = va_arg(list, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; break;
      case VT_BSTR:
        V_VT(&arg) = VT_BSTR;
        V_BSTR(&arg) = ToBstr(va_arg(list, const char*));
        if (!V_BSTR(&arg)) hr = E_OUTOFMEMORY;
        break;
      default: hr = DISP_E_BADVARTYPE; break;
    }
    // Arguments a, b, c end up as c, b, a. An argument that failed is stored as well, so the
    // cleanup loop at the end covers it.
    args.insert(args.begin(), arg);  // dispatch arguments go last to first
  }
  va_end(list);

  if (SUCCEEDED(hr)) {
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put must name its new value with DISPID_PROPERTYPUT. That value is the caller's
    // last argument and so stands first in the array, where the single named argument is expected.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      params.rgdispidNamedArgs = &putId;
      params.cNamedArgs = 1;
    }
    VARIANT value;
    VariantInit(&value);
    EXCEPINFO exception{};
    UINT badArg = 0;
    // When no result is wanted the control gets a null pointer in place of the variant.
    hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                          resultType == VT_EMPTY ? nullptr : &value, &exception, &badArg);
    // These strings belong to the caller after Invoke. They are null when no exception was
    // reported, which SysFreeString accepts.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    // A result that cannot be converted turns a successful call into a failure.
    if (SUCCEEDED(hr)) hr = StoreResult(value, resultType, result);
    VariantClear(&value);
  }
  // Frees the strings made by ToBstr, whether or not the call was made.
  for (VARIANT& arg : args) VariantClear(&arg);
  if (FAILED(hr)) ClearResult(resultType, result);
  return hr;
}

BOOL CWnd::SubclassWindow(HWND window) {
  // Refuses when either side is already linked, since a window can have only one object and an
  // object only one window.
  if (m_hWnd || !::IsWindow(window) || FromHandlePermanent(window)) return FALSE;
  // Window subclassing does not work across threads.
  if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) return FALSE;
  // Passing false records that the window is not ours, so the destructor detaches and leaves it
  // alive. PreSubclassWindow runs after this and can use m_hWnd.
  Attach(window, false);
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || !parent->m_hWnd) return FALSE;
  // An unknown id gives a null handle, which SubclassWindow rejects.
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

// The window lives on without the object. This holds for a window the object created too, so its
// destruction is then up to the caller who gets the handle.
HWND CWnd::UnsubclassWindow() {
  HWND window = m_hWnd;
  if (!window) return nullptr;
  RemoveWindowSubclass(window, WndAccess::SubclassProc, kSubclassId);
  m_hWnd = nullptr;
  m_created = false;
  return window;
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers often cause further messages to the same window, for example a WM_SIZE while
  // WM_COMMAND is running. Saving and restoring makes Default in the outer handler pass on its own
  // message and not the inner one.
  UINT savedMessage = m_message;
  WPARAM savedWParam = m_wParam;
  LPARAM savedLParam = m_lParam;
  m_message = message;
  m_wParam = wParam;
  m_lParam = lParam;
  LRESULT result = WindowProc(message, wParam, lParam);
  m_message = savedMessage;
  m_wParam = savedWParam;
  m_lParam = savedLParam;
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Continues with the next procedure in the subclass chain, ending at the window's original one.
  return DefSubclassProc(m_hWnd, message, wParam, lParam);
}

// Uses the recorded values, so a handler that changes its own arguments does not affect what is
// passed on.
LRESULT CWnd::Default() { return DefWindowProc(m_message, m_wParam, m_lParam); }

namespace {

CPoint MousePoint(LPARAM lParam) { return CPoint(lParam); }

// The child a notification comes from, when it is one of ours.
CWnd* NotifyingChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return nullptr;  // no control, or a malformed notification
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
      return CWnd::FromHandlePermanent(reinterpret_cast<NMHDR*>(lParam)->hwndFrom);
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // For a menu item hwndItem holds a menu and not a window, so it must not be looked up.
      return item->CtlType == ODT_MENU ? nullptr : CWnd::FromHandlePermanent(item->hwndItem);
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // This structure carries no window handle, so the control is found by its id in wParam.
      return item->CtlType == ODT_MENU ? nullptr
                                       : CWnd::FromHandlePermanent(::GetDlgItem(parent, static_cast<int>(wParam)));
    }
    case WM_COMPAREITEM:
      return CWnd::FromHandlePermanent(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem);
    case WM_DELETEITEM:
      return CWnd::FromHandlePermanent(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    default:
      return nullptr;
  }
}

}  // namespace

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The child gets the first chance at its own notification. If it declines, the message continues
  // below to this window's handlers. The comparison with this keeps a window from answering itself
  // as a child.
  if (CWnd* child = NotifyingChild(m_hWnd, message, wParam, lParam); child && child != this) {
    LRESULT result = 0;
    if (child->OnChildNotify(message, wParam, lParam, &result)) return result;
  }
  switch (message) {
    case WM_CREATE:
      return OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: {
      CDC dc(reinterpret_cast<HDC>(wParam));
      return OnEraseBkgnd(&dc);
    }
    // A size is never negative, so the words are taken unsigned, while WM_MOVE below needs signed
    // ones.
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SIZING: OnSizing(static_cast<UINT>(wParam), reinterpret_cast<RECT*>(lParam)); return TRUE;
    case WM_MOVE:
      // Positions can be negative, for example on a monitor left of the primary one: the word
      // 0xFFF6 means -10.
      OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_SETCURSOR:
      return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_MBUTTONUP: OnMButtonUp(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(static_cast<UINT>(wParam), MousePoint(lParam)); return 0;
    case WM_MOUSEWHEEL:
      // The wheel delta is signed, negative when turned towards the user. The point is in screen
      // coordinates, unlike that of the button and move messages.
      return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), MousePoint(lParam));
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    // The low word is the repeat count and the high word holds the key flags.
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_GETDLGCODE: return OnGetDlgCode();
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // The window's own scroll bars send no handle, so bar is null for them, as it is for a
      // control without a CScrollBar object.
      auto* bar = dynamic_cast<CScrollBar*>(FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
      if (message == WM_HSCROLL) OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
      else OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
      return 0;
    }
    // A menu asked for from the keyboard arrives with the point (-1,-1).
    case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wParam), MousePoint(lParam)); return 0;
    case WM_INITMENUPOPUP: {
      CMenu popup(reinterpret_cast<HMENU>(wParam));
      OnInitMenuPopup(&popup, LOWORD(lParam), HIWORD(lParam));
      return 0;
    }
    case WM_SYSCOLORCHANGE: OnSysColorChange(); return 0;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_COMMAND:
      // Default runs only when no handler took the command.
      return OnCommand(wParam, lParam) ? 0 : Default();
    case WM_NOTIFY: {
      LRESULT result = 0;
      return OnNotify(wParam, lParam, &result) ? result : Default();
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      CDC dc(reinterpret_cast<HDC>(wParam));
      // The messages are consecutive, so the difference is the control type: WM_CTLCOLORMSGBOX
      // gives 0, WM_CTLCOLOREDIT 1 and WM_CTLCOLORSTATIC 6.
      return reinterpret_cast<LRESULT>(
          OnCtlColor(&dc, reinterpret_cast<HWND>(lParam), message - WM_CTLCOLORMSGBOX));
    }
    case WM_DRAWITEM:
      OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_MEASUREITEM:
      OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      return TRUE;
    case WM_COMPAREITEM:
      return OnCompareItem(static_cast<int>(wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
    default:
      return DefWindowProc(message, wParam, lParam);
  }
}

// Runs on the child and unpacks a parent's message into one of the OnReflected calls. FALSE leaves
// the message to the parent; with TRUE, result becomes the return value of the parent's window
// procedure.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      if (!OnReflectedCommand(HIWORD(wParam))) return FALSE;
      *result = 0;
      return TRUE;
    case WM_NOTIFY:
      return OnReflectedNotify(reinterpret_cast<NMHDR*>(lParam), result);
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (!OnReflectedScroll(message, LOWORD(wParam), HIWORD(wParam))) return FALSE;
      *result = 0;
      return TRUE;
    case WM_DRAWITEM:
      if (!OnReflectedDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) return FALSE;
      *result = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      if (!OnReflectedMeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))) return FALSE;
      *result = TRUE;
      return TRUE;
    case WM_COMPAREITEM: {
      // The order is returned separately from the handled flag, because 0 is a valid answer
      // meaning that the items are equal.
      int order = 0;
      if (!OnReflectedCompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam), &order)) return FALSE;
      *result = order;
      return TRUE;
    }
    case WM_DELETEITEM:
      if (!OnReflectedDeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam))) return FALSE;
      *result = TRUE;
      return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      CDC dc(reinterpret_cast<HDC>(wParam));
      HBRUSH brush = CtlColor(&dc, message - WM_CTLCOLORMSGBOX);
      // A null brush means the child has no colours of its own, so the parent decides.
      if (!brush) return FALSE;
      *result = reinterpret_cast<LRESULT>(brush);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  // The exchange object carries the direction to DoDataExchange and the failure back, so the same
  // function serves loading and saving.
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return !exchange.m_bFailed;
}

// The base handlers ignore their arguments and forward the recorded message. An override that
// calls its base version therefore triggers the default processing, and one that does not
// suppresses it.
int CWnd::OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, RECT*) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSetFocus(HWND) { Default(); }
void CWnd::OnKillFocus(HWND) { Default(); }
void CWnd::OnCaptureChanged(HWND) { Default(); }
BOOL CWnd::OnSetCursor(HWND, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnContextMenu(HWND, CPoint) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
// Returns FALSE without calling Default, because WindowProc does so itself for an unhandled
// command or notification; calling it here would process the message twice.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::OnUpdateCommandUI(CCmdUI*) { return FALSE; }
BOOL CWnd::HasCommandHandler(UINT) const { return FALSE; }
HBRUSH CWnd::OnCtlColor(CDC*, HWND, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT) { return static_cast<int>(Default()); }

// The reflected handlers decline by default, so the parent deals with the notification unless a
// control class overrides them.
HBRUSH CWnd::CtlColor(CDC*, UINT) { return nullptr; }
BOOL CWnd::OnReflectedCommand(UINT) { return FALSE; }
BOOL CWnd::OnReflectedNotify(NMHDR*, LRESULT*) { return FALSE; }
BOOL CWnd::OnReflectedScroll(UINT, UINT, UINT) { return FALSE; }
BOOL CWnd::OnReflectedDrawItem(LPDRAWITEMSTRUCT) { return FALSE; }
BOOL CWnd::OnReflectedMeasureItem(LPMEASUREITEMSTRUCT) { return FALSE; }
BOOL CWnd::OnReflectedCompareItem(LPCOMPAREITEMSTRUCT, int*) { return FALSE; }
BOOL CWnd::OnReflectedDeleteItem(LPDELETEITEMSTRUCT) { return FALSE; }
BOOL CWnd::OnControlEvent(UINT, DISPID, DISPPARAMS*) { return FALSE; }

void CWnd::ClientToScreen(RECT* r) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2);
}

void CWnd::ScreenToClient(RECT* r) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
}

CString CWnd::GetWindowText() const { return ReadWindowText(m_hWnd); }

// A missing control gives a null handle, which ReadWindowText turns into an empty string.
CString CWnd::GetDlgItemText(int id) const { return ReadWindowText(::GetDlgItem(m_hWnd, id)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyStyleBits(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  return ModifyStyleBits(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const {
  // Windows rejects the structure unless its size is set, so the caller need not fill in either
  // field.
  info->cbSize = sizeof(SCROLLINFO);
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, info);
}

BOOL AfxPreTranslateMessage(MSG* msg) {
  // Offers the message to the target window first and then to its parents. A message posted to the
  // thread has no window and skips the loop.
  for (HWND window = msg->hwnd; window; window = ::GetParent(window)) {
    if (CWnd* object = CWnd::FromHandlePermanent(window); object && object->PreTranslateMessage(msg)) return TRUE;
    // Stops after the first window that is not a child. GetParent would return the owner of a
    // popup next, and the owner should not see the popup's messages.
    if (!(::GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}
