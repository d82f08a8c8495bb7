// Writes every case as JPEG lossless and RLE Part 10 files (and its exact
// pixels beside them, for the native dcmdjpeg and dcmdrle checks) and reads
// them back through our decoders; writes the same images uncompressed for
// dcmcjpeg and dcmcrle to compress.
#include "GuardedBuffer.h"
#include "PixelPatterns.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace kxtest;

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper; the calling
// test is marked as failed but runs on.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps Windows from turning each 0x0A byte into two, which would spoil the raw
  // pixels.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<uint16_t> FirstFrame(const Dataset& ds, const PatternCase& c) {
  Ref<Kx::Dicom::IImage> image;
  ds->GetImage(image.out());
  // An empty vector differs from any real sample list, so a dataset without an image fails in the
  // caller's comparison.
  if (!image) return {};
  Ref<Kx::IBitmap> frame;
  image->GetFrame(0, nullptr, 0, frame.out());
  return SamplesOf(frame.get(), c);
}

class JpegCase : public testing::TestWithParam<PatternCase> {};

// Sends the same samples through three transfer syntaxes, each with a dataset and file of its own.
// The files are left in place, unlike those of the damage tests below, because the native tools
// work on them afterwards.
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
  // The JPEG file is parsed from memory and the other two by path, so both ways of reading are
  // exercised.
  ASSERT_EQ(Kx_ReadDicomMemory(guarded.data(), guarded.size(), back.out()), S_OK) << ErrorText();
  EXPECT_EQ(FirstFrame(back, c), samples);
  EXPECT_EQ(Text(back, 0x00020010), "1.2.840.10008.1.2.4.70");

  Dataset rle = DatasetWithPattern(c, samples, "1.2.840.10008.1.2.5");
  ASSERT_TRUE(rle) << ErrorText();
  std::string rlePath = SamplePath("kxlib_rle_" + c.name + ".dcm");
  ASSERT_EQ(Kx_WriteDicomFile(rle.get(), rlePath.c_str()), S_OK) << ErrorText();
  Dataset rleBack;
  ASSERT_EQ(Kx_ReadDicomFile(rlePath.c_str(), rleBack.out()), S_OK) << ErrorText();
  EXPECT_EQ(FirstFrame(rleBack, c), samples);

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
  // Puts in the largest 12-bit value, so that the samples need all 12 bits whatever the noise
  // holds.
  samples[7] = 4095;
  Dataset ds = DatasetWithPattern(c, samples, "1.2.840.10008.1.2.4.70");
  ASSERT_TRUE(ds);
  Element stored, high;
  ds->GetElement(0x00280101, stored.out());
  ds->GetElement(0x00280102, high.out());
  EXPECT_EQ(Text(stored), "12");
  // High Bit counts from zero and is therefore one less than Bits Stored, while Bits Allocated
  // stays at the full 16-bit word.
  EXPECT_EQ(Text(high), "11");
  EXPECT_EQ(Text(ds, 0x00280100), "16");
  // Reads from the dataset in memory, without writing a file in between.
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
  // Stays 0 if no start of image is found, which the assertion after the search catches.
  size_t start = 0;
  // Searches backwards for FF D8, the JPEG start of image, down to the 128-byte preamble and the
  // four "DICM" bytes. Coded data cannot imitate the marker, because JPEG follows each FF data
  // byte with 00.
  for (size_t i = end - 4; i > 132; --i)
    if (file[i] == 0xFF && file[i + 1] == 0xD8) { start = i; break; }
  ASSERT_GT(start, 0u);
  uint32_t fragmentLength = uint32_t(end - start);
  // Rebuilds the file around another fragment. It keeps everything up to the item tag, cuts the
  // four length bytes before the old stream, and then writes a new length, the stream, a pad byte
  // if needed and the sequence delimiter. The length must match the padded stream, or the parser
  // would look for the delimiter in the wrong place.
  auto withFragment = [&](const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> f(file.begin(), file.begin() + static_cast<ptrdiff_t>(start - 4));
    // Rounds up to an even length, as DICOM requires: 5 becomes 6 and 6 stays 6.
    uint32_t n = static_cast<uint32_t>((jpeg.size() + 1) & ~size_t{1});
    // Copies the integer as it lies in memory, which is the little-endian order the file needs on
    // a little-endian machine.
    f.insert(f.end(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 4);
    f.insert(f.end(), jpeg.begin(), jpeg.end());
    if (jpeg.size() & 1) f.push_back(0);
    f.insert(f.end(), {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0});
    return f;
  };
  std::vector<uint8_t> jpeg(file.begin() + static_cast<ptrdiff_t>(start), file.begin() + static_cast<ptrdiff_t>(end));
  ASSERT_EQ(jpeg.size(), fragmentLength);
  while (jpeg.back() != 0xD9) jpeg.pop_back();  // drop the even-length pad
  // The longest prefix tried lacks the end marker and the last byte before it. A stream short of
  // the two marker bytes alone still has its coded data, so no failure is demanded for it.
  for (size_t cut = 0; cut + 2 < jpeg.size(); ++cut) {
    std::vector<uint8_t> prefix(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(cut));
    std::vector<uint8_t> bytes = withFragment(prefix);
    Dataset back;
    // The file structure stays valid at each cut, even with an empty fragment, so reading succeeds
    // and the fault has to surface in GetFrame.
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
    // Each round starts from an intact copy, so one byte is damaged at a time. XOR with a nonzero
    // value is sure to change it, and starting at 2 spares the start marker.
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

// A JPEG dataset (4 x 4, 12 bits unless given) whose single fragment is replaced by the stream.
Ref<Kx::IBitmap> DecodeCrafted(const std::vector<uint8_t>& stream, HRESULT* hr,
                               PatternCase c = {"g12", Pattern::Flat, 4, 4, 12, 1}) {
  // The dataset describes the picture given by c whatever the stream says, which lets a test make
  // the two disagree.
  Dataset ds = DatasetWithPattern(c, MakePattern(c), "1.2.840.10008.1.2.4.70");
  std::string path = SamplePath("jpeg_crafted.dcm");
  Kx_WriteDicomFile(ds.get(), path.c_str());
  std::vector<uint8_t> file = ReadBytes(path);
  DeleteFileA(path.c_str());
  size_t start = 0;
  // Starts 12 bytes before the end: 8 for the sequence delimiter and 4 more, the same point as in
  // the truncation test.
  for (size_t i = file.size() - 12; i > 132; --i)
    if (file[i] == 0xFF && file[i + 1] == 0xD8) { start = i; break; }
  // Stops before the item's length field, which is written anew for the given stream.
  std::vector<uint8_t> f(file.begin(), file.begin() + static_cast<ptrdiff_t>(start - 4));
  uint32_t n = static_cast<uint32_t>((stream.size() + 1) & ~size_t{1});
  f.insert(f.end(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 4);
  f.insert(f.end(), stream.begin(), stream.end());
  if (stream.size() & 1) f.push_back(0);
  f.insert(f.end(), {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0});
  Dataset back;
  Ref<Kx::IBitmap> frame;
  *hr = Kx_ReadDicomMemory(f.data(), static_cast<uint32_t>(f.size()), back.out());
  // A parse failure and a decoding failure both reach the caller through hr, and in either case
  // the returned handle is empty.
  if (FAILED(*hr)) return frame;
  Ref<Kx::Dicom::IImage> image;
  back->GetImage(image.out());
  *hr = image ? image->GetFrame(0, nullptr, 0, frame.out()) : E_FAIL;
  return frame;
}

TEST(Jpeg, MalformedHeadersFailWithAReason) {
  // The segment length 0x14 is 20: two length bytes, one table id, sixteen counts and one symbol.
  // The second count is 1, so the single code is the two bits 00, meaning a difference of zero.
  const std::vector<uint8_t> table = {0xFF, 0xC4, 0x00, 0x14, 0x00, 0, 1, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0};  // one code: category 0
  // Builds a lossless frame header of 12-bit samples, with the height before the width. Its length
  // is 8 + 3n, so 11 for one component. Later edits rely on the layout: byte 1 is the marker type
  // and byte 11 the sampling factors of the first component.
  auto frame = [](uint16_t w, uint16_t h, uint8_t n) {
    std::vector<uint8_t> v = {0xFF, 0xC3, 0, uint8_t(8 + 3 * n), 12, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), n};
    for (uint8_t c = 0; c < n; ++c) v.insert(v.end(), {uint8_t(c + 1), 0x11, 0});
    return v;
  };
  // Sixteen codes of two bits: four bytes of coded data.
  const std::vector<uint8_t> scan = {0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xD9};
  // Adds only the start marker; the end marker comes with the scan.
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v = {0xFF, 0xD8};
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  std::vector<uint8_t> predictor9 = scan;
  // Byte 7 of the scan header selects the predictor, and lossless JPEG defines only 0 to 7.
  predictor9[7] = 9;
  std::vector<uint8_t> overfull = {0xFF, 0xC4, 0x00, 0x16, 0x00, 3, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2};  // three codes of one bit
  // A DHT segment of one table; counts[l - 1] codes of length l, each symbol 14.
  auto huffman = [](uint8_t id, std::vector<uint8_t> counts) {
    // Fills the list up to the sixteen counts a table must have, so callers give only the leading
    // ones.
    counts.resize(16);
    size_t n = 0;
    for (uint8_t c : counts) n += c;
    // 19 is two length bytes, one id and sixteen counts. With 255 codes the length is 274, or
    // 0x0112, so the high byte is needed.
    std::vector<uint8_t> v = {0xFF, 0xC4, uint8_t((19 + n) >> 8), uint8_t(19 + n), id};
    v.insert(v.end(), counts.begin(), counts.end());
    v.insert(v.end(), n, 14);
    return v;
  };
  std::vector<uint8_t> baseline = frame(4, 4, 1);
  baseline[1] = 0xC0;
  std::vector<uint8_t> subsampled = frame(4, 4, 1);
  // 0x21 asks for a horizontal factor of 2 instead of 1.
  subsampled[11] = 0x21;
  // The over-full tables each break the code space at another length. After one code of one bit
  // only two of two bits remain, and three are asked for. With codes of one and two bits taken, a
  // quarter of the 512 nine-bit codes is left, 128 for the 200 wanted. One code at each of 15
  // lengths leaves two of sixteen bits, not three.
  struct { const char* name; std::vector<uint8_t> stream; const char* reason; } cases[] = {
      {"huge frame", join({frame(65535, 65535, 4), table, scan}), "too large"},
      {"baseline frame", join({baseline, table, scan}), "lossless"},
      {"scan first", join({table, scan}), "before the frame"},
      {"over-full table", join({frame(4, 4, 1), overfull, scan}), "more codes"},
      // Far more codes than fit, in the last of the four tables: nothing may be
      // built from it before the whole table is found wrong.
      {"255 codes of one bit", join({frame(4, 4, 1), huffman(3, {255}), scan}), "more codes"},
      {"over-full at the second length", join({frame(4, 4, 1), huffman(1, {1, 3}), scan}), "more codes"},
      {"over-full at the ninth length", join({frame(4, 4, 1), huffman(2, {1, 1, 0, 0, 0, 0, 0, 0, 200}), scan}),
       "more codes"},
      {"over-full past the fast lengths",
       join({frame(4, 4, 1), huffman(0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}), table, scan}),
       "more codes"},
      {"a valid table before an over-full one",
       join({frame(4, 4, 1), table, huffman(3, {3}), scan}), "more codes"},
      {"predictor 9", join({frame(4, 4, 1), table, predictor9}), "predictor"},
      {"subsampled", join({subsampled, table, scan}), "subsampled"},
      {"no table", join({frame(4, 4, 1), scan}), "missing Huffman table"},
      {"other size", join({frame(5, 4, 1), table, scan}), "does not match"},
      {"segment past the end", {0xFF, 0xD8, 0xFF, 0xC3, 0x40, 0x00, 12}, "past the end"},
      {"no start", {0x00, 0x01, 0x02}, "no start of image"},
  };
  for (auto& c : cases) {
    HRESULT hr = S_OK;
    Ref<Kx::IBitmap> decoded = DecodeCrafted(c.stream, &hr);
    EXPECT_LT(hr, 0) << c.name;
    EXPECT_FALSE(decoded) << c.name;
    // Checking the reason shows that the stream failed at the intended check and not at some
    // earlier one.
    EXPECT_NE(ErrorText().find(c.reason), std::string::npos) << c.name << ": " << ErrorText();
  }
  // The same pieces well formed decode: 16 flat samples of the initial prediction.
  HRESULT hr = S_OK;
  // Guards the cases above: if the shared pieces were themselves malformed, each case might fail
  // for the wrong cause. The expected samples are 2048 because the first prediction is half the
  // 12-bit range, 1 << 11.
  std::vector<uint8_t> good = join({frame(4, 4, 1), table, scan});
  Ref<Kx::IBitmap> decoded = DecodeCrafted(good, &hr);
  ASSERT_EQ(hr, S_OK) << ErrorText();
  EXPECT_EQ(SamplesOf(decoded.get(), PatternCase{"", Pattern::Flat, 4, 4, 12, 1}),
            std::vector<uint16_t>(16, 2048));
}

TEST(Jpeg, RestartIntervalsRestartThePrediction) {
  // 2 x 2, 8 bits, a restart after each line; one two-bit code "00" for a zero
  // difference, so every sample is the initial prediction 128.
  const std::vector<uint8_t> head = {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 2, 0, 2, 1, 1, 0x11, 0,
                                     0xFF, 0xC4, 0x00, 0x14, 0x00, 0, 1, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0xFF, 0xDD, 0, 4, 0, 2,
                                     0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 0, 0};
  // Takes only the coded bytes between the scan header and the end marker, so the cases differ in
  // nothing else.
  auto stream = [&](std::initializer_list<uint8_t> coded) {
    std::vector<uint8_t> v = head;
    v.insert(v.end(), coded);
    v.insert(v.end(), {0xFF, 0xD9});
    return v;
  };
  PatternCase c{"g8", Pattern::Flat, 2, 2, 8, 1};
  HRESULT hr = S_OK;
  // 0x0F is 0000 1111: two 00 codes for the two samples of a line, then padding with ones. FF D0
  // is the first restart marker, after which the second line is coded in the same way.
  Ref<Kx::IBitmap> decoded = DecodeCrafted(stream({0x0F, 0xFF, 0xD0, 0x0F}), &hr, c);
  ASSERT_EQ(hr, S_OK) << ErrorText();
  EXPECT_EQ(SamplesOf(decoded.get(), c), std::vector<uint16_t>(4, 128));
  // Without the marker the bits alone could still supply four codes, so the decoder has to insist
  // on the marker and name it in the error.
  decoded = DecodeCrafted(stream({0x0F, 0x0F}), &hr, c);  // the marker left out
  EXPECT_LT(hr, 0);
  EXPECT_NE(ErrorText().find("restart"), std::string::npos) << ErrorText();
  // Restart markers count from D0 upwards, so D3 in first place means that intervals were lost,
  // and decoding must fail.
  decoded = DecodeCrafted(stream({0x0F, 0xFF, 0xD3, 0x0F}), &hr, c);  // out of sequence
  EXPECT_LT(hr, 0);
}

}  // namespace
