// A visible top-level window that paints a white client area and then what
// a test asks, and a copy of the pixels its client area shows.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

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

// The client area as it shows now, read back through the window's DC.
class ClientPixels {
public:
  explicit ClientPixels(HWND window);
  COLORREF At(int x, int y) const;
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool operator==(const ClientPixels& other) const { return m_pixels == other.m_pixels; }

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<COLORREF> m_pixels;
};

// Within tolerance on each channel.
bool SameColour(COLORREF a, COLORREF b, int tolerance = 8);

// Until the UI test kit lands: waits with the queue pumped, and the screen.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs);
void SaveScreen(HWND window, const char* state);
void SaveScreenArea(RECT screenArea, const char* state);
