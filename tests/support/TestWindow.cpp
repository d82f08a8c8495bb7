/*
 * Creates a plain window and counts the messages it gets. The constructor swaps in a recording
 * procedure, Received counts what that procedure stored, and Destroy takes it out again.
 * DrainQueue empties the calling thread's queue.
 */
#include "TestWindow.h"

#include <algorithm>

namespace {

const char kClassName[] = "SevrinSupportTestWindow";

void RegisterOnce() {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
}

}  // namespace

TestWindow::TestWindow(bool visible) {
  RegisterOnce();
  m_hwnd = CreateWindowExA(0, kClassName, "test", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 10, 10,
                           200, 150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (m_hwnd) {
    // The object pointer is stored before the procedure is swapped, so the procedure finds it from
    // its first message on. Messages sent during creation are not recorded.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TestWindow::Procedure));
  }
}

TestWindow::~TestWindow() { Destroy(); }

void TestWindow::Destroy() {
  if (m_hwnd) {
    // The default procedure returns first, so messages sent during destruction no longer reach
    // this object.
    SetWindowLongPtrA(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
    DestroyWindow(m_hwnd);
  }
  m_hwnd = nullptr;
}

int TestWindow::Received(UINT message) const {
  return static_cast<int>(std::count(m_received.begin(), m_received.end(), message));
}

LRESULT CALLBACK TestWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self) self->m_received.push_back(message);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is dropped rather than obeyed, so the loop runs on until the queue is empty.
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}
