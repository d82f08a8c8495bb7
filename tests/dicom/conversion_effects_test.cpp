/*
 * Flips, rotates and inverts generated datasets in place, then reads the frames back and compares
 * them with a formula for the expected pixel. The same value function fills a dataset and, after
 * mapping each result position back to its source, supplies the expectation. This needs no stored
 * reference pictures and catches swapped frames, axes or channels. Other tests cover datasets
 * without pixels, null datasets and operations the library refuses, including the error text left
 * behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "dicom/DicomImageConversions.h"
#include "dicom/KxElementHelpers.h"
#include "support/Translator.h"
#include "DicomPixelFixtures.h"

namespace {

using Kx::Dicom::Dataset;
using pixels::Sample;

// Width and height differ so that a quarter turn must visibly swap the frame's dimensions.
constexpr uint32_t kW = 4, kH = 3, kFrames = 3;

// Different in every frame, column, row and channel, within 8 bits.
uint32_t Value(uint32_t f, uint32_t x, uint32_t y, uint32_t c) { return 1 + 70 * f + 13 * y + 3 * x + 2 * c; }
// The grey maximum is 2000 + 2 * 97 + 3 * 11 + 5 = 2232: above 255, so a cut to 8 bits would show,
// and below the 4096 levels of 12 bits.
uint32_t Value12(uint32_t f, uint32_t x, uint32_t y, uint32_t c) { return 1000 * f + 97 * y + 11 * x + c + 5; }

struct Format {
  const char* name;
  uint32_t code;
  Sample value;
};
const Format kFormats[] = {
    {"grey 8", Kx::PixelFormatGray8, Value},
    {"grey 12 in 16", Kx::PixelFormatGray16, Value12},
    {"colour 24", Kx::PixelFormatRgb24, Value},
};

// One operation with its expected geometry. When turns is set, the result is kH wide and kW high,
// and source receives coordinates within that turned size.
struct Effect {
  const char* name;
  bool (*apply)(const Dataset&);
  bool turns;
  // The source position whose value lands at (x, y) of the result.
  void (*source)(uint32_t x, uint32_t y, uint32_t* sx, uint32_t* sy);
};

// apply is a plain function pointer taking only a dataset, so each angle needs its own wrapper. An
// angle of 90.7 is expected to act exactly like 90.
bool Rotate907(const Dataset& d) { return RotateDicomImages(d, 90.7); }
bool RotateBack(const Dataset& d) { return RotateDicomImages(d, -90.0); }
bool Rotate180(const Dataset& d) { return RotateDicomImages(d, 180.0); }

// The mappings run backwards, from result to source. For the clockwise turn, result (0, 0) reads
// source (0, 2), so the bottom-left pixel moves to the top left. Turning back, (0, 0) reads (3,
// 0), the top right.
const Effect kEffects[] = {
    {"flip horizontally", FlipDicomImagesHorizontally, false,
     [](uint32_t x, uint32_t y, uint32_t* sx, uint32_t* sy) { *sx = kW - 1 - x; *sy = y; }},
    {"flip vertically", FlipDicomImagesVertically, false,
     [](uint32_t x, uint32_t y, uint32_t* sx, uint32_t* sy) { *sx = x; *sy = kH - 1 - y; }},
    {"rotate clockwise", RotateDicomImagesClockwise90, true,
     [](uint32_t x, uint32_t y, uint32_t* sx, uint32_t* sy) { *sx = y; *sy = kH - 1 - x; }},
    {"rotate 90.7 degrees", Rotate907, true,
     [](uint32_t x, uint32_t y, uint32_t* sx, uint32_t* sy) { *sx = y; *sy = kH - 1 - x; }},
    {"rotate back", RotateBack, true,
     [](uint32_t x, uint32_t y, uint32_t* sx, uint32_t* sy) { *sx = kW - 1 - y; *sy = x; }},
    {"rotate half", Rotate180, false,
     [](uint32_t x, uint32_t y, uint32_t* sx, uint32_t* sy) { *sx = kW - 1 - x; *sy = kH - 1 - y; }},
};

TEST(ConversionEffects, EveryFrameOfEveryFormat) {
  for (const Format& format : kFormats) {
    for (const Effect& effect : kEffects) {
      SCOPED_TRACE(testing::Message() << format.name << ", " << effect.name);
      // Effects change the dataset in place, so each combination starts from a new one.
      Dataset dataset = pixels::MultiFrame(format.code, kW, kH, kFrames, format.value);
      ASSERT_FALSE(dataset.IsEmpty()) << GetKxErrorText();
      // A marker value that is compared afterwards: an effect that rewrote the window while
      // storing frames would replace it.
      ASSERT_TRUE(SetElementString(dataset, DicomTag::WindowWidth, "777", true));
      ASSERT_TRUE(effect.apply(dataset)) << GetLastErrorText();
      ASSERT_EQ(GetDicomFrameCount(dataset), kFrames);
      const uint32_t w = effect.turns ? kH : kW, h = effect.turns ? kW : kH;
      for (uint32_t f = 0; f < kFrames; ++f) {
        // The frame index passes through unchanged, so frames stored in the wrong order fail too.
        Sample expected = [&](uint32_t frame, uint32_t x, uint32_t y, uint32_t c) {
          uint32_t sx, sy;
          effect.source(x, y, &sx, &sy);
          return format.value(frame, sx, sy, c);
        };
        EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, f), w, h, f, expected));
      }
      EXPECT_STREQ(GetElementText(dataset, DicomTag::WindowWidth), "777") << "other attributes stay";
      EXPECT_EQ(IsGrayDicomImage(dataset), format.code != Kx::PixelFormatRgb24);
    }
  }
}

// Compressed frames are turned and stored compressed again, losslessly.
TEST(ConversionEffects, JpegLosslessFramesTurn) {
  Dataset dataset = pixels::MultiFrame(Kx::PixelFormatGray16, kW, kH, kFrames, Value12, "1.2.840.10008.1.2.4.70");
  ASSERT_FALSE(dataset.IsEmpty()) << GetKxErrorText();
  ASSERT_TRUE(RotateDicomImagesClockwise90(dataset)) << GetLastErrorText();
  // The syntax has to survive the decode, turn and encode cycle. As the coding is lossless, the
  // pixels can be compared exactly instead of within a tolerance.
  EXPECT_STREQ(GetElementText(dataset, DicomTag::TransferSyntaxUid), "1.2.840.10008.1.2.4.70");
  for (uint32_t f = 0; f < kFrames; ++f)
    EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, f), kH, kW, f,
                                [](uint32_t fr, uint32_t x, uint32_t y, uint32_t c) { return Value12(fr, y, kH - 1 - x, c); }));
}

TEST(ConversionEffects, SingleFrameTurnsToo) {
  Dataset dataset = pixels::MultiFrame(Kx::PixelFormatGray8, kW, kH, 1, Value);
  ASSERT_TRUE(RotateDicomImagesClockwise90(dataset)) << GetLastErrorText();
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 0), kH, kW, 0,
                              [](uint32_t f, uint32_t x, uint32_t y, uint32_t c) { return Value(f, y, kH - 1 - x, c); }));
  // This works on the result of the first turn: 90 + 270 degrees make a full circle, so the
  // original size and values must return.
  ASSERT_TRUE(RotateDicomImages(dataset, 270.0));
  EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 0), kW, kH, 0, Value));
}

TEST(ConversionEffects, ColourInvertTurnsEverySample) {
  Dataset dataset = pixels::MultiFrame(Kx::PixelFormatRgb24, kW, kH, kFrames, Value);
  ASSERT_TRUE(InvertDicomImages(dataset)) << GetLastErrorText();
  for (uint32_t f = 0; f < kFrames; ++f)
    EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, f), kW, kH, f,
                                [](uint32_t fr, uint32_t x, uint32_t y, uint32_t c) { return 255 - Value(fr, x, y, c); }));
  // Colour is inverted in the samples themselves, so no lookup shape may be added; otherwise a
  // viewer would invert a second time.
  EXPECT_TRUE(dataset.GetElement(DicomTag::PresentationLutShape).IsEmpty());
  ASSERT_TRUE(InvertDicomImages(dataset));
  for (uint32_t f = 0; f < kFrames; ++f) EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, f), kW, kH, f, Value));
}

// A grey inversion is a presentation change: the pixels stay as captured.
TEST(ConversionEffects, GreyInvertTogglesTheLutShapeOnly) {
  for (uint32_t format : {Kx::PixelFormatGray8, Kx::PixelFormatGray16}) {
    Sample value = format == Kx::PixelFormatGray8 ? Sample(Value) : Sample(Value12);
    Dataset dataset = pixels::MultiFrame(format, kW, kH, kFrames, value);
    // The first inversion of the new dataset writes INVERSE, and later ones switch between the two
    // words.
    const char* expected[] = {"INVERSE", "IDENTITY", "INVERSE"};
    for (const char* shape : expected) {
      ASSERT_TRUE(InvertDicomImages(dataset));
      EXPECT_STREQ(GetElementText(dataset, DicomTag::PresentationLutShape), shape);
    }
    // Lower case is tried first, with upper case as the fallback if the element does not take it.
    // Either way the next inversion has to recognise the value and give IDENTITY.
    ASSERT_TRUE(SetElementString(dataset, DicomTag::PresentationLutShape, "inverse", true) ||
                SetElementString(dataset, DicomTag::PresentationLutShape, "INVERSE", true));
    ASSERT_TRUE(InvertDicomImages(dataset));
    EXPECT_STREQ(GetElementText(dataset, DicomTag::PresentationLutShape), "IDENTITY");
    for (uint32_t f = 0; f < kFrames; ++f) EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, f), kW, kH, f, value));
  }
}

TEST(ConversionEffects, NoPixelDataChangesNothing) {
  // A dataset without pixel data counts as success with nothing to do, while the null dataset
  // further down is a failure. The element count of 1 shows that inversion did not add a lookup
  // shape either.
  Dataset dataset;
  ASSERT_TRUE(SetElementString(dataset, 0x00100010, "Doe^Jane", true));
  EXPECT_TRUE(FlipDicomImagesHorizontally(dataset));
  EXPECT_TRUE(FlipDicomImagesVertically(dataset));
  EXPECT_TRUE(RotateDicomImagesClockwise90(dataset));
  EXPECT_TRUE(InvertDicomImages(dataset));  // colour path: no frames
  EXPECT_EQ(dataset.GetCount(), 1u);
  EXPECT_EQ(GetDicomFrameCount(dataset), 0u);

  Dataset empty(nullptr);
  EXPECT_FALSE(FlipDicomImagesHorizontally(empty));
  EXPECT_FALSE(FlipDicomImagesVertically(empty));
  EXPECT_FALSE(RotateDicomImages(empty, 90));
  EXPECT_FALSE(InvertDicomImages(empty));
}

TEST(ConversionEffects, RefusedEffectLeavesTheFramesAndSaysWhy) {
  Dataset dataset = pixels::MultiFrame(Kx::PixelFormatGray8, kW, kH, kFrames, Value);
  // The text is cleared first so that what is read below must come from this call.
  AssignLastErrorText("");
  EXPECT_FALSE(RotateDicomImages(dataset, 45.0));
  const std::string text = static_cast<const char*>(GetLastErrorText());
  // rfind with start position 0 can match only at the beginning, so this is a "starts with" test.
  EXPECT_EQ(text.rfind("Unable to perform image operation. ", 0), 0u) << text;
  EXPECT_NE(text.find("45"), std::string::npos) << "the library's reason follows: " << text;
  for (uint32_t f = 0; f < kFrames; ++f) EXPECT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, f), kW, kH, f, Value));
}

// A frame the library will not take back fails the operation with its reason.
TEST(ConversionEffects, RefusedFrameWriteFailsTheOperation) {
  // Planar colour frames render, but a multi-frame planar image cannot have
  // one of its frames replaced.
  Dataset dataset = pixels::MultiFrame(Kx::PixelFormatRgb24, 2, 1, 2, Value);
  Kx::Dicom::Element pixelsElement = dataset.GetElement(0x7FE00010);
  // 2 columns * 1 row * 3 channels * 2 frames make 12 samples. The index below places the green
  // sample of column 1 in frame 1 at 6 + 2 + 1 = 9.
  ASSERT_EQ(pixelsElement.GetCount(), 12u);
  // Frame by frame: all red samples, then green, then blue.
  for (uint32_t f = 0; f < 2; ++f)
    for (uint32_t c = 0; c < 3; ++c)
      for (uint32_t x = 0; x < 2; ++x) ASSERT_TRUE(pixelsElement.SetInt64(f * 6 + c * 2 + x, Value(f, x, 0, c)));
  // Sets Planar Configuration to 1 to match the samples just rearranged. The read that follows
  // proves that this layout can be decoded, so the later failure comes from writing.
  ASSERT_TRUE(SetElementInt64(dataset, 0x00280006, 1, true));
  ASSERT_TRUE(pixels::FrameIs(pixels::ReadFrame(dataset, 1), 2, 1, 1, Value)) << "planar frames read back";

  AssignLastErrorText("");
  EXPECT_FALSE(FlipDicomImagesHorizontally(dataset));
  const std::string text = static_cast<const char*>(GetLastErrorText());
  EXPECT_EQ(text.rfind("Unable to perform image operation. ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("Unable to perform image operation. ").size()) << text;
  // Colour inversion also has to write frames back, so it fails in the same way as the flip.
  EXPECT_FALSE(InvertDicomImages(dataset));
}

}  // namespace
