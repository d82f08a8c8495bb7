/*
 * Keeps the host's images alive and presents them as the raw pointer array that the extension
 * reads. Images enter through Add, directly or from a file, and Publish then refreshes the layout.
 */
#include "host/HostImageList.h"

#include <unknwn.h>

#include "host/HostDrain.h"

namespace host {
namespace {

using ReadDicomFile = HRESULT(__stdcall*)(const char* path, void** dataset);

ReadDicomFile DicomReader() {
  static ReadDicomFile reader = [] {
    HMODULE kx = LoadLibraryA("KxLib.dll");
    return kx ? reinterpret_cast<ReadDicomFile>(GetProcAddress(kx, "Kx_ReadDicomFile")) : nullptr;
  }();
  return reader;
}

// The host's own table; the extension never calls through it.
void* const kHostHandleTable[4] = {};

}  // namespace

// Gives back the dataset reference that Add took over.
HostImage::~HostImage() { ReleaseDatasetHandle(&handle); }

// Takes over the caller's reference without adding one, so the caller must not release the handle
// afterwards.
HostImage* HostImageList::Add(DatasetHandle handle) {
  auto image = std::make_unique<HostImage>();
  image->handle = handle;
  image->handle.table = const_cast<void**>(kHostHandleTable);
  m_images.push_back(std::move(image));
  Publish();
  return m_images.back().get();
}

HostImage* HostImageList::AddFile(const std::string& path, std::string* why) {
  ReadDicomFile read = DicomReader();
  if (!read) {
    *why = "KxLib.dll or its Kx_ReadDicomFile is missing";
    return nullptr;
  }
  // A reader that reports success but leaves this null still counts as a failure.
  void* dataset = nullptr;
  if (FAILED(read(path.c_str(), &dataset)) || !dataset) {
    *why = "reading " + path + " failed";
    return nullptr;
  }
  return Add(DatasetHandle{nullptr, dataset});
}

// Must follow every change to m_images, because refilling m_pointers can move the array that
// elements points to. The images themselves are separate heap objects, so their addresses survive
// growth. An empty list publishes a null array.
void HostImageList::Publish() {
  m_pointers.clear();
  for (const auto& image : m_images) m_pointers.push_back(image.get());
  m_layout.table = kHostHandleTable;
  m_layout.elements = m_pointers.empty() ? nullptr : m_pointers.data();
  m_layout.count = static_cast<int32_t>(m_pointers.size());
  m_layout.capacity = static_cast<int32_t>(m_pointers.capacity());
  m_layout.growBy = 0;
}

ULONG DatasetReferences(const DatasetHandle& handle) {
  if (!handle.dataset) return 0;
  auto* dataset = static_cast<IUnknown*>(handle.dataset);
  // COM has no call that just reads the count, so it is raised and lowered again: at 2 it goes to
  // 3, and Release returns 2. That number suits diagnostics only.
  dataset->AddRef();
  return dataset->Release();
}

}  // namespace host
