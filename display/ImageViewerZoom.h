// The image viewer's zoom ladder and the arithmetic that maps client pixels
// to image pixels and back at a zoom and a device scroll position. Kept
// apart from the window so that the numbers can be checked, and timed,
// without one.
#pragma once

#include <windows.h>

// Exactly 1.0 for 1.0; else the first of 0.0625 x 1.5^k (k = 0 .. 13) not
// below the zoom, and 16.0 above them all.
double ImageViewerZoomSnap(double zoom);

// The limits every zoom is held to, snapped or not.
inline constexpr double kImageViewerMinZoom = 0.05;
inline constexpr double kImageViewerMaxZoom = 30.0;

// One view: image size, zoom and the device scroll position (negative on an
// axis where a smaller image is centred). Truncation is toward zero.
struct ImageViewMapping {
  int imageWidth = 0;
  int imageHeight = 0;
  double zoom = 1.0;
  POINT scroll{0, 0};

  POINT ClientToImage(int x, int y, bool clamp, double addend) const;
  POINT ImageToClient(int x, int y) const;
  RECT ImageRectToClient(const RECT& image) const;
  // The image pixels a client rectangle touches, one pixel wider on every
  // side and, above zoom 1.0, widened to multiples of 10; clamped, right
  // and bottom are the last pixels included.
  RECT VisibleImageRect(const RECT& client, bool clamp) const;
  // The client rectangle that shows the inclusive image rectangle exactly:
  // the stretch target of a paint.
  RECT InclusiveImageRectToClient(const RECT& image) const;
};
