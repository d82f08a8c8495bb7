/*
 * Checks how fonts are made from sizes in tenths of a point, how they are shrunk until a text
 * fits, and how text is measured and drawn. A size starts as tenths in a LOGFONTA, becomes a pixel
 * height for a device and then a CFont, which the tests read back. Most tests need only a memory
 * DC; two open a window, to measure with its own DC and to look at drawn text. Where glyph widths
 * matter, the expected values are built from extents measured during the test, not from constants.
 */
#include <gtest/gtest.h>

#include <string>

#include "DrawingWindow.h"
#include "support/DrawingPrimitives.h"
#include "support/KSPFonts.h"
#include "support/TextMeasuring.h"
#include "uikit/UiKit.h"

namespace {

const char kFace[] = "Arial";
const char kSentence[] = "The quick brown fox jumps over the lazy dog near the riverbank";

// A memory DC of the screen, 96 dots per inch under the test session.
class ScreenDC : public CDC {
public:
  // The one-pixel bitmap a new memory DC starts with is enough, since this DC is only measured
  // with and not drawn on.
  ScreenDC() { CreateCompatibleDC(nullptr); }
};

// Asks GDI for the description, so the checks see the font that was really made and not the
// structure it was made from.
LOGFONTA FontDescription(const CFont& font) {
  LOGFONTA description{};
  font.GetLogFont(&description);
  return description;
}

TEST(FontHeight, TenthsOfAPointBecomeAHeightForTheDevice) {
  ScreenDC dc;
  // The heights in the table hold only at 96 dots per inch, so another resolution stops the test
  // here.
  ASSERT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
  struct Case {
    LONG tenths;
    LONG height;
  };
  // The height is tenths * 96 / 720 with the fraction dropped: 95 gives 12.67 and so 12. It is
  // negative because GDI reads a negative height as the character height without internal leading.
  for (const Case c : {Case{120, -16}, Case{240, -32}, Case{80, -10}, Case{95, -12}, Case{0, 0}}) {
    LOGFONTA font{};
    // The size travels in lfWidth until it is converted. It has to be 0 afterwards, or GDI would
    // take the tenths as a character width and stretch the font.
    font.lfWidth = c.tenths;
    LogFontPointsToHeight(&font, &dc);
    EXPECT_EQ(font.lfHeight, c.height) << c.tenths;
    EXPECT_EQ(font.lfWidth, 0) << c.tenths;

    LOGFONTA screen{};
    screen.lfWidth = c.tenths;
    screen.lfHeight = 7;  // replaced whatever it held
    LogFontPointsToScreenHeight(&screen);
    EXPECT_EQ(screen.lfHeight, c.height) << c.tenths;
    EXPECT_EQ(screen.lfWidth, 0);
  }
  LOGFONTA untouched{};
  untouched.lfWidth = 120;
  LogFontPointsToHeight(&untouched, nullptr);
  EXPECT_EQ(untouched.lfWidth, 120) << "nothing without a DC";
  EXPECT_EQ(untouched.lfHeight, 0);
}

TEST(PointSizeFont, DescribesTheFaceSizeAndStyleAsked) {
  // 30 tenths is the least this function accepts; 30 * 96 / 720 gives the height of 4 below.
  EXPECT_EQ(CreateFontFromPointSize(kFace, 29, false, false, 0), nullptr);
  std::unique_ptr<CFont> smallest = CreateFontFromPointSize(kFace, 30, false, false, 0);
  ASSERT_NE(smallest, nullptr);
  EXPECT_EQ(FontDescription(*smallest).lfHeight, -4);

  // Longer than lfFaceName, which has 32 places including the terminator, so the name must be cut
  // and still be terminated.
  const std::string longFace(40, 'F');
  std::unique_ptr<CFont> font = CreateFontFromPointSize(longFace.c_str(), 120, true, true, CLEARTYPE_QUALITY);
  ASSERT_NE(font, nullptr);
  const LOGFONTA d = FontDescription(*font);
  EXPECT_EQ(d.lfHeight, -16);
  EXPECT_EQ(d.lfWidth, 0);
  EXPECT_EQ(d.lfWeight, 800);
  EXPECT_EQ(d.lfItalic, 1);
  EXPECT_EQ(d.lfUnderline, 0);
  EXPECT_EQ(d.lfStrikeOut, 0);
  EXPECT_EQ(d.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(d.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(d.lfPitchAndFamily, 4);
  EXPECT_EQ(std::string(d.lfFaceName), std::string(31, 'F')) << "at most 31 characters of face";

  std::unique_ptr<CFont> plain = CreateFontFromPointSize(kFace, 100, false, false, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(FontDescription(*plain).lfWeight, 400);
  EXPECT_EQ(FontDescription(*plain).lfItalic, 0);
  EXPECT_EQ(CreateFontFromLogFont(nullptr), nullptr);
}

// Whether the text, word-wrapped in the rectangle's width, fits it.
bool Fits(CDC& dc, CFont* font, RECT rect, const char* text) {
  // The width is compared too, because a single word wider than the rectangle cannot wrap and
  // makes the measured extent wider than asked.
  SIZE extent{};
  MeasureWrappedTextExtent(&extent, &dc, font, &rect, text, true);
  return extent.cx <= rect.right - rect.left && extent.cy <= rect.bottom - rect.top;
}

TEST(FittedFont, ShrinksOnePointAtATimeUntilTheTextFits) {
  ScreenDC dc;
  const RECT box{0, 0, 160, 40};
  uint32_t used = 0;
  std::unique_ptr<CFont> font = CreateFontToFitText(&dc, box, kSentence, 240, false, kFace, false, &used, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_LT(used, 240u);
  EXPECT_GE(used, 20u);
  // The search starts at 240 and goes down in steps of 10, so the remainder stays that of the
  // start size.
  EXPECT_EQ(used % 10, 0u) << "whole points below the start";
  EXPECT_EQ(FontDescription(*font).lfHeight, -static_cast<LONG>(used * 96 / 720));
  EXPECT_TRUE(Fits(dc, font.get(), box, kSentence));
  // Rebuilds the font one step larger, with the same face and style. That it does not fit shows
  // the search stopped at the first size that did, and not further down.
  LOGFONTA onePointMore = MakePointSizeLogFont(kFace, used + 10, false, false, 0);
  LogFontPointsToHeight(&onePointMore, &dc);
  std::unique_ptr<CFont> larger = CreateFontFromLogFont(&onePointMore);
  ASSERT_NE(larger, nullptr);
  EXPECT_FALSE(Fits(dc, larger.get(), box, kSentence)) << "one point more does not fit";

  used = 0;
  font = CreateFontToFitText(&dc, RECT{0, 0, 400, 200}, "Fits", 120, true, kFace, false, &used, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(used, 120u) << "a text that fits keeps the start size";
  EXPECT_EQ(FontDescription(*font).lfWeight, 800);
}

TEST(FittedFont, StopsAtTwoPointsAndTriesNothingBelowAStartUnderThree) {
  ScreenDC dc;
  // Too small for any size, so the search runs from 120 down to its floor of 20 tenths. That is
  // below the 30 which CreateFontFromPointSize asks for. The height is 20 * 96 / 720 = 2.67, cut
  // to 2.
  const RECT tiny{0, 0, 3, 2};
  uint32_t used = 0;
  std::unique_ptr<CFont> font = CreateFontToFitText(&dc, tiny, kSentence, 120, false, kFace, false, &used, 0);
  ASSERT_NE(font, nullptr) << "the last font tried comes back, fitting or not";
  EXPECT_EQ(used, 20u);
  EXPECT_EQ(FontDescription(*font).lfHeight, -2);

  // One step down from 25 would be 15, below the floor, so 25 is the only size tried: 25 * 96 /
  // 720 = 3.33, cut to 3.
  font = CreateFontToFitText(&dc, tiny, kSentence, 25, false, kFace, false, &used, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(used, 25u);
  EXPECT_EQ(FontDescription(*font).lfHeight, -3);
}

TEST(FittedFont, RefusesWhatCannotBeFitted) {
  ScreenDC dc;
  const RECT box{0, 0, 100, 40};
  // A value no call would produce here; it must still be there after all the refusals, which may
  // not write the size.
  uint32_t used = 77;
  EXPECT_EQ(CreateFontToFitText(nullptr, box, "x", 120, false, kFace, false, &used, 0), nullptr);
  EXPECT_EQ(CreateFontToFitText(&dc, box, "", 120, false, kFace, false, &used, 0), nullptr);
  EXPECT_EQ(CreateFontToFitText(&dc, box, nullptr, 120, false, kFace, false, &used, 0), nullptr);
  EXPECT_EQ(CreateFontToFitText(&dc, RECT{5, 5, 5, 40}, "x", 120, false, kFace, false, &used, 0), nullptr);
  EXPECT_EQ(CreateFontToFitText(&dc, box, "x", 9, false, kFace, false, &used, 0), nullptr);
  EXPECT_EQ(used, 77u);
  // The lower limit of the start size is 10 tenths, one more than the refused 9. The pointer for
  // the used size may be null.
  EXPECT_NE(CreateFontToFitText(&dc, box, "x", 10, false, kFace, false, nullptr, 0), nullptr);
  EXPECT_EQ(CreateFontToFitTextFromFont(&dc, box, "x", nullptr, 120, &used), nullptr);
  EXPECT_EQ(CreateFontToFitTextFromLogFont(&dc, box, "x", nullptr, 120, &used), nullptr);
}

TEST(FittedFont, FromAFontKeepsItsFaceAndWeight) {
  ScreenDC dc;
  std::unique_ptr<CFont> source = CreateFontFromPointSize("Courier New", 200, true, true, 0);
  ASSERT_NE(source, nullptr);
  uint32_t used = 0;
  // The source font has 200 tenths but the search starts from the 100 passed in, so only the face,
  // weight and slant come from the source.
  std::unique_ptr<CFont> fitted =
      CreateFontToFitTextFromFont(&dc, RECT{0, 0, 120, 30}, kSentence, source.get(), 100, &used);
  ASSERT_NE(fitted, nullptr);
  const LOGFONTA d = FontDescription(*fitted);
  EXPECT_STREQ(d.lfFaceName, "Courier New");
  EXPECT_EQ(d.lfWeight, 800);
  EXPECT_EQ(d.lfItalic, 1);
  EXPECT_EQ(d.lfHeight, -static_cast<LONG>(used * 96 / 720));
  EXPECT_LE(used, 100u);
}

// The single-line extent of the text at 24 pt, as FitFontPointSize measures it.
SIZE ExtentAt24Points(CDC& dc, const char* text) {
  LOGFONTA description = MakePointSizeLogFont(kFace, 240, false, false, 0);
  // Until this call the description still holds tenths of a point, so the font must not be made
  // before it.
  LogFontPointsToHeight(&description, &dc);
  std::unique_ptr<CFont> font = CreateFontFromLogFont(&description);
  SIZE extent{};
  MeasureTextExtent(&extent, &dc, font.get(), text);
  return extent;
}

TEST(FitPointSize, ScalesTheTwentyFourPointExtentToTheNarrowedRectangle) {
  ScreenDC dc;
  const char text[] = "Scanner ready for the next plate";
  const SIZE at24 = ExtentAt24Points(dc, text);
  // Halving an odd width rounds up, which adds 120 / width to the computed size. Above 240 pixels
  // that is less than half a tenth, so the result of exactly 120 below does not depend on the
  // text's width.
  ASSERT_GT(at24.cx, 240);
  // Half as wide as the text once 5 pixels come off each side, twice as high.
  const RECT target{0, 0, (at24.cx + 1) / 2 + 10, 2 * at24.cy};
  // The narrowed width allows 240 / 2 = 120 and the height 240 * 2 = 480; the smaller one counts
  // and is then held between minimum and maximum.
  EXPECT_EQ(FitFontPointSize(&dc, target, text, false, kFace, false, 0, 60, 400, false), 120u);
  EXPECT_EQ(FitFontPointSize(&dc, target, text, false, kFace, false, 0, 150, 400, false), 150u) << "minimum wins";
  EXPECT_EQ(FitFontPointSize(&dc, target, text, false, kFace, false, 0, 60, 100, false), 100u) << "maximum caps";

  // The other way round: the width alone would allow 480, while half the height allows no more
  // than 120.
  const RECT roomy{0, 0, 2 * at24.cx + 10, at24.cy / 2};
  EXPECT_EQ(FitFontPointSize(&dc, roomy, text, false, kFace, false, 0, 10, 400, false), 240u * (at24.cy / 2) / at24.cy)
      << "the height decides when it is the tighter";
  EXPECT_EQ(FitFontPointSize(&dc, RECT{0, 0, 8, 8}, text, false, kFace, false, 0, 30, 400, false), 30u)
      << "a rectangle of 10 pixels or less is not narrowed, and the minimum holds";

  EXPECT_EQ(FitFontPointSize(&dc, target, "", false, kFace, false, 0, 60, 400, false), 400u)
      << "a text without extent takes the maximum";
  // Without a DC the answer is 0, not the minimum or the maximum.
  EXPECT_EQ(FitFontPointSize(nullptr, target, text, false, kFace, false, 0, 60, 400, false), 0u);
}

TEST(Measuring, ExtentsAreWhatDrawTextLaysOut) {
  ScreenDC dc;
  std::unique_ptr<CFont> font = CreateFontFromPointSize(kFace, 120, false, false, 0);
  ASSERT_NE(font, nullptr);
  HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
  SIZE one{};
  MeasureTextExtent(&one, &dc, font.get(), "Exposure");
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before) << "the previous font is selected again";
  {
    CDCSelection selected(dc, *font);
    const CSize direct = dc.GetTextExtent("Exposure", 8);
    EXPECT_EQ(one.cx, direct.cx);
    EXPECT_EQ(one.cy, direct.cy);
  }
  EXPECT_EQ(MeasureTextWidth(&dc, font.get(), "Exposure"), one.cx);
  SIZE twoLines{};
  MeasureTextExtent(&twoLines, &dc, font.get(), "Exposure\nDone");
  EXPECT_EQ(twoLines.cy, 2 * one.cy) << "line breaks count, word breaks do not";
  // If the ampersand were taken as a shortcut prefix, it would underline the S and add no width,
  // and both widths would be equal.
  EXPECT_GT(MeasureTextWidth(&dc, font.get(), "&Save"), MeasureTextWidth(&dc, font.get(), "Save"))
      << "an ampersand is measured as a character";

  const RECT narrow{0, 0, 120, 10};
  SIZE wrapped{};
  MeasureWrappedTextExtent(&wrapped, &dc, font.get(), &narrow, kSentence, true);
  // The height must be a whole number of lines, which the remainder below checks against the
  // single line measured above.
  EXPECT_GE(wrapped.cy, 4 * one.cy);
  EXPECT_EQ(wrapped.cy % one.cy, 0);
  EXPECT_LE(wrapped.cx, 120);
  EXPECT_EQ(MeasureTextHeight(&dc, font.get(), &narrow, kSentence, true), wrapped.cy);
  EXPECT_EQ(MeasureTextHeight(&dc, font.get(), &narrow, kSentence, false), one.cy) << "single line";
  EXPECT_GT(MeasureTextWidth(&dc, font.get(), kSentence), 120);

  const RECT cell{0, 0, 120, 100};
  const int wrappedInCell = MeasureTextHeight(&dc, font.get(), &cell, kSentence, true);
  // The offsets are the room left in the 100-pixel cell: all of it puts the text at the bottom,
  // half of it in the middle.
  EXPECT_EQ(GetTextBottomOffset(&dc, font.get(), &cell, kSentence), 100 - wrappedInCell);
  EXPECT_EQ(GetTextCentreOffset(&dc, font.get(), &cell, kSentence), (100 - wrappedInCell) / 2);
  // The exact height still fits; one pixel less does not.
  EXPECT_TRUE(TextFitsRectHeight(&dc, RECT{0, 0, 120, wrappedInCell}, kSentence, font.get()));
  EXPECT_FALSE(TextFitsRectHeight(&dc, RECT{0, 0, 120, wrappedInCell - 1}, kSentence, font.get()));
  EXPECT_FALSE(TextFitsRectHeight(&dc, cell, kSentence, nullptr));
  EXPECT_FALSE(TextFitsRectHeight(nullptr, cell, kSentence, font.get()));
}

TEST(Measuring, NothingToMeasureGivesZero) {
  ScreenDC dc;
  const RECT cell{0, 0, 100, 50};
  // Starts at 5 so that the zeros show the function wrote them.
  SIZE size{5, 5};
  MeasureTextExtent(&size, nullptr, nullptr, "x");
  EXPECT_EQ(size.cx + size.cy, 0);
  size = SIZE{5, 5};
  MeasureWrappedTextExtent(&size, &dc, nullptr, &cell, "", true);
  EXPECT_EQ(size.cx + size.cy, 0);
  EXPECT_EQ(MeasureTextHeight(&dc, nullptr, &cell, nullptr, true), 0);
  // An empty text has height 0, so its bottom offset is the full cell height of 50. Without a DC
  // the result is 0 instead.
  EXPECT_EQ(GetTextBottomOffset(&dc, nullptr, &cell, ""), 50);
  EXPECT_EQ(GetTextBottomOffset(nullptr, nullptr, &cell, "x"), 0);
  size = SIZE{5, 5};
  // The cast selects the CWnd overload; a bare nullptr would suit the HWND one as well.
  MeasureWindowTextExtent(&size, static_cast<CWnd*>(nullptr), "x");
  EXPECT_EQ(size.cx + size.cy, 0);
}

TEST(Measuring, AWindowMeasuresWithItsOwnDC) {
  DrawingWindow window(700, 60, 200, 60);
  SIZE measured{};
  MeasureWindowTextExtent(&measured, &window, "W");
  CClientDC dc(&window);
  const CSize direct = dc.GetTextExtent("W", 1);
  EXPECT_EQ(measured.cx, direct.cx);
  EXPECT_EQ(measured.cy, direct.cy);
  EXPECT_GT(measured.cy, 0);
  // Kept because DestroyWindow clears m_hWnd, and the call below needs the handle of a window that
  // no longer exists.
  const HWND gone = window.m_hWnd;
  window.DestroyWindow();
  measured = SIZE{5, 5};
  MeasureWindowTextExtent(&measured, gone, "W");
  EXPECT_EQ(measured.cx + measured.cy, 0);
}

// The bounding box of the pixels that are not white inside the area.
RECT InkBounds(const uikit::Picture& pixels, RECT area) {
  // Starts inside out, so the first inked pixel sets all four edges. With no ink, left stays
  // greater than right, which the callers check for first.
  RECT ink{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (uikit::ColorNear(pixels.At(x, y), RGB(255, 255, 255), 40)) continue;
      ink.left = std::min<LONG>(ink.left, x);
      ink.top = std::min<LONG>(ink.top, y);
      ink.right = std::max<LONG>(ink.right, x + 1);
      ink.bottom = std::max<LONG>(ink.bottom, y + 1);
    }
  }
  return ink;
}

TEST(WrappedText, DrawsTheBlockCentredAsAsked) {
  // Without antialiasing the letters have no pale fringe that could fall within the tolerance for
  // white and shift the measured bounds.
  std::unique_ptr<CFont> font = CreateFontFromPointSize(kFace, 140, true, false, NONANTIALIASED_QUALITY);
  ASSERT_NE(font, nullptr);
  const RECT left{10, 10, 230, 150};
  const RECT right{250, 10, 470, 150};
  const char text[] = "Place the plate in the scanner";
  DrawingWindow window(700, 60, 480, 160, [&](CDC& dc) {
    dc.FillSolidRect(&left, RGB(255, 255, 255));
    HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    DrawWrappedTextInRect(&dc, font.get(), left, text, true, true);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);
    DrawWrappedTextInRect(&dc, font.get(), right, text, false, false);
    // Thickness 0 draws one ring, and the rectangle is one pixel larger on each side, so the ring
    // lies outside the area searched for ink.
    DrawThickFrame(&dc, RECT{left.left - 1, left.top - 1, left.right + 1, left.bottom + 1}, RGB(192, 192, 192), 0);
  });
  uikit::SaveScreen(window.m_hWnd, "wrapped_text");
  const uikit::Picture pixels = uikit::CaptureClient(window.m_hWnd);

  const RECT centred = InkBounds(pixels, left);
  ASSERT_LT(centred.left, centred.right) << "text was drawn";
  // The font is 140 * 96 / 720 = 18 pixels high, so the ink of a single line stays under 30.
  EXPECT_GT(centred.bottom - centred.top, 30) << "the text wraps to more than one line";
  // The ink's middle may miss the rectangle's, (120, 80), by a few pixels, because letters do not
  // fill their line evenly.
  EXPECT_NEAR((centred.left + centred.right) / 2, (left.left + left.right) / 2, 8);
  EXPECT_NEAR((centred.top + centred.bottom) / 2, (left.top + left.bottom) / 2, 6);

  const RECT corner = InkBounds(pixels, right);
  ASSERT_LT(corner.left, corner.right);
  EXPECT_LE(corner.left - right.left, 3) << "uncentred text starts at the left edge";
  EXPECT_LE(corner.top - right.top, 6) << "and at the top";
  EXPECT_EQ(corner.bottom - corner.top, centred.bottom - centred.top) << "the same lines either way";
}

}  // namespace
