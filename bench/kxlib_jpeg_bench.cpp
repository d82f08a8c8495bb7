// JPEG lossless encode and decode of a captured-size 12-bit image through the
// library, each beside a memcpy of the same pixels; leaves the image
// uncompressed in build/samples/bench for the native dcmcjpeg reference.
#include "kxlib/KxLib.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2000, kHeight = 2500;
constexpr int kRuns = 9;

// Owns one reference to a library object and releases it at scope end, which also covers the early
// returns in main.
template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() { if (p) p->Release(); }
  // Drops the old reference and clears p before handing out its address. A creating call that
  // stores nothing thus leaves null, which is what main tests after CreateImage.
  T** out() { if (p) p->Release(); p = nullptr; return &p; }
  T* operator->() const { return p; }
};

// The length passed on excludes the terminating zero.
struct Text {
  Kx::StringRecord* s = nullptr;
  explicit Text(const char* t) { Kx_CreateString(t, static_cast<uint32_t>(std::strlen(t)), &s); }
  ~Text() { Kx_FreeString(s); }
};

// An x-ray-like image: smooth anatomy, an edge and quantum noise, 12 bits.
std::vector<uint16_t> MakeImage() {
  std::vector<uint16_t> pixels(size_t{kWidth} * kHeight);
  // The fixed seed gives the same pixels on every run of the program, so timings compare like with
  // like.
  uint32_t seed = 1;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // A horizontal ramp plus a brighter disc of radius about 632 around (900, 1200). x and y are
      // unsigned, so x - 900 wraps left of the centre, but its square modulo 2^32 is still right:
      // x = 0 gives 810,000.
      int base = 600 + static_cast<int>(2400.0 * x / kWidth) + ((x - 900) * (x - 900) + (y - 1200) * (y - 1200) < 400000 ? 700 : 0);
      // Takes the top byte because the low bits of such a generator repeat with short periods. The
      // result lies in -24 to 23.
      int noise = static_cast<int>((seed >> 24) % 48) - 24;
      pixels[size_t{y} * kWidth + x] = static_cast<uint16_t>(std::clamp(base + noise, 0, 4095));
    }
  }
  return pixels;
}

// Takes a copy, so sorting leaves the caller's order alone. With 9 runs the result is element 4,
// the fifth smallest; v must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void SetText(Kx::Dicom::IDataset* ds, uint32_t tag, const char* value) {
  Ref<Kx::Dicom::IElement> e;
  ds->AddElement(tag, 0, e.out());
  Text t(value);
  e->Clear();
  e->SetString(0, t.s);
}

}  // namespace

int main() {
  std::vector<uint16_t> pixels = MakeImage();
  const size_t bytes = pixels.size() * 2;
  Ref<Kx::IBitmap> bitmap;
  Kx_CreateBitmapFromMemory(kWidth, kHeight, Kx::PixelFormatGray16, 508, 508, pixels.data(), 0, bitmap.out());

  std::vector<double> copy, encode, decode;
  // Zero-filled here, so the timed memcpy writes to memory that has already been touched.
  std::vector<uint8_t> target(bytes);
  Ref<Kx::Dicom::IDataset> ds;
  Kx_CreateDicomDataset(ds.out());
  // The transfer syntax UID of JPEG Lossless with first-order prediction, set before any image is
  // created in the dataset.
  SetText(ds.p, 0x00020010, "1.2.840.10008.1.2.4.70");
  Ref<Kx::Dicom::IImage> image;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(target.data(), pixels.data(), bytes);
    auto t1 = std::chrono::steady_clock::now();
    // The encode figure covers creating the image as well as SetFrame and, from the second run on,
    // releasing the previous image in out().
    ds->CreateImage(kWidth, kHeight, Kx::PixelFormatGray16, 508, 508, image.out());
    if (!image.p || FAILED(image->SetFrame(0, bitmap.p))) return 1;
    auto t2 = std::chrono::steady_clock::now();
    Ref<Kx::IBitmap> frame;
    if (FAILED(image->GetFrame(0, nullptr, 0, frame.out()))) return 1;
    auto t3 = std::chrono::steady_clock::now();
    // Lossless means bit-exact, so a single differing byte ends the benchmark with exit code 1.
    // The comparison comes after t3 and is not timed.
    if (std::memcmp(frame->GetPixels(), pixels.data(), bytes) != 0) return 1;
    copy.push_back(Ms(t0, t1));
    encode.push_back(Ms(t1, t2));
    decode.push_back(Ms(t2, t3));
  }
  std::printf("kxlib_jpeg_lossless_encode 2000x2500 12bit %.2f %.2f\n", Median(encode), Median(copy));
  std::printf("kxlib_jpeg_lossless_decode 2000x2500 12bit %.2f %.2f\n", Median(decode), Median(copy));

  // The same pixels uncompressed, for dcmcjpeg.
  Ref<Kx::Dicom::IDataset> native;
  Kx_CreateDicomDataset(native.out());
  SetText(native.p, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3");
  SetText(native.p, 0x00080018, "1.2.826.0.1.3680043.10.1435.9.1");
  SetText(native.p, 0x00080060, "IO");
  // Explicit VR Little Endian, the uncompressed counterpart of the syntax used above.
  SetText(native.p, 0x00020010, "1.2.840.10008.1.2.1");
  Ref<Kx::Dicom::IImage> nativeImage;
  native->CreateImage(kWidth, kHeight, Kx::PixelFormatGray16, 508, 508, nativeImage.out());
  if (!nativeImage.p || FAILED(nativeImage->SetFrame(0, bitmap.p))) return 1;
  // CreateDirectoryA makes one level at a time, so the parent comes first. The paths are relative
  // to the current directory. A folder that already exists does no harm, since only the file write
  // decides the exit code.
  CreateDirectoryA("..\\samples", nullptr);
  CreateDirectoryA("..\\samples\\bench", nullptr);
  return FAILED(Kx_WriteDicomFile(native.p, "..\\samples\\bench\\kxlib_12bit_2000x2500.dcm")) ? 1 : 0;
}
