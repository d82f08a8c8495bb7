/*
 * Describes the filter kinds in one table and answers questions from it. A row joins a kind's
 * number and texts with its parameter ranges, the function that words its parameters, the
 * operations for 8-bit and 16-bit images and the function that creates the filter. FindFilterKind
 * reaches a row by its position, so the order of the rows is part of the contract. The functions
 * at the end check whole-number dialog entries against a row and convert between entries and
 * stored values. Values reach the row's functions as doubles in parameter order, and the functions
 * cast them back to the types the operations take.
 */
#include "filters/FilterKinds.h"

#include <cmath>
#include <new>

#include "filters/Filters.h"
#include "imaging/ConvolutionKernel.h"
#include "imaging/GeometryOperations.h"
#include "imaging/GeometryOperations16.h"
#include "imaging/Neighbourhood16.h"
#include "imaging/NeighbourhoodOperations.h"
#include "imaging/PointOperations.h"
#include "imaging/PointOperations16.h"
#include "imaging/PointOperationsPalette.h"
#include "imaging/ResizeAndPaste.h"
#include "support/ColorArithmetic.h"
#include "support/Translator.h"

namespace {

using Type = FilterParameterType;
using Control = FilterParameterControl;
using Values = FilterValues;
using Progress = ImageProgressCallback;

// Passed where an operation takes a key colour and the filter has none. It cannot equal a colour
// made with RGB, which leaves the top byte 0.
constexpr COLORREF kNoKeyColor = 0xFFFFFFFF;

// Its address goes into the table as the create function, so CreateFilterOfKind and Duplicate can
// make the right class from a row alone.
template <class T> std::unique_ptr<CFilterBaseObject> NewFilter() {
  try {
    return std::make_unique<T>();
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes null here, which callers of create test for; other exceptions
    // pass through.
    return nullptr;
  }
}

// The parameter shapes of the dialogs.
constexpr FilterParameterInfo Column(Type type, int column, int lowest, int highest, int spinLowest, int spinHighest,
                                     const char* label, const char* hint, const char* message, int units = 1) {
  // lowest and highest are in dialog units, and units says how many of them make one stored value.
  // These two limits decide what CheckParameterEntry and ClampParameters accept; the spin limits
  // are carried separately and play no part in either.
  return {type, Control::LevelColumn, column, lowest, highest, units, spinLowest, spinHighest, label, hint, message};
}
// The upper limit has to stay odd: ClampParameters adds 1 to an even size after clamping, so 14
// becomes 15 and is still in range.
constexpr FilterParameterInfo Mask() { return {Type::Unsigned, Control::MaskSize, 0, 3, 15}; }
constexpr FilterParameterInfo MaskLevel(int highest, const char* hint, const char* message) {
  // The two 1s after highest are the units per value and the lowest spin position. There is no
  // label of its own, hence the null.
  return {Type::Unsigned, Control::MaskLevel, 0, 1, highest, 1, 1, highest, nullptr, hint, message};
}
constexpr FilterParameterInfo Percentage(int column, const char* label) {
  return Column(Type::Unsigned, column, 0, 100, 1, 300, label, "Level ranges from 1 to 50",
                "The level must be between the range 0 to 100");
}
// Levels are on the 8-bit scale whatever the image; ScaleLevelTo16 converts them when a 16-bit
// image is filtered.
constexpr FilterParameterInfo LevelValue(int column, const char* label) {
  return Column(Type::Unsigned, column, 0, 255, 1, 255, label, "Level ranges from 0 to 255",
                "The level must be between the range 0 to 255");
}
constexpr FilterParameterInfo Signed100() {
  // The field is signed, so the operations must read it back with I, not U.
  return Column(Type::Signed, 2, -100, 100, -100, 100, "Level:", "Level ranges from -100 to 100",
                "The level must be between the range -100 to 100");
}
constexpr FilterParameterInfo Level100() {
  // Starts at 1, so an entry of 0 is turned down with the message and a 0 from a file is raised to
  // 1.
  return Column(Type::Unsigned, 2, 1, 100, 1, 100, "Level:", "Level ranges from 1 to 100",
                "The level must be between the range 1 to 100");
}

constexpr const char* kLevel100Hint = "Level ranges from 1 to 100";
constexpr const char* kLevel100Message = "The level must be between the range 1 to 100";

// unsigned long is what %lu expects; an argument of another type would not match the format.
unsigned long Lu(double value) { return static_cast<unsigned long>(value); }
// For values that come from unsigned fields. Casting a negative double to an unsigned type is
// undefined, so signed levels go through I.
uint32_t U(double value) { return static_cast<uint32_t>(value); }
int I(double value) { return static_cast<int>(value); }

CString NoText(const Values&) { return CString(); }
// Masks are square, so the one stored size is printed twice: 5 gives 5 x 5.
CString MaskText(const Values& v) { return FormatTranslated("Mask size = (%lu x %lu)", Lu(v[0]), Lu(v[0])); }
CString MaskAndLevelText(const Values& v) {
  return FormatTranslated("Mask size = (%lu x %lu); Level = %lu", Lu(v[0]), Lu(v[0]), Lu(v[1]));
}
CString SignedLevelText(const Values& v) { return FormatTranslated("Level = %ld", static_cast<long>(v[0])); }
CString LevelText(const Values& v) { return FormatTranslated("Level = %lu", Lu(v[0])); }
CString FactorText(const Values& v) { return FormatTranslated("Factor = %.02lf", v[0]); }
CString TrimText(const Values& v) {
  // Comparing doubles for equality is sound here, because the value comes from an integer field
  // and ClampParameters leaves only 0, 128 or 255.
  if (v[0] == 0) return FormatTranslated("Black; Tolerance = %lu", Lu(v[1]));
  if (v[0] == 255) return FormatTranslated("White; Tolerance = %lu", Lu(v[1]));
  // Turns the grey byte into a percentage: 128 / 2.55 is 50.2, shown as 50. The doubled percent
  // sign prints a single one.
  return FormatTranslated("Gray %.0lf%%; Tolerance = %lu", U(v[0]) / 2.55, Lu(v[1]));
}

// Kernels are made for the one call; an empty one (no memory) makes the
// operation refuse the image.
template <class Operation> auto WithIdentityMask(double size, Operation operation) {
  // The mask is a local, so the operation may use the pointer only until it returns. A size of 5
  // gives a 5 x 5 mask.
  CKIPConvolutionKernel mask;
  mask.MakeIdentity(U(size), U(size));
  return operation(&mask);
}

UINT ScaleLevelTo16(double value, const CKIPImage16Bit* image) {
  // Maps 0 to 0 and 255 to the image's highest value, dropping the fraction. With 4096 values, 128
  // becomes 128 / 255 * 4095 = 2055.5, stored as 2055. Larger levels never map to smaller ones, so
  // ordered levels stay ordered.
  return static_cast<UINT>(U(value) / 255.0 * (image->GetValueCount() - 1));
}

// In the order of the kind numbers.
const FilterKindInfo kKinds[] = {
    {kFilterInvert, "Invert Image", "Invert Filter", FilterOptionsDialog::None, false, 0, {}, NoText,
     [](const CKIPImage* i, const Values&, Progress p) { return InvertImage(i, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return InvertImage16(i, p); },
     NewFilter<CFilter_Invert>},
    {kFilterFlipV, "Flip Vertically", "Flip Vertically Filter", FilterOptionsDialog::None, false, 0, {}, NoText,
     [](const CKIPImage* i, const Values&, Progress p) { return FlipVertical(i, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return FlipVertical16(i, p); },
     NewFilter<CFilter_FlipV>},
    {kFilterFlipH, "Flip Horizontally", "Flip Horizontally Filter", FilterOptionsDialog::None, false, 0, {}, NoText,
     [](const CKIPImage* i, const Values&, Progress p) { return FlipHorizontal(i, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return FlipHorizontal16(i, p); },
     NewFilter<CFilter_FlipH>},
    {kFilterNoiseRemovalFast, "Fast Noise Removal", "Fast Noise Removal Filter", FilterOptionsDialog::None, false,
     0, {}, NoText, [](const CKIPImage* i, const Values&, Progress p) { return RemoveNoiseFast(i, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return RemoveNoiseFast16(i, p); },
     NewFilter<CFilter_NoiseRemovalFast>},
    {kFilterNoiseRemoval, "Noise Removal", "Noise Removal Filter", FilterOptionsDialog::Mask, false, 1, {Mask()},
     MaskText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       // The 8-bit median takes its window as a kernel, whereas the 16-bit one below takes just
       // the side length; both come from the same stored size.
       return WithIdentityMask(v[0], [&](const CKIPConvolutionKernel* mask) { return RemoveNoiseMedian(i, mask, p); });
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return RemoveNoiseMedian16Square(i, U(v[0]), p); },
     NewFilter<CFilter_NoiseRemoval>},
    {kFilterNormalize, "Normalize", "Normalize Filter", FilterOptionsDialog::None, false, 0, {}, NoText,
     [](const CKIPImage* i, const Values&, Progress p) { return NormalizeImage(i, nullptr, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return NormalizeImage16(i, p); },
     NewFilter<CFilter_Normalize>},
    {kFilterNormalizeAdaptive, "Adaptive Normalization", "Adaptive Normalize Filter", FilterOptionsDialog::Levels,
     false, 2, {Percentage(1, "Low Percentage"), Percentage(3, "High Percentage")},
     [](const Values& v) {
       return FormatTranslated("Discard percentage low = %lu%%; Discard percentage high = %lu%%", Lu(v[0]),
                               Lu(v[1]));
     },
     [](const CKIPImage* i, const Values& v, Progress p) {
       // The low percentage is the first parameter and the high one the second, as in the row's
       // parameter list. Swapping them here would swap the meaning of saved filters.
       return NormalizeAdaptiveByPercent(i, U(v[0]), U(v[1]), nullptr, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) {
       return NormalizeAdaptiveByPercent16(i, U(v[0]), U(v[1]), p);
     },
     NewFilter<CFilter_NormalizeAdaptive>},
    {kFilterRotate90, "Rotate 90 Degrees", "Rotate 90 Degrees Filter", FilterOptionsDialog::None, false, 0, {},
     NoText, [](const CKIPImage* i, const Values&, Progress p) { return Rotate90(i, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return Rotate90Image16(i, p); },
     NewFilter<CFilter_Rotate90>},
    {kFilterRotate180, "Rotate 180 Degrees", "Rotate 180 Degrees Filter", FilterOptionsDialog::None, false, 0, {},
     NoText, [](const CKIPImage* i, const Values&, Progress p) { return Rotate180(i, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return Rotate180Image16(i, p); },
     NewFilter<CFilter_Rotate180>},
    {kFilterRotate90cc, "Rotate 90 Degrees Counter-clockwise", "Rotate 90 Degrees Counter-Clockwise Filter",
     FilterOptionsDialog::None, false, 0, {}, NoText,
     [](const CKIPImage* i, const Values&, Progress p) { return Rotate90CounterClockwise(i, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return Rotate90CounterClockwiseImage16(i, p); },
     NewFilter<CFilter_Rotate90cc>},
    {kFilterEqualize, "Equalize", "Equalize Filter", FilterOptionsDialog::None, false, 0, {}, NoText,
     [](const CKIPImage* i, const Values&, Progress p) { return EqualizeHistogram(i, nullptr, p); },
     [](const CKIPImage16Bit* i, const Values&, Progress p) { return EqualizeHistogram16(i, p); },
     NewFilter<CFilter_Equalize>},
    {kFilterSharpen, "Laplace Edge Enhancement", "Sharpen Filter (Laplace)", FilterOptionsDialog::Mask, false, 2,
     {Mask(), MaskLevel(100, kLevel100Hint, kLevel100Message)}, MaskAndLevelText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       // The kernel lives on the stack for this one call, so filtering leaves nothing behind in
       // the filter object, whose Apply methods are const.
       CKIPConvolutionKernel kernel;
       // The level is cut to a whole number before it is widened again, so both image depths work
       // from the same integer level.
       kernel.MakeSharpen(U(v[0]), U(v[0]), static_cast<double>(U(v[1])));
       return SharpenImage(i, &kernel, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) {
       return SharpenImage16Square(i, U(v[0]), U(v[1]), p);
     },
     NewFilter<CFilter_Sharpen>},
    {kFilterGamma, "Gamma Correction", "Gamma Filter", FilterOptionsDialog::Levels, false, 1,
     {Column(Type::Real, 2, 1, 300, 1, 300, "Level:", "Level ranges from 1 to 300",
             "The level must be between the range 1 to 300", 100)},
     FactorText,
     [](const CKIPImage* i, const Values& v, Progress p) { return ApplyGamma(i, v[0], v[0], v[0], kNoKeyColor, p); },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return ApplyGamma16(i, v[0], p); },
     NewFilter<CFilter_Gamma>},
    {kFilterSmooth, "Smooth", "Smooth Filter", FilterOptionsDialog::Mask, false, 2,
     {Mask(), MaskLevel(100, kLevel100Hint, kLevel100Message)}, MaskAndLevelText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       CKIPConvolutionKernel kernel;
       // Size and level are the same two values that the 16-bit version gets directly; only the
       // 8-bit path has to build a kernel from them first.
       kernel.MakeSmooth(U(v[0]), U(v[0]), U(v[1]));
       return ConvolveImage(i, &kernel, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return SmoothImage16(i, U(v[0]), U(v[1]), p); },
     NewFilter<CFilter_Smooth>},
    {kFilterLevel, "Level Adjustment", "Level Adjustment Filter", FilterOptionsDialog::Levels, true, 3,
     {LevelValue(1, "Minimum Level"), LevelValue(2, "Pivot"), LevelValue(3, "High Level")},
     [](const Values& v) {
       return FormatTranslated("Min Value = %lu; Pivot Value = %lu; Max Value = %lu", Lu(v[0]), Lu(v[1]), Lu(v[2]));
     },
     [](const CKIPImage* i, const Values& v, Progress p) { return ApplyLevel(i, U(v[0]), U(v[1]), U(v[2]), p); },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) {
       // The three levels are scaled with this image's own value count, at run time, since one
       // filter may meet images of different depths. Minimum, pivot and maximum keep their order
       // through the scaling.
       return ApplyLevel16(i, ScaleLevelTo16(v[0], i), ScaleLevelTo16(v[1], i), ScaleLevelTo16(v[2], i), p);
     },
     NewFilter<CFilter_Level>},
    {kFilterBrightness, "Brightness Adjustment", "Brightness Filter", FilterOptionsDialog::Levels, false, 1,
     {Signed100()}, SignedLevelText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       // Brightness and contrast share one operation, each passing 0 for the other's setting. The
       // level may be negative, hence the signed cast.
       return AdjustBrightnessContrast(i, I(v[0]), 0, kNoKeyColor, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return AdjustBrightnessContrast16(i, I(v[0]), 0, p); },
     NewFilter<CFilter_Brightness>},
    {kFilterContrast, "Contrast Adjustment", "Contrast Filter", FilterOptionsDialog::Levels, false, 1, {Signed100()},
     SignedLevelText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       // The counterpart of the brightness row: the level goes into the second setting. Exchanging
       // the two arguments would still compile, as both are plain integers.
       return AdjustBrightnessContrast(i, 0, I(v[0]), kNoKeyColor, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return AdjustBrightnessContrast16(i, 0, I(v[0]), p); },
     NewFilter<CFilter_Contrast>},
    {kFilterDynamicLighten, "Lighten Dynamic Range Compression", "Dynamic Lighten Filter",
     FilterOptionsDialog::Levels, false, 1, {Level100()}, LevelText,
     [](const CKIPImage* i, const Values& v, Progress p) { return DynamicLighten(i, U(v[0]), p); },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return DynamicLighten16(i, U(v[0]), p); },
     NewFilter<CFilter_DynamicLighten>},
    {kFilterDynamicDarken, "Darken Dynamic Range Compression", "Dynamic Darken Filter", FilterOptionsDialog::Levels,
     false, 1, {Level100()}, LevelText,
     [](const CKIPImage* i, const Values& v, Progress p) { return DynamicDarken(i, U(v[0]), p); },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return DynamicDarken16(i, U(v[0]), p); },
     NewFilter<CFilter_DynamicDarken>},
    {kFilterTrimColor, "Trim Color", "Trim Color", FilterOptionsDialog::Trim, false, 2,
     {FilterParameterInfo{Type::Unsigned, Control::TrimColor, 0, 0, 255},
      FilterParameterInfo{Type::Unsigned, Control::Tolerance, 0, 0, 100, 1, 0, 100}},
     TrimText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       // After ClampParameters the value is 0, 128 or 255, so it fits a byte. Using it for red,
       // green and blue alike gives a neutral grey.
       const BYTE grey = static_cast<BYTE>(U(v[0]));
       return TrimColorCropByColorRef(i, U(v[1]), RGB(grey, grey, grey), nullptr, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) {
       // The stored colour is on the byte scale and must be brought to the image's significant
       // bits before it can be compared with its pixels. The tolerance is passed on unscaled, as
       // for 8-bit images.
       const uint16_t background = ScaleByteToBitDepth(static_cast<int>(i->GetSignificantBits()), I(U(v[0])));
       return TrimColorCrop16(i, U(v[1]), background, p);
     },
     NewFilter<CFilter_TrimColor>},
    {kFilterResize, "Resize", "Resize", FilterOptionsDialog::Levels, false, 1,
     {Column(Type::Real, 2, 1, 1000, 0, 1000, "Level:",
             "Level ranges from 1 to 1000 and is scalled by 100 (e.g. 50 = .5)",
             "The level must be between the range 1 to 1000", 100)},
     FactorText,
     [](const CKIPImage* i, const Values& v, Progress p) { return ResizeImageByScale(i, v[0], kNoKeyColor, p); },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return ResizeImage16ByScale(i, v[0], p); },
     NewFilter<CFilter_Resize>},
    {kFilterSharpenSpacial, "Sharpen", "Sharpen Filter (Spacial)", FilterOptionsDialog::Mask, false, 2,
     {Mask(), MaskLevel(100, kLevel100Hint, kLevel100Message)}, MaskAndLevelText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       CKIPConvolutionKernel kernel;
       // Unlike the Laplace row, which hands its kernel to SharpenImage, this one runs its kernel
       // through the general ConvolveImage. The two kernels are therefore not interchangeable
       // without changing the call as well.
       kernel.MakeSharpenSpacial(U(v[0]), U(v[0]), U(v[1]));
       return ConvolveImage(i, &kernel, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return SharpenSpacial16(i, U(v[0]), U(v[1]), p); },
     NewFilter<CFilter_SharpenSpacial>},
    {kFilterGaussianBlur, "Gaussian Blur", "Gaussian Blur Filter", FilterOptionsDialog::Mask, false, 1, {Mask()},
     MaskText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       CKIPConvolutionKernel kernel;
       // The size is the only input, used for both width and height; this kind has no level
       // parameter, so v[1] is just an unused 0.
       kernel.MakeGaussian(I(v[0]), I(v[0]));
       return ConvolveImage(i, &kernel, p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return GaussianBlur16(i, U(v[0]), p); },
     NewFilter<CFilter_GaussianBlur>},
    {kFilterUnsharpMask, "Gaussian Edge Enhancement", "Sharpen Filter (Gaussian)", FilterOptionsDialog::Mask, false,
     2, {Mask(), MaskLevel(200, "Level ranges from 1 to 200", "The level must be between the range 1 to 200")},
     MaskAndLevelText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       // The level is a percentage of strength: 50 gives 0.5 and the top entry of 200 gives 2.0.
       // Dividing by 100.0 matters, since an integer division would turn 50 into 0.
       return UnsharpMask(i, U(v[1]) / 100.0, I(v[0]), I(v[0]), p);
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) {
       // The same division as for 8-bit images, so a saved level passes the same strength at
       // either depth.
       return UnsharpMask16(i, U(v[1]) / 100.0, U(v[0]), U(v[0]), p);
     },
     NewFilter<CFilter_UnsharpMask>},
    {kFilterDespeckle, "Despeckle Noise Removal", "Despeckle Noise Removal Filter", FilterOptionsDialog::Mask, false,
     1, {Mask()}, MaskText,
     [](const CKIPImage* i, const Values& v, Progress p) {
       // As in the median row, the mask only conveys the window size, and the 16-bit operation
       // takes the side length instead.
       return WithIdentityMask(v[0], [&](const CKIPConvolutionKernel* mask) { return DespeckleImage(i, mask, p); });
     },
     [](const CKIPImage16Bit* i, const Values& v, Progress p) { return DespeckleImage16Square(i, U(v[0]), p); },
     NewFilter<CFilter_Despeckle>},
};
// Numbers start at 1, so the last one equals the row count. This catches a missing or extra row
// but not two rows in the wrong order, which would make FindFilterKind return the wrong kind.
static_assert(std::size(kKinds) == kLastFilterKind);

}  // namespace

const FilterKindInfo* FindFilterKind(uint32_t kind) {
  // The test must come before the subtraction, which is unsigned: kind 0 would wrap round to a
  // huge index.
  if (kind < kFirstFilterKind || kind > kLastFilterKind) return nullptr;
  // Kind 1 is row 0 and kind 25 is row 24. The row is static, so filters can keep the pointer for
  // their lifetime and must not delete it.
  return &kKinds[kind - kFirstFilterKind];
}

// The entry is in dialog units, not the stored value: for gamma 300 is accepted and means 3.0.
// Null means the entry is in range; otherwise the row's own untranslated message comes back.
const char* CheckParameterEntry(const FilterParameterInfo& parameter, int entry) {
  if (entry < parameter.lowest || entry > parameter.highest) return parameter.rangeMessage;
  return nullptr;
}

// Ranges are checked before the order, and the first problem found decides the message. Entries
// beyond the kind's parameter count are not looked at.
const char* CheckLevelEntries(const FilterKindInfo& info, const std::array<int, 3>& entries) {
  for (int i = 0; i < info.parameterCount; ++i) {
    if (const char* message = CheckParameterEntry(info.parameters[static_cast<size_t>(i)], entries[static_cast<size_t>(i)]))
      return message;
  }
  // Reads three entries regardless of the count, so a kind marked as ordered must have three
  // parameters.
  if (info.ordered) {
    // Equal values pass: "less than" in the messages means not above.
    if (entries[0] > entries[1] || entries[0] > entries[2])
      return "The minimum level must be less than the pivot and max values";
    // Reached only when the minimum is not above either of the others: 50, 100, 70 gets this
    // message, while 50, 100, 40 already got the one about the minimum.
    if (entries[1] > entries[2]) return "The pivot level must be less than the max value";
  }
  return nullptr;
}

int ParameterToEntry(const FilterParameterInfo& parameter, double value) {
  // An unsigned field can hold more than an int, and casting such a double straight to int is
  // undefined. Going through 64 bits makes 4294967295 wrap to -1 instead.
  if (parameter.type != FilterParameterType::Real) return static_cast<int>(static_cast<int64_t>(value));
  // Rounded, so that 0.29 shows 29 and OK stores it unchanged.
  const double units = value * parameter.unitsPerValue;
  // std::lround has no defined result for NaN or for values outside long, which is 32 bits on
  // Windows. Such values show as 0.
  if (!std::isfinite(units) || units > 2147483647.0 || units < -2147483648.0) return 0;
  return static_cast<int>(std::lround(units));
}

double EntryToParameter(const FilterParameterInfo& parameter, int entry) {
  // The reverse of ParameterToEntry: 29 at 100 units per value gives 0.29. The cast keeps the
  // division from being done in integers, which would give 0.
  if (parameter.type == FilterParameterType::Real) return entry / static_cast<double>(parameter.unitsPerValue);
  // Whole-number parameters are stored as entered; a signed -30 becomes -30.0, ready for
  // SetParameters.
  return entry;
}
