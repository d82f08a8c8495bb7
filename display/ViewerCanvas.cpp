/*
 * Keeps one bitmap selected into a memory DC, reusing both while the size stays the same and
 * rebuilding both when it changes.
 */
#include "display/ViewerCanvas.h"

#include <algorithm>

ViewerCanvas::~ViewerCanvas() { Release(); }

bool ViewerCanvas::Prepare(CDC& compatible, SIZE size) {
  size.cx = std::max<LONG>(size.cx, 1);
  size.cy = std::max<LONG>(size.cy, 1);
  if (dc.GetSafeHdc() && m_size.cx == size.cx && m_size.cy == size.cy) return true;
  Release();
  if (!dc.CreateCompatibleDC(&compatible)) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.cx;
  // A negative height stores the top row first, as Bits() promises.
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  if (!m_bitmap.Attach(::CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &bits, nullptr, 0))) {
    dc.DeleteDC();
    return false;
  }
  m_previous = dc.SelectObject(m_bitmap);
  m_bits = static_cast<BYTE*>(bits);
  m_size = size;
  return true;
}

void ViewerCanvas::Release() {
  // A bitmap cannot be deleted while selected into a DC, so the previous one goes back first.
  if (m_previous && dc.GetSafeHdc()) dc.SelectObject(m_previous);
  m_previous = nullptr;
  if (dc.GetSafeHdc()) dc.DeleteDC();
  m_bitmap.DeleteObject();
  m_bits = nullptr;
  m_size = SIZE{0, 0};
}
