/*
 * Rectangle arithmetic on doubles, and the direction tests built on it. The four column and row
 * tests first ask OverlapAcross for a real overlap across the move, then compare the facing edges;
 * the plain direction tests compare a single pair of edges. Y grows downward, so "below" means a
 * larger top. Nothing here keeps state between calls.
 */
#include "support/KSPRealGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The spans across the moving axis overlap: both rectangles are widened to
// their common extent along the moving axis and intersected.
bool OverlapAcross(const CKSPRealRect& a, const CKSPRealRect& b, bool verticalMove, bool loose) {
  // Example for a vertical move: a is 0..10 across and 0..5 down, b is 4..12 across and 20..25
  // down. Both become 0..25 down, so the intersection is 4..10 and the width across is 6. Without
  // the widening, rectangles that lie apart along the move would not intersect.
  CKSPRealRect wideA = a, wideB = b;
  if (verticalMove) {
    wideA.top = wideB.top = std::min(a.top, b.top);
    wideA.bottom = wideB.bottom = std::max(a.bottom, b.bottom);
  } else {
    wideA.left = wideB.left = std::min(a.left, b.left);
    wideA.right = wideB.right = std::max(a.right, b.right);
  }
  CKSPRealRect overlap;
  // Spans that merely touch share zero width, which counts as empty, so they fail here even with
  // loose.
  if (!overlap.SetIntersection(wideA, wideB)) return false;
  double across = verticalMove ? overlap.Width() : overlap.Height();
  // The comparison is exact: an overlap of 0.5 or 1.5 passes without loose, 1.0 does not.
  return loose || across != 1.0;
}

}  // namespace

CKSPRealPoint& CKSPRealPoint::SetFromPoint(const POINT& point) {
  x = point.x;
  y = point.y;
  return *this;
}

CKSPRealRect& CKSPRealRect::SetFromRect(const RECT& rect) {
  left = rect.left;
  right = rect.right;
  top = rect.top;
  bottom = rect.bottom;
  return *this;
}

CKSPRealPoint CKSPRealRect::Center() const { return CKSPRealPoint((left + right) * 0.5, (top + bottom) * 0.5); }

// An inverted rectangle, such as left 5 and right 3, is not empty by this test; SetIntersection
// therefore checks for inversion itself.
bool CKSPRealRect::IsEmpty() const { return left == right || top == bottom; }

// An empty input still takes part: a default rectangle stretches the result to include the origin.
bool CKSPRealRect::SetUnion(const CKSPRealRect& a, const CKSPRealRect& b) {
  *this = CKSPRealRect(std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
                       std::max(a.bottom, b.bottom));
  return !IsEmpty();
}

bool CKSPRealRect::SetIntersection(const CKSPRealRect& a, const CKSPRealRect& b) {
  // Built in a local, so the target may also be one of the two inputs.
  CKSPRealRect overlap(std::max(a.left, b.left), std::min(a.right, b.right), std::max(a.top, b.top),
                       std::min(a.bottom, b.bottom));
  if (overlap.left > overlap.right || overlap.top > overlap.bottom || overlap.IsEmpty()) {
    *this = CKSPRealRect();
    return false;
  }
  *this = overlap;
  return true;
}

bool RealRectBelowInColumn(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  // Touching counts as beyond: a.bottom 5 and b.top 5 pass.
  return OverlapAcross(a, b, true, loose) && b.top >= a.bottom;
}

bool RealRectAboveInColumn(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  return OverlapAcross(a, b, true, loose) && a.top >= b.bottom;
}

bool RealRectRightInRow(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  return OverlapAcross(a, b, false, loose) && b.left >= a.right;
}

bool RealRectLeftInRow(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  return OverlapAcross(a, b, false, loose) && a.left >= b.right;
}

bool RealRectBelow(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  // With a at 0..10 and b at 4..14 down, loose gives true (4 > 0), while the strict test gives
  // false (4 < 10).
  return loose ? b.top > a.top : b.top >= a.bottom;
}

bool RealRectAbove(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  return loose ? a.top > b.top : a.top >= b.bottom;
}

bool RealRectRightOf(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  return loose ? b.left > a.left : b.left >= a.right;
}

bool RealRectLeftOf(const CKSPRealRect& a, const CKSPRealRect& b, bool loose) {
  return loose ? a.left > b.left : a.left >= b.right;
}

double RealRectCenterDistance(const CKSPRealRect& a, const CKSPRealRect& b) {
  CKSPRealPoint ca = a.Center(), cb = b.Center();
  double dx = ca.x - cb.x, dy = ca.y - cb.y;
  return std::sqrt(dx * dx + dy * dy);
}

double RealRectCenterDistanceX(const CKSPRealRect& a, const CKSPRealRect& b) {
  return std::fabs(a.Center().x - b.Center().x);
}

double RealRectCenterDistanceY(const CKSPRealRect& a, const CKSPRealRect& b) {
  return std::fabs(a.Center().y - b.Center().y);
}
