// An off-screen 32-bit picture to paint into and read back exactly, filled
// at first with a colour nothing paints, so that untouched pixels show.
#pragma once

#include "framework/Afx.h"

class MemoryCanvas {
public:
  static constexpr COLORREF kUntouched = RGB(1, 2, 3);

  MemoryCanvas(int width, int height);
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  CDC* dc() { return &m_dc; }
  HDC hdc() const { return m_dc.m_hDC; }
  COLORREF At(int x, int y) const;

private:
  CDC m_dc;
  CBitmap m_bitmap;
  HGDIOBJ m_old = nullptr;
};

// A 24-bit bitmap of the screen's kind, painted pixel by pixel.
CBitmap MakeBitmap(int width, int height, COLORREF (*colour)(int x, int y));
