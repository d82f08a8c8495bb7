// Reads the files that dcmcjpeg and dcmcrle made from our uncompressed samples
// (the native step before this test) and compares their pixels with the originals.
#include "PixelPatterns.h"

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

class DcmcjpegFile : public testing::TestWithParam<PatternCase> {};

TEST_P(DcmcjpegFile, DecodesToTheOriginalPixels) {
  const PatternCase& c = GetParam();
  std::string path = SamplePath("dcmcjpeg\\" + c.name + ".dcm");
  Dataset ds;
  ASSERT_EQ(Kx_ReadDicomFile(path.c_str(), ds.out()), S_OK) << path << ": " << ErrorText();
  // Makes sure the file really is JPEG lossless, since an uncompressed one would pass the pixel
  // comparison without using the decoder.
  EXPECT_EQ(Text(ds, 0x00020010), "1.2.840.10008.1.2.4.70");
  Ref<Kx::Dicom::IImage> image;
  ASSERT_EQ(ds->GetImage(image.out()), S_OK) << ErrorText();
  Ref<Kx::IBitmap> frame;
  ASSERT_EQ(image->GetFrame(0, nullptr, 0, frame.out()), S_OK) << ErrorText();
  // The original is not read from disk but generated again, so MakePattern must give the same
  // samples for the same case on every run.
  EXPECT_EQ(SamplesOf(frame.get(), c), MakePattern(c));
}

// Every case under each of the predictors 2 to 7 (transfer syntax 1.2.840.10008.1.2.4.57).
class DcmcjpegPredictor : public testing::TestWithParam<int> {};

// One test covers all cases for one predictor, finding files by name, such as sv2_ plus the case
// name. A failed ASSERT ends the loop and leaves the remaining cases unchecked, while a pixel
// mismatch lets it go on.
TEST_P(DcmcjpegPredictor, DecodesEveryCaseToTheOriginalPixels) {
  for (const PatternCase& c : JpegCases()) {
    std::string path = SamplePath("dcmcjpeg\\sv" + std::to_string(GetParam()) + "_" + c.name + ".dcm");
    Dataset ds;
    ASSERT_EQ(Kx_ReadDicomFile(path.c_str(), ds.out()), S_OK) << path << ": " << ErrorText();
    Ref<Kx::Dicom::IImage> image;
    ASSERT_EQ(ds->GetImage(image.out()), S_OK) << ErrorText();
    Ref<Kx::IBitmap> frame;
    ASSERT_EQ(image->GetFrame(0, nullptr, 0, frame.out()), S_OK) << path << ": " << ErrorText();
    EXPECT_EQ(SamplesOf(frame.get(), c), MakePattern(c)) << path;
  }
}

// Range leaves out its end, so this runs 2 to 7. Predictor 1 is the one that syntax
// 1.2.840.10008.1.2.4.70 prescribes, and DcmcjpegFile covers it.
INSTANTIATE_TEST_SUITE_P(SelectionValues, DcmcjpegPredictor, testing::Range(2, 8));

class DcmcrleFile : public testing::TestWithParam<PatternCase> {};

TEST_P(DcmcrleFile, DecodesToTheOriginalPixels) {
  const PatternCase& c = GetParam();
  std::string path = SamplePath("dcmcrle\\" + c.name + ".dcm");
  Dataset ds;
  ASSERT_EQ(Kx_ReadDicomFile(path.c_str(), ds.out()), S_OK) << path << ": " << ErrorText();
  EXPECT_EQ(Text(ds, 0x00020010), "1.2.840.10008.1.2.5");
  Ref<Kx::Dicom::IImage> image;
  ASSERT_EQ(ds->GetImage(image.out()), S_OK) << ErrorText();
  Ref<Kx::IBitmap> frame;
  ASSERT_EQ(image->GetFrame(0, nullptr, 0, frame.out()), S_OK) << ErrorText();
  EXPECT_EQ(SamplesOf(frame.get(), c), MakePattern(c));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Patterns, DcmcrleFile, testing::ValuesIn(JpegCases()),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Patterns, DcmcjpegFile, testing::ValuesIn(JpegCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
