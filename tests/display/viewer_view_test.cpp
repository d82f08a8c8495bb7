/*
 * Checks the way from a zoom factor to pixels on the screen in layers. The zoom ladder, the
 * coordinate mapping and the stretch are first called as plain code and compared with numbers
 * worked out by hand or with a slow reference. The window tests then show images in a real viewer
 * and compare its coordinates, captured pixels and notifications. Many use images whose colours
 * follow from the pixel's position, so a captured colour tells which image pixel was shown.
 * Messages are pumped before notifications are counted.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ViewerFixture.h"
#include "display/ImageViewerZoom.h"
#include "display/KIPImageViewerControl.h"
#include "display/ViewerScaler.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

// The steps are 0.0625 times powers of 1.5, with 1.0 and the upper end 16 added. A value goes up
// to the next step: 1.01 and also 0.99 become 1.0679, since 1.0 is kept when asked for exactly.
// Above 12.1637 the answer is 16 and below 0.0625 it is 0.0625. The steps are exact in binary, so
// they can be compared with ==.
TEST(ViewerZoomLadder, SnapsToTheLadderAndItsEnds) {
  struct Case {
    double asked;
    double snapped;
  } cases[] = {
      {1.0, 1.0},          {1.01, 1.06787109375}, {13.0, 16.0},        {0.01, 0.0625},
      {0.0625, 0.0625},    {0.07, 0.09375},       {0.99, 1.06787109375}, {12.0, 12.163719177246094},
      {12.2, 16.0},        {2.4, 2.4027099609375},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageViewerZoomSnap(c.asked), c.snapped) << c.asked;
}

// The mapping arithmetic on its own: truncation toward zero, the centred
// (negative) scroll position, and the visible rectangle's margins.
TEST(ViewerMapping, MapsBothWaysAndWidensTheVisibleRect) {
  // The image is 200 x 100 at zoom 2. A scroll position of -10 means that the image begins 10
  // pixels below the client's top edge.
  ImageViewMapping m{200, 100, 2.0, POINT{30, -10}};
  // Truncation follows the added half, so 20.5 becomes 20 and 10.5 becomes 10.
  POINT p = m.ClientToImage(10, 30, false, 0.5);
  EXPECT_EQ(p.x, 20);  // (10 + 30) / 2 + 0.5
  EXPECT_EQ(p.y, 10);  // (30 - 10) / 2 + 0.5
  // The way back is zoom times the point minus the scroll position: 2 * 20 - 30 = 10 and 2 * 10 +
  // 10 = 30.
  POINT c = m.ImageToClient(20, 10);
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.y, 30);
  RECT v = m.VisibleImageRect(RECT{0, 0, 100, 60}, false);
  // (15 - 1, -5 - 1, 65 + 1, 25 + 1), then to tens above zoom 1.
  EXPECT_EQ(v.left, 10);
  EXPECT_EQ(v.top, 0);  // -6 - (-6 rem 10) = 0
  // The far edges drop their remainder and gain ten: 66 - 6 + 10 = 70 and 26 - 6 + 10 = 30.
  EXPECT_EQ(v.right, 70);
  EXPECT_EQ(v.bottom, 30);
  // At zoom 2 a 400 pixel client reaches past this 50 x 40 image. With true the edges are held to
  // its last column and row, 49 and 39, which the rectangle includes.
  RECT clamped = ImageViewMapping{50, 40, 2.0, POINT{0, 0}}.VisibleImageRect(RECT{0, 0, 400, 400}, true);
  EXPECT_EQ(clamped.right, 49);
  EXPECT_EQ(clamped.bottom, 39);
  // One is added to the included edges before scaling, so (49 + 1) * 2 = 100 and (39 + 1) * 2 =
  // 80.
  RECT inclusive = ImageViewMapping{50, 40, 2.0, POINT{0, 0}}.InclusiveImageRectToClient(clamped);
  EXPECT_EQ(inclusive.right, 100);  // the last column ends at the image's right edge
  EXPECT_EQ(inclusive.bottom, 80);
}

// The viewer's own stretch: averages when reducing, the nearest pixel when
// enlarging, the given table in place of the palette, nothing outside clip.
TEST(ViewerStretch, AveragesWhenReducingAndRepeatsWhenEnlarging) {
  // The first row holds 0, 10, 20, 30 and the second 100, 101, 102, 103.
  auto grey = MakeGreyImage(4, 2, [](int x, int y) { return static_cast<BYTE>(y == 0 ? x * 10 : 100 + x); });
  // The canvas is 8 x 4 pixels of four bytes, hence 32 bytes a row in the calls below. The filler
  // shows which pixels were left alone.
  std::vector<uint32_t> canvas(8 * 4, 0xDEADBEEF);
  auto bits = reinterpret_cast<BYTE*>(canvas.data());
  // 4 x 2 onto 2 x 1: each output pixel is the mean of a 2 x 2 block.
  ASSERT_TRUE(StretchImageToCanvas(*grey, RECT{0, 0, 3, 1}, RECT{0, 0, 2, 1}, RECT{0, 0, 8, 4}, bits, 32, SIZE{8, 4}));
  EXPECT_EQ(canvas[0], 0x353535u) << "(0 + 10 + 100 + 101) / 4 rounds to 53";
  EXPECT_EQ(canvas[2], 0xDEADBEEFu) << "nothing beyond the target";
  // Enlarged 2x: every source pixel becomes a 2 x 2 block.
  std::fill(canvas.begin(), canvas.end(), 0u);
  // The source rectangle includes its right and bottom edges, so 0 to 3 and 0 to 1 mean 4 x 2
  // pixels. Target and clip leave theirs out, so this clip ends before row 3.
  ASSERT_TRUE(StretchImageToCanvas(*grey, RECT{0, 0, 3, 1}, RECT{0, 0, 8, 4}, RECT{0, 0, 8, 3}, bits, 32, SIZE{8, 4}));
  EXPECT_EQ(canvas[3], 0x0A0A0Au);  // x 3 -> source 1
  EXPECT_EQ(canvas[2 * 8 + 7], 0x676767u) << "row 2, last column: source (3, 1) = 103";
  EXPECT_EQ(canvas[3 * 8 + 0], 0u) << "row 3 lies outside the clip";
  RGBQUAD red[256];
  // RGBQUAD stores blue, green, red in that order, so the level goes into red.
  for (int i = 0; i < 256; ++i) red[i] = RGBQUAD{0, 0, BYTE(i), 0};
  // With included edges, a source whose left equals its right and top equals its bottom is one
  // pixel, here (3, 1).
  ASSERT_TRUE(
      StretchImageToCanvas(*grey, RECT{3, 1, 3, 1}, RECT{0, 0, 1, 1}, RECT{0, 0, 8, 4}, bits, 32, SIZE{8, 4}, red));
  EXPECT_EQ(canvas[0], 0x670000u) << "the table's colour of level 103";
  // Colours are averaged channel by channel: 24-bit, and 8-bit through its table.
  auto colour = MakeCoordinateImage(4, 2);
  ASSERT_TRUE(StretchImageToCanvas(*colour, RECT{2, 0, 3, 1}, RECT{0, 0, 1, 1}, RECT{0, 0, 8, 4}, bits, 32, SIZE{8, 4}));
  // The block holds four pixels and half of that is added before dividing: red (2 + 3 + 2 + 3 + 2)
  // / 4 = 3, green (0 + 0 + 1 + 1 + 2) / 4 = 1.
  EXPECT_EQ(canvas[0], 0x030100u) << "red (2 + 3) / 2 rounds to 3, green (0 + 1) / 2 to 1";
  ASSERT_TRUE(
      StretchImageToCanvas(*grey, RECT{0, 0, 3, 1}, RECT{0, 0, 1, 1}, RECT{0, 0, 8, 4}, bits, 32, SIZE{8, 4}, red));
  EXPECT_EQ(canvas[0], 0x3A0000u) << "(0 + 10 + 20 + 30 + 100 + 101 + 102 + 103) / 8 rounds to 58";
}

// The stretch against the rule written out pixel by pixel: destination d of
// an axis of count pixels covers source pixels floor(d n / count) to
// floor((d + 1) n / count) - 1, at least one; reduced, each channel is the
// rounded mean (sum + covered / 2) / covered, enlarged the first covered
// pixel; nothing outside the clip and the canvas changes.
struct StretchCase {
  const char* name;
  int width, height;  // of the image
  // The source includes its right and bottom edges, so 0 to 299 is 300 columns; target and clip
  // exclude theirs.
  RECT source, target, clip;
};

// Gives a source pixel as the canvas stores it, with red in bits 16 to 23, green below it and blue
// lowest. Rows of 24-bit images store blue first and ignore the table. Other images must have one
// byte per pixel, an index into the given table or, without one, into the image's palette.
uint32_t SourceWord(const CKIPImage& image, int x, int y, const RGBQUAD* table) {
  const BYTE* row = image.GetRow(static_cast<UINT>(y));
  if (image.GetBitsPerPixel() == 24) return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
  const RGBQUAD q = (table ? table : image.GetPalette())[row[x]];
  return (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

// Works out one canvas pixel from the rule, with no thought for speed. The point must lie inside
// the target; the caller checks that.
uint32_t ReferencePixel(const CKIPImage& image, const StretchCase& c, int x, int y, const RGBQUAD* table) {
  const int n[2] = {c.source.right - c.source.left + 1, c.source.bottom - c.source.top + 1};
  const int count[2] = {c.target.right - c.target.left, c.target.bottom - c.target.top};
  const int d[2] = {x - c.target.left, y - c.target.top};
  const int origin[2] = {c.source.left, c.source.top};
  int from[2], to[2];
  for (int axis = 0; axis < 2; ++axis) {
    // With 300 columns onto 230, column 3 starts at 900 / 230 = 3 and ends before 1200 / 230 = 5,
    // so it covers columns 3 and 4. Column 0 covers just column 0.
    const int64_t s = int64_t{d[axis]} * n[axis] / count[axis];
    // When enlarging, start and end often fall on the same pixel, as in 0 and 40 / 148 = 0; the
    // maximum with s + 1 then keeps one pixel covered.
    const int64_t e = std::max<int64_t>(int64_t{d[axis] + 1} * n[axis] / count[axis], s + 1);
    from[axis] = origin[axis] + static_cast<int>(std::min<int64_t>(s, n[axis] - 1));
    to[axis] = origin[axis] + static_cast<int>(std::min<int64_t>(e, n[axis]));
  }
  // The nearest pixel is taken when neither axis is reduced. If one axis is reduced, the mean is
  // used for both, and the enlarged axis then adds a single column or row to it.
  if (count[0] >= n[0] && count[1] >= n[1]) return SourceWord(image, from[0], from[1], table);
  uint64_t sums[3] = {0, 0, 0};
  for (int sy = from[1]; sy < to[1]; ++sy) {
    for (int sx = from[0]; sx < to[0]; ++sx) {
      const uint32_t w = SourceWord(image, sx, sy, table);
      // Channel 0 is the lowest byte, blue. The three are summed apart so that none can carry into
      // its neighbour.
      for (int k = 0; k < 3; ++k) sums[k] += (w >> (8 * k)) & 0xFF;
    }
  }
  const uint64_t covered = uint64_t(to[0] - from[0]) * uint64_t(to[1] - from[1]);
  uint32_t word = 0;
  for (int k = 0; k < 3; ++k) word |= static_cast<uint32_t>((sums[k] + covered / 2) / covered) << (8 * k);
  return word;
}

// Gives repeatable noise. Unsigned products wrap around by definition, so the values are the same
// on every run. With no smooth pattern between neighbours, a stretch that is off by one row or
// column is likely to show. The salt makes the grey and the colour image differ.
BYTE Scatter(int x, int y, int salt) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ static_cast<uint32_t>(salt) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return static_cast<BYTE>(h >> 24);
}

TEST(ViewerStretch, EveryPixelFollowsTheRule) {
  // The canvas is 160 x 120, and some targets start left of or above it or end beyond it, which
  // makes the clipping visible. In the case of 300 rows a pixel, one covered column of level 255
  // already sums to 76500, more than 16 bits can hold.
  const StretchCase cases[] = {
      {"fit-like reduction by 2.44", 300, 250, {0, 0, 299, 249}, {10, 2, 133, 104}, {0, 0, 160, 120}},
      {"reduction of a part, clipped", 300, 250, {37, 11, 251, 240}, {-3, -1, 150, 118}, {5, 7, 141, 96}},
      {"reduction by 1.3 and 7", 300, 250, {0, 0, 299, 249}, {0, 0, 230, 35}, {0, 0, 160, 120}},
      {"wider, shorter", 60, 250, {0, 0, 59, 249}, {0, 0, 150, 40}, {0, 0, 160, 120}},
      {"columns by 1, rows reduced", 120, 250, {0, 0, 119, 249}, {20, 0, 140, 100}, {0, 0, 160, 120}},
      {"one column and row", 300, 250, {0, 0, 299, 249}, {4, 4, 5, 5}, {0, 0, 160, 120}},
      {"300 rows a pixel", 40, 900, {0, 0, 39, 899}, {0, 0, 13, 3}, {0, 0, 160, 120}},
      {"enlarged 3.7 times", 60, 40, {3, 2, 42, 31}, {-5, -4, 143, 107}, {0, 0, 160, 120}},
      {"1:1 beyond the canvas", 300, 250, {20, 30, 181, 152}, {-1, -1, 161, 122}, {0, 0, 160, 120}},
  };
  RGBQUAD warm[256];
  // Blue falls, green rises at half speed and red at full speed, so swapped channels would give a
  // different colour.
  for (int i = 0; i < 256; ++i) warm[i] = RGBQUAD{BYTE(255 - i), BYTE(i / 2), BYTE(i), 0};
  // A pixel from the reference has a zero top byte, so it cannot be mistaken for this filler.
  constexpr uint32_t kUntouched = 0xDEADBEEF;
  for (const StretchCase& c : cases) {
    auto grey = MakeGreyImage(c.width, c.height, [](int x, int y) { return Scatter(x, y, 0); });
    auto colour = std::make_unique<CKIPImage>();
    ASSERT_TRUE(colour->Create("colour", c.width, c.height, 96, 96, 24));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < 3 * c.width; ++x) colour->GetRow(y)[x] = Scatter(x, y, 1);
    const struct {
      const char* kind;
      const CKIPImage* image;
      const RGBQUAD* table;
    } forms[] = {{"grey", grey.get(), nullptr}, {"grey through a colour table", grey.get(), warm}, {"24-bit", colour.get(), nullptr}};
    for (const auto& form : forms) {
      // A fresh canvas for each form keeps the pixels of one stretch from hiding errors in the
      // next.
      std::vector<uint32_t> canvas(160 * 120, kUntouched);
      ASSERT_TRUE(StretchImageToCanvas(*form.image, c.source, c.target, c.clip, reinterpret_cast<BYTE*>(canvas.data()),
                                       160 * 4, SIZE{160, 120}, form.table))
          << c.name << ", " << form.kind;
      int wrong = 0;
      // Gives up on a form after three wrong pixels, since a broken stretch could otherwise report
      // up to 19200.
      for (int y = 0; y < 120 && wrong < 3; ++y) {
        for (int x = 0; x < 160 && wrong < 3; ++x) {
          const POINT p{x, y};
          // PtInRect leaves out the right and bottom edges, as target and clip do. Pixels outside
          // either one are compared with the filler, so a stray write fails too.
          const bool inside = PtInRect(&c.target, p) && PtInRect(&c.clip, p);
          const uint32_t expected = inside ? ReferencePixel(*form.image, c, x, y, form.table) : kUntouched;
          if (canvas[y * 160 + x] == expected) continue;
          ++wrong;
          ADD_FAILURE() << c.name << ", " << form.kind << ": (" << x << ", " << y << ") is " << std::hex
                        << canvas[y * 160 + x] << ", not " << expected;
        }
      }
    }
  }
}

class ViewerView : public ::testing::Test {
protected:
  void Open(int width, int height) { ASSERT_TRUE(m_host.Open(width, height)); }
  CKIPImageViewerControl& V() { return m_host.viewer; }
  // The last argument false leaves the image with the fixture, which must keep it while the viewer
  // shows it.
  void Show(std::unique_ptr<CKIPImage> image) {
    m_image = std::move(image);
    V().SetImage(m_image.get(), nullptr, true, false);
  }
  Picture Screen() { return CaptureClient(V().m_hWnd); }

  ViewerHost m_host;
  std::unique_ptr<CKIPImage> m_image;
};

TEST_F(ViewerView, SetZoomSnapsOnlyWhenAskedAndKeepsItsLimits) {
  Open(400, 300);
  V().SetZoom(2.0, true);
  EXPECT_EQ(V().GetZoom(), 1.0) << "nothing happens without an image";
  Show(MakeCoordinateImage(100, 100));
  // Snapped values end at the ladder's 0.0625 and 16, free ones at 0.05 and 30.
  struct Case {
    double asked;
    bool snap;
    double zoom;
  } cases[] = {{1.0, true, 1.0},   {1.01, true, 1.06787109375}, {13.0, true, 16.0},
               {0.01, true, 0.0625}, {0.01, false, 0.05},        {50.0, false, 30.0}};
  for (const Case& c : cases) {
    V().SetZoom(c.asked, c.snap);
    EXPECT_EQ(V().GetZoom(), c.zoom) << c.asked;
  }
  PumpPending();
  // Six zoom changes were asked for and accepted above, and at least one notification is expected
  // for each.
  EXPECT_GE(m_host.CountOf(CKIPImageViewerControl::kNotifyViewChanged), 6);
}

TEST_F(ViewerView, SmallImageIsCentredAndFits) {
  Open(400, 300);
  Show(MakeCoordinateImage(100, 100));
  // The free space is shared equally: (400 - 100) / 2 = 150 and (300 - 100) / 2 = 100.
  POINT origin = V().GetScrollOrigin();
  EXPECT_EQ(origin.x, 150);
  EXPECT_EQ(origin.y, 100);
  EXPECT_TRUE(V().UpdateScrollSizes());
  Picture picture = Screen();
  EXPECT_TRUE(PixelNear(picture, {150 + 40, 100 + 7}, CoordinateColour(40, 7), 2));
  EXPECT_TRUE(PixelNear(picture, {20, 20}, RGB(0, 0, 0), 2)) << "the background is black";
  SaveScreen(V().m_hWnd, "centred");
}

TEST_F(ViewerView, ZoomToFitIfLargerKeepsSmallImagesAtActualSize) {
  Open(500, 500);
  Show(MakeCoordinateImage(300, 200));
  // Starting away from 1.0 shows that the call below really sets the zoom and does not just leave
  // it.
  V().SetZoom(3.0, false);
  V().ZoomToFitIfLarger();
  EXPECT_EQ(V().GetZoom(), 1.0);
  Show(MakeCoordinateImage(2000, 1000));
  V().ZoomToFitIfLarger();
  // The smaller ratio decides: 500 / 2000 = 0.25 across against 500 / 1000 = 0.5 down.
  EXPECT_EQ(V().GetZoom(), 0.25);
  V().ZoomToFit();
  EXPECT_EQ(V().GetZoom(), 0.25);
  V().ZoomActualSize();
  EXPECT_EQ(V().GetZoom(), 1.0);
}

TEST_F(ViewerView, ZoomCommandsClimbTheLadderToItsEnds) {
  Open(400, 300);
  Show(MakeCoordinateImage(200, 150));
  V().SendMessage(WM_COMMAND, CKIPImageViewerControl::kCommandZoomIn, 0);
  EXPECT_EQ(V().GetZoom(), 1.601806640625);
  V().SetZoom(1.0, true);
  V().SendMessage(WM_COMMAND, CKIPImageViewerControl::kCommandZoomOut, 0);
  // 1 / 1.5 is about 0.667, which goes up to the step 0.7119.
  EXPECT_EQ(V().GetZoom(), 0.7119140625);
  // Eight steps lead from 0.7119 to 16, and fourteen from there down to 0.0625. The commands
  // beyond those must leave the zoom at the end it has reached.
  for (int i = 0; i < 20; ++i) V().SendMessage(WM_COMMAND, CKIPImageViewerControl::kCommandZoomIn, 0);
  EXPECT_EQ(V().GetZoom(), 16.0);
  for (int i = 0; i < 30; ++i) V().SendMessage(WM_COMMAND, CKIPImageViewerControl::kCommandZoomOut, 0);
  EXPECT_EQ(V().GetZoom(), 0.0625);
}

// A pixel the user clicks with the colour picker is the image pixel the
// mapping names, at several zooms and scroll positions.
TEST_F(ViewerView, ClickedPixelIsTheMappedImagePixel) {
  Open(400, 300);
  Show(MakeCoordinateImage(600, 500));
  V().SetTool(CKIPImageViewerControl::kToolColorPicker, false);
  struct Case {
    double zoom;
    POINT scroll;
  } cases[] = {{1.0, {0, 0}},     {1.0, {137, 91}},      {2.4027099609375, {555, 403}},
               {0.7119140625, {13, 41}}, {4.0, {1001, 777}}, {0.474609375, {0, 0}}};
  const POINT clicks[] = {{3, 4}, {200, 150}, {397, 296}, {123, 251}};
  for (const Case& c : cases) {
    // Zoom comes before scrolling, because the range of valid scroll positions depends on the
    // zoom.
    V().SetZoom(c.zoom, false);
    V().ScrollToDevicePosition(c.scroll.x, c.scroll.y, false);
    UpdateWindow(V().m_hWnd);
    for (POINT click : clicks) {
      // The true holds the result to the image. At zoom 0.4746 the image covers about 285 x 237 of
      // the 400 x 300 window, so a click at (3, 4) lies on the background and still names an image
      // pixel.
      POINT expected = V().ClientToImagePoint(click.x, click.y, true, 0.5);
      // Drops the notes of zooming and scrolling, so that what is collected below comes from the
      // click.
      m_host.TakeNotes();
      ClickAt(V().m_hWnd, click);
      std::vector<COLORREF> picked;
      for (const ViewerNote& note : m_host.TakeNotes()) {
        if (note.code == CKIPImageViewerControl::kNotifyColorPicked) picked.push_back(static_cast<COLORREF>(note.lParam));
      }
      ASSERT_EQ(picked.size(), 2u) << "the press picks, the release ends the picking";
      EXPECT_EQ(picked[0], CoordinateColour(expected.x, expected.y))
          << "zoom " << c.zoom << " click " << click.x << "," << click.y;
      // This value is no colour, since the top byte of an RGB COLORREF is zero.
      EXPECT_EQ(picked[1], 0xFFFFFFFFu);
      // And back: a point on the image lands where it was clicked, within one zoomed pixel.
      RECT shown = V().GetImageClientRect();
      // A click on the background was moved to the image by the mapping and cannot lead back to
      // where it was made.
      if (!PtInRect(&shown, click)) continue;
      POINT back = V().ImageToClientPoint(expected.x, expected.y);
      // One image pixel covers about as many client pixels as the zoom, so at zoom 4 the way back
      // may miss by up to 5.
      EXPECT_LE(std::abs(back.x - click.x), static_cast<int>(c.zoom) + 1);
      EXPECT_LE(std::abs(back.y - click.y), static_cast<int>(c.zoom) + 1);
    }
  }
}

// What the screen shows is the mapping's pixel too, in the last row and
// column of the image as well.
TEST_F(ViewerView, LastRowAndColumnAreShown) {
  Open(400, 320);
  const COLORREF body = RGB(40, 40, 40), column = RGB(250, 0, 0), row = RGB(0, 0, 250);
  Show(MakeFramedImage(100, 80, body, column, row));
  // At zoom 4 the 100 x 80 image fills 400 x 320 exactly. The last column takes client columns 396
  // to 399 and the last row 316 to 319, while x 390 belongs to column 97.
  V().SetZoom(4.0, false);
  UpdateWindow(V().m_hWnd);
  Picture zoomed = Screen();
  SaveScreen(V().m_hWnd, "zoom4_last_row_column");
  EXPECT_TRUE(PixelNear(zoomed, {397, 100}, column, 12)) << "last column";
  EXPECT_TRUE(PixelNear(zoomed, {200, 317}, row, 12)) << "last row";
  EXPECT_TRUE(PixelNear(zoomed, {390, 100}, body, 12));

  // Fitted at a zoom that is no whole number (3.75): the last row ends at
  // the client's bottom edge, the last column at the centred image's right.
  Show(MakeFramedImage(100, 80, body, column, row));
  V().SetImage(m_image.get(), nullptr, true, false);
  // The host and the viewer inside it are both brought to 400 x 300 before fitting; 300 / 80 =
  // 3.75 is then smaller than 400 / 100 and decides.
  m_host.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  V().SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  V().ZoomToFit();
  EXPECT_EQ(V().GetZoom(), 3.75);
  UpdateWindow(V().m_hWnd);
  RECT shown = V().GetImageClientRect();
  EXPECT_EQ(shown.bottom, 300);
  Picture fitted = Screen();
  SaveScreen(V().m_hWnd, "fit_last_row_column");
  // A zoomed column is 3.75 pixels wide, so 2 pixels inside the edge is still the last one.
  EXPECT_TRUE(PixelNear(fitted, {shown.right - 2, 100}, column, 12)) << "last column";
  EXPECT_TRUE(PixelNear(fitted, {200, shown.bottom - 2}, row, 12)) << "last row";
  EXPECT_TRUE(PixelNear(fitted, {shown.right + 2, 100}, RGB(0, 0, 0), 4)) << "nothing beyond it";
}

// The copy of what is shown carries one pixel of margin and, above 1:1,
// the widening to tens.
TEST_F(ViewerView, CopyVisibleImageTakesTheShownPartWithItsMargin) {
  Open(400, 300);
  Show(MakeCoordinateImage(1000, 800));
  RECT client;
  // The client size is read instead of assumed, and read again after the zoom, because scroll bars
  // can take some of the 400 x 300.
  GetClientRect(V().m_hWnd, &client);
  // The caller owns the copy, so it goes straight into a unique_ptr.
  std::unique_ptr<CKIPImage> plain(V().CopyVisibleImage());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetWidth(), static_cast<UINT>(client.right + 2));  // 0 .. right + 1
  EXPECT_EQ(plain->GetHeight(), static_cast<UINT>(client.bottom + 2));
  EXPECT_EQ(plain->GetRow(0)[0], GetBValue(CoordinateColour(0, 0)));
  V().SetZoom(2.0, false);
  GetClientRect(V().m_hWnd, &client);
  std::unique_ptr<CKIPImage> zoomed(V().CopyVisibleImage());
  ASSERT_NE(zoomed, nullptr);
  // Follows the mapping's widening of the far edge. With a client 383 wide, 383 / 2 + 1 = 192 goes
  // to 200, and counting column 0 makes the copy 201 wide.
  auto widened = [](int edge) { return edge - edge % 10 + 10; };
  EXPECT_EQ(zoomed->GetWidth(), static_cast<UINT>(widened(client.right / 2 + 1) + 1));
  EXPECT_EQ(zoomed->GetHeight(), static_cast<UINT>(widened(client.bottom / 2 + 1) + 1));
}

TEST_F(ViewerView, AutoFitFollowsTheWindowsSize) {
  Open(400, 300);
  V().SetAutoFitMode(true);
  Show(MakeCoordinateImage(800, 400));
  V().SetWindowPos(nullptr, 0, 0, 200, 300, SWP_NOMOVE | SWP_NOZORDER);
  // The width decides: 200 / 800 = 0.25 is less than 300 / 400.
  EXPECT_EQ(V().GetZoom(), 0.25);
  V().SetZoom(0.2, true);
  EXPECT_EQ(V().GetZoom(), 0.2) << "no ladder in auto-fit mode";
}

TEST_F(ViewerView, ImageDrawnBottomToTopIsShownUpright) {
  Open(200, 200);
  // Row 0 is black, but drawn from the bottom up it belongs at the lower end, so the window shows
  // white above black. In the 200 x 200 client the image covers rows 50 to 149, and the two points
  // lie about ten pixels inside it.
  auto image = MakeGreyImage(100, 100, [](int, int y) { return static_cast<BYTE>(y < 50 ? 0 : 255); });
  image->SetDrawFlipped(true);
  CKIPImage* given = image.get();
  V().SetImage(given, nullptr, true, false);
  EXPECT_NE(V().GetImage(), given) << "shown from an upright copy";
  UpdateWindow(V().m_hWnd);
  Picture picture = Screen();
  EXPECT_TRUE(PixelNear(picture, {100, 60}, RGB(255, 255, 255), 4)) << "what was drawn at the top is at the top";
  EXPECT_TRUE(PixelNear(picture, {100, 140}, RGB(0, 0, 0), 4));

  // With ownership the given image goes at once: only the copy is kept.
  bool gone = false;
  // The watched image sets gone when it is destroyed, which shows that the viewer does not wait
  // for the next image to let go of it.
  auto watched = std::make_unique<WatchedImage>(&gone);
  ASSERT_TRUE(watched->Create("w", 20, 20, 96, 96, 24));
  watched->SetDrawFlipped(true);
  V().SetImage(watched.release(), nullptr, true, true);
  EXPECT_TRUE(gone);
  EXPECT_NE(V().GetImage(), nullptr);
  V().SetImage(image.release(), nullptr, true, true);
}

TEST_F(ViewerView, EmptyViewerShowsABlackCrossOnItsBackground) {
  Open(300, 200);
  // A white background makes the black cross visible.
  V().m_background.SetColor(RGB(255, 255, 255));
  V().Invalidate(TRUE);
  UpdateWindow(V().m_hWnd);
  Picture picture = Screen();
  SaveScreen(V().m_hWnd, "empty");
  EXPECT_TRUE(PixelNear(picture, {150, 100}, RGB(0, 0, 0), 30)) << "the diagonals cross in the middle";
  // At y 20 the diagonals pass x 30 and x 270, far from this point.
  EXPECT_TRUE(PixelNear(picture, {150, 20}, RGB(255, 255, 255), 4));
}

TEST_F(ViewerView, OverlayTextsAreDrawnOverTheImageAndNoRedrawHoldsThePaint) {
  Open(400, 300);
  // The image is black throughout, so yellow pixels can come from the texts alone.
  Show(MakeGreyImage(400, 300, [](int, int) { return static_cast<BYTE>(0); }));
  V().SetOverlay(true, RGB(255, 255, 0), "Tooth 11");
  V().SetOverlayText2("12.5 mm");
  V().SetOverlayText3("R");
  UpdateWindow(V().m_hWnd);
  Picture picture = Screen();
  SaveScreen(V().m_hWnd, "overlay");
  // Looks for a single yellowish pixel in a region instead of exact places, because the shape and
  // smoothing of the letters depend on the system's fonts.
  auto yellowIn = [&](int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (ColorNear(picture.At(x, y), RGB(255, 255, 0), 40)) return true;
    return false;
  };
  EXPECT_TRUE(yellowIn(0, 0, 150, 50)) << "top left";
  EXPECT_TRUE(yellowIn(0, 250, 150, 300)) << "bottom left";
  EXPECT_TRUE(yellowIn(300, 0, 400, 50)) << "top right";
  EXPECT_FALSE(yellowIn(150, 100, 250, 200)) << "the middle stays the image";

  V().SetNoRedraw(true);
  // The paint above has emptied the update region, so anything found in it now would come from
  // this zoom. Letting go of the hold must then ask for the repaint that was kept back.
  V().SetZoom(2.0, false);
  EXPECT_FALSE(GetUpdateRect(V().m_hWnd, nullptr, FALSE)) << "nothing invalidated while held";
  V().SetNoRedraw(false);
  EXPECT_TRUE(GetUpdateRect(V().m_hWnd, nullptr, FALSE));
}

TEST_F(ViewerView, ClearImageEmptiesAndResets) {
  Open(300, 200);
  Show(MakeCoordinateImage(600, 400));
  // Zoom and tool are moved away from their defaults first, otherwise the reset could not be seen.
  V().SetZoom(2.0, false);
  V().SetTool(CKIPImageViewerControl::kToolLine, false);
  PumpPending();
  m_host.TakeNotes();
  V().ClearImage();
  EXPECT_EQ(V().GetImage(), nullptr);
  EXPECT_EQ(V().GetZoom(), 1.0);
  EXPECT_TRUE(V().IsTool(CKIPImageViewerControl::kToolPan));
  PumpPending();
  EXPECT_EQ(m_host.CountOf(CKIPImageViewerControl::kNotifyToolChanged), 1);
  EXPECT_EQ(m_host.CountOf(CKIPImageViewerControl::kNotifyViewChanged), 1);
  // The viewer no longer shows this image, so there is nothing to clear and the answer is false.
  EXPECT_FALSE(V().ClearImageIfCurrent(m_image.get()));
}

TEST_F(ViewerView, ScrollsByBarsAndWheel) {
  Open(400, 300);
  // Fixes the lines per notch so that the distance below does not depend on the user's mouse
  // settings; the last line of the test lifts this again.
  SetMouseScrollLines(3);
  Show(MakeCoordinateImage(1200, 900));
  PumpPending();
  m_host.TakeNotes();
  POINT before = V().GetDeviceScrollPosition();
  // The page is 900 / 10 = 90 pixels. A line is a tenth of a page, 1200 / 100 = 12 across and 9
  // down, so three lines of the wheel make 27.
  V().SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  POINT paged = V().GetDeviceScrollPosition();
  EXPECT_EQ(paged.y - before.y, 90) << "a page is a tenth of the total";
  V().SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(V().GetDeviceScrollPosition().x - before.x, 12) << "a line is a tenth of a page";
  Wheel(V().m_hWnd, {200, 150}, -1);
  EXPECT_EQ(V().GetDeviceScrollPosition().y - paged.y, 27) << "three lines a notch";
  PumpPending();
  EXPECT_GE(m_host.CountOf(CKIPImageViewerControl::kNotifyViewChanged), 3) << "every scroll tells the owner";
  UpdateWindow(V().m_hWnd);
  POINT s = V().GetDeviceScrollPosition();
  EXPECT_TRUE(PixelNear(Screen(), {100, 100}, CoordinateColour(100 + s.x, 100 + s.y), 2));
  ForgetMouseScrollLines();
}

// The host's loop hands navigation keys to the owner when one is named;
// without one they reach the window.
TEST_F(ViewerView, NavigationKeysGoToTheOwner) {
  Open(400, 300);
  Show(MakeCoordinateImage(1200, 900));
  m_host.TakeNotes();
  // The keys are posted, not sent, because only queued messages pass through the host's loop,
  // where the viewer can catch them before they are dispatched.
  PostMessageA(V().m_hWnd, WM_KEYDOWN, VK_NEXT, 1);
  PostMessageA(V().m_hWnd, WM_KEYUP, VK_NEXT, 0xC0000001);
  PostMessageA(V().m_hWnd, WM_KEYDOWN, 'A', 1);
  PumpLikeHost();
  std::vector<ViewerNote> notes = m_host.TakeNotes();
  int keys = 0;
  for (const ViewerNote& note : notes) {
    if (note.code == CKIPImageViewerControl::kNotifyNavigationKey) {
      ++keys;
      EXPECT_EQ(note.lParam, VK_NEXT);
    }
  }
  EXPECT_EQ(keys, 1) << "the key down only, the letter is no navigation key";

  V().SetNotifyTarget(nullptr, 0);
  // Calls the filter directly with a navigation key; false leaves the key to the window.
  MSG msg{V().m_hWnd, WM_KEYDOWN, VK_LEFT, 1, 0, {0, 0}};
  EXPECT_FALSE(V().PreTranslateMessage(&msg)) << "not consumed without a target";
}

}  // namespace
