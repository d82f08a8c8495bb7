#include "imaging/SymmetricKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kip::nbh {

namespace {

constexpr double kUnit = 0x1p-53;  // unit roundoff of double
constexpr int kLargestSide = 64;

double Gamma(double n) { return n * kUnit / (1.0 - n * kUnit); }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The mirror i <-> m - i of one axis that pairs the most cells, with every
// pair of cells off the anchor equal bit for bit; -1 when none pairs any.
// cell(i, j) is the cell at place i of this axis and j of the other.
template <class Cell>
int BestMirror(int count, int others, int anchor, int anchorOther, Cell cell) {
  int best = -1, bestPairs = 0;
  for (int m = 1; m <= 2 * count - 3; ++m) {
    int pairs = 0;
    bool valid = true;
    for (int i = 0; i < count && valid; ++i) {
      const int mirror = m - i;
      if (mirror <= i || mirror >= count) continue;
      ++pairs;
      for (int j = 0; j < others && valid; ++j) {
        const bool atAnchor = j == anchorOther && (i == anchor || mirror == anchor);
        if (!atAnchor && !SameBits(cell(i, j), cell(mirror, j))) valid = false;
      }
    }
    if (valid && pairs > bestPairs) {
      best = m;
      bestPairs = pairs;
    }
  }
  return best;
}

// Places grouped with their mirror images: classOf[i] and the members of
// each class as offsets from the anchor.
std::vector<std::vector<int>> Classes(int count, int mirror, int anchor, std::vector<int>* classOf) {
  std::vector<std::vector<int>> classes;
  classOf->assign(static_cast<size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    if ((*classOf)[i] >= 0) continue;
    (*classOf)[i] = static_cast<int>(classes.size());
    classes.push_back({i - anchor});
    const int image = mirror - i;
    if (mirror >= 0 && image > i && image < count) {
      (*classOf)[image] = (*classOf)[i];
      classes.back().push_back(image - anchor);
    }
  }
  return classes;
}

}  // namespace

bool SymmetricKernel::Make(const CKIPConvolutionKernel& kernel, double largestSample) {
  if (!kernel.HasCoefficients() || !std::isfinite(kernel.GetFactor())) return false;
  rows = static_cast<int>(kernel.GetRows());
  columns = static_cast<int>(kernel.GetColumns());
  anchorRow = static_cast<int>(kernel.GetAnchorRow());
  anchorColumn = static_cast<int>(kernel.GetAnchorColumn());
  // Group sums of samples are 32-bit integers.
  if (rows > kLargestSide || columns > kLargestSide ||
      static_cast<double>(rows) * columns * largestSample >= 0x1p31)
    return false;
  auto cell = [&](int c, int r) { return kernel.GetCoefficient(static_cast<UINT>(c), static_cast<UINT>(r)); };
  double sumOfMagnitudes = 0.0;
  int taps = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (!std::isfinite(cell(c, r))) return false;
      sumOfMagnitudes += std::fabs(cell(c, r));
      taps += cell(c, r) != 0.0;
    }

  const int columnMirror = BestMirror(columns, rows, anchorColumn, anchorRow, [&](int c, int r) { return cell(c, r); });
  const int rowMirror = BestMirror(rows, columns, anchorRow, anchorColumn, [&](int r, int c) { return cell(c, r); });
  std::vector<int> columnOf, rowOf;
  columnClasses = Classes(columns, columnMirror, anchorColumn, &columnOf);
  rowClasses = Classes(rows, rowMirror, anchorRow, &rowOf);

  // The weight of each pair of classes, from its cells off the anchor.
  groups.clear();
  anchorGroup = -1;
  anchorWeight = 0.0;
  const int anchorPair = rowOf[anchorRow] * static_cast<int>(columnClasses.size()) + columnOf[anchorColumn];
  for (size_t i = 0; i < rowClasses.size(); ++i)
    for (size_t j = 0; j < columnClasses.size(); ++j) {
      bool found = false, alone = true;
      double weight = 0.0;
      for (int dy : rowClasses[i])
        for (int dx : columnClasses[j]) {
          if (dy == 0 && dx == 0) continue;
          alone = false;
          const double k = cell(dx + anchorColumn, dy + anchorRow);
          if (!found) weight = k;
          if (found && !SameBits(weight, k)) return false;
          found = true;
        }
      const bool holdsAnchor = static_cast<int>(i * columnClasses.size() + j) == anchorPair;
      if (alone) weight = cell(anchorColumn, anchorRow);
      else if (holdsAnchor) anchorWeight = cell(anchorColumn, anchorRow);
      if (weight == 0.0) continue;
      Group* group = nullptr;
      for (Group& g : groups)
        if (SameBits(g.weight, weight)) group = &g;
      if (!group) {
        groups.push_back(Group{weight, {}});
        group = &groups.back();
      }
      group->pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
      group->loads += static_cast<int>(columnClasses[j].size());
      if (holdsAnchor && !alone) anchorGroup = static_cast<int>(group - groups.data());
    }

  // The largest sum of samples of each group, with the anchor's and
  // without.
  std::vector<double> groupTops;
  double largestTop = 0.0;
  for (size_t g = 0; g < groups.size(); ++g) {
    size_t cells = 0;
    for (const auto& [i, j] : groups[g].pairs) cells += rowClasses[i].size() * columnClasses[j].size();
    groupTops.push_back(static_cast<double>(cells) * largestSample);
    largestTop = std::max(largestTop, static_cast<int>(g) == anchorGroup ? groupTops.back() - largestSample
                                                                         : groupTops.back());
  }
  shortSums = largestTop <= 65535.0;

  // Row-major sum of the taps, and the grouped sum of the group products
  // and the anchor's: each a dot product, within gamma(terms) x the sum of
  // |sample x cell| of the exact response; underflow adds at most 2^-1074
  // per operation.
  const double x = largestSample, terms = static_cast<double>(groups.size()) + 2.0;
  const double bound = (Gamma(taps + 1.0) + Gamma(terms)) * x * sumOfMagnitudes + 2.0 * (taps + terms) * 0x1p-1074;
  margin = 2.0 * bound + 4.0 * kUnit * (x * sumOfMagnitudes + bound) + 0x1p-1022;

  // A weight rounded to float moves its products by unit_f of them, the
  // products and sums in float then err by gamma_f(terms).
  floatMargin = -1.0;
  bool fits = shortSums;
  for (const Group& g : groups)
    if (std::fabs(g.weight) < 0x1p-100 || std::fabs(g.weight) > 0x1p100) fits = false;
  if (anchorWeight != 0.0 && (std::fabs(anchorWeight) < 0x1p-100 || std::fabs(anchorWeight) > 0x1p100)) fits = false;
  if (fits && x * sumOfMagnitudes < 0x1p100) {
    const double unitF = 0x1p-24, gammaF = terms * unitF / (1.0 - terms * unitF);
    const double boundF = Gamma(taps + 1.0) * x * sumOfMagnitudes +
                          (unitF + gammaF * (1.0 + unitF)) * x * sumOfMagnitudes + 2.0 * (taps + terms) * 0x1p-149;
    floatMargin = 2.0 * boundF + 4.0 * kUnit * (x * sumOfMagnitudes + boundF) + 0x1p-1022;
  }

  // Fixed point: the integer sums are exact, so the grouped sum differs
  // from the exact response by the weights' rest below the low level and
  // the rounding of the anchor's weight, less its group's; the two levels
  // and the anchor's product are then added in double.
  fixedMargin = -1.0;
  double rest = 0.0;
  std::vector<double> weights;
  for (const Group& g : groups) weights.push_back(g.weight);
  if (fixed.Make(weights, groupTops, &rest)) {
    // The anchor's sample is in its group's sum; its own product puts back
    // the difference of the weights.
    fixedAnchorWeight = anchorWeight;
    if (anchorGroup >= 0) fixedAnchorWeight -= fixed.Level(static_cast<size_t>(anchorGroup));
    // Each partial sum, the anchor's weight counted once more in its group.
    const double top = x * (sumOfMagnitudes + std::fabs(anchorWeight) + std::fabs(fixedAnchorWeight)) + rest;
    // Two roundings of anchorWeight - (high + low) of its group.
    rest += 4.0 * kUnit * (std::fabs(anchorWeight) + std::fabs(fixedAnchorWeight)) * x;
    const double boundX = Gamma(taps + 1.0) * x * sumOfMagnitudes + rest + 4.0 * kUnit * top + 8.0 * 0x1p-1074;
    fixedMargin = 2.0 * boundX + 4.0 * kUnit * (top + boundX) + 0x1p-1022;
    if (!std::isfinite(fixedMargin)) fixedMargin = -1.0;
  }
  return std::isfinite(margin);
}

size_t SymmetricKernel::Additions() const {
  size_t additions = 0;
  for (const std::vector<int>& c : rowClasses) additions += c.size();
  for (const Group& g : groups)
    for (const auto& [i, j] : g.pairs) additions += columnClasses[static_cast<size_t>(j)].size();
  return additions;
}

}  // namespace kip::nbh
