// Points and rectangles of doubles: tooth and body outlines, and the
// direction tests of cell navigation.
#pragma once

#include <windows.h>

struct CKSPRealPoint {
  CKSPRealPoint() = default;
  CKSPRealPoint(double px, double py) : x(px), y(py) {}
  CKSPRealPoint& SetFromPoint(const POINT& point);

  double x = 0.0;
  double y = 0.0;
};

// Field order left, right, top, bottom is part of the record.
struct CKSPRealRect {
  CKSPRealRect() = default;
  CKSPRealRect(double l, double r, double t, double b) : left(l), right(r), top(t), bottom(b) {}
  CKSPRealRect& SetFromRect(const RECT& rect);
  CKSPRealPoint Center() const;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  // Empty when either extent is zero.
  bool IsEmpty() const;
  // Smallest left and top, largest right and bottom; true when not empty.
  bool SetUnion(const CKSPRealRect& a, const CKSPRealRect& b);
  // Overlap of the closed intervals on both axes; all zero and false when
  // either axis does not overlap or the overlap is empty.
  bool SetIntersection(const CKSPRealRect& a, const CKSPRealRect& b);

  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};

static_assert(sizeof(CKSPRealRect) == 32);

// b lies beyond a in the direction and the two overlap across it. Without
// loose an overlap exactly 1.0 wide does not count.
bool RealRectBelowInColumn(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);
bool RealRectAboveInColumn(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);
bool RealRectRightInRow(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);
bool RealRectLeftInRow(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);

// The direction alone; loose compares the near edges instead.
bool RealRectBelow(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);
bool RealRectAbove(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);
bool RealRectRightOf(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);
bool RealRectLeftOf(const CKSPRealRect& a, const CKSPRealRect& b, bool loose);

double RealRectCenterDistance(const CKSPRealRect& a, const CKSPRealRect& b);
double RealRectCenterDistanceX(const CKSPRealRect& a, const CKSPRealRect& b);
double RealRectCenterDistanceY(const CKSPRealRect& a, const CKSPRealRect& b);
