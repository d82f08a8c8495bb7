#include "imaging/ScreenCapture.h"

#include <algorithm>
#include <memory>
#include <new>

#include "support/ScreenRects.h"

namespace {

// Pending messages first, so the area shows what it should; a quit request
// is handed back to the queue rather than lost.
void PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Moved onto the virtual screen, then clipped to it.
RECT OntoVirtualScreen(RECT r) {
  RECT screen{};
  GetVirtualScreenRect(&screen, false);
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  if (r.right > screen.right) r.left = screen.right - width;
  if (r.bottom > screen.bottom) r.top = screen.bottom - height;
  r.left = std::max(r.left, screen.left);
  r.top = std::max(r.top, screen.top);
  r.right = std::min(r.left + width, screen.right);
  r.bottom = std::min(r.top + height, screen.bottom);
  return r;
}

}  // namespace

CKIPImage* CaptureScreenRect(const RECT* rect) {
  if (!rect || IsRectEmpty(rect)) return nullptr;
  PumpPending();
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HDC memory = display ? CreateCompatibleDC(display) : nullptr;
  const RECT area = OntoVirtualScreen(*rect);
  std::unique_ptr<CKIPImage> image(new (std::nothrow) CKIPImage);
  bool made = memory && image && !IsRectEmpty(&area) &&
              image->CreateSized(static_cast<UINT>(area.right - area.left), static_cast<UINT>(area.bottom - area.top), 24);
  if (made) {
    HGDIOBJ old = SelectObject(memory, image->GetBitmapHandle());
    BitBlt(memory, 0, 0, area.right - area.left, area.bottom - area.top, display, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    GdiFlush();
  }
  if (memory) DeleteDC(memory);
  if (display) DeleteDC(display);
  return made ? image.release() : nullptr;
}

CKIPImage* CaptureDesktopImage() {
  HWND desktop = GetDesktopWindow();
  if (!desktop) return nullptr;
  RECT r{};
  GetWindowRect(desktop, &r);
  return CaptureScreenRect(&r);
}

CKIPImage* CaptureWindowImage(HWND window) {
  if (!window || !IsWindow(window) || !IsWindowVisible(window)) return CaptureDesktopImage();
  HWND top = window;
  while (HWND parent = GetParent(top)) top = parent;
  SetForegroundWindow(top);
  const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED;
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, flags);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, flags);
  UpdateWindow(window);
  RECT r{};
  GetWindowRect(window, &r);
  return CaptureScreenRect(&r);
}
