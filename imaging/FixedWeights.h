// Weights in two levels of 16-bit fixed point, for products with 16-bit
// integer sums of samples (pmaddwd) summed exactly in 32-bit integers:
// weight ~ high x 2^-highShift + low x 2^-lowShift. The scales are the
// finest at which every weight fits 16 bits and the sum of the products of
// the largest sums fits 32, so no integer sum can leave its range; what
// stays of each weight below the low level bounds the error.
#pragma once

#include <cstdint>
#include <vector>

namespace kip::nbh {

struct FixedWeights {
  std::vector<int16_t> high, low;
  int highShift = 0, lowShift = 0;
  // Sums up to 2^16 - 1 enter the products less 2^15 (signed); the offsets
  // put back 2^15 x the sum of each level's weights.
  bool biased = false;
  int32_t highOffset = 0, lowOffset = 0;

  // weights[i] for sums of at most tops[i] (each below 2^16). False when no
  // scale fits; rest is then sum |weight - its two levels| x top.
  bool Make(const std::vector<double>& weights, const std::vector<double>& tops, double* rest);
  // weights[i] as the two levels give it, exactly.
  double Level(size_t i) const;
};

}  // namespace kip::nbh
