/*
 * Holds images handed out by readers to what they claim about themselves. CheckImage and
 * CheckImage16 stop at the first broken claim and return its text, while CheckPackedDib gathers
 * the text in one variable so that the block is unlocked on the way out. In each of them the sizes
 * are compared first and TouchBytes comes last, because it reads as far as it is told.
 */
#include "ImageChecks.h"

#include <cstdint>

#include "imaging/KIPImage.h"
#include "imaging/KIPImage16Bit.h"

namespace fuzz {

namespace {

// Reads every byte, so that a buffer shorter than it claims faults here.
void TouchBytes(const BYTE* bytes, size_t count) {
  // Volatile keeps the compiler from dropping a loop whose result nobody uses.
  volatile BYTE sum = 0;
  for (size_t i = 0; i < count; ++i) sum ^= bytes[i];
  (void)sum;
}

}  // namespace

std::string CheckImage(const CKIPImage& image) {
  if (!image.IsValid()) return "the image handed out is not valid";
  const UINT bits = image.GetBitsPerPixel();
  if (bits != 1 && bits != 8 && bits != 24) return "the image has " + std::to_string(bits) + " bits per pixel";
  if (!image.GetWidth() || !image.GetHeight() || !image.GetBits()) return "the image has no pixels";
  // Rounded up to whole bytes: 13 pixels at 1 bit need (13 + 7) / 8 = 2 bytes. The 64-bit product
  // cannot wrap for a huge width.
  const uint64_t rowBytes = (uint64_t{image.GetWidth()} * bits + 7) / 8;
  if (image.GetStride() < rowBytes || uint64_t{image.GetStride()} * image.GetHeight() > image.GetImageSize())
    return "the image's rows do not fit its buffer";
  // At most 2 entries for 1 bit and 256 for 8 bits; a palette on a 24-bit image has no limit here.
  if (bits <= 8 && image.GetPaletteCount() > (1u << bits)) return "the image's palette is larger than its depth";
  TouchBytes(image.GetBits(), image.GetImageSize());
  if (image.GetPaletteCount()) {
    if (!image.GetPalette()) return "the image counts palette entries it does not have";
    TouchBytes(reinterpret_cast<const BYTE*>(image.GetPalette()), image.GetPaletteCount() * sizeof(RGBQUAD));
  }
  return {};
}

std::string CheckImage16(const CKIPImage16Bit& image) {
  if (!image.IsValid()) return "the 16-bit image handed out is not valid";
  if (!image.GetWidth() || !image.GetHeight() || !image.GetBuffer()) return "the 16-bit image has no samples";
  if (image.GetStride() < image.GetWidth()) return "the 16-bit image's stride is below its width";
  // The stride counts samples, not bytes, hence the factor of sizeof(uint16_t).
  TouchBytes(reinterpret_cast<const BYTE*>(image.GetBuffer()),
             size_t{image.GetStride()} * image.GetHeight() * sizeof(uint16_t));
  return {};
}

// The handle stays the caller's: it is locked and unlocked here but not freed.
std::string CheckPackedDib(HGLOBAL dib) {
  const SIZE_T size = GlobalSize(dib);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  if (!header) return "the packed DIB cannot be locked";
  std::string problem;
  if (size < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER)) {
    problem = "the packed DIB is shorter than its header";
  } else {
    // Either sign is legal for a height (negative means top-down), so magnitudes are compared.
    // Widening before the negation matters for -2147483648, which has no positive 32-bit
    // counterpart.
    const uint64_t width = header->biWidth < 0 ? -int64_t{header->biWidth} : header->biWidth;
    const uint64_t height = header->biHeight < 0 ? -int64_t{header->biHeight} : header->biHeight;
    // Up to 8 bits, a biClrUsed of 0 stands for the full table, so 4 bits mean 16 entries; above 8
    // bits, 0 means no table.
    const uint64_t colours = header->biBitCount <= 8 ? (header->biClrUsed ? header->biClrUsed : 1u << header->biBitCount)
                                                     : header->biClrUsed;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so
    // 16 bytes.
    const uint64_t stride = (width * header->biBitCount + 31) / 32 * 4;
    const uint64_t needed = header->biSize + 4 * colours + stride * height;
    if (!width || !height) problem = "the packed DIB has no pixels";
    else if (needed > size) problem = "the packed DIB's rows run past its block";
    else TouchBytes(reinterpret_cast<const BYTE*>(header), static_cast<size_t>(needed));
  }
  GlobalUnlock(dib);
  return problem;
}

}  // namespace fuzz
