/*
 * Gives tests a picture selected into a memory DC, so that drawing can be read back pixel by
 * pixel, and builds bitmaps from a colour function.
 */
#include "MemoryCanvas.h"

MemoryCanvas::MemoryCanvas(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height puts the first row in memory at the top.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  m_dc.CreateCompatibleDC(nullptr);
  m_bitmap.Attach(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  m_old = m_dc.SelectObject(&m_bitmap);
  m_dc.FillSolidRect(0, 0, width, height, kUntouched);
}

// GDI does not delete a bitmap that is still selected, so the old one goes back first.
MemoryCanvas::~MemoryCanvas() { m_dc.SelectObject(m_old); }

COLORREF MemoryCanvas::At(int x, int y) const { return ::GetPixel(m_dc, x, y); }

CBitmap MakeBitmap(int width, int height, COLORREF (*colour)(int x, int y)) {
  HDC screen = ::GetDC(nullptr);
  CBitmap bitmap;
  bitmap.Attach(::CreateCompatibleBitmap(screen, width, height));
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ::SetPixel(dc, x, y, colour(x, y));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return bitmap;
}
