// One attribute: its tag, VR and values, kept in the form its VR gives them.
#pragma once

#include "ComObject.h"
#include "Vr.h"

#include <string>
#include <vector>

namespace Kx::Dicom {

class Dataset;

class Element final : public RefCounted<IElement> {
 public:
  Element(uint32_t tag, uint16_t vr);

  uint16_t __stdcall GetVR() override { return vr_; }
  uint32_t __stdcall GetCount() override;
  uint32_t __stdcall GetValueKind() override { return Kind(); }
  HRESULT __stdcall GetInt64(uint32_t index, int64_t* value) override;
  HRESULT __stdcall GetString(uint32_t index, StringRecord** value) override;
  HRESULT __stdcall GetDouble(uint32_t index, double* value) override;
  HRESULT __stdcall GetDataset(uint32_t index, IDataset** item) override;
  HRESULT __stdcall SetCount(uint32_t count) override;
  HRESULT __stdcall SetInt64(uint32_t index, int64_t value) override;
  HRESULT __stdcall SetString(uint32_t index, const StringRecord* value) override;
  HRESULT __stdcall SetDouble(uint32_t index, double value) override;
  HRESULT __stdcall SetDataset(uint32_t index, IDataset* item) override;
  HRESULT __stdcall Clear() override;
  HRESULT __stdcall Clone(IElement** copy) override;
  uint32_t __stdcall GetTag() override { return tag_; }

  uint32_t Tag() const { return tag_; }
  uint16_t Vr() const { return vr_; }
  const VrInfo& Info() const { return *info_; }
  ValueKind Kind() const { return encapsulated ? ValueKindEncapsulated : info_->kind; }
  // Changes the VR of an element without values (pixel data: OB or OW).
  void ChangeVr(uint16_t vr);
  ComPtr<Element> DeepCopy() const;

  // The value of each kind; only the vector of Kind() is used.
  std::vector<std::string> texts;
  std::vector<int64_t> signeds;
  std::vector<uint64_t> unsigneds;
  std::vector<double> reals;
  std::vector<ComPtr<Dataset>> items;
  std::vector<uint8_t> bytes;                   // binary: little-endian units
  std::vector<std::vector<uint8_t>> fragments;  // encapsulated: one per frame
  bool encapsulated = false;

  // Typed helpers for the library's own writes; they set the current error.
  HRESULT SetText(uint32_t index, std::string_view text);
  std::string TextAt(uint32_t index) const;  // empty when absent or not text

 protected:
  ~Element() override;

 private:
  HRESULT CheckIndex(uint32_t index, bool forWrite) const;
  HRESULT StoreReal(uint32_t index, double value);
  HRESULT StoreInteger(uint32_t index, int64_t value);
  uint64_t UnitAt(uint32_t index) const;
  void PutUnit(uint32_t index, uint64_t value);
  std::string Describe() const;

  uint32_t tag_;
  uint16_t vr_;
  const VrInfo* info_;
};

}  // namespace Kx::Dicom
