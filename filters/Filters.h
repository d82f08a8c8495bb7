// The 25 post-capture filters. Parameters are public: the option dialogs
// write them. Their stored widths and signedness are those of the filter
// list file; the defaults are the class defaults a filter added by hand gets.
#pragma once

#include <cstdint>

#include "filters/FilterBaseObject.h"

class CFilter_Invert final : public CFilterBaseObject {
public:
  CFilter_Invert() : CFilterBaseObject(kFilterInvert) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_FlipV final : public CFilterBaseObject {
public:
  CFilter_FlipV() : CFilterBaseObject(kFilterFlipV) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_FlipH final : public CFilterBaseObject {
public:
  CFilter_FlipH() : CFilterBaseObject(kFilterFlipH) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_NoiseRemovalFast final : public CFilterBaseObject {
public:
  CFilter_NoiseRemovalFast() : CFilterBaseObject(kFilterNoiseRemovalFast) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_NoiseRemoval final : public CFilterBaseObject {
public:
  CFilter_NoiseRemoval() : CFilterBaseObject(kFilterNoiseRemoval) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t maskSize = 3;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Normalize final : public CFilterBaseObject {
public:
  CFilter_Normalize() : CFilterBaseObject(kFilterNormalize) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_NormalizeAdaptive final : public CFilterBaseObject {
public:
  CFilter_NormalizeAdaptive() : CFilterBaseObject(kFilterNormalizeAdaptive) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t lowPercent = 2;
  uint32_t highPercent = 2;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Rotate90 final : public CFilterBaseObject {
public:
  CFilter_Rotate90() : CFilterBaseObject(kFilterRotate90) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Rotate180 final : public CFilterBaseObject {
public:
  CFilter_Rotate180() : CFilterBaseObject(kFilterRotate180) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Rotate90cc final : public CFilterBaseObject {
public:
  CFilter_Rotate90cc() : CFilterBaseObject(kFilterRotate90cc) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Equalize final : public CFilterBaseObject {
public:
  CFilter_Equalize() : CFilterBaseObject(kFilterEqualize) {}
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Sharpen final : public CFilterBaseObject {
public:
  CFilter_Sharpen() : CFilterBaseObject(kFilterSharpen) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t maskSize = 3;
  uint32_t level = 3;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Gamma final : public CFilterBaseObject {
public:
  CFilter_Gamma() : CFilterBaseObject(kFilterGamma) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  double factor = 1.0;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Smooth final : public CFilterBaseObject {
public:
  CFilter_Smooth() : CFilterBaseObject(kFilterSmooth) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t maskSize = 3;
  uint32_t level = 100;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Level final : public CFilterBaseObject {
public:
  CFilter_Level() : CFilterBaseObject(kFilterLevel) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t minimum = 0;
  uint32_t pivot = 128;
  uint32_t maximum = 255;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Brightness final : public CFilterBaseObject {
public:
  CFilter_Brightness() : CFilterBaseObject(kFilterBrightness) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  int32_t level = 0;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Contrast final : public CFilterBaseObject {
public:
  CFilter_Contrast() : CFilterBaseObject(kFilterContrast) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  int32_t level = 0;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_DynamicLighten final : public CFilterBaseObject {
public:
  CFilter_DynamicLighten() : CFilterBaseObject(kFilterDynamicLighten) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t level = 5;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_DynamicDarken final : public CFilterBaseObject {
public:
  CFilter_DynamicDarken() : CFilterBaseObject(kFilterDynamicDarken) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t level = 5;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_TrimColor final : public CFilterBaseObject {
public:
  CFilter_TrimColor() : CFilterBaseObject(kFilterTrimColor) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t trimColor = 255;
  uint32_t tolerance = 0;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Resize final : public CFilterBaseObject {
public:
  CFilter_Resize() : CFilterBaseObject(kFilterResize) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  double factor = 1.0;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_SharpenSpacial final : public CFilterBaseObject {
public:
  CFilter_SharpenSpacial() : CFilterBaseObject(kFilterSharpenSpacial) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t maskSize = 3;
  uint32_t level = 50;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_GaussianBlur final : public CFilterBaseObject {
public:
  CFilter_GaussianBlur() : CFilterBaseObject(kFilterGaussianBlur) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t maskSize = 3;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_UnsharpMask final : public CFilterBaseObject {
public:
  CFilter_UnsharpMask() : CFilterBaseObject(kFilterUnsharpMask) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t maskSize = 3;
  uint32_t level = 100;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};

class CFilter_Despeckle final : public CFilterBaseObject {
public:
  CFilter_Despeckle() : CFilterBaseObject(kFilterDespeckle) {}
  BOOL Load(CKSPBufferedFile* file, UINT version) override;
  BOOL Save(CKSPBufferedFile* file) const override;
  void Describe(CString* name, CString* parameters) const override;
  std::unique_ptr<CFilterBaseObject> Duplicate() const override;
  ParameterCheck ClampParameters() override;

  uint32_t maskSize = 3;

protected:
  CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const override;
  CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const override;
};
