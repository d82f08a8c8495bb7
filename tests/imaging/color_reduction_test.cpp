/*
 * Checks colour reduction, gradients, pixel depth conversions and screen capture. Reduction takes
 * two steps on one object: Reduce fills a colour table of up to 256 entries and leaves a colour
 * tree behind, then Map uses that tree to write table indices into an 8-bit image. The gradient
 * test takes one object through several renders and resizes, so its order of calls matters. The
 * capture test reads the real screen and takes some expected sizes from the system.
 */
#include <gtest/gtest.h>

#include <set>

#include "ImageFixtures.h"
#include "imaging/ColorTables.h"
#include "imaging/ImageConversions.h"
#include "imaging/KIPColorReduction.h"
#include "imaging/KIPGradientBitmap.h"
#include "support/ColorArithmetic.h"
#include "support/Translator.h"

namespace {

TEST(ColorReduction, FewColoursComeBackExactlyAndMapToTheirEntries) {
  CKIPImage image;
  image.CreateSized(6, 4, 24);
  const UINT colours[3] = {0x00FF0000, 0x0000FF00, 0x00102030};
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 6; ++x) image.SetPixelRGBValue(x, y, colours[(x + y) % 3]);
  CKIPColorReduction reduction(5);
  RGBQUAD table[256] = {};
  uint32_t count = 0;
  ASSERT_TRUE(reduction.Reduce(&image, table, &count, nullptr));
  ASSERT_EQ(count, 3u);
  // A set, because the order of the table entries is left open. The shifts pack each entry as
  // 0x00RRGGBB, like the values in colours.
  std::set<UINT> found;
  for (uint32_t i = 0; i < count; ++i) found.insert(UINT(table[i].rgbRed) << 16 | table[i].rgbGreen << 8 | table[i].rgbBlue);
  EXPECT_EQ(found, (std::set<UINT>{colours[0], colours[1], colours[2]}));
  CKIPImage mapped;
  mapped.CreateSized(6, 4, 8);
  ASSERT_TRUE(reduction.Map(&image, &mapped, nullptr));
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 6; ++x) {
      const RGBQUAD& q = table[mapped.GetRow(y)[x]];
      ASSERT_EQ(UINT(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue, colours[(x + y) % 3]);
    }
}

TEST(ColorReduction, ManyColoursEndWithAtMost256EntriesAndEveryPixelMapped) {
  ImagePtr image(new CKIPImage);
  image->CreateSized(64, 64, 24);
  // Red and green alone already differ from pixel to pixel, so the image has 4096 colours, far
  // more than a table can hold.
  for (UINT y = 0; y < 64; ++y)
    for (UINT x = 0; x < 64; ++x) image->SetPixelRGB(x, y, BYTE(x * 4), BYTE(y * 4), BYTE((x ^ y) * 4));
  for (uint32_t depth : {4u, 5u}) {
    CKIPColorReduction reduction(depth);
    RGBQUAD table[256] = {};
    uint32_t count = 0;
    ASSERT_TRUE(reduction.Reduce(image.get(), table, &count, nullptr));
    EXPECT_LE(count, 256u);
    EXPECT_GT(count, 16u);
    CKIPImage mapped;
    mapped.CreateSized(64, 64, 8);
    ASSERT_TRUE(reduction.Map(image.get(), &mapped, nullptr));
    // Rows of 64 bytes need no padding, so this loop over the whole buffer meets only pixels.
    for (UINT i = 0; i < mapped.GetImageSize(); ++i) ASSERT_LT(mapped.GetBits()[i], count);
  }
}

TEST(ColorReduction, RefusalsCarryTheirCodes) {
  CKIPColorReduction reduction(4);
  CKIPImage rgb;
  rgb.CreateSized(2, 2, 24);
  CKIPImage eight;
  eight.CreateSized(2, 2, 8);
  // Has to come before a successful Reduce on this object, since the missing tree is what makes
  // Map fail.
  EXPECT_FALSE(reduction.Map(&rgb, &eight, nullptr));
  EXPECT_EQ(GetLastErrorCode(), 0x20000009u);
  EXPECT_STREQ(GetLastErrorText(), "No color tree information available for color reduction");
  RGBQUAD table[256];
  uint32_t count = 0;
  EXPECT_FALSE(reduction.Reduce(&eight, table, &count, nullptr));
  EXPECT_STREQ(GetLastErrorText(), "Invalid image specified (8-bit image specified)");
  EXPECT_FALSE(reduction.Reduce(nullptr, table, &count, nullptr));
  EXPECT_EQ(GetLastErrorCode(), 1u);
}

TEST(Gradient, StylesBlendFromColourOne) {
  CKIPGradientBitmap gradient;
  ASSERT_TRUE(gradient.Render(4, 2, 1, RGB(0, 0, 0), RGB(200, 0, 0)));
  // Column x gets 200 * x / 4 = 50 * x of red. RawPixel has red in bits 16 to 23, whereas RGB()
  // puts it in the lowest byte.
  for (UINT x = 0; x < 4; ++x) EXPECT_EQ(RawPixel(*gradient.GetImage(), x, 1), (50u * x) << 16);
  ASSERT_TRUE(gradient.Render(3, 5, 2, RGB(0, 100, 0), RGB(0, 0, 0)));
  EXPECT_EQ(RawPixel(*gradient.GetImage(), 2, 0), 100u << 8);
  // The divisor is the height, not the height less one: row 4 of 5 gives 100 - 100 * 4 / 5 = 20,
  // so the last row stops short of colour 2.
  EXPECT_EQ(RawPixel(*gradient.GetImage(), 0, 4), 20u << 8);
  // One pixel: the radial and capsule divisors are 0, which gives colour 1.
  for (UINT style : {4u, 5u, 6u}) {
    ASSERT_TRUE(gradient.Render(1, 1, style, RGB(10, 20, 30), RGB(200, 200, 200)));
    EXPECT_EQ(RawPixel(*gradient.GetImage(), 0, 0), 0x000A141Eu) << style;
  }
  ASSERT_TRUE(gradient.Render(9, 9, 4, RGB(0, 0, 0), RGB(255, 255, 255)));
  EXPECT_EQ(RawPixel(*gradient.GetImage(), 4, 4), 0u) << "colour 1 at the centre";
  EXPECT_FALSE(gradient.SetSize(0, 10));
  EXPECT_EQ(gradient.GetWidth(), 9) << "the old image stays";
  EXPECT_TRUE(gradient.SetSizeFromRect(RECT{0, 0, 5, 6}));
  EXPECT_EQ(gradient.GetImage()->GetHeight(), 6u);
  // A size of 0 x 0 still gives an object with its style, but no image until SetSize succeeds.
  std::unique_ptr<CKIPGradientBitmap> empty(CreateGradientBitmap(0, 0, 3, 0, 0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetImage(), nullptr);
  EXPECT_EQ(empty->GetStyle(), 3u);
  EXPECT_TRUE(empty->SetSize(3, 3));
  std::unique_ptr<CKIPGradientBitmap> copy(gradient.Clone());
  EXPECT_EQ(PicturePixels(*copy->GetImage()), PicturePixels(*gradient.GetImage()));
}

TEST(Conversions, GreyAnd24BitCopiesOfPaletteImages) {
  ImagePtr source = MakePatternImage(7, 3, 8);
  ImagePtr rgb(ConvertTo24Bit(source.get(), nullptr));
  ASSERT_TRUE(rgb);
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 7; ++x) {
      UINT expected = 0;
      source->GetPixel(x, y, &expected);
      ASSERT_EQ(RawPixel(*rgb, x, y), expected);
    }
  ImagePtr grey(ConvertToGray8ByLuminance(rgb.get(), nullptr));
  ASSERT_TRUE(grey);
  EXPECT_TRUE(grey->IsGrayPalette());
  EXPECT_EQ(grey->GetRow(1)[3], PixelValueToGray(RawPixel(*rgb, 3, 1)));
  // One pixel without a palette entry is enough to make the whole conversion return null.
  source->SetIndex(2, 2, 200);
  EXPECT_EQ(ConvertTo24Bit(source.get(), nullptr), nullptr) << "index 200 has no entry among 16";
  std::unique_ptr<CPalette> palette(CreateDisplayPalette(source.get(), 4, nullptr));
  // The right answer depends on the machine: a palette is expected only if the display is no
  // deeper than 8 bits, and null otherwise.
  if (!IsDisplayDeeperThan8Bit()) {
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->GetEntryCount(), 16);
  } else {
    EXPECT_FALSE(palette);
  }
  EXPECT_EQ(CreatePaletteFromColorTable(nullptr, 4), nullptr);
}

}  // namespace

#include "imaging/ScreenCapture.h"

namespace {

TEST(ScreenCapture, AreasOfTheScreenBecomeTwentyFourBitImages) {
  // Right and bottom are exclusive: 25 - 5 = 20 columns and 15 - 5 = 10 rows.
  const RECT area{5, 5, 25, 15};
  ImagePtr image(CaptureScreenRect(&area));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 20u);
  EXPECT_EQ(image->GetHeight(), 10u);
  EXPECT_EQ(image->GetBitsPerPixel(), 24u);
  const RECT empty{5, 5, 5, 9};
  EXPECT_EQ(CaptureScreenRect(&empty), nullptr);
  // Past the right edge the area moves back onto the screen, keeping its size.
  const int right = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  // Six of the ten columns lie past the edge, so a clipped capture would be only 4 wide.
  const RECT beyond{right - 4, 0, right + 6, 8};
  ImagePtr moved(CaptureScreenRect(&beyond));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->GetWidth(), 10u);
  // A null window stands for the desktop, whose expected width is that of the primary screen, not
  // the whole virtual screen.
  ImagePtr desktop(CaptureWindowImage(nullptr));
  ASSERT_TRUE(desktop);
  EXPECT_EQ(desktop->GetWidth(), static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN)));
}

}  // namespace
