/*
 * Checks the bitmap functions and the effect interface on images small enough to write out by
 * hand. Make builds a bitmap from bytes, an effect or conversion runs on it, and Bytes reads the
 * result for comparison with a literal list. Rotations and flips give a new bitmap, while Invert
 * changes the one it is given. The effect interface is reached by querying the factory, and the
 * last test checks that this leaves the reference counts balanced.
 */
#include "KxTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kxtest;

namespace {

using Bitmap = Ref<Kx::IBitmap>;

// The two default resolutions differ so that a quarter turn that forgets to swap them is noticed.
Bitmap Make(uint32_t w, uint32_t h, uint32_t format, const std::vector<uint8_t>& bytes, double rx = 300,
            double ry = 150) {
  Bitmap b;
  EXPECT_EQ(Kx_CreateBitmapFromMemory(w, h, format, rx, ry, bytes.data(), 0, b.out()), S_OK) << ErrorText();
  return b;
}

// Reads the pixels as one block, which relies on rows following one another without padding. The
// caller gives the bytes per pixel to match the format.
std::vector<uint8_t> Bytes(const Bitmap& b, size_t bytesPerPixel = 1) {
  auto* p = static_cast<const uint8_t*>(b->GetPixels());
  return std::vector<uint8_t>(p, p + size_t{b->GetWidth()} * b->GetHeight() * bytesPerPixel);
}

// The factory holder is released on return, so the interface must keep what it needs alive by its
// own reference.
Ref<Kx::IEffectAPI> Effects() {
  Ref<Kx::IEffectFactory> factory;
  EXPECT_EQ(Kx_GetEffectFactory(factory.out()), S_OK);
  Ref<Kx::IEffectAPI> api;
  EXPECT_EQ(factory->QueryInterface(Kx::IID_IEffectAPI, reinterpret_cast<void**>(api.out())), S_OK);
  return api;
}

// 3 x 2:  1 2 3
//         4 5 6
const std::vector<uint8_t> kGrid = {1, 2, 3, 4, 5, 6};

TEST(Effects, QuarterTurnsFlipsAndTheirGeometry) {
  Ref<Kx::IEffectAPI> fx = Effects();
  ASSERT_TRUE(fx);
  Bitmap grid = Make(3, 2, Kx::PixelFormatGray8, kGrid);
  // A clockwise quarter turn makes the first row from the left column read upwards: 4, 1. Turning
  // by -270 degrees must give the same as 90.
  struct { int degrees; uint32_t w, h; std::vector<uint8_t> pixels; } turns[] = {
      {90, 2, 3, {4, 1, 5, 2, 6, 3}},   // clockwise
      {-270, 2, 3, {4, 1, 5, 2, 6, 3}},
      {180, 3, 2, {6, 5, 4, 3, 2, 1}},
      {270, 2, 3, {3, 6, 2, 5, 1, 4}},
      {0, 3, 2, {1, 2, 3, 4, 5, 6}},
  };
  for (auto& t : turns) {
    Bitmap turned;
    ASSERT_EQ(fx->Rotate(grid.get(), t.degrees, turned.out()), S_OK) << t.degrees;
    EXPECT_EQ(turned->GetWidth(), t.w);
    EXPECT_EQ(turned->GetHeight(), t.h);
    EXPECT_EQ(Bytes(turned), t.pixels) << t.degrees;
    // Width 2 picks out the quarter turns; the half turn and the zero turn keep their width of 3.
    if (t.w == 2) EXPECT_EQ(turned->GetResolutionX(), 150.0);  // resolutions turn too
  }
  Bitmap none;
  EXPECT_EQ(fx->Rotate(grid.get(), 45, none.out()), E_INVALIDARG);
  EXPECT_FALSE(none);

  Bitmap h, v;
  ASSERT_EQ(fx->FlipHorizontal(grid.get(), h.out()), S_OK);
  EXPECT_EQ(Bytes(h), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  ASSERT_EQ(fx->FlipVertical(grid.get(), v.out()), S_OK);
  EXPECT_EQ(Bytes(v), (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(Bytes(grid), kGrid);  // the source stays
}

TEST(Effects, TurnsMoveWholePixelsOfWideFormats) {
  Ref<Kx::IEffectAPI> fx = Effects();
  std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};  // two RGB pixels side by side
  Bitmap b = Make(2, 1, Kx::PixelFormatRgb24, rgb);
  Bitmap turned;
  // A turn that moved single bytes would split the pixels and make the image six rows high.
  ASSERT_EQ(fx->Rotate(b.get(), 90, turned.out()), S_OK);
  EXPECT_EQ(Bytes(turned, 3), rgb);  // one column: the same pixels top to bottom
}

TEST(Effects, InvertChangesTheBitmapInPlace) {
  Ref<Kx::IEffectAPI> fx = Effects();
  Bitmap grey = Make(3, 2, Kx::PixelFormatGray8, kGrid);
  // At full strength each value v becomes 255 - v, so 1 turns into 254. Strength 0 leaves the
  // pixels as they are, and 2 is refused.
  ASSERT_EQ(fx->Invert(grey.get(), 1.0f), S_OK);
  EXPECT_EQ(Bytes(grey), (std::vector<uint8_t>{254, 253, 252, 251, 250, 249}));
  ASSERT_EQ(fx->Invert(grey.get(), 0.0f), S_OK);
  EXPECT_EQ(Bytes(grey), (std::vector<uint8_t>{254, 253, 252, 251, 250, 249}));
  EXPECT_EQ(fx->Invert(grey.get(), 2.0f), E_INVALIDARG);

  // The colour path of the module: to three floats, invert, back to 8 bits.
  std::vector<uint8_t> rgb = {0, 17, 255, 128, 1, 254};
  Bitmap colour = Make(2, 1, Kx::PixelFormatRgb24, rgb);
  Bitmap floats;
  ASSERT_EQ(Kx_ConvertBitmap(colour.get(), Kx::PixelFormatRgbFloat, floats.out()), S_OK);
  ASSERT_EQ(fx->Invert(floats.get(), 1.0f), S_OK);
  Bitmap back;
  ASSERT_EQ(Kx_ConvertBitmap(floats.get(), Kx::PixelFormatRgb24, back.out()), S_OK);
  // Again 255 - v, so 17 gives 238 and 128 gives 127. The way back from floats has to round, since
  // a result just under 238 would otherwise become 237.
  EXPECT_EQ(Bytes(back, 3), (std::vector<uint8_t>{255, 238, 0, 127, 254, 1}));
}

TEST(Bitmaps, ConversionsBetweenFormats) {
  std::vector<uint8_t> bgr = {10, 20, 30};
  Bitmap b = Make(1, 1, Kx::PixelFormatBgr24, bgr);
  Bitmap rgb;
  ASSERT_EQ(Kx_ConvertBitmap(b.get(), Kx::PixelFormatRgb24, rgb.out()), S_OK);
  // The source stores blue first, so its bytes 10, 20, 30 come out in reverse.
  EXPECT_EQ(Bytes(rgb, 3), (std::vector<uint8_t>{30, 20, 10}));
  EXPECT_EQ(rgb->GetResolutionX(), 300.0);

  Bitmap grey = Make(3, 2, Kx::PixelFormatGray8, kGrid);
  Bitmap wide;
  ASSERT_EQ(Kx_ConvertBitmap(grey.get(), Kx::PixelFormatGray16, wide.out()), S_OK);
  uint16_t first;
  std::memcpy(&first, wide->GetPixels(), 2);
  // The factor is 65535 / 255 = 257, which takes white to full white; a shift by eight bits would
  // give 256 here and stop at 65280 for white.
  EXPECT_EQ(first, 257);  // full range to full range
  Bitmap narrow;
  ASSERT_EQ(Kx_ConvertBitmap(wide.get(), Kx::PixelFormatGray8, narrow.out()), S_OK);
  EXPECT_EQ(Bytes(narrow), kGrid);

  Bitmap white = Make(1, 1, Kx::PixelFormatRgb24, {255, 255, 255});
  Bitmap whiteGrey;
  ASSERT_EQ(Kx_ConvertBitmap(white.get(), Kx::PixelFormatGray8, whiteGrey.out()), S_OK);
  // The weights of the three colours must add up to one without a rounding loss, or white would
  // end at 254.
  EXPECT_EQ(Bytes(whiteGrey), (std::vector<uint8_t>{255}));
  Bitmap rgba;
  ASSERT_EQ(Kx_ConvertBitmap(white.get(), Kx::PixelFormatBgra32, rgba.out()), S_OK);
  // The source has no alpha, so the conversion fills it in as opaque.
  EXPECT_EQ(Bytes(rgba, 4), (std::vector<uint8_t>{255, 255, 255, 255}));

  Bitmap bad;
  EXPECT_EQ(Kx_ConvertBitmap(grey.get(), 0x12345, bad.out()), E_INVALIDARG);
  EXPECT_EQ(Kx_ConvertBitmap(nullptr, Kx::PixelFormatGray8, bad.out()), E_POINTER);
}

TEST(Bitmaps, CreationChecksItsArguments) {
  Bitmap b;
  // A width of zero is refused before a source is needed.
  EXPECT_EQ(Kx_CreateBitmapFromMemory(0, 5, Kx::PixelFormatGray8, 0, 0, nullptr, 0, b.out()), E_INVALIDARG);
  EXPECT_EQ(Kx_CreateBitmapFromMemory(5, 5, 0x11018, 0, 0, nullptr, 0, b.out()), E_INVALIDARG);
  // The pixel count, 4,294,836,225, just fits in 32 bits, but more than one byte per pixel takes
  // the size past them. It must be refused, not wrapped to a small buffer.
  EXPECT_EQ(Kx_CreateBitmapFromMemory(65535, 65535, Kx::PixelFormatRgbDouble, 0, 0, nullptr, 0, b.out()),
            E_INVALIDARG);
  std::vector<uint8_t> rows = {1, 2, 9, 3, 4, 9};  // rows of 2 in a stride of 3
  ASSERT_EQ(Kx_CreateBitmapFromMemory(2, 2, Kx::PixelFormatGray8, 96, 96, rows.data(), 3, b.out()), S_OK);
  // The 9 at the end of each row is padding and is left out, so the bitmap's rows are packed.
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2, 3, 4}));
  // A stride of 1 is shorter than a row of two pixels, so rows would overlap.
  EXPECT_EQ(Kx_CreateBitmapFromMemory(2, 2, Kx::PixelFormatGray8, 96, 96, rows.data(), 1, b.out()), E_INVALIDARG);
  // Without a source the bitmap is still made, with its pixels set to zero.
  ASSERT_EQ(Kx_CreateBitmapFromMemory(2, 2, Kx::PixelFormatGray8, 96, 96, nullptr, 0, b.out()), S_OK);
  EXPECT_EQ(Bytes(b), (std::vector<uint8_t>(4, 0)));
}

TEST(Bitmaps, FactoryAnswersTheEffectInterfaceAndKeepsCounts) {
  Ref<Kx::IEffectFactory> factory;
  ASSERT_EQ(Kx_GetEffectFactory(factory.out()), S_OK);
  Kx::IEffectAPI* api = nullptr;
  ASSERT_EQ(factory->QueryInterface(Kx::IID_IEffectAPI, reinterpret_cast<void**>(&api)), S_OK);
  void* other = nullptr;
  EXPECT_EQ(factory->QueryInterface(__uuidof(Kx::Dicom::IDataset), &other), E_NOINTERFACE);
  api->Release();
  factory->AddRef();
  // One reference from the factory holder, a second from AddRef, and this Release leaves one. Had
  // the queried interface kept its reference, the result would be 2.
  EXPECT_EQ(factory->Release(), 1u);  // the interface reference went back
}

}  // namespace
