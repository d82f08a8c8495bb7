/*
 * Checks the CKIPImage class: memory layout, creation, palettes, resolutions, pixel access,
 * copying, drawing and loading from resources. Most tests build a small image, in memory or from
 * the pattern fixture, and compare single values or whole rows with numbers that can be worked out
 * by hand. Picture row 0 is the top, while memory row 0 is the bottom. When a palette is wanted,
 * it is set before the pixels are created, because the initial fill depends on it. Failures are
 * read back through the global last error code and text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageFixtures.h"
#include "support/Translator.h"

namespace {

TEST(Image, StrideAndPaddingFollowTheDepth) {
  struct Case {
    // Rows are rounded up to 4 bytes. 9 one-bit pixels need 2 bytes, so 2 are padding. 33 need 5
    // bytes, which makes a stride of 8 with 3 spare. 3 pixels of 24 bits need 9 of 12.
    UINT width, bits, stride, padding;
  } cases[] = {{9, 1, 4, 2}, {3, 24, 12, 3}, {4, 24, 12, 0}, {5, 8, 8, 3}, {32, 1, 4, 0}, {33, 1, 8, 3}};
  for (const Case& c : cases) {
    CKIPImage image;
    ASSERT_TRUE(image.CreateSized(c.width, 2, c.bits));
    EXPECT_EQ(image.GetStride(), c.stride) << c.width << "x" << c.bits;
    EXPECT_EQ(image.GetRowPadding(), c.padding) << c.width << "x" << c.bits;
    EXPECT_EQ(image.GetImageSize(), 2 * c.stride);
    EXPECT_TRUE(image.IsValid());
  }
}

TEST(Image, CreateRefusesBadDepthsAndSizesWithTheirTexts) {
  CKIPImage image;
  EXPECT_FALSE(image.Create("named", 4, 4, 1, 1, 16));
  EXPECT_EQ(GetLastErrorCode(), 0x20000000u);
  EXPECT_STREQ(GetLastErrorText(), "Invalid bits-per-pixel (16)");
  // A refused Create therefore still changes the object.
  EXPECT_EQ(image.GetName(), "named") << "the name is stored first";
  EXPECT_FALSE(image.CreateSized(0, 7, 8));
  // The text is width, x, height, so 0x7 is not a hexadecimal number.
  EXPECT_STREQ(GetLastErrorText(), "Invalid image dimensions (0x7)");
  // 70000 * 70000 * 3 is 14.7 billion bytes, which does not fit in 32 bits.
  EXPECT_FALSE(image.CreateSized(70000, 70000, 24));
  EXPECT_EQ(GetLastErrorCode(), 0x20000001u);
  EXPECT_FALSE(image.IsValid());
}

TEST(Image, NewPixelsAreWhiteOrTheIndexNearestWhite) {
  CKIPImage plain;
  plain.CreateSized(3, 2, 8);
  EXPECT_EQ(plain.GetBits()[0], 0xFF);
  CKIPImage paletted;
  PaletteArray palette = AllocatePalette(255);
  // The ramp ends at 127, so entry 17 with its 250 is clearly the nearest to white.
  for (int i = 0; i < 255; ++i) palette[i] = RGBQUAD{BYTE(i / 2), BYTE(i / 2), BYTE(i / 2), 0};
  palette[17] = RGBQUAD{250, 250, 250, 0};
  paletted.SetPalette(255, std::move(palette));
  paletted.CreateSized(3, 2, 8);
  // The loop covers the whole buffer, so the padding byte of each row must hold the index too.
  for (UINT i = 0; i < paletted.GetImageSize(); ++i) ASSERT_EQ(paletted.GetBits()[i], 17);
  CKIPImage bits;
  bits.CreateSized(9, 2, 1);
  EXPECT_EQ(bits.GetBit(8, 1), 1);
}

TEST(Image, ResolutionsConvertWithRounding) {
  CKIPImage image;
  image.CreateWithResolution(2, 2, 300, 72, 24);
  UINT x = 0, y = 0;
  image.GetPelsPerMeter(&x, &y);
  // An inch is 0.0254 m: 300 / 0.0254 = 11811.02, and 72 / 0.0254 = 2834.6, rounded up to 2835.
  EXPECT_EQ(x, 11811u);
  EXPECT_EQ(y, 2835u);
  image.SetResolutionFromPelsPerMeter(3780, 11811);
  // 3780 * 0.0254 = 96.01, rounded to 96.
  EXPECT_EQ(image.GetXResolution(), 96u);
  EXPECT_EQ(image.GetYResolution(), 300u);
  image.SetResolutionFromPelsPerMeter(0, 0);
  // Zero is raised to 1 in a conversion, and likewise when an image is created.
  EXPECT_EQ(image.GetXResolution(), 1u);
  CKIPImage zero;
  zero.CreateWithResolution(2, 2, 0, 0, 8);
  EXPECT_EQ(zero.GetYResolution(), 1u);
}

TEST(Image, NearestPaletteEntryPrefersTheLowerIndexOnTies) {
  CKIPImage image;
  PaletteArray palette = AllocatePalette(8);
  // RGBQUAD lists blue, green, red, so these filler entries are red 200, far from the colours
  // looked up below.
  for (int i = 0; i < 8; ++i) palette[i] = RGBQUAD{0, 0, 200, 0};
  palette[3] = RGBQUAD{0, 0, 10, 0};  // red 10
  palette[5] = RGBQUAD{0, 0, 30, 0};  // red 30
  image.SetPalette(8, std::move(palette));
  image.CreateSized(2, 2, 8);
  BYTE index = 0;
  // 0x00140000 is red 20, exactly 10 away from entry 3 (red 10) and entry 5 (red 30). The lower
  // index wins.
  EXPECT_TRUE(image.FindNearestPaletteIndex(0x00140000, &index));
  EXPECT_EQ(index, 3);
  COLORREF nearest = 0;
  EXPECT_TRUE(image.NearestPaletteColor(RGB(29, 0, 0), &nearest));
  EXPECT_EQ(nearest, RGB(30, 0, 0));
  CKIPImage rgb;
  rgb.CreateSized(2, 2, 24);
  // Without a palette the call returns false and hands back the colour asked for. The index lookup
  // also returns false and sets the index to 0.
  EXPECT_FALSE(rgb.NearestPaletteColor(RGB(1, 2, 3), &nearest));
  EXPECT_EQ(nearest, RGB(1, 2, 3));
  index = 9;
  EXPECT_FALSE(rgb.FindNearestPaletteIndexForColorRef(RGB(1, 2, 3), &index));
  EXPECT_EQ(index, 0);
  CKIPImage emptyPalette;
  // The array exists but its count is 0, so there is no entry to find.
  emptyPalette.SetPalette(0, AllocatePalette(1));
  emptyPalette.CreateSized(2, 2, 8);
  EXPECT_FALSE(emptyPalette.FindNearestPaletteIndex(0, &index));
}

TEST(Image, CheckedPixelReadsReportTheirCodes) {
  ImagePtr image = MakePatternImage(5, 4, 8);
  // SetIndex stores the value although the palette ends at 15, and the checked read reports it.
  image->SetIndex(2, 1, 20);
  UINT value = 0;
  EXPECT_FALSE(image->GetPixelChecked(2, 1, &value));
  EXPECT_EQ(GetLastErrorCode(), 0x2000000fu);
  EXPECT_STREQ(GetLastErrorText(), "Color index out of range (20 out of 16)");
  EXPECT_FALSE(image->GetPixelChecked(5, 0, &value));
  EXPECT_STREQ(GetLastErrorText(), "Image index out of range (5x0)");
  CKIPImage empty;
  EXPECT_FALSE(empty.GetPixelChecked(0, 0, &value));
  EXPECT_EQ(GetLastErrorCode(), 0x20000005u);
  EXPECT_TRUE(image->GetPixelChecked(0, 0, &value));
}

TEST(Image, PixelAccessorsUseTopDownRowsAndTheirPackings) {
  CKIPImage image;
  image.CreateSized(3, 2, 24);
  image.SetPixelRGBValue(0, 0, 0x00112233);
  // Memory row 1 is the top row; bytes blue, green, red.
  EXPECT_EQ(image.GetMemoryRow(1)[0], 0x33);
  EXPECT_EQ(image.GetMemoryRow(1)[2], 0x11);
  image.SetPixelColorRef(2, 1, RGB(0xAA, 0xBB, 0xCC));
  UINT value = 0;
  image.GetPixel(2, 1, &value);
  // A COLORREF keeps red in the low byte, while GetPixel gives red in bits 16 to 23, so the
  // channels must change places.
  EXPECT_EQ(value, 0x00AABBCCu);
  CKIPImage bits;
  bits.CreateSized(10, 2, 1);
  bits.SetBit(9, 0, 0);
  // Pixel 9 is the second bit from the left in byte 1. Clearing 0x40 in the white 0xFF leaves
  // 0xBF.
  EXPECT_EQ(bits.GetMemoryRow(1)[1], 0xBF);
  EXPECT_FALSE(bits.SetBitChecked(10, 0, 1));
}

TEST(Image, CloneCopyAndMoveCarryWhatTheySay) {
  ImagePtr source = MakePatternImage(5, 3, 8);
  source->SetDrawFlipped(true);
  source->SetSourceFormat(1);
  source->SetExtraWords(3, 4);
  source->SetExtraText("extra");
  ImagePtr clone(source->Clone(true));
  EXPECT_EQ(PicturePixels(*clone), PicturePixels(*source));
  EXPECT_TRUE(clone->GetDrawFlipped());
  EXPECT_EQ(clone->GetExtraWord1(), 3u);
  // The extra words go along with a clone, the extra text does not.
  EXPECT_EQ(clone->GetExtraText(), "");
  EXPECT_EQ(clone->GetName(), "pattern");
  ImagePtr blank(source->Clone(false));
  BYTE white = 0;
  source->FindNearestPaletteIndex(0x00FFFFFF, &white);
  // A clone without pixels has the palette and is filled with the index nearest white, like a new
  // image.
  EXPECT_EQ(blank->GetRow(0)[0], white);

  CKIPImage target;
  void* extra = std::malloc(8);
  source->SetExtraBuffer(extra, 8, true);
  target.MoveFrom(source.get(), false);
  // The move empties the source, unlike the 16-bit move, which leaves it a readable pointer. Its
  // pointers are null, so deleting it cannot release what the target now holds.
  EXPECT_FALSE(source->IsValid());
  EXPECT_EQ(source->GetPalette(), nullptr);
  EXPECT_EQ(source->GetExtraBuffer(), nullptr);
  EXPECT_EQ(target.GetExtraBuffer(), extra);
  source.reset();  // frees nothing the target owns
  EXPECT_TRUE(target.IsValid());
  EXPECT_EQ(target.GetPaletteCount(), 16u);

  CKIPImage copy;
  EXPECT_TRUE(copy.CopyFrom(&target));
  EXPECT_EQ(PicturePixels(copy), PicturePixels(target));
  EXPECT_FALSE(copy.CopyFrom(nullptr));
  target.Destroy();
  EXPECT_EQ(target.GetBitsPerPixel(), 24u);
  EXPECT_TRUE(target.GetDrawFlipped()) << "Destroy keeps the draw-flipped flag";
}

TEST(Image, CopyRectLeavesWhatLiesOutsideWhite) {
  ImagePtr source = MakePatternImage(6, 4, 24);
  CKIPImage part;
  // The last two numbers are a width and height, not a far corner as in CropImage. Only 2 x 2
  // pixels from (4, 2) lie inside the 6 x 4 source, and the rest stays white.
  ASSERT_TRUE(source->CopyRect(&part, 4, 2, 5, 5));
  EXPECT_EQ(part.GetWidth(), 5u);
  EXPECT_EQ(RawPixel(part, 0, 0), RawPixel(*source, 4, 2));
  EXPECT_EQ(RawPixel(part, 1, 1), RawPixel(*source, 5, 3));
  EXPECT_EQ(RawPixel(part, 2, 0), 0x00FFFFFFu);
  EXPECT_EQ(RawPixel(part, 0, 2), 0x00FFFFFFu);
  ImagePtr bits = MakePatternImage(11, 5, 1);
  CKIPImage bitPart;
  // Starting at bit 3 means the bits of each row are shifted on the way.
  ASSERT_TRUE(bits->CopyRect(&bitPart, 3, 1, 7, 3));
  for (UINT y = 0; y < 3; ++y)
    for (UINT x = 0; x < 7; ++x) EXPECT_EQ(RawPixel(bitPart, x, y), x + 3 < 11 ? RawPixel(*bits, x + 3, y + 1) : 1u);
}

TEST(Image, PaletteKindsAndColorTables) {
  ImagePtr grey(new CKIPImage);
  PaletteArray ramp = AllocatePalette(256);
  for (int i = 0; i < 256; ++i) ramp[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  grey->SetPalette(256, std::move(ramp));
  grey->CreateSized(4, 4, 8);
  EXPECT_TRUE(grey->IsGrayPalette());
  EXPECT_FALSE(grey->IsColorImage());
  ImagePtr colour = MakePatternImage(4, 4, 8);
  EXPECT_TRUE(colour->IsColorPalette());
  ImagePtr rgb = MakePatternImage(4, 4, 24);
  EXPECT_TRUE(rgb->IsColorImage());
  EXPECT_FALSE(rgb->IsColorPalette());
  // A table applied for drawing leaves the palette; UpdateColorTable restores it.
  RGBQUAD red[256];
  for (auto& q : red) q = RGBQUAD{0, 0, 255, 0};
  // Reads the colour table that GDI itself holds for the bitmap, which can differ from the image's
  // own palette. The old bitmap is selected back so that this one is free for another device
  // context.
  auto tableEntry = [&](int i) {
    RGBQUAD read[256] = {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, grey->GetBitmapHandle());
    GetDIBColorTable(dc, 0, 256, read);
    SelectObject(dc, old);
    DeleteDC(dc);
    return read[i];
  };
  grey->ApplyColorTable(256, red);
  EXPECT_EQ(tableEntry(7).rgbRed, 255);
  grey->UpdateColorTable();
  EXPECT_EQ(tableEntry(7).rgbRed, 7);
  EXPECT_EQ(grey->GetPalette()[7].rgbRed, 7);
}

TEST(Image, DrawingCopiesThePixelsAndMirrorsWhenAsked) {
  ImagePtr image = MakePatternImage(4, 3, 24);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A positive height makes the target bottom-up like the image, and 4 * 3 = 12 bytes per row need
  // no padding, so the two buffers can be compared directly.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, target);
  ReleaseDC(nullptr, screen);
  CDC borrowed(dc);
  EXPECT_NE(image->DrawAt(&borrowed, 0, 0), 0);
  // GDI may batch its calls, so it is flushed before the target's memory is read directly.
  GdiFlush();
  EXPECT_EQ(0, memcmp(bits, image->GetBits(), image->GetImageSize()));
  image->SetDrawFlipped(true);
  EXPECT_NE(image->StretchDIBitsTo(&borrowed, 0, 0, 4, 3, 0, 0, 4, 3), 0);
  GdiFlush();
  // Every row mirrored inside the rectangle: the top row now lies at the bottom.
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(0, memcmp(static_cast<BYTE*>(bits) + 12 * r, image->GetMemoryRow(2 - r), 12)) << r;
  EXPECT_NE(image->StretchBltToHDC(dc, 0, 0, 4, 3, 0, 0, 4, 3), 0);
  GdiFlush();
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(0, memcmp(static_cast<BYTE*>(bits) + 12 * r, image->GetMemoryRow(2 - r), 12)) << r;
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}

}  // namespace

#include "BmpFixtures.h"

namespace {

TEST(Image, BitmapsLoadFromTheResourcesUpright) {
  for (const char* name : {"PICTURE8", "PICTURE24"}) {
    CKIPImage image;
    ASSERT_TRUE(image.LoadFromResource(name)) << name;
    ASSERT_EQ(image.GetWidth(), 7u);
    ASSERT_EQ(image.GetHeight(), 3u);
    for (UINT y = 0; y < 3; ++y)
      for (UINT x = 0; x < 7; ++x) {
        UINT value = 0;
        ASSERT_TRUE(image.GetPixel(x, y, &value));
        // GetPixel resolves palette indexes to colours, so one table of expected values serves
        // both depths. Comparing from the top row down catches a picture loaded upside down.
        ASSERT_EQ(value, kBmpPicture[y][x]) << name << " " << x << "," << y;
      }
  }
  CKIPImage byId;
  EXPECT_TRUE(byId.LoadFromResourceId(101));
  EXPECT_EQ(byId.GetBitsPerPixel(), 24u);
  CKIPImage missing;
  EXPECT_FALSE(missing.LoadFromResource("NOSUCHBITMAP"));
  EXPECT_EQ(GetLastErrorCode(), 0x20000005u);
  // rfind with position 0 tests only the beginning of the text, as the error number after it may
  // vary.
  EXPECT_EQ(std::string(GetLastErrorText()).rfind("Unable to load the bitmap from the application resources (error = ", 0),
            0u);
}

}  // namespace
