/*
 * Rounds zoom factors up to a fixed ladder and converts points and rectangles between client and
 * image pixels. Client to image adds the scroll position and divides by the zoom; the other way
 * multiplies and then subtracts the scroll. The mapping reads no window, so its fields must be
 * filled in first.
 */
#include "display/ImageViewerZoom.h"

#include <algorithm>

namespace {

constexpr double kLadderStart = 0.0625;
constexpr double kLadderStep = 1.5;
constexpr double kLadderTop = 16.0;

int Truncate(double value) { return static_cast<int>(value); }

// a - (a rem 10), with the remainder of division toward zero.
int DownToTen(int value) { return value - value % 10; }

}  // namespace

double ImageViewerZoomSnap(double zoom) {
  // 1.0 is not a step of the ladder: its neighbours are about 0.71 and 1.07, so without this test
  // it would become 1.07.
  if (zoom == 1.0) return 1.0;
  for (double step = kLadderStart; step <= kLadderTop; step *= kLadderStep) {
    if (step >= zoom) return step;
  }
  return kLadderTop;
}

POINT ImageViewMapping::ClientToImage(int x, int y, bool clamp, double addend) const {
  if (imageWidth <= 0 || imageHeight <= 0) return POINT{0, 0};
  POINT p{Truncate((x + scroll.x) / zoom + addend), Truncate((y + scroll.y) / zoom + addend)};
  if (clamp) {
    p.x = std::clamp<LONG>(p.x, 0, imageWidth - 1);
    p.y = std::clamp<LONG>(p.y, 0, imageHeight - 1);
  }
  return p;
}

POINT ImageViewMapping::ImageToClient(int x, int y) const {
  return POINT{Truncate(x * zoom + 0.5) - scroll.x, Truncate(y * zoom + 0.5) - scroll.y};
}

RECT ImageViewMapping::ImageRectToClient(const RECT& image) const {
  return RECT{Truncate(image.left * zoom) - scroll.x, Truncate(image.top * zoom) - scroll.y,
              Truncate(image.right * zoom + 0.5) - scroll.x, Truncate(image.bottom * zoom + 0.5) - scroll.y};
}

RECT ImageViewMapping::VisibleImageRect(const RECT& client, bool clamp) const {
  if (imageWidth <= 0 || imageHeight <= 0) return RECT{0, 0, 0, 0};
  RECT r{Truncate((client.left + scroll.x) / zoom) - 1, Truncate((client.top + scroll.y) / zoom) - 1,
         Truncate((client.right + scroll.x) / zoom) + 1, Truncate((client.bottom + scroll.y) / zoom) + 1};
  // At zoom 2 without scroll, client 0 to 100 has become -1 to 51 and is widened here to 0 to 60.
  if (zoom > 1.0) {
    r.left = DownToTen(r.left);
    r.top = DownToTen(r.top);
    r.right = DownToTen(r.right) + 10;
    r.bottom = DownToTen(r.bottom) + 10;
  }
  if (clamp) {
    r.left = std::clamp<LONG>(r.left, 0, imageWidth - 1);
    r.right = std::clamp<LONG>(r.right, 0, imageWidth - 1);
    r.top = std::clamp<LONG>(r.top, 0, imageHeight - 1);
    r.bottom = std::clamp<LONG>(r.bottom, 0, imageHeight - 1);
  }
  return r;
}

// The added 1 turns the last pixel into an outer edge: pixels 0 to 9 at zoom 2 without scroll
// cover client 0 to 20.
RECT ImageViewMapping::InclusiveImageRectToClient(const RECT& image) const {
  return ImageRectToClient(RECT{image.left, image.top, image.right + 1, image.bottom + 1});
}
