// Owner of one COM interface reference.
#pragma once

#include <objbase.h>

#include <utility>

template <class T>
class ComPtr {
public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : m_p(other.m_p) { if (m_p) m_p->AddRef(); }
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~ComPtr() { Reset(); }
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  // For out-parameters: releases what is held first.
  T** Put() {
    Reset();
    return &m_p;
  }
  void Reset() {
    if (m_p) std::exchange(m_p, nullptr)->Release();
  }
  // Adopts a reference the caller already owns.
  void Attach(T* p) {
    Reset();
    m_p = p;
  }
  template <class U>
  HRESULT As(ComPtr<U>& out) const {
    if (!m_p) return E_POINTER;
    return m_p->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.Put()));
  }

private:
  T* m_p = nullptr;
};
