/*
 * Crops, trims, flips and turns 1-, 8- and 24-bit images into a new image that the caller owns, or
 * gives null on bad input, failed allocation or abort. The result is made first, then WalkRowBands
 * hands blocks of rows and columns to a lambda that copies pixels into it. Memory rows run from
 * the bottom of the picture up, while rectangles count from the top and include their edges. A
 * 1-bit result starts with defined bytes because its pixels share them; the others start unfilled,
 * so their pixels and padding must all be written.
 */
#include "imaging/GeometryOperations.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "imaging/OperationFrame.h"
#include "imaging/Transpose.h"
#include "support/ColorArithmetic.h"

namespace {

using ImagePtr = std::unique_ptr<CKIPImage>;

// The 24-bit turn works in squares of this many pixels a side, so that the rows in use at one time
// stay few enough for the cache.
constexpr uint32_t kTile = 64;

// Gives 3 for 24 bits and 1 for 8, but 0 for 1 bit, so the 1-bit branches must count in bytes of
// eight pixels instead.
UINT BytesPerPixel(const CKIPImage& image) { return image.GetBitsPerPixel() / 8; }

// The padding byte for new rows. In an 8-bit image with a palette the bytes are indexes, so white
// is the nearest entry's index rather than 0xFF.
BYTE WhiteFill(const CKIPImage& image) {
  BYTE value = 0xFF;
  if (image.GetBitsPerPixel() == 8 && image.GetPalette()) image.FindNearestPaletteIndex(0x00FFFFFF, &value);
  return value;
}

// A new image of new geometry: the source's name, a duplicate of its palette,
// its bit depth. overwrite skips the white fill where every byte is written.
ImagePtr NewGeometry(const CKIPImage& source, UINT width, UINT height, UINT xdpi, UINT ydpi, bool overwrite) {
  ImagePtr result(new (std::nothrow) CKIPImage);
  if (!result) return nullptr;
  result->SetName(source.GetName());
  if (source.GetBitsPerPixel() != 24) {
    PaletteArray palette = source.DuplicatePalette();
    if (!palette) return nullptr;
    result->SetPalette(source.GetPaletteCount(), std::move(palette));
  }
  // With overwrite the new bytes hold nothing defined, so the caller must write the pixels and the
  // padding of each row. The 1-bit callers pass false, as they change single bits.
  const bool made = overwrite ? result->CreateForOverwrite(source.GetName(), width, height, xdpi, ydpi,
                                                           source.GetBitsPerPixel())
                              : result->Create(source.GetName(), width, height, xdpi, ydpi,
                                               source.GetBitsPerPixel());
  return made ? std::move(result) : nullptr;
}

// What Clone carries, without the pixel copy the operation overwrites anyway.
ImagePtr CloneForOverwrite(const CKIPImage& source) {
  ImagePtr result(new (std::nothrow) CKIPImage);
  if (!result) return nullptr;
  if (source.GetBitsPerPixel() != 24) {
    PaletteArray palette = source.DuplicatePalette();
    if (!palette) return nullptr;
    result->SetPalette(source.GetPaletteCount(), std::move(palette));
  }
  if (!result->CreateForOverwrite(source.GetName(), source.GetWidth(), source.GetHeight(),
                                  source.GetXResolution(), source.GetYResolution(), source.GetBitsPerPixel()))
    return nullptr;
  // NewGeometry leaves these out; the flips that keep the geometry carry them over.
  result->SetSourceFormat(source.GetSourceFormat());
  result->SetDrawFlipped(source.GetDrawFlipped());
  result->SetExtraWords(source.GetExtraWord1(), source.GetExtraWord2());
  return result;
}

void FillPadding(CKIPImage& image, UINT memoryRow, BYTE value) {
  const UINT padding = image.GetRowPadding();
  if (padding) std::memset(image.GetMemoryRow(memoryRow) + image.GetStride() - padding, value, padding);
}

// 1-bit rows: bit x of a row, leftmost pixel in the top bit of byte 0.
inline BYTE RowBit(const BYTE* row, UINT x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Builds result bytes [byteBegin, byteEnd) of a 1-bit row from source bits;
// sourceX(x) gives the source column of result column x. Bits past the width
// keep what the row held. Each byte is written by one thread only.
template <class SourceX>
void GatherBits(BYTE* destRow, const BYTE* srcRow, UINT width, UINT byteBegin, UINT byteEnd, SourceX sourceX) {
  for (UINT byte = byteBegin; byte < byteEnd; ++byte) {
    // The byte is read first because bits past the width stay as they were. At width 10, byte 1
    // gets columns 8 and 9 and keeps its lower six bits. The result row must therefore hold
    // defined values beforehand.
    BYTE value = destRow[byte];
    for (UINT bit = 0; bit < 8; ++bit) {
      const UINT x = byte * 8 + bit;
      if (x >= width) break;
      const BYTE mask = static_cast<BYTE>(0x80 >> bit);
      value = RowBit(srcRow, sourceX(x)) ? static_cast<BYTE>(value | mask) : static_cast<BYTE>(value & ~mask);
    }
    destRow[byte] = value;
  }
}

// Reads and rewrites a byte that eight columns share, so two threads must not set pixels of the
// same byte at once.
inline void SetRowBit(BYTE* row, UINT x, BYTE value) {
  const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
  row[x >> 3] = value ? static_cast<BYTE>(row[x >> 3] | mask) : static_cast<BYTE>(row[x >> 3] & ~mask);
}

double Fraction(uint32_t s, uint32_t n) { return static_cast<double>(s) / static_cast<double>(n); }

// Copies pixels of a row in reverse order: dest pixel i = src pixel count - 1 - i.
void ReverseRow(BYTE* dest, const BYTE* src, UINT count, UINT bytesPerPixel) {
  // A size other than 1 is taken as three bytes. The order of pixels turns round, but the bytes
  // within a pixel keep theirs. The two rows must not overlap.
  if (bytesPerPixel == 1) {
    for (UINT i = 0; i < count; ++i) dest[i] = src[count - 1 - i];
  } else {
    for (UINT i = 0; i < count; ++i) {
      const BYTE* p = src + 3 * static_cast<size_t>(count - 1 - i);
      dest[3 * i] = p[0];
      dest[3 * i + 1] = p[1];
      dest[3 * i + 2] = p[2];
    }
  }
}

// Quarter turn of memory rows [m0, m1) and source columns [c0, c1):
// clockwise, source (x, m) goes to result memory row W - 1 - x, column m;
// counter-clockwise to result memory row x, column H - 1 - m.
void TurnBlock(const CKIPImage& src, CKIPImage& dst, bool clockwise, uint32_t m0, uint32_t m1, uint32_t c0,
               uint32_t c1) {
  // An example with W = 4 and H = 3: source column 1 of memory row 2 goes clockwise to memory row
  // 2, column 2, and counter-clockwise to memory row 1, column 0. Within each depth the loops
  // cover just the given block, so blocks can be done in any order.
  const UINT W = src.GetWidth(), H = src.GetHeight();
  const UINT bpp = src.GetBitsPerPixel();
  if (bpp == 1) {
    for (uint32_t x = c0; x < c1; ++x) {
      BYTE* destRow = dst.GetMemoryRow(clockwise ? W - 1 - x : x);
      for (uint32_t m = m0; m < m1; ++m)
        SetRowBit(destRow, clockwise ? m : H - 1 - m, RowBit(src.GetMemoryRow(m), x));
    }
    return;
  }
  const ptrdiff_t srcStride = src.GetStride();
  // Clockwise, a larger x lands in a lower memory row, so the walk starts at row W - 1 and steps
  // backwards. The cast comes before the minus to negate a signed value.
  const ptrdiff_t dstStride = clockwise ? -static_cast<ptrdiff_t>(dst.GetStride()) : dst.GetStride();
  if (bpp == 8) {
    // Destination of source (x, m): row base + x * dstStride, column m (or H - 1 - m).
    BYTE* origin = clockwise ? dst.GetMemoryRow(W - 1) : dst.GetMemoryRow(0);
    if (clockwise)
      kip::TransposeBytes(src.GetMemoryRow(0), srcStride, origin, dstStride, m0, m1, c0, c1);
    else
      kip::TransposeBytesMirrored(src.GetMemoryRow(0), srcStride, origin, dstStride, H, m0, m1, c0, c1);
    return;
  }
  // Within a tile, one source column fills part of one result row: d stays put for each x while s
  // climbs by a source stride. The edges of the block cut the last tiles short.
  for (uint32_t x0 = c0; x0 < c1; x0 += kTile) {
    const uint32_t x1 = std::min(c1, x0 + kTile);
    for (uint32_t mt = m0; mt < m1; mt += kTile) {
      const uint32_t mEnd = std::min(m1, mt + kTile);
      for (uint32_t x = x0; x < x1; ++x) {
        BYTE* d = dst.GetMemoryRow(clockwise ? W - 1 - x : x);
        const BYTE* s = src.GetMemoryRow(mt) + 3 * static_cast<size_t>(x);
        for (uint32_t m = mt; m < mEnd; ++m, s += srcStride) {
          BYTE* p = d + 3 * static_cast<size_t>(clockwise ? m : H - 1 - m);
          p[0] = s[0];
          p[1] = s[1];
          p[2] = s[2];
        }
      }
    }
  }
}

CKIPImage* QuarterTurn(const CKIPImage* source, bool clockwise, ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  kip::ResetAbort();
  const UINT W = source->GetWidth(), H = source->GetHeight();
  const bool oneBit = source->GetBitsPerPixel() == 1;
  // Width and height change places, and so do the two resolutions: an image of 200 x 100 dpi comes
  // out as 100 x 200, which keeps its physical shape.
  ImagePtr result = NewGeometry(*source, H, W, source->GetYResolution(), source->GetXResolution(), !oneBit);
  if (!result) return nullptr;
  // TurnBlock writes pixels alone, so the padding of the W result rows is filled before the walk.
  if (!oneBit) {
    const BYTE fill = WhiteFill(*result);
    for (UINT r = 0; r < W; ++r) FillPadding(*result, r, fill);
  }
  const bool done = kip::WalkRowBands(
      H, 0, W, kip::BandRows(W) * 4, progress, [H](uint32_t s) { return Fraction(s, H); },
      [&](uint32_t s0, uint32_t s1, uint32_t c0, uint32_t c1) { TurnBlock(*source, *result, clockwise, s0, s1, c0, c1); });
  // An unfinished walk leaves a partial image, which the unique_ptr then frees; release passes a
  // finished one to the caller.
  return done ? result.release() : nullptr;
}

// The edges are inclusive, so a single pixel has left == right and top == bottom. They mean
// nothing while any is false.
struct TrimBox {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
};

bool Within(int a, int b, UINT tolerance) { return static_cast<UINT>(a > b ? a - b : b - a) <= tolerance; }

// Bounding box of the pixels of the area unlike the trim colour (0x00RRGGBB),
// each compared channel by channel as ColorsMatch does, palette images
// through their palette entries (an index without entry reads as 0).
TrimBox FindDifferingBox(const CKIPImage& source, UINT tolerance, UINT trim, const RECT& area) {
  const UINT bits = source.GetBitsPerPixel();
  const int tr = (trim >> 16) & 0xFF, tg = (trim >> 8) & 0xFF, tb = trim & 0xFF;
  // The palette is compared once per index, which leaves a table lookup for each pixel. A 1-bit
  // image uses entries 0 and 1.
  bool indexDiffers[256] = {};
  if (bits != 24) {
    for (UINT i = 0; i < 256; ++i) {
      UINT value = 0;
      source.GetPaletteEntry(i, &value);
      indexDiffers[i] = !(Within((value >> 16) & 0xFF, tr, tolerance) && Within((value >> 8) & 0xFF, tg, tolerance) &&
                          Within(value & 0xFF, tb, tolerance));
    }
  }
  auto differs = [&](const BYTE* row, LONG x) {
    if (bits == 24) {
      const BYTE* p = row + 3 * static_cast<size_t>(x);
      return !(Within(p[2], tr, tolerance) && Within(p[1], tg, tolerance) && Within(p[0], tb, tolerance));
    }
    // In 24-bit rows the bytes stand in the order blue, green, red; here the pixel is an index
    // into the table.
    return indexDiffers[bits == 8 ? row[x] : RowBit(row, static_cast<UINT>(x))];
  };
  std::mutex lock;
  TrimBox box;
  kip::ParallelForChunks(static_cast<uint32_t>(area.top), static_cast<uint32_t>(area.bottom + 1),
                         [&](uint32_t y0, uint32_t y1) {
    TrimBox local;
    for (uint32_t y = y0; y < y1; ++y) {
      const BYTE* row = source.GetRow(y);
      LONG first = area.left;
      while (first <= area.right && !differs(row, first)) ++first;
      if (first > area.right) continue;
      // The scan from the right stops at first, which is known to differ, so a row with one such
      // pixel gives last == first. Pixels between the two can't change the box and aren't read.
      LONG last = area.right;
      while (last > first && !differs(row, last)) --last;
      const LONG r = static_cast<LONG>(y);
      if (!local.any) local = TrimBox{first, r, last, r, true};
      local.left = std::min(local.left, first);
      local.right = std::max(local.right, last);
      local.top = std::min(local.top, r);
      local.bottom = std::max(local.bottom, r);
    }
    if (!local.any) return;
    // Each chunk keeps its own box and takes the lock once, at its end. Minimum and maximum don't
    // depend on order, so the threads may finish in any sequence.
    std::lock_guard<std::mutex> guard(lock);
    if (!box.any) box = local;
    box.left = std::min(box.left, local.left);
    box.right = std::max(box.right, local.right);
    box.top = std::min(box.top, local.top);
    box.bottom = std::max(box.bottom, local.bottom);
  });
  return box;
}

}  // namespace

CKIPImage* CropImage(const CKIPImage* source, int left, int top, int right, int bottom,
                     ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  kip::ResetAbort();
  const int W = static_cast<int>(source->GetWidth()), H = static_cast<int>(source->GetHeight());
  // Corners outside the image are pulled to its edge and then put in order. In an image 100 wide,
  // left = 150 and right = -5 become 99 and 0, and after the swap the full width is taken.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::max(right, 0);
  bottom = std::max(bottom, 0);
  left = std::min(left, W - 1);
  right = std::min(right, W - 1);
  top = std::min(top, H - 1);
  bottom = std::min(bottom, H - 1);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Equal edges would be one row or column, which is refused. A rectangle wholly beside the image
  // ends here too: 200 to 300 in a width of 100 becomes 99 to 99.
  if (left == right || top == bottom) return nullptr;
  const UINT width = static_cast<UINT>(right - left + 1), height = static_cast<UINT>(bottom - top + 1);
  const bool oneBit = source->GetBitsPerPixel() == 1;
  ImagePtr result =
      NewGeometry(*source, width, height, source->GetXResolution(), source->GetYResolution(), !oneBit);
  if (!result) return nullptr;
  const BYTE fill = WhiteFill(*result);
  const UINT bytesPerPixel = BytesPerPixel(*source);
  // The crop's lowest row comes first in memory. With H = 100 and bottom = 79, copying starts at
  // memory row 20.
  const UINT srcFirstRow = static_cast<UINT>(H - 1 - bottom);
  // For 1 bit the columns walked are result bytes, so no byte is split between chunks; otherwise
  // they are columns of the source.
  const uint32_t first = oneBit ? 0 : static_cast<uint32_t>(left);
  const uint32_t last = oneBit ? (width + 7) / 8 : static_cast<uint32_t>(right + 1);
  // This is the memory row copied last, so the fraction ends at 1. It is above 0, since top <
  // bottom <= H - 1.
  const double denominator = static_cast<double>(H - 1 - top);
  const bool done = kip::WalkRowBands(
      height, first, last, kip::BandRows(width) * 4, progress,
      [&](uint32_t k) { return static_cast<double>(srcFirstRow + k) / denominator; },
      [&](uint32_t k0, uint32_t k1, uint32_t c0, uint32_t c1) {
        for (uint32_t k = k0; k < k1; ++k) {
          const BYTE* srcRow = source->GetMemoryRow(srcFirstRow + k);
          BYTE* destRow = result->GetMemoryRow(k);
          if (oneBit) {
            GatherBits(destRow, srcRow, width, c0, c1, [left](UINT x) { return x + static_cast<UINT>(left); });
          } else {
            std::memcpy(destRow + (c0 - left) * bytesPerPixel, srcRow + size_t{c0} * bytesPerPixel,
                        size_t{c1 - c0} * bytesPerPixel);
            // The chunk that reaches the right edge also fills the padding, which does it once per
            // row.
            if (c1 == static_cast<uint32_t>(right + 1)) FillPadding(*result, k, fill);
          }
        }
      },
      kip::Split::Rows);
  return done ? result.release() : nullptr;
}

RECT FindTrimRect(const CKIPImage* source, UINT tolerance, const UINT* trimColor, const RECT* start,
                  ImageProgressCallback progress, bool* aborted) {
  const RECT none{0, 0, 0, 0};
  if (aborted) *aborted = false;
  if (!source || !source->IsValid() || !trimColor) return none;
  kip::ResetAbort();
  const LONG W = static_cast<LONG>(source->GetWidth()), H = static_cast<LONG>(source->GetHeight());
  RECT area = start ? *start : RECT{0, 0, W - 1, H - 1};
  // A start beyond the image goes back to 0, while an end beyond it moves to the last row or
  // column. An area less than two wide or high is then widened by one.
  if (area.top >= H) area.top = 0;
  if (area.bottom >= H) area.bottom = H - 1;
  if (area.bottom <= area.top) area.bottom = area.top + 1;
  if (area.left >= W) area.left = 0;
  if (area.right >= W) area.right = W - 1;
  if (area.right <= area.left) area.right = area.left + 1;
  // The widening may reach one past the image; nothing outside it is read.
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min(area.right, W - 1);
  area.bottom = std::min(area.bottom, H - 1);

  // The two walks (columns for top and bottom, rows for left and right)
  // give the bounding box of the differing pixels of the area; it is found
  // here row by row, and the walks' polls and reports follow in their order.
  const TrimBox box = FindDifferingBox(*source, tolerance, *trimColor & 0x00FFFFFF, area);
  // With no differing pixel, left and top lie past the image and above right and bottom, which
  // TrimColorCrop recognizes as nothing to keep.
  RECT found{W, H, 0, 0};
  if (box.any) found = RECT{box.left, box.top, std::max<LONG>(box.right, 0), std::max<LONG>(box.bottom, 0)};
  kip::AbortPoller poller;
  for (LONG x = area.left; x <= area.right; ++x) {
    if (poller.Poll()) {
      if (aborted) *aborted = true;
      return none;
    }
    kip::ReportProgress(progress, static_cast<double>(x) / (2.0 * W));
  }
  for (LONG y = area.top; y <= area.bottom; ++y) {
    if (poller.Poll()) {
      if (aborted) *aborted = true;
      return none;
    }
    // The column walk reports the first half of the progress and this one the second: y = 50 of
    // 100 gives 0.75.
    kip::ReportProgress(progress, static_cast<double>(y + H) / (2.0 * H));
  }
  return found;
}

CKIPImage* TrimColorCrop(const CKIPImage* source, UINT tolerance, const UINT* trimColor, RECT* rectangle,
                         ImageProgressCallback progress) {
  bool aborted = false;
  RECT r = FindTrimRect(source, tolerance, trimColor, nullptr, progress, &aborted);
  if (aborted) return nullptr;
  kip::ReportProgress(progress, 0.0);
  // Reached when the box is one row or column thick or nothing differs. In the second case r.left
  // is W, and the test against the size below returns null.
  if (!(r.right > r.left && r.bottom > r.top)) {
    if (!source) return nullptr;
    const LONG W = static_cast<LONG>(source->GetWidth()), H = static_cast<LONG>(source->GetHeight());
    if (W <= 2 || H <= 2) return nullptr;
    if (r.left >= W || r.right >= W || r.top >= H || r.bottom >= H) return nullptr;
    // CropImage refuses equal edges, so a thin box grows by one: in a width of 100, column 40
    // becomes 40 to 41 and column 99 becomes 98 to 99.
    if (r.left == r.right) {
      if (r.right + 1 < W)
        ++r.right;
      else
        --r.left;
    }
    if (r.top == r.bottom) {
      if (r.bottom + 1 < H)
        ++r.bottom;
      else
        --r.top;
    }
  }
  // The caller gets the rectangle after widening, and gets it even if the crop then fails.
  if (rectangle) *rectangle = r;
  return CropImage(source, r.left, r.top, r.right, r.bottom, progress);
}

CKIPImage* FlipHorizontal(const CKIPImage* source, ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  const bool oneBit = source->GetBitsPerPixel() == 1;
  // GatherBits keeps the bits past the width, so a 1-bit result has to begin as a full clone. The
  // other depths have their whole rows written and can skip that copy.
  ImagePtr result(oneBit ? source->Clone(true) : CloneForOverwrite(*source).release());
  if (!result) return nullptr;
  kip::ResetAbort();
  const UINT W = source->GetWidth(), H = source->GetHeight();
  const UINT bytesPerPixel = BytesPerPixel(*source);
  const UINT rowBytes = source->GetStride() - source->GetRowPadding();
  // Columns are result bytes for 1 bit (eight pixels share one) and result
  // pixels otherwise; the last chunk also carries the row padding over.
  const uint32_t last = oneBit ? rowBytes : W;
  const bool done = kip::WalkRowBands(
      H, 0, last, kip::BandRows(W) * 4, progress, [H](uint32_t s) { return Fraction(s, H); },
      [&](uint32_t s0, uint32_t s1, uint32_t c0, uint32_t c1) {
        for (uint32_t s = s0; s < s1; ++s) {
          const BYTE* srcRow = source->GetMemoryRow(s);
          BYTE* destRow = result->GetMemoryRow(s);
          if (oneBit) {
            GatherBits(destRow, srcRow, W, c0, c1, [W](UINT x) { return W - 1 - x; });
            continue;
          }
          // Result columns c0 to c1 come from source columns W - c1 to W - c0. With W = 100, the
          // chunk 0 to 30 reads 70 to 100, end excluded.
          ReverseRow(destRow + size_t{c0} * bytesPerPixel, srcRow + size_t{W - c1} * bytesPerPixel, c1 - c0,
                     bytesPerPixel);
          if (c1 == W)
            std::memcpy(destRow + rowBytes, srcRow + rowBytes, source->GetRowPadding());
        }
      },
      kip::Split::Rows);
  return done ? result.release() : nullptr;
}

CKIPImage* FlipVertical(const CKIPImage* source, ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  const UINT H = source->GetHeight();
  if (H < 2) {
    CKIPImage* clone = source->Clone(true);
    kip::ResetAbort();
    return clone;
  }
  ImagePtr result = CloneForOverwrite(*source);
  if (!result) return nullptr;
  kip::ResetAbort();
  const UINT stride = source->GetStride();
  // Whole rows move, so the columns here are the bytes of a row (padding
  // included); for 1 bit no byte is shared between chunks.
  const uint32_t steps = H / 2;
  const bool done = kip::WalkRowBands(
      steps, 0, stride, kip::BandRows(2 * uint64_t{stride}) * 4, progress,
      [H](uint32_t s) { return 2.0 * s / static_cast<double>(H); },
      [&](uint32_t s0, uint32_t s1, uint32_t c0, uint32_t c1) {
        for (uint32_t s = s0; s < s1; ++s) {
          // Both rows are read from the source and written to the result, so the swap needs no
          // spare row. One step finishes two rows, hence H / 2 steps.
          std::memcpy(result->GetMemoryRow(s) + c0, source->GetMemoryRow(H - 1 - s) + c0, c1 - c0);
          std::memcpy(result->GetMemoryRow(H - 1 - s) + c0, source->GetMemoryRow(s) + c0, c1 - c0);
        }
      },
      kip::Split::Rows);
  // An odd height leaves a middle row that no pair covers, and the result began without pixels. At
  // H = 5 the steps handle rows 0 and 4, then 1 and 3, and row 2 is copied here.
  if (done && (H & 1))
    std::memcpy(result->GetMemoryRow(H / 2), source->GetMemoryRow(H / 2), stride);
  return done ? result.release() : nullptr;
}

CKIPImage* Rotate90(const CKIPImage* source, ImageProgressCallback progress) {
  return QuarterTurn(source, true, progress);
}

CKIPImage* Rotate90CounterClockwise(const CKIPImage* source, ImageProgressCallback progress) {
  return QuarterTurn(source, false, progress);
}

// Does both flips in one pass: source memory row s goes to H - 1 - s with its pixels reversed.
// Size and resolutions stay, as the axes don't change places.
CKIPImage* Rotate180(const CKIPImage* source, ImageProgressCallback progress) {
  if (!source || !source->IsValid()) return nullptr;
  kip::ResetAbort();
  const UINT W = source->GetWidth(), H = source->GetHeight();
  const bool oneBit = source->GetBitsPerPixel() == 1;
  ImagePtr result = NewGeometry(*source, W, H, source->GetXResolution(), source->GetYResolution(), !oneBit);
  if (!result) return nullptr;
  const BYTE fill = WhiteFill(*result);
  const UINT bytesPerPixel = BytesPerPixel(*source);
  const uint32_t last = oneBit ? (W + 7) / 8 : W;
  const bool done = kip::WalkRowBands(
      H, 0, last, kip::BandRows(W) * 4, progress, [H](uint32_t s) { return Fraction(s, H); },
      [&](uint32_t s0, uint32_t s1, uint32_t c0, uint32_t c1) {
        for (uint32_t s = s0; s < s1; ++s) {
          const BYTE* srcRow = source->GetMemoryRow(s);
          BYTE* destRow = result->GetMemoryRow(H - 1 - s);
          if (oneBit) {
            GatherBits(destRow, srcRow, W, c0, c1, [W](UINT x) { return W - 1 - x; });
            continue;
          }
          ReverseRow(destRow + size_t{c0} * bytesPerPixel, srcRow + size_t{W - c1} * bytesPerPixel, c1 - c0,
                     bytesPerPixel);
          // Padding is filled with white here, where FlipHorizontal copies the source's.
          if (c1 == W) FillPadding(*result, H - 1 - s, fill);
        }
      },
      kip::Split::Rows);
  return done ? result.release() : nullptr;
}
