/*
 * Checks rectangle arithmetic and direction tests first, then outlines made of polygons, up to
 * their pixels on a device context. An outline is built from points, normalized so that its larger
 * extent runs from -1 to 1 around the origin, and then placed by Draw, which scales it into the
 * target rectangle and stores integer points. Y grows downward throughout, so "below" means a
 * larger y. The helpers take left, top, right, bottom.
 */
#include <gtest/gtest.h>

#include "dental/KSPRealGeometry.h"
#include "dental/KSPVectorObject.h"
#include "framework/CDC.h"

namespace {

// The constructor wants left, right, top, bottom; the reordering is done here so the tests can use
// the order of RECT.
CKSPRealRect R(double l, double t, double r, double b) { return CKSPRealRect(l, r, t, b); }

// The corners start at top left and go by way of top right, so point 0 is the top left and point 2
// the bottom right. The drawing test relies on this.
CKSPVectorObject Rectangle(double l, double t, double r, double b) {
  CKSPVectorObject object;
  CKSPVectorObjectEntry* p = object.AddEntry();
  p->AddPoint(CKSPRealPoint(l, t));
  p->AddPoint(CKSPRealPoint(r, t));
  p->AddPoint(CKSPRealPoint(r, b));
  p->AddPoint(CKSPRealPoint(l, b));
  return object;
}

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
  // Both inputs have no width and neither has their union, so the result is false although the
  // height is 5.
  EXPECT_FALSE(u.SetUnion(R(0, 0, 0, 5), R(0, 1, 0, 3)));

  CKSPRealRect i;
  EXPECT_TRUE(i.SetIntersection(a, R(4, 0, 8, 3)));
  ExpectRect(i, 4, 2, 5, 3);
  EXPECT_FALSE(i.SetIntersection(a, R(5, 0, 8, 3)));  // touching edges overlap in nothing
  // A failed intersection zeroes the target; it does not keep the rectangle from the call before.
  ExpectRect(i, 0, 0, 0, 0);
  EXPECT_FALSE(i.SetIntersection(a, R(6, 0, 8, 30)));
}

TEST(RealRect, DirectionPredicates) {
  const CKSPRealRect top = R(0, 0, 10, 10);
  const CKSPRealRect below = R(5, 10, 15, 20);
  const CKSPRealRect belowAside = R(20, 12, 30, 20);
  const CKSPRealRect sliver = R(9, 10, 19, 20);  // overlaps top by exactly 1.0
  EXPECT_TRUE(RealRectBelowInColumn(top, below, false));
  // The first rectangle is the reference and the second is the one being placed: this asks whether
  // "below" lies under "top". They share x from 5 to 10, which is enough for one column.
  EXPECT_FALSE(RealRectBelowInColumn(below, top, false));
  EXPECT_TRUE(RealRectAboveInColumn(below, top, false));
  EXPECT_FALSE(RealRectBelowInColumn(top, belowAside, false));
  // Sharing exactly 1.0 of width is too little for one column when the last argument is false, but
  // enough when it is true.
  EXPECT_FALSE(RealRectBelowInColumn(top, sliver, false));
  EXPECT_TRUE(RealRectBelowInColumn(top, sliver, true));

  const CKSPRealRect right = R(10, 5, 20, 15);
  EXPECT_TRUE(RealRectRightInRow(top, right, false));
  EXPECT_TRUE(RealRectLeftInRow(right, top, false));
  EXPECT_FALSE(RealRectRightInRow(top, R(12, 30, 20, 40), false));

  // Without the column condition the sideways offset no longer matters, so the pair refused above
  // is accepted.
  EXPECT_TRUE(RealRectBelow(top, belowAside, false));
  // This one starts at y 5, inside the reference that ends at 10. Such an overlap is refused with
  // false and accepted with true.
  EXPECT_FALSE(RealRectBelow(top, R(0, 5, 1, 20), false));
  EXPECT_TRUE(RealRectBelow(top, R(0, 5, 1, 20), true));
  EXPECT_TRUE(RealRectAbove(belowAside, top, false));
  EXPECT_TRUE(RealRectRightOf(top, right, false));
  EXPECT_FALSE(RealRectRightOf(top, R(5, 0, 15, 1), false));
  EXPECT_TRUE(RealRectRightOf(top, R(5, 0, 15, 1), true));
  EXPECT_TRUE(RealRectLeftOf(right, top, false));
  // Even with overlap allowed, a rectangle is not to the left of itself.
  EXPECT_FALSE(RealRectLeftOf(top, top, true));

  // The centres are (1, 1) and (4, 5), so the distance is the 3-4-5 triangle's 5.
  EXPECT_DOUBLE_EQ(RealRectCenterDistance(R(0, 0, 2, 2), R(3, 4, 5, 6)), 5.0);
  // The second centre is (-2, 5); the distance along one axis comes back without its sign.
  EXPECT_DOUBLE_EQ(RealRectCenterDistanceX(R(0, 0, 2, 2), R(-3, 4, -1, 6)), 3.0);
  EXPECT_DOUBLE_EQ(RealRectCenterDistanceY(R(0, 0, 2, 2), R(-3, 4, -1, 6)), 4.0);
}

TEST(VectorObject, NormalizesToUnitExtentAroundOrigin) {
  CKSPVectorObject outline = Rectangle(0, 0, 10, 20);
  outline.Normalize();
  // The centre (5, 10) moves to the origin and the larger extent, 20, sets the scale of 0.1 for
  // both axes, which keeps the proportions.
  ExpectRect(outline.GetBounds(), -0.5, -1, 0.5, 1);

  CKSPVectorObject line = Rectangle(3, 5, 3, 9);  // no width: that extent counts as 1.0
  line.Normalize();
  ExpectRect(line.GetBounds(), 0, -1, 0, 1);

  // An empty polygon adds the origin to the bounds.
  CKSPVectorObject withEmpty = Rectangle(2, 2, 4, 4);
  withEmpty.AddEntry();
  ExpectRect(withEmpty.GetBounds(), 0, 0, 4, 4);
  EXPECT_FALSE(withEmpty.IsEmpty());
  CKSPVectorObject none;
  // Emptiness depends on points, not on entries: a polygon without points leaves the object empty.
  none.AddEntry();
  EXPECT_TRUE(none.IsEmpty());
  ExpectRect(none.GetBounds(), 0, 0, 0, 0);
}

TEST(VectorObject, MirrorsOffsetsAndCopiesDeeply) {
  CKSPVectorObject outline = Rectangle(1, 2, 3, 5);
  // Copied before the mirroring, so point storage shared between the two objects would show up as
  // changed bounds.
  CKSPVectorObject copy = outline;
  outline.MirrorLeftRight();
  outline.MirrorTopBottom();
  ExpectRect(outline.GetBounds(), -3, -5, -1, -2);
  ExpectRect(copy.GetBounds(), 1, 2, 3, 5);
  // The order matters: the left edge becomes (1 + 1) * 2 = 4 and the top (2 - 2) * 2 = 0.
  copy.Offset(1, -2);
  copy.Scale(2);
  ExpectRect(copy.GetBounds(), 4, 0, 8, 6);
}

TEST(VectorObject, DrawsFittedAndCentredInTheRectangle) {
  CKSPVectorObject outline = Rectangle(0, 0, 10, 20);
  outline.Normalize();
  HDC dc = ::CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  outline.Draw(dc, 0, 0, 100, 100, true);  // nothing placed yet: draws nothing
  EXPECT_EQ(outline.GetEntry(0)->GetPlacedPointCount(), 0);

  outline.Draw(dc, 0, 0, 100, 100, false);
  const CKSPVectorObjectEntry* polygon = outline.GetEntry(0);
  ASSERT_EQ(polygon->GetPlacedPointCount(), 4);
  // This pointer is read again after later Draw calls, so the placed points must stay in the same
  // storage while the point count is unchanged.
  const POINT* points = polygon->GetPlacedPoints();
  // The scale is 50 and the centre (50, 50), so x of -0.5 lands on 25 and 0.5 on 75.
  EXPECT_EQ(points[0].x, 25);
  EXPECT_EQ(points[0].y, 0);
  EXPECT_EQ(points[2].x, 75);
  EXPECT_EQ(points[2].y, 100);

  // Odd size: scale 10.5, centre (20, 30); coordinates cut toward zero.
  outline.Draw(dc, 10, 20, 31, 41, false);
  EXPECT_EQ(points[0].x, 14);  // 14.75
  EXPECT_EQ(points[2].y, 40);  // 40.5
  // The half-width of 21 is cut to 10, putting the centre at -20. The left edge is -20 - 5.25 =
  // -25.25, which becomes -25; rounding down would give -26.
  outline.Draw(dc, -30, -30, -9, -9, false);
  EXPECT_EQ(points[0].x, -25);  // -25.25
  EXPECT_EQ(points[2].y, -9);   // -9.5
  ::DeleteDC(dc);
}

TEST(VectorObject, PaintsWithTheCurrentBrush) {
  CKSPVectorObject outline = Rectangle(0, 0, 10, 20);
  outline.Normalize();
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  HDC screen = ::GetDC(nullptr);
  // Made from the screen's context because a new memory context starts with a monochrome bitmap,
  // and a bitmap compatible with that would be monochrome too.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 100, 100);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = dc.SelectObject(bitmap);
  RECT all = {0, 0, 100, 100};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldBrush = dc.SelectStockObject(BLACK_BRUSH);
  outline.Draw(&dc, 0, 0, 100, 100, false);
  // The outline covers x from 25 to 75, so 50 is painted and 10 and 90 keep the white background.
  EXPECT_EQ(::GetPixel(dc, 50, 50), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 10, 50), RGB(255, 255, 255));
  EXPECT_EQ(::GetPixel(dc, 90, 50), RGB(255, 255, 255));
  dc.SelectObject(oldBrush);
  // The bitmap must be out of the context before it is deleted, since GDI does not delete a bitmap
  // that is still selected.
  dc.SelectObject(oldBitmap);
  ::DeleteObject(bitmap);
  // A null context has to be accepted. The cast picks the CDC overload, as a bare nullptr would
  // fit the HDC one as well.
  outline.Draw(static_cast<CDC*>(nullptr), 0, 0, 10, 10, false);
}
