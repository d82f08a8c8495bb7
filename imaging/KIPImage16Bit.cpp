/*
 * Keeps a 16-bit grey picture in one block that is either allocated here or handed in through
 * Attach, with m_ownsBuffer deciding whether Destroy frees it. Create, CreateFrom, Attach and
 * MoveFrom begin with Destroy, so the old contents are gone even when the call then fails. The
 * stride counts 16-bit values, not bytes, hence the doubling wherever a byte size is needed.
 * CreatePackedDIB copies the rows behind a bitmap header into global memory.
 */
#include "imaging/KIPImage16Bit.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "support/Translator.h"

namespace {

// Byte sizes stay within a positive 32-bit int, which allows at most 1,073,741,823 values of 2
// bytes.
constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

UINT DpiToPelsPerMeter(UINT dpi) {
  return static_cast<UINT>(static_cast<double>(dpi) / 2.54 * 100.0 + 0.5);
}

}  // namespace

uint16_t* CKIPImage16Bit::AllocateBuffer(uint64_t values) {
  if (values == 0 || values * 2 > kMaxBytes) return nullptr;
  return static_cast<uint16_t*>(std::malloc(static_cast<size_t>(values * 2)));
}

CKIPImage16Bit::CKIPImage16Bit() = default;

// A constructor can't report failure, so test IsValid afterwards, as Clone does.
CKIPImage16Bit::CKIPImage16Bit(const CKIPImage16Bit* src, bool copyPixels) { CreateFrom(src, copyPixels); }

CKIPImage16Bit::~CKIPImage16Bit() { Destroy(); }

bool CKIPImage16Bit::IsValid() const {
  return m_buffer && m_width && m_height && m_stride >= m_width && m_bits >= 1 && m_bits <= 16;
}

void CKIPImage16Bit::Destroy() {
  if (m_ownsBuffer && m_buffer) std::free(m_buffer);
  m_buffer = nullptr;
  m_width = m_stride = m_height = 0;
  m_xResolution = m_yResolution = 0;
  m_bits = 0;
  m_ownsBuffer = 1;
  m_extra.Clear();
}

bool CKIPImage16Bit::CreateFrom(const CKIPImage16Bit* src, bool copyPixels) {
  // src must be a different image, since its fields would be cleared here before they are read.
  // Its extra data isn't copied.
  Destroy();
  if (!src) {
    AssignLastErrorText(Translate("Invalid image parameter specified."));
    return false;
  }
  if (!Create(src->m_width, src->m_height, src->m_stride, src->m_bits, src->m_xResolution, src->m_yResolution))
    return false;
  if (copyPixels && src->m_buffer) std::memcpy(m_buffer, src->m_buffer, size_t{m_height} * m_stride * 2);
  return true;
}

// The arguments are taken unchecked and the result is true whatever they are; IsValid does the
// judging. The resolution is left at 0.
bool CKIPImage16Bit::Attach(uint16_t* buffer, UINT width, UINT height, UINT stride, UINT bits, bool owns) {
  Destroy();
  m_buffer = buffer;
  m_width = width;
  m_height = height;
  m_stride = stride;
  m_bits = bits;
  m_ownsBuffer = owns ? 1 : 0;
  return true;
}

bool CKIPImage16Bit::Create(UINT width, UINT height, UINT stride, UINT bits, UINT xdpi, UINT ydpi) {
  Destroy();
  if (width == 0 || height == 0 || stride < width || bits < 1 || bits > 16 ||
      uint64_t{height} * stride * 2 > kMaxBytes) {
    AssignLastErrorText(Translate("Invalid image parameter specified."));
    return false;
  }
  m_buffer = AllocateBuffer(uint64_t{height} * stride);
  if (!m_buffer) {
    AssignLastErrorText(Translate("Out of memory."));
    return false;
  }
  m_width = width;
  m_stride = stride;
  m_height = height;
  m_bits = bits;
  m_xResolution = xdpi;
  m_yResolution = ydpi;
  m_ownsBuffer = 1;
  return true;
}

bool CKIPImage16Bit::CreateSized(UINT width, UINT height, UINT bits) {
  return Create(width, height, width, bits, 0, 0);
}

void CKIPImage16Bit::MoveFrom(CKIPImage16Bit* src) {
  Destroy();
  if (!src) return;
  m_buffer = src->m_buffer;
  m_width = src->m_width;
  m_stride = src->m_stride;
  m_height = src->m_height;
  m_xResolution = src->m_xResolution;
  m_yResolution = src->m_yResolution;
  m_bits = src->m_bits;
  m_ownsBuffer = src->m_ownsBuffer;
  m_extra.TakeFrom(src->m_extra);
  // src keeps its pointer and geometry but no longer frees the buffer, which would otherwise be
  // freed twice. Its pointer is good only while the block lives.
  src->m_ownsBuffer = 0;
}

void CKIPImage16Bit::MoveExtraDataFrom(CKIPImage16Bit* src) {
  if (!src) return;
  m_extra.TakeFrom(src->m_extra);
}

bool CKIPImage16Bit::CopyPixelsFrom(const CKIPImage16Bit* src) {
  if (!src || !IsValid() || !src->IsValid()) return false;
  // Just the total number of values is compared: 100 rows of 200 match 200 rows of 100, and the
  // copied values then follow this image's own row length.
  if (uint64_t{m_height} * m_stride != uint64_t{src->m_height} * src->m_stride) return false;
  std::memcpy(m_buffer, src->m_buffer, size_t{m_height} * m_stride * 2);
  return true;
}

CKIPImage16Bit* CKIPImage16Bit::Clone() const {
  std::unique_ptr<CKIPImage16Bit> clone(new (std::nothrow) CKIPImage16Bit(this, true));
  if (!clone || !clone->IsValid()) return nullptr;
  return clone.release();
}

// The size fields stay set, but the null buffer makes IsValid false and keeps Destroy from freeing
// the block given away.
uint16_t* CKIPImage16Bit::DetachBuffer() {
  uint16_t* buffer = m_buffer;
  m_buffer = nullptr;
  return buffer;
}

void CKIPImage16Bit::GetSize(UINT* width, UINT* height) const {
  *width = m_width;
  *height = m_height;
}

void CKIPImage16Bit::GetResolution(UINT* xdpi, UINT* ydpi) const {
  *xdpi = m_xResolution;
  *ydpi = m_yResolution;
}

void CKIPImage16Bit::GetPelsPerMeter(UINT* x, UINT* y) const {
  *x = GetXPelsPerMeter();
  *y = GetYPelsPerMeter();
}

UINT CKIPImage16Bit::GetXPelsPerMeter() const { return DpiToPelsPerMeter(m_xResolution); }
UINT CKIPImage16Bit::GetYPelsPerMeter() const { return DpiToPelsPerMeter(m_yResolution); }

void CKIPImage16Bit::SetResolutionFromPelsPerMeter(UINT x, UINT y) {
  m_xResolution = DpiFromPelsPerMeter(x);
  m_yResolution = DpiFromPelsPerMeter(y);
}

// Adding 0.5 rounds to the nearest integer: 300 dpi becomes 11811 pixels per meter, which comes
// back as 299.9994 and rounds to 300.
UINT CKIPImage16Bit::DpiFromPelsPerMeter(UINT pelsPerMeter) {
  return static_cast<UINT>(static_cast<double>(pelsPerMeter) / 100.0 * 2.54 + 0.5);
}

HGLOBAL CKIPImage16Bit::CreatePackedDIB(bool reverseRows) const {
  if (!IsValid()) return nullptr;
  // A stride of 5 values is 10 bytes, padded to 12, so the header width becomes 6. The sixth
  // column is zero, from GMEM_ZEROINIT.
  const uint64_t rowBytes = (uint64_t{m_stride} * 2 + 3) & ~uint64_t{3};
  const uint64_t bytes = sizeof(BITMAPINFOHEADER) + rowBytes * m_height;
  if (bytes > kMaxBytes) return nullptr;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
  if (!handle) return nullptr;
  auto* block = static_cast<BYTE*>(GlobalLock(handle));
  if (!block) {
    GlobalFree(handle);
    return nullptr;
  }
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = static_cast<LONG>(rowBytes / 2);
  header->biHeight = static_cast<LONG>(m_height);
  header->biPlanes = 1;
  header->biBitCount = 16;
  header->biCompression = BI_RGB;
  header->biXPelsPerMeter = static_cast<LONG>(GetXPelsPerMeter());
  header->biYPelsPerMeter = static_cast<LONG>(GetYPelsPerMeter());
  BYTE* rows = block + sizeof(BITMAPINFOHEADER);
  for (UINT i = 0; i < m_height; ++i) {
    // A positive biHeight means bottom-up, which the buffer order already is; reversing turns the
    // picture upside down for a reader of the header.
    const UINT r = reverseRows ? m_height - 1 - i : i;
    std::memcpy(rows + i * rowBytes, GetRow(r), size_t{m_stride} * 2);
  }
  GlobalUnlock(handle);
  return handle;
}
