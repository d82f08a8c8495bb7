// Filter objects: kinds, restrictions, descriptions, copies and the ranges
// values read from a file are brought into.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "filters/Filters.h"

namespace {

// The expected texts are compared exactly, so a change to the wording of a description has to be
// made here too.
struct DescribeCase {
  uint32_t kind;
  const char* name;
  // Empty for kinds without parameters, where Describe must still set the string.
  const char* parameters;
};

// Every kind at its class defaults.
const DescribeCase kDefaults[] = {
    {1, "Invert Image", ""},
    {2, "Flip Vertically", ""},
    {3, "Flip Horizontally", ""},
    {4, "Fast Noise Removal", ""},
    {5, "Noise Removal", "Mask size = (3 x 3)"},
    {6, "Normalize", ""},
    {7, "Adaptive Normalization", "Discard percentage low = 2%; Discard percentage high = 2%"},
    {8, "Rotate 90 Degrees", ""},
    {9, "Rotate 180 Degrees", ""},
    {10, "Rotate 90 Degrees Counter-clockwise", ""},
    {11, "Equalize", ""},
    {12, "Laplace Edge Enhancement", "Mask size = (3 x 3); Level = 3"},
    {13, "Gamma Correction", "Factor = 1.00"},
    {14, "Smooth", "Mask size = (3 x 3); Level = 100"},
    {15, "Level Adjustment", "Min Value = 0; Pivot Value = 128; Max Value = 255"},
    {16, "Brightness Adjustment", "Level = 0"},
    {17, "Contrast Adjustment", "Level = 0"},
    {18, "Lighten Dynamic Range Compression", "Level = 5"},
    {19, "Darken Dynamic Range Compression", "Level = 5"},
    {20, "Trim Color", "White; Tolerance = 0"},
    {21, "Resize", "Factor = 1.00"},
    {22, "Sharpen", "Mask size = (3 x 3); Level = 50"},
    {23, "Gaussian Blur", "Mask size = (3 x 3)"},
    {24, "Gaussian Edge Enhancement", "Mask size = (3 x 3); Level = 100"},
    {25, "Despeckle Noise Removal", "Mask size = (3 x 3)"},
};

// Besides the texts, this checks that a new filter carries no restrictions and that its defaults
// already lie inside the allowed ranges.
TEST(FilterObjects, EveryKindHasItsClassDefaultsAndTexts) {
  for (const DescribeCase& c : kDefaults) {
    SCOPED_TRACE(c.kind);
    auto filter = CreateFilterOfKind(c.kind);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetKind(), c.kind);
    EXPECT_TRUE(filter->GetModality().IsEmpty());
    EXPECT_TRUE(filter->GetApplyToKeywords().IsEmpty());
    EXPECT_TRUE(filter->GetExcludedKeywords().IsEmpty());
    // Starts with a wrong text, so that a kind which leaves the parameters untouched is found out.
    CString name, parameters = "stale";
    filter->Describe(&name, &parameters);
    EXPECT_STREQ(name, c.name);
    EXPECT_STREQ(parameters, c.parameters);
    EXPECT_EQ(filter->ClampParameters(), ParameterCheck::InRange);
  }
  // Both neighbours of the range 1 to 25 and the largest number give null, so a kind read from a
  // file has to be tested before use.
  EXPECT_EQ(CreateFilterOfKind(0), nullptr);
  EXPECT_EQ(CreateFilterOfKind(26), nullptr);
  EXPECT_EQ(CreateFilterOfKind(0xFFFFFFFF), nullptr);
}

// The colour is shown by name: 0 is Black and 128 is Gray 50%, while the default, White, is
// covered by the table above. The string is reused between the calls, so each one must overwrite
// it.
TEST(FilterObjects, TrimColourTexts) {
  CFilter_TrimColor trim;
  CString name, parameters;
  trim.trimColor = 128;
  trim.tolerance = 5;
  trim.Describe(&name, &parameters);
  EXPECT_STREQ(parameters, "Gray 50%; Tolerance = 5");
  trim.trimColor = 0;
  trim.Describe(&name, &parameters);
  EXPECT_STREQ(parameters, "Black; Tolerance = 5");
}

// Without a modality the filter applies to any image. With one, upper and lower case are the same,
// and an image whose modality is empty or null is still filtered.
TEST(FilterObjects, ModalityRestriction) {
  CFilter_Invert filter;
  EXPECT_TRUE(filter.AppliesToModality("IO"));
  filter.SetModality("DX");
  EXPECT_TRUE(filter.AppliesToModality("dx"));
  EXPECT_TRUE(filter.AppliesToModality(""));
  EXPECT_TRUE(filter.AppliesToModality(nullptr));
  EXPECT_FALSE(filter.AppliesToModality("IO"));
}

// The hardware name is looked for inside the keyword text, not each keyword inside the name, and
// case is ignored. That is why "1; S" matches: it is found across the separator of "Sample1;
// Sample2". An empty or null hardware name does not hold the filter back.
TEST(FilterObjects, HardwareKeywords) {
  struct Case {
    const char* applyTo;
    const char* excluded;
    const char* hardware;
    bool applies;
  } cases[] = {
      {"Sample1; Sample2", "", "sample1", true},
      {"Sample1; Sample2", "", "Sample3", false},
      {"Sample1; Sample2", "", "1; S", true},  // the keyword text is searched as a whole
      {"Sample1; Sample2", "", "", true},
      {"Sample1; Sample2", "", nullptr, true},
      {"Sample1", "Sample1", "Sample1", true},  // the apply-to list wins
      {"", "Sample2", "Sample2", false},
      {"", "Sample2", "sample2", false},
      {"", "Sample2", "Sample1", true},
      {"", "", "Anything", true},
  };
  for (const Case& c : cases) {
    // Null is replaced by a text here because adding a null pointer to a std::string is undefined.
    SCOPED_TRACE(std::string(c.applyTo) + " / " + c.excluded + " / " + (c.hardware ? c.hardware : "(null)"));
    CFilter_Invert filter;
    filter.SetApplyToKeywords(c.applyTo);
    filter.SetExcludedKeywords(c.excluded);
    // The result is a BOOL, in which any nonzero value means yes, so it is turned into a bool
    // before the comparison.
    EXPECT_EQ(filter.AppliesToHardware(c.hardware) != FALSE, c.applies);
  }
}

// A duplicate has the kind and the parameter values of its source, but starts without modality and
// keywords.
TEST(FilterObjects, DuplicateCopiesParametersButNotRestrictions) {
  CFilter_Gamma gamma;
  gamma.factor = 2.5;
  gamma.SetModality("DX");
  gamma.SetApplyToKeywords("Sample1");
  auto copy = gamma.Duplicate();
  ASSERT_NE(copy, nullptr);
  // Asserted before the static_cast below, which does not check the type itself.
  ASSERT_EQ(copy->GetKind(), uint32_t{kFilterGamma});
  EXPECT_EQ(static_cast<CFilter_Gamma*>(copy.get())->factor, 2.5);
  EXPECT_TRUE(copy->GetModality().IsEmpty());
  EXPECT_TRUE(copy->GetApplyToKeywords().IsEmpty());

  CFilter_Level level;
  // Three different values, so that a copy which mixes up the fields is noticed.
  level.minimum = 10, level.pivot = 20, level.maximum = 30;
  auto levelCopy = level.Duplicate();
  auto* typed = static_cast<CFilter_Level*>(levelCopy.get());
  EXPECT_EQ(typed->minimum, 10u);
  EXPECT_EQ(typed->pivot, 20u);
  EXPECT_EQ(typed->maximum, 30u);
  for (uint32_t kind = kFirstFilterKind; kind <= kLastFilterKind; ++kind) {
    auto duplicate = CreateFilterOfKind(kind)->Duplicate();
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->GetKind(), kind);
  }
}

// Even sizes go up to the next odd one, so 4 becomes 5 and 14 becomes 15. Sizes below 3 become 3
// and those above 15 become 15. The largest number matters because rounding it up before limiting
// it would wrap to 0 and end at 3.
TEST(FilterObjects, MaskSizesAreBroughtToTheOddSizesThreeToFifteen) {
  struct Case {
    uint32_t stored, used;
  } cases[] = {{0, 3}, {1, 3}, {3, 3}, {4, 5}, {14, 15}, {15, 15}, {17, 15}, {0xFFFFFFFF, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    CFilter_Despeckle filter;
    filter.maskSize = c.stored;
    // The result must say Clamped exactly when the stored size had to change.
    EXPECT_EQ(filter.ClampParameters(), c.stored == c.used ? ParameterCheck::InRange : ParameterCheck::Clamped);
    EXPECT_EQ(filter.maskSize, c.used);
  }
}

// Most checks sit on a limit or one step beyond it, so a limit that is off by one fails here.
TEST(FilterObjects, LevelsAndFactorsAreBroughtIntoTheDialogRanges) {
  CFilter_NormalizeAdaptive adaptive;
  // One field out of range is enough for Clamped, although the other sits on the limit of 100 and
  // may stay.
  adaptive.lowPercent = 101, adaptive.highPercent = 100;
  EXPECT_EQ(adaptive.ClampParameters(), ParameterCheck::Clamped);
  EXPECT_EQ(adaptive.lowPercent, 100u);

  CFilter_Sharpen sharpen;
  sharpen.level = 0;
  EXPECT_EQ(sharpen.ClampParameters(), ParameterCheck::Clamped);
  EXPECT_EQ(sharpen.level, 1u);

  CFilter_UnsharpMask unsharp;
  // The limit of 200 itself is allowed; 201 is the first value brought back.
  unsharp.level = 200;
  EXPECT_EQ(unsharp.ClampParameters(), ParameterCheck::InRange);
  unsharp.level = 201;
  unsharp.ClampParameters();
  EXPECT_EQ(unsharp.level, 200u);

  CFilter_Brightness brightness;
  // This level is signed: -101 goes to -100, and the largest int given to the contrast below goes
  // to 100.
  brightness.level = -101;
  brightness.ClampParameters();
  EXPECT_EQ(brightness.level, -100);
  CFilter_Contrast contrast;
  contrast.level = 0x7FFFFFFF;
  contrast.ClampParameters();
  EXPECT_EQ(contrast.level, 100);

  CFilter_DynamicDarken darken;
  darken.level = 0;
  darken.ClampParameters();
  EXPECT_EQ(darken.level, 1u);

  CFilter_Level level;
  // The three values must also be in order. The maximum 300 is cut to 255, and the pivot 10 is
  // raised to the minimum of 20.
  level.minimum = 20, level.pivot = 10, level.maximum = 300;
  EXPECT_EQ(level.ClampParameters(), ParameterCheck::Clamped);
  EXPECT_EQ(level.minimum, 20u);
  EXPECT_EQ(level.pivot, 20u);
  EXPECT_EQ(level.maximum, 255u);

  CFilter_TrimColor trim;
  // The colour is stored in 32 bits. Cut down to a byte first, 0x10000 would be 0 and come out
  // black instead of white.
  trim.trimColor = 0x10000, trim.tolerance = 250;
  trim.ClampParameters();
  EXPECT_EQ(trim.trimColor, 255u);
  EXPECT_EQ(trim.tolerance, 100u);
  // A value between the named colours does not stay as it is: 100 becomes the gray 128.
  trim.trimColor = 100;
  trim.ClampParameters();
  EXPECT_EQ(trim.trimColor, 128u);

  CFilter_Gamma gamma;
  // Gamma factors run from 0.01 to 3.0. The exact comparison works because the limit itself is
  // stored.
  gamma.factor = 0.0;
  gamma.ClampParameters();
  EXPECT_EQ(gamma.factor, 0.01);
  gamma.factor = 1e300;
  gamma.ClampParameters();
  EXPECT_EQ(gamma.factor, 3.0);
  CFilter_Resize resize;
  // Resize shares the lower limit of 0.01 but goes up to 10.0, and 10.0 itself still counts as in
  // range.
  resize.factor = -5.0;
  resize.ClampParameters();
  EXPECT_EQ(resize.factor, 0.01);
  resize.factor = 10.0;
  EXPECT_EQ(resize.ClampParameters(), ParameterCheck::InRange);
}

// NaN compares false with both limits, so a plain range check would let it through. The infinities
// could be cut to a limit, but they are refused as well.
TEST(FilterObjects, AFactorThatIsNoNumberMakesTheFilterUnusable) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    CFilter_Gamma gamma;
    gamma.factor = bad;
    EXPECT_EQ(gamma.ClampParameters(), ParameterCheck::Refused);
    CFilter_Resize resize;
    resize.factor = bad;
    EXPECT_EQ(resize.ClampParameters(), ParameterCheck::Refused);
  }
}

}  // namespace
