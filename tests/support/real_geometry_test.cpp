/*
 * Exercises real-number rectangles with whole-number inputs whose results can be worked out by
 * hand. One test follows a single rectangle through conversion from a RECT, centre, union and
 * intersection, checking both the return value and the stored edges. The other asks the direction
 * predicates the same question with and without their last flag, then measures centre distances.
 */
#include <gtest/gtest.h>

#include "support/KSPRealGeometry.h"

namespace {

// The constructor takes both horizontal edges first, so the middle two arguments are swapped to
// let the tests write left, top, right, bottom.
CKSPRealRect R(double l, double t, double r, double b) { return CKSPRealRect(l, r, t, b); }

void ExpectRect(const CKSPRealRect& r, double l, double t, double rt, double b) {
  EXPECT_DOUBLE_EQ(r.left, l);
  EXPECT_DOUBLE_EQ(r.top, t);
  EXPECT_DOUBLE_EQ(r.right, rt);
  EXPECT_DOUBLE_EQ(r.bottom, b);
}

}  // namespace

TEST(RealRect, UnionIntersectionAndCentre) {
  RECT integer = {1, 2, 5, 10};
  CKSPRealRect a;
  a.SetFromRect(integer);
  ExpectRect(a, 1, 2, 5, 10);
  EXPECT_DOUBLE_EQ(a.Center().x, 3.0);
  EXPECT_DOUBLE_EQ(a.Center().y, 6.0);

  CKSPRealRect u;
  EXPECT_TRUE(u.SetUnion(a, R(-1, 4, 2, 20)));
  ExpectRect(u, -1, 2, 5, 20);
  // Both inputs have zero width, so the union is empty and the result is false.
  EXPECT_FALSE(u.SetUnion(R(0, 0, 0, 5), R(0, 1, 0, 3)));

  CKSPRealRect i;
  EXPECT_TRUE(i.SetIntersection(a, R(4, 0, 8, 3)));
  ExpectRect(i, 4, 2, 5, 3);
  EXPECT_FALSE(i.SetIntersection(a, R(5, 0, 8, 3)));  // touching edges overlap in nothing
  ExpectRect(i, 0, 0, 0, 0);
  EXPECT_FALSE(i.SetIntersection(a, R(6, 0, 8, 30)));
}

TEST(RealRect, DirectionPredicates) {
  const CKSPRealRect top = R(0, 0, 10, 10);
  const CKSPRealRect below = R(5, 10, 15, 20);
  const CKSPRealRect belowAside = R(20, 12, 30, 20);
  const CKSPRealRect sliver = R(9, 10, 19, 20);  // overlaps top by exactly 1.0
  EXPECT_TRUE(RealRectBelowInColumn(top, below, false));
  EXPECT_FALSE(RealRectBelowInColumn(below, top, false));
  EXPECT_TRUE(RealRectAboveInColumn(below, top, false));
  EXPECT_FALSE(RealRectBelowInColumn(top, belowAside, false));
  // The columns share x from 9 to 10, and that one unit counts when the flag is true.
  EXPECT_FALSE(RealRectBelowInColumn(top, sliver, false));
  EXPECT_TRUE(RealRectBelowInColumn(top, sliver, true));

  const CKSPRealRect right = R(10, 5, 20, 15);
  EXPECT_TRUE(RealRectRightInRow(top, right, false));
  EXPECT_TRUE(RealRectLeftInRow(right, top, false));
  EXPECT_FALSE(RealRectRightInRow(top, R(12, 30, 20, 40), false));

  EXPECT_TRUE(RealRectBelow(top, belowAside, false));
  EXPECT_FALSE(RealRectBelow(top, R(0, 5, 1, 20), false));
  EXPECT_TRUE(RealRectBelow(top, R(0, 5, 1, 20), true));
  EXPECT_TRUE(RealRectAbove(belowAside, top, false));
  EXPECT_TRUE(RealRectRightOf(top, right, false));
  EXPECT_FALSE(RealRectRightOf(top, R(5, 0, 15, 1), false));
  EXPECT_TRUE(RealRectRightOf(top, R(5, 0, 15, 1), true));
  EXPECT_TRUE(RealRectLeftOf(right, top, false));
  EXPECT_FALSE(RealRectLeftOf(top, top, true));

  // The centres are (1, 1) and (4, 5), so the distance is the root of 9 + 16.
  EXPECT_DOUBLE_EQ(RealRectCenterDistance(R(0, 0, 2, 2), R(3, 4, 5, 6)), 5.0);
  EXPECT_DOUBLE_EQ(RealRectCenterDistanceX(R(0, 0, 2, 2), R(-3, 4, -1, 6)), 3.0);
  EXPECT_DOUBLE_EQ(RealRectCenterDistanceY(R(0, 0, 2, 2), R(-3, 4, -1, 6)), 4.0);
}
