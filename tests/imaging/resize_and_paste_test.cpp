/*
 * Checks resizing, resampling and pasting of one-bit, 8-bit, 24-bit and 16-bit images, mostly
 * against slow references that work one line at a time. RefResize and RefResample16 run RefLine
 * over each source row, round to integers, then run it over the columns of that result; the
 * library's output must equal theirs exactly, whatever the processor count. The fixture changes
 * process-wide settings and puts them back after each test. The progress tests share the recorder
 * g_progress, which has to be cleared before each recorded call, and g_escapeAfter, which has to
 * return to -1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "ImageFixtures.h"
#include "PointFixtures.h"
#include "imaging/ColorTables.h"
#include "imaging/KIPColorReduction.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"
#include "imaging/ResizeAndPaste.h"
#include "support/Translator.h"

namespace {

using pointfx::Kind;
// A COLORREF made by RGB() has a zero top byte, so this value cannot be mistaken for a real key,
// not even for white, 0x00FFFFFF.
constexpr COLORREF kNoKey = 0xFFFFFFFF;

// ---------------------------------------------------------------------------
// The resampling walked sample by sample with its running sums, on white
// intermediates of the full working sizes, one line at a time.

using Pixel = std::array<double, 3>;

// n samples of three channels to m; matched[i] marks key samples.
std::vector<std::array<int, 3>> RefLine(const std::vector<Pixel>& x, const std::vector<bool>& matched, uint32_t m,
                                        const Pixel& key, bool keyed) {
  const uint32_t n = static_cast<uint32_t>(x.size());
  // f is output samples per input sample and s the stretch of input that one output covers. While
  // walking, w is the unused part of input sample i and need the stretch still missing from the
  // current output. At least one input sample is required, since x[0] is read at once.
  const double f = double(m) / double(n), s = 1 / f;
  std::vector<std::array<int, 3>> out;
  uint32_t i = 0;
  double w = 1.0, need = s;
  Pixel acc{0, 0, 0};
  bool hit = false;
  while (out.size() < m) {
    const Pixel& p = x[i];
    const Pixel& q = i + 1 < n ? x[i + 1] : x[i];
    // A key sample is never blended: if any sample touched by an output matches, that output
    // becomes the key itself. The next sample counts even when its weight is 0, so two samples
    // with the key in second place, enlarged to four, give four key samples.
    hit = hit || (keyed && (matched[i] || matched[i + 1 < n ? i + 1 : i]));
    Pixel v;
    // The value slides from this sample to the next as w shrinks; the last sample has no successor
    // and is paired with itself.
    for (int c = 0; c < 3; ++c) v[c] = p[c] * w + q[c] * (1 - w);
    // The last input sample keeps producing outputs whatever w has come to, so rounding in the
    // running sums can neither push i past the end nor leave the line short of m outputs.
    if (w >= need || i == n - 1) {
      std::array<int, 3> o;
      for (int c = 0; c < 3; ++c) o[c] = hit ? int(key[c]) : int(std::trunc((acc[c] + v[c] * need) * f + 0.5));
      out.push_back(o);
      acc = {0, 0, 0};
      hit = false;
      w = w - need;
      need = s;
    } else {
      // The rest of this sample goes into the sum with its width as weight; multiplying by f when
      // the output is finished turns the weighted sum into a mean.
      for (int c = 0; c < 3; ++c) acc[c] = acc[c] + v[c] * w;
      need = need - w;
      w = 1.0;
      ++i;
    }
  }
  return out;
}

struct Grid {
  uint32_t width, height;
  std::vector<std::array<int, 3>> px;  // white at first
  Grid(uint32_t w, uint32_t h) : width(w), height(h), px(size_t{w} * h, {255, 255, 255}) {}
  std::array<int, 3>& at(uint32_t x, uint32_t y) { return px[size_t{y} * width + x]; }
};

CKIPImage* RefResize(const CKIPImage* src, uint32_t dw, uint32_t dh, COLORREF key) {
  const uint32_t sw = src->GetWidth(), sh = src->GetHeight();
  const bool keyed = key != kNoKey;
  // The channels are ordered blue, green, red, as a 24-bit row stores them, while a COLORREF has
  // blue in bits 16 to 23. With kNoKey this comes out as white, so matches() can be true for white
  // samples; the keyed flag is what keeps RefLine from acting on it.
  const Pixel keyPixel{double((key >> 16) & 0xFF), double((key >> 8) & 0xFF), double(key & 0xFF)};
  auto matches = [&](const std::array<int, 3>& p) {
    return p[0] == keyPixel[0] && p[1] == keyPixel[1] && p[2] == keyPixel[2];
  };
  Grid first(std::max(sw, dw) + 1, sh + 1), second(dw + 1, std::max(sh, dh) + 1);
  const UINT bits = src->GetBitsPerPixel();
  for (uint32_t r = 0; r < sh; ++r) {
    std::vector<Pixel> line;
    std::vector<bool> matched;
    for (uint32_t x = 0; x < sw; ++x) {
      // A one-channel source fills only the first place. The other two stay white, and the key
      // comparison of the second pass sees them that way.
      std::array<int, 3> p{255, 255, 255};
      if (bits == 24) {
        const BYTE* b = src->GetMemoryRow(r) + 3 * x;
        p = {b[0], b[1], b[2]};
      } else if (bits == 1) {
        p[0] = src->GetBit(x, r);
      } else if (src->IsGrayPalette()) {
        p[0] = src->GetMemoryRow(r)[x];
      } else {
        UINT colour = 0;
        src->GetPaletteEntry(src->GetMemoryRow(r)[x], &colour);
        p = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int(colour >> 16)};
      }
      line.push_back({double(p[0]), double(p[1]), double(p[2])});
      matched.push_back(bits == 24 && matches(p));
    }
    // The first pass honours a key for 24-bit sources only, while the second honours it for every
    // kind. A grey level can therefore be blended along its row before the comparison takes place.
    auto out = RefLine(line, matched, dw, keyPixel, keyed && bits == 24);
    // One-channel sources write only the first byte of the white intermediate.
    const bool threeChannels = bits == 24 || (bits == 8 && !src->IsGrayPalette());
    for (uint32_t x = 0; x < dw; ++x)
      for (int c = 0; c < 3; ++c) first.at(x, r)[c] = threeChannels || c == 0 ? BYTE(out[x][c]) : 255;
  }
  for (uint32_t x = 0; x < dw; ++x) {
    std::vector<Pixel> line;
    std::vector<bool> matched;
    for (uint32_t r = 0; r < sh; ++r) {
      // The second pass starts from samples already rounded to bytes. Carrying the doubles over
      // from the first pass would round once instead of twice and could differ by a level.
      const auto& p = first.at(x, r);
      line.push_back({double(p[0]), double(p[1]), double(p[2])});
      matched.push_back(matches(p));
    }
    auto out = RefLine(line, matched, dh, keyPixel, keyed);
    for (uint32_t r = 0; r < dh; ++r)
      for (int c = 0; c < 3; ++c) second.at(x, r)[c] = BYTE(out[r][c]);
  }
  auto* dst = new CKIPImage;
  if (bits != 24) dst->SetPalette(src->GetPaletteCount(), src->DuplicatePalette());
  dst->Create(src->GetName(), dw, dh, 77, 88, bits);
  if (bits == 8 && !src->IsGrayPalette()) {
    // The colours handed to the reduction are the destination's dw x dh
    // samples: mapped top-aligned from the taller second intermediate, the
    // destination would take the rows above the resampled ones.
    CKIPImage temp;
    temp.Create("Temp", dw, dh, 1, 1, 24);
    for (uint32_t r = 0; r < dh; ++r)
      for (uint32_t x = 0; x < dw; ++x)
        for (int c = 0; c < 3; ++c) temp.GetMemoryRow(r)[3 * x + c] = BYTE(second.at(x, r)[c]);
    CKIPColorReduction reduction(5);
    RGBQUAD table[256] = {};
    uint32_t count = 0;
    reduction.BuildTree(&temp, table, &count, dw, dh, nullptr);
    // Entries the reduction did not fill repeat entry 0, so that whole palettes can be compared.
    for (uint32_t i = count; i < 256; ++i) table[i] = table[0];
    PaletteArray palette = AllocatePalette(256);
    std::memcpy(palette.get(), table, sizeof table);
    dst->SetPalette(256, std::move(palette));
    reduction.Map(&temp, dst, nullptr);
    return dst;
  }
  for (uint32_t r = 0; r < dh; ++r)
    for (uint32_t x = 0; x < dw; ++x) {
      // For a one-bit image the samples are 0 and 1, so the rounding in each pass has already made
      // the decision: a mean of 0.5 or more sets the bit.
      const auto& p = second.at(x, r);
      if (bits == 24)
        for (int c = 0; c < 3; ++c) dst->GetMemoryRow(r)[3 * x + c] = BYTE(p[c]);
      else if (bits == 8)
        dst->GetMemoryRow(r)[x] = BYTE(p[0]);
      else
        dst->SetBit(x, r, BYTE(p[0]));
    }
  return dst;
}

// Declared ahead because tests above its definition use it; the definition needs RefLine and
// stands with the 16-bit tests.
Image16Ptr RefResample16(const CKIPImage16Bit* src, uint32_t dw, uint32_t dh);

class ResizeAndPaste : public ::testing::Test {
protected:
  // The Escape test expects the work to stop at the very report that raises the key, so polling
  // must not wait for an interval to pass.
  void SetUp() override { kip::SetAbortPollInterval(0); }
  void TearDown() override {
    // Both settings outlive a test, so they are put back even when an assertion ends it early. A
    // processor count of 0 stands for all processors.
    kip::SetParallelProcessorCount(0);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  }
};

// Enlarging, reducing, both at once and one-pixel lines, every kind, with
// and without a key colour, against the plain walk.
TEST_F(ResizeAndPaste, ResamplingMatchesTheRunningSumWalk) {
  const UINT sources[][2] = {{7, 5}, {1, 1}, {13, 3}, {2, 9}};
  const UINT targets[][2] = {{4, 3}, {15, 11}, {1, 1}, {7, 5}, {20, 2}, {3, 17}};
  for (unsigned processors : {1u, 5u}) {
    kip::SetParallelProcessorCount(processors);
    for (Kind kind : pointfx::kAllKinds)
      for (const auto& s : sources)
        for (const auto& t : targets)
          for (COLORREF key : {kNoKey, COLORREF(0x00FFFFFF)}) {
            // The seed comes from the size, so a failing case named by the trace can be repeated
            // with the same pixels.
            ImagePtr source = pointfx::MakeRandomImage(s[0], s[1], kind, s[0] * 11 + s[1]);
            ImagePtr before(source->Clone(true));
            SCOPED_TRACE(testing::Message() << pointfx::KindName(kind) << " " << s[0] << "x" << s[1] << " to " << t[0]
                                            << "x" << t[1] << " key " << key << " on " << processors);
            ImagePtr result(ResizeImage(source.get(), true, t[0], t[1], 77, 88, key, nullptr));
            ImagePtr expected(RefResize(source.get(), t[0], t[1], key));
            ASSERT_TRUE(result);
            ASSERT_TRUE(pointfx::SameMemory(*result, *expected));
            ASSERT_TRUE(pointfx::SamePalette(*result, *expected));
            EXPECT_EQ(result->GetXResolution(), 77u);
            EXPECT_EQ(result->GetName(), source->GetName());
            // Resizing must leave its source alone, which is why a copy was taken before the call.
            ASSERT_TRUE(pointfx::SameMemory(*source, *before));
          }
  }
}

// Colour keys planted in every seventh pixel, as the bytes of the first
// pass's samples (blue, green, red; one-channel sources carry white in the
// other two): a 24-bit source meets them in both passes, a grey one in the
// second where whole runs of them survive the first.
COLORREF PlantKey(CKIPImage& image) {
  const bool colour = image.GetBitsPerPixel() == 24;
  for (UINT r = 0; r < image.GetHeight(); ++r)
    for (UINT x = 0; x < image.GetWidth(); ++x)
      if ((x + 3 * r) % 7 == 0 || (colour ? false : (x / 4 + r / 3) % 5 == 0)) {
        // A 24-bit pixel is written as 0x30, 0x20, 0x10, which read as blue, green, red is
        // RGB(0x10, 0x20, 0x30). A grey pixel is the single byte 0x30 and is met with white beside
        // it, hence the other key, RGB(0xFF, 0xFF, 0x30). The returned key has to follow the bytes
        // written here.
        BYTE* p = image.GetMemoryRow(r) + (colour ? 3 * x : x);
        p[0] = 0x30;
        if (colour) p[1] = 0x20, p[2] = 0x10;
      }
  return colour ? RGB(0x10, 0x20, 0x30) : RGB(0xFF, 0xFF, 0x30);
}

// Sizes that leave a lone last row, lines of one or two samples, sizes equal
// in one direction or both (row padding included), on one, four and all
// processors, with and without a key, against the walk.
TEST_F(ResizeAndPaste, ResamplingMatchesTheWalkOnEveryProcessorCount) {
  const UINT cases[][4] = {{63, 37, 127, 75}, {63, 37, 31, 18}, {63, 37, 63, 80}, {63, 37, 20, 37},
                           {63, 37, 63, 37},  {1, 9, 5, 4},     {9, 1, 4, 5},     {64, 2, 3, 7},
                           {2, 64, 7, 3},     {40, 30, 1, 1},   {5, 4, 300, 2}};
  for (unsigned processors : {1u, 4u, 0u}) {
    kip::SetParallelProcessorCount(processors);
    for (Kind kind : pointfx::kAllKinds)
      for (const auto& c : cases)
        for (bool keyed : {false, true}) {
          // PlantKey writes whole bytes, either three per pixel or one grey level, so one-bit and
          // colour palette images run without a key.
          if (keyed && kind != Kind::TrueColour && kind != Kind::Grey) continue;
          ImagePtr source = pointfx::MakeRandomImage(c[0], c[1], kind, c[0] + 7 * c[1]);
          // The key is planted before either resize runs, so the library and the reference see the
          // same changed source.
          const COLORREF key = keyed ? PlantKey(*source) : kNoKey;
          SCOPED_TRACE(testing::Message() << pointfx::KindName(kind) << " " << c[0] << "x" << c[1] << " to " << c[2]
                                          << "x" << c[3] << " key " << key << " on " << processors);
          ImagePtr result(ResizeImage(source.get(), true, c[2], c[3], 77, 88, key, nullptr));
          ImagePtr expected(RefResize(source.get(), c[2], c[3], key));
          ASSERT_TRUE(result);
          ASSERT_TRUE(pointfx::SameMemory(*result, *expected));
          ASSERT_TRUE(pointfx::SamePalette(*result, *expected));
        }
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "16-bit " << c[0] << "x" << c[1] << " to " << c[2] << "x" << c[3] << " on "
                                      << processors);
      // The stride is three values longer than the width, so code that steps from row to row by
      // the width would read wrong samples.
      Image16Ptr source = pointfx::MakeRandom16(c[0], c[1], c[0] + 3, 12, c[0] + 7 * c[1], true);
      Image16Ptr result(ResizeImage16(source.get(), true, c[2], c[3], 1, 1, nullptr));
      ASSERT_TRUE(result);
      ASSERT_TRUE(pointfx::SameValues16(*result, *RefResample16(source.get(), c[2], c[3])));
    }
  }
}

// Filling an existing image writes its pixels only: the padding of a grey
// destination stays as it was, a 24-bit one's is white as before, and the
// values past a 16-bit destination's width stay.
TEST_F(ResizeAndPaste, ResamplingIntoAnImageKeepsItsPadding) {
  ImagePtr grey = pointfx::MakeRandomImage(9, 6, Kind::Grey, 4);
  ImagePtr greyDst = pointfx::MakeRandomImage(13, 5, Kind::Grey, 5);
  // A row of 13 bytes is padded to a stride of 16. The marker 0x5A in the last three shows whether
  // the padding was written.
  for (UINT r = 0; r < 5; ++r) std::memset(greyDst->GetMemoryRow(r) + 13, 0x5A, greyDst->GetRowPadding());
  ASSERT_TRUE(ResampleImage(grey.get(), greyDst.get(), kNoKey, nullptr));
  ImagePtr expected(RefResize(grey.get(), 13, 5, kNoKey));
  for (UINT r = 0; r < 5; ++r) {
    EXPECT_EQ(std::memcmp(greyDst->GetMemoryRow(r), expected->GetMemoryRow(r), 13), 0) << r;
    for (UINT i = 13; i < greyDst->GetStride(); ++i) EXPECT_EQ(greyDst->GetMemoryRow(r)[i], 0x5A) << r;
  }
  ImagePtr colour = pointfx::MakeRandomImage(9, 6, Kind::TrueColour, 4);
  ImagePtr colourDst = pointfx::MakeRandomImage(7, 5, Kind::TrueColour, 5);
  // Seven pixels take 21 of 24 bytes. Here the marker must vanish, because the whole memory is
  // compared with that of a newly created image.
  for (UINT r = 0; r < 5; ++r) std::memset(colourDst->GetMemoryRow(r) + 21, 0x5A, colourDst->GetRowPadding());
  ASSERT_TRUE(ResampleImage(colour.get(), colourDst.get(), kNoKey, nullptr));
  ImagePtr expectedColour(RefResize(colour.get(), 7, 5, kNoKey));
  EXPECT_TRUE(pointfx::SameMemory(*colourDst, *expectedColour));

  Image16Ptr source16 = pointfx::MakeRandom16(9, 6, 11, 12, 4, false);
  // Width 13 in a stride of 16: columns 13 to 15 belong to the buffer but not to the picture, and
  // are compared with the copy taken before the call.
  Image16Ptr dst16 = pointfx::MakeRandom16(13, 5, 16, 12, 5, false);
  Image16Ptr before(new CKIPImage16Bit(dst16.get(), true));
  ASSERT_TRUE(ResampleImage16(source16.get(), dst16.get(), nullptr));
  Image16Ptr expected16 = RefResample16(source16.get(), 13, 5);
  for (UINT r = 0; r < 5; ++r)
    for (UINT x = 0; x < 16; ++x)
      ASSERT_EQ(*dst16->GetPixelPtr(x, r), x < 13 ? *expected16->GetPixelPtr(x, r) : *before->GetPixelPtr(x, r))
          << x << "," << r;
}

ImagePtr GreyRow(std::initializer_list<BYTE> values) {
  ImagePtr image(new CKIPImage);
  // With the grey ramp as palette, an index is also its grey level, so the expected values can be
  // written as plain numbers.
  image->SetPalette(256, NewGrayRampPalette());
  image->Create("row", static_cast<UINT>(values.size()), 1, 300, 300, 8);
  UINT x = 0;
  for (BYTE v : values) image->GetRow(0)[x++] = v;
  return image;
}

TEST_F(ResizeAndPaste, StatedLinesAndSizes) {
  // Each output covers half an input sample. The first takes 0; the second starts halfway and
  // takes 0 * 0.5 + 100 * 0.5 = 50; the last two fall on the final sample, which has no neighbour
  // to blend with, and give 100.
  ImagePtr up(ResizeImage(GreyRow({0, 100}).get(), true, 4, 1, 1, 1, kNoKey, nullptr));
  EXPECT_EQ(PicturePixels(*up), (std::vector<uint32_t>{0, 50, 100, 100}));
  // Each output covers two inputs, so the pairs (0, 0) and (100, 100) are averaged without mixing.
  ImagePtr down(ResizeImage(GreyRow({0, 0, 100, 100}).get(), true, 2, 1, 1, 1, kNoKey, nullptr));
  EXPECT_EQ(PicturePixels(*down), (std::vector<uint32_t>{0, 100}));

  ImagePtr image = pointfx::MakeRandomImage(10, 7, Kind::TrueColour, 1);
  image->SetResolution(300, 300);
  // The resolution grows with the scale, 300 to 600, so the printed size stays the same.
  ImagePtr twice(ResizeImageByScale(image.get(), 2.0, kNoKey, nullptr));
  EXPECT_EQ(twice->GetWidth(), 20u);
  EXPECT_EQ(twice->GetHeight(), 14u);
  EXPECT_EQ(twice->GetXResolution(), 600u);
  ImagePtr small = pointfx::MakeRandomImage(7, 5, Kind::Grey, 1);
  // 3.5 becomes 4 and 2.5 becomes 3: halves go up, not to the nearest even number.
  ImagePtr half(ResizeImageByScale(small.get(), 0.5, kNoKey, nullptr));
  EXPECT_EQ(half->GetWidth(), 4u);
  EXPECT_EQ(half->GetHeight(), 3u);
  ImagePtr hundred = pointfx::MakeRandomImage(100, 100, Kind::Grey, 1);
  // 100 * 0.001 is 0.1, which would round to nothing; a side is held at one pixel or more.
  ImagePtr tiny(ResizeImageByScale(hundred.get(), 0.001, kNoKey, nullptr));
  EXPECT_EQ(tiny->GetWidth(), 1u);
  EXPECT_EQ(tiny->GetHeight(), 1u);

  ImagePtr wide = pointfx::MakeRandomImage(100, 50, Kind::Grey, 1);
  // The smaller of the two ratios decides, so the proportions hold: min(200 / 100, 200 / 50) = 2
  // gives 200 x 100, and below min(10 / 100, 30 / 50) = 0.1 gives 10 x 5.
  ImagePtr fitted(ResizeImageToFit(wide.get(), 200, 200, nullptr));
  EXPECT_EQ(fitted->GetWidth(), 200u);
  EXPECT_EQ(fitted->GetHeight(), 100u);
  ImagePtr shrunk(ResizeImageToFit(wide.get(), 10, 30, nullptr));
  EXPECT_EQ(shrunk->GetWidth(), 10u);
  EXPECT_EQ(shrunk->GetHeight(), 5u);
}

// Scales and sizes read from a filter file are refused before anything is
// made, with a text, never as an image of the wrong size.
TEST_F(ResizeAndPaste, UnusableScalesAndSizesGiveNullWithAText) {
  ImagePtr image = pointfx::MakeRandomImage(100, 100, Kind::Grey, 1);
  Image16Ptr image16 = pointfx::MakeRandom16(100, 100, 100, 12, 1, false);
  const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (double scale : bad) {
    // The text is set anew before each call, so a message left by the previous one cannot satisfy
    // the check.
    SetLastErrorText(0, "%s", "");
    EXPECT_FALSE(ImagePtr(ResizeImageByScale(image.get(), scale, kNoKey, nullptr))) << scale;
    EXPECT_NE(std::string(GetLastErrorText()).find("Invalid scale factor"), std::string::npos) << scale;
    SetLastErrorText(0, "%s", "");
    EXPECT_FALSE(Image16Ptr(ResizeImage16ByScale(image16.get(), scale, nullptr))) << scale;
    EXPECT_NE(std::string(GetLastErrorText()).find("Invalid scale factor"), std::string::npos) << scale;
  }
  // With 100 pixels a side, 1e7 asks for sides of 1e9, which fit in 32 bits although their product
  // does not; 1e12 asks for 1e14, which does not fit at all. Both must fail with some text; its
  // wording is left open.
  for (double scale : {1e7, 1e12}) {
    SetLastErrorText(0, "%s", "");
    EXPECT_FALSE(ImagePtr(ResizeImageByScale(image.get(), scale, kNoKey, nullptr)));
    EXPECT_NE(std::string(GetLastErrorText()), "");
    SetLastErrorText(0, "%s", "");
    EXPECT_FALSE(Image16Ptr(ResizeImage16ByScale(image16.get(), scale, nullptr)));
    EXPECT_NE(std::string(GetLastErrorText()), "");
  }
  EXPECT_FALSE(ImagePtr(ResizeImageToFit(image.get(), 0, 100, nullptr)));
  EXPECT_FALSE(ImagePtr(ResizeImage(image.get(), true, 0, 10, 1, 1, kNoKey, nullptr)));
  EXPECT_FALSE(ImagePtr(ResizeImageByScale(nullptr, 2.0, kNoKey, nullptr)));
  // An image on which Create was never called has no pixels; it is refused both as source and as
  // destination.
  CKIPImage empty;
  EXPECT_FALSE(ImagePtr(ResizeImage(&empty, true, 5, 5, 1, 1, kNoKey, nullptr)));
  EXPECT_FALSE(ResampleImage(image.get(), &empty, kNoKey, nullptr));
}

TEST_F(ResizeAndPaste, ColourPaletteImagesGetAReducedPaletteWithARepeatedTail) {
  ImagePtr image(new CKIPImage);
  PaletteArray palette = AllocatePalette(4);
  // RGBQUAD lists blue, green, red, so the first three entries are red, green and blue in that
  // order.
  palette[0] = RGBQUAD{0, 0, 200, 0};
  palette[1] = RGBQUAD{0, 200, 0, 0};
  palette[2] = RGBQUAD{200, 0, 0, 0};
  palette[3] = RGBQUAD{9, 9, 9, 0};
  image->SetPalette(4, std::move(palette));
  image->Create("c", 8, 8, 1, 1, 8);
  // Four blocks of 4 x 4, one per palette entry. Halving the size averages pairs that lie inside a
  // block, so no mixed colours arise and four entries are enough for the result.
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) image->GetRow(y)[x] = BYTE((x / 4) + 2 * (y / 4));
  // The count checked at the end is one report for each of the 8 source rows, one for each of the
  // 4 destination columns and a single one for the colour mapping.
  g_progress.clear();
  ImagePtr result(ResizeImage(image.get(), true, 4, 4, 1, 1, kNoKey, RecordProgress));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->GetPaletteCount(), 256u);
  const RGBQUAD first = result->GetPalette()[0];
  for (UINT i = 4; i < 256; ++i) {
    EXPECT_EQ(result->GetPalette()[i].rgbRed, first.rgbRed);
    EXPECT_EQ(result->GetPalette()[i].rgbBlue, first.rgbBlue);
  }
  UINT colour = 0;
  result->GetPixel(0, 0, &colour);
  EXPECT_EQ(colour, 0xC80000u);  // the top-left block keeps its red (200, 0, 0)
  // Pass 3 of a colour palette reports 100.0 once, after the two passes.
  ASSERT_EQ(g_progress.size(), 8u + 4u + 1u);
  EXPECT_EQ(g_progress.back(), 100.0);
}

TEST_F(ResizeAndPaste, ResamplingReportsItsThreePasses) {
  ImagePtr image = pointfx::MakeRandomImage(5, 2, Kind::Grey, 3);
  g_progress.clear();
  ImagePtr result(ResizeImage(image.get(), true, 4, 3, 1, 1, kNoKey, RecordProgress));
  ASSERT_TRUE(result);
  // Step i of n in pass p reports (p * n + i) / (3 * n), with n the source rows, then the
  // destination columns, then the destination rows: 2, 4 and 3 here, nine reports in all.
  const std::vector<double> expected = {0, 1 / 6.0, 4 / 12.0, 5 / 12.0, 6 / 12.0, 7 / 12.0, 6 / 9.0, 7 / 9.0, 8 / 9.0};
  ASSERT_EQ(g_progress.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(g_progress[i], expected[i]) << i;
}

TEST_F(ResizeAndPaste, EscapeInAnyPassGivesNull) {
  ImagePtr image = pointfx::MakeRandomImage(9, 6, Kind::TrueColour, 3);
  Image16Ptr image16 = pointfx::MakeRandom16(9, 6, 10, 12, 3, false);
  // Going from 9 x 6 to 5 x 4, the passes own reports 0 to 5, 6 to 10 and 11 to 14, so these three
  // numbers fall into one pass each.
  for (int after : {0, 7, 13}) {  // pass 1, pass 2, pass 3
    // An Escape left in the queue by the run before would stop this one too early.
    DrainKeyMessages();
    g_progress.clear();
    g_escapeAfter = after;
    EXPECT_FALSE(ImagePtr(ResizeImage(image.get(), true, 5, 4, 1, 1, kNoKey, RecordProgressAndEscape))) << after;
    // Reports are counted from 0, so the one that raises Escape is number after + 1, and none may
    // follow it.
    EXPECT_EQ(g_progress.size(), size_t(after + 1));
    DrainKeyMessages();
    g_progress.clear();
    EXPECT_FALSE(Image16Ptr(ResizeImage16(image16.get(), true, 5, 4, 1, 1, RecordProgressAndEscape))) << after;
    EXPECT_EQ(g_progress.size(), size_t(after + 1));
  }
  // Switches the simulated key off again, as the variable is shared with other tests.
  g_escapeAfter = -1;
}

// ---------------------------------------------------------------------------

TEST_F(ResizeAndPaste, PastingCopiesTheOverlapOnly) {
  for (Kind kind : pointfx::kAllKinds) {
    SCOPED_TRACE(pointfx::KindName(kind));
    ImagePtr source = pointfx::MakeRandomImage(4, 4, kind, 7);
    ImagePtr dst = pointfx::MakeRandomImage(4, 4, kind, 8);
    ImagePtr before(dst->Clone(true));
    // The offset is where the source's corner lands. At (-2, -2) source pixel (2, 2) falls on (0,
    // 0), and only a 2 x 2 corner of the destination is covered.
    ASSERT_TRUE(PasteImage(source.get(), dst.get(), -2, -2, kNoKey, nullptr));
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x)
        EXPECT_EQ(RawPixel(*dst, x, y), x < 2 && y < 2 ? RawPixel(*source, x + 2, y + 2) : RawPixel(*before, x, y));
    ImagePtr wide = pointfx::MakeRandomImage(9, 3, kind, 9);
    // Overlap at the far side: two columns fit, and source pixel (1, 1) lands on the last pixel of
    // the destination, (8, 2).
    ASSERT_TRUE(PasteImage(source.get(), wide.get(), 7, 1, kNoKey, nullptr));
    EXPECT_EQ(RawPixel(*wide, 8, 2), RawPixel(*source, 1, 1));
  }
  ImagePtr grey = pointfx::MakeRandomImage(4, 4, Kind::Grey, 1);
  ImagePtr rgb = pointfx::MakeRandomImage(4, 4, Kind::TrueColour, 1);
  // Pasting does not convert between pixel formats; a grey source on a 24-bit destination is
  // refused.
  EXPECT_FALSE(PasteImage(grey.get(), rgb.get(), 0, 0, kNoKey, nullptr));
  EXPECT_FALSE(PasteImage(nullptr, rgb.get(), 0, 0, kNoKey, nullptr));
}

TEST_F(ResizeAndPaste, KeyPixelsAreNotPasted) {
  ImagePtr rgb = pointfx::MakeRandomImage(3, 1, Kind::TrueColour, 1);
  rgb->SetPixelRGBValue(0, 0, 0x112233);
  rgb->SetPixelRGBValue(1, 0, 0x112234);
  ImagePtr target(new CKIPImage);
  target->Create("t", 3, 1, 1, 1, 24);
  // The second pixel differs from the key by one level of blue and must be pasted: the match is
  // exact. The first keeps the white of the new image.
  ASSERT_TRUE(PasteImage(rgb.get(), target.get(), 0, 0, RGB(0x11, 0x22, 0x33), nullptr));
  EXPECT_EQ(RawPixel(*target, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(RawPixel(*target, 1, 0), 0x112234u);

  ImagePtr grey = pointfx::MakeRandomImage(4, 1, Kind::Grey, 1);
  grey->GetRow(0)[0] = 40;
  grey->GetRow(0)[1] = 41;
  ImagePtr canvas = pointfx::MakeRandomImage(4, 1, Kind::Grey, 2);
  canvas->GetRow(0)[0] = 7;
  // For a grey paste the key is the grey level in all three channels, unlike resampling, where the
  // other two have to be white.
  ASSERT_TRUE(PasteImage(grey.get(), canvas.get(), 0, 0, RGB(40, 40, 40), nullptr));
  EXPECT_EQ(canvas->GetRow(0)[0], 7);
  EXPECT_EQ(canvas->GetRow(0)[1], 41);
}

TEST_F(ResizeAndPaste, PasteProgressCountsRowsInsideUnlessOneBit) {
  ImagePtr grey = pointfx::MakeRandomImage(3, 4, Kind::Grey, 1);
  ImagePtr canvas = pointfx::MakeRandomImage(5, 3, Kind::Grey, 2);
  g_progress.clear();
  // Placed at row 1 of a canvas three rows high, two of the four source rows land inside. Each
  // report is the row divided by the full source height, hence 0 and 1 / 4 and nothing more.
  ASSERT_TRUE(PasteImage(grey.get(), canvas.get(), 1, 1, kNoKey, RecordProgress));
  EXPECT_EQ(g_progress, (std::vector<double>{0, 0.25}));
  ImagePtr one = pointfx::MakeRandomImage(3, 4, Kind::OneBit, 1);
  ImagePtr oneCanvas = pointfx::MakeRandomImage(5, 3, Kind::OneBit, 2);
  g_progress.clear();
  // A one-bit source reports all four rows, including the two that fall outside the canvas.
  ASSERT_TRUE(PasteImage(one.get(), oneCanvas.get(), 1, 1, kNoKey, RecordProgress));
  EXPECT_EQ(g_progress, (std::vector<double>{0, 0.25, 0.5, 0.75}));
}

// ---------------------------------------------------------------------------

Image16Ptr RefResample16(const CKIPImage16Bit* src, uint32_t dw, uint32_t dh) {
  const uint32_t sw = src->GetWidth(), sh = src->GetHeight();
  std::vector<std::vector<double>> first(sh, std::vector<double>(dw));
  for (uint32_t r = 0; r < sh; ++r) {
    std::vector<Pixel> line;
    for (uint32_t x = 0; x < sw; ++x) line.push_back({double(*src->GetPixelPtr(x, r)), 0, 0});
    // RefLine works on three channels; the 16-bit value travels in the first one, and no key is in
    // play.
    auto out = RefLine(line, std::vector<bool>(sw), dw, Pixel{}, false);
    // Rounded to a whole 16-bit value between the passes, just as the 8-bit reference rounds to
    // bytes.
    for (uint32_t x = 0; x < dw; ++x) first[r][x] = uint16_t(out[x][0]);
  }
  Image16Ptr dst(new CKIPImage16Bit);
  dst->Create(dw, dh, dw, src->GetSignificantBits(), 1, 1);
  for (uint32_t x = 0; x < dw; ++x) {
    std::vector<Pixel> line;
    for (uint32_t r = 0; r < sh; ++r) line.push_back({first[r][x], 0, 0});
    auto out = RefLine(line, std::vector<bool>(sh), dh, Pixel{}, false);
    for (uint32_t r = 0; r < dh; ++r) *dst->GetPixelPtr(x, r) = uint16_t(out[r][0]);
  }
  return dst;
}

TEST_F(ResizeAndPaste, Resampling16MatchesTheWalk) {
  // The third number is the source stride; 9 for a width of 7 leaves two unused values per row.
  // The result must come out with stride equal to width.
  const UINT sources[][3] = {{7, 5, 9}, {1, 1, 1}, {13, 3, 13}};
  const UINT targets[][2] = {{4, 3}, {15, 11}, {1, 1}, {20, 2}};
  for (unsigned processors : {1u, 5u}) {
    kip::SetParallelProcessorCount(processors);
    for (UINT bits : {12u, 16u})
      for (const auto& s : sources)
        for (const auto& t : targets) {
          Image16Ptr source = pointfx::MakeRandom16(s[0], s[1], s[2], bits, s[0] + bits, bits == 12);
          Image16Ptr result(ResizeImage16(source.get(), true, t[0], t[1], 5, 6, nullptr));
          Image16Ptr expected = RefResample16(source.get(), t[0], t[1]);
          ASSERT_TRUE(result);
          EXPECT_EQ(result->GetStride(), t[0]);
          EXPECT_EQ(result->GetSignificantBits(), bits);
          EXPECT_EQ(result->GetXResolution(), 5u);
          for (UINT r = 0; r < t[1]; ++r)
            for (UINT x = 0; x < t[0]; ++x)
              ASSERT_EQ(*result->GetPixelPtr(x, r), *expected->GetPixelPtr(x, r))
                  << s[0] << "x" << s[1] << " to " << t[0] << "x" << t[1] << " at " << x << "," << r;
        }
  }
  // Equal sizes but 12 against 10 significant bits: the value ranges differ, so both resampling
  // and pasting refuse the pair.
  Image16Ptr a = pointfx::MakeRandom16(4, 4, 4, 12, 1, false);
  Image16Ptr b = pointfx::MakeRandom16(4, 4, 4, 10, 1, false);
  EXPECT_FALSE(ResampleImage16(a.get(), b.get(), nullptr));
  EXPECT_FALSE(PasteImage16(a.get(), b.get(), 0, 0, nullptr));
}

// A result large enough for several bands of rows, on one, four and all
// processors: values up to 65535, a source stride past its width, and the
// reports of all three passes in their order.
TEST_F(ResizeAndPaste, LargeResampling16MatchesTheWalkAndReportsEveryStep) {
  Image16Ptr source = pointfx::MakeRandom16(600, 2801, 603, 16, 9, false);
  // Worked out once before the loop, because the reference does not depend on the processor count
  // and is slow at this size.
  Image16Ptr expected = RefResample16(source.get(), 3000, 5603);
  for (unsigned processors : {1u, 4u, 0u}) {
    kip::SetParallelProcessorCount(processors);
    g_progress.clear();
    Image16Ptr result(ResizeImage16(source.get(), true, 3000, 5603, 1, 1, RecordProgress));
    ASSERT_TRUE(result);
    ASSERT_TRUE(pointfx::SameValues16(*result, *expected)) << processors;
    ASSERT_EQ(g_progress.size(), 2801u + 3000u + 5603u);
    // Index 2800 is the last source row and 2801 the first destination column, which reports (3000
    // + 0) / 9000 = 1 / 3. The sorted check afterwards shows that bands running in parallel still
    // report in order.
    EXPECT_DOUBLE_EQ(g_progress[2800], 2800 / (3.0 * 2801));
    EXPECT_DOUBLE_EQ(g_progress[2801], 1 / 3.0);
    EXPECT_DOUBLE_EQ(g_progress.back(), (5602 + 2 * 5603.0) / (3 * 5603.0));
    EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
  }
}

// Buffer row 0 is the bottom of the picture: a picture offset moves rows
// counted from the top.
TEST_F(ResizeAndPaste, Pasting16CountsRowsFromTheTopAndFillsTheRestWithZero) {
  Image16Ptr source = pointfx::MakeRandom16(3, 2, 4, 12, 5, false);
  // With false as second argument nothing is resampled: the source keeps its size and is placed in
  // the top left corner.
  Image16Ptr pasted(ResizeImage16(source.get(), false, 5, 4, 1, 1, nullptr));
  ASSERT_TRUE(pasted);
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 5; ++x) {
      // Picture row y is buffer row 1 - y in the source, two rows high, and 3 - y in the result,
      // four rows high.
      const uint16_t expected = x < 3 && y < 2 ? *source->GetPixelPtr(x, 1 - y) : 0;
      EXPECT_EQ(*pasted->GetPixelPtr(x, 3 - y), expected) << x << "," << y;
    }
  Image16Ptr canvas = pointfx::MakeRandom16(4, 4, 4, 12, 6, false);
  Image16Ptr before(new CKIPImage16Bit(canvas.get(), true));
  // Only the top source row fits, on the bottom row of the canvas, and its third column falls off
  // the right side. The last two checks look at the neighbours left of and above the pasted
  // pixels, which must be unchanged.
  ASSERT_TRUE(PasteImage16(source.get(), canvas.get(), 2, 3, nullptr));
  // Source picture (0, 0) lands at picture (2, 3), buffer row 0.
  EXPECT_EQ(*canvas->GetPixelPtr(2, 0), *source->GetPixelPtr(0, 1));
  EXPECT_EQ(*canvas->GetPixelPtr(3, 0), *source->GetPixelPtr(1, 1));
  EXPECT_EQ(*canvas->GetPixelPtr(1, 0), *before->GetPixelPtr(1, 0));
  EXPECT_EQ(*canvas->GetPixelPtr(2, 1), *before->GetPixelPtr(2, 1));
}

}  // namespace
