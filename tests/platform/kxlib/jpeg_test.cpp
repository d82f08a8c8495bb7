// Writes every JPEG case as a Part 10 file (and its exact pixels beside it, for
// the native dcmdjpeg check) and reads it back through our decoder; writes the
// same images uncompressed for dcmcjpeg to compress.
#include "GuardedBuffer.h"
#include "PixelPatterns.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace kxtest;

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<uint16_t> FirstFrame(const Dataset& ds, const PatternCase& c) {
  Ref<Kx::Dicom::IImage> image;
  ds->GetImage(image.out());
  if (!image) return {};
  Ref<Kx::IBitmap> frame;
  image->GetFrame(0, nullptr, 0, frame.out());
  return SamplesOf(frame.get(), c);
}

class JpegCase : public testing::TestWithParam<PatternCase> {};

TEST_P(JpegCase, EncodesLosslesslyAndReadsBack) {
  const PatternCase& c = GetParam();
  std::vector<uint16_t> samples = MakePattern(c);
  Dataset ds = DatasetWithPattern(c, samples, "1.2.840.10008.1.2.4.70");
  ASSERT_TRUE(ds) << ErrorText();
  std::string path = SamplePath("kxlib_jpeg_" + c.name + ".dcm");
  ASSERT_EQ(Kx_WriteDicomFile(ds.get(), path.c_str()), S_OK) << ErrorText();
  WriteBytes(SamplePath("kxlib_jpeg_" + c.name + ".raw"), PixelBytes(c, samples));

  std::vector<uint8_t> bytes = ReadBytes(path);
  GuardedBuffer guarded(bytes);
  Dataset back;
  ASSERT_EQ(Kx_ReadDicomMemory(guarded.data(), guarded.size(), back.out()), S_OK) << ErrorText();
  EXPECT_EQ(FirstFrame(back, c), samples);
  EXPECT_EQ(Text(back, 0x00020010), "1.2.840.10008.1.2.4.70");

  Dataset native = DatasetWithPattern(c, samples, "1.2.840.10008.1.2.1");
  ASSERT_TRUE(native);
  std::string nativePath = SamplePath("kxlib_native_" + c.name + ".dcm");
  ASSERT_EQ(Kx_WriteDicomFile(native.get(), nativePath.c_str()), S_OK) << ErrorText();
  Dataset nativeBack;
  ASSERT_EQ(Kx_ReadDicomFile(nativePath.c_str(), nativeBack.out()), S_OK) << ErrorText();
  EXPECT_EQ(FirstFrame(nativeBack, c), samples);
}

INSTANTIATE_TEST_SUITE_P(Patterns, JpegCase, testing::ValuesIn(JpegCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Jpeg, TwelveSignificantBitsAreKept) {
  PatternCase c{"g12", Pattern::Noise, 40, 30, 12, 1};
  std::vector<uint16_t> samples = MakePattern(c);
  samples[7] = 4095;
  Dataset ds = DatasetWithPattern(c, samples, "1.2.840.10008.1.2.4.70");
  ASSERT_TRUE(ds);
  Element stored, high;
  ds->GetElement(0x00280101, stored.out());
  ds->GetElement(0x00280102, high.out());
  EXPECT_EQ(Text(stored), "12");
  EXPECT_EQ(Text(high), "11");
  EXPECT_EQ(Text(ds, 0x00280100), "16");
  EXPECT_EQ(FirstFrame(ds, c), samples);
}

TEST(Jpeg, TruncatedAndDamagedStreamsFail) {
  PatternCase c{"g12", Pattern::Noise, 23, 11, 12, 1};
  std::vector<uint16_t> samples = MakePattern(c);
  Dataset ds = DatasetWithPattern(c, samples, "1.2.840.10008.1.2.4.70");
  ASSERT_TRUE(ds);
  std::string path = SamplePath("jpeg_truncation.dcm");
  ASSERT_EQ(Kx_WriteDicomFile(ds.get(), path.c_str()), S_OK);
  std::vector<uint8_t> file = ReadBytes(path);
  DeleteFileA(path.c_str());
  // The single fragment is the last item before the sequence delimiter.
  size_t end = file.size() - 8;
  size_t start = 0;
  for (size_t i = end - 4; i > 132; --i)
    if (file[i] == 0xFF && file[i + 1] == 0xD8) { start = i; break; }
  ASSERT_GT(start, 0u);
  uint32_t fragmentLength = uint32_t(end - start);
  auto withFragment = [&](const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> f(file.begin(), file.begin() + static_cast<ptrdiff_t>(start - 4));
    uint32_t n = static_cast<uint32_t>((jpeg.size() + 1) & ~size_t{1});
    f.insert(f.end(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 4);
    f.insert(f.end(), jpeg.begin(), jpeg.end());
    if (jpeg.size() & 1) f.push_back(0);
    f.insert(f.end(), {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0});
    return f;
  };
  std::vector<uint8_t> jpeg(file.begin() + static_cast<ptrdiff_t>(start), file.begin() + static_cast<ptrdiff_t>(end));
  ASSERT_EQ(jpeg.size(), fragmentLength);
  while (jpeg.back() != 0xD9) jpeg.pop_back();  // drop the even-length pad
  for (size_t cut = 0; cut + 2 < jpeg.size(); ++cut) {
    std::vector<uint8_t> prefix(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(cut));
    std::vector<uint8_t> bytes = withFragment(prefix);
    Dataset back;
    ASSERT_EQ(Kx_ReadDicomMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), back.out()), S_OK);
    Ref<Kx::Dicom::IImage> image;
    back->GetImage(image.out());
    ASSERT_TRUE(image);
    Ref<Kx::IBitmap> frame;
    EXPECT_LT(image->GetFrame(0, nullptr, 0, frame.out()), 0)
        << "cut at " << cut << " of " << jpeg.size() << " tail " << std::hex << int(jpeg[jpeg.size() - 4])
        << " " << int(jpeg[jpeg.size() - 3]) << " " << int(jpeg[jpeg.size() - 2]);
    EXPECT_FALSE(frame);
  }
  // Every single damaged byte either fails or decodes to something; none crashes.
  for (size_t at = 2; at < jpeg.size(); at += 3) {
    std::vector<uint8_t> damaged = jpeg;
    damaged[at] ^= 0x5A;
    std::vector<uint8_t> bytes = withFragment(damaged);
    Dataset back;
    if (FAILED(Kx_ReadDicomMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), back.out()))) continue;
    Ref<Kx::Dicom::IImage> image;
    back->GetImage(image.out());
    Ref<Kx::IBitmap> frame;
    if (image) image->GetFrame(0, nullptr, 0, frame.out());
  }
}

}  // namespace
