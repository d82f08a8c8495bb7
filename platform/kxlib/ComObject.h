// Ownership of the library's reference-counted objects.
#pragma once

#include "kxlib/KxLib.h"

#include <atomic>
#include <utility>

namespace Kx {

// Holds one reference.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Adds a reference of its own, so the caller still owns whatever it held.
  ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  ComPtr(const ComPtr<U>& o) : ComPtr(o.Get()) {}
  ~ComPtr() { if (p_) p_->Release(); }
  // The argument is a copy or a moved pointer. After the swap it carries the old object and
  // releases it on return, which also makes self-assignment work.
  ComPtr& operator=(ComPtr o) noexcept { std::swap(p_, o.p_); return *this; }

  // Takes over a reference that is already counted. The plain constructor would add a second one
  // and leak the object.
  static ComPtr Adopt(T* p) { ComPtr c; c.p_ = p; return c; }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // The held reference is dropped first, as the callee overwrites the pointer without releasing
  // it.
  T** ReleaseAndGetAddressOf() { *this = ComPtr(); return &p_; }
  // Hands a new reference to out (which may be null).
  template <class U>
  void CopyTo(U** out) const { *out = p_; if (p_) p_->AddRef(); }
  // The caller now has to release the reference.
  T* Detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

// Implements IUnknown for an object of interface I.
template <class I>
class RefCounted : public I {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  HRESULT __stdcall QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != __uuidof(I)) return E_NOINTERFACE;
    *out = static_cast<I*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG __stdcall AddRef() override { return ++refs_; }
  ULONG __stdcall Release() override {
    // The count is kept in a local because the object may be gone after the delete.
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  // Starts at zero, and the first ComPtr, as in MakeObject, raises it to one.
  std::atomic<ULONG> refs_{0};
};

template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace Kx
