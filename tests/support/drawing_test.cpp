/*
 * Draws outlines, frames and the striped selection frame in real windows and checks the captured
 * pixels. A test hands DrawingWindow a painter, captures the client area and compares pixels with
 * the expected colours. Checks on the state of the DC sit inside the painter, because they need
 * the DC that was drawn on. For the selection frame, ShowsFore models the pattern and
 * FrameMismatch compares the whole outline with it; the last test lets a timer advance the phase
 * instead of calling it directly.
 */
#include <gtest/gtest.h>

#include "DrawingWindow.h"
#include "support/DrawingPrimitives.h"
#include "support/KSPSelectionFrameBrush.h"
#include "support/KSPTimer.h"
#include "uikit/UiKit.h"

namespace {

using uikit::CaptureClient;
using uikit::ColorNear;
using uikit::Picture;
using uikit::SaveScreen;

// Clear of the corner where most windows of other tests appear.
constexpr int kLeft = 700;
constexpr int kTop = 60;

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 160, 0);

// One pass of the band. The line at row 80 lies clear of the rectangle, whose last row is 69, so
// the two shapes do not invert each other's pixels.
void DrawBand(CDC& dc) {
  DrawInvertedRectangle(&dc, 10, 10, 100, 70);
  DrawInvertedLine(&dc, 0, 80, 120, 80);
}

TEST(InvertedDrawing, OutlinesInvertAndASecondPassRestores) {
  // The left half stays white and the right half is blue, so the top edge and the line each cross
  // two colours.
  auto background = [](CDC& dc) { dc.FillSolidRect(60, 0, 60, 90, kBlue); };
  DrawingWindow window(kLeft, kTop, 120, 90, background);
  const Picture before = CaptureClient(window.m_hWnd);

  window.SetPainter([&](CDC& dc) {
    background(dc);
    // Shows that the null brush was not selected to begin with; otherwise the check after the
    // drawing would prove nothing.
    EXPECT_NE(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH));
    dc.SetROP2(R2_COPYPEN);
    DrawInvertedRectangle(&dc, 10, 10, 100, 70);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(NULL_BRUSH)) << "the null brush stays selected";
    DrawInvertedLine(&dc, 0, 80, 120, 80);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  });
  const Picture once = CaptureClient(window.m_hWnd);
  // Inversion flips each colour bit: white becomes black, and blue (0, 0, 255) becomes (255, 255,
  // 0).
  EXPECT_TRUE(ColorNear(once.At(30, 10), kBlack)) << "white under the top edge turns black";
  EXPECT_TRUE(ColorNear(once.At(80, 10), RGB(255, 255, 0))) << "blue turns yellow";
  EXPECT_TRUE(ColorNear(once.At(10, 40), kBlack));
  EXPECT_TRUE(ColorNear(once.At(99, 40), RGB(255, 255, 0))) << "the right edge is drawn at right - 1";
  EXPECT_TRUE(ColorNear(once.At(30, 40), kWhite)) << "the inside is left alone";
  EXPECT_TRUE(ColorNear(once.At(100, 40), kBlue)) << "nothing past the rectangle";
  EXPECT_TRUE(ColorNear(once.At(20, 80), kBlack));
  EXPECT_TRUE(ColorNear(once.At(20, 79), kWhite));
  SaveScreen(window.m_hWnd, "band_drawn");

  // The background is painted anew and both passes run in the same paint, so the picture can be
  // compared with the first one bit for bit, without the tolerance of ColorNear.
  window.SetPainter([&](CDC& dc) {
    background(dc);
    DrawBand(dc);
    DrawBand(dc);
  });
  const Picture twice = CaptureClient(window.m_hWnd);
  EXPECT_TRUE(twice.pixels == before.pixels) << "drawing the band again erases it";
  SaveScreen(window.m_hWnd, "band_erased");
  // Without a DC the calls only have to return.
  DrawInvertedRectangle(nullptr, 0, 0, 10, 10);
  DrawInvertedLine(nullptr, 0, 0, 10, 10);
}

TEST(PenRectangle, DotsAlternatePenAndBackgroundAndTheDCIsRestored) {
  DrawingWindow window(kLeft, kTop, 100, 80, [](CDC& dc) {
    // Values other than a fresh DC's white and OPAQUE, so that a DC left changed, or reset to its
    // defaults, would be noticed.
    dc.SetBkColor(kBlue);
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ penBefore = GetCurrentObject(dc, OBJ_PEN);
    DrawPenRectangle(&dc, 10, 10, 90, 60, kRed, kGreen, 1);
    EXPECT_EQ(GetBkColor(dc), kBlue);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), penBefore);
  });
  const Picture pixels = CaptureClient(window.m_hWnd);
  // Sides 0 to 3 are top, right, bottom and left. The range 12 to 57 keeps clear of the corners on
  // all four. Unlike the inverted rectangle, this one is drawn at right and bottom themselves,
  // column 90 and row 60.
  for (int side = 0; side < 4; ++side) {
    int red = 0, green = 0, other = 0;
    for (int i = 12; i < 58; ++i) {
      const POINT p = side == 0 ? POINT{i, 10} : side == 1 ? POINT{90, i} : side == 2 ? POINT{i, 60} : POINT{10, i};
      const COLORREF c = pixels.At(p.x, p.y);
      (ColorNear(c, kRed) ? red : ColorNear(c, kGreen) ? green : other)++;
    }
    // Asks only for plenty of both colours, which leaves the length of the dots open; with 46
    // pixels a side, none may be anything else.
    EXPECT_GT(red, 10) << "side " << side;
    EXPECT_GT(green, 10) << "gaps are opaque in the background colour, side " << side;
    EXPECT_EQ(other, 0) << "side " << side;
  }
  EXPECT_TRUE(ColorNear(pixels.At(50, 30), kWhite));
  EXPECT_TRUE(ColorNear(pixels.At(50, 9), kWhite));
  EXPECT_TRUE(ColorNear(pixels.At(91, 30), kWhite));
  SaveScreen(window.m_hWnd, "pen_rectangle");
  DrawPenRectangle(nullptr, 0, 0, 1, 1, kRed, kGreen, 1);
}

TEST(ThickFrame, DrawsThicknessPlusOneRings) {
  struct Case {
    int thickness;
    int rings;
  };
  // Thickness 3 fills columns 10 to 13 on the left and 66 to 69 on the right, and column 14 is
  // white again. Thickness -1 draws no ring, so the white check then falls on column 10, the edge
  // itself.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}, Case{-1, 0}}) {
    DrawingWindow window(kLeft, kTop, 80, 60,
                         [c](CDC& dc) { DrawThickFrame(&dc, RECT{10, 10, 70, 50}, kRed, c.thickness); });
    const Picture pixels = CaptureClient(window.m_hWnd);
    for (int depth = 0; depth < c.rings; ++depth) {
      EXPECT_TRUE(ColorNear(pixels.At(10 + depth, 30), kRed)) << c.thickness << " left ring " << depth;
      EXPECT_TRUE(ColorNear(pixels.At(69 - depth, 30), kRed)) << c.thickness << " right ring " << depth;
      EXPECT_TRUE(ColorNear(pixels.At(40, 10 + depth), kRed)) << c.thickness << " top ring " << depth;
      EXPECT_TRUE(ColorNear(pixels.At(40, 49 - depth), kRed)) << c.thickness << " bottom ring " << depth;
    }
    EXPECT_TRUE(ColorNear(pixels.At(10 + c.rings, 30), kWhite)) << c.thickness;
    EXPECT_TRUE(ColorNear(pixels.At(9, 30), kWhite)) << c.thickness;
    EXPECT_TRUE(ColorNear(pixels.At(40, 50), kWhite)) << c.thickness;
    if (c.thickness == 3) SaveScreen(window.m_hWnd, "thick_frame");
  }
  DrawThickFrame(nullptr, RECT{0, 0, 5, 5}, kRed, 1);
}

// The frame's pattern: rows 0x0F, 0x1E, ... shifted down by the phase; a 0
// bit shows the fore colour.
bool ShowsFore(int x, int y, int phase) {
  static const BYTE rows[8] = {0x0F, 0x1E, 0x3C, 0x78, 0xF0, 0xE1, 0xC3, 0x87};
  // The second remainder keeps the index in 0 to 7 when y is less than the phase: y 2 with phase 5
  // gives -3, then 5.
  const BYTE row = rows[((y - phase) % 8 + 8) % 8];
  // The highest bit is the leftmost pixel. The pattern is counted from the window's corner, not
  // the frame's, so moving a frame changes which of its pixels are fore.
  return (row & (0x80 >> (x % 8))) == 0;
}

// Every pixel of the one-pixel frame of r as the pattern gives it; the first
// that differs, or an empty text.
std::string FrameMismatch(const Picture& pixels, RECT r, int phase, COLORREF fore, COLORREF back) {
  auto check = [&](int x, int y) -> std::string {
    const COLORREF want = ShowsFore(x, y, phase) ? fore : back;
    if (ColorNear(pixels.At(x, y), want)) return "";
    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") phase " + std::to_string(phase);
  };
  // Right and bottom are exclusive: for {8, 8, 92, 62} the far edges are column 91 and row 61. The
  // corners are checked twice, once with the rows and once with the columns.
  for (int x = r.left; x < r.right; ++x) {
    for (int y : {int(r.top), int(r.bottom - 1)}) {
      std::string wrong = check(x, y);
      if (!wrong.empty()) return wrong;
    }
  }
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x : {int(r.left), int(r.right - 1)}) {
      std::string wrong = check(x, y);
      if (!wrong.empty()) return wrong;
    }
  }
  return "";
}

TEST(SelectionFrame, StripesFollowThePhaseAndTheColoursAreRestored) {
  const RECT area{8, 8, 92, 62};
  CKSPSelectionFrameBrush brush;
  ASSERT_TRUE(brush.HasBrush());
  EXPECT_EQ(brush.GetPhase(), 0);
  DrawingWindow window(kLeft, kTop, 100, 70);
  for (int phase = 0; phase < 8; ++phase) {
    ASSERT_EQ(brush.GetPhase(), phase);
    window.SetPainter([&](CDC& dc) {
      // Neither colour belongs to the brush, whose frame must come out black and white all the
      // same and leave both as they were.
      dc.SetTextColor(kGreen);
      dc.SetBkColor(kBlue);
      brush.DrawFrame(&dc, area);
      EXPECT_EQ(GetTextColor(dc), kGreen);
      EXPECT_EQ(GetBkColor(dc), kBlue);
    });
    const Picture pixels = CaptureClient(window.m_hWnd);
    EXPECT_EQ(FrameMismatch(pixels, area, phase, kBlack, kWhite), "");
    EXPECT_TRUE(ColorNear(pixels.At(50, 30), kWhite)) << "only the frame is drawn";
    if (phase == 0) SaveScreen(window.m_hWnd, "selection_frame_phase0");
    if (phase == 3) SaveScreen(window.m_hWnd, "selection_frame_phase3");
    brush.AdvancePhase();
  }
  EXPECT_EQ(brush.GetPhase(), 0) << "the phase wraps after eight steps";
}

TEST(SelectionFrame, DrawsNothingOnceDestroyedAndCanBeMadeAgain) {
  const RECT area{10, 10, 70, 50};
  CKSPSelectionFrameBrush brush;
  // Moves the phase to 1, so that the 0 after Destroy shows a reset.
  brush.AdvancePhase();
  brush.Destroy();
  EXPECT_FALSE(brush.HasBrush());
  EXPECT_EQ(brush.GetPhase(), 0);
  // The painter holds the brush by reference, so this same window shows the new brush after Create
  // and Repaint.
  DrawingWindow window(kLeft, kTop, 80, 60, [&](CDC& dc) { brush.DrawFrame(&dc, area); });
  const Picture blank = CaptureClient(window.m_hWnd);
  for (int x = 10; x < 70; ++x) ASSERT_TRUE(ColorNear(blank.At(x, 10), kWhite)) << x;
  brush.DrawFrame(nullptr, area);

  brush.Create(kRed, kBlue);
  ASSERT_TRUE(brush.HasBrush());
  window.Repaint();
  EXPECT_EQ(FrameMismatch(CaptureClient(window.m_hWnd), area, 0, kRed, kBlue), "");
  SaveScreen(window.m_hWnd, "selection_frame_recreated");
}

// Steps the frame on its timer as the image viewer does.
class MarchingFrameWindow : public DrawingWindow {
public:
  explicit MarchingFrameWindow(RECT area) : DrawingWindow(kLeft, kTop, 100, 70), m_area(area) {
    SetPainter([this](CDC& dc) { m_brush.DrawFrame(&dc, m_area); });
    // The interval is read here, once. A SelectionFrameIntervalScope therefore has to be in place
    // before the window is constructed.
    m_timer.Start(m_hWnd, SelectionFrameStepInterval());
  }
  void OnTimer(UINT_PTR id) override {
    if (!m_timer.IsTimerId(id)) return DrawingWindow::OnTimer(id);
    m_brush.AdvancePhase();
    ++m_steps;
    // Draws straight to the client area without invalidating it. This works because a step paints
    // the whole frame in both colours, leaving nothing of the previous phase.
    CClientDC dc(this);
    m_brush.DrawFrame(&dc, m_area);
    if (m_steps == m_stopAfter) m_timer.Stop();
  }

  RECT m_area;
  CKSPSelectionFrameBrush m_brush;
  CKSPTimer m_timer;
  int m_steps = 0;
  int m_stopAfter = 3;
};

TEST(SelectionFrame, MarchesOnTheOwnersTimer) {
  EXPECT_EQ(SelectionFrameStepInterval(), 100u);
  {
    SelectionFrameIntervalScope fast(5);
    MarchingFrameWindow window(RECT{8, 8, 92, 62});
    ASSERT_TRUE(window.m_timer.IsRunning());
    // The handler stops the timer in the same call that counts the third step, so the count and
    // the phase cannot run past 3 before the checks below. A repaint during the capture would draw
    // phase 3 as well.
    ASSERT_TRUE(uikit::WaitUntil([&] { return window.m_steps == 3; }, "three steps of the frame"));
    EXPECT_FALSE(window.m_timer.IsRunning());
    EXPECT_EQ(window.m_brush.GetPhase(), 3);
    EXPECT_EQ(FrameMismatch(CaptureClient(window.m_hWnd), window.m_area, 3, kBlack, kWhite), "");
    SaveScreen(window.m_hWnd, "selection_frame_marched");
  }
  EXPECT_EQ(SelectionFrameStepInterval(), 100u) << "the interval comes back with the scope";
}

}  // namespace
