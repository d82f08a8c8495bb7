// Any bytes as a Part 10 file, then everything a host does with what it
// reads: the image, every frame through its decoder, rendering, storing a
// frame back, and writing the dataset again, which must read back.
#include "FuzzSupport.h"

#include "Bitmap.h"
#include "Dataset.h"
#include "DicomFile.h"
#include "DicomImage.h"

#include <algorithm>

using namespace kxfuzz;
using Kx::ComPtr;

namespace {

constexpr uint32_t kFramesTried = 3;

void UseImage(Kx::Dicom::Dataset* dataset) {
  const uint32_t elements = dataset->GetCount();
  ComPtr<Kx::Dicom::IImage> image;
  ClearError();
  HRESULT hr = Kx::Dicom::OpenImage(dataset, image.ReleaseAndGetAddressOf());
  ExpectReason(hr, "OpenImage");
  if (hr != S_OK) {
    if (dataset->GetCount() != elements) Finding("a refused image changed the dataset");
    return;
  }
  ComPtr<Kx::Dicom::IPresentationState> state;
  image->GetPresentationState(state.ReleaseAndGetAddressOf());
  const uint32_t frames = image->GetFrameCount();
  ComPtr<Kx::IBitmap> first;
  for (uint32_t i = 0; i < std::min(frames, kFramesTried); ++i) {
    ComPtr<Kx::IBitmap> frame, rendered;
    ClearError();
    hr = image->GetFrame(i, nullptr, 0, frame.ReleaseAndGetAddressOf());
    ExpectReason(hr, "GetFrame");
    if (FAILED(hr)) continue;
    if (!frame) Finding("a frame read without a bitmap");
    ClearError();
    ExpectReason(image->GetFrame(i, state.Get(), 31, rendered.ReleaseAndGetAddressOf()), "GetFrame rendered");
    if (!first) first = frame;
  }
  ComPtr<Kx::IBitmap> beyond;
  if (SUCCEEDED(image->GetFrame(frames, nullptr, 0, beyond.ReleaseAndGetAddressOf())))
    Finding("a frame beyond the frame count was read");
  if (first) {
    ClearError();
    ExpectReason(image->SetFrame(0, first.Get()), "SetFrame");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartLibrary();
  ClearError();
  ComPtr<Kx::Dicom::Dataset> dataset;
  HRESULT hr = Kx::Dicom::DecodePart10(data, size, &dataset);
  ExpectReason(hr, "DecodePart10");
  if (FAILED(hr)) {
    if (dataset) Finding("a refused file gave a dataset");
    return 0;
  }
  UseImage(dataset.Get());
  // What was read and changed is written; what is written reads back.
  std::vector<uint8_t> file;
  ClearError();
  hr = Kx::Dicom::EncodePart10(*dataset, &file);
  ExpectReason(hr, "EncodePart10");
  if (FAILED(hr)) return 0;
  ComPtr<Kx::Dicom::Dataset> again;
  if (FAILED(Kx::Dicom::DecodePart10(file.data(), file.size(), &again)))
    Finding("a file the library wrote does not read back", ErrorText());
  return 0;
}
