/*
 * Creates top-level or child windows whose painting is handed to two replaceable functions.
 * Repaint forces an erase and a paint of the window and its children before it returns, and the
 * two handlers pass the DC to onErase and onPaint.
 */
#include "PaintedWindow.h"

namespace {

const char* PaintedClass() {
  static const char* name = [] {
    WNDCLASSA wc{};
    // A change of size invalidates the whole client area, not just the uncovered strip.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "SupportTestPainted";
    RegisterClassA(&wc);
    return "SupportTestPainted";
  }();
  return name;
}

}  // namespace

bool PaintedWindow::CreateTopLevel(const RECT& screenRect, DWORD extraStyle) {
  return CreateEx(WS_EX_TOPMOST, PaintedClass(), "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | extraStyle,
                  screenRect, nullptr, 0);
}

bool PaintedWindow::CreateChild(CWnd* parent, const RECT& rect, DWORD extraStyle) {
  return CreateEx(0, PaintedClass(), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | extraStyle,
                  rect, parent, 0);
}

void PaintedWindow::Repaint() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

BOOL PaintedWindow::OnEraseBkgnd(CDC* dc) {
  // Without an onErase function the base class decides what happens to the background.
  if (!onErase) return CWnd::OnEraseBkgnd(dc);
  onErase(this, dc);
  return TRUE;
}

void PaintedWindow::OnPaint() {
  CPaintDC dc(this);
  if (onPaint) onPaint(this, &dc);
}
