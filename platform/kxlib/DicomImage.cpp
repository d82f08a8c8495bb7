/*
 * Opens, creates, reads and writes the image held in a dataset's Image Pixel attributes and pixel
 * data element. OpenImage checks the attributes into a Geometry and hands it, with the dataset and
 * its pixel element, to a DicomImage; NewImage writes fresh attributes and empty pixel data, then
 * goes the same way. GetFrame decodes one frame to a bitmap and can map grey values to display
 * values, while SetFrame converts, encodes and stores a bitmap. The Geometry is a cached copy, so
 * a change of size, depth or planar layout has to reach both it and the dataset.
 */
#include "DicomImage.h"

#include "Bitmap.h"
#include "Dataset.h"
#include "Dictionary.h"
#include "DicomFile.h"
#include "Error.h"
#include "JpegLossless.h"
#include "PresentationState.h"
#include "RleLossless.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace Kx::Dicom {
namespace {

// The Image Pixel attributes that say how the frames are laid out.
struct Geometry {
  uint32_t width = 0, height = 0, samples = 0, bitsAllocated = 0, bitsStored = 0;
  bool signedPixels = false, monochrome1 = false, planar = false;
  uint32_t format = 0;
  // Bytes of one uncompressed frame. ReadGeometry admits no zero factor, so callers may divide by
  // it. A 512 x 512 grey frame with 16 bits allocated takes 524288.
  size_t FrameBytes() const { return size_t{width} * height * samples * (bitsAllocated / 8); }
};

HRESULT NoImage(const char* why) { return Fail(E_FAIL, "The dataset has no usable image: %s.", why); }

int64_t IntegerOr(const Dataset& ds, uint32_t tag, int64_t fallback) {
  int64_t v;
  return ds.Integer(tag, &v) ? v : fallback;
}

// Fills g only after every check has passed, so a refused dataset leaves it untouched. The bounds
// set here are what the later size arithmetic, shifts and table sizes rely on.
HRESULT ReadGeometry(const Dataset& ds, Geometry* g) {
  int64_t rows = IntegerOr(ds, Tags::Rows, 0), columns = IntegerOr(ds, Tags::Columns, 0);
  int64_t samples = IntegerOr(ds, Tags::SamplesPerPixel, 1);
  int64_t allocated = IntegerOr(ds, Tags::BitsAllocated, 0);
  // Missing Bits Stored means that all allocated bits are used.
  int64_t stored = IntegerOr(ds, Tags::BitsStored, allocated);
  if (rows < 1 || rows > 65535 || columns < 1 || columns > 65535) return NoImage("no rows or columns");
  if (samples != 1 && samples != 3) return NoImage("unsupported samples per pixel");
  if (allocated != 8 && allocated != 16) return NoImage("unsupported bits allocated");
  if (stored < 1 || stored > allocated) return NoImage("bits stored outside bits allocated");
  std::string photometric = ds.Text(Tags::Photometric);
  // Worked out in 64 bits, since the attributes may each be in range and still multiply to far
  // more than 1 GiB: 65535 x 65535 grey pixels of 8 bits already come to about 4 GiB.
  if (uint64_t(rows) * uint64_t(columns) * uint64_t(samples) * uint64_t(allocated / 8) > (uint64_t{1} << 30))
    return NoImage("frames too large");
  // A grey image may leave the photometric interpretation out and is then treated like
  // MONOCHROME2; a colour image has to say RGB.
  if (samples == 1 && photometric != "MONOCHROME2" && photometric != "MONOCHROME1" && !photometric.empty())
    return NoImage("unsupported photometric interpretation");
  if (samples == 3 && photometric != "RGB") return NoImage("unsupported photometric interpretation");
  g->width = static_cast<uint32_t>(columns);
  g->height = static_cast<uint32_t>(rows);
  g->samples = static_cast<uint32_t>(samples);
  g->bitsAllocated = static_cast<uint32_t>(allocated);
  g->bitsStored = static_cast<uint32_t>(stored);
  g->signedPixels = IntegerOr(ds, Tags::PixelRepresentation, 0) == 1;
  g->monochrome1 = photometric == "MONOCHROME1";
  // The planar layout matters only with three samples, so the attribute is ignored for grey
  // images.
  g->planar = samples == 3 && IntegerOr(ds, Tags::PlanarConfiguration, 0) == 1;
  if (samples == 1) g->format = allocated == 8 ? PixelFormatGray8 : PixelFormatGray16;
  else g->format = allocated == 8 ? PixelFormatRgb24 : PixelFormatRgb48;
  return S_OK;
}

// Dots per inch from a spacing in millimetres; 0 when unknown.
double Resolution(const Dataset& ds, uint32_t index) {
  // Pixel Spacing is preferred, and Imager Pixel Spacing is used when it gives no positive value.
  // Index 0 is the spacing between rows, index 1 between columns; 0.1 mm gives 254 dots per inch.
  for (uint32_t tag : {Tags::PixelSpacing, Tags::ImagerPixelSpacing}) {
    Element* e = ds.Find(tag);
    double mm;
    if (e && e->GetCount() > index && SUCCEEDED(e->GetDouble(index, &mm)) && mm > 0) return 25.4 / mm;
  }
  return 0;
}

int SignificantBits(const uint16_t* p, size_t n) {
  // The OR of all samples has the same highest set bit as the largest sample, so one pass is
  // enough: 0x0801 and 0x0010 give 0x0811, hence 12 bits. Zero is handled apart because
  // __builtin_clz is undefined for it.
  uint32_t all = 0;
  for (size_t i = 0; i < n; ++i) all |= p[i];
  return all ? 32 - __builtin_clz(all) : 0;
}

// Number of Frames; one frame when the dataset gives none.
bool DeclaredFrames(const Dataset& ds, int64_t* frames) {
  *frames = 1;
  return ds.Integer(Tags::NumberOfFrames, frames);
}

// The frames of native pixel data: Number of Frames, as far as the data holds
// them; a pad byte is no frame.
uint32_t NativeFrameCount(const Dataset& ds, const Element& pixels, const Geometry& g) {
  int64_t declared;
  DeclaredFrames(ds, &declared);
  // The division drops a trailing partial frame: a 3 x 3 image of 8 bits padded to 10 bytes holds
  // one frame. Empty pixel data holds none, even though one frame is assumed when no number is
  // given.
  const uint64_t held = pixels.bytes.size() / g.FrameBytes();
  return declared < 1 ? 0 : static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(declared), held));
}

// Native pixel data must hold every frame Number of Frames gives; empty pixel
// data without a number of frames is an image whose first frame is to come.
HRESULT CheckNativeFrames(const Dataset& ds, const Element& pixels, const Geometry& g) {
  int64_t declared;
  bool given = DeclaredFrames(ds, &declared);
  // NewImage depends on this case: it removes Number of Frames and puts empty pixel data before it
  // calls OpenImage.
  if (pixels.bytes.empty() && !given) return S_OK;
  if (declared < 1) return NoImage("a number of frames below 1");
  const uint64_t needed = static_cast<uint64_t>(declared) * g.FrameBytes();
  // Surplus bytes are accepted, only a shortage is refused. Two 512 x 512 frames of 16 bits need
  // 1048576 bytes.
  if (needed > pixels.bytes.size())
    return Fail(E_FAIL, "The dataset has no usable image: %lld frames need %llu bytes of pixel data, it holds %llu.",
                static_cast<long long>(declared), static_cast<unsigned long long>(needed),
                static_cast<unsigned long long>(pixels.bytes.size()));
  return S_OK;
}

// Both lossless JPEG syntaxes go through the same decoder and encoder.
bool IsJpegLosslessSyntax(const std::string& syntax) {
  return syntax == Syntax::JpegLossless || syntax == Syntax::JpegLosslessProcess14;
}

// Works on the dataset's own pixel element, so a frame stored here is at once part of the dataset.
class DicomImage final : public RefCounted<IImage> {
 public:
  DicomImage(ComPtr<Dataset> dataset, ComPtr<Element> pixels, Geometry geometry)
      : dataset_(std::move(dataset)), pixels_(std::move(pixels)), g_(geometry) {}

  uint32_t __stdcall GetFormat() override { return g_.format; }

  HRESULT __stdcall GetPresentationState(IPresentationState** state) override {
    if (!state) return Fail(E_POINTER);
    *state = nullptr;
    // Running out of memory becomes an HRESULT here, so that the exception does not cross the
    // interface.
    try {
      MakeObject<PresentationState>(dataset_).CopyTo(state);
    } catch (const std::bad_alloc&) {
      return Fail(E_OUTOFMEMORY);
    }
    return S_OK;
  }

  uint32_t __stdcall GetFrameCount() override {
    // Each fragment counts as one frame; Number of Frames is not consulted for encapsulated data.
    if (pixels_->encapsulated) return static_cast<uint32_t>(pixels_->fragments.size());
    return NativeFrameCount(*dataset_, *pixels_, g_);
  }

  HRESULT __stdcall GetFrame(uint32_t index, IPresentationState* state, uint32_t flags,
                             IBitmap** bitmap) override;
  HRESULT __stdcall SetFrame(uint32_t index, IBitmap* bitmap) override;

 private:
  HRESULT DecodeFrame(uint32_t index, ComPtr<Bitmap>* frame);
  HRESULT Render(const ComPtr<Bitmap>& frame, IPresentationState* state, uint32_t flags, ComPtr<Bitmap>* out);
  HRESULT Resize(uint32_t width, uint32_t height);
  HRESULT UpdateBitsStored(uint32_t bits);

  ComPtr<Dataset> dataset_;
  ComPtr<Element> pixels_;
  Geometry g_;
};

HRESULT DicomImage::DecodeFrame(uint32_t index, ComPtr<Bitmap>* frame) {
  // This check has to come first, as index is then used unchecked to pick a fragment or to compute
  // an offset into the native bytes.
  if (index >= GetFrameCount())
    return Fail(E_INVALIDARG, "The image has no frame %u (%u frames).", index, GetFrameCount());
  // A compressed frame is decoded before the bitmap is made: the decoders
  // refuse a frame their data cannot hold before they allocate it.
  std::vector<uint8_t> rle;
  std::vector<uint16_t> jpeg;
  bool isRle = false;
  if (pixels_->encapsulated) {
    std::string syntax = dataset_->Text(Tags::TransferSyntax);
    const std::vector<uint8_t>& data = pixels_->fragments[index];
    isRle = syntax == Syntax::Rle;
    if (isRle) {
      // The RLE codec takes the sample size in bytes, the JPEG codec in bits.
      Rle::FrameInfo info{g_.width, g_.height, g_.samples, g_.bitsAllocated / 8};
      if (HRESULT hr = Rle::Decode(data.data(), data.size(), info, &rle); FAILED(hr)) return hr;
    } else if (IsJpegLosslessSyntax(syntax)) {
      Jpeg::FrameInfo info, expected{g_.width, g_.height, g_.samples, g_.bitsAllocated};
      if (HRESULT hr = Jpeg::DecodeLossless(data.data(), data.size(), &expected, &info, &jpeg); FAILED(hr))
        return hr;
    } else {
      return Fail(E_NOTIMPL, "Frames under the transfer syntax %s cannot be decoded.", syntax.c_str());
    }
  }
  ComPtr<Bitmap> out;
  // The horizontal resolution comes from the column spacing, index 1, and the vertical one from
  // the row spacing, index 0.
  if (HRESULT hr = CreateBitmap(g_.width, g_.height, g_.format, Resolution(*dataset_, 1),
                                Resolution(*dataset_, 0), &out);
      FAILED(hr))
    return hr;
  uint8_t* dst = out->Pixels().data();
  const size_t samples = size_t{g_.width} * g_.height * g_.samples;
  if (!pixels_->encapsulated) {
    const uint8_t* src = pixels_->bytes.data() + index * g_.FrameBytes();
    // Planar data holds all red, then all green, then all blue samples, while bitmaps interleave
    // them. With two pixels in the frame, the green sample of pixel 1 moves from source position 1
    // * 2 + 1 = 3 to target position 1 * 3 + 1 = 4.
    if (g_.planar) {
      size_t plane = size_t{g_.width} * g_.height, bytes = g_.bitsAllocated / 8;
      for (size_t i = 0; i < plane; ++i)
        for (size_t c = 0; c < 3; ++c) std::memcpy(dst + (i * 3 + c) * bytes, src + (c * plane + i) * bytes, bytes);
    } else {
      std::memcpy(dst, src, g_.FrameBytes());
    }
  } else if (isRle) {
    std::memcpy(dst, rle.data(), rle.size());
  } else if (g_.bitsAllocated == 8) {
    // The JPEG decoder delivers 16-bit samples whatever the depth, so 8-bit images are narrowed
    // one by one.
    for (size_t i = 0; i < samples; ++i) dst[i] = static_cast<uint8_t>(jpeg[i]);
  } else {
    std::memcpy(dst, jpeg.data(), samples * 2);
  }
  // Bits above Bits Stored are not part of the value and are cleared: with 12 bits stored the mask
  // is 0x0FFF, and 0xF123 becomes 0x0123. Signed samples are left alone, because their upper bits
  // may repeat the sign.
  if (g_.bitsAllocated == 16 && g_.bitsStored < 16 && !g_.signedPixels) {
    auto mask = static_cast<uint16_t>((1u << g_.bitsStored) - 1);
    auto* p = reinterpret_cast<uint16_t*>(dst);
    for (size_t i = 0; i < samples; ++i) p[i] &= mask;
  }
  *frame = std::move(out);
  return S_OK;
}

// Grey frames to 8-bit display values through rescale, window and LUT shape.
HRESULT DicomImage::Render(const ComPtr<Bitmap>& frame, IPresentationState* state, uint32_t flags,
                           ComPtr<Bitmap>* out) {
  // Colour frames pass through unchanged, whatever the flags ask for.
  if (g_.samples != 1) {
    *out = frame;
    return S_OK;
  }
  ComPtr<Bitmap> display;
  if (HRESULT hr = CreateBitmap(g_.width, g_.height, PixelFormatGray8, frame->GetResolutionX(),
                                frame->GetResolutionY(), &display);
      FAILED(hr))
    return hr;
  double slope = 1, intercept = 0;
  // Slope 1 and intercept 0 stay in force when the flag is off or the attributes are absent.
  if (flags & RenderRescale) {
    if (Element* e = dataset_->Find(Tags::RescaleSlope); e && e->GetCount()) e->GetDouble(0, &slope);
    if (Element* e = dataset_->Find(Tags::RescaleIntercept); e && e->GetCount()) e->GetDouble(0, &intercept);
  }
  double center = 0, width = 0;
  // Only S_OK counts as a window; any other result, success codes included, leaves the whole
  // stored range spread over the display range.
  bool window = (flags & RenderWindow) && state->GetWindow(&center, &width) == S_OK;
  bool inverse = (flags & RenderPresentationLut) && state->IsInverse() == S_OK;
  // The two inversions cancel out: a MONOCHROME1 image under an inverse presentation LUT is shown
  // uninverted when both flags are set.
  if ((flags & RenderPhotometric) && g_.monochrome1) inverse = !inverse;
  // The range of stored values follows from Bits Stored: with 12 bits there are 4096 levels,
  // running from 0 to 4095 unsigned or from -2048 to 2047 signed.
  const uint32_t levels = 1u << g_.bitsStored;
  const double low = g_.signedPixels ? -double(levels / 2) : 0.0;
  const double high = low + levels - 1;
  // Each possible stored value is mapped once, which leaves one table lookup per pixel. The table
  // has at most 65536 entries.
  std::vector<uint8_t> lut(levels);
  for (uint32_t i = 0; i < levels; ++i) {
    // The index is the raw bit pattern, so for signed pixels the upper half stands for negatives:
    // with 12 bits, 4095 is -1 and 2048 is -2048.
    double v = (g_.signedPixels && i >= levels / 2) ? double(i) - levels : double(i);
    double m = v * slope + intercept;
    double y;
    if (window) {
      // The linear window function of the DICOM standard. Center 2048 and width 4096 give lo 0 and
      // hi 4095, so 0 maps to 0, 2048 to about 0.5001 (grey 128) and 4095 to 1. With width 1, lo
      // equals hi and one of the first two branches always applies, so the division by zero is not
      // reached.
      double lo = center - 0.5 - (width - 1) / 2, hi = center - 0.5 + (width - 1) / 2;
      y = m <= lo ? 0.0 : m > hi ? 1.0 : ((m - (center - 0.5)) / (width - 1) + 0.5);
    } else {
      double a = low * slope + intercept, b = high * slope + intercept;
      // A slope of 0 makes both ends equal; the frame then becomes uniform instead of dividing by
      // zero.
      y = a == b ? 0.0 : (m - a) / (b - a);
    }
    y = std::clamp(y, 0.0, 1.0);
    auto value = static_cast<uint8_t>(std::lround(y * 255));
    lut[i] = inverse ? static_cast<uint8_t>(255 - value) : value;
  }
  const size_t n = size_t{g_.width} * g_.height;
  // levels is a power of two, so the mask keeps each index inside the table. It also removes the
  // repeated sign bits of signed samples: 0xF800 with 12 bits stored becomes 0x800, the entry for
  // -2048.
  const uint32_t mask = levels - 1;
  uint8_t* d = display->Pixels().data();
  const uint8_t* s = frame->Pixels().data();
  if (g_.bitsAllocated == 8) {
    for (size_t i = 0; i < n; ++i) d[i] = lut[s[i] & mask];
  } else {
    const auto* s16 = reinterpret_cast<const uint16_t*>(s);
    for (size_t i = 0; i < n; ++i) d[i] = lut[s16[i] & mask];
  }
  *out = std::move(display);
  return S_OK;
}

HRESULT DicomImage::GetFrame(uint32_t index, IPresentationState* state, uint32_t flags, IBitmap** bitmap) {
  if (!bitmap) return Fail(E_POINTER);
  *bitmap = nullptr;
  ComPtr<Bitmap> frame;
  if (HRESULT hr = DecodeFrame(index, &frame); FAILED(hr)) return hr;
  // Without a state or flags the caller gets the stored values in the image's own format; with
  // both, a grey image comes back as 8-bit grey.
  if (state && flags) {
    ComPtr<Bitmap> rendered;
    if (HRESULT hr = Render(frame, state, flags, &rendered); FAILED(hr)) return hr;
    frame = rendered;
  }
  frame.CopyTo(bitmap);
  return S_OK;
}

HRESULT DicomImage::Resize(uint32_t width, uint32_t height) {
  // Has to be decided before g_ takes the new size. When width and height trade places the image
  // counts as turned by 90 degrees, and its row and column spacings are swapped too: a 300 x 200
  // image replaced by a 200 x 300 one.
  bool turned = width == g_.height && height == g_.width && width != height;
  if (HRESULT hr = dataset_->WriteInteger(Tags::Rows, height); FAILED(hr)) return hr;
  if (HRESULT hr = dataset_->WriteInteger(Tags::Columns, width); FAILED(hr)) return hr;
  if (turned) {
    for (uint32_t tag : {Tags::PixelSpacing, Tags::ImagerPixelSpacing}) {
      Element* e = dataset_->Find(tag);
      if (e && e->Kind() == ValueKindReal && e->reals.size() == 2) std::swap(e->reals[0], e->reals[1]);
    }
  }
  g_.width = width;
  g_.height = height;
  return S_OK;
}

HRESULT DicomImage::UpdateBitsStored(uint32_t bits) {
  if (HRESULT hr = dataset_->WriteInteger(Tags::BitsStored, bits); FAILED(hr)) return hr;
  // High Bit is kept one below Bits Stored, so the value sits in the low bits of each sample.
  if (HRESULT hr = dataset_->WriteInteger(Tags::HighBit, bits - 1); FAILED(hr)) return hr;
  g_.bitsStored = bits;
  return S_OK;
}

HRESULT DicomImage::SetFrame(uint32_t index, IBitmap* bitmap) {
  if (!bitmap) return Fail(E_POINTER);
  // Taken before Resize, because the count of native frames depends on the frame size.
  const uint32_t count = GetFrameCount();
  // index equal to count appends a frame; a larger one would leave a gap.
  if (index > count) return Fail(E_INVALIDARG, "Frame %u cannot follow the image's %u frames.", index, count);
  uint32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
  bool resize = width != g_.width || height != g_.height;
  // All frames share one size, so it may change only while no other frame exists.
  if (resize && !(index == 0 && count <= 1))
    return Fail(E_INVALIDARG, "A frame of %u x %u does not fit an image of %u x %u.", width, height,
                g_.width, g_.height);
  try {
    // A bitmap already in the image's format is read where it lies.
    ComPtr<Bitmap> converted;
    const uint8_t* data = nullptr;
    if (bitmap->GetFormat() == g_.format) {
      data = static_cast<const uint8_t*>(bitmap->GetPixels());
      if (!data) return Fail(E_POINTER);
    } else {
      if (HRESULT hr = ConvertBitmap(bitmap, g_.format, &converted); FAILED(hr)) return hr;
      data = converted->Pixels().data();
    }
    if (resize)
      if (HRESULT hr = Resize(width, height); FAILED(hr)) return hr;
    const size_t samples = size_t{width} * height * g_.samples;
    uint32_t bits = 8;
    if (g_.bitsAllocated == 16) {
      int significant = SignificantBits(reinterpret_cast<const uint16_t*>(data), samples);
      // The depth follows the data: a largest sample of 0x0FFF gives 12 bits. Lossless JPEG needs
      // a precision of at least 2, hence the lower limit; an all-zero frame tells nothing and gets
      // the full 16.
      bits = significant ? static_cast<uint32_t>(std::max(significant, 2)) : 16;
      // Bits Stored covers all frames, so with others present it may grow but not shrink: a 10-bit
      // frame added to a 12-bit image leaves it at 12. A sole frame being replaced may lower it.
      if (count > 1 || (count == 1 && index == 1)) bits = std::max(bits, g_.bitsStored);
    }
    const bool planarBefore = g_.planar;
    if (pixels_->encapsulated) {
      std::string syntax = dataset_->Text(Tags::TransferSyntax);
      std::vector<uint8_t> encoded;
      HRESULT hr;
      if (syntax == Syntax::Rle) {
        hr = Rle::Encode(data, Rle::FrameInfo{width, height, g_.samples, g_.bitsAllocated / 8}, &encoded);
      } else if (IsJpegLosslessSyntax(syntax)) {
        Jpeg::FrameInfo info{width, height, g_.samples, bits};
        hr = g_.bitsAllocated == 8 ? Jpeg::EncodeLossless(data, info, &encoded)
                                   : Jpeg::EncodeLossless(reinterpret_cast<const uint16_t*>(data), info, &encoded);
      } else {
        return Fail(E_NOTIMPL, "Frames under the transfer syntax %s cannot be encoded.", syntax.c_str());
      }
      if (FAILED(hr)) return hr;
      // The old fragment has the old size; once it is gone, index 0 equals the fragment count and
      // the new frame is appended.
      if (resize) pixels_->fragments.clear();
      if (index == pixels_->fragments.size()) pixels_->fragments.push_back(std::move(encoded));
      else pixels_->fragments[index] = std::move(encoded);
    } else {
      if (planarBefore && count > 0 && !(index == 0 && count == 1))
        return Fail(E_NOTIMPL, "Frames of planar colour images cannot be replaced.");
      // The incoming samples are interleaved, so the image stops being planar. The check above has
      // made sure that no other frame is left in the old layout.
      if (planarBefore) {
        dataset_->WriteInteger(Tags::PlanarConfiguration, 0);
        g_.planar = false;
      }
      const size_t frameBytes = g_.FrameBytes();
      // Whole frames only: a pad byte read from a file goes.
      pixels_->bytes.resize(resize ? 0 : size_t{count} * frameBytes);
      // True when a frame is appended, and after a resize, which has emptied the data; otherwise
      // the frame is overwritten in place.
      if (size_t{index} * frameBytes == pixels_->bytes.size())
        pixels_->bytes.insert(pixels_->bytes.end(), data, data + frameBytes);
      else std::memcpy(pixels_->bytes.data() + index * frameBytes, data, frameBytes);
    }
    if (g_.bitsAllocated == 16 && bits != g_.bitsStored) UpdateBitsStored(bits);
    const uint32_t frames = resize ? 1 : std::max(count, index + 1);
    // A single frame is expressed by leaving the attribute out, which the readers here take as
    // one.
    if (frames > 1) dataset_->WriteInteger(Tags::NumberOfFrames, frames);
    else dataset_->Remove(Tags::NumberOfFrames);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

}  // namespace

HRESULT OpenImage(Dataset* dataset, IImage** image) {
  Element* pixels = dataset->Find(Tags::PixelData);
  if (!pixels) {
    // S_FALSE is a success code, so callers have to compare with S_OK before they use the image,
    // which is not set here.
    Fail(E_FAIL, "The dataset has no pixel data.");
    return S_FALSE;
  }
  Geometry g;
  if (HRESULT hr = ReadGeometry(*dataset, &g); FAILED(hr)) return hr;
  // Encapsulated data is kept in fragments, so the kind of its value does not matter.
  if (!pixels->encapsulated && pixels->Kind() != ValueKindBinary) return NoImage("pixel data of a wrong VR");
  if (!pixels->encapsulated)
    if (HRESULT hr = CheckNativeFrames(*dataset, *pixels, g); FAILED(hr)) return hr;
  try {
    MakeObject<DicomImage>(ComPtr<Dataset>(dataset), ComPtr<Element>(pixels), g).CopyTo(image);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

HRESULT NewImage(Dataset* dataset, uint32_t width, uint32_t height, uint32_t format, double resolutionX,
                 double resolutionY, IImage** image) {
  std::string syntax = dataset->Text(Tags::TransferSyntax);
  // The fallback serves only the choices made here; it is not written to the dataset.
  if (syntax.empty()) syntax = Syntax::ExplicitLittle;
  bool encapsulated = IsEncapsulatedSyntax(syntax);
  if (!IsSupportedSyntax(syntax))
    return Fail(E_INVALIDARG, "Images cannot be stored under the transfer syntax %s.", syntax.c_str());
  if (width < 1 || width > 65535 || height < 1 || height > 65535)
    return Fail(E_INVALIDARG, "An image of %u x %u pixels cannot be stored.", width, height);
  uint32_t samples, bits;
  switch (format) {
    case PixelFormatGray8: samples = 1; bits = 8; break;
    case PixelFormatGray16: samples = 1; bits = 16; break;
    case PixelFormatRgb24:
    // Blue-first bitmaps are accepted too, but the image is stored as RGB; SetFrame converts each
    // bitmap whose format differs.
    case PixelFormatBgr24: samples = 3; bits = 8; break;
    default: return Fail(E_INVALIDARG, "Images of the pixel format 0x%X cannot be stored.", format);
  }
  if (!std::isfinite(resolutionX) || !std::isfinite(resolutionY))
    return Fail(E_INVALIDARG, "Bad image resolution.");
  try {
    // Bits Stored starts at the full depth, and SetFrame lowers it to what the first 16-bit frame
    // uses.
    struct { uint32_t tag; int64_t value; } numbers[] = {
        {Tags::SamplesPerPixel, samples}, {Tags::Rows, height}, {Tags::Columns, width},
        {Tags::BitsAllocated, bits}, {Tags::BitsStored, bits}, {Tags::HighBit, bits - 1},
        {Tags::PixelRepresentation, 0},
    };
    for (auto& n : numbers)
      if (HRESULT hr = dataset->WriteInteger(n.tag, n.value); FAILED(hr)) return hr;
    if (HRESULT hr = dataset->WriteText(Tags::Photometric, samples == 1 ? "MONOCHROME2" : "RGB"); FAILED(hr))
      return hr;
    if (samples == 3) dataset->WriteInteger(Tags::PlanarConfiguration, 0);
    else dataset->Remove(Tags::PlanarConfiguration);
    // A number left from an earlier image would make OpenImage refuse the empty pixel data.
    dataset->Remove(Tags::NumberOfFrames);
    if (resolutionX > 0 && resolutionY > 0) {
      // The vertical resolution comes first: 254 by 127 dots per inch is written as 0.2, 0.1.
      std::vector<double> spacing = {25.4 / resolutionY, 25.4 / resolutionX};  // row, column
      dataset->WriteReals(Tags::PixelSpacing, spacing);
      dataset->WriteReals(Tags::ImagerPixelSpacing, spacing);
    }
    // Encapsulated and 8-bit data are bytes, OB; native 16-bit data is words, OW.
    ComPtr<Element> pixels = MakeObject<Element>(Tags::PixelData, encapsulated || bits == 8 ? VR_OB : VR_OW);
    pixels->encapsulated = encapsulated;
    dataset->Put(pixels);
    // Opening reads the geometry back from the attributes just written, so the same checks, the 1
    // GiB frame limit among them, apply to new images.
    return OpenImage(dataset, image);
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
}

}  // namespace Kx::Dicom
