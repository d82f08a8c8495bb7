/*
 * Tests the 16-bit point operations by running them beside slow references that work straight from
 * the formulas. AllCases pairs a fast call with its reference; the main test feeds both the same
 * random image at several depths, sizes and processor counts and compares the pixels. Further
 * tests pin edge values worked out by hand, the sequence of progress reports, and cancelling
 * during a pass. The progress and escape tests share a global report list and escape threshold, so
 * these have to be set before a run starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ImageFixtures.h"
#include "PointFixtures.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"
#include "imaging/PointOperations16.h"

namespace {

// ---------------------------------------------------------------------------
// Plain references, value by value from the formulas. Formula operations
// take values above M as they are; histogram operations count and map them
// as M.

using ValueFunction = std::function<uint32_t(uint32_t v)>;

// Reads come from s and writes go to a fresh copy, so the source is untouched and the caller owns
// the returned image. The cast keeps the low 16 bits of the result, so f has to limit its value
// itself: 65536 would be stored as 0.
CKIPImage16Bit* MapEach(const CKIPImage16Bit* s, const ValueFunction& f) {
  auto* r = new CKIPImage16Bit(s, true);
  for (UINT y = 0; y < s->GetHeight(); ++y)
    for (UINT x = 0; x < s->GetWidth(); ++x) *r->GetPixelPtr(x, y) = static_cast<uint16_t>(f(*s->GetPixelPtr(x, y)));
  return r;
}

// The vector has M + 1 entries, so a pixel above M would index past its end if it were not limited
// first.
std::vector<uint32_t> Histogram16(const CKIPImage16Bit* s) {
  const uint32_t M = s->GetMaxValue();
  std::vector<uint32_t> hist(M + 1);
  for (UINT y = 0; y < s->GetHeight(); ++y)
    for (UINT x = 0; x < s->GetWidth(); ++x) ++hist[std::min<uint32_t>(*s->GetPixelPtr(x, y), M)];
  return hist;
}

// The curve tops out at N - 2, one below M. With all pixels of a 12-bit image at 700, sum reaches
// 1 at level 700 and the table gives trunc(4094 * 1 + 0.5) = 4094, not 4095.
CKIPImage16Bit* RefEqualize16(const CKIPImage16Bit* s) {
  const uint32_t M = s->GetMaxValue(), N = M + 1;
  const std::vector<uint32_t> hist = Histogram16(s);
  std::vector<uint32_t> table(N);
  double sum = 0;
  for (uint32_t i = 0; i < N; ++i) {
    sum += double(hist[i]) / (double(s->GetWidth()) * s->GetHeight());
    // Adding many rounded shares can drift just over 1, so the running sum is capped before it
    // scales the level.
    if (sum > 1.0) sum = 1.0;
    table[i] = std::min<uint32_t>(uint32_t(std::trunc((N - 2.0) * sum + 0.5)), N - 2);
  }
  return MapEach(s, [&](uint32_t v) { return table[std::min(v, M)]; });
}

CKIPImage16Bit* RefNormalize16(const CKIPImage16Bit* s) {
  const uint32_t M = s->GetMaxValue();
  // Pixels enter unclipped, so a value above M raises mx. Since mn ends no higher than the
  // smallest pixel, the unsigned v - mn below cannot wrap.
  uint32_t mn = M, mx = 0;
  for (UINT y = 0; y < s->GetHeight(); ++y)
    for (UINT x = 0; x < s->GetWidth(); ++x) {
      mn = std::min<uint32_t>(mn, *s->GetPixelPtr(x, y));
      mx = std::max<uint32_t>(mx, *s->GetPixelPtr(x, y));
    }
  return MapEach(s, [&](uint32_t v) { return mx == mn ? 0u : uint32_t(std::trunc(M * (double(v - mn) / double(mx - mn)))); });
}

// Finds low by adding up pixel counts from the dark end and high from the bright end, each
// stopping at the first occupied level where the count reaches its share of total. Pixels at 0 and
// M are left out of total, so large black or white areas do not raise the counts to be reached.
CKIPImage16Bit* RefAdaptive16(const CKIPImage16Bit* s, double lowFraction, double highFraction) {
  const uint32_t M = s->GetMaxValue();
  const std::vector<uint32_t> hist = Histogram16(s);
  double total = 0;
  for (uint32_t v = 1; v < M; ++v) total += hist[v];
  const double lowCount = std::trunc(lowFraction * total), highCount = std::trunc(total * highFraction);
  uint32_t low = 0, high = 0;
  double c = 0;
  // The search for low runs up to M, while the one for high starts at M - 1. An image holding just
  // 0 and M therefore ends with low = M and high = 0 and takes the copy path.
  for (uint32_t v = 1; v <= M; ++v) {
    if (!hist[v]) continue;
    if (c + hist[v] >= lowCount) {
      low = v;
      break;
    }
    c += hist[v];
  }
  c = 0;
  for (int64_t v = int64_t{M} - 1; v >= 1; --v) {
    if (!hist[v]) continue;
    if (c + hist[v] >= highCount) {
      high = uint32_t(v);
      break;
    }
    c += hist[v];
  }
  // The two levels can meet or cross. With 5 pixels at 10, 90 at 20 and 5 at 30, and fractions 0.3
  // and 0.1, the counts to reach are 30 and 10. Both are met at 20, and the pixels come back
  // unchanged instead of being divided by a zero range.
  if (low >= high) return new CKIPImage16Bit(s, true);
  return MapEach(s, [&](uint32_t v) -> uint32_t {
    if (v < low) return 0;
    if (v > high) return M;
    return uint32_t(std::trunc(M * double(v - low) / double(high - low)));
  });
}

CKIPImage16Bit* RefGamma16(const CKIPImage16Bit* s, double gamma) {
  const double M = s->GetMaxValue();
  // A gamma of 1 leaves before the formula, so values above M survive as they are, while other
  // positive gammas limit them to M. NaN needs its own test because both comparisons are false for
  // it.
  if (gamma <= 0 || gamma == 1.0 || std::isnan(gamma)) return new CKIPImage16Bit(s, true);
  return MapEach(s, [&](uint32_t v) { return uint32_t(std::trunc(std::min(M, M * std::pow(v / M, 1 / gamma)))); });
}

// The curve has two straight pieces that meet at mid, where the result is half of M. With 0, 2047
// and 4095 on 12 bits, half is 2047, so an input of 4095 gives 2047 + 2047 = 4094: the white point
// lands one short of M.
uint32_t RefLevelMap16(uint32_t v, uint32_t black, uint32_t mid, uint32_t white, uint32_t M) {
  const uint32_t half = M >> 1;
  // Testing v < black first keeps the unsigned v - black from wrapping. A value that passes both
  // tests also proves mid is above black, so the divisor is not zero.
  if (v < mid) return mid < black || v < black ? 0 : uint32_t(std::trunc((double(v - black) * half) / double(mid - black)));
  if (v == mid) return half;
  double d = 0;
  // With no room between mid and white, or mid at or above M, inputs above mid stay at half. This
  // also keeps white - mid positive in the last branch.
  if (mid >= M || mid >= white)
    d = 0;
  else if (v >= white)
    d = half;
  else
    d = double(v - mid) * (double(half) / double(white - mid));
  return std::min<uint32_t>(uint32_t(std::trunc(half + d)), M);
}

CKIPImage16Bit* RefBrightness16(const CKIPImage16Bit* s, int32_t brightness, int32_t contrast) {
  const double M = s->GetMaxValue(), centre = s->GetValueCount() >> 1;
  const double offset = (brightness / 100.0) * M, factor = contrast / 100.0;
  // Contrast pivots on centre, and the sum is truncated, not rounded. For 12 bits with centre
  // 2048, brightness 30 and contrast -20, 1000 becomes 1000 + 209.6 + 1228.5 = 2438.1 and is
  // stored as 2438. The clamp comes before the cast, since converting a negative double to
  // unsigned is undefined.
  return MapEach(s, [&](uint32_t v) { return uint32_t(std::trunc(std::clamp(v + (v - centre) * factor + offset, 0.0, M))); });
}

CKIPImage16Bit* RefDynamic16(const CKIPImage16Bit* s, uint32_t strength, bool lighten) {
  const uint32_t M = s->GetMaxValue();
  const double N = s->GetValueCount();
  strength = std::min(strength, 100u);
  if (!strength) strength = 1;
  double sc = strength / 50.0;
  // The scale grows from 0.02 to 1 for strengths 1 to 50 and then jumps: 51 gives 1.02 * 5 = 5.1,
  // and 100 gives 10.
  if (sc > 1) sc *= 5;
  // This k keeps the top level fixed. At i = M, i + 1 equals N, so lightening gives k * log10(N *
  // sc) = M, and darkening, its inverse, gives N - 1 = M.
  const double k = M / std::log10(N * sc);
  std::vector<uint32_t> table(M + 1);
  for (uint32_t i = 0; i <= M; ++i) {
    const double t = lighten ? k * std::log10((i + 1) * sc) : std::pow(10.0, i / k) / sc - 1;
    // The order of the arguments to max matters. With a value count of 2 and strength 25, N * sc
    // is 1 and k is infinite, so the lighten term for i = 1 is NaN; std::max returns its first
    // argument then, and the entry becomes 0.
    table[i] = std::min<uint32_t>(uint32_t(std::trunc(std::max(0.0, t) + 0.5)), M);
  }
  return MapEach(s, [&](uint32_t v) { return table[std::min(v, M)]; });
}

// ---------------------------------------------------------------------------

struct Case {
  std::string name;
  std::function<CKIPImage16Bit*(const CKIPImage16Bit*)> fast;
  std::function<CKIPImage16Bit*(const CKIPImage16Bit*)> reference;
};

// The lambdas capture their parameters by value because the cases run after the loops that built
// them have ended.
std::vector<Case> AllCases() {
  std::vector<Case> cases;
  cases.push_back({"EqualizeHistogram16", [](auto s) { return EqualizeHistogram16(s, nullptr); }, RefEqualize16});
  cases.push_back({"NormalizeImage16", [](auto s) { return NormalizeImage16(s, nullptr); }, RefNormalize16});
  // The pair -2 and 40 lies outside 0 to 1. A negative count is met by the first occupied level,
  // while 40 times the total cannot be reached, so high stays 0 and the reference returns a copy.
  const double fractions[][2] = {{0.02, 0.02}, {0, 0}, {0.3, 0.1}, {0.5, 0.5}, {-2, 40}};
  for (auto& f : fractions) {
    const double lo = f[0], hi = f[1];
    cases.push_back({"NormalizeAdaptive16 " + std::to_string(lo) + " " + std::to_string(hi),
                     [=](auto s) { return NormalizeAdaptive16(s, lo, hi, nullptr); },
                     [=](auto s) { return RefAdaptive16(s, lo, hi); }});
  }
  cases.push_back({"NormalizeAdaptiveByPercent16 2 3",
                   [](auto s) { return NormalizeAdaptiveByPercent16(s, 2, 3, nullptr); },
                   [](auto s) { return RefAdaptive16(s, 0.02, 0.03); }});
  for (double gamma : {1.0, 0.45, 2.2, 3.0, 0.01, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    cases.push_back({"ApplyGamma16 " + std::to_string(gamma), [=](auto s) { return ApplyGamma16(s, gamma, nullptr); },
                     [=](auto s) { return RefGamma16(s, gamma); }});
  // Reversed points (50, 40, 30), black equal to mid (3, 3, 70000) and a mid point at or above M
  // for the smaller depths lead into the guarded branches of RefLevelMap16.
  const uint32_t levels[][3] = {{0, 2047, 4095}, {100, 900, 3000}, {0, 127, 255}, {50, 40, 30},
                                {0, 0, 0},       {10, 4095, 9000}, {0, 5000, 9000}, {3, 3, 70000}};
  for (auto& l : levels) {
    const uint32_t black = l[0], mid = l[1], white = l[2];
    cases.push_back({"ApplyLevel16 " + std::to_string(black) + " " + std::to_string(mid) + " " + std::to_string(white),
                     [=](auto s) { return ApplyLevel16(s, black, mid, white, nullptr); },
                     [=](auto s) {
                       const uint32_t M = s->GetMaxValue();
                       return MapEach(s, [&](uint32_t v) { return RefLevelMap16(v, black, mid, white, M); });
                     }});
  }
  // A contrast below -100 gives the curve a falling slope: at -300 a value becomes v - 3 * (v -
  // centre) before the offset.
  const int32_t bc[][2] = {{0, 0}, {30, -20}, {-100, 0}, {100, 0}, {-45, 250}, {12, -90}, {5, -300}};
  for (auto& p : bc) {
    const int32_t b = p[0], c = p[1];
    cases.push_back({"AdjustBrightnessContrast16 " + std::to_string(b) + " " + std::to_string(c),
                     [=](auto s) { return AdjustBrightnessContrast16(s, b, c, nullptr); },
                     [=](auto s) { return RefBrightness16(s, b, c); }});
  }
  for (uint32_t strength : {0u, 1u, 25u, 50u, 51u, 100u, 250u}) {
    cases.push_back({"DynamicLighten16 " + std::to_string(strength),
                     [=](auto s) { return DynamicLighten16(s, strength, nullptr); },
                     [=](auto s) { return RefDynamic16(s, strength, true); }});
    cases.push_back({"DynamicDarken16 " + std::to_string(strength),
                     [=](auto s) { return DynamicDarken16(s, strength, nullptr); },
                     [=](auto s) { return RefDynamic16(s, strength, false); }});
  }
  cases.push_back({"InvertImage16", [](auto s) { return InvertImage16(s, nullptr); }, [](auto s) {
                     const uint32_t M = s->GetMaxValue();
                     // The complement also sets the bits above M, so the mask removes them: on 8
                     // bits, 0 becomes 0xFFFF and then 255.
                     return MapEach(s, [M](uint32_t v) { return uint32_t(uint16_t(~v) & M); });
                   }});
  return cases;
}

// The poll interval and the processor count live outside the fixture and outlast a test. TearDown
// resets both, and gtest runs it even when an ASSERT_ has left the test body early.
class PointOperations16 : public ::testing::Test {
protected:
  void SetUp() override { kip::SetAbortPollInterval(0); }
  void TearDown() override {
    kip::SetParallelProcessorCount(0);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  }
};

// Every operation against its reference at 1, 8, 12 and 16 significant
// bits, with padded rows, one-value images and values above the range.
TEST_F(PointOperations16, EveryOperationMatchesItsPlainReference) {
  // Each entry is width, height and row length in values, so 13 by 7 with rows of 16 leaves three
  // padding values per row.
  const UINT sizes[][3] = {{13, 7, 16}, {1, 1, 1}, {40, 3, 41}, {5, 30, 5}};
  const std::vector<Case> cases = AllCases();
  for (unsigned processors : {1u, 5u}) {
    kip::SetParallelProcessorCount(processors);
    for (UINT bits : {1u, 8u, 12u, 16u}) {
      for (bool above : {false, true}) {
        for (const auto& size : sizes) {
          Image16Ptr source = pointfx::MakeRandom16(size[0], size[1], size[2], bits, bits * 7 + size[0], above);
          // All cases read the same source, so it is compared with this copy after each call; a
          // change to it would spoil the expected values of the cases that follow.
          Image16Ptr before(new CKIPImage16Bit(source.get(), true));
          for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << bits << " bits " << size[0] << "x" << size[1]
                                            << (above ? " above range" : "") << " on " << processors);
            Image16Ptr expected(c.reference(source.get()));
            Image16Ptr result(c.fast(source.get()));
            ASSERT_TRUE(result);
            ASSERT_TRUE(pointfx::SameValues16(*result, *expected));
            ASSERT_TRUE(pointfx::SameValues16(*source, *before));
            EXPECT_EQ(result->GetXResolution(), 300u);
            EXPECT_EQ(result->GetYResolution(), 200u);
          }
        }
      }
    }
  }
}

// The row length equals the width, so the buffer holds the listed values without gaps and Values
// can read them from its start.
Image16Ptr Image12(std::initializer_list<uint16_t> values) {
  Image16Ptr image(new CKIPImage16Bit);
  image->Create(static_cast<UINT>(values.size()), 1, static_cast<UINT>(values.size()), 12, 96, 96);
  UINT i = 0;
  for (uint16_t v : values) *image->GetPixelPtr(i++, 0) = v;
  return image;
}

std::vector<uint16_t> Values(const CKIPImage16Bit* image) {
  // An operation that returned null then shows up as a mismatch with the expected values instead
  // of a null access.
  if (!image) return {};
  return std::vector<uint16_t>(image->GetBuffer(), image->GetBuffer() + image->GetWidth());
}

TEST_F(PointOperations16, StatedEdgeCases) {
  Image16Ptr constant = Image12({700, 700, 700});
  // Each temporary Image16Ptr owns its result until the end of the full expression, long enough
  // for Values to copy the pixels out.
  EXPECT_EQ(Values(Image16Ptr(NormalizeImage16(constant.get(), nullptr)).get()), (std::vector<uint16_t>{0, 0, 0}));
  EXPECT_EQ(Values(Image16Ptr(EqualizeHistogram16(constant.get(), nullptr)).get()),
            (std::vector<uint16_t>{4094, 4094, 4094}));
  EXPECT_EQ(Values(Image16Ptr(NormalizeAdaptive16(constant.get(), 0.1, 0.1, nullptr)).get()), Values(constant.get()));
  Image16Ptr ends = Image12({0, 4095, 0, 4095});
  EXPECT_EQ(Values(Image16Ptr(NormalizeAdaptive16(ends.get(), 0.1, 0.1, nullptr)).get()), Values(ends.get()));

  Image16Ptr ramp = Image12({0, 1000, 2047, 4094, 4095});
  EXPECT_EQ(Values(Image16Ptr(ApplyLevel16(ramp.get(), 0, 2047, 4095, nullptr)).get())[4], 4094);
  EXPECT_EQ(Values(Image16Ptr(AdjustBrightnessContrast16(ramp.get(), 100, 0, nullptr)).get()),
            (std::vector<uint16_t>(5, 4095)));
  EXPECT_EQ(Values(Image16Ptr(AdjustBrightnessContrast16(ramp.get(), -100, 0, nullptr)).get()),
            (std::vector<uint16_t>(5, 0)));
  EXPECT_EQ(Values(Image16Ptr(DynamicLighten16(ramp.get(), 0, nullptr)).get()),
            Values(Image16Ptr(DynamicLighten16(ramp.get(), 1, nullptr)).get()));
  EXPECT_EQ(Values(Image16Ptr(DynamicDarken16(ramp.get(), 250, nullptr)).get()),
            Values(Image16Ptr(DynamicDarken16(ramp.get(), 100, nullptr)).get()));

  Image16Ptr eight(new CKIPImage16Bit);
  eight->Create(2, 1, 2, 8, 1, 1);
  *eight->GetPixelPtr(0, 0) = 0;
  *eight->GetPixelPtr(1, 0) = 255;
  EXPECT_EQ(Values(Image16Ptr(InvertImage16(eight.get(), nullptr)).get()), (std::vector<uint16_t>{255, 0}));

  CKIPImage16Bit empty;
  EXPECT_FALSE(Image16Ptr(EqualizeHistogram16(nullptr, nullptr)));
  EXPECT_FALSE(Image16Ptr(ApplyGamma16(&empty, 2.0, nullptr)));
  EXPECT_FALSE(Image16Ptr(InvertImage16(&empty, nullptr)));
}

TEST_F(PointOperations16, ProgressOfOneAndTwoPasses) {
  Image16Ptr image = pointfx::MakeRandom16(9, 4, 9, 12, 3, false);
  struct Pattern {
    const char* name;
    std::function<CKIPImage16Bit*()> run;
    std::vector<double> reports;
  };
  // Reports are compared for exact equality, which works because four rows give quarters and
  // eighths, values a double holds exactly. Two passes share one scale: row r of the second pass
  // reports (4 + r) / 8.
  const std::vector<Pattern> patterns = {
      {"one pass", [&] { return DynamicLighten16(image.get(), 30, RecordProgress); }, {0, 0.25, 0.5, 0.75}},
      {"equalize reports its mapping only", [&] { return EqualizeHistogram16(image.get(), RecordProgress); },
       {0, 0.25, 0.5, 0.75}},
      {"two passes", [&] { return NormalizeImage16(image.get(), RecordProgress); },
       {0, 1 / 8.0, 2 / 8.0, 3 / 8.0, 4 / 8.0, 5 / 8.0, 6 / 8.0, 7 / 8.0}},
      {"gamma 1 reports nothing", [&] { return ApplyGamma16(image.get(), 1.0, RecordProgress); }, {}},
  };
  for (const Pattern& p : patterns) {
    g_progress.clear();
    Image16Ptr result(p.run());
    EXPECT_TRUE(result) << p.name;
    EXPECT_EQ(g_progress, p.reports) << p.name;
  }
  // Adaptive normalisation whose levels meet stops after its first pass.
  Image16Ptr constant = pointfx::MakeRandom16(3, 4, 3, 12, 1, false);
  for (UINT r = 0; r < 4; ++r)
    for (UINT x = 0; x < 3; ++x) *constant->GetPixelPtr(x, r) = 9;
  g_progress.clear();
  // All twelve pixels are 9, so low and high both land on 9 and no mapping follows. The reports
  // still count in eighths and end at 3/8.
  Image16Ptr copy(NormalizeAdaptive16(constant.get(), 0.1, 0.1, RecordProgress));
  EXPECT_EQ(g_progress, (std::vector<double>{0, 1 / 8.0, 2 / 8.0, 3 / 8.0}));
}

TEST_F(PointOperations16, EscapeInAnyPassGivesNullAndLeavesTheSource) {
  Image16Ptr image = pointfx::MakeRandom16(9, 5, 11, 12, 4, true);
  Image16Ptr before(new CKIPImage16Bit(image.get(), true));
  const std::vector<std::function<CKIPImage16Bit*()>> runs = {
      [&] { return NormalizeImage16(image.get(), RecordProgressAndEscape); },
      [&] { return NormalizeAdaptive16(image.get(), 0.01, 0.01, RecordProgressAndEscape); },
      [&] { return EqualizeHistogram16(image.get(), RecordProgressAndEscape); },
      [&] { return ApplyLevel16(image.get(), 10, 2000, 4000, RecordProgressAndEscape); },
      [&] { return InvertImage16(image.get(), RecordProgressAndEscape); },
  };
  // Report 6 lies in the second pass of the two-pass operations.
  for (int after : {0, 3, 6}) {
    for (size_t i = 0; i < runs.size(); ++i) {
      // The remaining runs report a single pass, which on five rows ends with report number 4, so
      // they would finish before an escape at 6 and return an image.
      if (after == 6 && i >= 2) continue;
      DrainKeyMessages();
      g_progress.clear();
      g_escapeAfter = after;
      Image16Ptr result(runs[i]());
      EXPECT_FALSE(result) << "run " << i << " after " << after;
      // Reports are numbered from 0, so an escape on report 3 leaves four entries: a cancelled
      // operation must not report again.
      EXPECT_EQ(g_progress.size(), static_cast<size_t>(after + 1)) << "run " << i;
    }
  }
  g_escapeAfter = -1;
  EXPECT_TRUE(pointfx::SameValues16(*image, *before));
}

}  // namespace
