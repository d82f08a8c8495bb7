#include "support/BitmapDrawing.h"

#include <algorithm>
#include <utility>

#include "framework/CDC.h"
#include "framework/GdiObjects.h"

namespace {

// Destination where the source is white (1), pattern where it is black (0).
constexpr DWORD kPatternWhereSourceBlack = 0x00B8074A;
// Source and not the mask: key pixels turn black.
constexpr DWORD kSourceAndNotMask = 0x00220326;

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

// A monochrome mask of the source DC's pixels: 1 where they have the key.
bool MakeKeyMask(CDC& source, int width, int height, COLORREF key, CBitmap* mask) {
  if (!mask->CreateBitmap(width, height, 1, 1, nullptr)) return false;
  CDC maskDC;
  if (!maskDC.CreateCompatibleDC(&source)) return false;
  CDCSelection selected(maskDC, *mask);
  COLORREF oldBack = source.SetBkColor(key);
  maskDC.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
  source.SetBkColor(oldBack);
  return true;
}

// The tile index whose copy covers the coordinate: floor((at - origin) / size).
int FirstTile(int at, int origin, int size) {
  int offset = at - origin;
  return offset >= 0 ? offset / size : -((-offset + size - 1) / size);
}

// One span of a tile along an axis: where it lands inside the area and
// which source pixels feed it. A flipped span is drawn from its far end with
// a negative extent, so the area's edge never cuts a mirrored copy.
struct Span {
  int start;   // first destination pixel of the call
  int extent;  // negative when flipped
  int source;
  int count;
};

Span TileSpan(int at, int size, int low, int high, bool flipped) {
  const int first = std::max(at, low), end = std::min(at + size, high);
  const int count = end - first;
  if (!flipped) return Span{first, count, first - at, count};
  return Span{end - 1, -count, at + size - end, count};
}

void Tile(HDC target, HBITMAP bitmap, RECT area, int originX, int originY, bool mirrored) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0 || area.right <= area.left || area.bottom <= area.top) return;
  CDC dc(target);
  CDC source;
  if (!source.CreateCompatibleDC(&dc)) return;
  CDCSelection selected(source, bitmap);
  int oldMode = 0;
  CPoint oldBrushOrigin;
  if (mirrored) {
    oldMode = dc.SetStretchBltMode(HALFTONE);
    oldBrushOrigin = dc.SetBrushOrg(0, 0);
  }
  for (int j = FirstTile(area.top, originY, size.cy); originY + j * size.cy < area.bottom; ++j) {
    const Span row = TileSpan(originY + j * size.cy, size.cy, area.top, area.bottom, mirrored && (j & 1));
    for (int i = FirstTile(area.left, originX, size.cx); originX + i * size.cx < area.right; ++i) {
      const Span column = TileSpan(originX + i * size.cx, size.cx, area.left, area.right, mirrored && (i & 1));
      if (mirrored)
        dc.StretchBlt(column.start, row.start, column.extent, row.extent, &source, column.source, row.source,
                      column.count, row.count, SRCCOPY);
      else
        dc.BitBlt(column.start, row.start, column.count, row.count, &source, column.source, row.source, SRCCOPY);
    }
  }
  if (mirrored) {
    dc.SetStretchBltMode(oldMode);
    dc.SetBrushOrg(oldBrushOrigin.x, oldBrushOrigin.y);
  }
}

}  // namespace

void DrawTransparentBitmap(HDC dc, HBITMAP bitmap, int x, int y, COLORREF transparent) {
  const SIZE size = BitmapSize(bitmap);
  DrawTransparentBitmapStretched(dc, bitmap, x, y, size.cx, size.cy, transparent);
}

void DrawTransparentBitmapStretched(HDC target, HBITMAP bitmap, int x, int y, int width, int height,
                                    COLORREF transparent) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0 || width <= 0 || height <= 0) return;
  CDC dc(target);
  CDC source;
  if (!source.CreateCompatibleDC(&dc)) return;
  CDCSelection selectedSource(source, bitmap);
  if (transparent == CLR_NONE) {
    dc.StretchBlt(x, y, width, height, &source, 0, 0, size.cx, size.cy, SRCCOPY);
    return;
  }
  // The picture at its final size in exact colours, so that the key still
  // matches; then the key pixels are cut out of the destination and the
  // picture, with its key pixels made black, is laid over it.
  CDC picture;
  CBitmap pictureBitmap;
  if (!picture.CreateCompatibleDC(&dc) || !pictureBitmap.CreateCompatibleBitmap(&dc, width, height)) return;
  CDCSelection selectedPicture(picture, pictureBitmap);
  picture.SetStretchBltMode(COLORONCOLOR);
  picture.StretchBlt(0, 0, width, height, &source, 0, 0, size.cx, size.cy, SRCCOPY);
  CBitmap mask;
  if (!MakeKeyMask(picture, width, height, transparent, &mask)) return;
  CDC maskDC;
  if (!maskDC.CreateCompatibleDC(&dc)) return;
  CDCSelection selectedMask(maskDC, mask);
  picture.SetTextColor(RGB(0, 0, 0));
  picture.SetBkColor(RGB(255, 255, 255));
  picture.BitBlt(0, 0, width, height, &maskDC, 0, 0, kSourceAndNotMask);
  COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  COLORREF oldBack = dc.SetBkColor(RGB(255, 255, 255));
  dc.BitBlt(x, y, width, height, &maskDC, 0, 0, SRCAND);
  dc.BitBlt(x, y, width, height, &picture, 0, 0, SRCPAINT);
  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBack);
}

void DrawDisabledBitmap(HDC target, HBITMAP bitmap, int x, int y, COLORREF first, COLORREF second) {
  const SIZE size = BitmapSize(bitmap);
  if (size.cx <= 0 || size.cy <= 0) return;
  CDC dc(target);
  CDC source;
  if (!source.CreateCompatibleDC(&dc)) return;
  CBitmap silhouette;
  {
    CDCSelection selected(source, bitmap);
    if (!MakeKeyMask(source, size.cx, size.cy, RGB(255, 255, 255), &silhouette)) return;
  }
  CDCSelection selected(source, silhouette);
  COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  COLORREF oldBack = dc.SetBkColor(RGB(255, 255, 255));
  for (auto [dx, colour] : {std::pair{1, first}, std::pair{0, second}}) {
    CBrush brush(colour);
    CDCSelection selectedBrush(dc, brush);
    dc.BitBlt(x + dx, y + dx, size.cx, size.cy, &source, 0, 0, kPatternWhereSourceBlack);
  }
  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBack);
}

void TileBitmap(HDC dc, HBITMAP bitmap, RECT area, int originX, int originY) {
  Tile(dc, bitmap, area, originX, originY, false);
}

void TileBitmapMirrored(HDC dc, HBITMAP bitmap, RECT area, int originX, int originY) {
  Tile(dc, bitmap, area, originX, originY, true);
}
