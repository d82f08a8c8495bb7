// A convolution kernel taken apart as the product of a column of vertical
// factors and a row of horizontal factors, plus a few single correction
// cells, so that a response costs rows + columns products instead of
// rows x columns.
//
// Such a response is not the kernel's row-major sum to the bit. The split
// therefore carries a margin: for samples within 0 .. the largest sample,
// the two-pass value and the row-major sum lie less than the margin apart.
// A pixel whose conversion comes out the same at both ends of the margin has
// its exact value; any other pixel is summed in row-major order. The margin
// is 0 when every value on both ways is exactly representable (kernels of
// small dyadic cells such as the box), since both sums are then exact.
// 8-bit samples may take the passes in single precision, with a margin of
// its own: still small against the distance between two results.
#pragma once

#include <cstddef>
#include <vector>

#include "imaging/ConvolutionKernel.h"
#include "imaging/FixedWeights.h"

namespace kip::nbh {

// Cells that share one factor, bit for bit: their integer samples are added
// before the one product.
struct FactorGroup {
  double weight = 0.0;
  std::vector<int> offsets;  // rows or columns from the anchor
};

struct CorrectionCell {
  int dx = 0, dy = 0;  // from the anchor
  double k = 0.0;
};

class SeparableKernel {
public:
  // False when the kernel is not close to a product of two factor lists
  // (beyond a few cells), or holds values that are not finite.
  bool Make(const CKIPConvolutionKernel& kernel, double largestSample);

  std::vector<FactorGroup> vertical;
  std::vector<FactorGroup> horizontal;
  std::vector<CorrectionCell> corrections;
  int rows = 0, columns = 0, anchorRow = 0, anchorColumn = 0;
  double factor = 0.0;
  // Bound on |two-pass sum - row-major sum|, before the factor, with room
  // for the rounding of sum - margin and sum + margin themselves.
  double margin = 0.0;
  // The same for the single-precision passes of 8-bit samples; negative
  // when they cannot be used (a factor outside float's normal range, or a
  // vertical group too large for 16-bit sums).
  double floatMargin = -1.0;
  static constexpr size_t kFloatGroupLimit = 128;
  // The vertical factors in fixed point for the integer group sums of
  // samples, and the margin of the passes that take them (the horizontal
  // one in double); negative when they cannot be used (a group sum beyond
  // 16 bits) or need not (a margin of 0).
  FixedWeights verticalFixed;
  double fixedMargin = -1.0;
  // With those passes, the room around the float response T x float(factor)
  // that holds the exact response of the row-major sum; negative when
  // unusable.
  double responseRoom = -1.0;
};

}  // namespace kip::nbh
