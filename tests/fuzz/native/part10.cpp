// Any bytes as a Part 10 file, then everything a host does with what it
// reads: every value, the image, every frame through its decoder, rendering, storing a
// frame back, and writing the dataset again, which must read back.
#include "FuzzSupport.h"

#include "Bitmap.h"
#include "Dataset.h"
#include "DicomFile.h"
#include "DicomImage.h"
#include "StringRecords.h"

#include <algorithm>

using namespace kxfuzz;
using Kx::ComPtr;

namespace {

constexpr uint32_t kFramesTried = 3;
constexpr uint32_t kValuesTried = 4;

// Every value as the host reads it: as integer, decimal and text, items
// recursively, and a copy of each element.
void ReadValues(Kx::Dicom::IDataset* dataset, int depth) {
  for (uint32_t i = 0; i < dataset->GetCount(); ++i) {
    ComPtr<Kx::Dicom::IElement> e;
    if (FAILED(dataset->GetAt(i, e.ReleaseAndGetAddressOf()))) Finding("an element in range is missing");
    e->GetVR();
    const uint32_t count = e->GetCount();
    for (uint32_t v = 0; v < std::min(count, kValuesTried); ++v) {
      int64_t integer;
      double real;
      Kx::StringRecord* text = nullptr;
      ClearError();
      ExpectReason(e->GetInt64(v, &integer), "GetInt64");
      ClearError();
      ExpectReason(e->GetDouble(v, &real), "GetDouble");
      ClearError();
      HRESULT hr = e->GetString(v, &text);
      ExpectReason(hr, "GetString");
      if (SUCCEEDED(hr)) Kx::FreeString(text);
      if (e->GetValueKind() == Kx::ValueKindSequence && depth < 3) {
        ComPtr<Kx::Dicom::IDataset> item;
        if (FAILED(e->GetDataset(v, item.ReleaseAndGetAddressOf()))) Finding("an item in range is missing");
        ReadValues(item.Get(), depth + 1);
      }
    }
    ComPtr<Kx::Dicom::IElement> copy;
    if (FAILED(e->Clone(copy.ReleaseAndGetAddressOf())) || copy->GetCount() != count) Finding("a copy differs");
  }
}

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
  ReadValues(dataset.Get(), 0);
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
