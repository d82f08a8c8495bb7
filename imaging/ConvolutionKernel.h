// A rows x columns matrix of double coefficients with a factor applied to the
// weighted sum, and its builders. Builders make odd sizes with the anchor in
// the middle; a kernel whose builder failed has no coefficients and every
// operation refuses it. Cell (c, r) is coefficient r x columns + c.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

class CKIPConvolutionKernel {
public:
  // The 3 x 3 identity.
  CKIPConvolutionKernel();
  CKIPConvolutionKernel(const CKIPConvolutionKernel&) = delete;
  CKIPConvolutionKernel& operator=(const CKIPConvolutionKernel&) = delete;
  ~CKIPConvolutionKernel();

  void Clear();
  // Sizes of 0 become 1 and even sizes the next odd one; false (with the
  // last-error text) when the coefficients cannot be had, the kernel then
  // stays empty.
  bool Allocate(UINT columns, UINT rows);
  void Zero();
  void Fill(double value);
  void FillInverseDistance(double value);
  // Measured from (rows / 2, columns / 2) in cell units, not from the anchor.
  double CellDistance(UINT c, UINT r) const;
  void SetCenter(double value);
  double Sum() const;

  bool MakeIdentity(UINT columns, UINT rows);
  bool MakeSharpen(UINT columns, UINT rows, double strength);
  bool MakeSmooth(UINT columns, UINT rows, UINT percent);
  bool MakeSharpenSpacial(UINT columns, UINT rows, UINT percent);
  // Signed sizes as the filters pass them; a size below 1 is refused.
  bool MakeGaussian(int columns, int rows);
  bool MakeIdentitySquare(UINT size) { return MakeIdentity(size, size); }
  bool MakeSmoothSquare(UINT size, UINT percent) { return MakeSmooth(size, size, percent); }
  bool MakeSharpenSpacialSquare(UINT size, UINT percent) { return MakeSharpenSpacial(size, size, percent); }
  bool MakeGaussianSquare(int size) { return MakeGaussian(size, size); }

  bool HasCoefficients() const { return m_coefficients != nullptr && m_rows && m_columns; }
  const double* GetCoefficients() const { return m_coefficients.get(); }
  double GetCoefficient(UINT c, UINT r) const { return m_coefficients[size_t{r} * m_columns + c]; }
  void SetCoefficient(UINT c, UINT r, double value) { m_coefficients[size_t{r} * m_columns + c] = value; }
  double GetFactor() const { return m_factor; }
  void SetFactor(double factor) { m_factor = factor; }
  UINT GetRows() const { return m_rows; }
  UINT GetColumns() const { return m_columns; }
  UINT GetAnchorRow() const { return m_anchorRow; }
  UINT GetAnchorColumn() const { return m_anchorColumn; }

private:
  // factor = 1 / Sum(), left 0 when the sum is 0.
  void SetFactorFromSum();

  std::unique_ptr<double[]> m_coefficients;
  double m_factor = 0.0;
  UINT m_rows = 0;
  UINT m_columns = 0;
  UINT m_anchorRow = 0;
  UINT m_anchorColumn = 0;
};

namespace kip {
// Whether a block of a x b x c bytes stays within 0x7FFFFFFF: kernel and
// mask sizes come from filter files, and larger ones are refused.
bool FitsByteLimit(uint64_t a, uint64_t b, uint64_t c);
// Last-error texts of refused parameters.
void ReportKernelTooLarge();
void ReportInvalidKernel();
}  // namespace kip
