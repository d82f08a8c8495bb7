/*
 * Holds an image of 1, 8 or 24 bits per pixel in a GDI DIB section, so that code can write the
 * rows directly and GDI can draw the same memory. The Create functions meet in CreateSection,
 * which checks depth and size, sets the layout fields and calls MakeSection for the bitmap. The
 * palette exists twice: in m_palette, which the lookups read, and in the bitmap's own colour
 * table, which blits use; SetPalette updates both. Many failures leave their reason in the
 * last-error text. Drawing either selects the bitmap into a temporary DC or passes the bits with a
 * freshly built header.
 */
#include "imaging/KIPImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/ModuleState.h"
#include "support/Translator.h"

namespace {

// Largest positive signed 32-bit value, so an accepted size fits both UINT and the signed types of
// GDI.
constexpr UINT kMaxImageBytes = 0x7FFFFFFF;

UINT StandardTableEntries(UINT bitsPerPixel) {
  return bitsPerPixel == 1 ? 2 : bitsPerPixel == 8 ? 256 : 0;
}

// An inch is 2.54 cm. 300 dpi gives 11811 pixels per metre, and PelsPerMeterToDpi turns that back
// into 300; the added 0.5 rounds in both directions.
UINT DpiToPelsPerMeter(UINT dpi) {
  return static_cast<UINT>(static_cast<double>(dpi) / 2.54 * 100.0 + 0.5);
}

UINT PelsPerMeterToDpi(UINT ppm) {
  return static_cast<UINT>(static_cast<double>(ppm) / 100.0 * 2.54 + 0.5);
}

// Packs as 0x00RRGGBB, the reverse of COLORREF, which has red in the low byte.
UINT RgbValueOf(const RGBQUAD& q) {
  return (static_cast<UINT>(q.rgbRed) << 16) | (static_cast<UINT>(q.rgbGreen) << 8) | q.rgbBlue;
}

// A memory DC with a bitmap selected for the scope.
class SelectedBitmapDC {
public:
  // GDI allows a bitmap in only one DC at a time, so keep the scope of this object short.
  SelectedBitmapDC(HDC compatibleWith, HBITMAP bitmap) : m_dc(CreateCompatibleDC(compatibleWith)) {
    if (m_dc) m_old = SelectObject(m_dc, bitmap);
  }
  ~SelectedBitmapDC() {
    if (!m_dc) return;
    // The old bitmap goes back in before the DC is deleted, which leaves ours free to be selected
    // again or deleted.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
  }
  SelectedBitmapDC(const SelectedBitmapDC&) = delete;
  SelectedBitmapDC& operator=(const SelectedBitmapDC&) = delete;
  HDC Get() const { return m_dc; }

private:
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
};

}  // namespace

// Entries start zeroed. Null means either a count of 0 or no memory.
PaletteArray AllocatePalette(UINT count) {
  if (count == 0) return nullptr;
  return PaletteArray(new (std::nothrow) RGBQUAD[count]());
}

// Bytes per row, rounded up to a multiple of 4 as DIBs require: 10 pixels take 30 -> 32 bytes at
// 24 bits and 2 -> 4 bytes at 1 bit. The sum runs in 64 bits so a huge width cannot wrap; 0 means
// too large or no width.
UINT ImageStride(UINT width, UINT bitsPerPixel) {
  const uint64_t bytes =
      bitsPerPixel == 1 ? (uint64_t{width} + 7) / 8 : uint64_t{width} * (bitsPerPixel / 8);
  const uint64_t stride = (bytes + 3) & ~uint64_t{3};
  return stride > kMaxImageBytes ? 0 : static_cast<UINT>(stride);
}

CKIPImage::CKIPImage() = default;

CKIPImage::~CKIPImage() { DeleteSection(); }

void CKIPImage::Destroy() {
  m_palette.reset();
  DeleteSection();
  m_extra.Clear();
  m_name.Empty();
  ClearFields();
}

// Resets numbers only; the bitmap must be released by DeleteSection. The depth returns to 24, and
// m_drawFlipped keeps its value.
void CKIPImage::ClearFields() {
  m_sourceFormat = 0;
  m_sourceFileSize = 0;
  m_width = 0;
  m_height = 0;
  m_xResolution = 0;
  m_yResolution = 0;
  m_paletteCount = 0;
  m_bitsPerPixel = 24;
  m_rowPadding = 0;
  m_stride = 0;
  m_imageSize = 0;
}

// Deleting the bitmap also frees the memory behind m_bits, so both are nulled together and row
// pointers taken earlier become invalid.
void CKIPImage::DeleteSection() {
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_bits = nullptr;
}

CString CKIPImage::GetLastErrorText() const { return ::GetLastErrorText(); }

bool CKIPImage::IsValid() const { return m_bits != nullptr && m_bitmap != nullptr; }

// Size of palette and pixels without a header. An 8-bit image of 10 x 10 with 256 colours gives 12
// * 10 + 4 * 256 = 1144.
UINT CKIPImage::GetDIBSize() const { return m_imageSize + 4 * m_paletteCount; }

// The caller owns the result. Of the extra data only the two words are copied, not the text or the
// buffer.
CKIPImage* CKIPImage::Clone(bool copyPixels) const {
  std::unique_ptr<CKIPImage> clone(new (std::nothrow) CKIPImage);
  if (!clone) return nullptr;
  // A palette image without palette has no clone (nor any operation result).
  if (m_bitsPerPixel != 24) {
    PaletteArray palette = DuplicatePalette();
    if (!palette) return nullptr;
    // The palette is set before CreateLike, so the new section gets the right colour table and the
    // white fill finds its index.
    clone->SetPalette(m_paletteCount, std::move(palette));
  }
  if (!clone->CreateLike(this)) return nullptr;
  if (copyPixels && m_bits) std::memcpy(clone->m_bits, m_bits, m_imageSize);
  clone->m_sourceFormat = m_sourceFormat;
  clone->m_drawFlipped = m_drawFlipped;
  clone->m_extra.word1 = m_extra.word1;
  clone->m_extra.word2 = m_extra.word2;
  return clone.release();
}

// Sets the palette before the section for the same reason as Clone. Since that comes first, a
// failure in CreateLike can leave this image with the new palette. The extra data is not copied.
bool CKIPImage::CopyFrom(const CKIPImage* src) {
  if (!src) return false;
  if (src->m_bitsPerPixel != 24 && src->m_palette && src->m_paletteCount) {
    PaletteArray palette = src->DuplicatePalette();
    if (!palette) return false;
    SetPalette(src->m_paletteCount, std::move(palette));
  }
  if (!CreateLike(src)) return false;
  if (src->m_bits) std::memcpy(m_bits, src->m_bits, std::min(m_imageSize, src->m_imageSize));
  m_sourceFormat = src->m_sourceFormat;
  m_drawFlipped = src->m_drawFlipped;
  return true;
}

// Takes over bitmap, palette and extra data without copying pixels. Destroy runs first, so src
// must be a different image; a null src just empties this one. With deleteSrc, src must have been
// made with new.
void CKIPImage::MoveFrom(CKIPImage* src, bool deleteSrc) {
  Destroy();
  if (!src) return;
  m_sourceFormat = src->m_sourceFormat;
  m_name = src->m_name;
  m_sourceFileSize = src->m_sourceFileSize;
  m_drawFlipped = src->m_drawFlipped;
  m_width = src->m_width;
  m_height = src->m_height;
  m_xResolution = src->m_xResolution;
  m_yResolution = src->m_yResolution;
  m_bitsPerPixel = src->m_bitsPerPixel;
  m_paletteCount = src->m_paletteCount;
  m_palette = std::move(src->m_palette);
  m_rowPadding = src->m_rowPadding;
  m_stride = src->m_stride;
  m_imageSize = src->m_imageSize;
  m_bitmap = src->m_bitmap;
  m_bits = src->m_bits;
  m_extra.TakeFrom(src->m_extra);
  // Both handles are cleared so that only this object deletes the bitmap. src keeps its size
  // fields but is no longer valid.
  src->m_bitmap = nullptr;
  src->m_bits = nullptr;
  if (deleteSrc) delete src;
}

void CKIPImage::MoveExtraDataFrom(CKIPImage* src) {
  if (!src) return;
  m_extra.TakeFrom(src->m_extra);
}

bool CKIPImage::CopyPixelsFrom(const CKIPImage* src) {
  if (!src || !IsValid() || !src->IsValid()) return false;
  // Only the byte totals must agree, not the shape: an 8-bit image of 100 x 50 accepts one of 200
  // x 25, both 5000 bytes. The palette is not copied.
  if (uint64_t{m_stride} * m_height != uint64_t{src->m_stride} * src->m_height) return false;
  std::memcpy(m_bits, src->m_bits, m_imageSize);
  return true;
}

bool CKIPImage::CreateFromDescriptor(ImageDescriptor descriptor) {
  // The descriptor came by value, so ending its name here does not change the caller's copy.
  descriptor.name[sizeof descriptor.name - 1] = '\0';
  return Create(descriptor.name, descriptor.width, descriptor.height, descriptor.xResolution,
                descriptor.yResolution, descriptor.bitsPerPixel);
}

bool CKIPImage::CreateLike(const CKIPImage* other) {
  if (!other) return false;
  return Create(other->m_name, other->m_width, other->m_height, other->m_xResolution,
                other->m_yResolution, other->m_bitsPerPixel);
}

bool CKIPImage::CreateSized(UINT width, UINT height, UINT bitsPerPixel) {
  return Create("", width, height, 1, 1, bitsPerPixel);
}

bool CKIPImage::CreateWithResolution(UINT width, UINT height, UINT xdpi, UINT ydpi, UINT bitsPerPixel) {
  return Create("", width, height, xdpi, ydpi, bitsPerPixel);
}

bool CKIPImage::Create(const char* name, UINT width, UINT height, UINT xdpi, UINT ydpi,
                       UINT bitsPerPixel) {
  if (!CreateSection(name, width, height, xdpi, ydpi, bitsPerPixel)) return false;
  FillWhite();
  return true;
}

// Skips the white fill, so the caller has to write the pixels itself.
bool CKIPImage::CreateForOverwrite(const char* name, UINT width, UINT height, UINT xdpi, UINT ydpi,
                                   UINT bitsPerPixel) {
  return CreateSection(name, width, height, xdpi, ydpi, bitsPerPixel);
}

// A refused depth or size returns before the old bitmap is touched, though the name has changed by
// then. The palette stays, and MakeSection builds the colour table from it, which is why a palette
// may be set beforehand.
bool CKIPImage::CreateSection(const char* name, UINT width, UINT height, UINT xdpi, UINT ydpi,
                              UINT bitsPerPixel) {
  // The name may alias our own (CreateLike of this); copy before storing.
  const CString newName(name);
  m_name = newName;
  if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) {
    SetLastErrorText(0x20000000, "Invalid bits-per-pixel (%lu)", static_cast<unsigned long>(bitsPerPixel));
    return false;
  }
  const UINT stride = ImageStride(width, bitsPerPixel);
  // The product is taken in 64 bits; in 32 bits a large image could wrap to a small size and pass.
  if (width == 0 || height == 0 || stride == 0 || uint64_t{stride} * height > kMaxImageBytes) {
    SetLastErrorText(0x20000001, "Invalid image dimensions (%lux%lu)", static_cast<unsigned long>(width),
                     static_cast<unsigned long>(height));
    return false;
  }
  DeleteSection();
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  // A resolution of 0 is stored as 1.
  m_xResolution = xdpi ? xdpi : 1;
  m_yResolution = ydpi ? ydpi : 1;
  const UINT rowBytes = bitsPerPixel == 1 ? (width + 7) / 8 : width * (bitsPerPixel / 8);
  m_stride = stride;
  // At 24 bits and width 10 a row has 30 bytes of pixels, a stride of 32 and a padding of 2.
  m_rowPadding = stride - rowBytes;
  m_imageSize = stride * height;
  return MakeSection();
}

// At least the full table for the depth: an 8-bit image with a palette of 16 colours still gets
// 256 entries, since its pixels may hold any byte.
UINT CKIPImage::ColorTableEntries() const {
  if (m_bitsPerPixel == 24) return 0;
  return std::max(StandardTableEntries(m_bitsPerPixel), m_palette ? m_paletteCount : 0u);
}

// Entries past the palette get a grey ramp, so an image made before its
// palette is set still draws as grey levels.
void CKIPImage::BuildColorTable(RGBQUAD* table, UINT entries) const {
  const UINT standard = StandardTableEntries(m_bitsPerPixel);
  for (UINT i = 0; i < entries; ++i) {
    // At 8 bits the level equals the index; at 1 bit the two entries are 0 and 255. Entries past
    // the standard count are black.
    const BYTE level = standard > 1 && i < standard ? static_cast<BYTE>(i * 255 / (standard - 1)) : 0;
    table[i] = RGBQUAD{level, level, level, 0};
  }
  if (m_palette) std::memcpy(table, m_palette.get(), sizeof(RGBQUAD) * std::min(entries, m_paletteCount));
}

// A bottom-up header of this image's size, depth and resolution; the table
// size is the caller's.
void CKIPImage::FillInfoHeader(BITMAPINFOHEADER* header) const {
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = static_cast<LONG>(m_width);
  // A positive height is what marks the DIB as bottom-up.
  header->biHeight = static_cast<LONG>(m_height);
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(m_bitsPerPixel);
  header->biCompression = BI_RGB;
  header->biSizeImage = m_imageSize;
  UINT ppmX = 0, ppmY = 0;
  GetPelsPerMeter(&ppmX, &ppmY);
  header->biXPelsPerMeter = static_cast<LONG>(ppmX);
  header->biYPelsPerMeter = static_cast<LONG>(ppmY);
}

bool CKIPImage::MakeSection() {
  DeleteSection();
  const UINT entries = ColorTableEntries();
  // The vector is zeroed, so biClrUsed stays 0, which GDI reads as the full table for the depth.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * entries);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  FillInfoHeader(header);
  BuildColorTable(reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)), entries);
  void* bits = nullptr;
  // A table of colours needs no device context; taking the screen's costs
  // a quarter of a millisecond, as much as the copy of a plate's rows.
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  // GDI may batch its calls, so it is flushed before the bits are accessed directly.
  GdiFlush();
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return false;
  }
  m_bitmap = bitmap;
  m_bits = static_cast<BYTE*>(bits);
  return true;
}

// 0xFF bytes are white at 24 bits, and also without a palette, where index 255 or bit 1 is the top
// of the grey ramp. An 8-bit image with a palette needs the index nearest to white instead. Row
// padding is filled as well.
void CKIPImage::FillWhite() {
  BYTE value = 0xFF;
  if (m_bitsPerPixel == 8 && m_palette) FindNearestPaletteIndex(0x00FFFFFF, &value);
  std::memset(m_bits, value, m_imageSize);
}

// The rectangle may reach outside the image; the part without source pixels keeps the fill from
// Create. dest is recreated first, so it must not be this image.
bool CKIPImage::CopyRect(CKIPImage* dest, int x, int y, int width, int height) const {
  if (!m_bits || !dest || width <= 0 || height <= 0) return false;
  if (!dest->Create(m_name, static_cast<UINT>(width), static_cast<UINT>(height), m_xResolution,
                    m_yResolution, m_bitsPerPixel))
    return false;
  if (m_bitsPerPixel != 24 && m_palette && m_paletteCount) {
    PaletteArray palette = DuplicatePalette();
    if (!palette) return false;
    dest->SetPalette(m_paletteCount, std::move(palette));
  }
  // Clips in 64 bits so that x + width cannot overflow. For x = -5, width 20 and an image 100
  // wide, source columns 0..14 go to columns 5..19 of dest.
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + width, m_width);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + height, m_height);
  for (int64_t sy = y0; sy < y1; ++sy) {
    const UINT dy = static_cast<UINT>(sy - y);
    if (m_bitsPerPixel == 1) {
      // Single bits are moved one by one, because source and destination columns may sit at
      // different places within their bytes.
      for (int64_t sx = x0; sx < x1; ++sx)
        dest->SetBit(static_cast<UINT>(sx - x), dy, GetBit(static_cast<UINT>(sx), static_cast<UINT>(sy)));
    } else if (x1 > x0) {
      const UINT bytesPerPixel = m_bitsPerPixel / 8;
      std::memcpy(dest->GetRow(dy) + (x0 - x) * bytesPerPixel, GetRow(static_cast<UINT>(sy)) + x0 * bytesPerPixel,
                  static_cast<size_t>(x1 - x0) * bytesPerPixel);
    }
  }
  return true;
}

// A bitmap resource has no file header: it starts with the info header, followed by the colour
// table and the pixels.
bool CKIPImage::LoadFromResource(const char* name) {
  HMODULE module = AfxGetResourceHandle();
  HRSRC resource = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_BITMAP));
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
  if (!header) {
    SetLastErrorText(0x20000005, "Unable to load the bitmap from the application resources (error = %lu).",
                     static_cast<unsigned long>(GetLastError()));
    return false;
  }
  const DWORD available = SizeofResource(module, resource);
  UINT colors = header->biClrUsed;
  // A biClrUsed of 0 stands for the full table, 256 entries at 8 bits.
  if (colors == 0 && header->biBitCount < 24) colors = 1u << header->biBitCount;
  // Offset of the pixels from the header: 40 + 4 * 256 = 1064 for a plain 8-bit bitmap.
  const uint64_t tableEnd = uint64_t{header->biSize} + 4ull * colors;
  const UINT width = static_cast<UINT>(header->biWidth), height = static_cast<UINT>(std::abs(header->biHeight));
  // The order matters: Create sets m_imageSize, which the last test compares with the size of the
  // resource before the pixels are copied.
  if (available < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER) || colors > 256 ||
      !Create("", width, height, 1, 1, header->biBitCount) || tableEnd + m_imageSize > available) {
    if (available >= sizeof(BITMAPINFOHEADER) && tableEnd + m_imageSize > available)
      SetLastErrorText(0x20000005, "Unable to load the bitmap from the application resources (error = %lu).",
                       static_cast<unsigned long>(ERROR_INVALID_DATA));
    Destroy();
    return false;
  }
  SetResolutionFromPelsPerMeter(static_cast<UINT>(header->biXPelsPerMeter),
                                static_cast<UINT>(header->biYPelsPerMeter));
  const auto* base = reinterpret_cast<const BYTE*>(header);
  std::memcpy(m_bits, base + tableEnd, m_imageSize);
  if (m_bitsPerPixel != 24 && colors) {
    PaletteArray palette = AllocatePalette(colors);
    if (!palette) {
      SetLastErrorText(0, "Out of memory");
      return false;
    }
    std::memcpy(palette.get(), base + header->biSize, 4u * colors);
    // The section exists by now, so this also writes the palette into the bitmap's colour table.
    SetPalette(colors, std::move(palette));
  }
  return true;
}

// Integer resource names have 16 bits; higher bits of id are dropped.
bool CKIPImage::LoadFromResourceId(UINT id) {
  return LoadFromResource(MAKEINTRESOURCEA(static_cast<WORD>(id)));
}

// Copies without scaling and does not look at m_drawFlipped, unlike the stretching functions.
// Returns 0 for an invalid image, a null dc or a failed blit.
int CKIPImage::BitBltToHDC(HDC dc, int x, int y, int width, int height, int srcX, int srcY) const {
  if (!IsValid() || !dc) return 0;
  SelectedBitmapDC memory(dc, m_bitmap);
  if (!memory.Get()) return 0;
  return BitBlt(dc, x, y, width, height, memory.Get(), srcX, srcY, SRCCOPY);
}

int CKIPImage::StretchBltToHDC(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                               int srcHeight) const {
  if (!IsValid() || !dc) return 0;
  SelectedBitmapDC memory(dc, m_bitmap);
  if (!memory.Get()) return 0;
  // A mirrored destination includes its origin row, so the origin is the
  // last row of the rectangle, not the one below it.
  if (m_drawFlipped) {
    // For y = 10 and height 20 this gives origin 29 and height -20, covering rows 29 up to 10.
    y += height - 1;
    height = -height;
  }
  return StretchBlt(dc, x, y, width, height, memory.Get(), srcX, srcY, srcWidth, srcHeight, SRCCOPY);
}

int CKIPImage::BitBltTo(CDC* dc, int x, int y, int width, int height, int srcX, int srcY) const {
  return dc ? BitBltToHDC(dc->GetSafeHdc(), x, y, width, height, srcX, srcY) : 0;
}

int CKIPImage::StretchBltTo(CDC* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                            int srcHeight) const {
  return dc ? StretchBltToHDC(dc->GetSafeHdc(), x, y, width, height, srcX, srcY, srcWidth, srcHeight) : 0;
}

int CKIPImage::DrawAt(CDC* dc, int x, int y) const {
  return BitBltTo(dc, x, y, static_cast<int>(m_width), static_cast<int>(m_height), 0, 0);
}

int CKIPImage::StretchDIBitsTo(CDC* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                               int srcHeight) const {
  return dc ? StretchDIBitsToHDC(dc->GetSafeHdc(), x, y, width, height, srcX, srcY, srcWidth, srcHeight) : 0;
}

// Passes the bits with a header and a colour table built from m_palette, so the bitmap need not be
// selected into a DC and its own colour table plays no part.
int CKIPImage::StretchDIBitsToHDC(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                                  int srcWidth, int srcHeight) const {
  if (!IsValid() || !dc) return 0;
  const UINT entries = ColorTableEntries();
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * entries);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = static_cast<LONG>(m_width);
  header->biHeight = static_cast<LONG>(m_height);
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(m_bitsPerPixel);
  header->biCompression = BI_RGB;
  header->biSizeImage = m_imageSize;
  BuildColorTable(reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)), entries);
  // A mirrored destination includes its origin row, so the origin is the
  // last row of the rectangle, not the one below it.
  if (m_drawFlipped) {
    y += height - 1;
    height = -height;
  }
  return StretchDIBits(dc, x, y, width, height, srcX, srcY, srcWidth, srcHeight, m_bits,
                       reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY);
}

void CKIPImage::GetSize(UINT* width, UINT* height) const {
  if (width) *width = m_width;
  if (height) *height = m_height;
}

void CKIPImage::GetResolution(UINT* xdpi, UINT* ydpi) const {
  if (xdpi) *xdpi = m_xResolution;
  if (ydpi) *ydpi = m_yResolution;
}

void CKIPImage::SetResolution(UINT xdpi, UINT ydpi) {
  m_xResolution = xdpi ? xdpi : 1;
  m_yResolution = ydpi ? ydpi : 1;
}

void CKIPImage::GetPelsPerMeter(UINT* x, UINT* y) const {
  if (x) *x = DpiToPelsPerMeter(m_xResolution);
  if (y) *y = DpiToPelsPerMeter(m_yResolution);
}

// Values that round to 0 dpi become 1, so a file without a resolution (0) or with a tiny one (19
// gives 0.98, cut to 0) still yields a usable number.
void CKIPImage::SetResolutionFromPelsPerMeter(UINT x, UINT y) {
  m_xResolution = PelsPerMeterToDpi(x);
  m_yResolution = PelsPerMeterToDpi(y);
  if (!m_xResolution) m_xResolution = 1;
  if (!m_yResolution) m_yResolution = 1;
}

// False without a palette, even though such an 8-bit image draws as grey; IsColorImage and
// IsColorPalette then count it as colour.
bool CKIPImage::IsGrayPalette() const {
  if (!m_palette || m_bitsPerPixel == 1 || m_bitsPerPixel == 24) return false;
  for (UINT i = 0; i < m_paletteCount; ++i) {
    const RGBQUAD& q = m_palette[i];
    if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) return false;
  }
  return true;
}

bool CKIPImage::IsColorImage() const { return m_bitsPerPixel != 1 && !IsGrayPalette(); }

bool CKIPImage::IsColorPalette() const {
  return m_bitsPerPixel != 1 && m_bitsPerPixel != 24 && !IsGrayPalette();
}

// The colour comes out as 0x00RRGGBB, not as a COLORREF. out may be null to test the index only.
bool CKIPImage::GetPaletteEntry(UINT index, UINT* out) const {
  if (!m_palette || index >= m_paletteCount) return false;
  if (out) *out = RgbValueOf(m_palette[index]);
  return true;
}

// Null means no palette or no memory; callers that need to tell them apart test m_palette and
// m_paletteCount first.
PaletteArray CKIPImage::DuplicatePalette() const {
  if (!m_palette || m_paletteCount == 0) return nullptr;
  PaletteArray copy = AllocatePalette(m_paletteCount);
  if (copy) std::memcpy(copy.get(), m_palette.get(), sizeof(RGBQUAD) * m_paletteCount);
  return copy;
}

// Compares squared RGB distances; a tie keeps the lower index and an exact match ends the search.
// For grey 250 against black, grey 200 and white, the distances are 187500, 7500 and 75, so index
// 2 wins. The palette must not exceed 256 entries, or the result would not fit a BYTE. At 24 bits
// or without a palette, *index is left alone.
bool CKIPImage::FindNearestPaletteIndex(UINT rgbValue, BYTE* index) const {
  if (!index || m_bitsPerPixel == 24 || !m_palette) return false;
  if (m_paletteCount == 0) {
    *index = 0;
    return false;
  }
  const int r = (rgbValue >> 16) & 0xFF, g = (rgbValue >> 8) & 0xFF, b = rgbValue & 0xFF;
  auto distance = [&](const RGBQUAD& q) {
    const int dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
    return dr * dr + dg * dg + db * db;
  };
  UINT best = 0;
  int bestDistance = distance(m_palette[0]);
  for (UINT i = 1; i < m_paletteCount && bestDistance != 0; ++i) {
    const int d = distance(m_palette[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  *index = static_cast<BYTE>(best);
  return true;
}

bool CKIPImage::FindNearestPaletteIndexForColorRef(COLORREF color, BYTE* index) const {
  // Swaps red and blue, since a COLORREF has red in its low byte.
  const UINT rgbValue = (static_cast<UINT>(GetRValue(color)) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  if (FindNearestPaletteIndex(rgbValue, index)) return true;
  // Unlike FindNearestPaletteIndex, this sets the index to 0 on every failure.
  if (index) *index = 0;
  return false;
}

// Without a usable palette the colour itself is handed back, together with false, so out is set
// whenever it is not null.
bool CKIPImage::NearestPaletteColor(COLORREF color, COLORREF* out) const {
  if (!out) return false;
  BYTE index = 0;
  if (!m_palette || m_bitsPerPixel == 24 || !FindNearestPaletteIndexForColorRef(color, &index)) {
    *out = color;
    return false;
  }
  const RGBQUAD& q = m_palette[index];
  *out = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  return true;
}

// Takes ownership of entries, which must hold count elements. Before a section exists the palette
// is only stored, and MakeSection picks it up later.
void CKIPImage::SetPalette(UINT count, PaletteArray entries) {
  const bool hasEntries = entries != nullptr;
  m_palette = std::move(entries);
  m_paletteCount = hasEntries ? count : 0;
  if (m_bitsPerPixel <= 8 && m_bitmap && m_bits && hasEntries) UpdateColorTable();
}

// Changes only what blits show; m_palette and the lookups based on it stay as they are.
// SetDIBColorTable works on the bitmap selected in a DC, hence the temporary one.
void CKIPImage::ApplyColorTable(UINT count, const RGBQUAD* table) {
  if (m_bitsPerPixel > 8 || !m_bitmap || !table) return;
  SelectedBitmapDC memory(nullptr, m_bitmap);
  if (memory.Get()) SetDIBColorTable(memory.Get(), 0, std::min(count, 256u), table);
}

// Writes the whole table, so entries past the palette get the grey ramp again rather than colours
// of an earlier palette.
void CKIPImage::UpdateColorTable() {
  if (m_bitsPerPixel > 8 || !m_bitmap) return;
  const UINT entries = ColorTableEntries();
  std::vector<RGBQUAD> table(entries);
  BuildColorTable(table.data(), entries);
  ApplyColorTable(entries, table.data());
}

void CKIPImage::WritePaletteToColorTable() {
  if (m_bitmap && m_bits && m_palette) UpdateColorTable();
}

// Returns one movable block of header, colour table and pixels, which the caller must free or hand
// on. paletteOverride must hold count entries; it replaces the stored palette and is ignored at 24
// bits.
HGLOBAL CKIPImage::CreatePackedDIB(const RGBQUAD* paletteOverride, UINT count) const {
  if (!m_bits) return nullptr;
  UINT colors = 0;
  const RGBQUAD* table = nullptr;
  std::vector<RGBQUAD> grey;
  if (m_bitsPerPixel != 24) {
    if (paletteOverride) {
      colors = count;
      table = paletteOverride;
    } else if (m_palette && m_paletteCount) {
      colors = m_paletteCount;
      table = m_palette.get();
    } else {
      // Without a table readers would take the pixel bytes for colours.
      colors = StandardTableEntries(m_bitsPerPixel);
      grey.resize(colors);
      BuildColorTable(grey.data(), colors);
      table = grey.data();
    }
  }
  // Summed in 64 bits. An 8-bit image of 10 x 10 with 256 colours needs 40 + 1024 + 120 = 1184
  // bytes.
  const uint64_t bytes = sizeof(BITMAPINFOHEADER) + 4ull * colors + m_imageSize;
  if (bytes > kMaxImageBytes) return nullptr;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
  if (!handle) return nullptr;
  auto* block = static_cast<BYTE*>(GlobalLock(handle));
  if (!block) {
    GlobalFree(handle);
    return nullptr;
  }
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  FillInfoHeader(header);
  // Readers find the pixels through this count. With 16 colours they start at 40 + 64 = 104; a 0
  // here would make an 8-bit reader skip 256 entries.
  header->biClrUsed = colors;
  header->biClrImportant = colors;
  if (colors) std::memcpy(block + sizeof(BITMAPINFOHEADER), table, 4u * colors);
  std::memcpy(block + sizeof(BITMAPINFOHEADER) + 4u * colors, m_bits, m_imageSize);
  GlobalUnlock(handle);
  return handle;
}

bool CKIPImage::SetBitChecked(UINT x, UINT y, BYTE value) {
  if (m_bitsPerPixel != 1 || !m_bits || x >= m_width || y >= m_height) return false;
  return SetBit(x, y, value);
}

// Does not check x and y, so the caller must keep them in range or use GetPixelChecked. Palette
// images go through the index and fail if the palette has no such entry.
bool CKIPImage::GetPixel(UINT x, UINT y, UINT* out) const {
  if (m_bitsPerPixel == 24) {
    if (out) {
      const BYTE* p = GetRow(y) + 3 * static_cast<size_t>(x);
      *out = (static_cast<UINT>(p[2]) << 16) | (static_cast<UINT>(p[1]) << 8) | p[0];
    }
    return true;
  }
  BYTE index = 0;
  GetIndex(x, y, &index);
  return GetPaletteEntry(index, out);
}

bool CKIPImage::GetPixelChecked(UINT x, UINT y, UINT* out) const {
  if (!m_bits) {
    SetLastErrorText(0x20000005, "Invalid image specified");
    return false;
  }
  if (x >= m_width || y >= m_height) {
    SetLastErrorText(0x2000000e, "Image index out of range (%lux%lu)", static_cast<unsigned long>(x),
                     static_cast<unsigned long>(y));
    return false;
  }
  // Tested here so that a bad index gets its own error text; GetPixel would only return false.
  if (m_bitsPerPixel == 8) {
    const BYTE index = GetRow(y)[x];
    if (!m_palette || index >= m_paletteCount) {
      SetLastErrorText(0x2000000f, "Color index out of range (%lu out of %lu)", static_cast<unsigned long>(index),
                       static_cast<unsigned long>(m_paletteCount));
      return false;
    }
  }
  return GetPixel(x, y, out);
}
