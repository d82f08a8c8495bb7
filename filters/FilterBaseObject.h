// One post-capture filter: an image operation with its parameters, limited
// to a modality and to (or away from) hardware by keyword. Filters load and
// save their record of the filter list file, describe themselves for the
// filters dialog and apply themselves to 8-bit and 16-bit images.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <variant>

#include "framework/CString.h"
#include "imaging/ImageProgress.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "support/KSPBufferedFile.h"

// The kind numbers are those of the filter list file.
enum FilterKind : uint32_t {
  kFilterInvert = 1,
  kFilterFlipV = 2,
  kFilterFlipH = 3,
  kFilterNoiseRemovalFast = 4,
  kFilterNoiseRemoval = 5,
  kFilterNormalize = 6,
  kFilterNormalizeAdaptive = 7,
  kFilterRotate90 = 8,
  kFilterRotate180 = 9,
  kFilterRotate90cc = 10,
  kFilterEqualize = 11,
  kFilterSharpen = 12,
  kFilterGamma = 13,
  kFilterSmooth = 14,
  kFilterLevel = 15,
  kFilterBrightness = 16,
  kFilterContrast = 17,
  kFilterDynamicLighten = 18,
  kFilterDynamicDarken = 19,
  kFilterTrimColor = 20,
  kFilterResize = 21,
  kFilterSharpenSpacial = 22,
  kFilterGaussianBlur = 23,
  kFilterUnsharpMask = 24,
  kFilterDespeckle = 25,
};
constexpr uint32_t kFirstFilterKind = kFilterInvert;
constexpr uint32_t kLastFilterKind = kFilterDespeckle;

// What applying one filter did to the caller's image.
enum class FilterOutcome {
  Applied,        // the image was replaced by the operation's result
  NotApplicable,  // no image, or the filter is restricted to other modalities or hardware
  Failed,         // the operation refused the image, ran out of memory or was aborted
};

// What bringing the parameters into the ranges the option dialogs allow did.
enum class ParameterCheck {
  InRange,
  Clamped,  // values moved to the nearest allowed ones
  Refused,  // a value that is no number at all: the filter is not usable
};

class CFilterBaseObject {
public:
  CFilterBaseObject(const CFilterBaseObject&) = delete;
  CFilterBaseObject& operator=(const CFilterBaseObject&) = delete;
  virtual ~CFilterBaseObject() = default;

  // The record behind the kind number: the modality text, from version 3 on
  // the two keyword texts, then the parameters. False at the first failed
  // read; what was read keeps its new value.
  virtual BOOL Load(CKSPBufferedFile* file, UINT version);
  // All three texts, then the parameters; false at the first failed write.
  virtual BOOL Save(CKSPBufferedFile* file) const;
  // Replace *image by the operation's result; the old image is deleted. On
  // failure the caller's image stays as it was and Failed tells so.
  virtual FilterOutcome ApplyTo16Bit(CKIPImage16Bit** image, const char* modality, const char* hardware,
                                     ImageProgressCallback progress) const;
  virtual FilterOutcome ApplyTo8Bit(CKIPImage** image, const char* modality, const char* hardware,
                                    ImageProgressCallback progress) const;
  // The translated display name and the translated, filled parameter text.
  virtual void Describe(CString* name, CString* parameters) const = 0;
  virtual BOOL AppliesToModality(const char* modality) const;
  virtual BOOL AppliesToHardware(const char* hardware) const;
  // A filter of the same class with these parameters and empty texts; null
  // when it cannot be allocated.
  virtual std::unique_ptr<CFilterBaseObject> Duplicate() const = 0;
  // Values read from a file are brought into the ranges the option dialogs
  // allow before the filter is used.
  virtual ParameterCheck ClampParameters() { return ParameterCheck::InRange; }

  uint32_t GetKind() const { return m_kind; }
  const CString& GetModality() const { return m_modality; }
  const CString& GetApplyToKeywords() const { return m_applyToKeywords; }
  const CString& GetExcludedKeywords() const { return m_excludedKeywords; }
  void SetModality(const char* modality) { m_modality = modality ? modality : ""; }
  void SetApplyToKeywords(const char* keywords) { m_applyToKeywords = keywords ? keywords : ""; }
  void SetExcludedKeywords(const char* keywords) { m_excludedKeywords = keywords ? keywords : ""; }

protected:
  explicit CFilterBaseObject(uint32_t kind) : m_kind(kind) {}

  // The operation of the filter on a copy of the image; null on failure.
  virtual CKIPImage* Run8Bit(const CKIPImage* image, ImageProgressCallback progress) const = 0;
  virtual CKIPImage16Bit* Run16Bit(const CKIPImage16Bit* image, ImageProgressCallback progress) const = 0;

  // The parameters of a class in field order, as the file stores them.
  using ParameterField = std::variant<uint32_t*, int32_t*, double*>;
  using ConstParameterField = std::variant<const uint32_t*, const int32_t*, const double*>;
  BOOL LoadWithParameters(CKSPBufferedFile* file, UINT version, std::initializer_list<ParameterField> fields);
  BOOL SaveWithParameters(CKSPBufferedFile* file, std::initializer_list<ConstParameterField> fields) const;

private:
  bool Applies(const char* modality, const char* hardware) const;

  uint32_t m_kind = 0;
  CString m_modality;
  CString m_applyToKeywords;
  CString m_excludedKeywords;
};

// A filter of the kind with its class defaults; null for a kind outside
// 1 to 25 or when it cannot be allocated.
std::unique_ptr<CFilterBaseObject> CreateFilterOfKind(uint32_t kind);
