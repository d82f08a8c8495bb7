/*
 * Makes grey test bitmaps in memory, turns one into a DICOM dataset with the attributes of a
 * capture, and writes bytes to a samples folder. MakeGrayDib keeps a second, top-down copy of the
 * pixels, so a caller can compare the dataset's pixels with what went in. BuildCapturedImage
 * borrows the bitmap's handle, which the Dib still owns and frees.
 */
#include "CaptureSample.h"

#include <cstdio>
#include <cstring>

#include "dicom/CapturedImageDataset.h"
#include "dicom/CodedEntries.h"

namespace sample {

// The size per sample is 8 or 16 bits, and maxValue has to fit in it because higher bits are
// dropped. The bright mark needs an image of at least 2 by 2.
std::unique_ptr<Dib> MakeGrayDib(uint32_t width, uint32_t height, uint32_t bitsPerSample, uint32_t maxValue,
                                 int32_t pelsPerMeter) {
  auto dib = std::make_unique<Dib>();
  const uint32_t bytesPerSample = bitsPerSample / 8;
  const uint32_t colours = bitsPerSample == 8 ? 256 : 0;
  // DIB rows are padded to four bytes: 5 samples of 8 bits are 40 bits, which gives a stride of 8.
  // The padding stays zero from the allocation.
  const uint32_t stride = ((width * bitsPerSample + 31) / 32) * 4;
  const size_t offset = sizeof(BITMAPINFOHEADER) + colours * 4;
  dib->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, offset + size_t{stride} * height);
  auto* base = static_cast<uint8_t*>(GlobalLock(dib->handle));
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(h);
  h.biWidth = LONG(width);
  h.biHeight = LONG(height);
  h.biPlanes = 1;
  h.biBitCount = WORD(bitsPerSample);
  h.biCompression = BI_RGB;
  h.biXPelsPerMeter = h.biYPelsPerMeter = pelsPerMeter;
  h.biClrUsed = colours;
  std::memcpy(base, &h, sizeof(h));
  for (uint32_t i = 0; i < colours; ++i) {
    RGBQUAD q{BYTE(i), BYTE(i), BYTE(i), 0};
    std::memcpy(base + sizeof(h) + i * 4, &q, 4);
  }
  dib->topDownPixels.resize(size_t{width} * height * bytesPerSample);
  for (uint32_t r = 0; r < height; ++r) {
    for (uint32_t x = 0; x < width; ++x) {
      // A ramp with a bright mark that reaches the top value.
      uint32_t v = (x == 1 && r == 1) ? maxValue : ((x * 97 + r * 31) % (maxValue + 1));
      // Rows are stored bottom-up, so picture row 0 goes to the last stored row, while the copy
      // keeps it first and has no padding.
      uint8_t* stored = base + offset + size_t{height - 1 - r} * stride + size_t{x} * bytesPerSample;
      uint8_t* top = dib->topDownPixels.data() + (size_t{r} * width + x) * bytesPerSample;
      for (uint32_t b = 0; b < bytesPerSample; ++b) stored[b] = top[b] = uint8_t(v >> (8 * b));
    }
  }
  GlobalUnlock(dib->handle);
  return dib;
}

std::unique_ptr<CKxDicomImageWrapper> BuildCapturedImage(const Dib& dib, const TeethSet& teeth,
                                                         const CaptureParameters& p) {
  auto wrapper = std::make_unique<CKxDicomImageWrapper>();
  CapturedPixelDepth depth;
  depth.keepSixteenBits = !p.eightBitCapture;
  // This has to come first, since the calls below add to the dataset it creates.
  CreateDicomObjectForImage(wrapper.get(), dib.handle, "1.2.840.10008.5.1.4.1.1.1.3", p.studyUid.c_str(),
                            p.seriesUid.c_str(), p.instanceUidOrRoot.c_str(), 2, depth);
  CKxDicomImageWrapper& w = *wrapper;
  w.SetElementText(0x00080060, "IO", true);
  SetCreationAndAcquisitionTimes(&w);
  w.SetElementText(0x00080008, "ORIGINAL;PRIMARY", false);
  w.SetElementInteger(0x00200013, p.instanceNumber);
  w.SetElementInteger(0x00200011, p.seriesNumber);
  w.SetElementText(0x00181020, "Kelnora Sevrin 1.0.0.1", false);
  w.SetElementText(0x00080070, "Dorarer", true);
  w.SetElementText(0x00081090, "Sevrin", true);
  w.SetElementText(0x00180015, "JAW", true);
  w.SetElementText(0x00200062, TeethToImageLaterality(&teeth), false);
  w.SetElementText(0x00200020, TeethToPatientOrientation(&teeth), false);
  SetAnatomicRegion(w.m_dataset, "Maxilla and mandible", "T-D1217", "SNM3");
  SetTeethAsPrimaryAnatomicStructures(w.m_dataset, &teeth);
  SetExamDescriptions(w.m_dataset, nullptr, p.progressionName.c_str(), nullptr);
  SetPatientSpeciesAndBreed(w.m_dataset, p.speciesCode.c_str(), p.breedCode.c_str());
  // This runs after the explicit values are set, so that it can tell what is still missing.
  FillMissingImageAttributes(w.m_dataset);
  return wrapper;
}

std::string SamplePath(const std::string& name) {
  // The result is ignored because the folder may already exist. The path depends on the working
  // directory.
  CreateDirectoryA("..\\samples", nullptr);
  return "..\\samples\\" + name;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing writes out buffered data and can fail too. It stands first so that the file is closed
  // even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace sample
