/*
 * Wraps an ActiveX control in typed methods that forward to its dispatch ids through InvokeHelper.
 * Calls with no argument or a single long share the CallLong and CallText helpers; those that pass
 * a string spell out their own parameter list. Create has to succeed before the other methods are
 * used, since they need a live control.
 */
#include "scanner/CDsd.h"

const CLSID CDsd::ClassId = {0xf56a37c5, 0x7049, 0x11d0, {0x9a, 0x3f, 0x00, 0xc0, 0x95, 0xed, 0x7d, 0xd4}};

// The class name and the last parameter are ignored: ClassId alone selects the control.
BOOL CDsd::Create(LPCSTR, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, LPVOID) {
  return CreateControl(ClassId, windowName, style, rect, parent, id);
}

long CDsd::Configure(long mode, long options, LPCSTR workFolder) {
  // These type codes must match the variadic arguments below in number and order, or InvokeHelper
  // misreads them.
  static const BYTE params[] = VTS_I4 VTS_I4 VTS_BSTR;
  long result = 0;
  InvokeHelper(DispConfigure, DISPATCH_METHOD, VT_I4, &result, params, mode, options, workFolder);
  return result;
}

long CDsd::CloseScanner() { return CallLong(DispCloseScanner); }
long CDsd::ShowSetup(long flags) { return CallLong(DispShowSetup, flags); }
CString CDsd::GetDescription() { return CallText(DispGetDescription); }

long CDsd::SetImageFile(LPCSTR path) {
  static const BYTE params[] = VTS_BSTR;
  long result = 0;
  InvokeHelper(DispSetImageFile, DISPATCH_METHOD, VT_I4, &result, params, path);
  return result;
}

long CDsd::GetVersion() { return CallLong(DispGetVersion); }
long CDsd::Activate(long flags) { return CallLong(DispActivate, flags); }
long CDsd::GetImageFormat() { return CallLong(DispGetImageFormat); }
long CDsd::ShowAdvancedSetup(long flags) { return CallLong(DispShowAdvancedSetup, flags); }
long CDsd::SetOpenMode(long mode) { return CallLong(DispSetOpenMode, mode); }
long CDsd::EndTransfer() { return CallLong(DispEndTransfer); }
CString CDsd::GetImageInfo() { return CallText(DispGetImageInfo); }

long CDsd::CallLong(DISPID id) {
  long result = 0;
  InvokeHelper(id, DISPATCH_METHOD, VT_I4, &result, nullptr);
  return result;
}

long CDsd::CallLong(DISPID id, long value) {
  static const BYTE params[] = VTS_I4;
  long result = 0;
  InvokeHelper(id, DISPATCH_METHOD, VT_I4, &result, params, value);
  return result;
}

CString CDsd::CallText(DISPID id) {
  CString result;
  // InvokeHelper converts the returned BSTR into the CString, so nothing is left to free here.
  InvokeHelper(id, DISPATCH_METHOD, VT_BSTR, &result, nullptr);
  return result;
}
