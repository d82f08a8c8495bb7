/*
 * Converts pictures both ways between Kx::Bitmap and CKIPImage, and works out how many bits the
 * samples of a DICOM image use. Outbound, an 8-bit grey picture stays grey and other depths become
 * 24-bit colour, with the row order reversed. Inbound, KxBitmapToImageHolder brings a bitmap to
 * one of three working formats and fills m_image8 or m_image16 of a holder; the two creating
 * functions at the end are thin layers over it. Failures come back as an empty bitmap, false or
 * null.
 */
#include "dicom/KxBitmapImages.h"

#include <cstring>
#include <memory>

#include "imaging/ColorTables.h"
#include "imaging/ImageConversions.h"
#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"
#include "imaging/KIPImageHolder.h"
#include "support/Translator.h"

namespace {

constexpr uint32_t kGray8 = 0x11008, kGray16 = 0x11010, kBgr24 = 0x33008, kRgb24 = 0x133008;

// The mask keeps one hex digit above the low 16 bits, so 0x11008 and 0x11010 give 1, while 0x33008
// and 0x133008 both give 3.
bool IsGrayModel(uint32_t format) { return ((format >> 16) & 0xF) == 1; }

// Every sample is its palette entry, so a grey ramp that is not the identity
// keeps the grey levels the image shows.
void CopyGrayRowThroughPalette(const BYTE* source, BYTE* target, UINT width, const RGBQUAD* palette, UINT count) {
  for (UINT x = 0; x < width; ++x) {
    BYTE v = source[x];
    // With an inverted 256-entry ramp, sample 0 becomes 255; a sample past the end of a short
    // palette is kept, since it has no entry to read.
    target[x] = v < count ? palette[v].rgbRed : v;
  }
}

bool IsIdentityRamp(const RGBQUAD* palette, UINT count) {
  for (UINT i = 0; i < count; ++i)
    if (palette[i].rgbRed != i) return false;
  return true;
}

// The bits a format fixes; 0 when they are counted from the values.
uint32_t BitsOfFormat(uint32_t format) {
  if (format == kGray8) return 8;
  if (format == 0x11120 || format == 0x11140) return 16;
  if (((format >> 16) & 0xF) == 3) return PixelFormatBitsPerPixel(format);
  return 0;
}

// The bits the highest value of a grey 16-bit frame needs; 16 when the frame
// cannot be read or holds only zeros.
uint32_t BitsOfGrayValues(const Kx::Bitmap& frame) {
  if (frame.IsEmpty()) return 16;
  const auto* samples = static_cast<const uint16_t*>(frame.GetPixels());
  // Widened before multiplying, so that large dimensions cannot wrap round and pass the size check
  // below.
  uint64_t count = uint64_t{frame.GetWidth()} * frame.GetHeight();
  if (!samples || frame.GetFormat() != kGray16 || frame.GetByteSize() < count * 2) return 16;
  uint32_t all = 0;
  // The OR of the samples has the same top bit as their maximum: 0x0123 and 0x0800 give 0x0923,
  // which has 20 leading zeros in 32 bits, so the answer is 12.
  for (uint64_t i = 0; i < count; ++i) all |= samples[i];
  // __builtin_clz is undefined for 0, so an all-zero frame has to leave here.
  if (all == 0) return 16;
  return 32 - static_cast<uint32_t>(__builtin_clz(all));
}

}  // namespace

uint32_t GetImageBitsStored(const Kx::Dicom::Image& image) {
  if (image.IsEmpty()) return 0;
  const uint32_t bits = BitsOfFormat(image.GetFormat());
  return bits ? bits : BitsOfGrayValues(image.GetFrame(0));
}

uint32_t GetImageBitsStored(const Kx::Dicom::Image& image, const Kx::Bitmap& frame0) {
  if (image.IsEmpty()) return 0;
  const uint32_t bits = BitsOfFormat(image.GetFormat());
  return bits ? bits : BitsOfGrayValues(frame0);
}

Kx::Bitmap CreateKxBitmapFromImage(const CKIPImage* image) {
  if (!image || !image->IsValid()) return Kx::Bitmap();
  std::unique_ptr<CKIPImage> converted;
  const CKIPImage* source = image;
  uint32_t format = kBgr24;
  bool gray = image->GetBitsPerPixel() == 8 && image->IsGrayPalette();
  if (gray) {
    format = kGray8;
  } else if (image->GetBitsPerPixel() != 24) {
    converted.reset(ConvertTo24Bit(image, nullptr));
    if (!converted) return Kx::Bitmap();
    source = converted.get();
  }
  Kx::Bitmap bitmap(source->GetWidth(), source->GetHeight(), format, source->GetXResolution(),
                    source->GetYResolution());
  if (bitmap.IsEmpty()) {
    SetLastErrorText(0, "Unable to create bitmap. %s", static_cast<const char*>(GetKxErrorText()));
    return Kx::Bitmap();
  }
  auto* pixels = static_cast<BYTE*>(bitmap.GetPixels());
  const UINT height = bitmap.GetHeight();
  const size_t rowBytes = size_t{PixelFormatBitsPerPixel(format)} * bitmap.GetWidth() / 8;
  // The copy below is laid out by the source's dimensions, so a bitmap of another size must not
  // reach it.
  if (!pixels || bitmap.GetWidth() != source->GetWidth() || height != source->GetHeight()) return Kx::Bitmap();
  const bool throughPalette = gray && !IsIdentityRamp(source->GetPalette(), source->GetPaletteCount());
  for (UINT k = 0; k < height; ++k) {
    const BYTE* from = source->GetBits() + size_t{k} * source->GetStride();
    // Source row k lands in bitmap row height - 1 - k: of 3 rows, row 0 goes to row 2. Bitmap rows
    // are taken as packed, while the source's stride steps over any padding of its own.
    BYTE* to = pixels + size_t{height - 1 - k} * rowBytes;
    if (throughPalette) CopyGrayRowThroughPalette(from, to, source->GetWidth(), source->GetPalette(), source->GetPaletteCount());
    else std::memcpy(to, from, rowBytes);
  }
  // The rows were copied in the kBgr24 layout, so the change of channel order is left to Convert.
  if (format == kBgr24) return bitmap.Convert(kRgb24);
  return bitmap;
}

bool KxBitmapToImageHolder(const Kx::Bitmap& bitmap, CKIPImageHolder* holder) {
  if (bitmap.IsEmpty() || !holder) return false;
  uint32_t format = bitmap.GetFormat();
  Kx::Bitmap work = bitmap;
  // Grey above 8 bits goes to 16 so that its levels are not cut to 256; what is not grey goes to
  // kBgr24.
  if (IsGrayModel(format)) {
    if (PixelFormatBitsPerPixel(format) <= 8) {
      if (format != kGray8) work = bitmap.Convert(kGray8);
    } else {
      work = bitmap.Convert(kGray16);
    }
  } else if (format != kBgr24) {
    work = bitmap.Convert(kBgr24);
  }
  if (work.IsEmpty()) return false;
  const uint32_t workFormat = work.GetFormat();
  const UINT width = work.GetWidth(), height = work.GetHeight();
  const auto* pixels = static_cast<const BYTE*>(work.GetPixels());
  if (!pixels || width == 0 || height == 0) return false;
  const auto xdpi = static_cast<UINT>(work.GetResolutionX() > 0 ? work.GetResolutionX() : 0);
  const auto ydpi = static_cast<UINT>(work.GetResolutionY() > 0 ? work.GetResolutionY() : 0);

  if (workFormat == kGray8 || workFormat == kBgr24) {
    UINT bpp = workFormat == kGray8 ? 8 : 24;
    auto image = std::make_unique<CKIPImage>();
    if (!image->CreateSized(width, height, bpp)) return false;
    // A grey bitmap's samples are its levels: without a ramp the image
    // could be neither cloned nor shown.
    if (bpp == 8) image->SetPalette(256, NewGrayRampPalette());
    // The resolution travels with the pixels: the spacing of the image depends on it.
    if (xdpi && ydpi) image->SetResolution(xdpi, ydpi);
    const size_t rowBytes = size_t{width} * bpp / 8;
    for (UINT i = 0; i < height; ++i)
      std::memcpy(image->GetBits() + size_t{i} * image->GetStride(), pixels + i * rowBytes, rowBytes);
    // The holder is emptied only once the new image is complete, so a false result leaves its
    // previous contents in place.
    holder->Clear();
    holder->m_image8 = std::move(image);
    return true;
  }
  if (workFormat == kGray16) {
    auto image = std::make_unique<CKIPImage16Bit>();
    if (!image->Create(width, height, width, 16, xdpi, ydpi)) return false;
    uint32_t bytes = work.GetByteSize();
    // One block copy serves the whole image, so the bitmap must be exactly packed: 512 x 512 needs
    // 524288 bytes.
    if (bytes != uint64_t{width} * height * 2) return false;
    std::memcpy(image->GetBuffer(), pixels, bytes);
    holder->Clear();
    holder->m_image16 = std::move(image);
    return true;
  }
  return false;
}

CKIPImage* CreateImageFromKxBitmap(const Kx::Bitmap& bitmap) {
  CKIPImageHolder holder;
  if (!KxBitmapToImageHolder(bitmap, &holder)) return nullptr;
  return holder.Create8BitImage();
}

CKIPImageHolder* CreateImageHolderFromKxBitmap(const Kx::Bitmap& bitmap) {
  auto holder = std::make_unique<CKIPImageHolder>();
  if (!KxBitmapToImageHolder(bitmap, holder.get())) return nullptr;
  return holder.release();
}
