// The host's own images of a patient: each begins with its dataset handle,
// and the list lies in the class library's array layout (table pointer,
// element pointer, count, capacity, growth), which is how an extension reads
// a host's list of a series to continue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/QvdllExports.h"

namespace host {

// An image pointer handed to the extension points at its handle.
struct HostImage {
  DatasetHandle handle = {};

  HostImage() = default;
  ~HostImage();
  HostImage(const HostImage&) = delete;
  HostImage& operator=(const HostImage&) = delete;
};

// What the extension reads of a host's list.
struct HostArrayLayout {
  const void* table;
  HostImage** elements;
  int32_t count;
  int32_t capacity;
  int32_t growBy;
};
static_assert(sizeof(void*) != 4 || sizeof(HostArrayLayout) == 20, "the class library's array layout");

class HostImageList {
public:
  HostImageList() { Publish(); }
  HostImageList(const HostImageList&) = delete;
  HostImageList& operator=(const HostImageList&) = delete;

  // Takes over the handle's reference.
  HostImage* Add(DatasetHandle handle);
  // Reads a Part 10 file through KxLib.dll; null with why filled.
  HostImage* AddFile(const std::string& path, std::string* why);
  int Count() const { return static_cast<int>(m_images.size()); }
  HostImage* At(int index) const { return m_images.at(index).get(); }
  // The address the host passes as its list.
  void* Layout() { return &m_layout; }
  // A test may spoil the layout to see what a careless host would send.
  HostArrayLayout& RawLayout() { return m_layout; }

private:
  void Publish();

  std::vector<std::unique_ptr<HostImage>> m_images;
  std::vector<HostImage*> m_pointers;
  HostArrayLayout m_layout = {};
};

// Datasets the host holds a reference to: a dataset's count of references, to
// see that the extension kept none of the host's when a capture ended.
ULONG DatasetReferences(const DatasetHandle& handle);

}  // namespace host
