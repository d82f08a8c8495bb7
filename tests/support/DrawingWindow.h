// A shown, topmost window that paints a white client area and then what a
// test asks, in its paint handler, so that every picture taken of it shows
// the drawing.
#pragma once

#include <windows.h>

#include <functional>

#include "framework/CWnd.h"

// A window class whose procedure is DefWindowProc, white background.
const char* PlainWindowClass();

class DrawingWindow : public CWnd {
public:
  // Client area of the given size at the given screen position; shown and
  // painted once before this returns.
  DrawingWindow(int x, int y, int clientWidth, int clientHeight, std::function<void(CDC&)> painter = nullptr);
  // Paints again now: the white background, then the painter.
  void Repaint();
  void SetPainter(std::function<void(CDC&)> painter);

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
  std::function<void(CDC&)> m_painter;
};

