// A DICOM dataset: elements ordered by tag, items of sequences included.
#pragma once

#include "ComObject.h"
#include "Element.h"

#include <string>
#include <vector>

namespace Kx::Dicom {

class Dataset final : public RefCounted<IDataset> {
 public:
  uint32_t __stdcall GetCount() override { return static_cast<uint32_t>(elements_.size()); }
  HRESULT __stdcall GetAt(uint32_t index, IElement** element) override;
  HRESULT __stdcall GetElement(uint32_t tag, IElement** element) override;
  HRESULT __stdcall PutElement(IElement* element) override;
  HRESULT __stdcall AddElement(uint32_t tag, uint32_t flags, IElement** element) override;
  HRESULT __stdcall RemoveElement(uint32_t tag, IElement** removed) override;
  HRESULT __stdcall Reset() override;
  HRESULT __stdcall GetImage(IImage** image) override;
  HRESULT __stdcall CreateImage(uint32_t width, uint32_t height, uint32_t format,
                                double resolutionX, double resolutionY, IImage** image) override;

  Element* Find(uint32_t tag) const;
  // The element of the tag, added empty when absent; null for a tag no
  // element can have (items and delimiters).
  ComPtr<Element> Obtain(uint32_t tag);
  void Put(ComPtr<Element> element);  // replaces one of the same tag
  bool Remove(uint32_t tag);
  const std::vector<ComPtr<Element>>& Elements() const { return elements_; }
  ComPtr<Dataset> DeepCopy() const;

  // First value helpers for the library's own reads and writes.
  std::string Text(uint32_t tag) const;
  bool Integer(uint32_t tag, int64_t* value) const;
  HRESULT WriteText(uint32_t tag, std::string_view text);
  HRESULT WriteInteger(uint32_t tag, int64_t value);
  HRESULT WriteReals(uint32_t tag, const std::vector<double>& values);

 private:
  size_t LowerBound(uint32_t tag) const;
  std::vector<ComPtr<Element>> elements_;
};

bool IsElementTag(uint32_t tag);

}  // namespace Kx::Dicom
