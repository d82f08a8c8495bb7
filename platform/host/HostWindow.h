// The host's main window: the parent the extension gives its capture dialogs.
#pragma once

#include <windows.h>

namespace host {

class HostWindow {
public:
  HostWindow() = default;
  ~HostWindow() { Destroy(); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Hidden until Show; needs a display.
  bool Create(const char* title);
  void Destroy();
  HWND Handle() const { return m_hwnd; }

private:
  HWND m_hwnd = nullptr;
};

}  // namespace host
