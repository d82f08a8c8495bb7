#include "display/ViewerScaler.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "imaging/ParallelLoop.h"

namespace {

// Which source pixels each destination pixel of one axis covers: those
// from floor(d * n / count) to floor((d + 1) * n / count), at least one. So a
// reduced axis is cut into spans of `shortest` or `shortest + 1` pixels
// that meet, and an enlarged one repeats single pixels.
struct Spans {
  std::vector<int> start;  // source column (row) of each destination one
  std::vector<int> end;    // one past its last, at least start + 1
  int shortest = 0;
  int longest = 0;
};

// For destinations first .. last - 1 of a target [targetStart, targetStart + count).
// The quotients are stepped from one destination to the next: one
// division for the whole axis.
Spans MakeSpans(int first, int last, int targetStart, int count, int sourceStart, int n) {
  Spans spans;
  const size_t length = static_cast<size_t>(last - first);
  spans.start.resize(length);
  spans.end.resize(length);
  const int64_t d0 = int64_t{first} - targetStart;
  int64_t quotient = d0 * n / count, remainder = d0 * n % count;
  const int64_t step = n / count, carry = n % count;
  spans.shortest = n;
  for (size_t i = 0; i < length; ++i) {
    const int s = static_cast<int>(quotient);
    quotient += step;
    remainder += carry;
    if (remainder >= count) {
      remainder -= count;
      ++quotient;
    }
    const int e = std::max(static_cast<int>(quotient), s + 1);
    spans.start[i] = sourceStart + std::min(s, n - 1);
    spans.end[i] = sourceStart + std::min(e, n);
    const int covered = spans.end[i] - spans.start[i];
    spans.shortest = std::min(spans.shortest, covered);
    spans.longest = std::max(spans.longest, covered);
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

// Colours summed in one 64-bit word, 21 bits a channel: enough for 8,224
// pixels a destination pixel (the smallest zoom covers 400); larger spans
// are summed channel by channel.
constexpr int kLane = 21;
constexpr uint64_t kLaneMask = (uint64_t{1} << kLane) - 1;
constexpr uint32_t kMostSpreadPixels = kLaneMask / 255;

inline uint64_t Spread(uint32_t red, uint32_t green, uint32_t blue) {
  return (uint64_t{red} << (2 * kLane)) | (uint64_t{green} << kLane) | blue;
}

// The rounded mean (sum + n / 2) / n of n bytes, as a multiplication:
// x = sum + n / 2 < 256 n, m = ceil(2^k / n) with 2^k >= 256 n^2. Then
// x m / 2^k = x / n + x e / (n 2^k) with e = m n - 2^k < n, the excess is
// below x / 2^k < 1 / n, and the fraction of x / n is at most (n - 1) / n:
// the floor is the division's. Up to 256 pixels k = 24 serves, and
// x m < 255.5 n (2^24 / n + 1) < 2^32: one 32-bit product.
class Mean {
public:
  Mean() = default;
  explicit Mean(uint32_t n) : m_half(n / 2), m_narrow(n <= 256) {
    if (m_narrow) {
      m_factor = ((uint32_t{1} << 24) + n - 1) / n;
      return;
    }
    while ((uint64_t{1} << m_shift) < uint64_t{256} * n * n) ++m_shift;
    m_wideFactor = ((uint64_t{1} << m_shift) + n - 1) / n;
  }
  bool Narrow() const { return m_narrow; }
  uint32_t Half() const { return m_half; }
  uint32_t Factor() const { return m_factor; }
  static uint32_t Of(uint32_t sum, uint32_t half, uint32_t factor) { return ((sum + half) * factor) >> 24; }
  uint32_t operator()(uint32_t sum) const {
    if (m_narrow) return Of(sum, m_half, m_factor);
    return static_cast<uint32_t>((uint64_t{sum + m_half} * m_wideFactor) >> m_shift);
  }

private:
  uint32_t m_half = 0;
  bool m_narrow = true;
  uint32_t m_factor = 1;
  int m_shift = 0;
  uint64_t m_wideFactor = 1;
};

// Products of span lengths beyond this go to GDI (the viewer's smallest
// zoom covers 400 pixels a pixel).
constexpr uint32_t kMostCoveredPixels = 1u << 22;

enum class Kind { kGrey, kPalette, kColour };

struct Job {
  const CKIPImage* image;
  Kind kind;
  bool eightBit;
  uint32_t palette[256];
  uint64_t spread[256];
  Spans columns;
  Spans rows;
  std::vector<uint32_t> columnOffset;  // of the column's span from the first one's start
  std::vector<uint8_t> wideColumn;     // the column's span is the longer one
  Mean means[2][2];                    // [longer row span][longer column span]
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
  const int* from = job.columns.start.data();
  // At 1:1 on an axis the columns are the source's own, one after another.
  const bool contiguous = job.columns.longest == 1 && from[columns - 1] - from[0] == static_cast<int>(columns) - 1;
  for (uint32_t i = begin; i < end; ++i) {
    uint32_t* out = OutputRow(job, i);
    if (i > begin && job.rows.start[i] == job.rows.start[i - 1]) {
      std::memcpy(out, OutputRow(job, i - 1), columns * sizeof(uint32_t));
      continue;
    }
    const BYTE* row = job.image->GetRow(static_cast<UINT>(job.rows.start[i]));
    if (!job.eightBit) {
      for (size_t c = 0; c < columns; ++c) {
        const BYTE* p = row + 3 * static_cast<size_t>(from[c]);
        out[c] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
    } else if (contiguous && job.kind == Kind::kGrey) {
      // A level is its own grey: spread each byte over the three channels.
      const BYTE* levels = row + from[0];
      size_t c = 0;
      const __m128i zero = _mm_setzero_si128();
      for (; c + 16 <= columns; c += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + c));
        const __m128i halves[2] = {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
        for (int h = 0; h < 2; ++h) {
          const __m128i words[2] = {_mm_unpacklo_epi16(halves[h], zero), _mm_unpackhi_epi16(halves[h], zero)};
          for (int w = 0; w < 2; ++w) {
            const __m128i grey = _mm_or_si128(_mm_or_si128(words[w], _mm_slli_epi32(words[w], 8)),
                                              _mm_slli_epi32(words[w], 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c + 8 * h + 4 * w), grey);
          }
        }
      }
      for (; c < columns; ++c) out[c] = job.palette[levels[c]];
    } else if (contiguous) {
      const BYTE* levels = row + from[0];
      for (size_t c = 0; c < columns; ++c) out[c] = job.palette[levels[c]];
    } else {
      for (size_t c = 0; c < columns; ++c) out[c] = job.palette[row[from[c]]];
    }
  }
}

// Reducing: the covered rows are summed once per output row, column by
// column of the source, then each destination pixel adds the column sums
// of its span. Bytes [0, count) of rows 0 .. rowCount - 1 into sums.
void SumRows(const BYTE* const* rows, int rowCount, size_t count, uint16_t* sums) {
  size_t x = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= count; x += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + x));
    __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
    for (int r = 1; r < rowCount; ++r) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + x));
      low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
      high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x + 8), high);
  }
  for (; x < count; ++x) {
    uint32_t sum = 0;
    for (int r = 0; r < rowCount; ++r) sum += rows[r][x];
    sums[x] = static_cast<uint16_t>(sum);
  }
}

void SumRows(const BYTE* const* rows, int rowCount, size_t count, uint32_t* sums) {
  std::fill(sums, sums + count, 0u);
  for (int r = 0; r < rowCount; ++r)
    for (size_t x = 0; x < count; ++x) sums[x] += rows[r][x];
}

// Palette colours of rows 0 .. rowCount - 1, pixels [0, count), into sums.
void SumRowColours(const Job& job, const BYTE* const* rows, int rowCount, size_t count, uint64_t* sums) {
  for (size_t x = 0; x < count; ++x) sums[x] = job.spread[rows[0][x]];
  for (int r = 1; r < rowCount; ++r)
    for (size_t x = 0; x < count; ++x) sums[x] += job.spread[rows[r][x]];
}

// sums holds the source columns from the first span's start on (three
// values a column for colour), rowMeans the means of this row's span height.
// Spans of two lengths alternate without a pattern: the longer one's last
// value is added masked, not under a branch (the sums end in a zero).
template <int kShortest, class Sum>
void AverageGreyColumnsOf(const Job& job, const Sum* sums, const Mean* rowMeans, uint32_t* out) {
  const uint32_t* offset = job.columnOffset.data();
  const uint8_t* wide = job.wideColumn.data();
  const size_t columns = job.columnOffset.size();
  const uint32_t half[2] = {rowMeans[0].Half(), rowMeans[1].Half()};
  const uint32_t factor[2] = {rowMeans[0].Factor(), rowMeans[1].Factor()};
  for (size_t c = 0; c < columns; ++c) {
    const Sum* p = sums + offset[c];
    const uint32_t w = wide[c];
    uint32_t sum = 0;
    for (int k = 0; k < kShortest; ++k) sum += p[k];
    sum += p[kShortest] & (0u - w);
    out[c] = Mean::Of(sum, half[w], factor[w]) * 0x010101u;  // the grey of that level
  }
}

template <class Sum>
void AverageGreyColumns(const Job& job, const Sum* sums, const Mean* rowMeans, uint32_t* out) {
  const int shortest = job.columns.shortest;
  if (rowMeans[0].Narrow() && rowMeans[1].Narrow()) {
    switch (shortest) {
      case 1: return AverageGreyColumnsOf<1>(job, sums, rowMeans, out);
      case 2: return AverageGreyColumnsOf<2>(job, sums, rowMeans, out);
      case 3: return AverageGreyColumnsOf<3>(job, sums, rowMeans, out);
      case 4: return AverageGreyColumnsOf<4>(job, sums, rowMeans, out);
      default: break;
    }
  }
  const size_t columns = job.columnOffset.size();
  for (size_t c = 0; c < columns; ++c) {
    const Sum* p = sums + job.columnOffset[c];
    const int covered = shortest + job.wideColumn[c];
    uint32_t sum = 0;
    for (int k = 0; k < covered; ++k) sum += p[k];
    out[c] = job.palette[rowMeans[job.wideColumn[c]](sum)];
  }
}

template <class Sum>
void AverageColourColumns(const Job& job, const Sum* sums, const Mean* rowMeans, uint32_t* out) {
  const int shortest = job.columns.shortest;
  const size_t columns = job.columnOffset.size();
  for (size_t c = 0; c < columns; ++c) {
    const Sum* p = sums + 3 * static_cast<size_t>(job.columnOffset[c]);
    const uint32_t wide = job.wideColumn[c], mask = 0u - wide;
    uint32_t blue = 0, green = 0, red = 0;
    for (int k = 0; k < shortest; ++k, p += 3) {
      blue += p[0];
      green += p[1];
      red += p[2];
    }
    blue += p[0] & mask;
    green += p[1] & mask;
    red += p[2] & mask;
    const Mean& mean = rowMeans[wide];
    out[c] = (mean(red) << 16) | (mean(green) << 8) | mean(blue);
  }
}

void AveragePaletteColumns(const Job& job, const uint64_t* sums, const Mean* rowMeans, uint32_t* out) {
  const int shortest = job.columns.shortest;
  const size_t columns = job.columnOffset.size();
  for (size_t c = 0; c < columns; ++c) {
    const uint64_t* p = sums + job.columnOffset[c];
    const uint32_t wide = job.wideColumn[c];
    uint64_t sum = 0;
    for (int k = 0; k < shortest; ++k) sum += p[k];
    sum += p[shortest] & (uint64_t{0} - wide);
    const Mean& mean = rowMeans[wide];
    out[c] = (mean(static_cast<uint32_t>(sum >> (2 * kLane))) << 16) |
             (mean(static_cast<uint32_t>((sum >> kLane) & kLaneMask)) << 8) |
             mean(static_cast<uint32_t>(sum & kLaneMask));
  }
}

// The same one channel at a time, for spans too large for the lanes.
void SumRowChannels(const Job& job, const BYTE* const* rows, int rowCount, size_t count, uint32_t* sums) {
  std::fill(sums, sums + 3 * count, 0u);
  for (int r = 0; r < rowCount; ++r) {
    for (size_t x = 0; x < count; ++x) {
      const uint32_t w = job.palette[rows[r][x]];
      sums[3 * x] += w & 0xFF;
      sums[3 * x + 1] += (w >> 8) & 0xFF;
      sums[3 * x + 2] += w >> 16;
    }
  }
}

// One thread's rows of a reduction, with its own column sums: 16 bits a
// value for up to 257 rows of bytes, 32 beyond, 64 for palette colours in
// lanes.
template <class Sum>
class ReducedRows {
public:
  explicit ReducedRows(const Job& job) : m_job(job) {
    m_pixels = static_cast<size_t>(job.columns.end.back() - job.columns.start[0]);
    m_sums.resize((Triples() ? 3 * m_pixels : m_pixels) + kPadding);
    m_rows.resize(static_cast<size_t>(job.rows.longest));
  }

  void Draw(uint32_t begin, uint32_t end) {
    const Job& job = m_job;
    const int origin = job.columns.start[0];
    const size_t offset = job.kind == Kind::kColour ? 3 * static_cast<size_t>(origin) : origin;
    for (uint32_t i = begin; i < end; ++i) {
      const int y0 = job.rows.start[i], rowCount = job.rows.end[i] - y0;
      for (int r = 0; r < rowCount; ++r) m_rows[r] = job.image->GetRow(static_cast<UINT>(y0 + r)) + offset;
      SumCoveredRows(rowCount);
      AverageSpans(job.means[rowCount - job.rows.shortest], OutputRow(job, i));
    }
  }

private:
  static constexpr size_t kPadding = 3;  // zeros for the masked read past the last span

  static constexpr bool kLanes = std::is_same_v<Sum, uint64_t>;

  bool Triples() const { return m_job.kind == Kind::kColour || (m_job.kind == Kind::kPalette && !kLanes); }

  void SumCoveredRows(int rowCount) {
    if constexpr (kLanes) {
      SumRowColours(m_job, m_rows.data(), rowCount, m_pixels, m_sums.data());
    } else {
      if constexpr (std::is_same_v<Sum, uint32_t>) {
        if (m_job.kind == Kind::kPalette) return SumRowChannels(m_job, m_rows.data(), rowCount, m_pixels, m_sums.data());
      }
      SumRows(m_rows.data(), rowCount, m_sums.size() - kPadding, m_sums.data());
    }
  }

  void AverageSpans(const Mean* rowMeans, uint32_t* out) const {
    if constexpr (kLanes) AveragePaletteColumns(m_job, m_sums.data(), rowMeans, out);
    else if (Triples()) AverageColourColumns(m_job, m_sums.data(), rowMeans, out);
    else AverageGreyColumns(m_job, m_sums.data(), rowMeans, out);
  }

  const Job& m_job;
  size_t m_pixels = 0;
  std::vector<Sum> m_sums;
  std::vector<const BYTE*> m_rows;
};

// Rows are taken a few at a time by whichever thread is free, so a thread
// that loses its processor holds up only the rows in its hands.
template <class DrawRows>
void RunRows(uint32_t rows, DrawRows drawRows) {
  constexpr uint32_t kRowsATake = 8;
  const uint32_t takes = (rows + kRowsATake - 1) / kRowsATake;
  const uint32_t threads = std::min(takes, kip::GetParallelProcessorCount());
  std::atomic<uint32_t> next{0};
  kip::ParallelForChunks(0, threads, [&](uint32_t, uint32_t) {
    auto draw = drawRows();
    for (;;) {
      const uint32_t begin = next.fetch_add(kRowsATake, std::memory_order_relaxed);
      if (begin >= rows) return;
      draw(begin, std::min(begin + kRowsATake, rows));
    }
  });
}

template <class Sum>
void DrawReduced(const Job& job, uint32_t rows) {
  RunRows(rows, [&job] {
    return [state = std::make_shared<ReducedRows<Sum>>(job)](uint32_t b, uint32_t e) { state->Draw(b, e); };
  });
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
  job->kind = Kind::kColour;
  if (job->eightBit) {
    if (!PaletteWords(image, table, job->palette)) return false;
    bool identityGrey = true;  // palette entry i is (i, i, i): levels average as they are
    for (int k = 0; k < 256; ++k) {
      const uint32_t w = job->palette[k];
      job->spread[k] = Spread(w >> 16, (w >> 8) & 0xFF, w & 0xFF);
      identityGrey = identityGrey && w == uint32_t(k) * 0x010101u;
    }
    job->kind = identityGrey ? Kind::kGrey : Kind::kPalette;
  }
  job->columns = MakeSpans(area.left, area.right, target.left, dstW, source.left, srcW);
  job->rows = MakeSpans(area.top, area.bottom, target.top, dstH, source.top, srcH);
  job->firstX = area.left;
  job->firstY = area.top;
  job->bits = bits;
  job->stride = stride;
  const bool enlarging = dstW >= srcW && dstH >= srcH;
  const uint32_t rows = static_cast<uint32_t>(area.bottom - area.top);
  if (enlarging) {
    ::GdiFlush();
    const Job& shared = *job;
    RunRows(rows, [&shared] { return [&shared](uint32_t b, uint32_t e) { DrawRowsNearest(shared, b, e); }; });
    return true;
  }

  const Spans& columns = job->columns;
  const Spans& rowSpans = job->rows;
  const uint64_t most = uint64_t(columns.longest) * uint64_t(rowSpans.longest);
  if (most > kMostCoveredPixels || columns.longest > columns.shortest + 1 || rowSpans.longest > rowSpans.shortest + 1)
    return false;
  job->columnOffset.resize(columns.start.size());
  job->wideColumn.resize(columns.start.size());
  for (size_t c = 0; c < columns.start.size(); ++c) {
    job->columnOffset[c] = static_cast<uint32_t>(columns.start[c] - columns.start[0]);
    job->wideColumn[c] = static_cast<uint8_t>(columns.end[c] - columns.start[c] - columns.shortest);
  }
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      job->means[r][c] = Mean(static_cast<uint32_t>((rowSpans.shortest + r) * (columns.shortest + c)));
  ::GdiFlush();
  if (job->kind == Kind::kPalette && most <= kMostSpreadPixels) DrawReduced<uint64_t>(*job, rows);
  else if (job->kind == Kind::kPalette) DrawReduced<uint32_t>(*job, rows);
  else if (rowSpans.longest <= 257) DrawReduced<uint16_t>(*job, rows);  // 257 x 255 fits 16 bits
  else DrawReduced<uint32_t>(*job, rows);
  return true;
}
