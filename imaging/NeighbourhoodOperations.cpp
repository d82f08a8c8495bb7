/*
 * Makes new images from a source by neighbourhood filters, an emboss and a thumbnail scaler.
 * Convolution, sharpening and unsharp masking each make a ConvolutionPlan and share
 * RunConvolution, while both mask rank filters share RunRankFilter; these two runners write into a
 * BlankCopy through WalkBands, using scratch leased for a band. The abort flag is reset before a
 * row walk, so an earlier Escape does not end a new operation. A result stays in an ImagePtr until
 * the work is done, so an early return frees it. The per-pixel functions work out one value
 * straight from raw bits, without a plan.
 */
#include "imaging/NeighbourhoodOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/ConvolutionPlan.h"
#include "imaging/NeighbourhoodCore.h"
#include "imaging/OperationFrame.h"
#include "imaging/PointOperations.h"

namespace {

using ImagePtr = std::unique_ptr<CKIPImage>;
using kip::nbh::ClampIndex;
using kip::nbh::Plane;

// The filters rank and weigh the bytes as brightness. Indices into a colour palette have no such
// order, so an 8-bit image without a grey palette is refused.
bool IsAccepted(const CKIPImage* source) {
  if (!source || !source->IsValid()) return false;
  const UINT bits = source->GetBitsPerPixel();
  return bits == 24 || (bits == 8 && source->IsGrayPalette());
}

bool IsUsable(const CKIPConvolutionKernel* kernel) { return kernel && kernel->HasCoefficients(); }

// The step is the distance in bytes between the same channel of two neighbouring pixels. Callers
// have already run IsAccepted, so anything but 24 bits is 8-bit here.
Plane<uint8_t> PlaneOf(const CKIPImage& image) {
  return kip::nbh::PlaneOf<uint8_t>(image.GetBits(), image.GetStride(), image.GetWidth(), image.GetHeight(),
                                    image.GetBitsPerPixel() == 24 ? 3 : 1);
}

uint64_t ElementsPerRow(const CKIPImage& image) {
  return uint64_t{image.GetWidth()} * (image.GetBitsPerPixel() == 24 ? 3 : 1);
}

// The height is captured by value, so the returned function outlives this call. Row 50 of 200
// gives 0.25, and the last row gives 0.995, not 1.
auto RowFraction(uint32_t height) {
  return [height](uint32_t s) { return static_cast<double>(s) / static_cast<double>(height); };
}

// What Clone(false) makes, a blank copy, without filling the pixels white
// first: the operations write every pixel themselves, and Row fills the
// row's padding white as Clone(false) would, or with the source's padding
// as Clone(true) would when keepPadding.
struct BlankCopy {
  // Stays null unless every step of the constructor succeeded; callers must test it before they
  // call Row.
  ImagePtr image;
  // Borrowed, so the source must outlive this object. Row copies from the same offset in it, which
  // relies on both images having the same width, depth and stride.
  const CKIPImage* padded = nullptr;
  // The byte that fills the padding: 0xFF, or for a palette image the index found for white.
  BYTE white = 0xFF;
  UINT padding = 0;

  explicit BlankCopy(const CKIPImage& source, bool keepPadding = false) {
    if (keepPadding) padded = &source;
    ImagePtr copy(new (std::nothrow) CKIPImage);
    if (!copy) return;
    if (source.GetBitsPerPixel() != 24 && source.GetPalette() && source.GetPaletteCount()) {
      PaletteArray palette = source.DuplicatePalette();
      if (!palette) return;
      copy->SetPalette(source.GetPaletteCount(), std::move(palette));
    }
    if (!copy->CreateForOverwrite(source.GetName(), source.GetWidth(), source.GetHeight(), source.GetXResolution(),
                                  source.GetYResolution(), source.GetBitsPerPixel()))
      return;
    copy->SetSourceFormat(source.GetSourceFormat());
    copy->SetDrawFlipped(source.GetDrawFlipped());
    copy->SetExtraWords(source.GetExtraWord1(), source.GetExtraWord2());
    // In a palette image a byte is an index and not a brightness, so the entry nearest to white
    // has to be looked up.
    if (copy->GetBitsPerPixel() == 8 && copy->GetPalette()) copy->FindNearestPaletteIndex(0x00FFFFFF, &white);
    // The bytes of a row after its last pixel: 101 pixels of 24 bits take 303 bytes, so a stride
    // of 304 leaves 1.
    padding = copy->GetStride() - static_cast<UINT>(ElementsPerRow(*copy));
    image = std::move(copy);
  }
  // The memory row to write; its padding is filled.
  BYTE* Row(uint32_t y) const {
    // Touches row y alone, so calls for different rows do not disturb each other. The pixels are
    // still unset on return and the caller must write all of them.
    BYTE* row = image->GetMemoryRow(y);
    if (!padding) return row;
    const UINT at = image->GetStride() - padding;
    if (padded)
      std::memcpy(row + at, padded->GetMemoryRow(y) + at, padding);
    else
      std::memset(row + at, white, padding);
    return row;
  }
};

// The convolution walk: each value through the conversion's stages. The
// unsharp mask keeps the source's row padding, as its copy does.
CKIPImage* RunConvolution(const CKIPImage* source, const kip::nbh::ConvolutionPlan& plan,
                          const kip::nbh::ConvolutionResult<uint8_t>& conversion, ImageProgressCallback progress) {
  BlankCopy result(*source, conversion.unsharp);
  if (!result.image) return nullptr;
  kip::ResetAbort();
  const Plane<uint8_t> plane = PlaneOf(*source);
  kip::nbh::ScratchSlots slots;
  // Scratch is allocated before the walk, so a shortage of memory ends the operation before any
  // row is computed.
  if (!slots.Make(plan.ScratchBytes(plane.width, plane.step))) return nullptr;
  const uint32_t height = source->GetHeight();
  const bool done = kip::nbh::WalkBands(0, height, ElementsPerRow(*source) * plan.UnitsPerElement(), progress,
                                        RowFraction(height), [&](uint32_t y0, uint32_t y1) {
                                          // The lease lasts for one call of the band function, and
                                          // the rows of that band reuse the same buffer one after
                                          // another.
                                          kip::nbh::SlotLease lease(slots);
                                          for (uint32_t y = y0; y < y1; ++y)
                                            plan.Row(plane, static_cast<int>(y), lease.As<void>(),
                                                     source->GetMemoryRow(y), result.Row(y), conversion);
                                        });
  return done ? result.image.release() : nullptr;
}

// The clamped mask neighbourhood of one value, in row-major order.
void FillBucket(RankBucket* bucket, const CKIPConvolutionKernel* mask, const BYTE* bits, int x, int y, int width,
                int height, int stride, int bytesPerPixel, int channel) {
  // The bucket is reused from value to value, so what the last neighbourhood left must go first.
  bucket->Clear();
  const int rows = static_cast<int>(mask->GetRows()), columns = static_cast<int>(mask->GetColumns());
  // The anchor is the mask cell that lies on the pixel itself. With three columns and anchor
  // column 1, x = 0 asks for columns -1, 0 and 1 and reads 0, 0 and 1. An edge pixel can thus
  // count more than once, and the bucket gets rows x columns values everywhere.
  const int ar = static_cast<int>(mask->GetAnchorRow()), ac = static_cast<int>(mask->GetAnchorColumn());
  for (int r = 0; r < rows; ++r) {
    const int yy = ClampIndex(y - ar + r, height - 1);
    for (int c = 0; c < columns; ++c) {
      const int xx = ClampIndex(x - ac + c, width - 1);
      // The row offset is widened before the multiplication, so a large image does not overflow an
      // int.
      bucket->Add(bits[static_cast<ptrdiff_t>(yy) * stride + xx * bytesPerPixel + channel]);
    }
  }
}

enum class Rank { Median, Despeckle };

// Takes only the size and anchor of the mask; its coefficients must exist but their values play no
// part in the ranking. The mask is checked before the source, so a bad mask is reported even when
// the source is null.
CKIPImage* RunRankFilter(const CKIPImage* source, const CKIPConvolutionKernel* mask, Rank kind,
                         ImageProgressCallback progress) {
  if (!IsUsable(mask)) {
    kip::ReportInvalidKernel();
    return nullptr;
  }
  if (!IsAccepted(source)) return nullptr;
  const kip::rank::Mask m{static_cast<int>(mask->GetRows()), static_cast<int>(mask->GetColumns()),
                          static_cast<int>(mask->GetAnchorRow()), static_cast<int>(mask->GetAnchorColumn())};
  // The per-column value lists of the plain form would hold width x cells values.
  if (!kip::FitsByteLimit(source->GetWidth(), m.Cells(), 4)) {
    kip::ReportKernelTooLarge();
    return nullptr;
  }
  BlankCopy result(*source);
  if (!result.image) return nullptr;
  kip::ResetAbort();
  kip::nbh::ScratchSlots slots;
  const bool square = m.IsSquare3();
  // The square rows work without scratch, so no slots are made for them.
  if (!square && !slots.Make(kip::rank::RankScratchBytes(255, m))) return nullptr;
  const Plane<uint8_t> plane = PlaneOf(*source);
  const uint32_t height = source->GetHeight();
  // Work estimate for one row: a mask of 5 rows counts 2 x 5 + 8 = 18 units for each value, the
  // square form 8.
  const uint64_t units = ElementsPerRow(*source) * (square ? 8 : 2 * uint64_t(m.rows) + 8);
  const bool done = kip::nbh::WalkBands(0, height, units, progress, RowFraction(height), [&](uint32_t y0, uint32_t y1) {
    if (square) {
      for (uint32_t y = y0; y < y1; ++y) {
        if (kind == Rank::Median)
          kip::rank::Square3Row<false>(plane, static_cast<int>(y), result.Row(y));
        else
          kip::rank::Square3Row<true>(plane, static_cast<int>(y), result.Row(y));
      }
      return;
    }
    // Must come after the square branch has returned, because the slots were not made for it.
    kip::nbh::SlotLease lease(slots);
    for (uint32_t y = y0; y < y1; ++y) {
      if (kind == Rank::Median)
        kip::rank::MedianRow(plane, m, static_cast<int>(y), lease.As<void>(), 255, result.Row(y));
      else
        kip::rank::DespeckleRow(plane, m, static_cast<int>(y), lease.As<void>(), 255, result.Row(y));
    }
  });
  return done ? result.image.release() : nullptr;
}

}  // namespace

double ConvolvePixel(const CKIPConvolutionKernel* kernel, const BYTE* bits, int x, int y, int width, int height,
                     int stride) {
  return ConvolvePixelChannel(kernel, bits, x, y, width, height, stride, 1, 0);
}

// The result is neither rounded nor clamped, so it may be negative or above 255. Missing input
// gives 0.0, which a caller cannot tell from a true response of 0.
double ConvolvePixelChannel(const CKIPConvolutionKernel* kernel, const BYTE* bits, int x, int y, int width, int height,
                            int stride, int bytesPerPixel, int channel) {
  if (!kernel || !bits || !kernel->GetCoefficients()) return 0.0;
  const int rows = static_cast<int>(kernel->GetRows()), columns = static_cast<int>(kernel->GetColumns());
  const int ar = static_cast<int>(kernel->GetAnchorRow()), ac = static_cast<int>(kernel->GetAnchorColumn());
  double sum = 0.0;
  for (int r = 0; r < rows; ++r) {
    const int yy = ClampIndex(y - ar + r, height - 1);
    for (int c = 0; c < columns; ++c) {
      const int xx = ClampIndex(x - ac + c, width - 1);
      // The kernel is laid on without mirroring, and GetCoefficient takes the column first.
      // Coefficients -1, 0, 1 with anchor column 1 over the values 10, 20, 30 sum to 20 before the
      // factor.
      sum += static_cast<double>(bits[static_cast<ptrdiff_t>(yy) * stride + xx * bytesPerPixel + channel]) *
             kernel->GetCoefficient(static_cast<UINT>(c), static_cast<UINT>(r));
    }
  }
  return sum * kernel->GetFactor();
}

// The bucket is the caller's working store and loses its contents, so two threads must not share
// one. A null argument gives 0.
BYTE MedianPixel(RankBucket* bucket, const CKIPConvolutionKernel* mask, const BYTE* bits, int x, int y, int width,
                 int height, int stride, int bytesPerPixel, int channel) {
  if (!bucket || !mask || !bits) return 0;
  FillBucket(bucket, mask, bits, x, y, width, height, stride, bytesPerPixel, channel);
  return static_cast<BYTE>(bucket->Median());
}

BYTE DespecklePixel(RankBucket* bucket, const CKIPConvolutionKernel* mask, const BYTE* bits, int x, int y, int width,
                    int height, int stride, int bytesPerPixel, int channel) {
  if (!bucket || !mask || !bits) return 0;
  FillBucket(bucket, mask, bits, x, y, width, height, stride, bytesPerPixel, channel);
  const Plane<uint8_t> plane{bits, stride, width, height, bytesPerPixel};
  const BYTE centre = plane.Row(y)[x * bytesPerPixel + channel];
  // The replacement comes from the raw pixels around the centre and not from the bucket, so it
  // does not depend on the mask's size.
  return bucket->IsWithinCentralPart(centre, 0.5) ? centre : kip::nbh::CrossMedian(plane, x, y, channel);
}

CKIPImage* ConvolveImage(const CKIPImage* source, const CKIPConvolutionKernel* kernel, ImageProgressCallback progress) {
  if (!IsUsable(kernel)) {
    kip::ReportInvalidKernel();
    return nullptr;
  }
  if (!IsAccepted(source)) return nullptr;
  kip::nbh::ConvolutionPlan plan;
  if (!plan.Make(kernel, 255.0)) return nullptr;
  return RunConvolution(source, plan, {plan.Factor(), 255.0, 0.0, false}, progress);
}

// Differs from ConvolveImage in the true of the conversion, which adds the source value to the
// response. A null kernel is not refused here but handed on to the plan.
CKIPImage* SharpenImage(const CKIPImage* source, const CKIPConvolutionKernel* kernel, ImageProgressCallback progress) {
  if (!IsAccepted(source)) return nullptr;
  kip::nbh::ConvolutionPlan plan;
  if (!plan.Make(kernel, 255.0)) return nullptr;
  return RunConvolution(source, plan, {plan.Factor(), 255.0, 0.0, true}, progress);
}

// The blur and the difference run in one walk, each value from its own
// blurred value; the second run of progress then only reports and polls.
CKIPImage* UnsharpMask(const CKIPImage* source, double amount, int width, int height, ImageProgressCallback progress) {
  if (!IsAccepted(source)) return nullptr;
  // A NaN or infinite amount would spoil every value it is multiplied into, so it is refused
  // before any work.
  if (!std::isfinite(amount)) {
    kip::ReportInvalidKernel();
    return nullptr;
  }
  CKIPConvolutionKernel kernel;
  if (!kernel.MakeGaussian(width, height)) return nullptr;
  kip::nbh::ConvolutionPlan plan;
  if (!plan.Make(&kernel, 255.0)) return nullptr;
  // With an amount of 1.5, a value of 100 whose blurred value is 90 becomes 100 + 10 x 1.5 = 115.
  ImagePtr result(RunConvolution(source, plan, {plan.Factor(), 255.0, 0.0, false, true, amount}, progress));
  if (!result) return nullptr;
  const uint32_t rows = source->GetHeight();
  kip::AbortPoller poller;
  for (uint32_t y = 0; y < rows; ++y) {
    // The image is already complete here, yet an Escape still discards it and the caller gets
    // null.
    if (poller.Poll()) return nullptr;
    kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(rows));
  }
  return result.release();
}

CKIPImage* RemoveNoiseFast(const CKIPImage* source, ImageProgressCallback progress) {
  if (!IsAccepted(source)) return nullptr;
  // A full copy, since the walk writes only inner pixels and the border must already hold the
  // source's values.
  ImagePtr result(source->Clone(true));
  if (!result) return nullptr;
  kip::ResetAbort();
  const uint32_t height = source->GetHeight();
  // There is no inner row, and for a height of 1 the unsigned height - 2 below would wrap to a
  // huge number.
  if (height <= 2) return result.release();
  const Plane<uint8_t> plane = PlaneOf(*source);
  // Positions are bytes, so the channels need no loop of their own. At width 5 and step 3 the
  // inner values are bytes 3 to 11, and eEnd is 12.
  const int step = plane.step, eEnd = (plane.width - 1) * step;
  const ptrdiff_t stride = plane.stride;
  const bool done = kip::nbh::WalkBands(
      1, height - 2, ElementsPerRow(*source), progress,
      [height](uint32_t s) { return static_cast<double>(s + 1) / static_cast<double>(height); },
      [&](uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y) {
          const BYTE* in = plane.Row(static_cast<int>(y));
          // Reads come from the source and writes go to the result, so a filtered value does not
          // feed its neighbours.
          BYTE* out = result->GetMemoryRow(y);
          int e = step;
          // The furthest load ends at e + step + 16, which is at most eEnd + step, the end of the
          // row's pixels. A grey row of 20 pixels does bytes 1 to 16 in one block and leaves 17
          // and 18 to the loop below.
          for (; e + 16 <= eEnd; e += 16) {
            using V = kip::nbh::Bytes16;
            kip::nbh::VMedian5(V::Load(in + e - stride), V::Load(in + e - step), V::Load(in + e),
                               V::Load(in + e + step), V::Load(in + e + stride))
                .Store(out + e);
          }
          for (; e < eEnd; ++e)
            out[e] = kip::nbh::Median5(in[e - stride], in[e - step], in[e], in[e + step], in[e + stride]);
        }
      });
  return done ? result.release() : nullptr;
}

CKIPImage* RemoveNoiseMedian(const CKIPImage* source, const CKIPConvolutionKernel* mask,
                             ImageProgressCallback progress) {
  return RunRankFilter(source, mask, Rank::Median, progress);
}

CKIPImage* DespeckleImage(const CKIPImage* source, const CKIPConvolutionKernel* mask, ImageProgressCallback progress) {
  return RunRankFilter(source, mask, Rank::Despeckle, progress);
}

namespace {

// Owns a memory device context and deletes it at the end of the scope. Get returns null when it
// could not be created.
class MemoryDC {
public:
  MemoryDC() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~MemoryDC() {
    if (m_dc) DeleteDC(m_dc);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC Get() const { return m_dc; }

private:
  HDC m_dc;
};

// Selects an object for the length of a scope and then puts the previous one back. It must end
// before the device context does; after a failed selection there is nothing to restore.
class SelectedObject {
public:
  SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (m_previous) SelectObject(m_dc, m_previous);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  bool IsSelected() const { return m_previous != nullptr; }

private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

}  // namespace

CKIPImage* MakeThumbnailImage(const CKIPImage* image, UINT size) {
  if (!image || !image->IsValid()) return nullptr;
  // A size of 0 means no limit: the copy keeps its dimensions and its own pixel format.
  if (size == 0) return image->Clone(true);
  const double width = image->GetWidth(), height = image->GetHeight();
  const double sx = width > size ? size / width : 1.0;
  const double sy = height > size ? size / height : 1.0;
  // The smaller factor makes both sides fit: 400 x 200 into 100 gives 0.25 and 0.5, so the result
  // is 100 x 50.
  const double s = std::min(sx, sy);
  if (s >= 1.0) return image->Clone(true);
  // A very thin image still gets a line of one pixel.
  const UINT newWidth = std::max(1u, static_cast<UINT>(width * s + 0.5));
  // Adding 0.5 rounds to the nearest pixel. At a factor of 0.1 a height of 3 becomes 0.8, is cut
  // to 0, and is raised to 1.
  const UINT newHeight = std::max(1u, static_cast<UINT>(height * s + 0.5));
  ImagePtr result(new (std::nothrow) CKIPImage);
  if (!result || !result->Create(image->GetName(), newWidth, newHeight, 0, 0, 24)) return nullptr;
  MemoryDC dc;
  if (!dc.Get()) return nullptr;
  {
    // The inner block takes the bitmap out of the device context before the image is returned, or
    // freed on failure; GDI does not delete a bitmap that is still selected.
    SelectedObject selected(dc.Get(), result->GetBitmapHandle());
    if (!selected.IsSelected()) return nullptr;
    SetStretchBltMode(dc.Get(), HALFTONE);
    // Windows requires the brush origin to be set again after HALFTONE is chosen, or the brush may
    // be misaligned.
    SetBrushOrgEx(dc.Get(), 0, 0, nullptr);
    if (!image->StretchBltToHDC(dc.Get(), 0, 0, static_cast<int>(newWidth), static_cast<int>(newHeight), 0, 0,
                                static_cast<int>(width), static_cast<int>(height)))
      return nullptr;
  }
  // GDI may batch its drawing calls, so they are flushed before anyone reads the pixels directly.
  GdiFlush();
  return result.release();
}

namespace {

// Into [0, 360), or (0, 360] from above, as repeated steps of 360 would
// give; a non-finite angle counts as 0.
double NormalisedAzimuth(double azimuth) {
  if (!std::isfinite(azimuth)) return 0.0;
  if (azimuth > 360.0) {
    // The remainder keeps the sign of the angle: 725 gives 5, 720 gives 360, and -90 gives 270 in
    // the branch below.
    const double rest = std::fmod(azimuth, 360.0);
    return rest == 0.0 ? 360.0 : rest;
  }
  if (azimuth < 0.0) {
    const double rest = std::fmod(azimuth, 360.0);
    return rest < 0.0 ? rest + 360.0 : rest;
  }
  return azimuth;
}

}  // namespace

CKIPImage* Emboss(const CKIPImage* source, double azimuth, double elevation, double depth,
                  ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  const bool grey = source->GetBitsPerPixel() == 8 && source->IsGrayPalette();
  // Works on a grey version, so a colour source is converted first; the source itself is not
  // changed.
  ImagePtr version(grey ? source->Clone(true) : ConvertToGray8(source, nullptr));
  if (!version) return nullptr;
  kip::ResetAbort();
  azimuth = NormalisedAzimuth(azimuth);
  elevation = kip::nbh::ClampDouble(elevation, 0.0, 90.0);
  depth = kip::nbh::ClampDouble(depth, 0.0, 1.0);
  ImagePtr result(version->Clone(true));
  if (!result) return nullptr;
  constexpr double kPi = 3.14159265358979323846;
  const double a = azimuth * kPi / 180.0, e = elevation * kPi / 180.0;
  const double lx = std::cos(a) * std::cos(e) * 256.0;
  const double ly = std::sin(a) * std::sin(e) * 256.0;
  const double lz = std::sin(e) * 256.0;
  // Depth 0 gives 1530 and depth 1 gives 0. The smaller this upright part, the more a given slope
  // tilts the surface.
  const double nz = (1.0 - depth) * 1530.0;
  const int width = static_cast<int>(version->GetWidth()), height = static_cast<int>(version->GetHeight());
  kip::AbortPoller poller;
  for (int y = 0; y < height; ++y) {
    const BYTE* below = version->GetMemoryRow(static_cast<UINT>(ClampIndex(y - 1, height - 1)));
    const BYTE* row = version->GetMemoryRow(static_cast<UINT>(y));
    const BYTE* above = version->GetMemoryRow(static_cast<UINT>(ClampIndex(y + 1, height - 1)));
    BYTE* out = result->GetMemoryRow(static_cast<UINT>(y));
    for (int x = 0; x < width; ++x) {
      const int left = ClampIndex(x - 1, width - 1), right = ClampIndex(x + 1, width - 1);
      // Positive where the left side is brighter. Columns of 10 on the left and 20 on the right
      // give 30 - 60 = -30.
      const int nx = (below[left] + row[left] + above[left]) - (below[right] + row[right] + above[right]);
      const int ny = (below[left] + below[x] + below[right]) - (above[left] + above[x] + above[right]);
      double shade = lz;
      // A flat spot takes the upright light alone, 128 at an elevation of 30 degrees. The test
      // also avoids 0 / 0 at depth 1, where nz is 0 as well.
      if (nx != 0 || ny != 0) {
        const double d = ny * ly + nx * lx + nz * lz;
        // Light times surface normal, divided by the normal's length; a surface turned away is
        // black. With azimuth 0, elevation 0, depth 1, nx = 30 and ny = 0, d is 7680 and the shade
        // 256, which is then clamped to 255.
        shade = d < 0.0 ? 0.0 : d / std::sqrt(static_cast<double>(nx) * nx + static_cast<double>(ny) * ny + nz * nz);
      }
      out[x] = static_cast<BYTE>(kip::nbh::TruncClamped(shade, 255.0));
    }
    if (poller.Poll()) return nullptr;
    kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(height));
  }
  return result.release();
}
