/*
 * Builds rectangles as four-point polygons, checks moves, mirrors and scaling by the resulting
 * bounds, then draws into memory device contexts and checks placed points and pixels. A draw whose
 * last argument is false computes device points and keeps them in the polygon; with true it uses
 * the points already kept, so a placing draw has to come first.
 */
#include <gtest/gtest.h>

#include "dental/KSPVectorObject.h"
#include "framework/CDC.h"

namespace {

// The points run around the outline. A crossing order would keep the bounds but change the filled
// area that the pixel test looks at.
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

TEST(VectorObject, NormalizesToUnitExtentAroundOrigin) {
  CKSPVectorObject outline = Rectangle(0, 0, 10, 20);
  // The centre (5, 10) moves to the origin and both axes are divided by half the larger extent,
  // 10, so the proportions stay: x reaches 0.5 and y reaches 1.
  outline.Normalize();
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
  none.AddEntry();
  EXPECT_TRUE(none.IsEmpty());
  ExpectRect(none.GetBounds(), 0, 0, 0, 0);
}

TEST(VectorObject, MirrorsOffsetsAndCopiesDeeply) {
  CKSPVectorObject outline = Rectangle(1, 2, 3, 5);
  CKSPVectorObject copy = outline;
  // Mirroring is about the origin, not the shape's own centre: x from 1 to 3 becomes -3 to -1.
  outline.MirrorLeftRight();
  outline.MirrorTopBottom();
  ExpectRect(outline.GetBounds(), -3, -5, -1, -2);
  ExpectRect(copy.GetBounds(), 1, 2, 3, 5);
  copy.Offset(1, -2);
  // Scaling is also about the origin, so the order matters. Offset first gives 2, 0, 4, 3 and then
  // 4, 0, 8, 6; scaling first would give 3, 2, 7, 8.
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
  // This pointer is read again after later draws, which relies on the point array staying in place
  // while the point count is unchanged.
  const POINT* points = polygon->GetPlacedPoints();
  EXPECT_EQ(points[0].x, 25);
  EXPECT_EQ(points[0].y, 0);
  EXPECT_EQ(points[2].x, 75);
  EXPECT_EQ(points[2].y, 100);

  // Odd size: scale 10.5, centre (20, 30); coordinates cut toward zero.
  outline.Draw(dc, 10, 20, 31, 41, false);
  EXPECT_EQ(points[0].x, 14);  // 14.75
  EXPECT_EQ(points[2].y, 40);  // 40.5
  // The centre is the left edge plus the whole-number half of the width: -30 + 21 / 2 = -20.
  // Halving the sum -39 would give -19 instead.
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
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 100, 100);
  ::ReleaseDC(nullptr, screen);
  // A new memory context has only a one-pixel bitmap, so without this the pixels read below would
  // lie outside it.
  HGDIOBJ oldBitmap = dc.SelectObject(bitmap);
  RECT all = {0, 0, 100, 100};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldBrush = dc.SelectStockObject(BLACK_BRUSH);
  outline.Draw(&dc, 0, 0, 100, 100, false);
  EXPECT_EQ(::GetPixel(dc, 50, 50), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 10, 50), RGB(255, 255, 255));
  EXPECT_EQ(::GetPixel(dc, 90, 50), RGB(255, 255, 255));
  // GDI cannot delete a bitmap while it is selected, so the old objects go back first.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldBitmap);
  ::DeleteObject(bitmap);
  outline.Draw(static_cast<CDC*>(nullptr), 0, 0, 10, 10, false);
}
