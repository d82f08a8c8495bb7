/*
 * Holds the parts of the resampler that do not depend on the sample type: visit lists, paced
 * reports, row sharing and aligned scratch memory. The row resampler builds the lists and buffers
 * first. For each band it then resets the shares, lets its threads take rows until none are left,
 * and emits the reports due. Allocation failure comes back as false, not as an exception.
 */
#include "imaging/RowResampler.h"

#include <algorithm>
#include <new>

namespace kip::resample {

namespace {
constexpr uint64_t kMaxBytes = 0x7FFFFFFF;
}

bool LineSchedule::Build(uint32_t n, uint32_t m, bool compact) {
  // Each step of the walk either closes an output or moves on to the next sample, so n + m visits
  // are enough.
  const uint64_t visits = uint64_t{n} + m;
  if (visits * sizeof(Visit) > kMaxBytes) return false;
  m_visits.reset(new (std::nothrow) Visit[static_cast<size_t>(visits)]);
  m_start.reset(new (std::nothrow) uint32_t[size_t{m} + 1]);
  if (!m_visits || !m_start) return false;
  m_identity = compact && n == m;
  m_f = static_cast<double>(m) / static_cast<double>(n);
  const double s = 1.0 / m_f;
  uint32_t i = 0, count = 0;
  double w = 1.0, need = s;
  m_start[0] = 0;
  auto add = [&](uint32_t p, uint32_t q, double weight) {
    // A closing visit is never dropped, since need stays above 0; every output thus keeps at least
    // one visit.
    if (compact && weight == 0.0) return;
    const double rest = 1.0 - w;
    Visit& v = m_visits[count++];
    v.w[0] = v.w[1] = w;
    v.rest[0] = v.rest[1] = rest;
    v.weight[0] = v.weight[1] = weight;
    v.p = p;
    v.q = q;
    v.plain = (w == 1.0 && rest == 0.0) || (w == 0.0 && rest == 1.0);
    v.sample = w == 1.0 ? p : q;
  };
  for (uint32_t o = 0; o < m;) {
    const uint32_t q = i + 1 < n ? i + 1 : i;
    // The last sample closes all remaining outputs, even if rounding leaves w short of need. For n
    // = 3, m = 2, need starts at 1.5: output 0 takes weights 1 and 0.5, output 1 takes 0.5 and 1.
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

void PacedReports::AddPass(uint32_t count, uint32_t k) {
  m_passes[m_passCount++] = Pass{count, k};
  m_total += count;
}

// n must not exceed Total(), or the search for the pass would run past those added.
bool PacedReports::EmitUpTo(uint64_t n) {
  if (!m_progress) {
    // Nothing to report: one poll, when due, stands for the rows of the batch.
    if (m_done < n && m_poller.Poll()) return false;
    m_done = std::max(m_done, n);
    return true;
  }
  while (m_done < n) {
    uint64_t index = m_done;
    uint32_t pass = 0;
    while (index >= m_passes[pass].count) index -= m_passes[pass++].count;
    const Pass& p = m_passes[pass];
    if (m_poller.Poll()) return false;
    const double count = static_cast<double>(p.count);
    ReportProgress(m_progress, (static_cast<double>(index) + p.k * count) / (3.0 * count));
    ++m_done;
  }
  return true;
}

bool RowShares::Make(uint32_t capacity) {
  m_stretches.reset(new (std::nothrow) Stretch[capacity]);
  return m_stretches != nullptr;
}

// Takes no lock, so it must run before the threads start taking. Ten rows in four shares split at
// 0, 2, 5, 7 and 10, without gaps.
void RowShares::Reset(uint32_t first, uint32_t last, uint32_t shares) {
  m_count = shares;
  const uint32_t rows = last - first;
  // Steps of a sixteenth of a stretch, at most 16 rows: few takes, and few
  // rows held by a thread that loses its processor.
  m_step = std::clamp(rows / shares / 16, 1u, 16u);
  for (uint32_t i = 0; i < shares; ++i) {
    const uint32_t begin = first + static_cast<uint32_t>(uint64_t{rows} * i / shares);
    const uint32_t end = first + static_cast<uint32_t>(uint64_t{rows} * (i + 1) / shares);
    m_stretches[i] = Stretch{begin, end};
  }
}

bool RowShares::Take(uint32_t share, uint32_t* r0, uint32_t* r1) {
  AcquireSRWLockExclusive(&m_lock);
  const bool taken = TakeLocked(share, r0, r1);
  ReleaseSRWLockExclusive(&m_lock);
  return taken;
}

bool RowShares::TakeLocked(uint32_t share, uint32_t* r0, uint32_t* r1) {
  Stretch& own = m_stretches[share];
  if (own.begin == own.end) {
    uint32_t longest = share, left = 0;
    for (uint32_t i = 0; i < m_count; ++i)
      if (m_stretches[i].end - m_stretches[i].begin > left) {
        longest = i;
        left = m_stretches[i].end - m_stretches[i].begin;
      }
    if (left == 0) return false;
    Stretch& other = m_stretches[longest];
    // With 7 rows left from 10, the taker gets 13 to 16 and the owner keeps 10 to 12; a single
    // remaining row goes to the taker.
    const uint32_t middle = other.begin + left / 2;
    own = Stretch{middle, other.end};
    other.end = middle;
  }
  *r0 = own.begin;
  *r1 = std::min(own.end, own.begin + m_step);
  own.begin = *r1;
  return true;
}

bool AlignedBlock::Make(size_t bytes) {
  m_memory.reset(new (std::nothrow) uint8_t[bytes + 15]);
  if (!m_memory) return false;
  // The outer remainder makes the shift 0 for an aligned address; the shift is at most 15, which
  // the extra bytes cover.
  m_aligned = m_memory.get() + ((16 - reinterpret_cast<uintptr_t>(m_memory.get()) % 16) % 16);
  return true;
}

}  // namespace kip::resample
