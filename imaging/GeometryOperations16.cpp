/*
 * Makes mirrored, turned, cropped and trimmed copies of 16-bit images. The mirrorings and turns
 * share two workers that allocate the result first and then fill it through kip::WalkRowBands,
 * while the crop copies row by row and the trim finds a bounding box and hands it to the crop. A
 * result stays in a smart pointer until it is complete, so an early return frees it and the caller
 * receives either a whole image or null. The abort state is reset before the work starts, so an
 * earlier Escape does not end a new operation.
 */
#include "imaging/GeometryOperations16.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "imaging/OperationFrame.h"
#include "imaging/Transpose.h"
#include "support/ColorArithmetic.h"

namespace {

using Image16Ptr = std::unique_ptr<CKIPImage16Bit>;

double Fraction(uint32_t s, uint32_t n) { return static_cast<double>(s) / static_cast<double>(n); }

// The result of the mirrorings: the source's size, stride, bits and
// resolutions. Every value is written by the operation, so nothing is copied.
Image16Ptr SameGeometry(const CKIPImage16Bit& source) {
  Image16Ptr result(new (std::nothrow) CKIPImage16Bit);
  if (!result || !result->CreateFrom(&source, false)) return nullptr;
  return result;
}

// The values between the width and the end of a row are carried over as they are, never reversed.
// One offset serves both images because SameGeometry gives them the same stride; the factor 2
// turns values into bytes.
void CopyPadding(const CKIPImage16Bit& source, CKIPImage16Bit& result, UINT sourceRow, UINT resultRow) {
  const UINT padding = source.GetRowPadding();
  if (padding) std::memcpy(result.GetRow(resultRow) + source.GetWidth(), source.GetRow(sourceRow) + source.GetWidth(),
                           size_t{padding} * 2);
}

// The ranges must not overlap, since dest is written while src is still being read.
void ReverseValues(uint16_t* dest, const uint16_t* src, UINT count) {
  for (UINT i = 0; i < count; ++i) dest[i] = src[count - 1 - i];
}

// Both mirror images of a row: result row resultRow, columns [c0, c1), from
// source row sourceRow, reversed or not.
CKIPImage16Bit* Mirror(const CKIPImage16Bit* source, bool reverseColumns, bool reverseRows,
                       ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  Image16Ptr result = SameGeometry(*source);
  if (!result) return nullptr;
  kip::ResetAbort();
  const UINT W = source->GetWidth(), H = source->GetHeight();
  const bool done = kip::WalkRowBands(
      H, 0, W, kip::BandRows(W) * 4, progress, [H](uint32_t s) { return Fraction(s, H); },
      [&](uint32_t s0, uint32_t s1, uint32_t c0, uint32_t c1) {
        for (uint32_t y = s0; y < s1; ++y) {
          // Each source row has its own destination row, so bands of different source rows never
          // write to the same place.
          const UINT destRow = reverseRows ? H - 1 - y : y;
          const uint16_t* srcRow = source->GetRow(y);
          uint16_t* dest = result->GetRow(destRow);
          // Result columns [c0, c1) come from source columns [W - c1, W - c0). With W = 10 and
          // columns 0 to 3, the source piece starts at 6, so dest[0] takes value 9 and dest[3]
          // takes value 6.
          if (reverseColumns)
            ReverseValues(dest + c0, srcRow + (W - c1), c1 - c0);
          else
            std::memcpy(dest + c0, srcRow + c0, size_t{c1 - c0} * 2);
          // Only the piece that reaches the last column copies the padding, so it is done once per
          // row even if a row is handed over in several column pieces.
          if (c1 == W) CopyPadding(*source, *result, y, destRow);
        }
      },
      kip::Split::Rows);
  return done ? result.release() : nullptr;
}

// Width and height change places. The result is created with a stride of H values, and destStride
// below relies on that.
CKIPImage16Bit* QuarterTurn16(const CKIPImage16Bit* source, bool clockwise, ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  const UINT W = source->GetWidth(), H = source->GetHeight();
  Image16Ptr result(new (std::nothrow) CKIPImage16Bit);
  // The resolutions follow the axes, as in the 8-bit turns.
  if (!result || !result->Create(H, W, H, source->GetSignificantBits(), source->GetYResolution(),
                                 source->GetXResolution()))
    return nullptr;
  kip::ResetAbort();
  const ptrdiff_t srcStride = source->GetStride();
  const ptrdiff_t destStride = clockwise ? -static_cast<ptrdiff_t>(H) : static_cast<ptrdiff_t>(H);
  // Clockwise, source column 0 belongs in the last result row, so writing starts there and steps
  // backwards. For W = 3 and H = 2, the value at (0, 0), bottom left in the picture, lands at
  // column 0, row 2, the top left; counter-clockwise it lands at column 1, row 0, the bottom
  // right.
  uint16_t* origin = clockwise ? result->GetRow(W - 1) : result->GetRow(0);
  const bool done = kip::WalkRowBands(
      H, 0, W, kip::BandRows(W) * 4, progress, [H](uint32_t s) { return Fraction(s, H); },
      [&](uint32_t s0, uint32_t s1, uint32_t c0, uint32_t c1) {
        // Clockwise: result(y, W - 1 - x); counter-clockwise: result(H - 1 - y, x).
        kip::TransposeBlock(source->GetRow(0), srcStride, origin, destStride, !clockwise, H, s0, s1, c0, c1);
      });
  return done ? result.release() : nullptr;
}

}  // namespace

CKIPImage16Bit* FlipHorizontal16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  return Mirror(source, true, false, progress);
}

CKIPImage16Bit* FlipVertical16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  return Mirror(source, false, true, progress);
}

// A half turn is both mirrorings in one pass: (x, y) goes to (W - 1 - x, H - 1 - y), so size and
// resolutions stay as they are.
CKIPImage16Bit* Rotate180Image16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  return Mirror(source, true, true, progress);
}

CKIPImage16Bit* Rotate90Image16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  return QuarterTurn16(source, true, progress);
}

CKIPImage16Bit* Rotate90CounterClockwiseImage16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  return QuarterTurn16(source, false, progress);
}

CKIPImage16Bit* CropImage16(const CKIPImage16Bit* source, RECT r, ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  if (r.right <= r.left || r.bottom <= r.top) return nullptr;
  const LONG W = static_cast<LONG>(source->GetWidth()), H = static_cast<LONG>(source->GetHeight());
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  if (r.right >= W) r.right = W - 1;
  if (r.bottom >= H) r.bottom = H - 1;
  // Clamping can empty the rectangle, so it is tested again. With W = 100, left 120 and right 150
  // become 120 and 99, and the unsigned width below would wrap to a huge number.
  if (r.right <= r.left || r.bottom <= r.top) return nullptr;
  // Both edges belong to the crop: left 10 and right 19 give a width of 10.
  const UINT width = static_cast<UINT>(r.right - r.left + 1), height = static_cast<UINT>(r.bottom - r.top + 1);
  Image16Ptr result(new (std::nothrow) CKIPImage16Bit);
  if (!result || !result->Create(width, height, width, source->GetSignificantBits(), source->GetXResolution(),
                                 source->GetYResolution()))
    return nullptr;
  kip::ResetAbort();
  kip::AbortPoller poller;
  // The bottom is greater than the top, which is at least 0, so the division for the progress
  // never has a zero divisor.
  for (LONG y = r.top; y <= r.bottom; ++y) {
    std::memcpy(result->GetRow(static_cast<UINT>(y - r.top)), source->GetRow(static_cast<UINT>(y)) + r.left,
                size_t{width} * 2);
    if (poller.Poll()) return nullptr;
    kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(r.bottom));
  }
  return result.release();
}

RECT FindTrimRect16(const CKIPImage16Bit* source, UINT tolerance, uint16_t background,
                    ImageProgressCallback progress) {
  const RECT none{0, 0, 0, 0};
  if (!source || !source->IsValid()) return none;
  kip::ResetAbort();
  const LONG W = static_cast<LONG>(source->GetWidth()), H = static_cast<LONG>(source->GetHeight());
  auto differs = [&](const uint16_t* row, LONG x) { return !IsWithinTolerance(background, row[x], tolerance); };
  // The two walks give the bounding box of the differing values; it is
  // found row by row, and the walks' polls and reports follow in their order.
  std::mutex lock;
  bool any = false;
  // This inverted box remains when no value differs from the background. Its right edge lies left
  // of its left edge, so callers that test right <= left take it as empty.
  RECT box{W, H, 0, 0};
  // Each chunk gathers its own box without locking and merges it once at the end. Minimum and
  // maximum do not depend on order, so the chunks may finish in any sequence.
  kip::ParallelForChunks(0, static_cast<uint32_t>(H), [&](uint32_t y0, uint32_t y1) {
    bool localAny = false;
    RECT local{W, H, 0, 0};
    for (uint32_t y = y0; y < y1; ++y) {
      const uint16_t* row = source->GetRow(y);
      LONG first = 0;
      while (first < W && !differs(row, first)) ++first;
      if (first == W) continue;
      // The scan from the right can stop at first, which is known to differ. A row differing only
      // at columns 2 and 5 gives first = 2 and last = 5.
      LONG last = W - 1;
      while (last > first && !differs(row, last)) --last;
      const LONG r = static_cast<LONG>(y);
      local = localAny ? RECT{std::min(local.left, first), std::min(local.top, r), std::max(local.right, last),
                              std::max(local.bottom, r)}
                       : RECT{first, r, last, r};
      localAny = true;
    }
    if (!localAny) return;
    std::lock_guard<std::mutex> guard(lock);
    box = any ? RECT{std::min(box.left, local.left), std::min(box.top, local.top), std::max(box.right, local.right),
                     std::max(box.bottom, local.bottom)}
              : local;
    any = true;
  });
  kip::AbortPoller poller;
  // The first loop reports from 0 to just under 0.5, the second from 0.5 to just under 1. An
  // Escape noticed in either discards the box already found.
  for (LONG x = 0; x < W; ++x) {
    if (poller.Poll()) return none;
    kip::ReportProgress(progress, static_cast<double>(x) / (2.0 * W));
  }
  for (LONG y = 0; y < H; ++y) {
    if (poller.Poll()) return none;
    kip::ReportProgress(progress, static_cast<double>(y + H) / (2.0 * H));
  }
  return box;
}

CKIPImage16Bit* TrimColorCrop16(const CKIPImage16Bit* source, UINT tolerance, uint16_t background,
                                ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  const RECT r = FindTrimRect16(source, tolerance, background, progress);
  // Covers every outcome without a usable box: an abort, an image that is all background, and
  // differing values confined to one column or one row.
  if (r.right <= r.left || r.bottom <= r.top) return nullptr;
  kip::ReportProgress(progress, 0.0);
  return CropImage16(source, r, progress);
}
