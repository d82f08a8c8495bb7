#include "imaging/FixedWeights.h"

#include <climits>
#include <cmath>

namespace kip::nbh {

namespace {

// The finest scale from finest down to coarsest whose roundings of the
// weights fit 16 bits and whose products with the tops sum below 2^31;
// INT_MIN when none does.
int FinestScale(const std::vector<double>& weights, const std::vector<double>& tops, int finest, int coarsest,
                std::vector<int16_t>* out) {
  for (int shift = finest; shift >= coarsest; --shift) {
    double sum = 0.0;
    bool fits = true;
    out->clear();
    for (size_t i = 0; i < weights.size() && fits; ++i) {
      const double q = std::nearbyint(std::ldexp(weights[i], shift));
      fits = std::fabs(q) <= 32767.0;
      sum += std::fabs(q) * tops[i];
      out->push_back(static_cast<int16_t>(fits ? q : 0.0));
    }
    if (fits && sum <= 0x1p31 - 1.0) return shift;
  }
  return INT_MIN;
}

}  // namespace

bool FixedWeights::Make(const std::vector<double>& weights, const std::vector<double>& tops, double* rest) {
  *this = FixedWeights{};
  for (double top : tops) {
    if (!(top <= 65535.0)) return false;
    biased = biased || top > 32767.0;
  }
  for (double w : weights)
    if (!std::isfinite(w)) return false;
  highShift = FinestScale(weights, tops, 60, -60, &high);
  if (highShift == INT_MIN) return false;
  // Each rest is exact: a weight and its rounding at a scale lie within a
  // factor of two of each other, or the rounding is 0.
  std::vector<double> rests = weights;
  for (size_t i = 0; i < rests.size(); ++i) rests[i] -= std::ldexp(high[i], -highShift);
  lowShift = FinestScale(rests, tops, highShift + 60, highShift, &low);
  if (lowShift == INT_MIN) return false;
  *rest = 0.0;
  int64_t highSum = 0, lowSum = 0;
  for (size_t i = 0; i < rests.size(); ++i) {
    *rest += std::fabs(rests[i] - std::ldexp(low[i], -lowShift)) * tops[i];
    highSum += high[i];
    lowSum += low[i];
  }
  *rest *= 1.0 + 0x1p-40;
  if (biased) {
    highOffset = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(highSum) << 15));
    lowOffset = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lowSum) << 15));
  }
  return true;
}

double FixedWeights::Level(size_t i) const { return std::ldexp(high[i], -highShift) + std::ldexp(low[i], -lowShift); }

}  // namespace kip::nbh
