// The bitmap an owner-drawn button shows: owned, with its size and the
// colour that stays unpainted (CLR_NONE: none, the bitmap is copied whole).
#pragma once

#include <windows.h>

#include <memory>

#include "framework/GdiObjects.h"

class ButtonBitmap {
public:
  static constexpr COLORREF kNoTransparency = 0xFFFFFFFF;

  // Drops the bitmap held, then loads the resource from the module that
  // holds it; false, with no bitmap, when it is missing.
  bool Load(LPCSTR resourceName, COLORREF transparent);
  void Clear();

  bool IsLoaded() const { return m_bitmap != nullptr; }
  HBITMAP Handle() const { return m_bitmap ? static_cast<HBITMAP>(*m_bitmap) : nullptr; }
  int Width() const { return m_size.bmWidth; }
  int Height() const { return m_size.bmHeight; }
  COLORREF Transparent() const { return m_transparent; }

  // At its own size: copied, or with the transparent colour left out.
  void Draw(HDC dc, int x, int y) const;
  // The embossed silhouette in COLOR_BTNSHADOW and COLOR_BTNHIGHLIGHT.
  void DrawDisabled(HDC dc, int x, int y) const;

private:
  std::unique_ptr<CBitmap> m_bitmap;
  BITMAP m_size{};
  COLORREF m_transparent = kNoTransparency;
};
