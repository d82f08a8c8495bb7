/*
 * Produces a filtered copy of a 16-bit image, with parallel bands of rows that read the shared
 * source and write only their own rows of the result. The linear filters make a kernel, turn it
 * into a ConvolutionPlan and meet in RunConvolution, while the mask median and despeckle meet in
 * RunRankFilter and the five-point filter does its own walk. Scratch is allocated before a walk
 * starts, since its bands can only lease blocks that already exist. The result stays in an
 * Image16Ptr until the walk has succeeded, so an early return frees it.
 */
#include "imaging/Neighbourhood16.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/ConvolutionPlan.h"
#include "imaging/NeighbourhoodCore.h"
#include "imaging/OperationFrame.h"
#include "imaging/RankSelection.h"

namespace {

using Image16Ptr = std::unique_ptr<CKIPImage16Bit>;
using kip::nbh::ClampIndex;
using kip::nbh::Plane;

bool IsUsable(const CKIPImage16Bit* source) { return source && source->IsValid(); }

// The plane only borrows the image's buffer, so the image must outlive it. The final 1 is the
// step: one element per pixel.
Plane<uint16_t> PlaneOf(const CKIPImage16Bit& image) {
  return kip::nbh::PlaneOf<uint16_t>(image.GetBuffer(), image.GetStride(), image.GetWidth(), image.GetHeight(), 1);
}

// Captures height by value because the returned lambda outlives this call. The fractions start at
// 0 and stop short of 1: a height of 4 gives 0, 0.25, 0.5 and 0.75.
auto RowFraction(uint32_t height) {
  return [height](uint32_t s) { return static_cast<double>(s) / static_cast<double>(height); };
}

// The source's geometry, bits and resolutions, with its values, or with its
// row padding only when the operation writes every value itself.
Image16Ptr MakeResult(const CKIPImage16Bit& source, bool copyValues) {
  Image16Ptr result(new (std::nothrow) CKIPImage16Bit);
  if (!result || !result->CreateFrom(&source, copyValues)) return nullptr;
  // The walks write just the first width values of a row, so the padding has to be carried over
  // here. It is counted in 16-bit elements, hence the times 2 for memcpy's bytes.
  if (!copyValues && source.GetRowPadding())
    for (UINT y = 0; y < source.GetHeight(); ++y)
      std::memcpy(result->GetRow(y) + source.GetWidth(), source.GetRow(y) + source.GetWidth(),
                  size_t{source.GetRowPadding()} * 2);
  return result;
}

// The largest value present, padding excluded: the histogram's top bin.
uint32_t LargestValue(const CKIPImage16Bit& image) {
  // Each chunk finds its own maximum and touches this shared value only at its end, so threads do
  // not contend for every pixel.
  std::atomic<uint32_t> largest{0};
  kip::ParallelForChunks(0, image.GetHeight(), [&](uint32_t y0, uint32_t y1) {
    uint32_t local = 0;
    const UINT width = image.GetWidth();
    __m128i top = _mm_setzero_si128();
    for (uint32_t y = y0; y < y1; ++y) {
      const uint16_t* row = image.GetRow(y);
      UINT x = 0;
      // max(a, b) = b + (a - b, saturated at 0): SSE2 has no unsigned 16-bit max.
      for (; x + 8 <= width; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        // With v = 5 and top = 9 the difference saturates to 0 and 9 stays; with v = 12 it is 3,
        // and 9 + 3 gives 12.
        top = _mm_add_epi16(top, _mm_subs_epu16(v, top));
      }
      // The last width % 8 columns, which do not fill a vector.
      for (; x < width; ++x) local = std::max<uint32_t>(local, row[x]);
    }
    // Folds the eight column-wise maxima into the chunk's scalar one.
    alignas(16) uint16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), top);
    for (uint16_t lane : lanes) local = std::max<uint32_t>(local, lane);
    uint32_t seen = largest.load();
    // A failed exchange reloads seen, so the loop ends either when local is stored or when another
    // thread has already stored a value at least as large.
    while (local > seen && !largest.compare_exchange_weak(seen, local)) {
    }
  });
  return largest.load();
}

// What bounds the samples of a convolution's sums: the largest value
// present, which keeps the margins of the fast sums narrow and their group
// sums short; the 3 x 3 row-major sum needs no bound and skips the pass.
double SampleBound(const CKIPImage16Bit& source, const CKIPConvolutionKernel* kernel) {
  // 65535 bounds any uint16_t, so it holds without reading the image. The test counts cells, not
  // shape: a 1 x 9 or an empty kernel returns here too. The product is formed in 64 bits so that
  // large sizes cannot wrap to a small count.
  if (!kernel || uint64_t{kernel->GetRows()} * kernel->GetColumns() <= 9) return 65535.0;
  return static_cast<double>(LargestValue(source));
}

// Expects a usable source and a plan that was made successfully; the callers check both. The
// conversion decides whether the sums become a plain response, a sharpened value or an unsharp
// mask.
CKIPImage16Bit* RunConvolution(const CKIPImage16Bit* source, const kip::nbh::ConvolutionPlan& plan,
                               const kip::nbh::ConvolutionResult<uint16_t>& conversion,
                               ImageProgressCallback progress) {
  Image16Ptr result = MakeResult(*source, false);
  if (!result) return nullptr;
  kip::ResetAbort();
  const Plane<uint16_t> plane = PlaneOf(*source);
  kip::nbh::ScratchSlots slots;
  // Must succeed before the walk: a lease on slots that were never made would search for a free
  // block forever.
  if (!slots.Make(plan.ScratchBytes(plane.width, 1))) return nullptr;
  const uint32_t height = source->GetHeight();
  // The units per row set how many rows a thread takes at a time, 2^22 / units held to 1 to 16: a
  // row of 2^20 units is handed out 4 at a time.
  const bool done = kip::nbh::WalkBands(0, height, uint64_t{source->GetWidth()} * plan.UnitsPerElement(), progress,
                                        RowFraction(height), [&](uint32_t y0, uint32_t y1) {
                                          // One lease serves all rows of the band, and its
                                          // destructor gives the block back for the next band.
                                          kip::nbh::SlotLease lease(slots);
                                          for (uint32_t y = y0; y < y1; ++y)
                                            plan.Row(plane, static_cast<int>(y), lease.As<void>(), source->GetRow(y),
                                                     result->GetRow(y), conversion);
                                        });
  // Ownership passes to the caller only after a complete walk; otherwise the half-written image is
  // deleted here.
  return done ? result.release() : nullptr;
}

// trunc(clamp(v, 0, M) + 0.5) of the response, plus the source value first
// when addSource.
kip::nbh::ConvolutionResult<uint16_t> Conversion(const CKIPImage16Bit& source, const kip::nbh::ConvolutionPlan& plan,
                                                 bool addSource) {
  // The bias of 0.5 rounds to nearest: 12.4 becomes 12 and 12.5 becomes 13. It is added after the
  // clamp, and the truncation drops it again at the top, so the result cannot exceed M. The fields
  // unsharp and amount keep their defaults, which UnsharpMask16 then overrides.
  return {plan.Factor(), static_cast<double>(source.GetMaxValue()), 0.5, addSource};
}

// Shared end of the filters whose result is the plain response. It keeps a kernel whose
// construction failed from being applied.
CKIPImage16Bit* ConvolveWithBuilt(const CKIPImage16Bit* source, bool built, const CKIPConvolutionKernel& kernel,
                                  ImageProgressCallback progress) {
  if (!IsUsable(source) || !built) return nullptr;
  return ConvolveImage16(source, &kernel, progress);
}

enum class Rank { Median, Despeckle };

// Picks one of three ways for the whole image: an empty mask, the 3 x 3 selection network, or the
// general row filters, which alone need the largest value and scratch.
CKIPImage16Bit* RunRankFilter(const CKIPImage16Bit* source, UINT maskRows, UINT maskColumns, Rank kind,
                              ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  // The plain form keeps a list of rows x columns values for every column.
  if (!kip::FitsByteLimit(source->GetWidth(), uint64_t{maskRows} * maskColumns, 4)) {
    // Refused before anything is allocated for the result.
    kip::ReportKernelTooLarge();
    return nullptr;
  }
  Image16Ptr result = MakeResult(*source, false);
  if (!result) return nullptr;
  kip::ResetAbort();
  // The last two fields are half the sizes, rounded down: 5 gives 2, and so does 4.
  const kip::rank::Mask m{static_cast<int>(maskRows), static_cast<int>(maskColumns), static_cast<int>(maskRows >> 1),
                          static_cast<int>(maskColumns >> 1)};
  const bool empty = m.Cells() == 0;
  const bool square = m.IsSquare3();
  // Stays 0 for the square and empty masks, which never read it, and so saves them a pass over the
  // image.
  const uint32_t largest = square || empty ? 0 : LargestValue(*source);
  kip::nbh::ScratchSlots slots;
  if (!square && !empty && !slots.Make(kip::rank::RankScratchBytes(largest, m))) return nullptr;
  const Plane<uint16_t> plane = PlaneOf(*source);
  const uint32_t height = source->GetHeight();
  // A work estimate that only sizes the handfuls of rows: 8 units a pixel for the square mask, 18
  // for a mask of 5 rows. It does not affect the values.
  const uint64_t units = uint64_t{source->GetWidth()} * (square ? 8 : 2 * uint64_t(m.rows) + 8);
  const bool done = kip::nbh::WalkBands(0, height, units, progress, RowFraction(height), [&](uint32_t y0, uint32_t y1) {
    for (uint32_t y = y0; y < y1; ++y) {
      uint16_t* out = result->GetRow(y);
      const int row = static_cast<int>(y);
      if (empty) {
        // No values: the median is 0, and despeckle's rank test fails.
        for (int x = 0; x < plane.width; ++x)
          out[x] = kind == Rank::Median ? 0 : kip::nbh::CrossMedian(plane, x, row, 0);
      } else if (square) {
        if (kind == Rank::Median)
          kip::rank::Square3Row<false>(plane, row, out);
        else
          kip::rank::Square3Row<true>(plane, row, out);
      } else {
        // Taken only in this branch, because slots were made only for this case; a lease in the
        // other two would never return.
        kip::nbh::SlotLease lease(slots);
        if (kind == Rank::Median)
          kip::rank::MedianRow(plane, m, row, lease.As<void>(), largest, out);
        else
          kip::rank::DespeckleRow(plane, m, row, lease.As<void>(), largest, out);
      }
    }
  });
  return done ? result.release() : nullptr;
}

}  // namespace

double ConvolvePixel16(const CKIPConvolutionKernel* kernel, const CKIPImage16Bit* image, int x, int y) {
  // The 0.0 returned here cannot be told from a genuine response of 0.
  if (!kernel || !image || !kernel->GetCoefficients() || !image->IsValid()) return 0.0;
  const int rows = static_cast<int>(kernel->GetRows()), columns = static_cast<int>(kernel->GetColumns());
  // The anchor is the kernel cell that lies on (x, y).
  const int ar = static_cast<int>(kernel->GetAnchorRow()), ac = static_cast<int>(kernel->GetAnchorColumn());
  const int lastRow = static_cast<int>(image->GetHeight()) - 1, lastColumn = static_cast<int>(image->GetWidth()) - 1;
  double sum = 0.0;
  for (int r = 0; r < rows; ++r) {
    // For y = 0 and an anchor row of 1, r = 0 asks for row -1 and gets row 0, so the first row is
    // counted twice in a three-row kernel. Positions (x, y) outside the image are clamped in the
    // same way.
    const uint16_t* row = image->GetRow(static_cast<UINT>(ClampIndex(y - ar + r, lastRow)));
    // GetCoefficient takes the column first, the reverse of the loop nesting.
    for (int c = 0; c < columns; ++c)
      sum += static_cast<double>(row[ClampIndex(x - ac + c, lastColumn)]) *
             kernel->GetCoefficient(static_cast<UINT>(c), static_cast<UINT>(r));
  }
  return sum * kernel->GetFactor();
}

CKIPImage16Bit* ConvolveImage16(const CKIPImage16Bit* source, const CKIPConvolutionKernel* kernel,
                                ImageProgressCallback progress) {
  // Has to come before SampleBound, which may read the pixels.
  if (!IsUsable(source)) return nullptr;
  kip::nbh::ConvolutionPlan plan;
  if (!plan.Make(kernel, SampleBound(*source, kernel))) return nullptr;
  return RunConvolution(source, plan, Conversion(*source, plan, false), progress);
}

CKIPImage16Bit* SmoothImage16(const CKIPImage16Bit* source, UINT size, UINT percent, ImageProgressCallback progress) {
  CKIPConvolutionKernel kernel;
  // The && skips making the kernel when the source is unusable; built is then false and the caller
  // gets null.
  const bool built = IsUsable(source) && kernel.MakeSmooth(size, size, percent);
  return ConvolveWithBuilt(source, built, kernel, progress);
}

CKIPImage16Bit* SharpenSpacial16(const CKIPImage16Bit* source, UINT size, UINT percent,
                                 ImageProgressCallback progress) {
  CKIPConvolutionKernel kernel;
  const bool built = IsUsable(source) && kernel.MakeSharpenSpacial(size, size, percent);
  return ConvolveWithBuilt(source, built, kernel, progress);
}

CKIPImage16Bit* GaussianBlur16(const CKIPImage16Bit* source, UINT size, ImageProgressCallback progress) {
  CKIPConvolutionKernel kernel;
  // A size beyond the int range becomes -1, so MakeGaussian receives one definite negative side
  // instead of whatever the cast yields.
  const int side = size > 0x7FFFFFFFu ? -1 : static_cast<int>(size);
  const bool built = IsUsable(source) && kernel.MakeGaussian(side, side);
  return ConvolveWithBuilt(source, built, kernel, progress);
}

// Does not go through ConvolveWithBuilt because the response must be added to the source value
// before clamping: 100 with a response of -20.3 gives 79.7, stored as 80. Takes columns before
// rows, unlike the rank filters.
CKIPImage16Bit* SharpenImage16(const CKIPImage16Bit* source, UINT columns, UINT rows, UINT strength,
                               ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  CKIPConvolutionKernel kernel;
  if (!kernel.MakeSharpen(columns, rows, static_cast<double>(strength))) return nullptr;
  kip::nbh::ConvolutionPlan plan;
  if (!plan.Make(&kernel, SampleBound(*source, &kernel))) return nullptr;
  return RunConvolution(source, plan, Conversion(*source, plan, true), progress);
}

CKIPImage16Bit* SharpenImage16Square(const CKIPImage16Bit* source, UINT size, UINT strength,
                                     ImageProgressCallback progress) {
  return SharpenImage16(source, size, size, strength, progress);
}

CKIPImage16Bit* UnsharpMask16(const CKIPImage16Bit* source, double amount, UINT columns, UINT rows,
                              ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  // A NaN or infinite amount would carry into every difference it multiplies.
  if (!std::isfinite(amount)) {
    kip::ReportInvalidKernel();
    return nullptr;
  }
  CKIPConvolutionKernel kernel;
  auto side = [](UINT n) { return n > 0x7FFFFFFFu ? -1 : static_cast<int>(n); };
  if (!kernel.MakeGaussian(side(columns), side(rows))) return nullptr;
  // The blur and the difference run in one walk; the second run of
  // progress then only reports and polls.
  kip::nbh::ConvolutionPlan plan;
  if (!plan.Make(&kernel, SampleBound(*source, &kernel))) return nullptr;
  kip::nbh::ConvolutionResult<uint16_t> conversion = Conversion(*source, plan, false);
  // The stage is now the rounded blur, and the stored value is worked from it: v = 100, blur 90
  // and amount 0.5 give 100 + 10 x 0.5 = 105.
  conversion.unsharp = true;
  conversion.amount = amount;
  // Held in a smart pointer because the loop below can still give up.
  Image16Ptr result(RunConvolution(source, plan, conversion, progress));
  if (!result) return nullptr;
  const uint32_t height = source->GetHeight();
  kip::AbortPoller poller;
  for (uint32_t y = 0; y < height; ++y) {
    // An abort here discards an image that is already complete.
    if (poller.Poll()) return nullptr;
    kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(height));
  }
  return result.release();
}

CKIPImage16Bit* RemoveNoiseFast16(const CKIPImage16Bit* source, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  // Values are copied because the walk writes interior pixels only; the outer rows and columns
  // keep their source values.
  Image16Ptr result = MakeResult(*source, true);
  if (!result) return nullptr;
  kip::ResetAbort();
  const uint32_t height = source->GetHeight();
  // There is no interior row, and height - 2 below would wrap for a height of 1.
  if (height <= 2) return result.release();
  const Plane<uint16_t> plane = PlaneOf(*source);
  // Exclusive end, leaving out the last column. For widths up to 2 neither loop below runs.
  const int end = plane.width - 1;
  const ptrdiff_t stride = plane.stride;
  // Starts at row 1 and covers height - 2 rows. The walk counts s from 0, so s + 1 is the image
  // row: a height of 5 reports 0.2, 0.4 and 0.6.
  const bool done = kip::nbh::WalkBands(
      1, height - 2, source->GetWidth(), progress,
      [height](uint32_t s) { return static_cast<double>(s + 1) / static_cast<double>(height); },
      [&](uint32_t y0, uint32_t y1) {
        using V = kip::nbh::Words8;
        for (uint32_t y = y0; y < y1; ++y) {
          const uint16_t* in = plane.Row(static_cast<int>(y));
          uint16_t* out = result->GetRow(y);
          int x = 1;
          // The load at x + 1 reaches column x + 8, which this bound keeps within the row: for
          // width 10, x = 1 writes columns 1 to 8 and reads up to 9.
          for (; x + V::kLanes <= end; x += V::kLanes)
            kip::nbh::VMedian5(V::Load(in + x - stride), V::Load(in + x - 1), V::Load(in + x), V::Load(in + x + 1),
                               V::Load(in + x + stride))
                .Store(out + x);
          // Same selection on single values: 10, 10, 200, 11 and 12 give 11, so a lone bright
          // pixel disappears.
          for (; x < end; ++x) out[x] = kip::nbh::Median5(in[x - stride], in[x - 1], in[x], in[x + 1], in[x + stride]);
        }
      });
  return done ? result.release() : nullptr;
}

CKIPImage16Bit* RemoveNoiseMedian16(const CKIPImage16Bit* source, UINT maskRows, UINT maskColumns,
                                    ImageProgressCallback progress) {
  return RunRankFilter(source, maskRows, maskColumns, Rank::Median, progress);
}

CKIPImage16Bit* RemoveNoiseMedian16Square(const CKIPImage16Bit* source, UINT size, ImageProgressCallback progress) {
  return RemoveNoiseMedian16(source, size, size, progress);
}

// Shares the median's path and limits, but an empty mask gives the five-point cross median with
// clamped edges instead of zeros.
CKIPImage16Bit* DespeckleImage16(const CKIPImage16Bit* source, UINT maskRows, UINT maskColumns,
                                 ImageProgressCallback progress) {
  return RunRankFilter(source, maskRows, maskColumns, Rank::Despeckle, progress);
}

CKIPImage16Bit* DespeckleImage16Square(const CKIPImage16Bit* source, UINT size, ImageProgressCallback progress) {
  return DespeckleImage16(source, size, size, progress);
}
