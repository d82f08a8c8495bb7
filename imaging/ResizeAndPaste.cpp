#include "imaging/ResizeAndPaste.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/KIPColorReduction.h"
#include "imaging/ParallelLoop.h"
#include "imaging/PointOperationsCommon.h"
#include "support/Translator.h"

using namespace kip::point;

namespace {

constexpr uint64_t kMaxBytes = 0x7FFFFFFF;

bool IsUsable(const CKIPImage* image) { return image && image->IsValid(); }
bool IsUsable(const CKIPImage16Bit* image) { return image && image->IsValid(); }

// ---------------------------------------------------------------------------
// One line of n samples resampled to m. Which samples each output sample
// visits, and with which weights, depends on n and m alone, so the walk is
// made once per line length: every output is the sum, in visiting order and
// starting from 0, of (x[p] x w + x[q] x (1 - w)) x weight over its visits,
// then times f plus 0.5, truncated. The weight is the unused part w for a
// visit that moves on and the still needed part for the visit that completes
// the sample: the same operations in the same order as the walk itself.

// A plain visit reads one sample: with w = 1 (or 0) the blend
// x[p] x w + x[q] x (1 - w) is that sample exactly, so it is read as it is.
struct Visit {
  uint32_t p, q;
  double w, rest, weight;
  bool plain;
};

class LineSchedule {
public:
  // compact drops the visits that add nothing and reads blends of weight 1
  // as one sample; the key rule needs every visit and both of its samples.
  bool Build(uint32_t n, uint32_t m, bool compact) {
    const uint64_t visits = uint64_t{n} + m;
    if (visits * sizeof(Visit) > kMaxBytes) return false;
    m_visits.reset(new (std::nothrow) Visit[static_cast<size_t>(visits)]);
    m_start.reset(new (std::nothrow) uint32_t[size_t{m} + 1]);
    if (!m_visits || !m_start) return false;
    // Equal lengths visit each sample once, whole and with weight 1, and
    // trunc(x x 1 + 0.5) of a whole x is x: the line is copied as it is.
    m_identity = compact && n == m;
    m_f = static_cast<double>(m) / static_cast<double>(n);
    const double s = 1.0 / m_f;
    uint32_t i = 0, count = 0;
    double w = 1.0, need = s;
    m_start[0] = 0;
    auto add = [&](uint32_t p, uint32_t q, double weight) {
      // A visit of weight 0 adds +0 to a sum of samples, which changes nothing.
      const double rest = 1.0 - w;
      if (!compact)
        m_visits[count++] = Visit{p, q, w, rest, weight, false};
      else if (weight == 0.0)
        return;
      else if (w == 1.0 && rest == 0.0)
        m_visits[count++] = Visit{p, p, w, rest, weight, true};
      else if (w == 0.0 && rest == 1.0)
        m_visits[count++] = Visit{q, q, w, rest, weight, true};
      else
        m_visits[count++] = Visit{p, q, w, rest, weight, false};
    };
    for (uint32_t o = 0; o < m;) {
      const uint32_t q = i + 1 < n ? i + 1 : i;
      if (w >= need || i == n - 1) {
        add(i, q, need);
        m_start[++o] = count;
        w = w - need;
        need = s;
      } else {
        add(i, q, w);
        need = need - w;
        w = 1.0;
        ++i;
      }
    }
    return true;
  }

  double F() const { return m_f; }
  bool IsIdentity() const { return m_identity; }
  const Visit* Begin(uint32_t o) const { return m_visits.get() + m_start[o]; }
  const Visit* End(uint32_t o) const { return m_visits.get() + m_start[o + 1]; }

private:
  double m_f = 1.0;
  bool m_identity = false;
  std::unique_ptr<Visit[]> m_visits;
  std::unique_ptr<uint32_t[]> m_start;
};

template <class T>
inline T StoreSample(double value) {
  return static_cast<T>(TruncToInt(value));
}

struct Key {
  bool given = false;
  BYTE bytes[3] = {};
  bool Matches(const BYTE* p) const { return p[0] == bytes[0] && p[1] == bytes[1] && p[2] == bytes[2]; }
};

Key KeyOf(COLORREF key) {
  Key k;
  k.given = key != kNoKey;
  k.bytes[0] = static_cast<BYTE>((key >> 16) & 0xFF);
  k.bytes[1] = static_cast<BYTE>((key >> 8) & 0xFF);
  k.bytes[2] = static_cast<BYTE>(key & 0xFF);
  return k;
}

// Samples of C channels, interleaved: in[i * C + c] -> out[o * C + c].
template <class T, int C>
void ResampleRow(const LineSchedule& line, uint32_t m, const T* in, T* out, const Key* key) {
  if (line.IsIdentity()) {
    std::memcpy(out, in, size_t{m} * C * sizeof(T));
    return;
  }
  const double f = line.F();
  for (uint32_t o = 0; o < m; ++o, out += C) {
    double acc[C] = {};
    bool keyed = false;
    for (const Visit* v = line.Begin(o); v != line.End(o); ++v) {
      const T* p = in + static_cast<size_t>(v->p) * C;
      const T* q = in + static_cast<size_t>(v->q) * C;
      if constexpr (C == 3 && sizeof(T) == 1)
        if (key && (key->Matches(p) || key->Matches(q))) keyed = true;
      if (v->plain)
        for (int c = 0; c < C; ++c) acc[c] = acc[c] + p[c] * v->weight;
      else
        for (int c = 0; c < C; ++c) acc[c] = acc[c] + (p[c] * v->w + q[c] * v->rest) * v->weight;
    }
    for (int c = 0; c < C; ++c) out[c] = StoreSample<T>(acc[c] * f + 0.5);
    if constexpr (C == 3 && sizeof(T) == 1)
      if (keyed) std::memcpy(out, key->bytes, 3);
  }
}

// Slots of scratch memory for the chunks of a parallel loop: a loop runs at
// most one chunk per processor and loops never overlap (see HistogramSlots).
template <class T>
class ChunkScratch {
public:
  bool Make(size_t elements) {
    m_slots = std::max(1u, kip::GetParallelProcessorCount());
    if (uint64_t{m_slots} * elements * sizeof(T) > kMaxBytes) return false;
    m_elements = elements;
    m_memory.reset(new (std::nothrow) T[m_slots * elements]);
    return m_memory != nullptr;
  }
  T* Take() { return m_memory.get() + (m_next.fetch_add(1) % m_slots) * m_elements; }

private:
  std::unique_ptr<T[]> m_memory;
  size_t m_elements = 0;
  uint32_t m_slots = 1;
  std::atomic<uint32_t> m_next{0};
};

// The two passes into plain intermediates: the first holds sh rows of dw
// samples, the second dh rows of dw samples, C channels each. Rows run in
// parallel bands; Escape and progress follow every row (pass 1) and every
// column (pass 2) on the calling thread, with the fractions of the walk.
template <class T, int C>
class Resampler {
public:
  // output, when given, receives the second pass directly: row r at
  // output + r x outputStride elements, dw samples of C channels.
  bool Prepare(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh, bool keyed, T* output = nullptr,
               size_t outputStride = 0) {
    m_sw = sw;
    m_sh = sh;
    m_dw = dw;
    m_dh = dh;
    const uint64_t rowElements = uint64_t{dw} * C;
    const uint64_t first = rowElements * sh, second = output ? 0 : rowElements * dh;
    if ((first + second) * sizeof(T) > kMaxBytes) return false;
    m_first.reset(new (std::nothrow) T[static_cast<size_t>(first)]);
    if (!m_first) return false;
    if (output) {
      m_output = output;
      m_outputStride = outputStride;
    } else {
      m_second.reset(new (std::nothrow) T[static_cast<size_t>(second)]);
      if (!m_second) return false;
      m_output = m_second.get();
      m_outputStride = static_cast<size_t>(rowElements);
    }
    return m_across.Build(sw, dw, !keyed) && m_down.Build(sh, dh, !keyed);
  }

  // sourceRow(r, scratch) gives row r of the source as sw samples of C
  // channels, building it in scratch (sw x C elements) where needed.
  template <class SourceRow>
  bool Across(SourceRow sourceRow, const Key* key, bool needsScratch, ImageProgressCallback progress) {
    ChunkScratch<T> scratch;
    if (needsScratch && !scratch.Make(size_t{m_sw} * C)) return false;
    const uint32_t sh = m_sh;
    const uint32_t bandRows = std::max(TableBandRows(uint64_t{m_sw + m_dw} * C * 4), 4 * kip::GetParallelProcessorCount());
    return kip::WalkRowBands(
        sh, 0, 1, bandRows, progress,
        [sh](uint32_t r) { return static_cast<double>(r) / (3.0 * static_cast<double>(sh)); },
        [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
          T* line = needsScratch ? scratch.Take() : nullptr;
          for (uint32_t r = r0; r < r1; ++r)
            ResampleRow<T, C>(m_across, m_dw, sourceRow(r, line), FirstRow(r), key);
        },
        kip::Split::Rows);
  }

  bool Down(const Key* key, ImageProgressCallback progress) {
    const uint32_t dw = m_dw;
    return kip::WalkRowBands(
        dw, 0, 1, DownBandColumns(), progress,
        [dw](uint32_t x) { return (static_cast<double>(x) + static_cast<double>(dw)) / (3.0 * static_cast<double>(dw)); },
        [&](uint32_t x0, uint32_t x1, uint32_t, uint32_t) { DownColumns(x0, x1, key); }, kip::Split::Rows);
  }

  const T* SecondRow(uint32_t r) const { return m_output + r * m_outputStride; }
  uint32_t Width() const { return m_dw; }
  uint32_t Height() const { return m_dh; }

private:
  static constexpr uint32_t kBandColumns = 128;

  // Bands of equal width holding about 2^22 sums each, so that no band is a
  // sliver whose chunks walk every row for a few columns.
  uint32_t DownBandColumns() const {
    const uint64_t perColumn = std::max<uint64_t>(uint64_t{m_dh} * C * 2, 1);
    const uint64_t wanted = std::max<uint64_t>((uint64_t{1} << 22) / perColumn, uint64_t{kBandColumns} * kip::GetParallelProcessorCount());
    const uint64_t bands = (m_dw + wanted - 1) / wanted;
    return static_cast<uint32_t>((m_dw + bands - 1) / bands);
  }

  T* FirstRow(uint32_t r) { return m_first.get() + static_cast<size_t>(r) * m_dw * C; }
  T* SecondRowMutable(uint32_t r) { return m_output + r * m_outputStride; }

  // Columns [x0, x1) of every output row, kBandColumns at a time, the sums
  // of all columns of a band kept side by side; each keeps its own order.
  void DownColumns(uint32_t x0, uint32_t x1, const Key* key) {
    const double f = m_down.F();
    double acc[kBandColumns * C];
    for (uint32_t b0 = x0; b0 < x1; b0 += kBandColumns) {
      const uint32_t b1 = std::min(x1, b0 + kBandColumns);
      const uint32_t count = (b1 - b0) * C;
      for (uint32_t o = 0; o < m_dh; ++o) {
        if (m_down.IsIdentity()) {
          std::memcpy(SecondRowMutable(o) + size_t{b0} * C, FirstRow(o) + size_t{b0} * C, count * sizeof(T));
          continue;
        }
        std::fill(acc, acc + count, 0.0);
        for (const Visit* v = m_down.Begin(o); v != m_down.End(o); ++v) {
          const T* p = FirstRow(v->p) + size_t{b0} * C;
          const T* q = FirstRow(v->q) + size_t{b0} * C;
          const double w = v->w, rest = v->rest, weight = v->weight;
          if (v->plain)
            for (uint32_t j = 0; j < count; ++j) acc[j] = acc[j] + p[j] * weight;
          else
            for (uint32_t j = 0; j < count; ++j) acc[j] = acc[j] + (p[j] * w + q[j] * rest) * weight;
        }
        T* out = SecondRowMutable(o) + size_t{b0} * C;
        for (uint32_t j = 0; j < count; ++j) out[j] = StoreSample<T>(acc[j] * f + 0.5);
        if constexpr (C == 3 && sizeof(T) == 1)
          if (key) MarkKeyed(o, b0, b1, *key);
      }
    }
  }

  // Outputs that visited a key pixel, or blended with one, are the key.
  void MarkKeyed(uint32_t o, uint32_t b0, uint32_t b1, const Key& key) {
    for (uint32_t x = b0; x < b1; ++x) {
      for (const Visit* v = m_down.Begin(o); v != m_down.End(o); ++v) {
        if (key.Matches(FirstRow(v->p) + size_t{x} * C) || key.Matches(FirstRow(v->q) + size_t{x} * C)) {
          std::memcpy(SecondRowMutable(o) + size_t{x} * C, key.bytes, 3);
          break;
        }
      }
    }
  }

  uint32_t m_sw = 0, m_sh = 0, m_dw = 0, m_dh = 0;
  LineSchedule m_across, m_down;
  std::unique_ptr<T[]> m_first, m_second;
  T* m_output = nullptr;
  size_t m_outputStride = 0;
};

enum class Kind { OneBit, Grey, ColourPalette, TrueColour };

Kind KindOf(const CKIPImage& image) {
  switch (image.GetBitsPerPixel()) {
    case 1: return Kind::OneBit;
    case 24: return Kind::TrueColour;
    default: return image.IsGrayPalette() ? Kind::Grey : Kind::ColourPalette;
  }
}

bool HasThreeChannels(Kind kind) { return kind == Kind::TrueColour || kind == Kind::ColourPalette; }

inline BYTE RowBit(const BYTE* row, UINT x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

double ThirdFraction(uint32_t r, uint32_t rows) {
  return (static_cast<double>(r) + 2.0 * static_cast<double>(rows)) / (3.0 * static_cast<double>(rows));
}

// The colours of the second pass reduced to a new palette of dst.
bool ReduceIntoPalette(const Resampler<BYTE, 3>& resampler, CKIPImage& dst) {
  const uint32_t dw = resampler.Width(), dh = resampler.Height();
  CKIPImage colours;
  if (!colours.CreateForOverwrite("Temp", dw, dh, 1, 1, 24)) return false;
  for (uint32_t r = 0; r < dh; ++r) std::memcpy(colours.GetMemoryRow(r), resampler.SecondRow(r), size_t{dw} * 3);
  CKIPColorReduction reduction(5);
  RGBQUAD table[256] = {};
  uint32_t count = 0;
  if (!reduction.BuildTree(&colours, table, &count, dw, dh, nullptr)) return false;
  for (uint32_t i = count; i < 256; ++i) table[i] = table[0];
  PaletteArray palette = AllocatePalette(256);
  if (!palette) return false;
  std::memcpy(palette.get(), table, sizeof table);
  dst.SetPalette(256, std::move(palette));
  return reduction.Map(&colours, &dst, nullptr);
}

// Pass 3 into dst, by its kind; rows are memory rows, picture rows for 1-bit.
template <int C>
bool WriteDestination(const Resampler<BYTE, C>& resampler, CKIPImage& dst, ImageProgressCallback progress) {
  const Kind kind = KindOf(dst);
  const uint32_t dw = resampler.Width(), dh = resampler.Height();
  if constexpr (C == 3) {
    if (kind == Kind::ColourPalette) {
      kip::ReportProgress(progress, 100.0);
      return ReduceIntoPalette(resampler, dst);
    }
  }
  return kip::WalkRowBands(
      dh, 0, 1, TableBandRows(uint64_t{dw} * C), progress, [dh](uint32_t r) { return ThirdFraction(r, dh); },
      [&](uint32_t r0, uint32_t r1, uint32_t, uint32_t) {
        for (uint32_t r = r0; r < r1; ++r) {
          const BYTE* s = resampler.SecondRow(r);
          if (kind == Kind::TrueColour) {
            // Three channels always reach a colour destination. The padding
            // is what lay past the width of a white intermediate.
            BYTE* d = dst.GetMemoryRow(r);
            if (s != d) std::memcpy(d, s, size_t{dw} * C);
            std::memset(d + size_t{dw} * 3, 0xFF, dst.GetRowPadding());
          } else if (kind == Kind::Grey) {
            BYTE* d = dst.GetMemoryRow(r);
            if (s != d)
              for (uint32_t x = 0; x < dw; ++x) d[x] = s[static_cast<size_t>(x) * C];
          } else {
            for (uint32_t x = 0; x < dw; ++x) dst.SetBit(x, r, s[static_cast<size_t>(x) * C]);
          }
        }
      },
      kip::Split::Rows);
}

template <int C>
bool ResampleWith(const CKIPImage& source, CKIPImage& dst, const Key& key, ImageProgressCallback progress) {
  Resampler<BYTE, C> resampler;
  const uint32_t sw = source.GetWidth(), sh = source.GetHeight();
  // Where the second pass already has the destination's layout it is
  // written straight into the destination's rows.
  const Kind dstKind = KindOf(dst);
  const bool direct = (dstKind == Kind::TrueColour && C == 3) || (dstKind == Kind::Grey && C == 1);
  if (!resampler.Prepare(sw, sh, dst.GetWidth(), dst.GetHeight(), key.given, direct ? dst.GetMemoryRow(0) : nullptr,
                         dst.GetStride()))
    return false;
  const Kind kind = KindOf(source);
  const Key* useKey = key.given ? &key : nullptr;
  // One-channel sources widened to three channels carry white in the other two.
  const BYTE* palette = reinterpret_cast<const BYTE*>(source.GetPalette());
  const UINT paletteCount = source.GetPaletteCount();
  auto sourceRow = [&](uint32_t r, BYTE* line) -> const BYTE* {
    if (kind == Kind::TrueColour) return source.GetMemoryRow(r);
    if (kind == Kind::Grey && C == 1) return source.GetMemoryRow(r);
    if (kind == Kind::ColourPalette) {
      const BYTE* s = source.GetMemoryRow(r);
      for (uint32_t x = 0; x < sw; ++x) {
        BYTE* d = line + static_cast<size_t>(x) * C;
        if (s[x] < paletteCount)
          std::memcpy(d, palette + 4 * size_t{s[x]}, 3);
        else
          std::memset(d, 0, 3);
      }
      return line;
    }
    const BYTE* s = kind == Kind::OneBit ? source.GetRow(r) : source.GetMemoryRow(r);
    for (uint32_t x = 0; x < sw; ++x) {
      BYTE* d = line + static_cast<size_t>(x) * C;
      d[0] = kind == Kind::OneBit ? RowBit(s, x) : s[x];
      if constexpr (C == 3) d[1] = d[2] = 0xFF;
    }
    return line;
  };
  const bool rowsAsTheyAre = kind == Kind::TrueColour || (kind == Kind::Grey && C == 1);
  if (!resampler.Across(sourceRow, kind == Kind::TrueColour ? useKey : nullptr, !rowsAsTheyAre, progress))
    return false;
  if (!resampler.Down(useKey, progress)) return false;
  return WriteDestination<C>(resampler, dst, progress);
}

using Image8Ptr = std::unique_ptr<CKIPImage>;

UINT ScaledValue(UINT value, double scale) {
  const double scaled = std::trunc(static_cast<double>(value) * scale + 0.5);
  return scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<UINT>(scaled);
}

// A scale that is not a positive finite number makes no image.
bool IsUsableScale(double scale) {
  if (scale > 0.0 && std::isfinite(scale)) return true;
  SetLastErrorText(0x20000001, "Invalid scale factor (%g)", scale);
  return false;
}

template <class Row>
void PasteRows(UINT sw, UINT sh, UINT dw, UINT dh, int xOffset, int yOffset, ImageProgressCallback progress,
               bool* aborted, Row row) {
  *aborted = false;
  const int64_t x0 = std::max<int64_t>(0, -int64_t{xOffset});
  const int64_t x1 = std::min<int64_t>(sw, int64_t{dw} - xOffset);
  kip::AbortPoller poller;
  for (UINT y = 0; y < sh; ++y) {
    const int64_t target = int64_t{y} + yOffset;
    if (target < 0 || target >= dh) continue;
    if (x0 < x1) row(y, static_cast<UINT>(target), static_cast<UINT>(x0), static_cast<UINT>(x1), static_cast<UINT>(x0 + xOffset));
    if (poller.Poll()) {
      *aborted = true;
      return;
    }
    kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(sh));
  }
}

}  // namespace

CKIPImage* ResizeImage(const CKIPImage* source, bool resample, UINT width, UINT height, UINT xdpi, UINT ydpi,
                       COLORREF key, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  kip::ResetAbort();
  Image8Ptr result(new (std::nothrow) CKIPImage);
  if (!result) return nullptr;
  result->SetName(source->GetName());
  if (source->GetBitsPerPixel() != 24) {
    PaletteArray palette = source->DuplicatePalette();
    if (!palette) return nullptr;
    result->SetPalette(source->GetPaletteCount(), std::move(palette));
  }
  if (!result->Create(source->GetName(), width, height, xdpi, ydpi, source->GetBitsPerPixel())) return nullptr;
  const bool filled = resample ? ResampleImage(source, result.get(), key, progress)
                               : PasteImage(source, result.get(), 0, 0, key, progress);
  return filled ? result.release() : nullptr;
}

CKIPImage* ResizeImageByScale(const CKIPImage* source, double scale, COLORREF key, ImageProgressCallback progress) {
  if (!source || !IsUsableScale(scale)) return nullptr;
  const UINT width = std::max(1u, ScaledValue(source->GetWidth(), scale));
  const UINT height = std::max(1u, ScaledValue(source->GetHeight(), scale));
  return ResizeImage(source, true, width, height, ScaledValue(source->GetXResolution(), scale),
                     ScaledValue(source->GetYResolution(), scale), key, progress);
}

CKIPImage* ResizeImageToFit(const CKIPImage* source, UINT maxWidth, UINT maxHeight, ImageProgressCallback progress) {
  if (!source || source->GetWidth() == 0 || source->GetHeight() == 0) return nullptr;
  const double across = static_cast<double>(maxWidth) / source->GetWidth();
  const double down = static_cast<double>(maxHeight) / source->GetHeight();
  return ResizeImageByScale(source, down < across ? down : across, kNoKey, progress);
}

bool ResampleImage(const CKIPImage* source, CKIPImage* dst, COLORREF key, ImageProgressCallback progress) {
  if (!IsUsable(source) || !IsUsable(dst)) return false;
  kip::ResetAbort();
  const Key k = KeyOf(key);
  const bool threeChannels = HasThreeChannels(KindOf(*source)) || HasThreeChannels(KindOf(*dst)) || k.given;
  return threeChannels ? ResampleWith<3>(*source, *dst, k, progress) : ResampleWith<1>(*source, *dst, k, progress);
}

bool PasteImage(const CKIPImage* source, CKIPImage* dst, int xOffset, int yOffset, COLORREF key,
                ImageProgressCallback progress) {
  if (!IsUsable(source) || !IsUsable(dst) || source->GetBitsPerPixel() != dst->GetBitsPerPixel()) return false;
  kip::ResetAbort();
  const UINT sw = source->GetWidth(), sh = source->GetHeight();
  const UINT bits = source->GetBitsPerPixel();
  if (bits == 1) {
    kip::AbortPoller poller;
    for (UINT y = 0; y < sh; ++y) {
      const int64_t ty = int64_t{y} + yOffset;
      for (UINT x = 0; x < sw; ++x) {
        const int64_t tx = int64_t{x} + xOffset;
        if (tx >= 0 && ty >= 0 && tx < dst->GetWidth() && ty < dst->GetHeight())
          dst->SetBitChecked(static_cast<UINT>(tx), static_cast<UINT>(ty), source->GetBit(x, y));
      }
      if (poller.Poll()) return false;
      kip::ReportProgress(progress, static_cast<double>(y) / static_cast<double>(sh));
    }
    return true;
  }
  const Key k = KeyOf(key);
  BYTE keyIndex = 0;
  if (bits == 8 && k.given) dst->FindNearestPaletteIndexForColorRef(key, &keyIndex);
  bool aborted = false;
  PasteRows(sw, sh, dst->GetWidth(), dst->GetHeight(), xOffset, yOffset, progress, &aborted,
                  [&](UINT y, UINT ty, UINT x0, UINT x1, UINT tx) {
                    const BYTE* s = source->GetRow(y);
                    BYTE* d = dst->GetRow(ty);
                    if (bits == 8) {
                      if (!k.given) {
                        std::memcpy(d + tx, s + x0, x1 - x0);
                        return;
                      }
                      for (UINT x = x0; x < x1; ++x)
                        if (s[x] != keyIndex) d[tx + x - x0] = s[x];
                      return;
                    }
                    if (!k.given) {
                      std::memcpy(d + size_t{tx} * 3, s + size_t{x0} * 3, size_t{x1 - x0} * 3);
                      return;
                    }
                    for (UINT x = x0; x < x1; ++x)
                      if (!k.Matches(s + size_t{x} * 3)) std::memcpy(d + size_t{tx + x - x0} * 3, s + size_t{x} * 3, 3);
                  });
  return !aborted;
}

CKIPImage16Bit* ResizeImage16(const CKIPImage16Bit* source, bool resample, UINT width, UINT height, UINT xdpi,
                              UINT ydpi, ImageProgressCallback progress) {
  if (!IsUsable(source)) return nullptr;
  kip::ResetAbort();
  Image16Ptr result(new (std::nothrow) CKIPImage16Bit);
  if (!result || !result->Create(width, height, width, source->GetSignificantBits(), xdpi, ydpi)) return nullptr;
  if (!resample) std::memset(result->GetBuffer(), 0, size_t{width} * height * sizeof(uint16_t));
  const bool filled = resample ? ResampleImage16(source, result.get(), progress)
                               : PasteImage16(source, result.get(), 0, 0, progress);
  return filled ? result.release() : nullptr;
}

CKIPImage16Bit* ResizeImage16ByScale(const CKIPImage16Bit* source, double scale, ImageProgressCallback progress) {
  if (!source || !IsUsableScale(scale)) return nullptr;
  const UINT width = std::max(1u, ScaledValue(source->GetWidth(), scale));
  const UINT height = std::max(1u, ScaledValue(source->GetHeight(), scale));
  return ResizeImage16(source, true, width, height, ScaledValue(source->GetXResolution(), scale),
                       ScaledValue(source->GetYResolution(), scale), progress);
}

bool ResampleImage16(const CKIPImage16Bit* source, CKIPImage16Bit* dst, ImageProgressCallback progress) {
  if (!IsUsable(source) || !IsUsable(dst) || source->GetSignificantBits() != dst->GetSignificantBits()) return false;
  kip::ResetAbort();
  Resampler<uint16_t, 1> resampler;
  const uint32_t dw = dst->GetWidth(), dh = dst->GetHeight();
  uint16_t* out = dst->GetBuffer();
  const size_t outStride = dst->GetStride();
  // The second pass writes the destination's rows; pass 3 only reports.
  if (!resampler.Prepare(source->GetWidth(), source->GetHeight(), dw, dh, false, out, outStride)) return false;
  const uint16_t* values = source->GetBuffer();
  const size_t stride = source->GetStride();
  if (!resampler.Across([&](uint32_t r, uint16_t*) { return values + r * stride; }, nullptr, false, progress))
    return false;
  if (!resampler.Down(nullptr, progress)) return false;
  return kip::WalkRowBands(
      dh, 0, 1, dh, progress, [dh](uint32_t r) { return ThirdFraction(r, dh); },
      [](uint32_t, uint32_t, uint32_t, uint32_t) {}, kip::Split::Rows);
}

bool PasteImage16(const CKIPImage16Bit* source, CKIPImage16Bit* dst, int xOffset, int yOffset,
                  ImageProgressCallback progress) {
  if (!IsUsable(source) || !IsUsable(dst) || source->GetSignificantBits() != dst->GetSignificantBits()) return false;
  kip::ResetAbort();
  const UINT sh = source->GetHeight(), dh = dst->GetHeight();
  bool aborted = false;
  PasteRows(source->GetWidth(), sh, dst->GetWidth(), dh, xOffset, yOffset, progress, &aborted,
                      [&](UINT y, UINT ty, UINT x0, UINT x1, UINT tx) {
                        std::memcpy(dst->GetPixelPtr(tx, dh - 1 - ty), source->GetPixelPtr(x0, sh - 1 - y),
                                    size_t{x1 - x0} * sizeof(uint16_t));
                      });
  return !aborted;
}
