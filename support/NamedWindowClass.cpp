/*
 * Registers window classes under the module's instance handle and looks them up under the same
 * handle.
 */
#include "support/NamedWindowClass.h"

#include "framework/ModuleState.h"

bool RegisterNamedWindowClass(const char* name, UINT style, HCURSOR cursor, HBRUSH background, HICON icon,
                              const char* menuName) {
  WNDCLASSEXA wc = {};
  // Must hold the structure's size, or Windows rejects the call.
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszMenuName = menuName;
  wc.lpszClassName = name;
  return RegisterClassExA(&wc) != 0;
}

bool IsNamedWindowClassRegistered(const char* name) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  return GetClassInfoExA(AfxGetInstanceHandle(), name, &wc) != 0;
}

CString EnsureNamedWindowClass(const char* name, UINT style, HCURSOR cursor, HBRUSH background, HICON icon,
                               const char* menuName) {
  // An existing class keeps the style, cursor, brush, icon and menu it was registered with; the
  // arguments are then ignored. The name is returned whether or not the registration succeeds.
  if (!IsNamedWindowClassRegistered(name)) RegisterNamedWindowClass(name, style, cursor, background, icon, menuName);
  return name;
}
