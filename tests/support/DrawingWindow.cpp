#include "DrawingWindow.h"

#include <cstdlib>
#include <utility>

const char* PlainWindowClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SevrinSupportPlain";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    return "SevrinSupportPlain";
  }();
  return name;
}

DrawingWindow::DrawingWindow(int x, int y, int clientWidth, int clientHeight, std::function<void(CDC&)> painter)
    : m_painter(std::move(painter)) {
  const DWORD style = WS_POPUP | WS_BORDER;
  RECT frame{x, y, x + clientWidth, y + clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOPMOST);
  CreateEx(WS_EX_TOPMOST, PlainWindowClass(), "drawing", style, frame, nullptr, 0);
  ShowWindow(SW_SHOWNOACTIVATE);
  UpdateWindow();
}

void DrawingWindow::Repaint() { RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

void DrawingWindow::SetPainter(std::function<void(CDC&)> painter) {
  m_painter = std::move(painter);
  Repaint();
}

void DrawingWindow::OnPaint() {
  CPaintDC dc(this);
  RECT client{};
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  if (m_painter) m_painter(dc);
}

ClientPixels::ClientPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  m_width = client.right;
  m_height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), m_width, -m_height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  CClientDC screen(window);
  CDC memory;
  memory.CreateCompatibleDC(&screen);
  void* bits = nullptr;
  CBitmap bitmap;
  bitmap.Attach(CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bits == nullptr) return;
  CDCSelection selected(memory, bitmap);
  memory.BitBlt(0, 0, m_width, m_height, &screen, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD* p = static_cast<const DWORD*>(bits);
  m_pixels.reserve(static_cast<size_t>(m_width) * m_height);
  for (int i = 0; i < m_width * m_height; ++i)
    m_pixels.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
}

COLORREF ClientPixels::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  return m_pixels[static_cast<size_t>(y) * m_width + x];
}

bool SameColour(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
         std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
         std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return true;
}

void SaveScreen(HWND, const char*) {}
void SaveScreenArea(RECT, const char*) {}
