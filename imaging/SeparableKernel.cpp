#include "imaging/SeparableKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace kip::nbh {

namespace {

constexpr double kUnit = 0x1p-53;  // unit roundoff of double

// Bound on the relative error of n chained roundings.
double Gamma(double n) { return n * kUnit / (1.0 - n * kUnit); }

// The smallest s >= 0 with k x 2^s an integer.
int DyadicScale(double k) {
  if (k == 0.0) return 0;
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(k), &exponent);
  const auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
  const int scale = 53 - exponent - __builtin_ctzll(bits);
  return scale < 0 ? 0 : scale;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Split {
  std::vector<double> u, v;  // per kernel row, per kernel column
  std::vector<CorrectionCell> corrections;
  double remainder = 0.0;    // bound on sum |cell - u v - correction|
  bool exactCells = true;    // every uncorrected cell is u v exactly
  bool made = false;
};

// Column factors from pivot column c0 and row factors from pivot row r0.
Split TrySplit(const CKIPConvolutionKernel& kernel, UINT c0, UINT r0, double tolerance, size_t maxCorrections) {
  Split split;
  const UINT rows = kernel.GetRows(), columns = kernel.GetColumns();
  const double pivot = kernel.GetCoefficient(c0, r0);
  if (pivot == 0.0) return split;
  split.v.resize(columns);
  split.u.resize(rows);
  for (UINT c = 0; c < columns; ++c) split.v[c] = kernel.GetCoefficient(c, r0);
  for (UINT r = 0; r < rows; ++r) split.u[r] = r == r0 ? 1.0 : kernel.GetCoefficient(c0, r) / pivot;
  const int ar = static_cast<int>(kernel.GetAnchorRow()), ac = static_cast<int>(kernel.GetAnchorColumn());
  for (UINT r = 0; r < rows; ++r)
    for (UINT c = 0; c < columns; ++c) {
      const double k = kernel.GetCoefficient(c, r);
      const double product = split.u[r] * split.v[c];
      const double rest = k - product;
      if (!std::isfinite(product) || !std::isfinite(rest)) return split;
      // |k - u v| <= (|rest| + unit |product|) (1 + 2 unit), and after a
      // correction by rest what is left is at most unit (|rest| + |product|)
      // (1 + 2 unit).
      if (std::fabs(rest) > tolerance) {
        if (split.corrections.size() == maxCorrections) return split;
        split.corrections.push_back(CorrectionCell{static_cast<int>(c) - ac, static_cast<int>(r) - ar, rest});
        split.remainder += kUnit * (std::fabs(rest) + std::fabs(product)) * (1.0 + 2.0 * kUnit);
      } else {
        split.remainder += (std::fabs(rest) + kUnit * std::fabs(product)) * (1.0 + 2.0 * kUnit);
        if (rest != 0.0) split.exactCells = false;
      }
    }
  split.made = true;
  return split;
}

std::vector<FactorGroup> GroupFactors(const std::vector<double>& factors, int anchor) {
  std::vector<FactorGroup> groups;
  for (size_t i = 0; i < factors.size(); ++i) {
    if (factors[i] == 0.0) continue;
    const int offset = static_cast<int>(i) - anchor;
    FactorGroup* group = nullptr;
    for (FactorGroup& g : groups)
      if (SameBits(g.weight, factors[i])) group = &g;
    if (!group) {
      groups.push_back(FactorGroup{factors[i], {}});
      group = &groups.back();
    }
    group->offsets.push_back(offset);
  }
  return groups;
}

double SumOfMagnitudes(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += std::fabs(v);
  return sum;
}

int LargestScale(const std::vector<double>& values) {
  int scale = 0;
  for (double v : values) scale = std::max(scale, DyadicScale(v));
  return scale;
}

}  // namespace

bool SeparableKernel::Make(const CKIPConvolutionKernel& kernel, double largestSample) {
  const UINT kernelRows = kernel.GetRows(), kernelColumns = kernel.GetColumns();
  // Group sums of samples are 32-bit integers.
  if (!kernel.HasCoefficients() || kernelRows > 4096 || kernelColumns > 4096) return false;
  std::vector<double> cells;
  double largest = 0.0;
  UINT largestC = 0, largestR = 0;
  for (UINT r = 0; r < kernelRows; ++r)
    for (UINT c = 0; c < kernelColumns; ++c) {
      const double k = kernel.GetCoefficient(c, r);
      if (!std::isfinite(k)) return false;
      cells.push_back(k);
      if (std::fabs(k) > largest) {
        largest = std::fabs(k);
        largestC = c;
        largestR = r;
      }
    }
  if (largest == 0.0 || !std::isfinite(kernel.GetFactor())) return false;
  // Cells off the product by more than this get a correction; the rest are
  // rounding and go into the margin.
  const double tolerance = largest * 1e-12;
  const size_t maxCorrections = (size_t{kernelRows} + kernelColumns) / 2;
  // Every cell of a small kernel is tried as the pivot, so that the odd
  // cells (a box's centre) end up as the corrections; of a large one the
  // corner, the anchor and the largest cell.
  std::vector<std::pair<UINT, UINT>> pivots;
  if (size_t{kernelRows} * kernelColumns <= 1024) {
    for (UINT r = 0; r < kernelRows; ++r)
      for (UINT c = 0; c < kernelColumns; ++c) pivots.emplace_back(c, r);
  } else {
    pivots = {{0, 0}, {kernel.GetAnchorColumn(), kernel.GetAnchorRow()}, {largestC, largestR}};
  }
  Split best;
  for (const auto& [c0, r0] : pivots) {
    Split split = TrySplit(kernel, c0, r0, tolerance, maxCorrections);
    if (!split.made) continue;
    if (!best.made || split.corrections.size() < best.corrections.size() ||
        (split.corrections.size() == best.corrections.size() && split.remainder < best.remainder))
      best = std::move(split);
    if (best.made && best.corrections.empty()) break;
  }
  if (!best.made) return false;

  rows = static_cast<int>(kernelRows);
  columns = static_cast<int>(kernelColumns);
  anchorRow = static_cast<int>(kernel.GetAnchorRow());
  anchorColumn = static_cast<int>(kernel.GetAnchorColumn());
  factor = kernel.GetFactor();
  vertical = GroupFactors(best.u, anchorRow);
  horizontal = GroupFactors(best.v, anchorColumn);
  corrections = best.corrections;

  std::vector<double> correctionValues;
  for (const CorrectionCell& cell : corrections) correctionValues.push_back(cell.k);
  const double x = largestSample;
  const double sumCells = SumOfMagnitudes(cells), sumU = SumOfMagnitudes(best.u), sumV = SumOfMagnitudes(best.v);
  const double sumCorrections = SumOfMagnitudes(correctionValues);
  const double twoPass = x * (sumU * sumV + sumCorrections);

  // Both ways exact: every cell, factor and correction a multiple of 2^-s
  // and every partial sum below 2^52 x 2^-s (a nonzero factor is at least
  // 2^-s, so the bound also covers the sums inside the groups).
  const int scale = std::max({LargestScale(best.u) + LargestScale(best.v), LargestScale(correctionValues),
                              LargestScale(cells)});
  const double exactRange = scale < 1000 ? std::ldexp(x * sumCells + twoPass, scale) : INFINITY;
  const bool exact = best.exactCells && exactRange < 0x1p52;
  // Row-major sum of n products: gamma(n) x sum |sample x cell|. Two-pass:
  // the group sums, the products and the sums over the groups in both
  // directions and the corrections, each a chain shorter than depth.
  const double n = static_cast<double>(kernelRows) * kernelColumns;
  const double depth = static_cast<double>(kernelRows + kernelColumns + vertical.size() + horizontal.size() +
                                           2 * corrections.size() + 4);
  const double rowMajor = Gamma(n + 1.0) * x * sumCells + x * best.remainder;
  // Underflow adds at most 2^-1075 per operation in double, 2^-150 in float.
  const double underflow = (n + 1.0) * (depth + 2.0) * 0x1p-1074;
  const double bound = rowMajor + Gamma(depth) * twoPass + underflow;
  // Room for the roundings of sum - margin and sum + margin.
  margin = exact ? 0.0 : 2.0 * bound + 4.0 * kUnit * (twoPass + bound) + 0x1p-1022;

  // Fixed-point vertical factors: each vertical value then errs by at most
  // the rest of the factors below their low level, beside one rounding to
  // double, fewer than the double pass makes; the horizontal factors carry
  // that rest into the sum.
  fixedMargin = -1.0;
  if (margin > 0.0) {
    std::vector<double> weights, tops;
    for (const FactorGroup& g : vertical) {
      weights.push_back(g.weight);
      tops.push_back(static_cast<double>(g.offsets.size()) * x);
    }
    double rest = 0.0;
    if (verticalFixed.Make(weights, tops, &rest)) {
      const double boundFixed = bound + rest * sumV * (1.0 + 0x1p-20);
      fixedMargin = 2.0 * boundFixed + 4.0 * kUnit * (twoPass + boundFixed) + 0x1p-1022;
      if (!std::isfinite(fixedMargin)) fixedMargin = -1.0;
    }
  }

  // Single precision: the factors rounded to float move each product by at
  // most 3 unit_f of it, and the sums in float err by gamma_f(depth).
  floatMargin = -1.0;
  responseRoom = -1.0;
  bool fits = true, floatExact = exact && exactRange < 0x1p23;
  auto check = [&](double w) {
    const double magnitude = std::fabs(w);
    if (magnitude < 0x1p-126 || magnitude > 0x1p100) fits = false;
    if (static_cast<double>(static_cast<float>(w)) != w) floatExact = false;
  };
  for (const FactorGroup& g : vertical) {
    check(g.weight);
    if (g.offsets.size() > kFloatGroupLimit) fits = false;
  }
  for (const FactorGroup& g : horizontal) check(g.weight);
  for (const CorrectionCell& cell : corrections) check(cell.k);
  if (fits) {
    const double unitF = 0x1p-24;
    const double gammaF = depth * unitF / (1.0 - depth * unitF);
    const double boundF = rowMajor + 3.0 * unitF * twoPass + gammaF * twoPass * (1.0 + 3.0 * unitF) +
                          (n + 1.0) * (depth + 2.0) * 0x1p-149;
    floatMargin = floatExact ? 0.0 : 2.0 * boundF + 4.0 * kUnit * (twoPass + boundF) + 0x1p-1022;
    // After the factor, for a check in float: |fl(D f) - T f| <= delta, and
    // the float product w = T x float(f) lies within eta of T f; the room
    // then also covers the roundings of w - room and w + room.
    const double f = std::fabs(factor), top = twoPass * (1.0 + 1e-3) * f;
    const double delta = floatMargin * f + 4.0 * kUnit * (top + floatMargin * f);
    const double eta = 3.0 * unitF * top + 0x1p-149;
    responseRoom = 2.0 * (delta + eta) + 4.0 * unitF * (top + delta + eta) + 0x1p-126;
    if (!(responseRoom < 0.25) || top > 0x1p100) responseRoom = -1.0;
  }
  return std::isfinite(margin) && std::isfinite(floatMargin);
}

}  // namespace kip::nbh
