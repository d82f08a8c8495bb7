// One post-capture filter: an image operation with its parameters, limited
// to a modality and to (or away from) hardware by keyword. Filters load and
// save their record of the filter list file, describe themselves for the
// filters dialog and apply themselves to 8-bit and 16-bit images.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <variant>

#include "filters/FilterKinds.h"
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
  virtual void Describe(CString* name, CString* parameters) const;
  virtual BOOL AppliesToModality(const char* modality) const;
  virtual BOOL AppliesToHardware(const char* hardware) const;
  // A filter of the same class with these parameters and empty texts; null
  // when it cannot be allocated.
  virtual std::unique_ptr<CFilterBaseObject> Duplicate() const;
  // Values read from a file are brought into the ranges the option dialogs
  // allow before the filter is used.
  ParameterCheck ClampParameters();

  uint32_t GetKind() const { return m_info->kind; }
  const FilterKindInfo& GetKindInfo() const { return *m_info; }
  // The parameters in field order (unused places 0).
  FilterValues GetParameters() const;
  // Each value must fit its field (as the option dialogs' checks ensure).
  void SetParameters(const FilterValues& values);

  const CString& GetModality() const { return m_modality; }
  const CString& GetApplyToKeywords() const { return m_applyToKeywords; }
  const CString& GetExcludedKeywords() const { return m_excludedKeywords; }
  void SetModality(const char* modality) { m_modality = modality ? modality : ""; }
  void SetApplyToKeywords(const char* keywords) { m_applyToKeywords = keywords ? keywords : ""; }
  void SetExcludedKeywords(const char* keywords) { m_excludedKeywords = keywords ? keywords : ""; }

protected:
  // The class's parameter fields in the order of the kind's description
  // (and of the file).
  using ParameterField = std::variant<uint32_t*, int32_t*, double*>;
  explicit CFilterBaseObject(uint32_t kind, std::initializer_list<ParameterField> fields = {});

private:
  bool Applies(const char* modality, const char* hardware) const;

  const FilterKindInfo* m_info = nullptr;
  std::array<ParameterField, 3> m_fields{};
  size_t m_fieldCount = 0;
  CString m_modality;
  CString m_applyToKeywords;
  CString m_excludedKeywords;
};

// A filter of the kind with its class defaults; null for a kind outside
// 1 to 25 or when it cannot be allocated.
std::unique_ptr<CFilterBaseObject> CreateFilterOfKind(uint32_t kind);
