// A 1-, 8- or 24-bit picture whose pixels live in a GDI DIB section, so the
// same memory is processed directly and drawn with GDI. Rows are bottom-up
// (memory row 0 is the bottom row of the picture) with a 4-byte stride; the
// accessors take top-down y.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/CDC.h"
#include "framework/CString.h"
#include "imaging/KIPExtraData.h"

struct ImageDescriptor {
  char name[1028];
  UINT width;
  UINT height;
  UINT bitsPerPixel;
  UINT xResolution;
  UINT yResolution;
};
// The layout is pinned at 1048 bytes: 1028 for the name, then five 4-byte fields. 1028 is a
// multiple of 4, so no padding comes between them. Adding or resizing a field stops the build
// here.
static_assert(sizeof(ImageDescriptor) == 1048);
static_assert(offsetof(ImageDescriptor, width) == 1028);
static_assert(offsetof(ImageDescriptor, yResolution) == 1044);

using PaletteArray = std::unique_ptr<RGBQUAD[]>;
// A palette array of count entries, or null when memory runs out.
PaletteArray AllocatePalette(UINT count);

// The bitmap handle, the pixel pointer and the geometry have to change as a set: the inline
// accessors compute addresses from m_bits, m_stride and m_height without checking them, so they
// need a created image.
class CKIPImage {
public:
  CKIPImage();
  // A member-wise copy would leave two objects holding the same HBITMAP and pixel pointer, so one
  // could delete the section the other still uses.
  CKIPImage(const CKIPImage&) = delete;
  CKIPImage& operator=(const CKIPImage&) = delete;

  virtual ~CKIPImage();
  virtual void Destroy();
  virtual CString GetLastErrorText() const;
  virtual bool IsValid() const;
  virtual UINT GetDIBSize() const;
  virtual CKIPImage* Clone(bool copyPixels) const;
  virtual bool CopyFrom(const CKIPImage* src);
  virtual void MoveFrom(CKIPImage* src, bool deleteSrc);
  virtual void MoveExtraDataFrom(CKIPImage* src);
  virtual bool CopyPixelsFrom(const CKIPImage* src);
  virtual bool CreateFromDescriptor(ImageDescriptor descriptor);
  virtual bool CreateLike(const CKIPImage* other);
  virtual bool CreateSized(UINT width, UINT height, UINT bitsPerPixel);
  virtual bool CreateWithResolution(UINT width, UINT height, UINT xdpi, UINT ydpi, UINT bitsPerPixel);
  virtual bool Create(const char* name, UINT width, UINT height, UINT xdpi, UINT ydpi, UINT bitsPerPixel);
  virtual bool CopyRect(CKIPImage* dest, int x, int y, int width, int height) const;
  virtual bool LoadFromResource(const char* name);
  virtual bool LoadFromResourceId(UINT id);
  virtual int BitBltTo(CDC* dc, int x, int y, int width, int height, int srcX, int srcY) const;
  virtual int StretchBltTo(CDC* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                           int srcHeight) const;
  virtual int StretchBltToHDC(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                              int srcWidth, int srcHeight) const;
  virtual int DrawAt(CDC* dc, int x, int y) const;
  virtual int StretchDIBitsTo(CDC* dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                              int srcHeight) const;
  virtual int StretchDIBitsToHDC(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                                 int srcWidth, int srcHeight) const;

  // Create without the white fill, for operations that write every byte of
  // the result themselves; the pixels start undefined.
  bool CreateForOverwrite(const char* name, UINT width, UINT height, UINT xdpi, UINT ydpi,
                          UINT bitsPerPixel);

  // Geometry and format.
  UINT GetWidth() const { return m_width; }
  UINT GetHeight() const { return m_height; }
  UINT GetBitsPerPixel() const { return m_bitsPerPixel; }
  UINT GetStride() const { return m_stride; }
  UINT GetRowPadding() const { return m_rowPadding; }
  UINT GetImageSize() const { return m_imageSize; }
  BYTE* GetBits() { return m_bits; }
  const BYTE* GetBits() const { return m_bits; }
  // The handle stays with the image: deleting it outside would leave m_bits pointing at freed
  // memory. GDI lets a bitmap be selected into just one device context at a time.
  HBITMAP GetBitmapHandle() const { return m_bitmap; }
  // Memory row r (0 is the bottom row of the picture).
  BYTE* GetMemoryRow(UINT r) { return m_bits + static_cast<size_t>(r) * m_stride; }
  const BYTE* GetMemoryRow(UINT r) const { return m_bits + static_cast<size_t>(r) * m_stride; }
  // Picture row y (0 is the top row).
  BYTE* GetRow(UINT y) { return GetMemoryRow(m_height - 1 - y); }
  // With a height of 100, y 0 maps to memory row 99 and y 99 to memory row 0. The subtraction is
  // unsigned, so y 100 wraps to 4294967295 and gives an address far outside the pixels; y must
  // stay below m_height.
  const BYTE* GetRow(UINT y) const { return GetMemoryRow(m_height - 1 - y); }

  void GetSize(UINT* width, UINT* height) const;
  void GetResolution(UINT* xdpi, UINT* ydpi) const;
  UINT GetXResolution() const { return m_xResolution; }
  UINT GetYResolution() const { return m_yResolution; }
  void SetResolution(UINT xdpi, UINT ydpi);
  void GetPelsPerMeter(UINT* x, UINT* y) const;
  void SetResolutionFromPelsPerMeter(UINT x, UINT y);

  // Descriptive fields.
  const CString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name; }
  UINT GetSourceFormat() const { return m_sourceFormat; }
  void SetSourceFormat(UINT format) { m_sourceFormat = format; }
  UINT GetSourceFileSize() const { return m_sourceFileSize; }
  void SetSourceFileSize(UINT size) { m_sourceFileSize = size; }
  bool GetDrawFlipped() const { return m_drawFlipped; }
  void SetDrawFlipped(bool flipped) { m_drawFlipped = flipped; }

  // The extra-data block, carried for the owner. An owned buffer must come
  // from malloc; the image frees it with free.
  const CString& GetExtraText() const { return m_extra.text; }
  void SetExtraText(const char* text) { m_extra.text = text; }
  void* GetExtraBuffer() const { return m_extra.buffer; }
  UINT GetExtraSize() const { return m_extra.size; }
  bool GetExtraOwned() const { return m_extra.owned != 0; }
  void SetExtraBuffer(void* buffer, UINT size, bool owned) { m_extra.SetBuffer(buffer, size, owned); }
  UINT GetExtraWord1() const { return m_extra.word1; }
  UINT GetExtraWord2() const { return m_extra.word2; }
  void SetExtraWords(UINT word1, UINT word2) {
    m_extra.word1 = word1;
    m_extra.word2 = word2;
  }

  // Palette.
  UINT GetPaletteCount() const { return m_paletteCount; }
  const RGBQUAD* GetPalette() const { return m_palette.get(); }
  // Changes made through this pointer reach m_palette only. A DIB section has a colour table of
  // its own inside GDI, which must be written separately before drawing shows the new colours.
  RGBQUAD* GetPalette() { return m_palette.get(); }
  bool IsGrayPalette() const;
  bool IsColorImage() const;
  bool IsColorPalette() const;
  bool GetPaletteEntry(UINT index, UINT* out) const;
  PaletteArray DuplicatePalette() const;
  bool FindNearestPaletteIndex(UINT rgbValue, BYTE* index) const;
  bool FindNearestPaletteIndexForColorRef(COLORREF color, BYTE* index) const;
  bool NearestPaletteColor(COLORREF color, COLORREF* out) const;
  // Takes the array over: the caller has to pass it with std::move or as a temporary, and its own
  // pointer is null afterwards.
  void SetPalette(UINT count, PaletteArray entries);
  void ApplyColorTable(UINT count, const RGBQUAD* table);
  void UpdateColorTable();
  void WritePaletteToColorTable();

  HGLOBAL CreatePackedDIB(const RGBQUAD* paletteOverride, UINT count) const;

  // Unchecked pixel accessors (y counted from the top).
  BYTE GetBit(UINT x, UINT y) const { return (GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  // Bits run from the most significant down, so x 10 is in byte 1 with mask 0x20. Only the low bit
  // of value counts, and the other seven pixels in the byte are kept.
  bool SetBit(UINT x, UINT y, BYTE value) {
    BYTE& b = GetRow(y)[x >> 3];
    const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
    b = (value & 1) ? static_cast<BYTE>(b | mask) : static_cast<BYTE>(b & ~mask);
    return true;
  }
  bool SetBitChecked(UINT x, UINT y, BYTE value);
  // For 1-bit images the index is cut to its low bit, so 2 stores 0. Other depths are addressed as
  // one byte per pixel, which suits 8-bit images; in a 24-bit row, x would select a single colour
  // byte and not a pixel.
  bool SetIndex(UINT x, UINT y, BYTE index) {
    if (m_bitsPerPixel == 1) return SetBit(x, y, index);
    GetRow(y)[x] = index;
    return true;
  }
  bool GetIndex(UINT x, UINT y, BYTE* out) const {
    *out = m_bitsPerPixel == 1 ? GetBit(x, y) : GetRow(y)[x];
    return true;
  }
  // Needs a 24-bit image, as x is scaled by 3: pixel 5 takes bytes 15 to 17 of its row.
  bool SetPixelColorRef(UINT x, UINT y, COLORREF color) {
    BYTE* p = GetRow(y) + 3 * static_cast<size_t>(x);
    // DIB pixels are stored blue, green, red, while a COLORREF has red in its lowest byte, so the
    // channels are unpacked one by one.
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    return true;
  }
  // Here red is in bits 16 to 23, the reverse of a COLORREF. RGB keeps the low byte of each
  // argument, so the shifts need no masks: 0x00FF8000 gives red 255, green 128, blue 0.
  bool SetPixelRGBValue(UINT x, UINT y, UINT rgbValue) {
    return SetPixelColorRef(x, y, RGB(rgbValue >> 16, rgbValue >> 8, rgbValue));
  }
  bool SetPixelRGB(UINT x, UINT y, BYTE red, BYTE green, BYTE blue) {
    return SetPixelColorRef(x, y, RGB(red, green, blue));
  }
  bool GetPixel(UINT x, UINT y, UINT* out) const;
  bool GetPixelChecked(UINT x, UINT y, UINT* out) const;

private:
  struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { if (bitmap) DeleteObject(bitmap); }
  };

  int BitBltToHDC(HDC dc, int x, int y, int width, int height, int srcX, int srcY) const;
  void ClearFields();
  void DeleteSection();
  bool CreateSection(const char* name, UINT width, UINT height, UINT xdpi, UINT ydpi,
                     UINT bitsPerPixel);
  bool MakeSection();
  void FillWhite();
  UINT ColorTableEntries() const;
  void BuildColorTable(RGBQUAD* table, UINT entries) const;
  void FillInfoHeader(BITMAPINFOHEADER* header) const;

  UINT m_sourceFormat = 0;
  CString m_name;
  UINT m_sourceFileSize = 0;
  bool m_drawFlipped = false;
  UINT m_width = 0;
  UINT m_height = 0;
  UINT m_xResolution = 0;
  UINT m_yResolution = 0;
  // Starts at 24 although there is no picture yet, so the depth can't tell whether an image
  // exists.
  UINT m_bitsPerPixel = 24;
  UINT m_paletteCount = 0;
  PaletteArray m_palette;
  UINT m_rowPadding = 0;
  // In bytes, padding included: 5 pixels at 24 bits fill 15 bytes and take 16.
  UINT m_stride = 0;
  UINT m_imageSize = 0;
  HBITMAP m_bitmap = nullptr;
  // Memory inside the section behind m_bitmap, not a separate allocation: it goes away when the
  // bitmap is deleted and must not be freed by itself.
  BYTE* m_bits = nullptr;
  CKIPExtraData m_extra;

};

// Stride in bytes of a row of the given width and depth, padded to 4 bytes;
// 0 when it would not fit 32 bits.
UINT ImageStride(UINT width, UINT bitsPerPixel);
