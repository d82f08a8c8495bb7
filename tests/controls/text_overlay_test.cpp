/*
 * Paints overlay texts onto a white child window and judges them by where the coloured pixels
 * land. The window fills itself white and lets the overlay draw on top, a forced repaint is
 * captured as a picture, and the box around its non-white pixels is compared with the margins. The
 * texts and the colour are set directly on the overlay between paints, so each check has to paint
 * again before it measures. The last test also covers resetting the overlay and drawing without a
 * usable window.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "InMemoryDialog.h"
#include "controls/KCTRLPTextOverlay.h"
#include "framework/CDC.h"
#include "support/NamedWindowClass.h"
#include "uikit/UiKit.h"

namespace {

using namespace uikit;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0xC0, 0x00, 0x00);
constexpr int kWidth = 300;
constexpr int kHeight = 160;

// A white window that draws the overlay over itself.
struct Canvas : CWnd {
  void OnPaint() override {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    paint.FillSolidRect(&client, kWhite);
    overlay.Draw(this, &paint);
  }
  // Returning TRUE says the background is dealt with; OnPaint fills the whole client area itself.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  CKCTRLPTextOverlay overlay;
};

// The dialog has to be open before the canvas is created as its child. The canvas has no border
// style, so its client area is exactly 300 by 160 and picture coordinates can be compared with
// kWidth and kHeight.
struct OverlayWindow {
  OverlayWindow() : dialogTemplate("Text overlay", 220, 120) {
    EXPECT_TRUE(dialog.Open(dialogTemplate, 760, 320));
    CString name = EnsureNamedWindowClass("TextOverlayCanvas", 0);
    EXPECT_TRUE(canvas.Create(name, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + kWidth, 10 + kHeight), &dialog, 1));
    canvas.overlay.m_textColor = kInk;
  }
  Picture Paint() {
    canvas.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return CaptureClient(canvas);
  }
  DialogTemplate dialogTemplate;
  TestDialog dialog;
  Canvas canvas;
};

// The box around every pixel that is not white; empty when there is none.
CRect InkBox(const Picture& picture) {
  // The box starts inside out, so the first ink pixel sets all four sides. Right and bottom are
  // exclusive: a lone pixel at (10, 12) gives (10, 12, 11, 13). Without ink the box stays inside
  // out, counts as empty and is replaced by zeros.
  CRect box(picture.width, picture.height, 0, 0);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) != kWhite) {
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
  return box.IsRectEmpty() ? CRect() : box;
}

TEST(TextOverlay, EachTextSitsAtItsPlaceInsideTheMargins) {
  OverlayWindow window;
  enum Side { kStart, kMiddle, kEnd };
  struct Case {
    int place;
    Side across, down;
  };
  const Case cases[] = {
      {CKCTRLPTextOverlay::kTopLeft, kStart, kStart},      {CKCTRLPTextOverlay::kTopRight, kEnd, kStart},
      {CKCTRLPTextOverlay::kTopCentre, kMiddle, kStart},   {CKCTRLPTextOverlay::kBottomLeft, kStart, kEnd},
      {CKCTRLPTextOverlay::kBottomRight, kEnd, kEnd},      {CKCTRLPTextOverlay::kBottomCentre, kMiddle, kEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "place " << c.place);
    window.canvas.overlay.Reset();
    // Reset also puts the text colour back to 0, so the ink colour has to be set again for each
    // case.
    window.canvas.overlay.m_textColor = kInk;
    window.canvas.overlay.m_texts[c.place] = "Rex 12";
    const CRect ink = InkBox(window.Paint());
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, kWidth - 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, kHeight - 10);
    if (c.across == kStart) EXPECT_LE(ink.left, 12);
    if (c.across == kEnd) EXPECT_GE(ink.right, kWidth - 12);
    if (c.across == kMiddle) EXPECT_NEAR(ink.CenterPoint().x, kWidth / 2, 3);
    // The vertical limit is looser than the 2 pixels allowed across, because a line of text has
    // blank space above and below its letters.
    if (c.down == kStart) EXPECT_LE(ink.top, 16);
    if (c.down == kEnd) EXPECT_GE(ink.bottom, kHeight - 16) << "the block ends at the bottom margin";
  }
}

TEST(TextOverlay, ALongBottomRightTextWrapsAgainstTheLowerRightMargin) {
  OverlayWindow window;
  window.canvas.overlay.m_texts[CKCTRLPTextOverlay::kBottomRight] = "Bella, canine";
  // The short text is measured first to learn the height of one line in the font in use; the long
  // text is then judged against it.
  const CRect oneLine = InkBox(window.Paint());
  window.canvas.overlay.m_texts[CKCTRLPTextOverlay::kBottomRight] =
      "Bella, canine, 7 years; left mandibular premolars, lateral view";
  const CRect ink = InkBox(window.Paint());
  SaveScreen(window.dialog, "bottom_right");
  ASSERT_FALSE(ink.IsRectEmpty());
  EXPECT_GE(ink.bottom, kHeight - 16);
  EXPECT_LE(ink.bottom, kHeight - 10);
  EXPECT_GE(ink.right, kWidth - 12);
  EXPECT_LE(ink.right, kWidth - 10);
  EXPECT_GE(ink.left, 10) << "wrapped inside the margins";
  // One and a half lines is the threshold: with a line of 12 pixels the ink must be higher than 3
  // * 12 / 2 = 18.
  EXPECT_GT(ink.Height(), 3 * oneLine.Height() / 2) << "on more than one line";
  ASSERT_TRUE(window.canvas.overlay.m_font);
  LOGFONTA made{};
  ::GetObjectA(*window.canvas.overlay.m_font, sizeof made, &made);
  EXPECT_EQ(made.lfWeight, 800);
  // A negative lfHeight asks for a character height, a positive one for a cell height.
  EXPECT_LT(made.lfHeight, 0) << "the size in tenths became a height";
}

TEST(TextOverlay, AllSixAtOnceAndResetLeavesNothing) {
  OverlayWindow window;
  const char* texts[] = {"Tooth 36", "2026-12-26", "Bite-wing", "kVp 60", "Zoom 100%", "Rex"};
  // The array is indexed by place, so it needs an entry for each of the kPlaces places.
  for (int place = 0; place < CKCTRLPTextOverlay::kPlaces; ++place) window.canvas.overlay.m_texts[place] = texts[place];
  const CRect ink = InkBox(window.Paint());
  SaveScreen(window.dialog, "six_texts");
  EXPECT_LE(ink.left, 12);
  EXPECT_GE(ink.right, kWidth - 12);
  window.canvas.overlay.Reset();
  EXPECT_FALSE(window.canvas.overlay.m_font) << "the font is given up";
  EXPECT_EQ(window.canvas.overlay.m_textColor, COLORREF{0});
  EXPECT_TRUE(InkBox(window.Paint()).IsRectEmpty());

  CKCTRLPTextOverlay detached;
  detached.m_texts[0] = "Nothing";
  // Two ways of having nothing to draw on: no window and no device context at all, then a CWnd
  // without a handle together with a valid context. Neither may create the font.
  detached.Draw(nullptr, nullptr);
  CWnd noWindow;
  CClientDC dc(window.canvas);
  detached.Draw(&noWindow, &dc);
  EXPECT_FALSE(detached.m_font) << "nothing drawn, nothing made";
}

}  // namespace
