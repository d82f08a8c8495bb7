// KxLib's Part 10 reading through its exported face, from a guarded block
// and from a file, and the decoding of every frame of what it read. The
// seeds are files our KxLib writes, under every transfer syntax it writes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "FuzzSupport.h"
#include "kxlib/KxLib.h"

namespace fuzz {

namespace {

// One reference; Release tells what is left of the object.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // The count is of no interest here. Code that wants to check it calls Reset itself before the
  // scope ends.
  ~Ref() { Reset(); }
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  // The reference held so far is dropped first, so a Ref can be filled repeatedly without leaking.
  // The pointer is null until the callee stores one, which lets callers test for an object after
  // the call.
  T** out() {
    Reset();
    return &m_p;
  }
  // The count of references left after this one is dropped.
  ULONG Reset() { return m_p ? std::exchange(m_p, nullptr)->Release() : 0; }

private:
  T* m_p = nullptr;
};

using Dataset = Ref<Kx::Dicom::IDataset>;
using Element = Ref<Kx::Dicom::IElement>;

// Called before an operation whose failure will be checked, so that an error text found afterwards
// belongs to that operation and not to an earlier one.
void ClearKxError() { Kx_SetError(S_OK, ""); }

// The current error must say why the call failed.
void ExpectKxError(const char* what, Findings* findings) {
  Ref<Kx::IError> error;
  Kx::StringRecord* message = nullptr;
  // No error object, no message and an empty message all end in the same finding, because the
  // pointer starts as null and is set only through a fetched error.
  if (Kx_GetError(error.out()) == S_OK && error) error->GetMessage(&message);
  if (!message || !message->length) findings->Add(std::string(what) + " failed without an error text");
  Kx_FreeString(message);
}

void SetText(Kx::Dicom::IDataset* dataset, uint32_t tag, const char* text) {
  Element element;
  // A value that cannot be added is skipped without notice, and the sample is then written without
  // it.
  if (FAILED(dataset->AddElement(tag, 0, element.out())) || !element) return;
  Kx::StringRecord* record = nullptr;
  Kx_CreateString(text, static_cast<uint32_t>(std::strlen(text)), &record);
  element->Clear();
  element->SetString(0, record);
  Kx_FreeString(record);
}

// A file of an intra-oral image of the format and frames, under the syntax.
Bytes WriteSample(const std::string& path, const char* syntax, uint32_t format, uint32_t frames) {
  // Any failed step from here on returns no bytes, which Part10Seeds takes as a combination to
  // leave out.
  Dataset dataset;
  if (FAILED(Kx_CreateDicomDataset(dataset.out()))) return {};
  // The transfer syntax goes in as an ordinary element of the dataset. The write call below gets
  // only the dataset and the path, so this is where the choice of encoding enters.
  SetText(dataset.get(), 0x00020010, syntax);
  SetText(dataset.get(), 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3");
  SetText(dataset.get(), 0x00080018, "1.2.826.0.1.3680043.10.1435.4.99");
  SetText(dataset.get(), 0x00100010, "Fuzz^Seed");
  SetText(dataset.get(), 0x00281050, "2048");
  SetText(dataset.get(), 0x00281051, "4096");
  {
    // A sequence with one item gives the seeds a nested dataset, so that mutations reach nested
    // reading and WalkValues has something to descend into. The block drops both references before
    // the image is made.
    Element region;
    Dataset item;
    if (SUCCEEDED(dataset->AddElement(0x00082218, 0, region.out())) && SUCCEEDED(Kx_CreateDicomDataset(item.out()))) {
      SetText(item.get(), 0x00080100, "T-D1217");
      SetText(item.get(), 0x00080104, "Maxilla and mandible");
      region->Clear();
      region->SetDataset(0, item.get());
    }
  }
  // With 13 pixels a row takes 13, 26 or 39 bytes in the three formats, none a multiple of four,
  // so mistakes in row padding can show.
  const uint32_t width = 13, height = 7;
  Ref<Kx::Dicom::IImage> image;
  if (FAILED(dataset->CreateImage(width, height, format, 508, 508, image.out())) || !image) return {};
  // Bytes per whole pixel: the low byte of the format is the bits per channel, and bits 12 to 15
  // are the channel count. Low byte 8 with 3 channels gives 8 / 8 * 3 = 3, hence 13 * 7 * 3 = 273
  // bytes a frame.
  const uint32_t sampleBytes = (format & 0xFF) / 8 * ((format >> 12) & 0xF);
  for (uint32_t f = 0; f < frames; ++f) {
    Bytes pixels(size_t{width} * height * sampleBytes);
    // A fixed pattern, so the seeds repeat from run to run, shifted by frame so that frames
    // differ: frame 0 starts 0, 29, 58 and frame 1 starts 71, 100, 129. Values wrap at 256.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 29 + f * 71);
    // Samples are little-endian, so the odd indexes are the high bytes. In frame 0 the first
    // sample has bytes 0 and 29 (0x1D); the mask makes the second 0x0D, and the sample is 0x0D00,
    // within the 4095 that 12 bits can hold.
    if (format == Kx::PixelFormatGray16)
      for (size_t i = 1; i < pixels.size(); i += 2) pixels[i] &= 0x0F;  // 12 bits stored
    Ref<Kx::IBitmap> bitmap;
    if (FAILED(Kx_CreateBitmapFromMemory(width, height, format, 508, 508, pixels.data(), 0, bitmap.out()))) return {};
    if (FAILED(image->SetFrame(f, bitmap.get()))) return {};
  }
  if (FAILED(Kx_WriteDicomFile(dataset.get(), path.c_str()))) return {};
  return ReadFileBytes(path);
}

// Five syntaxes, three formats and one or two frames give up to 30 seeds. Combinations that could
// not be written are left out, and the number in the file name advances regardless, so names never
// collide.
std::vector<Bytes> Part10Seeds(const std::string& folder) {
  const char* syntaxes[] = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.4.70",
                            "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.5"};
  const uint32_t formats[] = {Kx::PixelFormatGray8, Kx::PixelFormatGray16, Kx::PixelFormatRgb24};
  std::vector<Bytes> seeds;
  int n = 0;
  for (const char* syntax : syntaxes)
    for (uint32_t format : formats)
      for (uint32_t frames : {1u, 2u}) {
        Bytes seed = WriteSample(folder + "\\seed" + std::to_string(n++) + ".dcm", syntax, format, frames);
        if (!seed.empty()) seeds.push_back(std::move(seed));
      }
  return seeds;
}

// Every value of every element, items included, read as the module reads them.
void WalkValues(Kx::Dicom::IDataset* dataset, int depth) {
  const uint32_t count = dataset->GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    Element element;
    if (FAILED(dataset->GetAt(i, element.out())) || !element) continue;
    element->GetVR();
    element->GetTag();
    const uint32_t values = element->GetCount();
    const uint32_t kind = element->GetValueKind();
    // Pixel data and other long binary values: the ends are enough.
    const uint32_t step = values > 64 ? values / 16 : 1;
    for (uint32_t v = 0; v < values; v += step) {
      if (kind == Kx::ValueKindSequence) {
        Dataset item;
        // The depth limit bounds the recursion, so deeply nested input cannot exhaust the stack in
        // this walk itself. An item at depth 16 is still walked, but the items inside it are not.
        if (depth < 16 && SUCCEEDED(element->GetDataset(v, item.out())) && item) WalkValues(item.get(), depth + 1);
        continue;
      }
      Kx::StringRecord* text = nullptr;
      if (SUCCEEDED(element->GetString(v, &text)) && text) {
        // Reading the last character shows whether the stated length is really backed by memory;
        // for an empty string the first byte is read instead. The volatile keeps the compiler from
        // dropping the read.
        volatile char last = text->length ? text->text[text->length - 1] : text->text[0];
        (void)last;
      }
      Kx_FreeString(text);
      int64_t integer = 0;
      double real = 0;
      // Both conversions are asked of every value that is not a sequence, whatever its kind. Their
      // results are ignored, as a refusal to convert is no finding.
      element->GetInt64(v, &integer);
      element->GetDouble(v, &real);
    }
  }
}

// Every frame decoded; each bitmap's pixels read to the last byte, and
// freed with the last reference.
void DecodeFrames(Kx::Dicom::IDataset* dataset, const char* what, Findings* findings) {
  Ref<Kx::Dicom::IImage> image;
  ClearKxError();
  if (dataset->GetImage(image.out()) != S_OK || !image) return;  // no pixel data is no image
  Ref<Kx::Dicom::IPresentationState> state;
  image->GetPresentationState(state.out());
  const uint32_t frames = image->GetFrameCount();
  for (uint32_t f = 0; f < frames; ++f) {
    // Only frame 0 is decoded a second time, with the presentation state, and only if there is
    // one. Three frames with a state make four decodes.
    for (int pass = 0; pass < (f == 0 && state ? 2 : 1); ++pass) {
      Ref<Kx::IBitmap> bitmap;
      ClearKxError();
      const HRESULT decoded = pass == 0 ? image->GetFrame(f, nullptr, 0, bitmap.out())
                                        : image->GetFrame(f, state.get(), 31, bitmap.out());
      // A failed decode is allowed as long as it left an error text, and the next pass or frame
      // still follows. A success without a bitmap is held to the same rule.
      if (FAILED(decoded) || !bitmap) {
        ExpectKxError(what, findings);
        continue;
      }
      const uint32_t format = bitmap->GetFormat();
      // Widened to 64 bits before the first multiplication, so large dimensions taken from a
      // mutated file cannot wrap and shorten the check.
      const uint64_t bytes = uint64_t{bitmap->GetWidth()} * bitmap->GetHeight() * (format & 0xFF) / 8 *
                             ((format >> 12) & 0xF);
      const auto* pixels = static_cast<const uint8_t*>(bitmap->GetPixels());
      if (bytes && !pixels) findings->Add("a decoded frame has no pixels");
      volatile uint8_t sum = 0;
      for (uint64_t i = 0; pixels && i < bytes; ++i) sum ^= pixels[i];
      // Reset returns the count left after this release. Anything but zero means that something
      // else, such as the image, still holds the bitmap.
      if (bitmap.Reset() != 0) findings->Add("a decoded frame keeps a reference after its last release");
    }
  }
}

// What a successful read hands over: walked, decoded, and freed whole.
void UseDataset(Dataset& dataset, const char* what, Findings* findings) {
  WalkValues(dataset.get(), 0);
  DecodeFrames(dataset.get(), what, findings);
  // The image and its state were released when DecodeFrames returned, and the walk released its
  // elements, so no reference taken by these checks can explain a count above zero.
  if (dataset.Reset() != 0) findings->Add("a read dataset keeps references after its last release");
}

class Part10MemoryTarget : public FuzzTarget {
public:
  const char* Name() const override { return "part10_memory"; }
  bool Prepare(const std::string& scratch) override {
    m_folder = scratch;
    return InitializeKx();
  }
  std::vector<Bytes> Seeds() override { return Part10Seeds(m_folder); }

  void Run(const Bytes& input, Findings* findings) override {
    // Declared before the dataset and so destroyed after it: the input pages stay mapped for as
    // long as the dataset lives.
    GuardedBytes guarded(input);
    Dataset dataset;
    ClearKxError();
    const HRESULT read = Kx_ReadDicomMemory(guarded.Data(), static_cast<uint32_t>(guarded.Size()), dataset.out());
    if (FAILED(read)) {
      ExpectKxError("Kx_ReadDicomMemory", findings);
      // A refusal must leave the out pointer null, or a caller that stops at the error code would
      // leak the object.
      if (dataset) findings->Add("a failed read handed out a dataset");
      return;
    }
    if (!dataset) {
      findings->Add("a successful read handed out no dataset");
      return;
    }
    findings->Accepted();
    UseDataset(dataset, "IImage::GetFrame", findings);
  }

  // The token is static, so both Part 10 targets share one initialisation, and whichever is
  // prepared second finds it done. It is held until the process ends.
  static bool InitializeKx() {
    static IUnknown* token = nullptr;
    return token || SUCCEEDED(Kx_Initialize(65535, &token));
  }

private:
  std::string m_folder;
};

class Part10FileTarget : public FuzzTarget {
public:
  const char* Name() const override { return "part10_file"; }
  bool Prepare(const std::string& scratch) override {
    m_folder = scratch;
    m_path = scratch + "\\input.dcm";
    return Part10MemoryTarget::InitializeKx();
  }
  std::vector<Bytes> Seeds() override { return Part10Seeds(m_folder); }

  // Same checks as for memory, but through a file on disk. The dataset is released inside
  // UseDataset, before the file is compared with the input.
  void Run(const Bytes& input, Findings* findings) override {
    if (!WriteFileBytes(m_path, input)) return;
    Dataset dataset;
    ClearKxError();
    if (FAILED(Kx_ReadDicomFile(m_path.c_str(), dataset.out()))) {
      ExpectKxError("Kx_ReadDicomFile", findings);
    } else if (dataset) {
      findings->Accepted();
      UseDataset(dataset, "IImage::GetFrame", findings);
    }
    ExpectFileUnchanged(m_path, input, findings);
  }

private:
  std::string m_folder;
  std::string m_path;
};

}  // namespace

void AddDicomTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets) {
  targets->push_back(std::make_unique<Part10MemoryTarget>());
  targets->push_back(std::make_unique<Part10FileTarget>());
}

}  // namespace fuzz
