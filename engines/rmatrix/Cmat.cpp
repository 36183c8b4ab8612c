#include "engines/rmatrix/Cmat.h"

// Scalar code for 12 x 12 matrices: the packet loads of Eigen's complex-float kernels
// read scalars on the stack as doubles, which the undefined-behaviour checks reject.
#define EIGEN_DONT_VECTORIZE
#include <Eigen/Dense>
#include <cmath>

namespace rmatrix::cmat {

namespace {
// Eigen's own aligned storage: the callers' arrays only have the alignment of a
// complex float, so values are copied in and out element by element.
using Matrix =
    Eigen::Matrix<Complex, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, kMaxOrder, kMaxOrder>;

bool Finite(const Complex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

Matrix Load(const Complex* a, int rows, int cols, int ld) {
  Matrix m(rows, cols);
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) m(i, j) = a[i + ld * j];
  return m;
}

void Store(const Matrix& m, Complex* a, int ld) {
  for (int j = 0; j < m.cols(); ++j)
    for (int i = 0; i < m.rows(); ++i) a[i + ld * j] = m(i, j);
}
}  // namespace

bool Invert(int n, Complex* a, int lda) {
  const Matrix m = Load(a, n, n, lda);
  if (!m.unaryExpr([](const Complex& z) { return Finite(z) ? 0.0f : 1.0f; }).isZero()) return false;
  const Eigen::PartialPivLU<Matrix> lu(m);
  for (int i = 0; i < n; ++i)
    if (lu.matrixLU()(i, i) == Complex(0.0f)) return false;
  const Matrix inverse = lu.inverse();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (!Finite(inverse(i, j))) return false;
  Store(inverse, a, lda);
  return true;
}

void Multiply(int nra, int nca, const Complex* a, int lda, int ncb, const Complex* b, int ldb,
              Complex* c, int ldc) {
  Matrix product(nra, ncb);
  product.noalias() = Load(a, nra, nca, lda) * Load(b, nca, ncb, ldb);
  Store(product, c, ldc);
}

}  // namespace rmatrix::cmat
