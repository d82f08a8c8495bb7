/*
 * Keeps a dataset's elements in a vector sorted by tag, with one element per tag. LowerBound finds
 * the position that lookups, inserts and removals share, and inserting at that position is what
 * keeps the order. The interface methods return an HRESULT and hand out counted references, while
 * the helpers at the end read or rewrite values by tag through Find and Obtain.
 */
#include "Dataset.h"

#include "Dictionary.h"
#include "DicomImage.h"
#include "Error.h"

#include <algorithm>
#include <new>

namespace Kx::Dicom {

// In DICOM, group FFFE holds the item and delimiter tags that frame sequences, such as
// (FFFE,E000), so they never name an element.
bool IsElementTag(uint32_t tag) { return TagGroup(tag) != 0xFFFE; }

// Gives the first position whose tag is not smaller. With tags 10, 20 and 30, asking for 20 gives
// 1, 25 gives 2 and 40 gives 3, the end. Callers must therefore check both the bound and the tag.
size_t Dataset::LowerBound(uint32_t tag) const {
  auto it = std::lower_bound(elements_.begin(), elements_.end(), tag,
                             [](const ComPtr<Element>& e, uint32_t t) { return e->Tag() < t; });
  return static_cast<size_t>(it - elements_.begin());
}

// The pointer is borrowed: no reference is added, and removing the element may end its life.
Element* Dataset::Find(uint32_t tag) const {
  size_t i = LowerBound(tag);
  return i < elements_.size() && elements_[i]->Tag() == tag ? elements_[i].Get() : nullptr;
}

// Returns the existing element with its values, or inserts an empty one with the tag's default VR.
// An item tag gives an empty pointer, which callers must test.
ComPtr<Element> Dataset::Obtain(uint32_t tag) {
  if (!IsElementTag(tag)) return {};
  size_t i = LowerBound(tag);
  if (i < elements_.size() && elements_[i]->Tag() == tag) return elements_[i];
  ComPtr<Element> element = MakeObject<Element>(tag, DefaultVr(tag));
  elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(i), element);
  return element;
}

void Dataset::Put(ComPtr<Element> element) {
  size_t i = LowerBound(element->Tag());
  if (i < elements_.size() && elements_[i]->Tag() == element->Tag()) {
    // The replaced element loses only the dataset's reference and lives on if someone else holds
    // it.
    elements_[i] = std::move(element);
  } else {
    elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(i), std::move(element));
  }
}

bool Dataset::Remove(uint32_t tag) {
  size_t i = LowerBound(tag);
  if (i == elements_.size() || elements_[i]->Tag() != tag) return false;
  elements_.erase(elements_.begin() + static_cast<ptrdiff_t>(i));
  return true;
}

ComPtr<Dataset> Dataset::DeepCopy() const {
  ComPtr<Dataset> copy = MakeObject<Dataset>();
  copy->elements_.reserve(elements_.size());
  // The copies are appended in the source's order, so they are already sorted.
  for (const ComPtr<Element>& e : elements_) copy->elements_.push_back(e->DeepCopy());
  return copy;
}

HRESULT Dataset::GetAt(uint32_t index, IElement** element) {
  if (!element) return Fail(E_POINTER);
  *element = nullptr;
  if (index >= elements_.size())
    return Fail(E_INVALIDARG, "Element %u is out of range (%u elements).", index, GetCount());
  elements_[index].CopyTo(element);
  return S_OK;
}

HRESULT Dataset::GetElement(uint32_t tag, IElement** element) {
  if (!element) return Fail(E_POINTER);
  *element = Find(tag);
  // S_FALSE passes a SUCCEEDED test, so callers must check the pointer or compare with S_OK.
  if (!*element) return S_FALSE;
  (*element)->AddRef();
  return S_OK;
}

HRESULT Dataset::PutElement(IElement* element) {
  // The cast gives null both for a null argument and for another implementation of IElement. An
  // accepted element is stored itself, not copied, so later changes to it show in the dataset.
  auto* ours = dynamic_cast<Element*>(element);
  if (!ours) return Fail(E_POINTER);
  try {
    Put(ComPtr<Element>(ours));
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

// The unnamed second argument has no effect. For a tag already present, the existing element is
// returned.
HRESULT Dataset::AddElement(uint32_t tag, uint32_t, IElement** element) {
  if (!element) return Fail(E_POINTER);
  *element = nullptr;
  if (!IsElementTag(tag)) return Fail(E_INVALIDARG, "(%04X,%04X) is no element tag.", tag >> 16, tag & 0xFFFF);
  try {
    Obtain(tag).CopyTo(element);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

HRESULT Dataset::RemoveElement(uint32_t tag, IElement** removed) {
  if (removed) *removed = nullptr;
  size_t i = LowerBound(tag);
  if (i == elements_.size() || elements_[i]->Tag() != tag) return S_FALSE;
  // The caller's reference is taken before the erase, which could otherwise destroy the element.
  if (removed) elements_[i].CopyTo(removed);
  elements_.erase(elements_.begin() + static_cast<ptrdiff_t>(i));
  return S_OK;
}

HRESULT Dataset::Reset() {
  elements_.clear();
  return S_OK;
}

HRESULT Dataset::GetImage(IImage** image) {
  if (!image) return Fail(E_POINTER);
  *image = nullptr;
  return OpenImage(this, image);
}

HRESULT Dataset::CreateImage(uint32_t width, uint32_t height, uint32_t format, double resolutionX,
                             double resolutionY, IImage** image) {
  if (!image) return Fail(E_POINTER);
  *image = nullptr;
  return NewImage(this, width, height, format, resolutionX, resolutionY, image);
}

std::string Dataset::Text(uint32_t tag) const {
  Element* e = Find(tag);
  return e ? e->TextAt(0) : std::string();
}

// Looks at the first value only. A missing or empty element, or a kind other than the three below,
// gives false.
bool Dataset::Integer(uint32_t tag, int64_t* value) const {
  Element* e = Find(tag);
  if (!e || e->GetCount() == 0) return false;
  switch (e->Kind()) {
    case ValueKindSigned: *value = e->signeds[0]; return true;
    case ValueKindUnsigned: *value = static_cast<int64_t>(e->unsigneds[0]); return true;
    case ValueKindText: return ParseInteger(e->texts[0], value);
    default: return false;
  }
}

HRESULT Dataset::WriteText(uint32_t tag, std::string_view text) {
  ComPtr<Element> e = Obtain(tag);
  if (!e) return Fail(E_INVALIDARG);
  // Clearing first removes extra values: an element that had three ends up with one.
  e->Clear();
  return e->SetText(0, text);
}

HRESULT Dataset::WriteInteger(uint32_t tag, int64_t value) {
  ComPtr<Element> e = Obtain(tag);
  if (!e) return Fail(E_INVALIDARG);
  e->Clear();
  return e->SetInt64(0, value);
}

HRESULT Dataset::WriteReals(uint32_t tag, const std::vector<double>& values) {
  ComPtr<Element> e = Obtain(tag);
  if (!e) return Fail(E_INVALIDARG);
  e->Clear();
  // An empty list leaves the element present without values. A failure part way keeps the values
  // set so far.
  for (size_t i = 0; i < values.size(); ++i)
    if (HRESULT hr = e->SetDouble(static_cast<uint32_t>(i), values[i]); FAILED(hr)) return hr;
  return S_OK;
}

}  // namespace Kx::Dicom
