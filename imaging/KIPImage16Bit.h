// A 16-bit grey image in a plain heap buffer, with 1 to 16 significant bits.
// Buffer row 0 is the bottom row of the picture, the row order of a bottom-up
// DIB: buffer row r is the same picture row as memory row r of a CKIPImage.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/CString.h"
#include "imaging/KIPExtraData.h"

class CKIPImage16Bit {
public:
  CKIPImage16Bit();
  CKIPImage16Bit(const CKIPImage16Bit* src, bool copyPixels);
  CKIPImage16Bit(const CKIPImage16Bit&) = delete;
  CKIPImage16Bit& operator=(const CKIPImage16Bit&) = delete;

  // Buffers handed to Attach with owns set, and those DetachBuffer returns,
  // are malloc blocks: allocate them here and release them with free.
  static uint16_t* AllocateBuffer(uint64_t values);

  virtual ~CKIPImage16Bit();
  virtual bool IsValid() const;
  virtual void Destroy();
  virtual bool CreateFrom(const CKIPImage16Bit* src, bool copyPixels);
  virtual bool Attach(uint16_t* buffer, UINT width, UINT height, UINT stride, UINT bits, bool owns);
  virtual bool Create(UINT width, UINT height, UINT stride, UINT bits, UINT xdpi, UINT ydpi);
  virtual bool CreateSized(UINT width, UINT height, UINT bits);
  virtual void MoveFrom(CKIPImage16Bit* src);
  virtual void MoveExtraDataFrom(CKIPImage16Bit* src);
  virtual bool CopyPixelsFrom(const CKIPImage16Bit* src);
  // Null also when the copy inside failed: an empty clone is no image.
  virtual CKIPImage16Bit* Clone() const;
  virtual uint16_t* DetachBuffer();
  virtual void GetSize(UINT* width, UINT* height) const;
  virtual void GetResolution(UINT* xdpi, UINT* ydpi) const;
  virtual void GetPelsPerMeter(UINT* x, UINT* y) const;
  virtual UINT GetWidth() const { return m_width; }
  virtual UINT GetHeight() const { return m_height; }
  virtual UINT GetXResolution() const { return m_xResolution; }
  virtual UINT GetYResolution() const { return m_yResolution; }
  virtual UINT GetXPelsPerMeter() const;
  virtual UINT GetYPelsPerMeter() const;
  virtual UINT GetStride() const { return m_stride; }
  virtual UINT GetRowPadding() const { return m_stride - m_width; }
  virtual UINT GetSignificantBits() const { return m_bits; }
  virtual UINT GetValueCount() const { return 1u << m_bits; }
  virtual UINT GetMaxValue() const { return (1u << m_bits) - 1u; }
  virtual UINT GetPixelCount() const { return m_height * m_stride; }
  virtual uint16_t* GetBuffer() const { return m_buffer; }
  virtual uint16_t* GetRow(UINT r) const { return m_buffer + static_cast<size_t>(r) * m_stride; }
  virtual uint16_t* GetPixelPtr(UINT x, UINT r) const {
    return m_buffer + static_cast<size_t>(r) * m_stride + x;
  }
  virtual void SetResolution(UINT xdpi, UINT ydpi) { m_xResolution = xdpi; m_yResolution = ydpi; }
  virtual void SetResolutionFromPelsPerMeter(UINT x, UINT y);
  // The dots per inch this image gives a header's pixels per meter.
  static UINT DpiFromPelsPerMeter(UINT pelsPerMeter);
  virtual void SetSignificantBits(UINT bits) { m_bits = bits; }

  // Rows padded to 4 bytes, header width the stride rounded up to even;
  // reverseRows writes buffer row height - 1 first.
  HGLOBAL CreatePackedDIB(bool reverseRows) const;
  HGLOBAL CreatePackedDIBUnflipped() const { return CreatePackedDIB(false); }

  bool GetOwnsBuffer() const { return m_ownsBuffer != 0; }

  // The extra-data block, carried for the owner (owned buffers are malloc blocks).
  const CString& GetExtraText() const { return m_extra.text; }
  void SetExtraText(const char* text) { m_extra.text = text; }
  void* GetExtraBuffer() const { return m_extra.buffer; }
  UINT GetExtraSize() const { return m_extra.size; }
  void SetExtraBuffer(void* buffer, UINT size, bool owned) { m_extra.SetBuffer(buffer, size, owned); }
  UINT GetExtraWord1() const { return m_extra.word1; }
  UINT GetExtraWord2() const { return m_extra.word2; }
  void SetExtraWords(UINT word1, UINT word2) {
    m_extra.word1 = word1;
    m_extra.word2 = word2;
  }

private:
  uint16_t* m_buffer = nullptr;
  UINT m_width = 0;
  UINT m_stride = 0;
  UINT m_height = 0;
  UINT m_xResolution = 0;
  UINT m_yResolution = 0;
  UINT m_bits = 0;
  UINT m_ownsBuffer = 1;
  CKIPExtraData m_extra;
};
