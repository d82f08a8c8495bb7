// The viewer's off-screen picture: a memory DC holding a 32-bit DIB section
// of the client size, kept from one paint to the next and made anew only
// when the size changes. Drawing into a DIB section stays in the process's
// own memory; the paint then copies the update rectangle to the screen once.
#pragma once

#include <windows.h>

#include "framework/CDC.h"
#include "framework/GdiObjects.h"

class ViewerCanvas {
public:
  ViewerCanvas() = default;
  ~ViewerCanvas();
  ViewerCanvas(const ViewerCanvas&) = delete;
  ViewerCanvas& operator=(const ViewerCanvas&) = delete;

  // False when no DC or bitmap can be had (the paint is then skipped).
  bool Prepare(CDC& compatible, SIZE size);
  void Release();

  // The pixels, top row first, 4 bytes each.
  BYTE* Bits() const { return m_bits; }
  int Stride() const { return m_size.cx * 4; }
  SIZE Size() const { return m_size; }
  bool Holds(const CDC* other) const { return other && dc.GetSafeHdc() && other->GetSafeHdc() == dc.GetSafeHdc(); }

  CDC dc;

private:
  BYTE* m_bits = nullptr;
  CBitmap m_bitmap;
  HGDIOBJ m_previous = nullptr;
  SIZE m_size{0, 0};
};
