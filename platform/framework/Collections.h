// Arrays with the class library's object layout, which the host reads:
// table pointer, element pointer, count, capacity, growth.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>

#include "framework/CString.h"

// Growable arrays that own one contiguous block of elements, with the virtual destructor in the
// base supplying the table pointer that comes first in the layout. Slots below the count hold
// constructed objects, and slots from there to the capacity are raw memory. Adding, inserting,
// appending and copying all resize through SetSize, which constructs, destroys or relocates
// elements. Growth can move the block, so element pointers and references may not outlive it.
class CObject {
public:
  virtual ~CObject() = default;
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;
  ~CArray() override { SetSize(0, -1); }

  int GetSize() const { return m_nSize; }
  int GetCount() const { return m_nSize; }
  // Gives -1 for an empty array, so a loop up to and including this bound runs zero times.
  int GetUpperBound() const { return m_nSize - 1; }
  bool IsEmpty() const { return m_nSize == 0; }
  void RemoveAll() { SetSize(0, -1); }

  const TYPE& GetAt(int index) const { Check(index); return m_pData[index]; }
  TYPE& ElementAt(int index) { Check(index); return m_pData[index]; }
  void SetAt(int index, ARG_TYPE element) { Check(index); m_pData[index] = element; }
  const TYPE& operator[](int index) const { return GetAt(index); }
  TYPE& operator[](int index) { return ElementAt(index); }
  const TYPE* GetData() const { return m_pData; }
  TYPE* GetData() { return m_pData; }

  int Add(ARG_TYPE element) {
    int index = m_nSize;
    SetAtGrow(index, element);
    return index;
  }
  // An index past the end grows the array: with 3 elements, index 5 makes the count 6 and
  // default-constructs slots 3 and 4.
  void SetAtGrow(int index, ARG_TYPE element) {
    if (index < 0) throw std::invalid_argument("CArray::SetAtGrow");
    if (index >= m_nSize) {
      TYPE copy(element);  // element may live inside this array
      SetSize(index + 1, -1);
      m_pData[index] = std::move(copy);
    } else {
      m_pData[index] = element;
    }
  }
  void InsertAt(int index, ARG_TYPE element, int count = 1) {
    if (index < 0 || count < 0) throw std::invalid_argument("CArray::InsertAt");
    if (count == 0) return;
    TYPE copy(element);
    if (index >= m_nSize) {
      SetSize(index + count, -1);
    } else {
      int oldSize = m_nSize;
      SetSize(m_nSize + count, -1);
      // Runs from the back so no element is overwritten before it has moved. Inserting 2 at index
      // 1 of 3 elements moves slot 2 to 4, then 1 to 3.
      for (int i = oldSize - 1; i >= index; --i) m_pData[i + count] = std::move(m_pData[i]);
    }
    for (int i = 0; i < count; ++i) m_pData[index + i] = copy;
  }
  // Closes the gap from the front, then destroys the leftover tail. Capacity stays, even when the
  // last element goes, unlike SetSize(0).
  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count < 0 || index + count > m_nSize) throw std::invalid_argument("CArray::RemoveAt");
    for (int i = index + count; i < m_nSize; ++i) m_pData[i - count] = std::move(m_pData[i]);
    for (int i = m_nSize - count; i < m_nSize; ++i) m_pData[i].~TYPE();
    m_nSize -= count;
  }
  int Append(const CArray& src) {
    int oldSize = m_nSize;
    SetSize(m_nSize + src.m_nSize, -1);
    for (int i = 0; i < src.m_nSize; ++i) m_pData[oldSize + i] = src.m_pData[i];
    return oldSize;
  }
  void Copy(const CArray& src) {
    if (&src == this) return;
    SetSize(src.m_nSize, -1);
    for (int i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
  }

  // newSize 0 frees the storage; growBy -1 keeps the current growth.
  void SetSize(int newSize, int growBy = -1) {
    if (newSize < 0) throw std::invalid_argument("CArray::SetSize");
    if (growBy >= 0) m_nGrowBy = growBy;
    if (newSize == 0) {
      Destroy(0, m_nSize);
      ::operator delete(m_pData);
      m_pData = nullptr;
      m_nSize = m_nMaxSize = 0;
      return;
    }
    // Within capacity the block stays where it is; only the elements between the two counts are
    // constructed or destroyed.
    if (newSize <= m_nMaxSize) {
      if (newSize > m_nSize) Construct(m_nSize, newSize);
      else Destroy(newSize, m_nSize);
      m_nSize = newSize;
      return;
    }
    int grow = m_nGrowBy;
    // Grows by an eighth of the count, held between 4 and 1024. A full array of 100 gets 12 more
    // slots, so adding one gives capacity 112.
    if (grow == 0) grow = std::min(1024, std::max(4, m_nSize / 8));
    int capacity = std::max(newSize, m_nMaxSize + grow);
    TYPE* data = static_cast<TYPE*>(::operator new(sizeof(TYPE) * static_cast<size_t>(capacity)));
    for (int i = 0; i < m_nSize; ++i) {
      new (&data[i]) TYPE(std::move(m_pData[i]));
      m_pData[i].~TYPE();
    }
    ::operator delete(m_pData);
    m_pData = data;
    m_nMaxSize = capacity;
    // Construct writes through m_pData, so the new block must already be in place.
    Construct(m_nSize, newSize);
    m_nSize = newSize;
  }
  void FreeExtra() {}

private:
  void Check(int index) const {
    if (index < 0 || index >= m_nSize) throw std::invalid_argument("CArray index");
  }
  void Construct(int from, int to) {
    for (int i = from; i < to; ++i) new (&m_pData[i]) TYPE();
  }
  void Destroy(int from, int to) {
    for (int i = from; i < to; ++i) m_pData[i].~TYPE();
  }

  // The order of these four fields is part of the layout the host reads.
  TYPE* m_pData = nullptr;
  int m_nSize = 0;
  int m_nMaxSize = 0;
  int m_nGrowBy = 0;
};

class CPtrArray : public CArray<void*, void*> {};
// Elements are added as C strings, and each slot holds its own CString.
class CStringArray : public CArray<CString, const char*> {};
class CDWordArray : public CArray<unsigned long, unsigned long> {};
class CUIntArray : public CArray<unsigned int, unsigned int> {};
class CByteArray : public CArray<unsigned char, unsigned char> {};

#if defined(_WIN32) && !defined(_WIN64)
// Table pointer plus four 4-byte fields. This checks size only, so reordered fields would still
// pass.
static_assert(sizeof(CPtrArray) == 20, "the host reads this layout");
static_assert(sizeof(CArray<int>) == 20, "the host reads this layout");
#endif
