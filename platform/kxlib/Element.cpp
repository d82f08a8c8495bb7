/*
 * Holds the values of one attribute and converts them between integers, decimals, text and nested
 * datasets. Kind(), which follows from the VR and the encapsulated flag, picks the vector that
 * holds the values, and the methods switch on it. The indexed getters and setters pass through
 * CheckIndex. Numeric writes then go through StoreInteger, StoreReal, PutUnit or SetText, where
 * the limits of the VR apply. Writing at the index equal to the count appends, so an empty element
 * is filled in order from 0 or sized first with SetCount.
 */
#include "Element.h"

#include "Dataset.h"
#include "Dictionary.h"
#include "Error.h"
#include "StringRecords.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace Kx::Dicom {
namespace {

// Bounds SetCount so that a wild count fails cleanly instead of exhausting memory.
constexpr uint32_t kMaxValues = 1u << 26;

// Relies on the caller having run CheckIndex for writing: the else branch then means index equals
// the size. Without that check, a write to index 5 of 3 values would land at index 3.
template <class T>
HRESULT Store(std::vector<T>& values, uint32_t index, T value) {
  if (index < values.size()) {
    values[index] = std::move(value);
  } else {
    values.push_back(std::move(value));
  }
  return S_OK;
}

// Infinity equals its own floor, so the isfinite test is what keeps it out.
bool IsIntegral(double v) { return std::isfinite(v) && std::floor(v) == v; }
// An integral value that a 64-bit integer holds.
bool IsInt64(double v) { return IsIntegral(v) && std::fabs(v) < 9.2e18; }

}  // namespace

// Other methods dereference info_ without a test, so a VR that FindVr does not know is replaced by
// UN here.
Element::Element(uint32_t tag, uint16_t vr) : tag_(tag), vr_(vr), info_(FindVr(vr)) {
  if (!info_) {
    vr_ = VR_UN;
    info_ = FindVr(VR_UN);
  }
}

Element::~Element() = default;

// An unknown VR changes nothing. The vectors are not converted, so values stored under a different
// kind would no longer be found through Kind().
void Element::ChangeVr(uint16_t vr) {
  if (const VrInfo* info = FindVr(vr)) {
    vr_ = vr;
    info_ = info;
  }
}

// Builds the label used in error messages; tag 0x00280010 starts it as (0028,0010). A long name is
// cut to fit the buffer, and a tag missing from the dictionary leaves the name blank.
std::string Element::Describe() const {
  char text[64];
  const DictionaryEntry* entry = LookupTag(tag_);
  std::snprintf(text, sizeof text, "(%04X,%04X) %s %s", static_cast<unsigned>(TagGroup(tag_)),
                static_cast<unsigned>(TagElement(tag_)), VrName(vr_).c_str(),
                entry ? entry->name : "");
  return text;
}

uint32_t Element::GetCount() {
  switch (Kind()) {
    case ValueKindText: return static_cast<uint32_t>(texts.size());
    case ValueKindSigned: return static_cast<uint32_t>(signeds.size());
    case ValueKindUnsigned: return static_cast<uint32_t>(unsigneds.size());
    case ValueKindReal: return static_cast<uint32_t>(reals.size());
    case ValueKindSequence: return static_cast<uint32_t>(items.size());
    // Binary values are counted in whole units: 10 bytes of 4-byte units count as 2.
    case ValueKindBinary: return static_cast<uint32_t>(bytes.size() / info_->unitSize);
    case ValueKindEncapsulated: return static_cast<uint32_t>(fragments.size());
    default: return 0;
  }
}

HRESULT Element::CheckIndex(uint32_t index, bool forWrite) const {
  // GetCount is not const in the interface but changes nothing, which makes the cast sound.
  uint32_t count = const_cast<Element*>(this)->GetCount();
  // With 3 values, reading allows 0 to 2 and writing 0 to 3, where 3 appends. Appending stops once
  // kMaxValues is reached.
  if (index < count || (forWrite && index == count && count < kMaxValues)) return S_OK;
  return Fail(E_INVALIDARG, "Value %u of %s is out of range (%u values).", index,
              Describe().c_str(), count);
}

// Copies the unit into the low bytes of a zeroed integer, which relies on a little-endian machine:
// the bytes 34 12 read as 0x1234. No sign is extended.
uint64_t Element::UnitAt(uint32_t index) const {
  uint64_t v = 0;
  std::memcpy(&v, bytes.data() + size_t{index} * info_->unitSize, info_->unitSize);
  return v;
}

void Element::PutUnit(uint32_t index, uint64_t value) {
  size_t offset = size_t{index} * info_->unitSize;
  // A unit starting at or past the end grows the buffer to hold it: index 2 of 2-byte units starts
  // at byte 4 and needs 6 bytes.
  if (offset >= bytes.size()) bytes.resize(offset + info_->unitSize);
  std::memcpy(bytes.data() + offset, &value, info_->unitSize);
}

HRESULT Element::GetInt64(uint32_t index, int64_t* value) {
  if (!value) return Fail(E_POINTER);
  if (HRESULT hr = CheckIndex(index, false); FAILED(hr)) return hr;
  switch (Kind()) {
    case ValueKindSigned: *value = signeds[index]; return S_OK;
    case ValueKindUnsigned:
      // A value above INT64_MAX is reported as an error, since the cast would turn it negative.
      if (unsigneds[index] > INT64_MAX) break;
      *value = static_cast<int64_t>(unsigneds[index]);
      return S_OK;
    case ValueKindReal:
      // IsInt64 keeps the cast in range, as its bound lies just under 2^63. A stored 3.0 reads as
      // 3, while 3.5 fails.
      if (!IsInt64(reals[index])) break;
      *value = static_cast<int64_t>(reals[index]);
      return S_OK;
    case ValueKindText:
      if (ParseInteger(texts[index], value)) return S_OK;
      break;
    case ValueKindBinary:
      // OF and OD units hold floating-point bit patterns, so they are decoded by GetDouble before
      // the integer test.
      if (vr_ == VR_OF || vr_ == VR_OD) {
        double d;
        if (FAILED(GetDouble(index, &d)) || !IsInt64(d)) break;
        *value = static_cast<int64_t>(d);
      } else {
        *value = static_cast<int64_t>(UnitAt(index));
      }
      return S_OK;
    default: break;
  }
  return Fail(E_INVALIDARG, "Value %u of %s is not an integer.", index, Describe().c_str());
}

HRESULT Element::GetDouble(uint32_t index, double* value) {
  if (!value) return Fail(E_POINTER);
  if (HRESULT hr = CheckIndex(index, false); FAILED(hr)) return hr;
  switch (Kind()) {
    case ValueKindSigned: *value = static_cast<double>(signeds[index]); return S_OK;
    // Integers beyond 2^53 may be rounded, here and for signed values, because a double has 53
    // bits of precision.
    case ValueKindUnsigned: *value = static_cast<double>(unsigneds[index]); return S_OK;
    case ValueKindReal: *value = reals[index]; return S_OK;
    case ValueKindText:
      if (ParseDecimal(texts[index], value)) return S_OK;
      break;
    case ValueKindBinary:
      if (vr_ == VR_OF) {
        float f;
        std::memcpy(&f, bytes.data() + size_t{index} * 4, 4);
        *value = f;
      } else if (vr_ == VR_OD) {
        std::memcpy(value, bytes.data() + size_t{index} * 8, 8);
      } else {
        *value = static_cast<double>(UnitAt(index));
      }
      return S_OK;
    default: break;
  }
  return Fail(E_INVALIDARG, "Value %u of %s is not a number.", index, Describe().c_str());
}

HRESULT Element::GetString(uint32_t index, StringRecord** value) {
  if (!value) return Fail(E_POINTER);
  *value = nullptr;
  if (HRESULT hr = CheckIndex(index, false); FAILED(hr)) return hr;
  char text[40];
  double stored;
  switch (Kind()) {
    case ValueKindText: return OutString(texts[index], value);
    case ValueKindSigned:
      std::snprintf(text, sizeof text, "%" PRId64, signeds[index]);
      return OutString(text, value);
    case ValueKindUnsigned:
      // AT values are themselves tags and are written as eight hex digits: 0x00280010 gives
      // "00280010".
      std::snprintf(text, sizeof text, vr_ == VR_AT ? "%08" PRIX64 : "%" PRIu64, unsigneds[index]);
      return OutString(text, value);
    case ValueKindReal:
      return OutString(FormatDecimal(reals[index], vr_ == VR_DS ? 16 : 24, &stored), value);
    default:
      return Fail(E_INVALIDARG, "%s has no text values.", Describe().c_str());
  }
}

HRESULT Element::GetDataset(uint32_t index, IDataset** item) {
  if (!item) return Fail(E_POINTER);
  *item = nullptr;
  if (Kind() != ValueKindSequence) return Fail(E_INVALIDARG, "%s is no sequence.", Describe().c_str());
  if (HRESULT hr = CheckIndex(index, false); FAILED(hr)) return hr;
  // Hands out the stored dataset, not a copy, so changes made through it show in this element.
  items[index].CopyTo(item);
  return S_OK;
}

// Shrinking drops values from the end; growing adds empty texts, zero numbers or empty datasets.
HRESULT Element::SetCount(uint32_t count) {
  if (count > kMaxValues) return Fail(E_INVALIDARG, "Too many values for %s.", Describe().c_str());
  try {
    switch (Kind()) {
      case ValueKindText: texts.resize(count); break;
      case ValueKindSigned: signeds.resize(count); break;
      case ValueKindUnsigned: unsigneds.resize(count); break;
      case ValueKindReal: reals.resize(count); break;
      case ValueKindSequence:
        // New items get a real Dataset because resizing upwards would leave null pointers, which
        // GetDataset and DeepCopy dereference.
        if (count < items.size()) items.resize(count);
        while (items.size() < count) items.push_back(MakeObject<Dataset>());
        break;
      case ValueKindBinary: bytes.resize(size_t{count} * info_->unitSize); break;
      case ValueKindEncapsulated: fragments.resize(count); break;
      default: return Fail(E_INVALIDARG);
    }
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

// Expects a checked index and a signed or unsigned kind; other kinds end in the range error.
HRESULT Element::StoreInteger(uint32_t index, int64_t value) {
  switch (Kind()) {
    case ValueKindSigned:
      if (!IntegerFits(vr_, value)) break;
      return Store(signeds, index, value);
    case ValueKindUnsigned:
      // The sign is tested before the cast, which would turn -1 into 2^64 - 1.
      if (value < 0 || !UnsignedFits(vr_, static_cast<uint64_t>(value))) break;
      return Store(unsigneds, index, static_cast<uint64_t>(value));
    default: break;
  }
  return Fail(E_INVALIDARG, "%" PRId64 " is out of the range of %s.", value, Describe().c_str());
}

HRESULT Element::StoreReal(uint32_t index, double value) {
  if (!std::isfinite(value)) return Fail(E_INVALIDARG, "Not a finite number for %s.", Describe().c_str());
  double stored = value;
  // For DS the number kept is the one FormatDecimal reports for 16 characters, the same limit
  // GetString uses when it writes the value out.
  if (vr_ == VR_DS) FormatDecimal(value, 16, &stored);
  if (vr_ == VR_FL) {
    // Must precede the cast, since converting a double outside the range of float is undefined.
    if (std::fabs(value) > FLT_MAX) return Fail(E_INVALIDARG, "%g is beyond the range of %s.", value, Describe().c_str());
    // FL values are rounded to float on storing, so a reader sees what 32 bits can hold: 0.1 reads
    // back as about 0.100000001.
    stored = static_cast<float>(value);
  }
  return Store(reals, index, stored);
}

HRESULT Element::SetInt64(uint32_t index, int64_t value) {
  if (HRESULT hr = CheckIndex(index, true); FAILED(hr)) return hr;
  char text[32];
  switch (Kind()) {
    case ValueKindSigned:
    case ValueKindUnsigned: return StoreInteger(index, value);
    case ValueKindReal: return StoreReal(index, static_cast<double>(value));
    case ValueKindText:
      std::snprintf(text, sizeof text, "%" PRId64, value);
      // Goes through SetText so that the number meets the same checks as text from a caller.
      return SetText(index, text);
    case ValueKindBinary:
      if (vr_ == VR_OF || vr_ == VR_OD) return SetDouble(index, static_cast<double>(value));
      // The value fits if nothing remains above the unit's bits: for 2 bytes, 65535 >> 16 is 0,
      // but 65536 >> 16 is 1 and fails. Eight-byte units skip the shift, because shifting by 64 is
      // undefined.
      if (value < 0 || (info_->unitSize < 8 && static_cast<uint64_t>(value) >> (8 * info_->unitSize)))
        return Fail(E_INVALIDARG, "%" PRId64 " does not fit a unit of %s.", value, Describe().c_str());
      PutUnit(index, static_cast<uint64_t>(value));
      return S_OK;
    default:
      return Fail(E_INVALIDARG, "%s takes no numbers.", Describe().c_str());
  }
}

HRESULT Element::SetDouble(uint32_t index, double value) {
  if (HRESULT hr = CheckIndex(index, true); FAILED(hr)) return hr;
  double stored;
  switch (Kind()) {
    case ValueKindReal: return StoreReal(index, value);
    case ValueKindSigned:
    case ValueKindUnsigned:
      if (!IsInt64(value)) return Fail(E_INVALIDARG, "%g is not an integer for %s.", value, Describe().c_str());
      return StoreInteger(index, static_cast<int64_t>(value));
    case ValueKindText:
      if (!std::isfinite(value)) return Fail(E_INVALIDARG);
      // A maxLength of 0 is taken as no limit from the VR, and 24 characters are used instead.
      return SetText(index, FormatDecimal(value, info_->maxLength ? info_->maxLength : 24, &stored));
    case ValueKindBinary:
      if (vr_ == VR_OF) {
        // NaN and infinity may be stored in OF, unlike in StoreReal; finite values too large for a
        // float are refused.
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
          return Fail(E_INVALIDARG, "%g is beyond the range of %s.", value, Describe().c_str());
        float f = static_cast<float>(value);
        uint32_t bits;
        // PutUnit stores integers, so the float travels as its bit pattern: 1.0 becomes
        // 0x3F800000.
        std::memcpy(&bits, &f, 4);
        PutUnit(index, bits);
        return S_OK;
      }
      if (vr_ == VR_OD) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        PutUnit(index, bits);
        return S_OK;
      }
      if (!IsInt64(value)) return Fail(E_INVALIDARG, "%g is not an integer for %s.", value, Describe().c_str());
      // SetInt64 sends OF and OD to this method, but those have returned above, so the two cannot
      // call each other endlessly.
      return SetInt64(index, static_cast<int64_t>(value));
    default:
      return Fail(E_INVALIDARG, "%s takes no numbers.", Describe().c_str());
  }
}

HRESULT Element::SetText(uint32_t index, std::string_view text) {
  if (HRESULT hr = CheckIndex(index, true); FAILED(hr)) return hr;
  std::string reason;
  switch (Kind()) {
    case ValueKindText:
      // The view may lack a terminating null, so the message formats a std::string copy, cut to 80
      // characters.
      if (!CheckTextValue(vr_, text, &reason))
        return Fail(E_INVALIDARG, "\"%.80s\" is not valid for %s: %s.", std::string(text).c_str(),
                    Describe().c_str(), reason.c_str());
      return Store(texts, index, std::string(text));
    case ValueKindSigned:
    case ValueKindUnsigned: {
      int64_t v;
      // Number text is held to the VR's length limit before parsing, even if its value would fit.
      if (info_->maxLength && text.size() > info_->maxLength) break;
      if (!ParseInteger(text, &v)) break;
      return StoreInteger(index, v);
    }
    case ValueKindReal: {
      double v;
      if (info_->maxLength && text.size() > info_->maxLength) break;
      if (!ParseDecimal(text, &v)) break;
      return StoreReal(index, v);
    }
    default: break;
  }
  return Fail(E_INVALIDARG, "\"%.80s\" is not a valid value of %s.", std::string(text).c_str(),
              Describe().c_str());
}

HRESULT Element::SetString(uint32_t index, const StringRecord* value) {
  return SetText(index, ViewOf(value));
}

// Checks the index itself instead of calling CheckIndex, so a missing value leaves the thread's
// current error alone.
std::string Element::TextAt(uint32_t index) const {
  return Kind() == ValueKindText && index < texts.size() ? texts[index] : std::string();
}

HRESULT Element::SetDataset(uint32_t index, IDataset* item) {
  if (Kind() != ValueKindSequence) return Fail(E_INVALIDARG, "%s is no sequence.", Describe().c_str());
  // Accepts just this library's own Dataset; null or another implementation of the interface fails
  // the cast. The element then shares the dataset with the caller instead of copying it.
  auto* dataset = dynamic_cast<Dataset*>(item);
  if (!dataset) return Fail(E_POINTER);
  if (HRESULT hr = CheckIndex(index, true); FAILED(hr)) return hr;
  return Store(items, index, ComPtr<Dataset>(dataset));
}

// The tag, VR and encapsulated flag stay, so Kind() is the same afterwards.
HRESULT Element::Clear() {
  texts.clear();
  signeds.clear();
  unsigneds.clear();
  reals.clear();
  items.clear();
  bytes.clear();
  fragments.clear();
  return S_OK;
}

ComPtr<Element> Element::DeepCopy() const {
  ComPtr<Element> copy = MakeObject<Element>(tag_, vr_);
  copy->texts = texts;
  copy->signeds = signeds;
  copy->unsigneds = unsigneds;
  copy->reals = reals;
  copy->bytes = bytes;
  copy->fragments = fragments;
  copy->encapsulated = encapsulated;
  // Nested datasets are copied in depth, since copying the pointers would let edits to one element
  // show in the other.
  for (const ComPtr<Dataset>& item : items) copy->items.push_back(item->DeepCopy());
  return copy;
}

HRESULT Element::Clone(IElement** copy) {
  if (!copy) return Fail(E_POINTER);
  try {
    DeepCopy().CopyTo(copy);
  } catch (const std::bad_alloc&) {
    *copy = nullptr;
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

}  // namespace Kx::Dicom
