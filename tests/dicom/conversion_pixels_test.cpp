/*
 * Moves pictures into datasets and out again, as images, 16-bit images, holders and packed DIBs,
 * and compares each result with the formula that made the source. Row order is the main concern:
 * stored frames run top-down and packed DIBs bottom-up, so each path has to turn the rows the
 * right number of times. The tests also fix the bit depth, window and transfer syntax that storing
 * writes. The rest covers malformed DIBs, null arguments and refused syntaxes, with the error text
 * and the state left afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dicom/DicomImageConversions.h"
#include "dicom/KxElementHelpers.h"
#include "imaging/KIPImageHolder.h"
#include "imaging/PackedDIB.h"
#include "support/Translator.h"
#include "DicomPixelFixtures.h"

namespace {

using Kx::Dicom::Dataset;
using pixels::Sample;

// DIB rows are padded to 4 bytes: 5 pixels take 5 bytes padded to 8 in grey, 15 padded to 16 in
// colour and 10 padded to 12 at 16 bits.
constexpr uint32_t kW = 5, kH = 3;  // odd width: DIB rows carry padding

// Every value differs, so a mirrored or shifted row shows.
uint32_t Grey(uint32_t, uint32_t x, uint32_t y, uint32_t) { return 10 + 40 * y + 7 * x; }
uint32_t Colour(uint32_t, uint32_t x, uint32_t y, uint32_t c) { return 3 + 60 * c + 17 * y + 5 * x; }
// The top-left pixel holds 4095, the 12-bit maximum, and the next highest value is 100 + 2000 + 52
// = 2152. One bright corner thus reveals a flip even after reduction to 8 bits.
uint32_t Twelve(uint32_t, uint32_t x, uint32_t y, uint32_t) { return y == 0 && x == 0 ? 4095 : 100 + 1000 * y + 13 * x; }

// A packed DIB is a global memory handle that the caller must release. This deleter lets
// unique_ptr do so, also when an assertion leaves the test early.
struct FreeDib {
  void operator()(void* h) const { if (h) GlobalFree(h); }
};
using DibHandle = std::unique_ptr<void, FreeDib>;

// Gives -1 when the element has no integer value, which none of the expected numbers equals.
int64_t Integer(const Dataset& dataset, uint32_t tag) {
  auto value = dataset.GetElement(tag).GetFirstInt64();
  return value ? *value : -1;
}

::testing::AssertionResult PictureIs(const CKIPImage& image, uint32_t channels, const Sample& v) {
  if (image.GetWidth() != kW || image.GetHeight() != kH) return ::testing::AssertionFailure() << "size";
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      UINT rgb = 0;
      image.GetPixel(x, y, &rgb);
      for (uint32_t c = 0; c < channels; ++c) {
        // Grey is read straight from the row bytes, so it compares palette indexes and not
        // displayed colours. Colour comes from a 0xRRGGBB value: channel 0 shifts by 16 for red
        // and channel 2 by 0 for blue.
        const uint32_t got = channels == 1 ? image.GetRow(y)[x] : (rgb >> (16 - 8 * c)) & 0xFF;
        if (got != v(0, x, y, c))
          return ::testing::AssertionFailure() << "(" << x << ", " << y << ") channel " << c << ": " << got
                                               << ", expected " << v(0, x, y, c);
      }
    }
  return ::testing::AssertionSuccess();
}

// A 16-bit DIB of this module is as wide as its stride rounded up to even,
// so an odd width gains a column.
::testing::AssertionResult Picture16Is(const CKIPImage16Bit& image, bool bufferTopDown, const Sample& v,
                                       uint32_t width = kW) {
  // The size is checked first so that the row reads below stay within the image. Only the first kW
  // columns are compared, which leaves the extra padding column out.
  if (image.GetWidth() != width || image.GetHeight() != kH)
    return ::testing::AssertionFailure() << "size " << image.GetWidth() << " x " << image.GetHeight();
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      const uint32_t got = image.GetRow(bufferTopDown ? y : kH - 1 - y)[x];
      if (got != v(0, x, y, 0))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << got << ", expected " << v(0, x, y, 0);
    }
  return ::testing::AssertionSuccess();
}

TEST(ConversionPixels, EightBitGreyRoundTrip) {
  auto image = pixels::Make8(kW, kH, Grey);
  Dataset dataset;
  // With no syntax given and none in the dataset, Explicit VR Little Endian is what ends up
  // stored, as checked below.
  ASSERT_TRUE(SetDatasetPixelsFromImage(dataset, image.get(), nullptr, true)) << GetLastErrorText();
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 0), kW, kH, 0, Grey)) << "the stored frame is top-down";
  EXPECT_EQ(Integer(dataset, DicomTag::BitsStored), 8);
  EXPECT_STREQ(GetElementText(dataset, DicomTag::TransferSyntaxUid), "1.2.840.10008.1.2.1");
  EXPECT_EQ(GetDicomFrameCount(dataset), 1u);
  EXPECT_TRUE(IsGrayDicomImage(dataset));

  // The returned image belongs to the caller, hence the unique_ptr.
  std::unique_ptr<CKIPImage> back(GetDicomFrameImage(dataset, 0, false));
  ASSERT_NE(back, nullptr) << GetLastErrorText();
  EXPECT_EQ(back->GetBitsPerPixel(), 8u);
  EXPECT_TRUE(PictureIs(*back, 1, Grey));

  // The DIB of a frame is bottom-up like every DIB.
  DibHandle dib(GetDicomFrameAsPackedDIB(dataset, 0, false));
  ASSERT_NE(dib, nullptr);
  std::unique_ptr<CKIPImage> imported(ImportPackedDIB(dib.get()));
  ASSERT_NE(imported, nullptr);
  EXPECT_TRUE(PictureIs(*imported, 1, Grey));
}

// A grey palette that is not the identity ramp: the stored values are the
// grey levels the image shows.
TEST(ConversionPixels, GreyPaletteLevelsAreStored) {
  auto image = pixels::Make8(kW, kH, Grey);
  PaletteArray inverted = AllocatePalette(256);
  // Index i shows the level 255 - i. The top-left pixel has index 10 and must therefore be stored
  // as 245; copying the indexes would store 10.
  for (int i = 0; i < 256; ++i) inverted[i] = RGBQUAD{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
  image->SetPalette(256, std::move(inverted));
  Dataset dataset;
  // The dataset carries no palette for grey, so the lookup has to happen while storing.
  ASSERT_TRUE(SetDatasetPixelsFromImage(dataset, image.get(), nullptr, false)) << GetLastErrorText();
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 0), kW, kH, 0,
                              [](uint32_t f, uint32_t x, uint32_t y, uint32_t c) { return 255 - Grey(f, x, y, c); }));
}

TEST(ConversionPixels, TwentyFourBitColourRoundTrip) {
  auto image = pixels::Make24(kW, kH, Colour);
  Dataset dataset;
  // An explicitly requested syntax is used instead of the default one.
  ASSERT_TRUE(SetDatasetPixelsFromImage(dataset, image.get(), "1.2.840.10008.1.2", false)) << GetLastErrorText();
  EXPECT_STREQ(GetElementText(dataset, DicomTag::TransferSyntaxUid), "1.2.840.10008.1.2");
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 0), kW, kH, 0, Colour)) << "red first, top-down";
  EXPECT_FALSE(IsGrayDicomImage(dataset));
  // No range or window for a colour image.
  EXPECT_TRUE(dataset.GetElement(DicomTag::LargestImagePixelValue).IsEmpty());

  std::unique_ptr<CKIPImage> back(GetDicomFrameImage(dataset, 0, true));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBitsPerPixel(), 24u);
  EXPECT_TRUE(PictureIs(*back, 3, Colour));

  DibHandle dib(GetDicomFrameAsPackedDIB(dataset, 0, false));
  std::unique_ptr<CKIPImage> imported(ImportPackedDIB(dib.get()));
  ASSERT_NE(imported, nullptr);
  EXPECT_TRUE(PictureIs(*imported, 3, Colour));
}

TEST(ConversionPixels, TwelveBitsKeptInSixteen) {
  auto image = pixels::Make16(kW, kH, 12, Twelve);
  Dataset dataset;
  ASSERT_TRUE(SetDatasetPixelsFromImage16(dataset, image.get(), "1.2.840.10008.1.2.4.70", true)) << GetLastErrorText();
  EXPECT_STREQ(GetElementText(dataset, DicomTag::TransferSyntaxUid), "1.2.840.10008.1.2.4.70");
  EXPECT_EQ(Integer(dataset, DicomTag::BitsStored), 12);
  // The high bit counts from 0, so 12 stored bits end at bit 11.
  EXPECT_EQ(Integer(dataset, DicomTag::HighBit), 11);
  EXPECT_EQ(Integer(dataset, DicomTag::LargestImagePixelValue), 4095);
  // The window spans the full 12-bit range of 4096 levels. The values alone run from 113 to 4095
  // and would give a narrower one.
  EXPECT_EQ(Integer(dataset, DicomTag::WindowWidth), 4096);
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 0), kW, kH, 0, Twelve));

  // The holder keeps the bitmap's rows in order; the DIB turns them bottom-up.
  std::unique_ptr<CKIPImageHolder> holder(GetDicomFrameImageHolder(dataset, 0, false));
  // A frame deeper than 8 bits arrives in the holder's 16-bit member, which keeps all 12 bits,
  // unlike the 8-bit image requested further down.
  ASSERT_TRUE(holder && holder->m_image16);
  EXPECT_TRUE(Picture16Is(*holder->m_image16, true, Twelve));
  DibHandle dib(GetDicomFrameAsPackedDIB(dataset, 0, false));
  std::unique_ptr<CKIPImage16Bit> imported(ImportPackedDIB16(dib.get(), 12));
  ASSERT_NE(imported, nullptr);
  // The row of 10 bytes is padded to 12, and the import takes that as 6 pixels, hence kW + 1.
  EXPECT_TRUE(Picture16Is(*imported, false, Twelve, kW + 1));

  // Shown as 8 bits, the brightest value stays in the top-left corner.
  std::unique_ptr<CKIPImage> shown(GetDicomFrameImage(dataset, 0, false));
  ASSERT_NE(shown, nullptr) << GetLastErrorText();
  // The maximum of 4095 has to map to 255, and its place in row 0 shows that the rows were not
  // turned over on the way.
  EXPECT_EQ(shown->GetRow(0)[0], 255);
  EXPECT_LT(shown->GetRow(kH - 1)[0], 255);

  // The module's own 16-bit DIB comes in as 16-bit pixel data.
  DibHandle own(image->CreatePackedDIBUnflipped());
  Dataset fromDib;
  ASSERT_TRUE(SetDatasetPixelsFromPackedDIB16(fromDib, own.get(), 12, nullptr, false)) << GetLastErrorText();
  EXPECT_EQ(Integer(fromDib, DicomTag::BitsStored), 12);
  pixels::Frame frame = pixels::ReadFrame(fromDib, 0);
  // The padding column is stored as a real sixth column. The loops compare just the five original
  // ones.
  ASSERT_EQ(frame.width, kW + 1);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) EXPECT_EQ(frame.At(x, y, 0), Twelve(0, x, y, 0)) << x << ", " << y;
}

TEST(ConversionPixels, TwelveBitImageWhoseValuesStayLowKeepsItsBits) {
  // The largest value is 4 + 10 = 14, which 4 bits could hold. The stored depth has to follow the
  // image's declared 12 bits, since deriving it from the values would change how the picture is
  // displayed.
  auto image = pixels::Make16(kW, kH, 12, [](uint32_t, uint32_t x, uint32_t y, uint32_t) { return x + 5 * y; });
  Dataset dataset;
  ASSERT_TRUE(SetDatasetPixelsFromImage16(dataset, image.get(), nullptr, false));
  EXPECT_EQ(Integer(dataset, DicomTag::BitsStored), 12);
  EXPECT_EQ(Integer(dataset, DicomTag::HighBit), 11);
  // Turned and flipped, the values are the same, and so are their bits.
  ASSERT_TRUE(RotateDicomImagesClockwise90(dataset));
  // Each of these operations writes the frame again, so each is a chance for the depth to be
  // recalculated from the low values.
  ASSERT_TRUE(FlipDicomImagesHorizontally(dataset));
  EXPECT_EQ(Integer(dataset, DicomTag::BitsStored), 12);
  EXPECT_EQ(Integer(dataset, DicomTag::HighBit), 11);
}

TEST(ConversionPixels, PackedDibOfAnyDepthThroughTheImport) {
  auto image = pixels::Make8(kW, kH, Grey);
  DibHandle dib(image->CreatePackedDIB(nullptr, 0));
  Dataset dataset;
  ASSERT_TRUE(SetDatasetPixelsFromPackedDIB(dataset, dib.get(), nullptr, false));
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 0), kW, kH, 0, Grey));
  // Not a 16-bit DIB: the 16-bit form takes the plain import.
  Dataset other;
  // The 12 significant bits do not apply to an 8-bit DIB, and passing them does no harm to the
  // result.
  ASSERT_TRUE(SetDatasetPixelsFromPackedDIB16(other, dib.get(), 12, nullptr, false));
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(other, 0), kW, kH, 0, Grey));
  // GlobalSize returns 0 for an invalid handle, so a nonzero size after two imports shows that
  // neither of them freed the block.
  EXPECT_NE(GlobalSize(dib.get()), 0u) << "the DIB stays the caller's";
}

TEST(ConversionPixels, SixteenBitDibsAreCheckedAgainstTheirBlock) {
  auto image = pixels::Make16(kW, kH, 12, Twelve);
  DibHandle dib(image->CreatePackedDIBUnflipped());
  const SIZE_T size = GlobalSize(dib.get());
  // Makes an altered copy of the good DIB. The block is movable memory, so it has to be locked
  // before it is written. Copying the smaller of the two sizes keeps memcpy within both blocks. An
  // edit that changes a header field needs a copy at least as long as the header.
  auto copyOf = [&](SIZE_T bytes, auto&& edit) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    std::memcpy(p, GlobalLock(dib.get()), std::min(bytes, size));
    GlobalUnlock(dib.get());
    edit(reinterpret_cast<BITMAPINFOHEADER*>(p));
    GlobalUnlock(h);
    return DibHandle(h);
  };
  auto none = [](BITMAPINFOHEADER*) {};
  struct Case { const char* what; DibHandle dib; uint32_t bits; };
  // Each entry breaks one thing. The huge width over 3 rows of 2-byte pixels exceeds 32 bits, and
  // 0xFFFFFFFF palette entries of 4 bytes would wrap around to 0xFFFFFFFC, so a size check in
  // 32-bit arithmetic could be fooled. The last two keep the header intact and pass a bit count
  // that 16-bit pixels cannot have.
  Case cases[] = {
      {"short block", copyOf(size - 1, none), 12},
      {"header only", copyOf(sizeof(BITMAPINFOHEADER), none), 12},
      {"less than a header", copyOf(20, none), 12},
      {"huge width", copyOf(size, [](BITMAPINFOHEADER* h) { h->biWidth = 0x7FFFFFFF; }), 12},
      {"zero height", copyOf(size, [](BITMAPINFOHEADER* h) { h->biHeight = 0; }), 12},
      {"colour table past the end", copyOf(size, [](BITMAPINFOHEADER* h) { h->biClrUsed = 0xFFFFFFFF; }), 12},
      {"8 bits", copyOf(size, [](BITMAPINFOHEADER* h) { h->biBitCount = 8; }), 12},
      {"compressed", copyOf(size, [](BITMAPINFOHEADER* h) { h->biCompression = BI_BITFIELDS; }), 12},
      {"17 bits", copyOf(size, none), 17},
      {"0 bits", copyOf(size, none), 0},
  };
  // Taken by reference because a Case owns its DIB through a unique_ptr and cannot be copied.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset, the identical text from the previous case would satisfy the check.
    AssignLastErrorText("");
    EXPECT_EQ(ImportPackedDIB16(c.dib.get(), c.bits), nullptr);
    EXPECT_STREQ(GetLastErrorText(), "Invalid image parameter specified.");
  }
  EXPECT_EQ(ImportPackedDIB16(nullptr, 12), nullptr);
  // The untouched original still imports, so the refusals above come from the edits. Its two
  // resolutions differ, so an exchange of X and Y would be noticed.
  std::unique_ptr<CKIPImage16Bit> good(ImportPackedDIB16(dib.get(), 12));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->GetSignificantBits(), 12u);
  EXPECT_EQ(good->GetXResolution(), 150u);
  EXPECT_EQ(good->GetYResolution(), 300u);
}

TEST(ConversionPixels, FailuresAndTheirTexts) {
  // A dataset built from nullptr is a null handle, while Dataset() is a usable dataset with no
  // elements. The calls below combine a null dataset with a good image and an empty dataset with
  // missing input; both must fail.
  Dataset empty(nullptr);
  auto image = pixels::Make8(kW, kH, Grey);
  EXPECT_FALSE(SetDatasetPixelsFromImage(empty, image.get(), nullptr, false));
  EXPECT_FALSE(SetDatasetPixelsFromImage(Dataset(), nullptr, nullptr, false));
  EXPECT_FALSE(SetDatasetPixelsFromImage16(Dataset(), nullptr, nullptr, false));
  EXPECT_FALSE(SetDatasetPixels(Dataset(), Kx::Bitmap(), nullptr, false));
  EXPECT_FALSE(SetDatasetPixelsFromPackedDIB(Dataset(), nullptr, nullptr, false));
  EXPECT_EQ(GetDicomFrameCount(empty), 0u);
  EXPECT_FALSE(IsGrayDicomImage(empty));
  EXPECT_TRUE(GetDicomPresentationState(empty).IsEmpty());

  // No pixel data: the library's own text alone.
  AssignLastErrorText("");
  EXPECT_EQ(GetDicomFrameImage(Dataset(), 0, true), nullptr);
  // No prefix is added when reading fails, so both texts must be equal. The next check makes sure
  // that they are not merely both empty.
  EXPECT_STREQ(GetLastErrorText(), GetKxErrorText());
  EXPECT_STRNE(GetLastErrorText(), "");
  EXPECT_EQ(GetDicomFrameImage(empty, 0, false), nullptr);
  EXPECT_STREQ(GetLastErrorText(), "Invalid pointer.");
  EXPECT_EQ(GetDicomFrameAsPackedDIB(empty, 0, false), nullptr);

  // A frame beyond the last one.
  Dataset dataset;
  ASSERT_TRUE(SetDatasetPixelsFromImage(dataset, image.get(), nullptr, false));
  AssignLastErrorText("");
  // Frames are numbered from 0, so index 1 is the first one past the end of this single-frame
  // dataset.
  EXPECT_EQ(GetDicomFrameImage(dataset, 1, true), nullptr);
  EXPECT_STREQ(GetLastErrorText(), GetKxErrorText());
  EXPECT_NE(std::string(GetLastErrorText()).find("no frame 1"), std::string::npos) << GetLastErrorText();
  EXPECT_EQ(GetDicomFrameImageHolder(dataset, 7, false), nullptr);
}

// A syntax the library cannot store images under: the old one comes back.
TEST(ConversionPixels, RefusedImageKeepsThePreviousSyntax) {
  auto image = pixels::Make8(kW, kH, Grey);
  Dataset dataset;
  // Gives the dataset a syntax before the refused call, so there is an old value to put back.
  ASSERT_TRUE(SetElementString(dataset, DicomTag::TransferSyntaxUid, "1.2.840.10008.1.2", true));
  EXPECT_FALSE(SetDatasetPixelsFromImage(dataset, image.get(), "1.2.840.10008.1.2.4.90", false));
  EXPECT_EQ(std::string(GetLastErrorText()).rfind("Unable to set image. ", 0), 0u) << GetLastErrorText();
  // Being longer than the prefix means that a reason from the library was appended.
  EXPECT_GT(std::string(GetLastErrorText()).size(), std::string("Unable to set image. ").size());
  EXPECT_STREQ(GetElementText(dataset, DicomTag::TransferSyntaxUid), "1.2.840.10008.1.2");

  // With no earlier syntax to restore, the element has to be absent again. A leftover value would
  // claim an encoding that the dataset does not have.
  Dataset fresh;
  EXPECT_FALSE(SetDatasetPixelsFromImage(fresh, image.get(), "1.2.840.10008.1.2.4.90", false));
  EXPECT_TRUE(fresh.GetElement(DicomTag::TransferSyntaxUid).IsEmpty());
}

}  // namespace
