// Backgrounds: the registered list and the bitmap table, each mode painted
// into an exact off-screen picture of a real window's size, and windows
// under Xvfb whose backgrounds continue one another.
#include <gtest/gtest.h>

#include <memory>

#include "MemoryCanvas.h"
#include "PaintedWindow.h"
#include "SupportTestResources.h"
#include "support/KSPBackground.h"
#include "support/KSPBackgroundBitmapManager.h"
#include "uikit/UiKit.h"

namespace {

using Manager = CKSPBackgroundBitmapManager;
using uikit::ColorNear;
using uikit::PixelNear;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0), kMagenta = RGB(255, 0, 255), kFill = RGB(30, 60, 90);
// An id that neither of the two test bitmaps has, used for the lookups that must fail.
constexpr UINT kUnknownBitmap = 4711;

// The quadrants resource, pixel by pixel.
COLORREF Quadrant(int x, int y) {
  // The key square is tested first because it overlaps all four quadrants; it covers 6 to 9 on
  // both axes.
  if (x >= 6 && x < 10 && y >= 6 && y < 10) return kMagenta;
  if (y < 8) return x < 8 ? kRed : kGreen;
  return x < 8 ? kBlue : kYellow;
}

// The remainder of a negative number is negative in C++, so 16 is added before the second
// remainder: -3 gives -3, then 13, and stays 13. Tiles therefore repeat on both sides of zero.
COLORREF TileAt(int x, int y) { return Quadrant(((x % 16) + 16) % 16, ((y % 16) + 16) % 16); }

// Every test starts and ends with both program-wide lists empty.
class BackgroundTest : public testing::Test {
protected:
  // The lists outlive a single test, so they are emptied before the host is made as well as
  // afterwards.
  void SetUp() override {
    Empty();
    ASSERT_TRUE(host.CreateTopLevel(CRect(40, 40, 40 + 320, 40 + 240)));
  }
  void TearDown() override { Empty(); }
  static void Empty() {
    Manager::RemoveAll();
    Manager::RemoveAllBitmaps();
  }

  // A background of the quadrants bitmap in the mode, filling with kFill.
  static std::unique_ptr<CKSPBackground> Quadrants(UINT mode) {
    auto background = std::make_unique<CKSPBackground>();
    // SetBitmap leaves an index into the shared bitmap table in m_bitmapIndex, not a bitmap of its
    // own. Emptying that table therefore takes the picture away from the background.
    background->SetBitmap(IDB_QUADRANTS);
    background->m_mode = mode;
    background->SetColor(kFill);
    return background;
  }

  // A child window of the host at the rectangle.
  std::unique_ptr<PaintedWindow> Child(const RECT& rect, DWORD style = 0, CWnd* parent = nullptr) {
    auto child = std::make_unique<PaintedWindow>();
    // ASSERT cannot be used in a function that returns a value, so a failed creation is reported
    // here and the child is returned all the same.
    EXPECT_TRUE(child->CreateChild(parent ? parent : &host, rect, style));
    return child;
  }

  PaintedWindow host;
};

TEST_F(BackgroundTest, FindsTheFirstOfAPairAndTheDefault) {
  // With nothing registered, even the default pair finds nothing.
  EXPECT_EQ(Manager::FindBackground(Manager::kDefaultId1, Manager::kDefaultId2), nullptr);
  CKSPBackground* first = Manager::AddBackground(1, 0);
  CKSPBackground* other = Manager::AddColorBackground(2, 5, kFill);
  // The pair (1, 0) is registered a second time on purpose: a lookup by that pair must keep giving
  // the earlier one.
  CKSPBackground* again = Manager::AddBackground(1, 0);
  EXPECT_EQ(other->m_id1, 2u);
  EXPECT_EQ(other->m_id2, 5u);
  EXPECT_EQ(other->GetColor(), kFill);
  EXPECT_EQ(other->m_mode, UINT(CKSPBackground::kModeTiled)) << "a colour background keeps its mode";
  EXPECT_EQ(Manager::FindBackground(1, 0), first);
  EXPECT_EQ(Manager::FindBackground(2, 5), other);
  EXPECT_EQ(Manager::FindBackground(2, 0), nullptr);
  EXPECT_EQ(Manager::FindBackground(0xFFFFFFFF, 0x7FFFFFFF), first) << "none marked: the first registered";
  // The third registration is now the only one marked, so it wins the default lookup over the
  // first registered.
  again->m_isDefault = 1;
  EXPECT_EQ(Manager::FindBackground(0xFFFFFFFF, 0x7FFFFFFF), again);
  Manager::RemoveAll();
  EXPECT_EQ(Manager::FindBackground(1, 0), nullptr);
}

TEST_F(BackgroundTest, LoadsEachBitmapResourceOnce) {
  const int index = Manager::AddBitmap(IDB_QUADRANTS);
  ASSERT_GE(index, 0);
  // A second request for the same resource gives back the existing index and leaves the count at
  // one.
  EXPECT_EQ(Manager::AddBitmap(IDB_QUADRANTS), index);
  EXPECT_EQ(Manager::GetBitmapCount(), 1);
  EXPECT_EQ(Manager::FindBitmap(IDB_QUADRANTS), index);
  const _KSPBackgroundBitmapManagerBitmap* entry = Manager::GetBitmapEntry(index);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->resourceId, UINT(IDB_QUADRANTS));
  EXPECT_EQ(entry->info.bmWidth, 16);
  EXPECT_EQ(entry->info.bmHeight, 16);
  EXPECT_EQ(entry->skip, 0u);

  // A resource that cannot be loaded gives -1 and takes no slot in the table.
  EXPECT_EQ(Manager::AddBitmap(kUnknownBitmap), -1);
  EXPECT_EQ(Manager::FindBitmap(kUnknownBitmap), -1);
  EXPECT_EQ(Manager::GetBitmapCount(), 1);
  // Index 1 is just past the single entry and -1 is what a failed lookup returns; both must give
  // null, so a stored -1 can be passed on without a check.
  EXPECT_EQ(Manager::GetBitmapEntry(1), nullptr);
  EXPECT_EQ(Manager::GetBitmapEntry(-1), nullptr);
  CKSPBackground unknown;
  unknown.SetBitmap(kUnknownBitmap);
  EXPECT_EQ(unknown.m_bitmapIndex, -1);
}

TEST_F(BackgroundTest, RefusesAMissingWindowOrDC) {
  auto background = Quadrants(CKSPBackground::kModeTiled);
  MemoryCanvas canvas(8, 8);
  const RECT rect{0, 0, 8, 8};
  EXPECT_FALSE(background->Paint(nullptr, canvas.dc(), rect));
  EXPECT_FALSE(background->Paint(&host, nullptr, rect));
  EXPECT_FALSE(background->PaintClipBox(&host, nullptr));
  PaintedWindow gone;
  ASSERT_TRUE(gone.CreateTopLevel(CRect(0, 0, 10, 10)));
  // This CWnd holds the handle of a window that is then destroyed. The pointer is valid and the
  // handle is not null, so Paint can refuse it only by asking whether the window still exists.
  CWnd stale;
  stale.m_hWnd = gone.m_hWnd;
  gone.DestroyWindow();
  EXPECT_FALSE(background->Paint(&stale, canvas.dc(), rect));
  // The dead handle is taken out again before the CWnd goes out of scope.
  stale.m_hWnd = nullptr;
  // The refusals must come before any drawing, so a pixel inside the requested rectangle is still
  // untouched.
  EXPECT_EQ(canvas.At(0, 0), MemoryCanvas::kUntouched);

  // An empty clip box paints nothing; an unknown pair finds nothing.
  ::IntersectClipRect(canvas.hdc(), 4, 4, 4, 4);
  // The clip rectangle (4, 4, 4, 4) has neither width nor height, so there is no box to paint.
  EXPECT_FALSE(background->PaintClipBox(&host, canvas.dc()));
  EXPECT_FALSE(Manager::PaintBackground(9, 9, &host, canvas.dc()));
  EXPECT_FALSE(Manager::PaintDefaultBackground(&host, canvas.dc()));
}

TEST_F(BackgroundTest, ModesWithoutTheirPicture) {
  // The result and the pixel are separate columns because they do not go together: several modes
  // report success although nothing was painted, while a missing gradient is reported as a
  // failure.
  struct Case {
    UINT mode;
    COLORREF colour;
    bool result;
    COLORREF shown;
    const char* what;
  } cases[] = {
      {CKSPBackground::kModeColor, kFill, true, kFill, "solid colour"},
      {CKSPBackground::kModeColor, CLR_NONE, true, MemoryCanvas::kUntouched, "no colour paints nothing"},
      {CKSPBackground::kModeTiled, kFill, true, kFill, "tiled without a bitmap: the colour"},
      {CKSPBackground::kModeStretched, kFill, true, MemoryCanvas::kUntouched, "stretched without a bitmap: nothing"},
      {CKSPBackground::kModeNaturalSize, kFill, true, MemoryCanvas::kUntouched, "natural size without a bitmap"},
      {CKSPBackground::kModeGradient, kFill, false, MemoryCanvas::kUntouched, "gradient without a generator"},
  };
  for (const Case& c : cases) {
    // The background is new in every round and has neither bitmap nor gradient. Painting covers 0
    // to 9, so (5, 5) shows the outcome and (15, 15) must stay untouched.
    CKSPBackground background;
    background.m_mode = c.mode;
    background.SetColor(c.colour);
    MemoryCanvas canvas(20, 20);
    EXPECT_EQ(background.Paint(&host, canvas.dc(), RECT{0, 0, 10, 10}), c.result) << c.what;
    EXPECT_EQ(canvas.At(5, 5), c.shown) << c.what;
    EXPECT_EQ(canvas.At(15, 15), MemoryCanvas::kUntouched) << c.what << ": only the rectangle";
  }
}

TEST_F(BackgroundTest, AnEmptiedTableLeavesTiledBackgroundsTheirColour) {
  auto background = Quadrants(CKSPBackground::kModeTiled);
  ASSERT_GE(background->m_bitmapIndex, 0);
  // The background keeps its old index, which now points at no entry. Painting has to notice that
  // and fall back on the colour.
  Manager::RemoveAllBitmaps();
  MemoryCanvas canvas(20, 20);
  EXPECT_TRUE(background->Paint(&host, canvas.dc(), RECT{0, 0, 20, 20}));
  EXPECT_EQ(canvas.At(3, 3), kFill);
}

TEST_F(BackgroundTest, NaturalSizeIsPlacedByTheAlignmentInsideTheMargins) {
  // The margins are measured on this child's client area, so the canvases below have the same 100
  // x 80 pixels.
  auto child = Child(CRect(0, 0, 100, 80));
  struct Case {
    UINT alignment;
    bool percent;
    // The margins stand in the order left, right, bottom, top. So 10, 20, 6, 4 on a 100 x 80
    // client leaves 10 to 80 across and 4 to 74 down.
    UINT left, right, bottom, top;
    // An axis without a flag is centred: (45 - 8, 39 - 8) = (37, 31) in the first row. Left wins
    // when both left and right are set. In the crossed row the left edge is 90 and the right is
    // 100 - 30 = 70, and swapping them starts the area at 70.
    POINT corner;  // where the bitmap's top-left lands
  } cases[] = {
      // Area (10, 4, 80, 74) in pixels.
      {0, false, 10, 20, 6, 4, {(10 + 80) / 2 - 8, (4 + 74) / 2 - 8}},
      {CKSPBackground::kAlignLeft | CKSPBackground::kAlignTop, false, 10, 20, 6, 4, {10, 4}},
      {CKSPBackground::kAlignRight | CKSPBackground::kAlignBottom, false, 10, 20, 6, 4, {80 - 16, 74 - 16}},
      {CKSPBackground::kAlignLeft | CKSPBackground::kAlignRight, false, 10, 20, 6, 4, {10, (4 + 74) / 2 - 8}},
      // Per cent of 100 x 80: area (10, 20, 90, 80).
      {CKSPBackground::kAlignBottom, true, 10, 10, 0, 25, {50 - 8, 80 - 16}},
      // Margins that cross are normalised: area (70, 0, 90, 80).
      {CKSPBackground::kAlignLeft | CKSPBackground::kAlignTop, false, 90, 30, 0, 0, {70, 0}},
  };
  for (const Case& c : cases) {
    auto background = Quadrants(CKSPBackground::kModeNaturalSize);
    background->m_alignment = c.alignment;
    background->m_marginsInPercent = c.percent;
    background->m_marginLeft = c.left;
    background->m_marginRight = c.right;
    background->m_marginBottom = c.bottom;
    background->m_marginTop = c.top;
    MemoryCanvas canvas(100, 80);
    ASSERT_TRUE(background->Paint(child.get(), canvas.dc(), RECT{0, 0, 100, 80}));
    const POINT p = c.corner;
    // Red at the first pixel, yellow at the last and fill just outside on the left and right pin
    // the bitmap to its exact place and show that it was not scaled.
    EXPECT_EQ(canvas.At(p.x, p.y), kRed) << "alignment " << c.alignment;
    EXPECT_EQ(canvas.At(p.x + 15, p.y + 15), kYellow) << "alignment " << c.alignment;
    EXPECT_EQ(canvas.At(p.x - 1, p.y), kFill) << "alignment " << c.alignment;
    EXPECT_EQ(canvas.At(p.x + 16, p.y + 15), kFill) << "alignment " << c.alignment;
    EXPECT_EQ(::GetBkColor(canvas.hdc()), kFill) << "the colour stays the DC's background colour";
  }
}

TEST_F(BackgroundTest, StretchedFillsTheAreaWithinTheMargins) {
  auto child = Child(CRect(0, 0, 200, 100));
  const RECT all{0, 0, 200, 100};
  auto background = Quadrants(CKSPBackground::kModeStretched);
  background->m_marginsInPercent = 1;
  background->m_marginLeft = background->m_marginRight = background->m_marginTop = background->m_marginBottom = 10;
  // Area (20, 10, 180, 90): ten pixels a bitmap column, five a row.
  MemoryCanvas canvas(200, 100);
  ASSERT_TRUE(background->Paint(child.get(), canvas.dc(), all));
  // This pixel lies in the left margin, which ends at 20.
  EXPECT_EQ(canvas.At(10, 50), kFill);
  // For example, (25, 13) is column (25 - 20) / 10 = 0 and row (13 - 10) / 5 = 0, red, and (175,
  // 87) is column 15, row 15, yellow. The tolerance allows for blending while stretching.
  EXPECT_TRUE(ColorNear(canvas.At(25, 13), kRed, 24));
  EXPECT_TRUE(ColorNear(canvas.At(175, 13), kGreen, 24));
  EXPECT_TRUE(ColorNear(canvas.At(175, 87), kYellow, 24));
  // Column (100 - 20) / 10 = 8 and row (50 - 10) / 5 = 8 fall in the key square.
  EXPECT_TRUE(ColorNear(canvas.At(100, 50), kMagenta, 24)) << "no key: the centre shows";
  EXPECT_EQ(canvas.At(185, 50), kFill);

  // With the key the fill shows through; without the stretch flag only the fill.
  background->m_transparentColor = kMagenta;
  MemoryCanvas keyed(200, 100);
  ASSERT_TRUE(background->Paint(child.get(), keyed.dc(), all));
  EXPECT_EQ(keyed.At(100, 50), kFill);
  EXPECT_TRUE(ColorNear(keyed.At(25, 13), kRed, 24));
  // Paint still succeeds with the flag off, but the bitmap is left out and the fill covers its
  // area too.
  background->m_stretch = 0;
  MemoryCanvas unstretched(200, 100);
  ASSERT_TRUE(background->Paint(child.get(), unstretched.dc(), all));
  EXPECT_EQ(unstretched.At(25, 13), kFill);
  EXPECT_EQ(unstretched.At(100, 50), kFill);
}

TEST_F(BackgroundTest, ClipsToThePaintRectangleUnlessToldNot) {
  auto child = Child(CRect(0, 0, 200, 100));
  auto background = Quadrants(CKSPBackground::kModeStretched);
  // Without a fill colour, pixels that the picture does not reach keep the canvas colour, which
  // makes the clip visible.
  background->SetColor(CLR_NONE);
  const RECT left{0, 0, 100, 100};
  MemoryCanvas clipped(200, 100);
  ::IntersectClipRect(clipped.hdc(), 0, 0, 150, 100);  // the caller's own clip
  ASSERT_TRUE(background->Paint(child.get(), clipped.dc(), left));
  EXPECT_TRUE(ColorNear(clipped.At(20, 20), kRed, 24));
  // x = 120 lies inside the caller's clip, which ends at 150, but outside the rectangle, which
  // ends at 100. Only a clip set by Paint itself keeps it untouched.
  EXPECT_EQ(clipped.At(120, 20), MemoryCanvas::kUntouched);
  RECT box{};
  clipped.dc()->GetClipBox(&box);
  EXPECT_EQ(CRect(box), CRect(0, 0, 150, 100)) << "the caller's clip comes back";

  background->m_noClip = 1;
  MemoryCanvas unclipped(200, 100);
  ASSERT_TRUE(background->Paint(child.get(), unclipped.dc(), left));
  // The bitmap is stretched over the client area and not over the rectangle: with 200 / 16 = 12.5
  // pixels a column, x = 180 is column 14 and green.
  EXPECT_TRUE(ColorNear(unclipped.At(180, 20), kGreen, 24));

  // PaintClipBox paints exactly the clip box.
  background->m_noClip = 0;
  MemoryCanvas boxed(200, 100);
  ::IntersectClipRect(boxed.hdc(), 150, 50, 200, 100);
  ASSERT_TRUE(background->PaintClipBox(child.get(), boxed.dc()));
  EXPECT_TRUE(ColorNear(boxed.At(190, 90), kYellow, 24));
  // x = 140 is left of the clip box, which begins at 150.
  EXPECT_EQ(boxed.At(140, 90), MemoryCanvas::kUntouched);
}

TEST_F(BackgroundTest, TheOriginFollowsTheReferenceWindow) {
  auto child = Child(CRect(37, 21, 37 + 64, 21 + 48));
  // The grandchild's position counts from the child, so its distance from the top level is the sum
  // (37 + 10, 21 + 12) = (47, 33).
  auto grandchild = Child(CRect(10, 12, 50, 40), 0, child.get());
  auto framed = Child(CRect(150, 21, 214, 69), WS_BORDER);
  struct Case {
    CWnd* window;
    UINT reference;
    UINT mode;
    // The offset is added to a client position to find the tile pixel. At (0, 0) of the grandchild
    // with the top level as origin, (47, 33) is tile pixel (15, 1), which is green. The framed
    // window keeps zero although it asks for its parent.
    POINT offset;  // of the tiles in the window's client area
    const char* what;
  } cases[] = {
      {child.get(), CKSPBackground::kOriginDC, CKSPBackground::kModeTiled, {0, 0}, "the DC origin"},
      {child.get(), CKSPBackground::kOriginParent, CKSPBackground::kModeTiled, {37, 21}, "continuing the parent"},
      {grandchild.get(), CKSPBackground::kOriginParent, CKSPBackground::kModeTiled, {10, 12}, "parent only"},
      {grandchild.get(), CKSPBackground::kOriginTopLevel, CKSPBackground::kModeTiled, {47, 33}, "the top level"},
      {framed.get(), CKSPBackground::kOriginParent, CKSPBackground::kModeTiled, {0, 0}, "a framed window"},
  };
  for (const Case& c : cases) {
    auto background = Quadrants(c.mode);
    background->m_originReference = c.reference;
    CRect client;
    c.window->GetClientRect(&client);
    // The canvas takes its size from the client area because the border makes the framed child's
    // smaller than its window.
    MemoryCanvas canvas(client.Width(), client.Height());
    ASSERT_TRUE(background->Paint(c.window, canvas.dc(), client));
    // Five and 16 share no factor, so the samples fall on different columns and rows from tile to
    // tile.
    for (int y = 0; y < client.Height(); y += 5)
      for (int x = 0; x < client.Width(); x += 5)
        ASSERT_EQ(canvas.At(x, y), TileAt(x + c.offset.x, y + c.offset.y)) << c.what << " at " << x << "," << y;
  }
}

TEST_F(BackgroundTest, TheOriginMovesTheBitmapInItsArea) {
  // Natural size moves by the whole offset, the other modes by the offset
  // within one bitmap; a frame keeps the offset only with the frame bit.
  auto nearChild = Child(CRect(5, 3, 45, 33));
  // An offset of 21 is more than one bitmap width, so moving by the whole offset and moving by 21
  // mod 16 = 5 give different pictures.
  auto farChild = Child(CRect(21, 3, 61, 33));
  auto framed = Child(CRect(100, 3, 140, 33), WS_BORDER);
  // Paints a window with its parent as origin and returns the canvas, so each check can read any
  // pixel of a fresh picture.
  auto paint = [](CWnd* window, UINT mode, UINT alignment) {
    auto background = Quadrants(mode);
    background->m_alignment = alignment;
    background->m_originReference = CKSPBackground::kOriginParent;
    auto canvas = std::make_unique<MemoryCanvas>(40, 30);
    CRect client;
    window->GetClientRect(&client);
    EXPECT_TRUE(background->Paint(window, canvas->dc(), client));
    return canvas;
  };
  const UINT topLeft = CKSPBackground::kAlignLeft | CKSPBackground::kAlignTop;
  // Moved left by 5 and up by 3, the bitmap shows its own pixel (5, 3) in the window's corner.
  EXPECT_EQ(paint(nearChild.get(), CKSPBackground::kModeNaturalSize, topLeft)->At(0, 0), Quadrant(5, 3));
  // The moved bitmap covers columns -5 to 10, so 11 is the first column of fill.
  EXPECT_EQ(paint(nearChild.get(), CKSPBackground::kModeNaturalSize, topLeft)->At(11, 0), kFill);
  EXPECT_EQ(paint(farChild.get(), CKSPBackground::kModeNaturalSize, topLeft)->At(0, 0), kFill) << "moved out by 21";

  // Stretched over 40 x 30 and moved by (-(21 mod 16), -3).
  auto stretched = paint(farChild.get(), CKSPBackground::kModeStretched, 0);
  // A bitmap column is 40 / 16 = 2.5 pixels wide. With the shift of 5, x = 30 reads column 35 /
  // 2.5 = 14, which is green.
  EXPECT_TRUE(ColorNear(stretched->At(30, 0), kGreen, 24));
  // The picture now ends at 40 - 5 = 35.
  EXPECT_EQ(stretched->At(36, 10), kFill) << "the moved bitmap leaves the right edge to the fill";
  // A framed child (client 38 x 28) is not moved without the frame bit, and
  // moved by (-(100 mod 16), -3) with it.
  EXPECT_TRUE(ColorNear(paint(framed.get(), CKSPBackground::kModeStretched, 0)->At(37, 10), kGreen, 24));
  // The frame bit is combined with the mode in the same field, so the mode value carries both.
  auto framedBit = paint(framed.get(), CKSPBackground::kModeStretched | CKSPBackground::kModeOriginInFrames, 0);
  // The shift is 100 mod 16 = 4, so the picture ends at 38 - 4 = 34 and x = 35 is fill.
  EXPECT_EQ(framedBit->At(35, 10), kFill);
  // At the corner the bitmap is read 4 / 2.375 and 3 / 1.75 pixels in, which is column 1 and row
  // 1.
  EXPECT_TRUE(ColorNear(framedBit->At(0, 0), Quadrant(1, 1), 24));
}

// A gradient stand-in that reports what the background asks of it.
class FakeGradient : public CKSPGradientImage {
public:
  explicit FakeGradient(COLORREF colour) : m_colour(colour) {}
  // The copy remembers the object it was cloned from, which lets a test tell a real clone from a
  // new gradient of the same colour. Size and image flag are not carried over.
  FakeGradient* Clone() const override {
    auto* copy = new FakeGradient(m_colour);
    copy->clonedFrom = this;
    return copy;
  }
  // Keeps the requested size for the test to inspect and refuses a rectangle without width or
  // height.
  bool SetSizeFromRect(RECT rect) override {
    size = CRect(rect).Size();
    return size.cx > 0 && size.cy > 0;
  }
  bool HasImage() const override { return hasImage; }
  // Fills the whole stored size and knows nothing of the paint rectangle, so any limit seen on the
  // canvas was set by the background. The height is returned.
  int DrawAt(CDC* dc, int x, int y) const override {
    dc->FillSolidRect(x, y, size.cx, size.cy, m_colour);
    return size.cy;
  }

  CSize size;
  // A test clears this to play a gradient that exists but has no picture.
  bool hasImage = true;
  // Null in an object that was not cloned; otherwise used just to compare addresses.
  const FakeGradient* clonedFrom = nullptr;

private:
  COLORREF m_colour;
};

TEST_F(BackgroundTest, GradientIsSizedToTheClientAndClippedToTheRectangle) {
  // The maker is a program-wide hook and stays installed until it is replaced. This one answers
  // style 7 alone and returns null for other styles.
  SetGradientImageMaker([](UINT style, COLORREF first, COLORREF) -> std::unique_ptr<CKSPGradientImage> {
    return style == 7 ? std::make_unique<FakeGradient>(first) : nullptr;
  });
  auto child = Child(CRect(0, 0, 60, 40));
  CKSPBackground background;
  background.SetGradient(kGreen, kBlue, 7);
  EXPECT_EQ(background.m_mode, UINT(CKSPBackground::kModeGradient));
  // The background owns the gradient. This plain pointer is good until the next SetGradient
  // replaces the object.
  auto* gradient = dynamic_cast<FakeGradient*>(background.m_gradient.get());
  ASSERT_NE(gradient, nullptr);

  MemoryCanvas canvas(60, 40);
  EXPECT_TRUE(background.Paint(child.get(), canvas.dc(), RECT{0, 0, 30, 40}));
  // The gradient spans the whole client area, although only its left half is to be painted.
  EXPECT_EQ(gradient->size, CSize(60, 40));
  // The rectangle's right edge of 30 is exclusive: column 29 is the last one painted and 30 the
  // first left alone.
  EXPECT_EQ(canvas.At(29, 39), kGreen);
  EXPECT_EQ(canvas.At(30, 39), MemoryCanvas::kUntouched);
  background.m_noClip = 1;
  EXPECT_TRUE(background.Paint(child.get(), canvas.dc(), RECT{0, 0, 30, 40}));
  // Without the clip the gradient reaches the last pixel of the client area.
  EXPECT_EQ(canvas.At(59, 39), kGreen);

  gradient->hasImage = false;
  EXPECT_FALSE(background.Paint(child.get(), canvas.dc(), RECT{0, 0, 30, 40}));
  background.SetGradient(kGreen, kBlue, 1);  // the maker gives none
  // A maker that returns null also removes the earlier gradient. The mode stays on gradient, so
  // painting fails instead of using the old picture.
  EXPECT_EQ(background.m_gradient, nullptr);
  EXPECT_FALSE(background.Paint(child.get(), canvas.dc(), RECT{0, 0, 30, 40}));
  // The hook is removed before the test ends, so later tests do not meet this maker.
  SetGradientImageMaker(nullptr);
  background.SetGradient(kGreen, kBlue, 7);
  EXPECT_EQ(background.m_gradient, nullptr) << "no maker installed";
}

TEST_F(BackgroundTest, CopyFromTakesAllButTheKeyAndTheClipFlag) {
  SetGradientImageMaker([](UINT, COLORREF first, COLORREF) -> std::unique_ptr<CKSPGradientImage> {
    return std::make_unique<FakeGradient>(first);
  });
  CKSPBackground source;
  source.SetBitmap(IDB_QUADRANTS);
  // SetGradient comes after SetBitmap, so the source holds both a bitmap index and a gradient, and
  // its mode ends up as gradient.
  source.SetGradient(kRed, kBlue, 3);
  source.m_transparentColor = kMagenta;
  source.m_color = kFill;
  source.m_noClip = 1;
  source.m_id1 = 7;
  source.m_id2 = 8;
  source.m_isDefault = 1;
  source.m_stretch = 0;
  source.m_alignment = CKSPBackground::kAlignRight;
  source.m_originReference = CKSPBackground::kOriginTopLevel;
  source.m_mirrored = 1;
  source.m_marginsInPercent = 1;
  source.m_marginLeft = 1;
  source.m_marginRight = 2;
  source.m_marginBottom = 3;
  source.m_marginTop = 4;

  CKSPBackground copy;
  copy.CopyFrom(&source);
  EXPECT_EQ(copy.m_bitmapIndex, source.m_bitmapIndex);
  EXPECT_EQ(copy.m_color, kFill);
  EXPECT_EQ(copy.m_transparentColor, kMagenta);
  ASSERT_NE(copy.m_gradient, nullptr);
  // The addresses show that the copy asked the source's gradient for a clone and does not share
  // the object.
  EXPECT_EQ(static_cast<FakeGradient*>(copy.m_gradient.get())->clonedFrom, source.m_gradient.get()) << "a clone";
  EXPECT_EQ(copy.m_isDefault, 1u);
  EXPECT_EQ(copy.m_mode, UINT(CKSPBackground::kModeGradient));
  EXPECT_EQ(copy.m_stretch, 0u);
  EXPECT_EQ(copy.m_alignment, UINT(CKSPBackground::kAlignRight));
  EXPECT_EQ(copy.m_originReference, UINT(CKSPBackground::kOriginTopLevel));
  EXPECT_EQ(copy.m_mirrored, 1);
  EXPECT_EQ(copy.m_marginsInPercent, 1u);
  // Each margin takes one decimal digit, 1 + 20 + 300 + 4000 = 4321, so a lost or swapped margin
  // changes the sum.
  EXPECT_EQ(copy.m_marginLeft + copy.m_marginRight * 10 + copy.m_marginBottom * 100 + copy.m_marginTop * 1000, 4321u);
  // The clip flag and the two ids stay at zero although the source had them set: a copy does not
  // take over the pair the source is found by.
  EXPECT_EQ(copy.m_noClip, 0u);
  EXPECT_EQ(copy.m_id1, 0u);
  EXPECT_EQ(copy.m_id2, 0u);

  // Null changes nothing; a source without a gradient drops the copy's.
  copy.CopyFrom(nullptr);
  // The gradient from the first copy is still there, so the call with null did not reset it.
  EXPECT_NE(copy.m_gradient, nullptr);
  CKSPBackground plain;
  copy.CopyFrom(&plain);
  EXPECT_EQ(copy.m_gradient, nullptr);
  SetGradientImageMaker(nullptr);
}

// The host's tiles, continued by a child that takes its parent as origin,
// restarted by one that takes its own DC's, mirrored in a third.
TEST_F(BackgroundTest, WindowsContinueTheirParentsTiles) {
  auto parentTiles = Quadrants(CKSPBackground::kModeTiled);
  auto continuing = Child(CRect(37, 21, 37 + 100, 21 + 80));
  auto restarting = Child(CRect(170, 50, 170 + 100, 50 + 80));
  auto mirrored = Child(CRect(20, 130, 20 + 280, 130 + 96));
  CKSPBackground continuingTiles, mirroredTiles;
  continuingTiles.CopyFrom(parentTiles.get());
  continuingTiles.m_originReference = CKSPBackground::kOriginParent;
  // The origin is set before this second copy, so the mirrored background also takes its parent as
  // reference.
  mirroredTiles.CopyFrom(&continuingTiles);
  mirroredTiles.SetTiled(true);
  // The handlers run while the host repaints, and each paints its window's own clip box. Host and
  // restarting child use the same background object, so the difference between them comes from
  // their windows.
  host.onErase = [&](PaintedWindow* w, CDC* dc) { parentTiles->PaintClipBox(w, dc); };
  continuing->onErase = [&](PaintedWindow* w, CDC* dc) { continuingTiles.PaintClipBox(w, dc); };
  restarting->onErase = [&](PaintedWindow* w, CDC* dc) { parentTiles->PaintClipBox(w, dc); };
  mirrored->onErase = [&](PaintedWindow* w, CDC* dc) { mirroredTiles.PaintClipBox(w, dc); };
  host.Repaint();

  const uikit::Picture picture = uikit::CaptureClient(host);
  // The samples that follow stop before x = 165 and y = 125. That keeps them clear of the other
  // two children, which begin at x = 170 and y = 130, and leaves the host and the continuing
  // child.
  ASSERT_FALSE(picture.Empty());
  // The host and the continuing child show one picture, seamless.
  for (int y = 2; y < 125; y += 7)
    for (int x = 2; x < 165; x += 7) ASSERT_TRUE(PixelNear(picture, POINT{x, y}, TileAt(x, y), 8)) << x << "," << y;
  // The restarting child begins with the bitmap's top-left at its corner.
  EXPECT_TRUE(PixelNear(picture, POINT{170 + 1, 50 + 1}, kRed, 8));
  // On the host's grid x = 171 would be column 11 and green at that height, so the red found just
  // before shows that the tiles begin again at the child.
  EXPECT_TRUE(PixelNear(picture, POINT{170 + 14, 50 + 1}, kGreen, 8));
  // Mirrored: the tile right of (20 + 12, 130 + 2) is flipped left to right.
  const int ox = 20 % 16, oy = 130 % 16;  // the child's offset within one tile
  // Odd tiles are read backwards, so neighbours meet at the same column. With ox = 4, x = 11 is
  // column 15 of tile 0 and x = 12 is column 15 of tile 1. Tiles are counted from the one that
  // holds the child's corner, not from the host's first.
  auto flipped = [&](int x, int y) {
    int gx = x + ox, gy = y + oy;  // on the parent's grid
    int u = gx % 16, v = gy % 16;
    if ((gx / 16) % 2) u = 15 - u;
    if ((gy / 16) % 2) v = 15 - v;
    return Quadrant(u, v);
  };
  for (int y = 1; y < 96; y += 5)
    for (int x = 1; x < 280; x += 5)
      ASSERT_TRUE(PixelNear(picture, POINT{20 + x, 130 + y}, flipped(x, y), 8)) << "mirrored " << x << "," << y;
  uikit::SaveScreen(host, "tiles");
}

TEST_F(BackgroundTest, WindowsInEachMode) {
  struct Panel {
    RECT rect;
    std::unique_ptr<CKSPBackground> background;
    // In the first panel the centred bitmap starts at (40, 28), so the probe hits its pixel (2,
    // 2). In the fourth a column is 148 / 16 = 9.25 pixels and a row 9, so (74, 72) is column 8,
    // row 8: the key square, where the fill shows.
    POINT probe;  // in the panel
    COLORREF expected;
  };
  // Starts from the quadrants in the given mode and lets the caller change what its panel needs.
  auto make = [](UINT mode, auto&& tune) {
    auto background = Quadrants(mode);
    tune(*background);
    return background;
  };
  Panel panels[] = {
      {CRect(8, 8, 104, 80), make(CKSPBackground::kModeNaturalSize, [](CKSPBackground&) {}), {48 - 8 + 2, 36 - 8 + 2},
       kRed},
      {CRect(112, 8, 208, 80),
       make(CKSPBackground::kModeNaturalSize,
            [](CKSPBackground& b) { b.m_alignment = CKSPBackground::kAlignRight | CKSPBackground::kAlignBottom; }),
       {95 - 2, 71 - 2}, kYellow},
      {CRect(216, 8, 312, 80),
       make(CKSPBackground::kModeStretched,
            [](CKSPBackground& b) { b.m_marginLeft = b.m_marginRight = b.m_marginTop = b.m_marginBottom = 8; }),
       {4, 4}, kFill},
      {CRect(8, 88, 156, 232),
       make(CKSPBackground::kModeStretched, [](CKSPBackground& b) { b.m_transparentColor = kMagenta; }), {74, 72},
       kFill},
      {CRect(164, 88, 312, 232), make(CKSPBackground::kModeColor, [](CKSPBackground& b) { b.SetColor(kBlue); }),
       {74, 72}, kBlue},
  };
  auto hostColour = Quadrants(CKSPBackground::kModeColor);
  hostColour->SetColor(RGB(240, 240, 240));
  host.onErase = [&](PaintedWindow* w, CDC* dc) { hostColour->PaintClipBox(w, dc); };
  // The children must live until the picture is taken, so they are kept here. The list is declared
  // after the panels and goes first, which leaves no window without its background.
  std::vector<std::unique_ptr<PaintedWindow>> windows;
  for (Panel& panel : panels) {
    windows.push_back(Child(panel.rect));
    // The handler keeps this pointer by value, because the loop's own variables are gone by the
    // time the host repaints.
    CKSPBackground* background = panel.background.get();
    windows.back()->onErase = [background](PaintedWindow* w, CDC* dc) { background->PaintClipBox(w, dc); };
  }
  host.Repaint();
  const uikit::Picture picture = uikit::CaptureClient(host);
  for (const Panel& panel : panels)
    EXPECT_TRUE(
        PixelNear(picture, POINT{panel.rect.left + panel.probe.x, panel.rect.top + panel.probe.y}, panel.expected, 8))
        << panel.rect.left << "," << panel.rect.top;
  // (4, 4) lies in the eight-pixel gap before the first panel, where the host's own colour must
  // show.
  EXPECT_TRUE(PixelNear(picture, POINT{4, 4}, RGB(240, 240, 240), 8));
  uikit::SaveScreen(host, "modes");
}

}  // namespace
