/*
 * Shows a bordered popup whose picture comes from a painter function. OnPaint fills the client
 * area with white and then calls the stored painter, if there is one. The constructor, Repaint and
 * SetPainter all force that paint at once, so the caller needs no message loop.
 */
#include "DrawingWindow.h"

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
  // The frame grows outwards around the wanted client area, so the client area keeps the requested
  // size and position.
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
