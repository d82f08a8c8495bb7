// Helpers of the library's tests: reference holders, strings and sample files,
// used the way the module uses the library.
#pragma once

#include "kxlib/KxLib.h"

#include <string>
#include <utility>
#include <vector>

namespace kxtest {

// One reference to a library interface.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}  // adopts
  Ref(const Ref& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref o) { std::swap(p_, o.p_); return *this; }
  ~Ref() { if (p_) p_->Release(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** out() { *this = Ref(); return &p_; }

 private:
  T* p_ = nullptr;
};

using Dataset = Ref<Kx::Dicom::IDataset>;
using Element = Ref<Kx::Dicom::IElement>;

// A library string that frees itself.
class KxText {
 public:
  explicit KxText(const std::string& s);
  KxText() = default;
  KxText(const KxText&) = delete;
  KxText& operator=(const KxText&) = delete;
  ~KxText() { Kx_FreeString(s_); }
  const Kx::StringRecord* get() const { return s_; }
  Kx::StringRecord** out() { Kx_FreeString(s_); s_ = nullptr; return &s_; }
  std::string str() const { return s_ ? std::string(s_->text, s_->length) : std::string(); }

 private:
  Kx::StringRecord* s_ = nullptr;
};

Dataset NewDataset();
Element Add(const Dataset& ds, uint32_t tag);
HRESULT SetText(const Element& e, uint32_t index, const std::string& text);
HRESULT SetText(const Dataset& ds, uint32_t tag, const std::string& text);
std::string Text(const Element& e, uint32_t index = 0);  // "<error>" on failure
std::string Text(const Dataset& ds, uint32_t tag, uint32_t index = 0);
std::string ErrorText();  // the current error's message

// build/samples, created on first use; the path of a file in it.
std::string SamplePath(const std::string& name);
std::vector<uint8_t> ReadBytes(const std::string& path);

// The intra-oral image dataset the module makes, without pixel data.
Dataset NewIntraOralDataset(const std::string& instanceUid);

}  // namespace kxtest
