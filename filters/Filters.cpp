/*
 * Turns a filter kind number into a filter object and connects its parameters to the imaging
 * operations. CreateFilterOfKind makes an object with the class defaults; where a filter has
 * parameters, Load and Save hand its fields to the base class and ClampParameters moves them into
 * the dialog ranges. Run8Bit and Run16Bit pass the image, the fields and the progress callback to
 * the operation for that depth and return its result. They use the fields as they stand, so values
 * from a file or dialog need ClampParameters first. Kernels and clamp state are locals, so nothing
 * but the fields lasts between calls.
 */
#include "filters/Filters.h"

#include <cmath>
#include <new>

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

// Passed where an operation takes a key colour, to say that there is none. The RGB macro leaves
// the top byte zero, so no colour built with it can equal this value.
constexpr COLORREF kNoKeyColor = 0xFFFFFFFF;

// The ranges of the option dialogs.
constexpr uint32_t kSmallestMask = 3;
// Has to stay odd. Mask rounds an even size up after its range check, so with a limit of 14 the
// size 14 would become 15 and leave the range again.
constexpr uint32_t kLargestMask = 15;
// The lower limit is above zero, so a clamped gamma is never zero or negative: both 0 and -1
// become 0.01.
constexpr double kSmallestGamma = 0.01, kLargestGamma = 3.00;
constexpr double kSmallestScale = 0.01, kLargestScale = 10.00;

// Turns running out of memory into a null result, which is why CreateFilterOfKind and the
// Duplicate methods can return null. Only bad_alloc is caught; any other exception from a
// constructor would pass through to the caller.
template <class T> std::unique_ptr<T> NewFilter() {
  try {
    return std::make_unique<T>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Moves each value into its allowed range and remembers whether any moved.
class ParameterClamp {
public:
  // Both limits belong to the range. The caller must give a lowest that is not above highest,
  // which CFilter_Level has to watch because its limits are themselves fields.
  void Unsigned(uint32_t* value, uint32_t lowest, uint32_t highest) {
    Set(value, *value < lowest ? lowest : *value > highest ? highest : *value);
  }
  // Needed beside Unsigned because a negative value read as uint32_t looks huge: -5 would be
  // 4294967291 and would be moved to the upper limit instead of being kept.
  void Signed(int32_t* value, int32_t lowest, int32_t highest) {
    Set(value, *value < lowest ? lowest : *value > highest ? highest : *value);
  }
  // The sizes 3, 5, ... 15; an even size runs as the next odd one, as the
  // kernels build it.
  void Mask(uint32_t* value) {
    // The range comes first, so the size is between 3 and 15 when it is tested for being even: 0
    // becomes 3, 20 becomes 15, and 4 passes the range and becomes 5. The largest even size left
    // is 14, which becomes 15 and still fits.
    Unsigned(value, kSmallestMask, kLargestMask);
    if (*value % 2 == 0) Set(value, *value + 1);
  }
  void Factor(double* value, double lowest, double highest) {
    // Comparisons with NaN are false, so the range expression below would let it through
    // unchanged. Infinity is refused as well rather than moved to a limit. The field keeps its
    // unusable value, and only Result tells the caller about it.
    if (!std::isfinite(*value)) {
      m_refused = true;
      return;
    }
    Set(value, *value < lowest ? lowest : *value > highest ? highest : *value);
  }
  // White, black or grey 50 %, whichever is nearest.
  void TrimColor(uint32_t* value) {
    // The limits lie halfway between the three greys. 63 goes to 0; 64 is equally far from 0 and
    // 128 and goes to 128; 191 goes to 128; 192 is 64 away from 128 but 63 from 255 and goes to
    // 255. Values above 255 end at 255 too.
    const uint32_t nearest = *value < 64 ? 0 : *value < 192 ? 128 : 255;
    Set(value, nearest);
  }
  // Refused outranks Clamped, so one unusable factor decides the result even if another value
  // could be moved into range. The flags are never reset, so each ClampParameters call needs a new
  // ParameterClamp.
  ParameterCheck Result() const {
    return m_refused ? ParameterCheck::Refused : m_clamped ? ParameterCheck::Clamped : ParameterCheck::InRange;
  }

private:
  // Changes to a field go through here, so m_clamped cannot get out of step with them. A value
  // that is already allowed is not written and does not count, so clamping the same corrected
  // fields a second time reports InRange.
  template <class T> void Set(T* value, T allowed) {
    if (*value != allowed) {
      *value = allowed;
      m_clamped = true;
    }
  }

  // Stays set once a value has moved, so a later parameter that was in range does not hide the
  // earlier change.
  bool m_clamped = false;
  bool m_refused = false;
};

// Common first step of the Describe methods. Either pointer may be null if the caller wants only
// the other text. The parameter text is emptied here, so a filter with parameters has to write its
// own text after this call; written before, it would be lost.
void DescribeAs(CString* name, CString* parameters, const char* displayName) {
  if (name) *name = Translate(displayName);
  if (parameters) parameters->Empty();
}

// The %lu in the format texts reads an unsigned long from the variable arguments. uint32_t can be
// a different type, and a mismatch there is undefined behaviour, so values are converted before
// they are passed.
unsigned long Lu(uint32_t value) { return value; }

// The mask is square, so the one stored size fills both places: a size of 5 gives "Mask size = (5
// x 5)" before translation.
CString MaskText(uint32_t size) { return FormatTranslated("Mask size = (%lu x %lu)", Lu(size), Lu(size)); }

// Arguments are matched to the placeholders by position, so a changed or translated text must keep
// the three %lu with the size twice and the level last.
CString MaskAndLevelText(uint32_t size, uint32_t level) {
  return FormatTranslated("Mask size = (%lu x %lu); Level = %lu", Lu(size), Lu(size), Lu(level));
}

// A kernel made for one call; an empty one (no memory) makes the operation
// refuse the image.
template <class Operation> CKIPImage* WithIdentityMask(uint32_t size, Operation operation) {
  // The kernel lives in this stack frame and is gone once the operation has returned, so the
  // operation may use the pointer only during the call.
  CKIPConvolutionKernel kernel;
  kernel.MakeIdentity(size, size);
  return operation(&kernel);
}

// Maps the 0 to 255 scale of the parameters onto the value range of the image: 0 stays 0 and 255
// becomes the highest value. Dividing by 255.0 keeps the fraction that an integer division would
// drop, and the cast then cuts off what remains. With 4096 values, 128 gives 128 / 255 * 4095 =
// 2055.5 and so 2055. The image is read here and must not be null.
UINT ScaleLevelTo16(uint32_t value, const CKIPImage16Bit* image) {
  return static_cast<UINT>(value / 255.0 * (image->GetValueCount() - 1));
}

}  // namespace

// The object has its class defaults until the caller loads or sets the fields. Null stands both
// for an unknown kind and for no memory, and the result alone does not tell the two apart.
std::unique_ptr<CFilterBaseObject> CreateFilterOfKind(uint32_t kind) {
  switch (kind) {
    case kFilterInvert: return NewFilter<CFilter_Invert>();
    case kFilterFlipV: return NewFilter<CFilter_FlipV>();
    case kFilterFlipH: return NewFilter<CFilter_FlipH>();
    case kFilterNoiseRemovalFast: return NewFilter<CFilter_NoiseRemovalFast>();
    case kFilterNoiseRemoval: return NewFilter<CFilter_NoiseRemoval>();
    case kFilterNormalize: return NewFilter<CFilter_Normalize>();
    case kFilterNormalizeAdaptive: return NewFilter<CFilter_NormalizeAdaptive>();
    case kFilterRotate90: return NewFilter<CFilter_Rotate90>();
    case kFilterRotate180: return NewFilter<CFilter_Rotate180>();
    case kFilterRotate90cc: return NewFilter<CFilter_Rotate90cc>();
    case kFilterEqualize: return NewFilter<CFilter_Equalize>();
    case kFilterSharpen: return NewFilter<CFilter_Sharpen>();
    case kFilterGamma: return NewFilter<CFilter_Gamma>();
    case kFilterSmooth: return NewFilter<CFilter_Smooth>();
    case kFilterLevel: return NewFilter<CFilter_Level>();
    case kFilterBrightness: return NewFilter<CFilter_Brightness>();
    case kFilterContrast: return NewFilter<CFilter_Contrast>();
    case kFilterDynamicLighten: return NewFilter<CFilter_DynamicLighten>();
    case kFilterDynamicDarken: return NewFilter<CFilter_DynamicDarken>();
    case kFilterTrimColor: return NewFilter<CFilter_TrimColor>();
    case kFilterResize: return NewFilter<CFilter_Resize>();
    case kFilterSharpenSpacial: return NewFilter<CFilter_SharpenSpacial>();
    case kFilterGaussianBlur: return NewFilter<CFilter_GaussianBlur>();
    case kFilterUnsharpMask: return NewFilter<CFilter_UnsharpMask>();
    case kFilterDespeckle: return NewFilter<CFilter_Despeckle>();
    // A newly added kind ends here until it gets its own case above, so it would look like an
    // unknown number to the caller.
    default: return nullptr;
  }
}

// 1: invert.
void CFilter_Invert::Describe(CString* name, CString* parameters) const {
  // No text follows DescribeAs here, so a filter without parameters gives an empty parameter text
  // instead of leaving the caller's old one in place.
  DescribeAs(name, parameters, "Invert Image");
}
// The class has no fields to carry over, so a new object of the same class is enough.
std::unique_ptr<CFilterBaseObject> CFilter_Invert::Duplicate() const { return NewFilter<CFilter_Invert>(); }
CKIPImage* CFilter_Invert::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return InvertImage(image, progress);
}
CKIPImage16Bit* CFilter_Invert::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return InvertImage16(image, progress);
}

// 2: flip top to bottom.
void CFilter_FlipV::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Flip Vertically");
}
std::unique_ptr<CFilterBaseObject> CFilter_FlipV::Duplicate() const { return NewFilter<CFilter_FlipV>(); }
CKIPImage* CFilter_FlipV::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return FlipVertical(image, progress);
}
CKIPImage16Bit* CFilter_FlipV::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return FlipVertical16(image, progress);
}

// 3: flip left to right.
void CFilter_FlipH::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Flip Horizontally");
}
std::unique_ptr<CFilterBaseObject> CFilter_FlipH::Duplicate() const { return NewFilter<CFilter_FlipH>(); }
CKIPImage* CFilter_FlipH::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return FlipHorizontal(image, progress);
}
CKIPImage16Bit* CFilter_FlipH::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return FlipHorizontal16(image, progress);
}

// 4: five-point median.
void CFilter_NoiseRemovalFast::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Fast Noise Removal");
}
std::unique_ptr<CFilterBaseObject> CFilter_NoiseRemovalFast::Duplicate() const {
  return NewFilter<CFilter_NoiseRemovalFast>();
}
CKIPImage* CFilter_NoiseRemovalFast::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // No size is passed because this class has no mask parameter; CFilter_NoiseRemoval is the median
  // filter with an adjustable one.
  return RemoveNoiseFast(image, progress);
}
CKIPImage16Bit* CFilter_NoiseRemovalFast::Run16Bit(const CKIPImage16Bit* image,
                                                   ImageProgressCallback progress) const {
  return RemoveNoiseFast16(image, progress);
}

// 5: median over a square mask.
BOOL CFilter_NoiseRemoval::Load(CKSPBufferedFile* file, UINT version) {
  // Load, Save and the constructor name the same fields in the same order, here and in the other
  // filters with parameters. The three lists have to change together, or a stored value could end
  // up in the wrong field.
  return LoadWithParameters(file, version, {&maskSize});
}
BOOL CFilter_NoiseRemoval::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&maskSize}); }
void CFilter_NoiseRemoval::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Noise Removal");
  if (parameters) *parameters = MaskText(maskSize);
}
std::unique_ptr<CFilterBaseObject> CFilter_NoiseRemoval::Duplicate() const {
  // The copy is made by the default constructor and then filled field by field, so its base is
  // given the addresses of its own fields and not those of this object. A field added to the class
  // must be copied here too, or the duplicate silently keeps the default.
  auto copy = NewFilter<CFilter_NoiseRemoval>();
  if (copy) copy->maskSize = maskSize;
  return copy;
}
ParameterCheck CFilter_NoiseRemoval::ClampParameters() {
  ParameterClamp clamp;
  // Works on the field itself, so the object is corrected when the call returns. A mask size can
  // be moved but never refused, because only Factor sets m_refused.
  clamp.Mask(&maskSize);
  return clamp.Result();
}
CKIPImage* CFilter_NoiseRemoval::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // The lambda refers to image and progress by reference, which works because WithIdentityMask
  // calls it before returning. The 16-bit operation below takes the bare size, so no kernel is
  // made there.
  return WithIdentityMask(maskSize, [&](const CKIPConvolutionKernel* mask) {
    return RemoveNoiseMedian(image, mask, progress);
  });
}
CKIPImage16Bit* CFilter_NoiseRemoval::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return RemoveNoiseMedian16Square(image, maskSize, progress);
}

// 6: minimum to black, maximum to white.
void CFilter_Normalize::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Normalize");
}
std::unique_ptr<CFilterBaseObject> CFilter_Normalize::Duplicate() const { return NewFilter<CFilter_Normalize>(); }
CKIPImage* CFilter_Normalize::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return NormalizeImage(image, nullptr, progress);
}
CKIPImage16Bit* CFilter_Normalize::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return NormalizeImage16(image, progress);
}

// 7: percentiles stretched to the whole range.
BOOL CFilter_NormalizeAdaptive::Load(CKSPBufferedFile* file, UINT version) {
  // Both fields have the same type, so exchanging them in just one of the lists would still
  // compile and would swap the two percentages without an error.
  return LoadWithParameters(file, version, {&lowPercent, &highPercent});
}
BOOL CFilter_NormalizeAdaptive::Save(CKSPBufferedFile* file) const {
  return SaveWithParameters(file, {&lowPercent, &highPercent});
}
void CFilter_NormalizeAdaptive::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Adaptive Normalization");
  // The doubled %% prints a single percent sign. The defaults give "Discard percentage low = 2%;
  // Discard percentage high = 2%" before translation.
  if (parameters) {
    *parameters = FormatTranslated("Discard percentage low = %lu%%; Discard percentage high = %lu%%",
                                   Lu(lowPercent), Lu(highPercent));
  }
}
std::unique_ptr<CFilterBaseObject> CFilter_NormalizeAdaptive::Duplicate() const {
  auto copy = NewFilter<CFilter_NormalizeAdaptive>();
  // The comma joins both assignments into one statement under the if. Split by a semicolon without
  // braces, the second one would also run when copy is null.
  if (copy) copy->lowPercent = lowPercent, copy->highPercent = highPercent;
  return copy;
}
ParameterCheck CFilter_NormalizeAdaptive::ClampParameters() {
  ParameterClamp clamp;
  // Zero is allowed here, unlike the levels that start at 1, so discarding nothing at one end is a
  // valid setting.
  clamp.Unsigned(&lowPercent, 0, 100);
  clamp.Unsigned(&highPercent, 0, 100);
  return clamp.Result();
}
CKIPImage* CFilter_NormalizeAdaptive::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return NormalizeAdaptiveByPercent(image, lowPercent, highPercent, nullptr, progress);
}
CKIPImage16Bit* CFilter_NormalizeAdaptive::Run16Bit(const CKIPImage16Bit* image,
                                                    ImageProgressCallback progress) const {
  // Percentages do not depend on the bit depth, so both Run methods pass them unscaled. The grey
  // levels of CFilter_Level do depend on it and are converted first.
  return NormalizeAdaptiveByPercent16(image, lowPercent, highPercent, progress);
}

// 8: quarter turn.
void CFilter_Rotate90::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Rotate 90 Degrees");
}
std::unique_ptr<CFilterBaseObject> CFilter_Rotate90::Duplicate() const { return NewFilter<CFilter_Rotate90>(); }
CKIPImage* CFilter_Rotate90::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // A quarter turn exchanges width and height, so a caller cannot reuse the dimensions of the
  // input for the result. The half turn of CFilter_Rotate180 keeps them.
  return Rotate90(image, progress);
}
CKIPImage16Bit* CFilter_Rotate90::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return Rotate90Image16(image, progress);
}

// 9: half turn.
void CFilter_Rotate180::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Rotate 180 Degrees");
}
std::unique_ptr<CFilterBaseObject> CFilter_Rotate180::Duplicate() const { return NewFilter<CFilter_Rotate180>(); }
CKIPImage* CFilter_Rotate180::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return Rotate180(image, progress);
}
CKIPImage16Bit* CFilter_Rotate180::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return Rotate180Image16(image, progress);
}

// 10: quarter turn counter-clockwise.
void CFilter_Rotate90cc::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Rotate 90 Degrees Counter-clockwise");
}
std::unique_ptr<CFilterBaseObject> CFilter_Rotate90cc::Duplicate() const { return NewFilter<CFilter_Rotate90cc>(); }
CKIPImage* CFilter_Rotate90cc::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return Rotate90CounterClockwise(image, progress);
}
CKIPImage16Bit* CFilter_Rotate90cc::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return Rotate90CounterClockwiseImage16(image, progress);
}

// 11: histogram equalisation.
void CFilter_Equalize::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Equalize");
}
std::unique_ptr<CFilterBaseObject> CFilter_Equalize::Duplicate() const { return NewFilter<CFilter_Equalize>(); }
CKIPImage* CFilter_Equalize::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return EqualizeHistogram(image, nullptr, progress);
}
CKIPImage16Bit* CFilter_Equalize::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return EqualizeHistogram16(image, progress);
}

// 12: Laplace sharpening.
BOOL CFilter_Sharpen::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&maskSize, &level});
}
BOOL CFilter_Sharpen::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&maskSize, &level}); }
void CFilter_Sharpen::Describe(CString* name, CString* parameters) const {
  // The displayed name differs from the class name: users see "Laplace Edge Enhancement" here,
  // while the name "Sharpen" belongs to CFilter_SharpenSpacial. Mind this when tracing a displayed
  // name back to its class.
  DescribeAs(name, parameters, "Laplace Edge Enhancement");
  if (parameters) *parameters = MaskAndLevelText(maskSize, level);
}
std::unique_ptr<CFilterBaseObject> CFilter_Sharpen::Duplicate() const {
  auto copy = NewFilter<CFilter_Sharpen>();
  if (copy) copy->maskSize = maskSize, copy->level = level;
  return copy;
}
ParameterCheck CFilter_Sharpen::ClampParameters() {
  ParameterClamp clamp;
  clamp.Mask(&maskSize);
  // The level starts at 1, so a stored 0 becomes 1 and is reported as Clamped.
  clamp.Unsigned(&level, 1, 100);
  return clamp.Result();
}
CKIPImage* CFilter_Sharpen::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  CKIPConvolutionKernel kernel;
  // The kernel is built anew from the current fields on every run, so a changed parameter takes
  // effect with the next image. MakeSharpen gets the level as a double, while the 16-bit operation
  // gets the integer and needs no kernel from here.
  kernel.MakeSharpen(maskSize, maskSize, static_cast<double>(level));
  return SharpenImage(image, &kernel, progress);
}
CKIPImage16Bit* CFilter_Sharpen::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return SharpenImage16Square(image, maskSize, level, progress);
}

// 13: gamma.
BOOL CFilter_Gamma::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&factor});
}
BOOL CFilter_Gamma::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&factor}); }
void CFilter_Gamma::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Gamma Correction");
  // Two decimals are enough to show the lower limit of 0.01 as something other than zero. Rounding
  // affects the text alone: a factor of 1.234 reads 1.23, but the run uses 1.234.
  if (parameters) *parameters = FormatTranslated("Factor = %.02lf", factor);
}
std::unique_ptr<CFilterBaseObject> CFilter_Gamma::Duplicate() const {
  auto copy = NewFilter<CFilter_Gamma>();
  if (copy) copy->factor = factor;
  return copy;
}
ParameterCheck CFilter_Gamma::ClampParameters() {
  ParameterClamp clamp;
  // This check can end in Refused, as can the one in CFilter_Resize. The factor is then still NaN
  // or infinite, so the caller must not run the filter after that result.
  clamp.Factor(&factor, kSmallestGamma, kLargestGamma);
  return clamp.Result();
}
CKIPImage* CFilter_Gamma::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // The three gamma arguments get the same factor, since the filter stores only one, and
  // kNoKeyColor says that no colour is singled out.
  return ApplyGamma(image, factor, factor, factor, kNoKeyColor, progress);
}
CKIPImage16Bit* CFilter_Gamma::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return ApplyGamma16(image, factor, progress);
}

// 14: smoothing.
BOOL CFilter_Smooth::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&maskSize, &level});
}
BOOL CFilter_Smooth::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&maskSize, &level}); }
void CFilter_Smooth::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Smooth");
  if (parameters) *parameters = MaskAndLevelText(maskSize, level);
}
std::unique_ptr<CFilterBaseObject> CFilter_Smooth::Duplicate() const {
  auto copy = NewFilter<CFilter_Smooth>();
  if (copy) copy->maskSize = maskSize, copy->level = level;
  return copy;
}
ParameterCheck CFilter_Smooth::ClampParameters() {
  ParameterClamp clamp;
  clamp.Mask(&maskSize);
  clamp.Unsigned(&level, 1, 100);
  return clamp.Result();
}
CKIPImage* CFilter_Smooth::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  CKIPConvolutionKernel kernel;
  // CFilter_Smooth, CFilter_SharpenSpacial and CFilter_GaussianBlur share ConvolveImage for 8-bit
  // images and differ there only in the method that fills the kernel.
  kernel.MakeSmooth(maskSize, maskSize, level);
  return ConvolveImage(image, &kernel, progress);
}
CKIPImage16Bit* CFilter_Smooth::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return SmoothImage16(image, maskSize, level, progress);
}

// 15: black, mid and white levels.
BOOL CFilter_Level::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&minimum, &pivot, &maximum});
}
BOOL CFilter_Level::Save(CKSPBufferedFile* file) const {
  return SaveWithParameters(file, {&minimum, &pivot, &maximum});
}
void CFilter_Level::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Level Adjustment");
  if (parameters) {
    *parameters = FormatTranslated("Min Value = %lu; Pivot Value = %lu; Max Value = %lu", Lu(minimum), Lu(pivot),
                                   Lu(maximum));
  }
}
std::unique_ptr<CFilterBaseObject> CFilter_Level::Duplicate() const {
  auto copy = NewFilter<CFilter_Level>();
  if (copy) copy->minimum = minimum, copy->pivot = pivot, copy->maximum = maximum;
  return copy;
}
ParameterCheck CFilter_Level::ClampParameters() {
  ParameterClamp clamp;
  // The order of these calls matters, because each corrected field is the lower limit of the next.
  // Afterwards minimum <= pivot <= maximum <= 255 holds: 200, 100, 50 become 200, 200, 200, and
  // 300, 128, 255 become 255, 255, 255. Clamping pivot before minimum would measure it against a
  // value that may still move.
  clamp.Unsigned(&minimum, 0, 255);
  clamp.Unsigned(&pivot, minimum, 255);
  clamp.Unsigned(&maximum, pivot, 255);
  return clamp.Result();
}
CKIPImage* CFilter_Level::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return ApplyLevel(image, minimum, pivot, maximum, progress);
}
CKIPImage16Bit* CFilter_Level::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  // The levels are kept on the 0 to 255 scale whatever the image, so they are converted here. The
  // conversion never reverses an order, so levels sorted by ClampParameters stay sorted. For an
  // image with 4096 values the defaults 0, 128, 255 become 0, 2055, 4095.
  return ApplyLevel16(image, ScaleLevelTo16(minimum, image), ScaleLevelTo16(pivot, image),
                      ScaleLevelTo16(maximum, image), progress);
}

// 16: brightness.
BOOL CFilter_Brightness::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&level});
}
BOOL CFilter_Brightness::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&level}); }
void CFilter_Brightness::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Brightness Adjustment");
  // The level can be negative, hence %ld and a cast to long. Lu would turn -20 into 4294967276.
  if (parameters) *parameters = FormatTranslated("Level = %ld", static_cast<long>(level));
}
std::unique_ptr<CFilterBaseObject> CFilter_Brightness::Duplicate() const {
  auto copy = NewFilter<CFilter_Brightness>();
  if (copy) copy->level = level;
  return copy;
}
ParameterCheck CFilter_Brightness::ClampParameters() {
  ParameterClamp clamp;
  // The range is symmetric around 0, so -150 becomes -100 and 150 becomes 100.
  clamp.Signed(&level, -100, 100);
  return clamp.Result();
}
CKIPImage* CFilter_Brightness::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // Brightness and contrast share one operation with two amounts. This filter sets the first and
  // leaves the other at 0; exchanging them would compile and turn this filter into
  // CFilter_Contrast.
  return AdjustBrightnessContrast(image, level, 0, kNoKeyColor, progress);
}
CKIPImage16Bit* CFilter_Brightness::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return AdjustBrightnessContrast16(image, level, 0, progress);
}

// 17: contrast.
BOOL CFilter_Contrast::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&level});
}
BOOL CFilter_Contrast::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&level}); }
void CFilter_Contrast::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Contrast Adjustment");
  if (parameters) *parameters = FormatTranslated("Level = %ld", static_cast<long>(level));
}
std::unique_ptr<CFilterBaseObject> CFilter_Contrast::Duplicate() const {
  auto copy = NewFilter<CFilter_Contrast>();
  if (copy) copy->level = level;
  return copy;
}
ParameterCheck CFilter_Contrast::ClampParameters() {
  ParameterClamp clamp;
  clamp.Signed(&level, -100, 100);
  return clamp.Result();
}
CKIPImage* CFilter_Contrast::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // The mirror image of CFilter_Brightness: the first amount is 0 and the level goes into the
  // second. The 16-bit call below keeps the same argument order but has no key colour.
  return AdjustBrightnessContrast(image, 0, level, kNoKeyColor, progress);
}
CKIPImage16Bit* CFilter_Contrast::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return AdjustBrightnessContrast16(image, 0, level, progress);
}

// 18: logarithmic lightening.
BOOL CFilter_DynamicLighten::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&level});
}
BOOL CFilter_DynamicLighten::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&level}); }
void CFilter_DynamicLighten::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Lighten Dynamic Range Compression");
  if (parameters) *parameters = FormatTranslated("Level = %lu", Lu(level));
}
std::unique_ptr<CFilterBaseObject> CFilter_DynamicLighten::Duplicate() const {
  auto copy = NewFilter<CFilter_DynamicLighten>();
  if (copy) copy->level = level;
  return copy;
}
ParameterCheck CFilter_DynamicLighten::ClampParameters() {
  ParameterClamp clamp;
  // 0 becomes 1 and 250 becomes 100. CFilter_DynamicDarken uses the same limits, so a level means
  // the same setting in both dialogs.
  clamp.Unsigned(&level, 1, 100);
  return clamp.Result();
}
CKIPImage* CFilter_DynamicLighten::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  return DynamicLighten(image, level, progress);
}
CKIPImage16Bit* CFilter_DynamicLighten::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return DynamicLighten16(image, level, progress);
}

// 19: logarithmic darkening.
BOOL CFilter_DynamicDarken::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&level});
}
BOOL CFilter_DynamicDarken::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&level}); }
void CFilter_DynamicDarken::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Darken Dynamic Range Compression");
  if (parameters) *parameters = FormatTranslated("Level = %lu", Lu(level));
}
std::unique_ptr<CFilterBaseObject> CFilter_DynamicDarken::Duplicate() const {
  auto copy = NewFilter<CFilter_DynamicDarken>();
  if (copy) copy->level = level;
  return copy;
}
ParameterCheck CFilter_DynamicDarken::ClampParameters() {
  ParameterClamp clamp;
  clamp.Unsigned(&level, 1, 100);
  return clamp.Result();
}
CKIPImage* CFilter_DynamicDarken::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // The direction comes from the operation called, not from a sign in the level. That is why
  // lightening and darkening are two kinds with an unsigned level each.
  return DynamicDarken(image, level, progress);
}
CKIPImage16Bit* CFilter_DynamicDarken::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return DynamicDarken16(image, level, progress);
}

// 20: crop away a border of one grey.
BOOL CFilter_TrimColor::Load(CKSPBufferedFile* file, UINT version) {
  // The colour is held as the grey value itself, not as the number of a choice, so a loaded value
  // can lie between the three greys until ClampParameters moves it.
  return LoadWithParameters(file, version, {&trimColor, &tolerance});
}
BOOL CFilter_TrimColor::Save(CKSPBufferedFile* file) const {
  return SaveWithParameters(file, {&trimColor, &tolerance});
}
void CFilter_TrimColor::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Trim Color");
  // The name has already been set by DescribeAs, so leaving here skips only the parameter text.
  if (!parameters) return;
  // Black and white are matched exactly, and every other value is shown as a percentage. 128 gives
  // 128 / 2.55 = 50.2 and reads 50 %; a value of 254 that has not been clamped would read as grey
  // 100 %, not as white.
  if (trimColor == 0)
    *parameters = FormatTranslated("Black; Tolerance = %lu", Lu(tolerance));
  else if (trimColor == 255)
    *parameters = FormatTranslated("White; Tolerance = %lu", Lu(tolerance));
  else
    *parameters = FormatTranslated("Gray %.0lf%%; Tolerance = %lu", trimColor / 2.55, Lu(tolerance));
}
std::unique_ptr<CFilterBaseObject> CFilter_TrimColor::Duplicate() const {
  auto copy = NewFilter<CFilter_TrimColor>();
  if (copy) copy->trimColor = trimColor, copy->tolerance = tolerance;
  return copy;
}
ParameterCheck CFilter_TrimColor::ClampParameters() {
  ParameterClamp clamp;
  // Moves to the nearest of three values rather than to the end of a range, so 200 becomes 255 and
  // is reported as Clamped although it is a valid grey.
  clamp.TrimColor(&trimColor);
  clamp.Unsigned(&tolerance, 0, 100);
  return clamp.Result();
}
CKIPImage* CFilter_TrimColor::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // The cast keeps only the low eight bits, so it relies on a value up to 255, which
  // ClampParameters ensures; 256 would turn into black. Equal red, green and blue parts make the
  // colour a grey.
  const BYTE grey = static_cast<BYTE>(trimColor);
  return TrimColorCropByColorRef(image, tolerance, RGB(grey, grey, grey), nullptr, progress);
}
CKIPImage16Bit* CFilter_TrimColor::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  // The grey is brought to the depth given by the significant bits of the image, while the
  // tolerance is passed on unchanged. The image is read before the operation is called and must
  // not be null.
  const uint16_t background =
      ScaleByteToBitDepth(static_cast<int>(image->GetSignificantBits()), static_cast<int>(trimColor));
  return TrimColorCrop16(image, tolerance, background, progress);
}

// 21: resize by a factor.
BOOL CFilter_Resize::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&factor});
}
BOOL CFilter_Resize::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&factor}); }
void CFilter_Resize::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Resize");
  if (parameters) *parameters = FormatTranslated("Factor = %.02lf", factor);
}
std::unique_ptr<CFilterBaseObject> CFilter_Resize::Duplicate() const {
  auto copy = NewFilter<CFilter_Resize>();
  if (copy) copy->factor = factor;
  return copy;
}
ParameterCheck CFilter_Resize::ClampParameters() {
  ParameterClamp clamp;
  // 0 becomes 0.01 and 25 becomes 10, so a clamped factor is always positive. NaN and infinity are
  // refused, as in CFilter_Gamma.
  clamp.Factor(&factor, kSmallestScale, kLargestScale);
  return clamp.Result();
}
CKIPImage* CFilter_Resize::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // One factor is passed and no separate width and height, so this filter cannot stretch an image
  // in one direction only.
  return ResizeImageByScale(image, factor, kNoKeyColor, progress);
}
CKIPImage16Bit* CFilter_Resize::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return ResizeImage16ByScale(image, factor, progress);
}

// 22: spacial sharpening.
BOOL CFilter_SharpenSpacial::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&maskSize, &level});
}
BOOL CFilter_SharpenSpacial::Save(CKSPBufferedFile* file) const {
  return SaveWithParameters(file, {&maskSize, &level});
}
void CFilter_SharpenSpacial::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Sharpen");
  if (parameters) *parameters = MaskAndLevelText(maskSize, level);
}
std::unique_ptr<CFilterBaseObject> CFilter_SharpenSpacial::Duplicate() const {
  auto copy = NewFilter<CFilter_SharpenSpacial>();
  if (copy) copy->maskSize = maskSize, copy->level = level;
  return copy;
}
ParameterCheck CFilter_SharpenSpacial::ClampParameters() {
  ParameterClamp clamp;
  clamp.Mask(&maskSize);
  clamp.Unsigned(&level, 1, 100);
  return clamp.Result();
}
CKIPImage* CFilter_SharpenSpacial::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  CKIPConvolutionKernel kernel;
  // Not interchangeable with CFilter_Sharpen, though both have the same fields: that one fills its
  // kernel with MakeSharpen and runs SharpenImage, while this one uses its own kernel and the
  // general convolution.
  kernel.MakeSharpenSpacial(maskSize, maskSize, level);
  return ConvolveImage(image, &kernel, progress);
}
CKIPImage16Bit* CFilter_SharpenSpacial::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return SharpenSpacial16(image, maskSize, level, progress);
}

// 23: Gaussian blur.
BOOL CFilter_GaussianBlur::Load(CKSPBufferedFile* file, UINT version) {
  // The mask size is the only setting stored, so the strength of the blur cannot be chosen
  // separately from it.
  return LoadWithParameters(file, version, {&maskSize});
}
BOOL CFilter_GaussianBlur::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&maskSize}); }
void CFilter_GaussianBlur::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Gaussian Blur");
  if (parameters) *parameters = MaskText(maskSize);
}
std::unique_ptr<CFilterBaseObject> CFilter_GaussianBlur::Duplicate() const {
  auto copy = NewFilter<CFilter_GaussianBlur>();
  if (copy) copy->maskSize = maskSize;
  return copy;
}
ParameterCheck CFilter_GaussianBlur::ClampParameters() {
  ParameterClamp clamp;
  clamp.Mask(&maskSize);
  return clamp.Result();
}
CKIPImage* CFilter_GaussianBlur::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  CKIPConvolutionKernel kernel;
  // MakeGaussian takes signed sizes. After ClampParameters the size is between 3 and 15, so the
  // casts do not change it.
  kernel.MakeGaussian(static_cast<int>(maskSize), static_cast<int>(maskSize));
  return ConvolveImage(image, &kernel, progress);
}
CKIPImage16Bit* CFilter_GaussianBlur::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return GaussianBlur16(image, maskSize, progress);
}

// 24: unsharp masking.
BOOL CFilter_UnsharpMask::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&maskSize, &level});
}
BOOL CFilter_UnsharpMask::Save(CKSPBufferedFile* file) const {
  return SaveWithParameters(file, {&maskSize, &level});
}
void CFilter_UnsharpMask::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Gaussian Edge Enhancement");
  if (parameters) *parameters = MaskAndLevelText(maskSize, level);
}
std::unique_ptr<CFilterBaseObject> CFilter_UnsharpMask::Duplicate() const {
  auto copy = NewFilter<CFilter_UnsharpMask>();
  if (copy) copy->maskSize = maskSize, copy->level = level;
  return copy;
}
ParameterCheck CFilter_UnsharpMask::ClampParameters() {
  ParameterClamp clamp;
  clamp.Mask(&maskSize);
  // The limit is 200 here, not 100 as for the other levels, because the Run methods treat the
  // level as a percentage: 1 to 200 become strengths of 0.01 to 2.0.
  clamp.Unsigned(&level, 1, 200);
  return clamp.Result();
}
CKIPImage* CFilter_UnsharpMask::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // Dividing by 100.0 forces floating-point arithmetic; 50 / 100 in integers would be 0 instead of
  // 0.5. A level of 150 gives 1.5. The square mask is passed as two equal sizes.
  return UnsharpMask(image, level / 100.0, static_cast<int>(maskSize), static_cast<int>(maskSize), progress);
}
CKIPImage16Bit* CFilter_UnsharpMask::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  // Uses the same conversion of the level as Run8Bit; a change to one has to be made in the other,
  // or a setting would mean different strengths at the two depths.
  return UnsharpMask16(image, level / 100.0, maskSize, maskSize, progress);
}

// 25: despeckle over a square mask.
BOOL CFilter_Despeckle::Load(CKSPBufferedFile* file, UINT version) {
  return LoadWithParameters(file, version, {&maskSize});
}
BOOL CFilter_Despeckle::Save(CKSPBufferedFile* file) const { return SaveWithParameters(file, {&maskSize}); }
void CFilter_Despeckle::Describe(CString* name, CString* parameters) const {
  DescribeAs(name, parameters, "Despeckle Noise Removal");
  if (parameters) *parameters = MaskText(maskSize);
}
std::unique_ptr<CFilterBaseObject> CFilter_Despeckle::Duplicate() const {
  auto copy = NewFilter<CFilter_Despeckle>();
  if (copy) copy->maskSize = maskSize;
  return copy;
}
ParameterCheck CFilter_Despeckle::ClampParameters() {
  ParameterClamp clamp;
  clamp.Mask(&maskSize);
  return clamp.Result();
}
CKIPImage* CFilter_Despeckle::Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const {
  // Built like CFilter_NoiseRemoval::Run8Bit, with the same kind of mask and a different
  // operation. The mask pointer is valid only inside the lambda.
  return WithIdentityMask(maskSize, [&](const CKIPConvolutionKernel* mask) {
    return DespeckleImage(image, mask, progress);
  });
}
CKIPImage16Bit* CFilter_Despeckle::Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const {
  return DespeckleImage16Square(image, maskSize, progress);
}
