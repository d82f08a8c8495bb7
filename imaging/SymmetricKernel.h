// A convolution kernel whose cells repeat under mirror images of its
// columns and of its rows (the Gaussian about its anchor, the 1/distance
// kernels about half their size), so that a response is a short sum of
// weight x (integer sum of the samples under the cells sharing the weight).
//
// The samples of a row class (a row and its mirror) are added once per
// image row, those of a column class once per pair of classes, and the
// cells of equal weight, bit for bit, share one product. Every product of
// such a sum is exact up to its own rounding, so it lies within a margin of
// the kernel's row-major sum (see margin); the cell at the anchor, which
// the builders set apart, keeps its own weight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/ConvolutionKernel.h"
#include "imaging/FixedWeights.h"

namespace kip::nbh {

class SymmetricKernel {
public:
  // False when the cells do not repeat so, when the kernel is too large for
  // 32-bit group sums of samples up to largestSample, or holds values that
  // are not finite.
  bool Make(const CKIPConvolutionKernel& kernel, double largestSample);

  struct Group {
    double weight = 0.0;
    std::vector<std::pair<int, int>> pairs;  // (row class, column class)
    int loads = 0;                           // sums of row classes it adds
  };
  std::vector<std::vector<int>> rowClasses;     // rows from the anchor
  std::vector<std::vector<int>> columnClasses;  // columns from the anchor
  std::vector<Group> groups;
  // The group whose cells include the anchor's place, or -1; the anchor's
  // sample is then taken out of its sum and weighted by anchorWeight.
  int anchorGroup = -1;
  double anchorWeight = 0.0;
  int rows = 0, columns = 0, anchorRow = 0, anchorColumn = 0;
  // Whether every group sum stays below 2^16, for 16-bit lanes.
  bool shortSums = false;
  // Bound on |grouped sum - row-major sum|, with room for the rounding of
  // sum - margin and sum + margin themselves.
  double margin = 0.0;
  // The same for products and sums in single precision, with the weights
  // rounded to float; negative when a weight is outside float's normal
  // range or the group sums need more than 16 bits.
  double floatMargin = -1.0;

  // The weights of the groups in fixed point, for sums that include the
  // anchor's sample; its product in double takes fixedAnchorWeight.
  FixedWeights fixed;
  double fixedAnchorWeight = 0.0;
  // Bound on |fixed-point sum - row-major sum|, like margin; negative when
  // the group sums need more than 16 bits or no scale keeps the products'
  // sums within 32 bits.
  double fixedMargin = -1.0;

  // Additions of samples (or their sums) and products per response.
  size_t Additions() const;
};

}  // namespace kip::nbh
