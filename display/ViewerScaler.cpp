#include "display/ViewerScaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/ParallelLoop.h"

namespace {

// Where destination index d (of count) starts in a source span of length n.
int SourceStart(int64_t d, int64_t count, int64_t n) { return static_cast<int>(d * n / count); }

struct Spans {
  std::vector<int> start;  // source column (row) of each destination one
  std::vector<int> end;    // one past its last, at least start + 1
};

// For destinations first .. last - 1 of a target [targetStart, targetStart + count).
Spans MakeSpans(int first, int last, int targetStart, int count, int sourceStart, int n) {
  Spans spans;
  spans.start.resize(static_cast<size_t>(last - first));
  spans.end.resize(spans.start.size());
  for (int d = first; d < last; ++d) {
    int s = SourceStart(d - targetStart, count, n);
    int e = std::max(SourceStart(d - targetStart + 1, count, n), s + 1);
    spans.start[d - first] = sourceStart + std::min(s, n - 1);
    spans.end[d - first] = sourceStart + std::min(e, n);
  }
  return spans;
}

// The image's colours as 0x00RRGGBB words, for 8-bit pixels.
bool PaletteWords(const CKIPImage& image, const RGBQUAD* table, uint32_t* words) {
  const RGBQUAD* palette = table ? table : image.GetPalette();
  const UINT count = table ? 256 : image.GetPaletteCount();
  if (!palette || count == 0) return false;
  for (UINT i = 0; i < 256; ++i) {
    const RGBQUAD& q = palette[std::min(i, count - 1)];
    words[i] = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
  }
  return true;
}

// Colours summed in one 64-bit word, 21 bits a channel: enough for the
// 8,000 pixels a destination pixel covers at the smallest zoom.
constexpr int kLane = 21;
constexpr uint64_t kLaneMask = (uint64_t{1} << kLane) - 1;

inline uint64_t Spread(uint32_t red, uint32_t green, uint32_t blue) {
  return (uint64_t{red} << (2 * kLane)) | (uint64_t{green} << kLane) | blue;
}

struct Job {
  const CKIPImage* image;
  bool eightBit;
  bool identityGrey;  // palette entry i is (i, i, i): levels average as they are
  uint32_t palette[256];
  uint64_t spread[256];
  Spans columns;
  Spans rows;
  int firstX, firstY;
  BYTE* bits;
  int stride;
};


uint32_t* OutputRow(const Job& job, uint32_t i) {
  return reinterpret_cast<uint32_t*>(job.bits + static_cast<size_t>(job.firstY + static_cast<int>(i)) * job.stride) +
         job.firstX;
}

// Enlarging: one source pixel each; rows that repeat a source row are copies.
void DrawRowsNearest(const Job& job, uint32_t begin, uint32_t end) {
  const size_t columns = job.columns.start.size();
  for (uint32_t i = begin; i < end; ++i) {
    uint32_t* out = OutputRow(job, i);
    if (i > begin && job.rows.start[i] == job.rows.start[i - 1]) {
      std::memcpy(out, OutputRow(job, i - 1), columns * sizeof(uint32_t));
      continue;
    }
    const BYTE* row = job.image->GetRow(static_cast<UINT>(job.rows.start[i]));
    if (job.eightBit) {
      for (size_t c = 0; c < columns; ++c) out[c] = job.palette[row[job.columns.start[c]]];
    } else {
      for (size_t c = 0; c < columns; ++c) {
        const BYTE* p = row + 3 * static_cast<size_t>(job.columns.start[c]);
        out[c] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
    }
  }
}

// Reducing: the average of the covered pixels. The spans of neighbouring
// columns meet, so each source row is read once from left to right.
// read(row, x) gives a pixel as a Sum, finish(sum, count) the output word.
template <class Sum, class Read, class Finish>
void DrawRowsAveraged(const Job& job, uint32_t begin, uint32_t end, Read read, Finish finish) {
  const size_t columns = job.columns.start.size();
  std::vector<Sum> sums(columns);
  for (uint32_t i = begin; i < end; ++i) {
    uint32_t* out = OutputRow(job, i);
    const int y0 = job.rows.start[i], y1 = job.rows.end[i];
    std::fill(sums.begin(), sums.end(), Sum{0});
    for (int y = y0; y < y1; ++y) {
      const BYTE* row = job.image->GetRow(static_cast<UINT>(y));
      for (size_t c = 0; c < columns; ++c) {
        Sum sum = 0;
        const int last = job.columns.end[c];
        for (int x = job.columns.start[c]; x < last; ++x) sum += read(row, x);
        sums[c] += sum;
      }
    }
    const uint32_t rowsCovered = static_cast<uint32_t>(y1 - y0);
    for (size_t c = 0; c < columns; ++c)
      out[c] = finish(sums[c], rowsCovered * static_cast<uint32_t>(job.columns.end[c] - job.columns.start[c]));
  }
}

uint32_t AverageColour(uint64_t sum, uint32_t n) {
  const uint32_t half = n / 2;
  const uint32_t red = (static_cast<uint32_t>(sum >> (2 * kLane)) + half) / n;
  const uint32_t green = (static_cast<uint32_t>((sum >> kLane) & kLaneMask) + half) / n;
  const uint32_t blue = (static_cast<uint32_t>(sum & kLaneMask) + half) / n;
  return (red << 16) | (green << 8) | blue;
}

void DrawRowsReduced(const Job& job, uint32_t begin, uint32_t end) {
  if (job.identityGrey) {
    // Levels that are their own greys average as they are: a quarter of the work.
    DrawRowsAveraged<uint32_t>(
        job, begin, end, [](const BYTE* row, int x) { return uint32_t{row[x]}; },
        [&job](uint32_t sum, uint32_t n) { return job.palette[(sum + n / 2) / n]; });
  } else if (job.eightBit) {
    DrawRowsAveraged<uint64_t>(
        job, begin, end, [&job](const BYTE* row, int x) { return job.spread[row[x]]; }, AverageColour);
  } else {
    DrawRowsAveraged<uint64_t>(
        job, begin, end,
        [](const BYTE* row, int x) {
          const BYTE* p = row + 3 * static_cast<size_t>(x);
          return Spread(p[2], p[1], p[0]);
        },
        AverageColour);
  }
}

}  // namespace

bool StretchImageToCanvas(const CKIPImage& image, const RECT& source, const RECT& target, const RECT& clip,
                          BYTE* bits, int stride, SIZE size, const RGBQUAD* table) {
  const UINT depth = image.GetBitsPerPixel();
  if (!image.GetBits() || (depth != 8 && depth != 24)) return false;
  const int srcW = source.right - source.left + 1, srcH = source.bottom - source.top + 1;
  const int dstW = target.right - target.left, dstH = target.bottom - target.top;
  if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return true;
  if (source.left < 0 || source.top < 0 || source.right >= static_cast<LONG>(image.GetWidth()) ||
      source.bottom >= static_cast<LONG>(image.GetHeight()))
    return false;
  RECT area{0, 0, size.cx, size.cy};
  IntersectRect(&area, &area, &clip);
  IntersectRect(&area, &area, &target);
  if (IsRectEmpty(&area)) return true;

  auto job = std::make_unique<Job>();
  job->image = &image;
  job->eightBit = depth == 8;
  job->identityGrey = false;
  if (job->eightBit) {
    if (!PaletteWords(image, table, job->palette)) return false;
    job->identityGrey = true;
    for (int k = 0; k < 256; ++k) {
      const uint32_t w = job->palette[k];
      job->spread[k] = Spread(w >> 16, (w >> 8) & 0xFF, w & 0xFF);
      job->identityGrey = job->identityGrey && w == uint32_t(k) * 0x010101u;
    }
  }
  job->columns = MakeSpans(area.left, area.right, target.left, dstW, source.left, srcW);
  job->rows = MakeSpans(area.top, area.bottom, target.top, dstH, source.top, srcH);
  job->firstX = area.left;
  job->firstY = area.top;
  job->bits = bits;
  job->stride = stride;
  ::GdiFlush();
  const Job& shared = *job;
  const bool enlarging = dstW >= srcW && dstH >= srcH;
  kip::ParallelForChunks(0, static_cast<uint32_t>(area.bottom - area.top), [&shared, enlarging](uint32_t b, uint32_t e) {
    if (enlarging) DrawRowsNearest(shared, b, e);
    else DrawRowsReduced(shared, b, e);
  });
  return true;
}
