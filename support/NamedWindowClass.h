// Window classes of this module registered by name, with the default window
// procedure; the windows' objects get their messages through the layer.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// False when the class cannot be registered (also when it already is).
bool RegisterNamedWindowClass(const char* name, UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                              HICON icon = nullptr, const char* menuName = nullptr);
bool IsNamedWindowClassRegistered(const char* name);
// Registers the class unless it is registered already; the name.
CString EnsureNamedWindowClass(const char* name, UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                               HICON icon = nullptr, const char* menuName = nullptr);
