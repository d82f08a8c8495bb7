/*
 * Converts images to Kx bitmaps and back and checks row order, resolution, palette handling and
 * the number of significant bits. Display images keep the picture's bottom row first in memory
 * while bitmaps start at the top, so the tests give each row its own values to see which way the
 * rows run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dicom/KxBitmapImages.h"
#include "imaging/ColorTables.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/KIPImageHolder.h"

namespace {

// The pixel at memory row r and column x holds r * 10 + x, which tells rows and columns apart for
// widths up to 10. Unequal resolutions do the same for the axes.
std::unique_ptr<CKIPImage> GrayImage(UINT width, UINT height) {
  auto image = std::make_unique<CKIPImage>();
  EXPECT_TRUE(image->CreateWithResolution(width, height, 300, 600, 8));
  image->SetPalette(256, NewGrayRampPalette());
  for (UINT r = 0; r < height; ++r)
    for (UINT x = 0; x < width; ++x) image->GetMemoryRow(r)[x] = static_cast<BYTE>(r * 10 + x);
  return image;
}

// The dataset is local, so the returned image has to keep the pixel data alive by itself.
Kx::Dicom::Image GrayImageOf(const uint16_t* samples, uint32_t width, uint32_t height) {
  Kx::Dicom::Dataset ds;
  Kx::Dicom::Image image = ds.CreateImage(width, height, 0x11010, 300, 300);
  Kx::Bitmap frame(width, height, 0x11010, 300, 300);
  std::memcpy(frame.GetPixels(), samples, size_t{width} * height * 2);
  EXPECT_TRUE(image.SetFrame(0, frame));
  return image;
}

TEST(BitmapImages, GrayImageGoesTopDownAndComesBackRowForRow) {
  auto image = GrayImage(3, 2);
  Kx::Bitmap bitmap = CreateKxBitmapFromImage(image.get());
  ASSERT_FALSE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.GetFormat(), 0x11008u);
  const auto* p = static_cast<const BYTE*>(bitmap.GetPixels());
  // Bitmap row 0 is the picture's top row, the image's last memory row.
  EXPECT_EQ(p[0], 10);
  // Rows have no padding, so index 3 is the start of the second row, the image's memory row 0.
  EXPECT_EQ(p[3], 0);
  EXPECT_DOUBLE_EQ(bitmap.GetResolutionY(), 600.0);

  CKIPImageHolder holder;
  ASSERT_TRUE(KxBitmapToImageHolder(bitmap, &holder));
  ASSERT_TRUE(holder.m_image8);
  // The holder's image has the picture's top row in memory row 0, where the source image had its
  // bottom row.
  EXPECT_EQ(holder.m_image8->GetMemoryRow(0)[0], 10);
  EXPECT_EQ(holder.m_image8->GetYResolution(), 600u);
  EXPECT_TRUE(holder.m_image8->IsGrayPalette());

  // A grey frame becomes a display image of its own.
  std::unique_ptr<CKIPImage> shown(CreateImageFromKxBitmap(bitmap));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetMemoryRow(0)[0], 10);
}

TEST(BitmapImages, GrayRampThatIsNotTheIdentityStoresTheShownLevels) {
  auto image = GrayImage(2, 1);
  RGBQUAD* palette = image->GetPalette();
  ASSERT_NE(palette, nullptr);
  // The ramp is reversed, so index 1 shows level 254. The bitmap must store that level, not the
  // index.
  for (UINT i = 0; i < image->GetPaletteCount(); ++i)
    palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(255 - i);
  Kx::Bitmap bitmap = CreateKxBitmapFromImage(image.get());
  ASSERT_FALSE(bitmap.IsEmpty());
  EXPECT_EQ(static_cast<const BYTE*>(bitmap.GetPixels())[1], 254);
}

TEST(BitmapImages, OneBitImageBecomesRgb) {
  CKIPImage image;
  // Nine pixels of one bit need a second byte in each row, so the width is not a multiple of
  // eight.
  ASSERT_TRUE(image.CreateSized(9, 4, 1));
  PaletteArray twoColours = AllocatePalette(2);
  // RGBQUAD starts with blue, so this colour is blue and cannot be kept as grey.
  twoColours[1] = RGBQUAD{255, 0, 0, 0};
  image.SetPalette(2, std::move(twoColours));
  Kx::Bitmap bitmap = CreateKxBitmapFromImage(&image);
  ASSERT_FALSE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.GetFormat(), 0x133008u);
  EXPECT_EQ(bitmap.GetWidth(), 9u);
  EXPECT_EQ(bitmap.GetHeight(), 4u);
  EXPECT_TRUE(CreateKxBitmapFromImage(nullptr).IsEmpty());
}

TEST(BitmapImages, SixteenBitBitmapKeepsSixteenSignificantBits) {
  Kx::Bitmap bitmap(2, 2, 0x11010, 254, 254);
  auto* s = static_cast<uint16_t*>(bitmap.GetPixels());
  // The largest value would fit in 12 bits, but the conversion reports the full 16 and does not
  // look at the samples' range.
  s[0] = 1, s[1] = 4095, s[2] = 7, s[3] = 0;
  CKIPImageHolder holder;
  ASSERT_TRUE(KxBitmapToImageHolder(bitmap, &holder));
  ASSERT_TRUE(holder.m_image16);
  EXPECT_EQ(holder.m_image16->GetSignificantBits(), 16u);
  EXPECT_EQ(holder.m_image16->GetBuffer()[1], 4095);
  EXPECT_EQ(holder.m_image16->GetXResolution(), 254u);
}

TEST(BitmapImages, BitsStoredOfAGrayImage) {
  const uint16_t twelve[] = {0, 4095, 17, 300};
  // 4095 is the largest value that fits in 12 bits.
  EXPECT_EQ(GetImageBitsStored(GrayImageOf(twelve, 2, 2)), 12u);
  const uint16_t zeros[] = {0, 0, 0, 0};
  // With only zeros there is no highest bit to go by, and the result is the full 16. An image
  // without data gives 0.
  EXPECT_EQ(GetImageBitsStored(GrayImageOf(zeros, 2, 2)), 16u);
  EXPECT_EQ(GetImageBitsStored(Kx::Dicom::Image()), 0u);
}

}  // namespace
