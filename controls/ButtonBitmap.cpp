/*
 * Loads a bitmap resource together with its size and paints it normally or disabled. Until Load
 * succeeds, both drawing methods do nothing.
 */
#include "controls/ButtonBitmap.h"

#include "framework/CDC.h"
#include "support/BitmapDrawing.h"

bool ButtonBitmap::Load(LPCSTR resourceName, COLORREF transparent) {
  Clear();
  auto bitmap = std::make_unique<CBitmap>();
  // GetBitmap writes straight into m_size, so a failure has to zero it again; the bitmap is kept
  // only after both calls succeed.
  if (!bitmap->LoadBitmap(resourceName) || !bitmap->GetBitmap(&m_size)) {
    m_size = BITMAP{};
    return false;
  }
  m_bitmap = std::move(bitmap);
  m_transparent = transparent;
  return true;
}

void ButtonBitmap::Clear() {
  m_bitmap.reset();
  m_size = BITMAP{};
}

void ButtonBitmap::Draw(HDC dc, int x, int y) const {
  if (!m_bitmap) return;
  if (m_transparent == kNoTransparency) {
    CDC target(dc);
    CDC source;
    if (!source.CreateCompatibleDC(&target)) return;
    // Destroyed before source, being declared after it.
    CDCSelection selected(source, *m_bitmap);
    target.BitBlt(x, y, Width(), Height(), &source, 0, 0, SRCCOPY);
  } else {
    DrawTransparentBitmap(dc, Handle(), x, y, m_transparent);
  }
}

void ButtonBitmap::DrawDisabled(HDC dc, int x, int y) const {
  if (!m_bitmap) return;
  DrawDisabledBitmap(dc, Handle(), x, y, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}
