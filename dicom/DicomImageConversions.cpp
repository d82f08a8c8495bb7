/*
 * Moves pixels between a dataset's image and the module's own images or packed DIBs, and turns,
 * flips or inverts the stored frames. Reading renders one frame to a bitmap and converts that to a
 * holder, an 8-bit image or a DIB. The stores meet in StoreBitmap, which creates the image under a
 * canonical syntax and sets frame 0; the range and window elements follow, because they derive
 * from the bits stored of the image just created. Row order matters throughout: bitmaps are
 * top-down, while memory rows and DIB rows are bottom-up.
 */
#include "dicom/DicomImageConversions.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "dicom/KxBitmapImages.h"
#include "dicom/KxElementHelpers.h"
#include "imaging/GeometryOperations.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/KIPImageHolder.h"
#include "imaging/PackedDIB.h"
#include "support/Translator.h"

using Kx::Bitmap;
using Kx::EffectFactory;
using Kx::Dicom::Dataset;
using Kx::Dicom::Element;
using Kx::Dicom::Image;

namespace {

constexpr const char kExplicitLittle[] = "1.2.840.10008.1.2.1";

constexpr const char* kStoredSyntaxes[] = {
    kExplicitLittle,          "1.2.840.10008.1.2",      "1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.4.50",
    "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.5",
};

void ReportLibraryError() { AssignLastErrorText(GetKxErrorText()); }

void ReportOperationFailed() {
  SetLastErrorText(0, "Unable to perform image operation. %s", static_cast<const char*>(GetKxErrorText()));
}

// The bits stored of a grey image, 0 for any other image or none.
uint32_t GrayBitsStored(const Dataset& dataset) {
  if (dataset.IsEmpty()) return 0;
  Image image = dataset.GetImage();
  if (image.IsEmpty() || !IsGrayPixelFormat(image.GetFormat())) return 0;
  return GetImageBitsStored(image);
}

// The range and window of a grey image of the bits; false for 0 bits (no
// grey image). The bits are counted once per store: counting decodes frame 0.
bool WriteFullRangeWindow(const Dataset& dataset, uint32_t bits) {
  if (bits == 0) return false;
  dataset.AddElement(DicomTag::WindowCenter).SetUInt32(static_cast<uint32_t>(FullRangeWindowCenter(bits)));
  dataset.AddElement(DicomTag::WindowWidth).SetInt32(static_cast<int32_t>(FullRangeWindowWidth(bits)));
  return true;
}

// The range is what the bits can express, not the smallest and largest values present in the
// pixels. With 0 bits nothing is written.
bool WritePixelValueRange(const Dataset& dataset, uint32_t bits) {
  if (bits == 0) return false;
  dataset.AddElement(DicomTag::SmallestImagePixelValue).SetInt32(0);
  dataset.AddElement(DicomTag::LargestImagePixelValue).SetUInt32(static_cast<uint32_t>(LargestPixelValue(bits)));
  return true;
}

// Syntaxes under which the stored frame reads back as the bitmap given.
bool KeepsEveryValue(const char* syntax) {
  // The comparison is exact, so the UID has to be in canonical form already; the caller passes it
  // through CanonicalTransferSyntax first.
  for (const char* exact : {kExplicitLittle, "1.2.840.10008.1.2", "1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.5",
                            "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70"})
    if (std::strcmp(syntax, exact) == 0) return true;
  return false;
}

// The bitmap was stored as frame 0 under syntax: when that keeps every value
// the bits are counted from it, not from a decode of what was just encoded.
uint32_t GrayBitsStoredAfterStore(const Dataset& dataset, const Bitmap& stored, const char* syntax) {
  // Under a lossy syntax the values read back can differ from the bitmap's, so the bits are
  // counted from the stored image instead.
  if (!KeepsEveryValue(CanonicalTransferSyntax(syntax))) return GrayBitsStored(dataset);
  Image image = dataset.GetImage();
  if (image.IsEmpty() || !IsGrayPixelFormat(image.GetFormat())) return 0;
  return GetImageBitsStored(image, stored);
}

// The results of both writers are dropped on purpose of the flow: a colour image has 0 bits, gets
// neither range nor window, and its store still succeeds. Without resetWindow the window elements
// already in the dataset stay as they are.
void WriteRangeAndWindow(const Dataset& dataset, uint32_t bits, bool resetWindow) {
  WritePixelValueRange(dataset, bits);
  if (resetWindow) WriteFullRangeWindow(dataset, bits);
}

// A missing element, or one without a readable integer, counts as in range.
bool IsElementOutOfRange(const Dataset& dataset, uint32_t tag, uint32_t bits) {
  Element element = dataset.GetElement(tag);
  if (element.IsEmpty()) return false;
  std::optional<int64_t> value = element.GetFirstInt64();
  return value && IsWindowValueOutOfRange(*value, bits);
}

Bitmap RenderFrame(const Dataset& dataset, const Image& image, uint32_t index, bool applyPresentation) {
  Bitmap bitmap;
  if (applyPresentation) {
    Kx::Dicom::PresentationState state = image.GetPresentationState();
    // The window test counts the bits stored, so rendering through the presentation state costs
    // more than a plain frame.
    bitmap = image.GetFrame(index, state, PresentationRenderFlags(IsWindowOutOfRange(dataset)));
  }
  // The plain frame serves both when no presentation was asked for and when rendering through it
  // gave nothing.
  if (bitmap.IsEmpty()) bitmap = image.GetFrame(index);
  return bitmap;
}

// The 8-bit image of a grey frame shows its values as grey levels; without a
// palette it could be neither copied nor turned.
void ReverseMemoryRows(CKIPImage* image) {
  const UINT height = image->GetHeight(), stride = image->GetStride();
  std::vector<BYTE> row(stride);
  // Rows are swapped from both ends inwards, and the middle row of an odd height stays where it
  // is. The test for height 0 keeps height - 1 from wrapping round to a huge index.
  for (UINT top = 0, bottom = height ? height - 1 : 0; top < bottom; ++top, --bottom) {
    std::memcpy(row.data(), image->GetMemoryRow(top), stride);
    std::memcpy(image->GetMemoryRow(top), image->GetMemoryRow(bottom), stride);
    std::memcpy(image->GetMemoryRow(bottom), row.data(), stride);
  }
}

// A top-down grey 16-bit bitmap whose row y is rowOf(y); empty on failure,
// with the library's reason.
template <class RowOf>
Bitmap Gray16Bitmap(UINT width, UINT height, double xdpi, double ydpi, RowOf rowOf) {
  Bitmap bitmap(width, height, Kx::PixelFormatGray16, xdpi, ydpi);
  // A failed creation and a bitmap without pixel memory both end in the same error branch.
  auto* pixels = static_cast<uint16_t*>(bitmap.IsEmpty() ? nullptr : bitmap.GetPixels());
  if (!pixels) {
    SetLastErrorText(0, "Unable to create bitmap. %s", static_cast<const char*>(GetKxErrorText()));
    return Bitmap();
  }
  for (UINT y = 0; y < height; ++y)
    std::memcpy(pixels + size_t{y} * width, rowOf(y), size_t{width} * sizeof(uint16_t));
  return bitmap;
}

// Buffer row 0 of a 16-bit image is its bottom row.
Bitmap CreateKxBitmapFromImage16(const CKIPImage16Bit& image) {
  // With a height of 4, bitmap row 0 is read from buffer row 3 and bitmap row 3 from buffer row 0.
  const UINT height = image.GetHeight();
  return Gray16Bitmap(image.GetWidth(), height, image.GetXResolution(), image.GetYResolution(),
                      [&](UINT y) { return image.GetRow(height - 1 - y); });
}

// The bitmap as frame 0 of a new image under the syntax.
bool StoreBitmap(const Dataset& dataset, const Bitmap& bitmap, const char* syntax) {
  // An empty bitmap returns before the dataset is touched and without setting a new text, so the
  // reason Gray16Bitmap left for a failed creation stays readable.
  if (dataset.IsEmpty() || bitmap.IsEmpty()) return false;
  Image image;
  {
    Kx::String text(CanonicalTransferSyntax(syntax));
    image = CreateDatasetImage(dataset, text, bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetFormat(),
                               bitmap.GetResolutionX(), bitmap.GetResolutionY());
  }
  if (image.IsEmpty()) {
    SetLastErrorText(0, "Unable to set image. %s", static_cast<const char*>(GetKxErrorText()));
    return false;
  }
  if (!image.SetFrame(0, bitmap)) {
    SetLastErrorText(0, "Unable to set bitmap. %s", static_cast<const char*>(GetKxErrorText()));
    return false;
  }
  return true;
}

// Bits Stored (and High Bit) raised to the image's own significant bits:
// the library counts them from the values, which may not reach the top bit.
void KeepSignificantBits(const Dataset& dataset, uint32_t bits) {
  Element element = dataset.GetElement(DicomTag::BitsStored);
  std::optional<int64_t> stored = element.IsEmpty() ? std::nullopt : element.GetFirstInt64();
  // The value is only ever raised. With 12 significant bits, a stored 10 becomes 12 and High Bit
  // becomes 11, while a stored 14 is left alone because the values need it. Nothing is written
  // when Bits Stored is missing or unreadable.
  if (!stored || *stored >= static_cast<int64_t>(bits)) return;
  SetElementInt64(dataset, DicomTag::BitsStored, bits, true);
  SetElementInt64(dataset, DicomTag::HighBit, bits - 1, true);
}

// A grey 16-bit bitmap as frame 0, with the image's own significant bits.
bool StoreGray16Bitmap(const Dataset& dataset, const Bitmap& bitmap, uint32_t significantBits, const char* syntax,
                       bool resetWindow) {
  if (!StoreBitmap(dataset, bitmap, syntax)) return false;
  KeepSignificantBits(dataset, significantBits);
  WriteRangeAndWindow(dataset, GrayBitsStoredAfterStore(dataset, bitmap, syntax), resetWindow);
  return true;
}

// Runs the effect on every frame, then writes the frames back. Frames that
// do not render are left as they are. When the effect turns the frames of a
// multi-frame image, the image is made anew at the new size, since frames of
// one image share their size.
template <class Effect>
bool ApplyToEveryFrame(const Dataset& dataset, Effect effect) {
  Image image = dataset.GetImage();
  EffectFactory factory = EffectFactory::FromLibrary();
  if (factory.IsEmpty()) {
    ReportLibraryError();
    return false;
  }
  // A dataset without an image has no frames: the loops below do nothing and the call succeeds.
  const uint32_t count = image.IsEmpty() ? 0 : image.GetFrameCount();
  // Turns and flips keep the values, so they keep the bits stored, which the
  // library would count anew from the values.
  Element storedElement = count ? dataset.GetElement(DicomTag::BitsStored) : Element();
  const std::optional<int64_t> bitsStored = storedElement.IsEmpty() ? std::nullopt : storedElement.GetFirstInt64();
  // All results are computed before the first one is written, so an effect that fails on a later
  // frame leaves the dataset's frames unchanged. The price is that every result is in memory at
  // once.
  std::vector<Bitmap> results(count);
  bool resized = false;
  for (uint32_t i = 0; i < count; ++i) {
    Bitmap frame = image.GetFrame(i);
    // The result stays empty, which marks the frame to be skipped when writing back.
    if (frame.IsEmpty()) continue;
    results[i] = effect(factory, frame);
    if (results[i].IsEmpty()) {
      ReportOperationFailed();
      return false;
    }
    // A quarter turn of a 2000 x 1000 frame gives 1000 x 2000 and counts as resized; the same turn
    // of a square frame does not.
    resized |= results[i].GetWidth() != frame.GetWidth() || results[i].GetHeight() != frame.GetHeight();
  }
  // A single frame needs no new image here; its result goes straight to SetFrame even when its
  // size changed.
  if (resized && count > 1) {
    // A frame that did not render has no result to put into the new image, so one gap stops the
    // operation while the old image is still in place.
    for (const Bitmap& result : results) {
      if (result.IsEmpty()) {
        ReportOperationFailed();
        return false;
      }
    }
    const Bitmap& first = results[0];
    // The arguments are evaluated before the assignment, so the format is still read from the old
    // image.
    image = dataset.CreateImage(first.GetWidth(), first.GetHeight(), image.GetFormat(), first.GetResolutionX(),
                                first.GetResolutionY());
    if (image.IsEmpty()) {
      ReportOperationFailed();
      return false;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (results[i].IsEmpty()) continue;
    if (!image.SetFrame(i, results[i])) {
      ReportOperationFailed();
      return false;
    }
  }
  // This has to follow the writing of the frames, since that is when the library counts the bits
  // anew. A value outside 1 to 16 is not carried over.
  if (bitsStored && *bitsStored > 0 && *bitsStored <= 16)
    KeepSignificantBits(dataset, static_cast<uint32_t>(*bitsStored));
  return true;
}

// The inversion works in place on the converted bitmap, so the frame itself is kept. An empty
// result tells ApplyToEveryFrame that a step failed, and it then reports the library's reason.
Bitmap InvertColourFrame(const EffectFactory& factory, const Bitmap& frame) {
  Bitmap converted = frame.Convert(Kx::PixelFormatRgbFloat);
  if (converted.IsEmpty() || !factory.Invert(converted, 1.0f)) return Bitmap();
  return converted;
}

bool ToggleLutShape(const Dataset& dataset) {
  CString shape = GetElementText(dataset, DicomTag::PresentationLutShape);
  // Any text other than INVERSE, an empty one included, counts as not inverted, so the first call
  // writes INVERSE and the next one IDENTITY.
  const char* toggled = shape.CompareNoCase("INVERSE") == 0 ? "IDENTITY" : "INVERSE";
  return SetElementString(dataset, DicomTag::PresentationLutShape, toggled, true);
}

}  // namespace

// Indexes outside 1 to 7 give explicit VR little endian. Indexes 4 and 5 name syntaxes that are
// not in kStoredSyntaxes, so an image stored through StoreBitmap with either of them ends up as
// explicit VR little endian too.
const char* TransferSyntaxFromIndex(int index) {
  switch (index) {
    case 1: return "1.2.840.10008.1.2.5";
    case 2: return "1.2.840.10008.1.2.4.70";
    case 3: return "1.2.840.10008.1.2.4.50";
    case 4: return "1.2.840.10008.1.2.4.80";
    case 5: return "1.2.840.10008.1.2.4.81";
    case 6: return "1.2.840.10008.1.2.4.90";
    case 7: return "1.2.840.10008.1.2.4.91";
    default: return kExplicitLittle;
  }
}

// The comparison ignores case, and a null uid takes the fallback. The result is always one of the
// string constants above, so it stays valid for the whole run and is not to be freed.
const char* CanonicalTransferSyntax(const char* uid) {
  if (uid)
    for (const char* syntax : kStoredSyntaxes)
      if (_stricmp(uid, syntax) == 0) return syntax;
  return kExplicitLittle;
}

// For 12 bits the width is 4096, the center 2048 and the largest value 4095.
uint64_t FullRangeWindowCenter(uint32_t bits) { return FullRangeWindowWidth(bits) / 2; }
// The limit keeps the shift below the 64 bits of the type, beyond which its result is undefined.
uint64_t FullRangeWindowWidth(uint32_t bits) { return bits >= 63 ? 0 : 1ull << bits; }
uint64_t LargestPixelValue(uint32_t bits) { return FullRangeWindowWidth(bits) - 1; }

// For 12 bits, 4096 is in range and 4097 is not. Zero and negative values count as in range, and
// testing the sign first keeps a negative value from turning into a huge unsigned one.
bool IsWindowValueOutOfRange(int64_t value, uint32_t bits) {
  return value > 0 && static_cast<uint64_t>(value) > FullRangeWindowWidth(bits);
}

// 31 sets the five lowest bits and 4 just one of those, so an out-of-range window is rendered with
// fewer flags.
uint32_t PresentationRenderFlags(bool windowOutOfRange) { return windowOutOfRange ? 4u : 31u; }

// Converting a double that does not fit the integer is undefined, so the limits are tested before
// the cast. NaN fails every comparison and would slip past both limits, hence its own test first.
// An angle of -90.7 gives -90.
int32_t WholeDegrees(double degrees) {
  if (std::isnan(degrees)) return 0;
  if (degrees >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (degrees <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(degrees);
}

uint32_t GetDicomFrameCount(const Dataset& dataset) {
  if (dataset.IsEmpty()) return 0;
  Image image = dataset.GetImage();
  return image.IsEmpty() ? 0 : image.GetFrameCount();
}

bool IsGrayDicomImage(const Dataset& dataset) {
  if (dataset.IsEmpty()) return false;
  Image image = dataset.GetImage();
  return !image.IsEmpty() && IsGrayPixelFormat(image.GetFormat());
}

Kx::Dicom::PresentationState GetDicomPresentationState(const Dataset& dataset) {
  if (dataset.IsEmpty()) return {};
  Image image = dataset.GetImage();
  return image.IsEmpty() ? Kx::Dicom::PresentationState() : image.GetPresentationState();
}

// One value out of range is enough. An image that is not grey has 0 bits and is never out of
// range.
bool IsWindowOutOfRange(const Dataset& dataset) {
  const uint32_t bits = GrayBitsStored(dataset);
  if (bits == 0) return false;
  return IsElementOutOfRange(dataset, DicomTag::WindowCenter, bits) ||
         IsElementOutOfRange(dataset, DicomTag::WindowWidth, bits);
}

bool ResetWindowToFullRange(const Dataset& dataset) { return WriteFullRangeWindow(dataset, GrayBitsStored(dataset)); }

bool SetPixelValueRange(const Dataset& dataset) { return WritePixelValueRange(dataset, GrayBitsStored(dataset)); }

CKIPImageHolder* GetDicomFrameImageHolder(const Dataset& dataset, uint32_t index, bool applyPresentation) {
  Image image = dataset.GetImage();
  if (image.IsEmpty()) {
    ReportLibraryError();
    return nullptr;
  }
  Bitmap bitmap = RenderFrame(dataset, image, index, applyPresentation);
  if (bitmap.IsEmpty()) {
    ReportLibraryError();
    return nullptr;
  }
  return CreateImageHolderFromKxBitmap(bitmap);
}

CKIPImage* GetDicomFrameImage(const Dataset& dataset, uint32_t index, bool applyPresentation) {
  Image image = dataset.GetImage();
  if (image.IsEmpty()) {
    ReportLibraryError();
    return nullptr;
  }
  Bitmap bitmap = RenderFrame(dataset, image, index, applyPresentation);
  if (bitmap.IsEmpty()) {
    ReportLibraryError();
    return nullptr;
  }
  CKIPImageHolder holder;
  if (!KxBitmapToImageHolder(bitmap, &holder)) return nullptr;
  // The unique_ptr frees this image once the mirrored one is returned; if FlipVertical gives null,
  // release passes this one to the caller instead.
  std::unique_ptr<CKIPImage> unmirrored(holder.Create8BitImage());
  if (!unmirrored) return nullptr;
  // Bitmap rows are top-down, memory rows bottom-up.
  if (CKIPImage* mirrored = FlipVertical(unmirrored.get(), nullptr)) return mirrored;
  return unmirrored.release();
}

HGLOBAL GetDicomFrameAsPackedDIB(const Dataset& dataset, uint32_t index, bool applyPresentation) {
  std::unique_ptr<CKIPImageHolder> holder(GetDicomFrameImageHolder(dataset, index, applyPresentation));
  if (!holder) return nullptr;
  // A 16-bit image takes precedence, so its DIB keeps 16 bits per pixel. The holder is freed on
  // every path, and one with neither image gives null.
  if (holder->m_image16) return holder->CreatePackedDIB16(true);
  if (holder->m_image8) {
    // The holder keeps the bitmap's top row first; a DIB starts at the bottom.
    ReverseMemoryRows(holder->m_image8.get());
    return holder->CreatePackedDIB8();
  }
  return nullptr;
}

Image CreateDatasetImage(const Dataset& dataset, const Kx::String& syntax, uint32_t width, uint32_t height,
                         uint32_t format, double xResolution, double yResolution) {
  Kx::String previous;
  // Remembering whether a syntax was present lets a failure tell the two cases apart: an old value
  // is written back, while an element that was not there before is removed again.
  const bool hadSyntax = dataset.GetStringAt(DicomTag::TransferSyntaxUid, 0, &previous);
  // CreateImage takes no syntax argument, so the syntax has to be in the dataset before the call.
  dataset.SetFirstString(DicomTag::TransferSyntaxUid, syntax);
  Image image = dataset.CreateImage(width, height, format, xResolution, yResolution);
  if (image.IsEmpty()) {
    // Put the old syntax back; the library's error stays the creation's.
    if (hadSyntax) dataset.SetFirstString(DicomTag::TransferSyntaxUid, previous);
    else if (!dataset.IsEmpty()) dataset.RemoveElement(DicomTag::TransferSyntaxUid);
  }
  return image;
}

bool SetDatasetPixels(const Dataset& dataset, const Bitmap& bitmap, const char* syntax, bool resetWindow) {
  if (!StoreBitmap(dataset, bitmap, syntax)) return false;
  WriteRangeAndWindow(dataset, GrayBitsStoredAfterStore(dataset, bitmap, syntax), resetWindow);
  return true;
}

bool SetDatasetPixelsFromImage(const Dataset& dataset, const CKIPImage* image, const char* syntax,
                               bool resetWindow) {
  if (dataset.IsEmpty() || !image) return false;
  Bitmap bitmap = CreateKxBitmapFromImage(image);
  return !bitmap.IsEmpty() && SetDatasetPixels(dataset, bitmap, syntax, resetWindow);
}

bool SetDatasetPixelsFromImage16(const Dataset& dataset, const CKIPImage16Bit* image, const char* syntax,
                                 bool resetWindow) {
  // The image is checked before a bitmap is built from it, so a refused image leaves the dataset
  // as it was.
  if (dataset.IsEmpty() || !image || !image->IsValid()) return false;
  return StoreGray16Bitmap(dataset, CreateKxBitmapFromImage16(*image), image->GetSignificantBits(), syntax,
                           resetWindow);
}

bool SetDatasetPixelsFromPackedDIB(const Dataset& dataset, HGLOBAL dib, const char* syntax, bool resetWindow) {
  std::unique_ptr<CKIPImage> image(ImportPackedDIB(dib));
  if (!image) return false;
  return SetDatasetPixelsFromImage(dataset, image.get(), syntax, resetWindow);
}

namespace {

// A locked 16-bit packed DIB whose header and rows were checked against the
// block's size.
class Dib16View {
public:
  // Any failed check leaves m_rows null, which is what IsValid tests. The block stays locked until
  // the destructor runs, so pointers from MemoryRow hold only as long as the view lives.
  Dib16View(HGLOBAL dib, uint32_t significantBits) : m_dib(dib) {
    const SIZE_T size = dib ? GlobalSize(dib) : 0;
    m_header = static_cast<const BITMAPINFOHEADER*>(size ? GlobalLock(dib) : nullptr);
    if (!m_header) return;
    // The fields are read only if the block has room for the whole header. Otherwise the width
    // becomes 0, which stops the reads below and fails the range test.
    const int64_t width = size >= sizeof(BITMAPINFOHEADER) ? m_header->biWidth : 0;
    // The height is widened first, because the absolute value of the smallest LONG does not fit in
    // a LONG.
    const int64_t height = width > 0 ? std::llabs(static_cast<int64_t>(m_header->biHeight)) : 0;
    const uint64_t headerSize = width > 0 ? m_header->biSize : 0;
    const uint64_t colours = width > 0 ? m_header->biClrUsed : 0;
    // DIB rows are padded to whole 32-bit units: 3 pixels are 48 bits, (48 + 31) / 32 is 2 units,
    // so the stride is 8 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * 16 + 31) / 32 * 4;
    const uint64_t offset = headerSize + 4 * colours;
    // The limits on width, height and colours come before the size comparison and keep its 64-bit
    // sum from wrapping, so a row that passes lies wholly inside the block.
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || m_header->biBitCount != 16 ||
        m_header->biCompression != BI_RGB || headerSize < sizeof(BITMAPINFOHEADER) || colours > 65536 ||
        significantBits < 1 || significantBits > 16 || offset + stride * height > size)
      return;
    m_width = static_cast<UINT>(width);
    m_height = static_cast<UINT>(height);
    m_stride = static_cast<size_t>(stride);
    m_rows = reinterpret_cast<const BYTE*>(m_header) + offset;
  }
  ~Dib16View() {
    // The block is locked even when a check failed, so the unlock depends on the header pointer
    // and not on IsValid.
    if (m_header) GlobalUnlock(m_dib);
  }
  Dib16View(const Dib16View&) = delete;
  Dib16View& operator=(const Dib16View&) = delete;

  // False with the last-error text set.
  bool IsValid() const {
    if (m_rows) return true;
    SetLastErrorText(0, "Invalid image parameter specified.");
    return false;
  }
  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  // The resolutions read the header without a test, so ask for them only after IsValid returned
  // true.
  UINT XDpi() const { return Dpi(m_header->biXPelsPerMeter); }
  UINT YDpi() const { return Dpi(m_header->biYPelsPerMeter); }
  // The rows as they lie in the block.
  const BYTE* MemoryRow(UINT r) const { return m_rows + r * m_stride; }

private:
  static UINT Dpi(LONG pelsPerMeter) {
    // A metre has 1 / 0.0254 inches: 11811 pixels per metre give 299.9994, rounded to 300 dpi. A
    // zero or negative resolution gives 0.
    return static_cast<UINT>(std::lround(pelsPerMeter > 0 ? pelsPerMeter * 0.0254 : 0));
  }

  HGLOBAL m_dib;
  const BITMAPINFOHEADER* m_header = nullptr;
  const BYTE* m_rows = nullptr;
  UINT m_width = 0, m_height = 0;
  size_t m_stride = 0;
};

// The block's last row is the bitmap's first.
Bitmap CreateKxBitmapFromDib16(const Dib16View& dib) {
  const UINT height = dib.Height();
  return Gray16Bitmap(dib.Width(), height, dib.XDpi(), dib.YDpi(),
                      [&](UINT y) { return dib.MemoryRow(height - 1 - y); });
}

}  // namespace

CKIPImage16Bit* ImportPackedDIB16(HGLOBAL dib, uint32_t significantBits) {
  const Dib16View view(dib, significantBits);
  if (!view.IsValid()) return nullptr;
  auto image = std::make_unique<CKIPImage16Bit>();
  if (!image->Create(view.Width(), view.Height(), view.Width(), significantBits, view.XDpi(), view.YDpi()))
    return nullptr;
  // Only the pixels are copied and the padding stays behind: at a width of 3, that is 6 of each
  // row's 8 bytes.
  for (UINT r = 0; r < view.Height(); ++r)
    std::memcpy(image->GetRow(r), view.MemoryRow(r), size_t{view.Width()} * 2);
  return image.release();
}

bool SetDatasetPixelsFromPackedDIB16(const Dataset& dataset, HGLOBAL dib, uint32_t significantBits,
                                     const char* syntax, bool resetWindow) {
  // The bit depth is read under a short lock of its own, because it decides the path. A null
  // block, or one too small for a header, leaves it at 0 and goes to the general import.
  WORD bitCount = 0;
  if (dib && GlobalSize(dib) >= sizeof(BITMAPINFOHEADER)) {
    if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))) {
      bitCount = header->biBitCount;
      GlobalUnlock(dib);
    }
  }
  if (bitCount != 16) return SetDatasetPixelsFromPackedDIB(dataset, dib, syntax, resetWindow);
  // Straight from the block to the library's bitmap: a 16-bit image between
  // them would be one more copy of the whole plate.
  Bitmap bitmap;
  {
    // The inner block ends the view, and with it the lock, before the slower storing begins; by
    // then the bitmap holds its own copy of the rows.
    const Dib16View view(dib, significantBits);
    if (!view.IsValid() || dataset.IsEmpty()) return false;
    bitmap = CreateKxBitmapFromDib16(view);
  }
  return StoreGray16Bitmap(dataset, bitmap, significantBits, syntax, resetWindow);
}

bool InvertDicomImages(const Dataset& dataset) {
  if (dataset.IsEmpty()) return false;
  // The pixels of a grey image are not touched, so a second call undoes the first.
  if (IsGrayDicomImage(dataset)) return ToggleLutShape(dataset);
  return ApplyToEveryFrame(dataset, InvertColourFrame);
}

bool RotateDicomImages(const Dataset& dataset, double degrees) {
  if (dataset.IsEmpty()) return false;
  // The fraction is dropped before the turn: 90.9 turns the frames by 90 degrees.
  const int32_t whole = WholeDegrees(degrees);
  return ApplyToEveryFrame(dataset, [whole](const EffectFactory& factory, const Bitmap& frame) {
    return factory.Rotate(frame, whole);
  });
}

bool RotateDicomImagesClockwise90(const Dataset& dataset) { return RotateDicomImages(dataset, 90.0); }

bool FlipDicomImagesVertically(const Dataset& dataset) {
  if (dataset.IsEmpty()) return false;
  // A flip keeps width and height, so the frames go back into the existing image even when there
  // are several.
  return ApplyToEveryFrame(dataset, [](const EffectFactory& factory, const Bitmap& frame) {
    return factory.FlipVertical(frame);
  });
}

bool FlipDicomImagesHorizontally(const Dataset& dataset) {
  if (dataset.IsEmpty()) return false;
  return ApplyToEveryFrame(dataset, [](const EffectFactory& factory, const Bitmap& frame) {
    return factory.FlipHorizontal(frame);
  });
}
