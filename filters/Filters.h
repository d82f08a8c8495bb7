// The 25 post-capture filters: each is its parameters, with the class
// defaults a filter added by hand gets, bound in field order to the base.
// What a kind does is described once, in filters/FilterKinds.cpp. The
// parameters are public: the option dialogs write them.
#pragma once

#include <cstdint>

#include "filters/FilterBaseObject.h"

// Has no parameters, so the base gets the kind alone. The kind given here must be the one under
// which CreateFilterOfKind makes this class.
class CFilter_Invert final : public CFilterBaseObject {
public:
  CFilter_Invert() : CFilterBaseObject(kFilterInvert) {}
};

class CFilter_FlipV final : public CFilterBaseObject {
public:
  CFilter_FlipV() : CFilterBaseObject(kFilterFlipV) {}
};

class CFilter_FlipH final : public CFilterBaseObject {
public:
  CFilter_FlipH() : CFilterBaseObject(kFilterFlipH) {}
};

class CFilter_NoiseRemovalFast final : public CFilterBaseObject {
public:
  CFilter_NoiseRemovalFast() : CFilterBaseObject(kFilterNoiseRemovalFast) {}
};

class CFilter_NoiseRemoval final : public CFilterBaseObject {
public:
  // The base is constructed before maskSize gets its default. Taking the address is allowed at
  // that point, but the base constructor must not read the value through it. The same holds for
  // the other constructors that pass field addresses.
  CFilter_NoiseRemoval() : CFilterBaseObject(kFilterNoiseRemoval, {&maskSize}) {}

  uint32_t maskSize = 3;
};

class CFilter_Normalize final : public CFilterBaseObject {
public:
  CFilter_Normalize() : CFilterBaseObject(kFilterNormalize) {}
};

class CFilter_NormalizeAdaptive final : public CFilterBaseObject {
public:
  // The order of this list matches Load and Save; both fields have the same type, so the compiler
  // would not notice an exchange.
  CFilter_NormalizeAdaptive() : CFilterBaseObject(kFilterNormalizeAdaptive, {&lowPercent, &highPercent}) {}

  uint32_t lowPercent = 2;
  uint32_t highPercent = 2;
};

class CFilter_Rotate90 final : public CFilterBaseObject {
public:
  CFilter_Rotate90() : CFilterBaseObject(kFilterRotate90) {}
};

class CFilter_Rotate180 final : public CFilterBaseObject {
public:
  CFilter_Rotate180() : CFilterBaseObject(kFilterRotate180) {}
};

class CFilter_Rotate90cc final : public CFilterBaseObject {
public:
  CFilter_Rotate90cc() : CFilterBaseObject(kFilterRotate90cc) {}
};

class CFilter_Equalize final : public CFilterBaseObject {
public:
  CFilter_Equalize() : CFilterBaseObject(kFilterEqualize) {}
};

class CFilter_Sharpen final : public CFilterBaseObject {
public:
  CFilter_Sharpen() : CFilterBaseObject(kFilterSharpen, {&maskSize, &level}) {}

  uint32_t maskSize = 3;
  // Allowed from 1 to 100. The default differs between the classes that have a level, so the field
  // cannot be moved to a common base without keeping the separate defaults.
  uint32_t level = 3;
};

class CFilter_Gamma final : public CFilterBaseObject {
public:
  CFilter_Gamma() : CFilterBaseObject(kFilterGamma, {&factor}) {}

  // A gamma of 1.0 is the neutral curve. ClampParameters allows 0.01 to 3.00.
  double factor = 1.0;
};

class CFilter_Smooth final : public CFilterBaseObject {
public:
  CFilter_Smooth() : CFilterBaseObject(kFilterSmooth, {&maskSize, &level}) {}

  uint32_t maskSize = 3;
  uint32_t level = 100;
};

class CFilter_Level final : public CFilterBaseObject {
public:
  CFilter_Level() : CFilterBaseObject(kFilterLevel, {&minimum, &pivot, &maximum}) {}

  // The three levels are on a 0 to 255 scale for 16-bit images too, and CFilter_Level::Run16Bit
  // converts them. ClampParameters keeps them in ascending order, equal values included.
  uint32_t minimum = 0;
  uint32_t pivot = 128;
  uint32_t maximum = 255;
};

class CFilter_Brightness final : public CFilterBaseObject {
public:
  CFilter_Brightness() : CFilterBaseObject(kFilterBrightness, {&level}) {}

  // Signed, unlike most other parameters: the range is -100 to 100 and 0 is its middle.
  int32_t level = 0;
};

class CFilter_Contrast final : public CFilterBaseObject {
public:
  CFilter_Contrast() : CFilterBaseObject(kFilterContrast, {&level}) {}

  int32_t level = 0;
};

class CFilter_DynamicLighten final : public CFilterBaseObject {
public:
  CFilter_DynamicLighten() : CFilterBaseObject(kFilterDynamicLighten, {&level}) {}

  uint32_t level = 5;
};

class CFilter_DynamicDarken final : public CFilterBaseObject {
public:
  CFilter_DynamicDarken() : CFilterBaseObject(kFilterDynamicDarken, {&level}) {}

  uint32_t level = 5;
};

class CFilter_TrimColor final : public CFilterBaseObject {
public:
  CFilter_TrimColor() : CFilterBaseObject(kFilterTrimColor, {&trimColor, &tolerance}) {}

  // A grey value, white by default. After ClampParameters it is 0, 128 or 255, and
  // CFilter_TrimColor::Run8Bit relies on it fitting into a byte.
  uint32_t trimColor = 255;
  uint32_t tolerance = 0;
};

class CFilter_Resize final : public CFilterBaseObject {
public:
  CFilter_Resize() : CFilterBaseObject(kFilterResize, {&factor}) {}

  // A scale of 1.0 keeps the size; 0.5 halves it. The allowed range is 0.01 to 10.00.
  double factor = 1.0;
};

class CFilter_SharpenSpacial final : public CFilterBaseObject {
public:
  CFilter_SharpenSpacial() : CFilterBaseObject(kFilterSharpenSpacial, {&maskSize, &level}) {}

  uint32_t maskSize = 3;
  uint32_t level = 50;
};

class CFilter_GaussianBlur final : public CFilterBaseObject {
public:
  CFilter_GaussianBlur() : CFilterBaseObject(kFilterGaussianBlur, {&maskSize}) {}

  uint32_t maskSize = 3;
};

class CFilter_UnsharpMask final : public CFilterBaseObject {
public:
  CFilter_UnsharpMask() : CFilterBaseObject(kFilterUnsharpMask, {&maskSize, &level}) {}

  uint32_t maskSize = 3;
  // A percentage that may go up to 200; the default of 100 is passed to the operation as 1.0.
  uint32_t level = 100;
};

class CFilter_Despeckle final : public CFilterBaseObject {
public:
  CFilter_Despeckle() : CFilterBaseObject(kFilterDespeckle, {&maskSize}) {}

  // Must be odd and between 3 and 15; ClampParameters turns an even size into the next odd one.
  uint32_t maskSize = 3;
};
