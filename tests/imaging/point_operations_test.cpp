/*
 * Checks the point operations on 1-bit, 8-bit and 24-bit images against plain references. KindOf
 * sorts an image into one of four kinds, and that choice decides whether a reference changes
 * pixels, changes the palette or returns null for a refusal. AllCases pairs operations with
 * references, and the main test compares memory, palette and carried properties across the kinds.
 * Other tests fix known curve values, colour keys, refusals, sample statistics, progress reports
 * and cancelling; the last two share a global report list and escape threshold that must be set
 * before a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ImageFixtures.h"
#include "PointFixtures.h"
#include "imaging/ColorTables.h"
#include "imaging/OperationFrame.h"
#include "imaging/ParallelLoop.h"
#include "imaging/PointOperations.h"
#include "support/ColorArithmetic.h"

namespace {

using pointfx::Kind;

// The non-zero high byte keeps this value apart from white, 0x00FFFFFF. Once masked to single
// channels the two look alike, so code that takes a key has to compare it with kNoKey first.
constexpr COLORREF kNoKey = 0xFFFFFFFF;

// ---------------------------------------------------------------------------
// Plain references: each value computed from the operation's formula, pixel
// by pixel through the accessors, on a copy made as the operation makes it.

Kind KindOf(const CKIPImage& image) {
  if (image.GetBitsPerPixel() == 1) return Kind::OneBit;
  if (image.GetBitsPerPixel() == 24) return Kind::TrueColour;
  return image.IsGrayPalette() ? Kind::Grey : Kind::ColourPalette;
}

// Suits depths of whole bytes: three bytes a pixel at 24 bits, otherwise one. A 1-bit image packs
// several pixels into a byte, so its pixels cannot be addressed this way.
BYTE* PixelAt(CKIPImage& image, UINT x, UINT y) { return image.GetRow(y) + (image.GetBitsPerPixel() == 24 ? 3 * x : x); }
const BYTE* PixelAt(const CKIPImage& image, UINT x, UINT y) {
  return image.GetRow(y) + (image.GetBitsPerPixel() == 24 ? 3 * x : x);
}

// Contrast pivots on 128 and the result is rounded, unlike the 16-bit version, which truncates.
// With brightness 40 and contrast 10, 100 becomes 100 - 2.8 + 102 = 199.2 and is stored as 199.
// Adding 0.5 after the clamp gives at most 255.5, which still fits a byte.
BYTE RefBrightness(double v, int32_t brightness, int32_t contrast) {
  const double b = brightness / 100.0 * 255.0, c = contrast / 100.0;
  return static_cast<BYTE>(std::trunc(std::clamp((v + (v - 128) * c) + b, 0.0, 255.0) + 0.5));
}

// The exponent e is the reciprocal of gamma, worked out by the caller. For gamma 2, e is 0.5, and
// 64 becomes 255 * sqrt(64 / 255), about 127.75, which is truncated to 127.
BYTE RefGamma(double v, double e) { return static_cast<BYTE>(std::trunc(std::min(255.0, 255.0 * std::pow(v / 255.0, e)))); }

// The search is for the nearest entry, so a key colour that is missing from the palette still
// selects one entry to protect.
BYTE KeyIndex(const CKIPImage& image, COLORREF key) {
  BYTE index = 0;
  image.FindNearestPaletteIndexForColorRef(key, &index);
  return index;
}

// A COLORREF holds red in its low byte, while the pixel bytes run blue, green, red, so p[0] is
// compared with bits 16 to 23 of the key. All three channels must be equal; there is no tolerance.
bool IsKeyPixel(const BYTE* p, COLORREF key) {
  return key != kNoKey && p[0] == ((key >> 16) & 0xFF) && p[1] == ((key >> 8) & 0xFF) && p[2] == (key & 0xFF);
}

// Every pixel byte of a 24-bit or 8-bit copy through value(byte, channel).
template <class Value>
void ForEachByte(const CKIPImage& source, CKIPImage& result, COLORREF key, Value value) {
  const bool keyed8 = key != kNoKey && source.GetBitsPerPixel() == 8;
  const BYTE keyIndex = keyed8 ? KeyIndex(source, key) : 0;
  for (UINT y = 0; y < source.GetHeight(); ++y)
    for (UINT x = 0; x < source.GetWidth(); ++x) {
      const BYTE* s = PixelAt(source, x, y);
      BYTE* d = PixelAt(result, x, y);
      if (source.GetBitsPerPixel() == 24) {
        for (int c = 0; c < 3; ++c) d[c] = IsKeyPixel(s, key) ? s[c] : value(s[c], c);
      } else {
        d[0] = keyed8 && s[0] == keyIndex ? s[0] : value(s[0], 0);
      }
    }
}

// Builds a new image instead of a clone, so from the source it takes the name, size and resolution
// handed to Create, and nothing else besides the converted pixels.
CKIPImage* RefConvertToGray8(const CKIPImage* s) {
  auto* r = new CKIPImage;
  r->SetPalette(256, NewGrayRampPalette());
  r->Create(s->GetName(), s->GetWidth(), s->GetHeight(), s->GetXResolution(), s->GetYResolution(), 8);
  for (UINT y = 0; y < s->GetHeight(); ++y)
    for (UINT x = 0; x < s->GetWidth(); ++x) {
      UINT colour = 0;
      if (!s->GetPixel(x, y, &colour)) colour = 0;
      r->SetIndex(x, y, PixelValueToGray(colour));
    }
  return r;
}

CKIPImage* RefInvert(const CKIPImage* s) {
  CKIPImage* r = s->Clone(true);
  switch (KindOf(*s)) {
    case Kind::OneBit:
      // Whole bytes are complemented, so the unused bits and padding at the row ends flip too. The
      // main test compares that memory as well.
      for (UINT i = 0; i < r->GetImageSize(); ++i) r->GetBits()[i] = static_cast<BYTE>(~r->GetBits()[i]);
      break;
    case Kind::ColourPalette:
      // The indices stay as they are and the colours they point to are inverted. rgbReserved is
      // not a colour and is carried over unchanged.
      for (UINT i = 0; i < r->GetPaletteCount(); ++i) {
        RGBQUAD& q = r->GetPalette()[i];
        q = RGBQUAD{BYTE(255 - q.rgbBlue), BYTE(255 - q.rgbGreen), BYTE(255 - q.rgbRed), q.rgbReserved};
      }
      break;
    default: ForEachByte(*s, *r, kNoKey, [](BYTE v, int) { return BYTE(255 - v); });
  }
  return r;
}

CKIPImage* RefBrightnessContrast(const CKIPImage* s, int32_t b, int32_t c, COLORREF key) {
  if (KindOf(*s) == Kind::OneBit) return nullptr;
  if (KindOf(*s) == Kind::ColourPalette) {
    CKIPImage* r = s->Clone(true);
    for (UINT i = 0; i < r->GetPaletteCount(); ++i) {
      // The key entry is looked up in the source, not in r. The entries of r change as the loop
      // runs, so a search there could settle on a different nearest entry halfway through.
      if (key != kNoKey && i == KeyIndex(*s, key)) continue;
      RGBQUAD& q = r->GetPalette()[i];
      q.rgbRed = RefBrightness(q.rgbRed, b, c);
      q.rgbGreen = RefBrightness(q.rgbGreen, b, c);
      q.rgbBlue = RefBrightness(q.rgbBlue, b, c);
    }
    return r;
  }
  // The argument of Clone has to match what the operation itself does, because the main test
  // compares whole rows, including padding that ForEachByte does not write.
  CKIPImage* r = s->Clone(false);
  ForEachByte(*s, *r, key, [&](BYTE v, int) { return RefBrightness(v, b, c); });
  return r;
}

// Counts one byte per pixel over the picture width and leaves padding out, so it must be given
// 8-bit images; a 1-bit row is shorter than its width in bytes.
std::vector<uint32_t> Histogram(const CKIPImage& image) {
  std::vector<uint32_t> hist(256);
  for (UINT r = 0; r < image.GetHeight(); ++r)
    for (UINT x = 0; x < image.GetWidth(); ++x) ++hist[image.GetMemoryRow(r)[x]];
  return hist;
}

template <class Level>
CKIPImage* RefGreyMap(const CKIPImage* s, bool copyPixels, Level level) {
  // Returning null here is how the references built on this helper express that an operation
  // refuses other kinds.
  if (KindOf(*s) != Kind::Grey) return nullptr;
  CKIPImage* r = s->Clone(copyPixels);
  for (UINT y = 0; y < s->GetHeight(); ++y)
    for (UINT x = 0; x < s->GetWidth(); ++x) r->GetRow(y)[x] = level(s->GetRow(y)[x]);
  return r;
}

// The statistics come from the sample when there is one, and so does the pixel total, since the
// shares have to add up to 1 over the image that was counted. The table is then applied to s.
CKIPImage* RefEqualize(const CKIPImage* s, const CKIPImage* sample) {
  const CKIPImage& stats = sample ? *sample : *s;
  const std::vector<uint32_t> hist = Histogram(stats);
  const double total = double(stats.GetWidth()) * double(stats.GetHeight());
  BYTE lut[256];
  double cum = 0;
  for (int i = 0; i < 256; ++i) {
    cum += hist[i] / total;
    // Rounding in the repeated additions can push the sum slightly over 1.
    if (cum > 1.0) cum = 1.0;
    lut[i] = static_cast<BYTE>(std::min(255.0, std::trunc(cum * 255 + 0.5)));
  }
  return RefGreyMap(s, false, [&](BYTE v) { return lut[v]; });
}

CKIPImage* RefNormalize(const CKIPImage* s, const CKIPImage* sample) {
  const CKIPImage& stats = sample ? *sample : *s;
  int mn = 255, mx = 0;
  for (UINT r = 0; r < stats.GetHeight(); ++r)
    for (UINT x = 0; x < stats.GetWidth(); ++x) {
      mn = std::min<int>(mn, stats.GetMemoryRow(r)[x]);
      mx = std::max<int>(mx, stats.GetMemoryRow(r)[x]);
    }
  return RefGreyMap(s, false, [&](BYTE v) -> BYTE {
    if (mn == mx) return 0;
    // With a sample, v may lie outside mn to mx. For a range of 100 to 200, 150 gives trunc(127.5)
    // = 127, 0 gives -255 and 255 gives 395; the clamp turns the last two into 0 and 255 before
    // the cast, where they would otherwise not fit a byte.
    return static_cast<BYTE>(std::clamp(std::trunc(double(v - mn) / double(mx - mn) * 255), 0.0, 255.0));
  });
}

// Take 10 pixels at 50, 80 at 100 and 10 at 200, with fractions 0.3 and 0.1. The counts to reach
// are 30 and 10, so low becomes 100, where the sum is 90, and high becomes 200. Level 50 then maps
// to 0, and 150 to trunc(127.5) = 127.
CKIPImage* RefNormalizeAdaptive(const CKIPImage* s, double lowFraction, double highFraction) {
  if (KindOf(*s) != Kind::Grey) return nullptr;
  const std::vector<uint32_t> hist = Histogram(*s);
  double total = 0;
  for (int i = 1; i <= 254; ++i) total += hist[i];
  const double lowCount = std::trunc(total * lowFraction), highCount = std::trunc(total * highFraction);
  int low = 0, high = 0;
  double cum = 0;
  // Level 255 can become low though it is not part of total, while the search for high starts at
  // 254. With just 0 and 255 in the image, low is 255 and high stays 0, which leads to the
  // unchanged copy.
  for (int i = 1; i <= 255; ++i)
    if (hist[i] && (cum += hist[i]) >= lowCount) {
      low = i;
      break;
    }
  cum = 0;
  for (int i = 254; i >= 1; --i)
    if (hist[i] && (cum += hist[i]) >= highCount) {
      high = i;
      break;
    }
  if (low >= high) return s->Clone(true);
  return RefGreyMap(s, false, [&](BYTE v) -> BYTE {
    if (v < low) return 0;
    if (v > high) return 255;
    return static_cast<BYTE>(std::trunc(double(v - low) / double(high - low) * 255));
  });
}

CKIPImage* RefGamma(const CKIPImage* s, double gr, double gg, double gb, COLORREF key) {
  CKIPImage* r = s->Clone(true);
  // Written as a negated test so that NaN, which fails every comparison, also takes this exit. An
  // unusable gamma and a 1-bit image give an unchanged copy here, not a refusal.
  if (!(gr > 0 && gg > 0 && gb > 0) || KindOf(*s) == Kind::OneBit) return r;
  const double eR = 1 / gr, eG = 1 / gg, eB = 1 / gb;
  if (KindOf(*s) == Kind::ColourPalette) {
    for (UINT i = 0; i < r->GetPaletteCount(); ++i) {
      if (key != kNoKey && i == KeyIndex(*s, key)) continue;
      RGBQUAD& q = r->GetPalette()[i];
      q.rgbRed = RefGamma(q.rgbRed, eR);
      q.rgbGreen = RefGamma(q.rgbGreen, eG);
      q.rgbBlue = RefGamma(q.rgbBlue, eB);
    }
    return r;
  }
  // A grey image has one channel, so it uses the mean of the three reciprocals, not the reciprocal
  // of the mean gamma. For 0.5, 1.5 and 2.2 that is (2 + 0.667 + 0.455) / 3, about 1.04. The order
  // of the additions can affect the last bit, and truncation could turn that into a different
  // level.
  const double e = ((eG + eR) + eB) / 3;
  // Blue comes first, matching the byte order of the pixels and the channel number ForEachByte
  // passes.
  const double channel[3] = {eB, eG, eR};
  ForEachByte(*s, *r, key, [&](BYTE v, int c) { return RefGamma(v, s->GetBitsPerPixel() == 8 ? e : channel[c]); });
  return r;
}

// Maps black to 0, mid to 128 and white to 255, with straight lines between. For 0, 128, 255, an
// input of 254 gives 128 + 126 * (128 / 127) = 254.99, truncated to 254. The tests before each
// formula keep the unsigned differences from wrapping and the divisors above zero.
BYTE RefLevel(UINT v, UINT black, UINT mid, UINT white) {
  if (v < mid) return v < black || mid < black ? 0 : BYTE(std::trunc(double(v - black) * 128 / double(mid - black)));
  if (v == mid) return 128;
  if (mid >= white) return 128;
  if (v >= white) return 255;
  return BYTE(std::min(255.0, std::trunc(128 + double(v - mid) * (128 / double(white - mid)))));
}

CKIPImage* RefDynamic(const CKIPImage* s, UINT strength, bool lighten) {
  strength = std::min(strength, 100u);
  if (!strength) strength = 1;
  double sc = strength / 50.0;
  if (sc > 1) sc *= 5;
  // The value 256 * sc is what (i + 1) * sc becomes at i = 255, so level 255 maps to itself at
  // each strength. Darkening is the inverse curve: it raises 10 to i / k and undoes the scale and
  // the added 1.
  const double k = 255 / std::log10(256 * sc);
  return RefGreyMap(s, false, [&](BYTE i) {
    const double t = lighten ? std::log10((i + 1) * sc) * k : std::pow(10.0, i / k) / sc - 1;
    // For scales below 1 the logarithm is negative at the dark end: at strength 1, level 0 gives
    // log10(0.02) * k, which is limited to 0 before rounding.
    return BYTE(std::trunc(std::max(0.0, t) + 0.5));
  });
}

// ---------------------------------------------------------------------------

struct Case {
  std::string name;
  std::function<CKIPImage*(const CKIPImage*)> fast;
  // A null from the reference is an expected refusal, and the main test requires fast to return
  // null for the same image.
  std::function<CKIPImage*(const CKIPImage*)> reference;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  cases.push_back({"ConvertToGray8", [](auto s) { return ConvertToGray8(s, nullptr); }, RefConvertToGray8});
  cases.push_back({"InvertImage", [](auto s) { return InvertImage(s, nullptr); }, RefInvert});
  const int32_t bc[][2] = {{0, 0}, {30, -20}, {-100, 100}, {100, 0}, {-45, 250}, {12, -300}};
  for (auto& p : bc)
    for (COLORREF key : {kNoKey, COLORREF(0x00FFFFFF), COLORREF(0)}) {
      const int32_t b = p[0], c = p[1];
      cases.push_back({"AdjustBrightnessContrast " + std::to_string(b) + " " + std::to_string(c) + " key " +
                           std::to_string(key),
                       [=](auto s) { return AdjustBrightnessContrast(s, b, c, key, nullptr); },
                       [=](auto s) { return RefBrightnessContrast(s, b, c, key); }});
    }
  // The kind is tested before RefEqualize is called because its histogram reads width bytes from
  // each row. A 1-bit row 13 pixels wide has fewer bytes than that, and the refusal inside
  // RefGreyMap would come after the read.
  cases.push_back({"EqualizeHistogram", [](auto s) { return EqualizeHistogram(s, nullptr, nullptr); },
                   [](auto s) { return KindOf(*s) == Kind::Grey ? RefEqualize(s, nullptr) : nullptr; }});
  cases.push_back({"NormalizeImage", [](auto s) { return NormalizeImage(s, nullptr, nullptr); },
                   [](auto s) { return KindOf(*s) == Kind::Grey ? RefNormalize(s, nullptr) : nullptr; }});
  // For -1 and 7 the low count is met at once, while seven times the total cannot be reached from
  // the bright end. High stays 0, and the result is a copy.
  const double fractions[][2] = {{0.02, 0.02}, {0, 0}, {0.3, 0.1}, {0.5, 0.5}, {-1, 7}};
  for (auto& f : fractions) {
    const double lo = f[0], hi = f[1];
    cases.push_back({"NormalizeAdaptive " + std::to_string(lo) + " " + std::to_string(hi),
                     [=](auto s) { return NormalizeAdaptive(s, lo, hi, nullptr, nullptr); },
                     [=](auto s) { return RefNormalizeAdaptive(s, lo, hi); }});
  }
  cases.push_back({"AutoBrightnessContrast", [](auto s) { return AutoBrightnessContrast(s, nullptr); },
                   [](auto s) { return RefNormalizeAdaptive(s, 0.02, 0.02); }});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The last two sets hold a zero and a NaN in one channel; one unusable value is enough to leave
  // all channels unchanged.
  const double gammas[][3] = {{1, 1, 1}, {0.5, 1.5, 2.2}, {3, 3, 3}, {0.01, 0.4, 1}, {1, 0, 1}, {nan, 1, 1}};
  for (auto& g : gammas)
    for (COLORREF key : {kNoKey, COLORREF(0x00FFFFFF)}) {
      const double r = g[0], gr = g[1], b = g[2];
      cases.push_back({"ApplyGamma " + std::to_string(r) + " " + std::to_string(gr) + " " + std::to_string(b),
                       [=](auto s) { return ApplyGamma(s, r, gr, b, key, nullptr); },
                       [=](auto s) { return RefGamma(s, r, gr, b, key); }});
    }
  // With 7, 7, 9 there is no lower slope: inputs below 7 give 0, 7 gives 128, 8 gives 192 and 9
  // gives 255. With a white of 4000, no byte can reach it, and 255 ends at 128.
  const UINT levels[][3] = {{0, 128, 255}, {10, 100, 200}, {50, 40, 30}, {0, 0, 0}, {200, 250, 4000}, {7, 7, 9}};
  for (auto& l : levels) {
    const UINT black = l[0], mid = l[1], white = l[2];
    cases.push_back({"ApplyLevel " + std::to_string(black) + " " + std::to_string(mid) + " " + std::to_string(white),
                     [=](auto s) { return ApplyLevel(s, black, mid, white, nullptr); },
                     [=](auto s) { return RefGreyMap(s, true, [&](BYTE v) { return RefLevel(v, black, mid, white); }); }});
  }
  // Strengths 50 and 51 lie on either side of the jump in the scale, from 1 to 5.1, while 0 and
  // 250 are pulled in to 1 and 100.
  for (UINT strength : {0u, 1u, 37u, 50u, 51u, 100u, 250u}) {
    cases.push_back({"DynamicLighten " + std::to_string(strength),
                     [=](auto s) { return DynamicLighten(s, strength, nullptr); },
                     [=](auto s) { return RefDynamic(s, strength, true); }});
    cases.push_back({"DynamicDarken " + std::to_string(strength),
                     [=](auto s) { return DynamicDarken(s, strength, nullptr); },
                     [=](auto s) { return RefDynamic(s, strength, false); }});
  }
  return cases;
}

// Both settings outlast a single test, so they are reset here, where gtest gets to them even after
// a failed ASSERT_.
class PointOperations : public ::testing::Test {
protected:
  void SetUp() override { kip::SetAbortPollInterval(0); }
  void TearDown() override {
    kip::SetParallelProcessorCount(0);
    kip::SetAbortPollInterval(kip::kDefaultAbortPollInterval);
  }
};

// The fast paths against the references: every operation and parameter set,
// every kind, odd sizes (row padding) and one-pixel images, on one and on
// several processors. Memory is compared whole, padding included, with the
// palette and what the copy carries.
TEST_F(PointOperations, EveryOperationMatchesItsPlainReferenceOnEveryKind) {
  const UINT sizes[][2] = {{13, 7}, {1, 1}, {37, 5}, {6, 31}};
  const std::vector<Case> cases = AllCases();
  for (unsigned processors : {1u, 5u}) {
    kip::SetParallelProcessorCount(processors);
    for (Kind kind : pointfx::kAllKinds) {
      for (const auto& size : sizes) {
        ImagePtr source = pointfx::MakeRandomImage(size[0], size[1], kind, size[0] * 31 + size[1]);
        ImagePtr before(source->Clone(true));
        for (const Case& c : cases) {
          SCOPED_TRACE(testing::Message() << c.name << " " << pointfx::KindName(kind) << " " << size[0] << "x"
                                          << size[1] << " on " << processors);
          ImagePtr expected(c.reference(source.get()));
          ImagePtr result(c.fast(source.get()));
          // Null must match null before anything is dereferenced. The source is checked next,
          // ahead of the continue, so a refused call also has to leave it unchanged.
          ASSERT_EQ(result != nullptr, expected != nullptr);
          ASSERT_TRUE(pointfx::SameMemory(*source, *before));
          ASSERT_TRUE(pointfx::SamePalette(*source, *before));
          if (!result) continue;
          ASSERT_TRUE(pointfx::SameMemory(*result, *expected));
          ASSERT_TRUE(pointfx::SamePalette(*result, *expected));
          EXPECT_EQ(result->GetName(), expected->GetName());
          EXPECT_EQ(result->GetXResolution(), expected->GetXResolution());
          EXPECT_EQ(result->GetYResolution(), expected->GetYResolution());
          EXPECT_EQ(result->GetSourceFormat(), expected->GetSourceFormat());
          EXPECT_EQ(result->GetExtraWord1(), expected->GetExtraWord1());
        }
      }
    }
  }
}

// The number of values must be a multiple of width. The height is a truncating division, so a
// leftover value would be written to a row past the last one.
ImagePtr GreyImage(std::initializer_list<BYTE> values, UINT width) {
  ImagePtr image(new CKIPImage);
  image->SetPalette(256, NewGrayRampPalette());
  image->Create("grey", width, static_cast<UINT>(values.size()) / width, 300, 300, 8);
  UINT i = 0;
  for (BYTE v : values) {
    image->GetRow(i / width)[i % width] = v;
    ++i;
  }
  return image;
}

std::vector<uint32_t> Levels(const CKIPImage* image) { return image ? PicturePixels(*image) : std::vector<uint32_t>{}; }

TEST_F(PointOperations, StatedValuesOfTheCurves) {
  ImagePtr ramp = GreyImage({0, 1, 128, 255}, 4);
  // At strength 50 the scale is 1 and k is 255 / log10(256), about 105.89. Level 1 gives log10(2)
  // * k = 31.9, rounded to 32; level 128 gives 223.5, rounded to 223. Darkening 128 gives 10^(128
  // / k) - 1 = 15.2, hence 15.
  EXPECT_EQ(Levels(ImagePtr(DynamicLighten(ramp.get(), 50, nullptr)).get())[1], 32u);
  EXPECT_EQ(Levels(ImagePtr(DynamicLighten(ramp.get(), 50, nullptr)).get())[2], 223u);
  EXPECT_EQ(Levels(ImagePtr(DynamicDarken(ramp.get(), 50, nullptr)).get())[2], 15u);
  // Level 0 is lifted here: at strength 100 the scale is 10, so log10(1 * 10) * k equals k, about
  // 74.8. Darkening at strength 1 does the same through 1 / 0.02 - 1 = 49.
  EXPECT_EQ(Levels(ImagePtr(DynamicLighten(ramp.get(), 100, nullptr)).get())[0], 75u);
  EXPECT_EQ(Levels(ImagePtr(DynamicDarken(ramp.get(), 1, nullptr)).get())[0], 49u);
  for (UINT strength : {1u, 50u, 100u}) {
    EXPECT_EQ(Levels(ImagePtr(DynamicLighten(ramp.get(), strength, nullptr)).get())[3], 255u);
    EXPECT_EQ(Levels(ImagePtr(DynamicDarken(ramp.get(), strength, nullptr)).get())[3], 255u);
  }

  EXPECT_EQ(LevelMap(127, 0, 128, 255), 127u);
  EXPECT_EQ(LevelMap(128, 0, 128, 255), 128u);
  EXPECT_EQ(LevelMap(254, 0, 128, 255), 254u);
  EXPECT_EQ(LevelMap(255, 0, 128, 255), 255u);
  // Mid and white coincide, so an input above both stays at 128 instead of going to 255.
  EXPECT_EQ(LevelMap(200, 0, 100, 100), 128u);
  EXPECT_EQ(LevelMap(5, 10, 100, 200), 0u);

  // Half at 0, half at 255: 0 goes to trunc(0.5 x 255 + 0.5).
  EXPECT_EQ(Levels(ImagePtr(EqualizeHistogram(GreyImage({0, 255, 0, 255}, 2).get(), nullptr, nullptr)).get()),
            (std::vector<uint32_t>{128, 255, 128, 255}));
  EXPECT_EQ(Levels(ImagePtr(EqualizeHistogram(GreyImage({9, 9, 9}, 3).get(), nullptr, nullptr)).get()),
            (std::vector<uint32_t>{255, 255, 255}));
  EXPECT_EQ(Levels(ImagePtr(NormalizeImage(GreyImage({9, 9, 9}, 3).get(), nullptr, nullptr)).get()),
            (std::vector<uint32_t>{0, 0, 0}));
  // One level, or only 0 and 255 (which do not count): an unchanged copy.
  for (auto values : {std::vector<uint32_t>{9, 9, 9, 9}, std::vector<uint32_t>{0, 255, 255, 0}}) {
    ImagePtr image = GreyImage({BYTE(values[0]), BYTE(values[1]), BYTE(values[2]), BYTE(values[3])}, 2);
    EXPECT_EQ(Levels(ImagePtr(NormalizeAdaptive(image.get(), 0.1, 0.1, nullptr, nullptr)).get()), values);
  }

  // The three primaries show what each channel contributes by itself, and the last pixel shows
  // that equal channels keep their level. SetPixelRGBValue takes red in the high byte, the reverse
  // of a COLORREF.
  ImagePtr colours(new CKIPImage);
  colours->Create("c", 4, 1, 1, 1, 24);
  colours->SetPixelRGBValue(0, 0, 0xFF0000);
  colours->SetPixelRGBValue(1, 0, 0x00FF00);
  colours->SetPixelRGBValue(2, 0, 0x0000FF);
  colours->SetPixelRGBValue(3, 0, 0x424242);
  EXPECT_EQ(Levels(ImagePtr(ConvertToGray8(colours.get(), nullptr)).get()), (std::vector<uint32_t>{70, 149, 27, 0x42}));
}

// The second and third pixels differ from the key by 1 in a single channel, so they show that the
// match is exact and covers blue as well as red.
TEST_F(PointOperations, KeyPixelsOfTrueColourImagesKeepTheirValues) {
  ImagePtr image(new CKIPImage);
  image->Create("c", 3, 1, 1, 1, 24);
  image->SetPixelRGBValue(0, 0, 0x102030);  // the key 0x00302010 as a pixel
  image->SetPixelRGBValue(1, 0, 0x102031);
  image->SetPixelRGBValue(2, 0, 0x112030);
  const COLORREF key = RGB(0x10, 0x20, 0x30);
  ImagePtr result(AdjustBrightnessContrast(image.get(), 50, 0, key, nullptr));
  ASSERT_TRUE(result);
  EXPECT_EQ(RawPixel(*result, 0, 0), 0x102030u);
  EXPECT_NE(RawPixel(*result, 1, 0), 0x102031u);
  EXPECT_NE(RawPixel(*result, 2, 0), 0x112030u);
  ImagePtr gamma(ApplyGamma(image.get(), 2, 2, 2, key, nullptr));
  EXPECT_EQ(RawPixel(*gamma, 0, 0), 0x102030u);
  EXPECT_NE(RawPixel(*gamma, 1, 0), 0x102031u);
}

// The index bytes of a colour-palette image are no levels: brightness and
// contrast change its palette (key entry excepted), never its pixels.
TEST_F(PointOperations, BrightnessOfAColourPaletteImageChangesThePalette) {
  ImagePtr image = pointfx::MakeRandomImage(9, 4, Kind::ColourPalette, 5);
  const COLORREF key = RGB(255, 255, 255);  // entry 1
  ImagePtr result(AdjustBrightnessContrast(image.get(), 40, 10, key, nullptr));
  ASSERT_TRUE(result);
  // The pixels are compared as indices, which stay equal although the colours behind them have
  // changed.
  EXPECT_EQ(PicturePixels(*result), PicturePixels(*image));
  EXPECT_EQ(result->GetPalette()[1].rgbRed, 255);
  const RGBQUAD q = image->GetPalette()[2];
  EXPECT_EQ(result->GetPalette()[2].rgbRed, RefBrightness(q.rgbRed, 40, 10));
  EXPECT_EQ(result->GetPalette()[2].rgbReserved, q.rgbReserved);
  // The bitmap has its own colour table beside the palette array, and GDI draws with that table,
  // so both must be updated. GetDIBColorTable reads the table of the bitmap selected into the DC,
  // and the old object goes back before the DC is deleted.
  RGBQUAD table[256];
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, result->GetBitmapHandle());
  ASSERT_EQ(GetDIBColorTable(dc, 0, 256, table), 256u);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(table[2].rgbRed, result->GetPalette()[2].rgbRed);
}

TEST_F(PointOperations, KindsEachOperationRefuses) {
  ImagePtr one = pointfx::MakeRandomImage(5, 3, Kind::OneBit, 1);
  ImagePtr colour = pointfx::MakeRandomImage(5, 3, Kind::ColourPalette, 1);
  ImagePtr rgb = pointfx::MakeRandomImage(5, 3, Kind::TrueColour, 1);
  ImagePtr grey = pointfx::MakeRandomImage(5, 3, Kind::Grey, 1);
  CKIPImage empty;
  EXPECT_FALSE(ImagePtr(AdjustBrightnessContrast(one.get(), 10, 10, kNoKey, nullptr)));
  EXPECT_FALSE(ImagePtr(AutoBrightnessContrast(rgb.get(), nullptr)));
  const std::vector<const CKIPImage*> refused = {one.get(), colour.get(), rgb.get(), nullptr, &empty};
  for (const CKIPImage* image : refused) {
    EXPECT_FALSE(ImagePtr(EqualizeHistogram(image, nullptr, nullptr)));
    EXPECT_FALSE(ImagePtr(NormalizeImage(image, nullptr, nullptr)));
    EXPECT_FALSE(ImagePtr(NormalizeAdaptive(image, 0.1, 0.1, nullptr, nullptr)));
    EXPECT_FALSE(ImagePtr(ApplyLevel(image, 0, 128, 255, nullptr)));
    EXPECT_FALSE(ImagePtr(DynamicLighten(image, 50, nullptr)));
    EXPECT_FALSE(ImagePtr(DynamicDarken(image, 50, nullptr)));
  }
  EXPECT_FALSE(ImagePtr(ConvertToGray8(&empty, nullptr)));
  EXPECT_FALSE(ImagePtr(InvertImage(nullptr, nullptr)));
  EXPECT_FALSE(ImagePtr(ApplyGamma(&empty, 1, 1, 1, kNoKey, nullptr)));
  // A sample that is not valid, or not one byte a pixel, is refused.
  EXPECT_FALSE(ImagePtr(EqualizeHistogram(grey.get(), &empty, nullptr)));
  EXPECT_FALSE(ImagePtr(NormalizeImage(grey.get(), one.get(), nullptr)));
  EXPECT_FALSE(ImagePtr(NormalizeAdaptive(grey.get(), 0.1, 0.1, rgb.get(), nullptr)));
  // Called directly, these two refuse a grey image. InvertImage accepts one, because it picks the
  // method by kind.
  EXPECT_FALSE(InvertImage1Bit(grey.get(), nullptr));
  EXPECT_FALSE(InvertPalette(grey.get(), nullptr));
}

// A sample gives the statistics. Levels of the source outside the sample's
// range are clamped by the range normalisation, not wrapped.
TEST_F(PointOperations, SampleImagesSupplyTheStatistics) {
  ImagePtr source = pointfx::MakeRandomImage(11, 6, Kind::Grey, 3);
  // The sample spans 100 to 200 and has a different size from the source, so its own dimensions
  // have to be used for the counts.
  ImagePtr sample = GreyImage({100, 110, 120, 130, 140, 150, 160, 200}, 4);
  ImagePtr equalized(EqualizeHistogram(source.get(), sample.get(), nullptr));
  ImagePtr expected(RefEqualize(source.get(), sample.get()));
  EXPECT_TRUE(pointfx::SameMemory(*equalized, *expected));
  ImagePtr normalized(NormalizeImage(source.get(), sample.get(), nullptr));
  ImagePtr reference(RefNormalize(source.get(), sample.get()));
  EXPECT_TRUE(pointfx::SameMemory(*normalized, *reference));
  EXPECT_EQ(RawPixel(*normalized, 0, 0), 0u);    // 0 lies below the range
  EXPECT_EQ(RawPixel(*normalized, 1, 0), 255u);  // 255 above it
}

TEST_F(PointOperations, ProgressPatterns) {
  ImagePtr grey = pointfx::MakeRandomImage(7, 4, Kind::Grey, 2);
  ImagePtr sample = GreyImage({1, 2, 3, 4, 5, 6}, 3);  // two rows
  ImagePtr colour = pointfx::MakeRandomImage(7, 4, Kind::ColourPalette, 2);
  struct Pattern {
    const char* name;
    std::function<CKIPImage*()> run;
    std::vector<double> reports;
  };
  // With a sample, the first half of the scale is divided by the sample's two rows, giving 0 and
  // 0.25, and the second half by the four rows of the picture. The P3 entry starts at 4/8: its
  // first half passes without reports.
  const std::vector<Pattern> patterns = {
      {"P1", [&] { return ApplyLevel(grey.get(), 0, 100, 200, RecordProgress); }, {0, 0.25, 0.5, 0.75}},
      {"P2 with a sample", [&] { return EqualizeHistogram(grey.get(), sample.get(), RecordProgress); },
       {0, 0.25, 4 / 8.0, 5 / 8.0, 6 / 8.0, 7 / 8.0}},
      {"P2", [&] { return NormalizeImage(grey.get(), nullptr, RecordProgress); },
       {0, 1 / 8.0, 2 / 8.0, 3 / 8.0, 4 / 8.0, 5 / 8.0, 6 / 8.0, 7 / 8.0}},
      {"P3", [&] { return DynamicDarken(grey.get(), 20, RecordProgress); }, {4 / 8.0, 5 / 8.0, 6 / 8.0, 7 / 8.0}},
      {"P1 gray conversion", [&] { return ConvertToGray8(colour.get(), RecordProgress); }, {0, 0.25, 0.5, 0.75}},
      {"no report for an unusable gamma", [&] { return ApplyGamma(grey.get(), -1, 1, 1, kNoKey, RecordProgress); }, {}},
  };
  for (const Pattern& p : patterns) {
    g_progress.clear();
    ImagePtr result(p.run());
    EXPECT_TRUE(result) << p.name;
    EXPECT_EQ(g_progress, p.reports) << p.name;
  }
  g_progress.clear();
  ImagePtr inverted(InvertImage(colour.get(), RecordProgress));
  // The image has four rows, so the 200 reports of a palette inversion do not follow the rows as
  // the other patterns do.
  ASSERT_EQ(g_progress.size(), 200u);
  EXPECT_EQ(g_progress[199], 199 / 200.0);
}

TEST_F(PointOperations, EscapeDeletesTheResultAndLeavesTheSource) {
  ImagePtr grey = pointfx::MakeRandomImage(7, 6, Kind::Grey, 4);
  ImagePtr colour = pointfx::MakeRandomImage(7, 6, Kind::ColourPalette, 4);
  ImagePtr one = pointfx::MakeRandomImage(7, 6, Kind::OneBit, 4);
  ImagePtr rgb = pointfx::MakeRandomImage(7, 6, Kind::TrueColour, 4);
  const std::vector<std::function<CKIPImage*()>> runs = {
      [&] { return EqualizeHistogram(grey.get(), nullptr, RecordProgressAndEscape); },
      [&] { return NormalizeAdaptive(grey.get(), 0.1, 0.1, nullptr, RecordProgressAndEscape); },
      [&] { return ApplyGamma(colour.get(), 2, 2, 2, kNoKey, RecordProgressAndEscape); },
      [&] { return InvertImage(colour.get(), RecordProgressAndEscape); },
      [&] { return InvertImage(one.get(), RecordProgressAndEscape); },
      [&] { return AdjustBrightnessContrast(rgb.get(), 5, 5, kNoKey, RecordProgressAndEscape); },
      [&] { return DynamicLighten(grey.get(), 5, RecordProgressAndEscape); },
  };
  // Six rows give a single pass six reports, numbers 0 to 5, so even an escape at 4 arrives while
  // work remains.
  for (int after : {0, 2, 4}) {
    for (size_t i = 0; i < runs.size(); ++i) {
      // Messages, recorded reports and the threshold carry over from one run to the next, so they
      // are set afresh before each call; otherwise the count checked below would not belong to
      // this run alone.
      DrainKeyMessages();
      g_progress.clear();
      g_escapeAfter = after;
      ImagePtr result(runs[i]());
      EXPECT_FALSE(result) << "run " << i << " after " << after;
      EXPECT_EQ(g_progress.size(), static_cast<size_t>(after + 1)) << "run " << i;
    }
  }
  g_escapeAfter = -1;
  // The same arguments to MakeRandomImage produce the same image, so a newly made one serves as
  // the untouched original. For the colour image the palette is compared, since that is what these
  // operations change in their copy.
  EXPECT_TRUE(pointfx::SameMemory(*grey, *ImagePtr(pointfx::MakeRandomImage(7, 6, Kind::Grey, 4))));
  EXPECT_TRUE(pointfx::SamePalette(*colour, *ImagePtr(pointfx::MakeRandomImage(7, 6, Kind::ColourPalette, 4))));
}

}  // namespace
