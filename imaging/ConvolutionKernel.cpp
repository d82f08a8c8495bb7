/*
 * Builds the coefficient matrices and the scale factor that goes with their weighted sum. A
 * builder calls Allocate, which discards the old kernel and supplies zeroed cells, then writes the
 * coefficients and the factor. When allocation fails it returns false with the kernel empty. Order
 * matters in the sharpening builders, where the centre is computed from the sum of the other
 * cells.
 */
#include "imaging/ConvolutionKernel.h"

#include <cmath>
#include <new>

#include "support/Translator.h"

namespace kip {

bool FitsByteLimit(uint64_t a, uint64_t b, uint64_t c) {
  uint64_t ab = 0, abc = 0;
  // Both multiplications are checked, since a wrapped product could look small enough. With 8-byte
  // cells 16383 x 16383 fits and 16385 x 16385 does not.
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc)) return false;
  return abc <= 0x7FFFFFFFu;
}

void ReportKernelTooLarge() { SetLastErrorText(0, "Out of memory."); }

void ReportInvalidKernel() { SetLastErrorText(0x20000005, "Invalid filter kernel or mask specified."); }

}  // namespace kip

CKIPConvolutionKernel::CKIPConvolutionKernel() { MakeIdentitySquare(3); }

CKIPConvolutionKernel::~CKIPConvolutionKernel() { Clear(); }

void CKIPConvolutionKernel::Clear() {
  m_coefficients.reset();
  m_rows = m_columns = m_anchorRow = m_anchorColumn = 0;
  m_factor = 0.0;
}

bool CKIPConvolutionKernel::Allocate(UINT columns, UINT rows) {
  Clear();
  auto odd = [](UINT n) { return n == 0 ? 1u : (n % 2 == 0 ? n + 1 : n); };
  columns = odd(columns);
  rows = odd(rows);
  // An even 0xFFFFFFFF cannot occur, so only the product can overflow.
  if (!kip::FitsByteLimit(columns, rows, sizeof(double))) {
    kip::ReportKernelTooLarge();
    return false;
  }
  std::unique_ptr<double[]> cells(new (std::nothrow) double[size_t{rows} * columns]());
  if (!cells) {
    kip::ReportKernelTooLarge();
    return false;
  }
  m_coefficients = std::move(cells);
  m_columns = columns;
  m_rows = rows;
  m_anchorRow = rows / 2;
  m_anchorColumn = columns / 2;
  m_factor = 0.0;
  return true;
}

void CKIPConvolutionKernel::Zero() {
  Fill(0.0);
  m_factor = 0.0;
}

void CKIPConvolutionKernel::Fill(double value) {
  if (!m_coefficients) return;
  const size_t n = size_t{m_rows} * m_columns;
  for (size_t i = 0; i < n; ++i) m_coefficients[i] = value;
}

void CKIPConvolutionKernel::FillInverseDistance(double value) {
  if (!m_coefficients) return;
  // Odd sizes put the reference point half a cell off in both directions, so the distance is at
  // least about 0.707 and the division never meets zero.
  for (UINT r = 0; r < m_rows; ++r)
    for (UINT c = 0; c < m_columns; ++c) SetCoefficient(c, r, value / CellDistance(c, r));
}

double CKIPConvolutionKernel::CellDistance(UINT c, UINT r) const {
  const double dc = static_cast<double>(c) - static_cast<double>(m_rows) * 0.5;
  const double dr = static_cast<double>(r) - static_cast<double>(m_columns) * 0.5;
  return std::sqrt(dc * dc + dr * dr);
}

void CKIPConvolutionKernel::SetCenter(double value) {
  if (m_coefficients) SetCoefficient(m_anchorColumn, m_anchorRow, value);
}

double CKIPConvolutionKernel::Sum() const {
  if (!m_coefficients) return 0.0;
  double sum = 0.0;
  const size_t n = size_t{m_rows} * m_columns;
  for (size_t i = 0; i < n; ++i) sum += m_coefficients[i];
  return sum;
}

void CKIPConvolutionKernel::SetFactorFromSum() {
  m_factor = Sum();
  if (m_factor != 0.0) m_factor = 1.0 / m_factor;
}

bool CKIPConvolutionKernel::MakeIdentity(UINT columns, UINT rows) {
  if (!Allocate(columns, rows)) return false;
  SetCenter(1.0);
  m_factor = 1.0;
  return true;
}

bool CKIPConvolutionKernel::MakeSharpen(UINT columns, UINT rows, double strength) {
  if (!Allocate(columns, rows)) return false;
  const double n = static_cast<double>(m_rows) * static_cast<double>(m_columns);
  m_factor = 1.0;
  const double w = strength == 0.0 ? 1.0 : strength / (n - 1.0);
  FillInverseDistance(-w);
  // The centre is zeroed so that the sum covers the neighbours alone; its negative then brings the
  // whole kernel to about 0, and a flat area responds with about 0.
  SetCenter(0.0);
  SetCenter(-Sum());
  return true;
}

bool CKIPConvolutionKernel::MakeSmooth(UINT columns, UINT rows, UINT percent) {
  if (!Allocate(columns, rows)) return false;
  const double n = static_cast<double>(m_rows) * static_cast<double>(m_columns);
  const double p = static_cast<double>(percent) / 100.0;
  Fill(p);
  // At 100 percent all cells are 1, a plain mean; at 0 the neighbours vanish and the factor
  // cancels the centre, leaving the image unchanged. A 3 x 3 kernel at 50 has neighbours of 0.5, a
  // centre of 5.5 and a factor of 1 / 9.5.
  SetCenter(n * (1.0 - p) + 1.0);
  SetFactorFromSum();
  return true;
}

bool CKIPConvolutionKernel::MakeSharpenSpacial(UINT columns, UINT rows, UINT percent) {
  if (!Allocate(columns, rows)) return false;
  const double p = static_cast<double>(percent) / 100.0;
  FillInverseDistance(-1.0 - p);
  SetCenter(0.0);
  const double s = -Sum();
  // At 0 percent the centre is 2 x s and the cells add up to s; at 100 the centre equals s and
  // they cancel.
  SetCenter((2.0 / std::pow(2.0, p)) * s);
  // From 100 percent on the cells add up to about 0 or below, which would
  // turn the image black or inverted; such a kernel keeps the plain sum.
  const double sum = Sum();
  m_factor = sum <= 1e-9 ? 1.0 : 1.0 / sum;
  return true;
}

bool CKIPConvolutionKernel::MakeGaussian(int columns, int rows) {
  // Without cells the kernel would blur to black.
  if (columns <= 0 || rows <= 0) {
    Clear();
    kip::ReportInvalidKernel();
    return false;
  }
  if (!Allocate(static_cast<UINT>(columns), static_cast<UINT>(rows))) return false;
  constexpr double kTwoPi = 6.283185307179586;
  const double cw = columns, rh = rows;
  const double hx = std::floor(cw * 0.5), hy = std::floor(rh * 0.5);
  // The loops cover the requested size: 4 x 4 is allocated as 5 x 5, its last row and column stay
  // 0, and the peak at (2, 2) still falls on the anchor.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double dx = c - hx, dy = r - hy;
      // The variance is columns x rows, so a 3 x 3 corner has exp(-2 / 18), about 0.895 of the
      // centre; the constant scale cancels in the factor.
      const double value = std::exp(((dy * dy + dx * dx) * -1.0) / (2.0 * cw * rh)) * (1.0 / ((cw * kTwoPi) * rh));
      SetCoefficient(static_cast<UINT>(c), static_cast<UINT>(r), value);
    }
  SetFactorFromSum();
  return true;
}
