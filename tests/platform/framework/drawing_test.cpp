/*
 * Checks rectangle arithmetic, then drawing and the ownership of graphics objects. Drawing tests
 * paint into a memory bitmap whose pixels can be read directly, so colours are compared without a
 * screen. Scoped helpers are closed in inner blocks, and the checks after each block observe what
 * their destructors did. The last test uses a real window for painting.
 */
#include <gtest/gtest.h>

#include "framework/Afx.h"

namespace {

TEST(Rect, ValueOperations) {
  CRect r(10, 20, 30, 60);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(30, 20))) << "right and bottom edges are outside";
  r.InflateRect(1, 2);
  EXPECT_EQ(r, CRect(9, 18, 31, 62));
  r.OffsetRect(-9, -18);
  EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
  CRect empty;
  EXPECT_FALSE(empty.IntersectRect(CRect(0, 0, 5, 5), CRect(6, 6, 9, 9)));
  EXPECT_TRUE(empty.IsRectNull());
  CRect flipped(5, 5, 0, 0);
  EXPECT_TRUE(flipped.IsRectEmpty());
  flipped.NormalizeRect();
  EXPECT_EQ(flipped, CRect(0, 0, 5, 5));
  // The packed value is 0xFFF9FFFD; each 16-bit half must be sign-extended, or the point would
  // read as (65533, 65529).
  EXPECT_EQ(CPoint(MAKELPARAM(-3, -7)), CPoint(-3, -7)) << "mouse coordinates are signed";
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
}

// A device context with its own 32-bit bitmap selected, whose pixel memory stays readable through
// bits for as long as the bitmap lives.
class Bitmap32 {
public:
  Bitmap32(int w, int h) {
    BITMAPINFO info{};
    // The negative height stores the top row first, and 32-bit rows need no padding, so pixel (x,
    // y) is at index y * width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc.CreateCompatibleDC(nullptr);
    bitmap.Attach(CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0));
    old = dc.SelectObject(&bitmap);
    width = w;
  }
  // A bitmap cannot be deleted while selected into a device context, and the bitmap member is
  // destroyed before dc, so the old one goes back first.
  ~Bitmap32() { dc.SelectObject(old); }
  COLORREF At(int x, int y) const {
    // GDI may batch drawing calls; flushing makes them reach the memory before it is read
    // directly.
    GdiFlush();
    DWORD p = bits[y * width + x];
    // The bitmap stores red in bits 16 to 23 while COLORREF keeps it in the lowest byte, so
    // 0x00FF0000 becomes RGB(255, 0, 0).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  CDC dc;
  CBitmap bitmap;
  DWORD* bits = nullptr;
  HGDIOBJ old = nullptr;
  int width;
};

TEST(DC, SelectionScopePutsTheOldObjectBack) {
  Bitmap32 target(4, 4);
  HGDIOBJ originalPen = GetCurrentObject(target.dc, OBJ_PEN);
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  {
    CDCSelection selected(target.dc, pen);
    EXPECT_EQ(GetCurrentObject(target.dc, OBJ_PEN), pen.m_hObject);
  }
  EXPECT_EQ(GetCurrentObject(target.dc, OBJ_PEN), originalPen);
}

TEST(DC, MemoryDCDrawsOffScreenInTargetCoordinatesAndCopiesOnEnd) {
  Bitmap32 target(20, 20);
  target.dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  {
    CMemDC memory(target.dc, CRect(5, 5, 15, 15));
    ASSERT_TRUE(memory.IsOffScreen());
    memory.FillSolidRect(5, 5, 10, 10, RGB(255, 0, 0));
    EXPECT_EQ(target.At(6, 6), RGB(255, 255, 255)) << "nothing on screen yet";
  }
  EXPECT_EQ(target.At(5, 5), RGB(255, 0, 0));
  // The fill covers 5 up to but not including 5 + 10 = 15, so 14 is the last red pixel and 15
  // stays white.
  EXPECT_EQ(target.At(14, 14), RGB(255, 0, 0));
  EXPECT_EQ(target.At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(target.At(15, 15), RGB(255, 255, 255));
}

TEST(DC, FillSolidRectKeepsTheBackgroundColour) {
  Bitmap32 target(4, 4);
  target.dc.SetBkColor(RGB(1, 2, 3));
  target.dc.FillSolidRect(CRect(0, 0, 4, 4), RGB(0, 0, 255));
  EXPECT_EQ(GetBkColor(target.dc), RGB(1, 2, 3));
  EXPECT_EQ(target.At(3, 3), RGB(0, 0, 255));
}

TEST(GdiObjects, OwnersDeleteAndMovesHandOver) {
  HGDIOBJ handle;
  {
    CBrush brush(RGB(1, 1, 1));
    handle = brush.m_hObject;
    ASSERT_NE(GetObjectType(handle), 0u);
    CBrush moved(std::move(brush));
    EXPECT_EQ(brush.m_hObject, nullptr);
    EXPECT_EQ(moved.m_hObject, handle);
  }
  EXPECT_EQ(GetObjectType(handle), 0u);

  CRgn a, b;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 20, 20);
  a.CombineRgn(&a, &b, RGN_OR);
  CRect box;
  a.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 20, 20));

  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(7, 3, 1, 1, nullptr));
  EXPECT_EQ(bitmap.GetBitmapDimension(), CSize(7, 3));
  EXPECT_FALSE(CBitmap().LoadBitmap(12345)) << "no such resource";
}

TEST(DC, PaintDCValidatesTheUpdateRegion) {
  struct Painted : CWnd {
    void OnPaint() override {
      // Constructing it calls BeginPaint, which validates the update region; without that the
      // window would keep receiving paint messages.
      CPaintDC dc(this);
      ++paints;
    }
    int paints = 0;
  } window;
  ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
  window.Invalidate();
  // Sends the paint message directly, so this test needs no message loop.
  window.UpdateWindow();
  EXPECT_GE(window.paints, 1);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

}  // namespace
