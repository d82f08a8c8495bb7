/*
 * Registers one window class for the process and creates or destroys the single window a
 * HostWindow owns.
 */
#include "host/HostWindow.h"

namespace host {

namespace {

const char kClassName[] = "SevrinHostMainWindow";

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSA wc = {};
  // A class name can be registered only once per module, so a second Create has to find the class
  // and skip registration.
  if (GetClassInfoA(instance, kClassName, &wc)) return true;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

bool HostWindow::Create(const char* title) {
  Destroy();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!RegisterWindowClass(instance)) return false;
  m_hwnd = CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600,
                           nullptr, nullptr, instance, nullptr);
  return m_hwnd != nullptr;
}

void HostWindow::Destroy() {
  if (m_hwnd) DestroyWindow(m_hwnd);
  // Clearing the handle makes a repeated Destroy harmless.
  m_hwnd = nullptr;
}

}  // namespace host
