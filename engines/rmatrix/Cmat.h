#pragma once

// Complex single-precision matrix algebra of the collision matrices: column-major
// matrices with a leading dimension, as the callers lay them out.

#include <complex>

namespace rmatrix::cmat {

using Complex = std::complex<float>;
constexpr int kMaxOrder = 15;  // 12 channels of the slots, 15 of the single-channel engines

// Replaces the n x n matrix a (leading dimension lda) by its inverse (LU with partial
// pivoting). Returns false, leaving a undefined, when the matrix is singular (a zero
// pivot) or the inverse is not finite. n is 1..kMaxOrder.
bool Invert(int n, Complex* a, int lda);

// c = a * b with a of nra x nca and b of nca x ncb, each with its own leading dimension.
// c must not overlap a or b.
void Multiply(int nra, int nca, const Complex* a, int lda, int ncb, const Complex* b, int ldb,
              Complex* c, int ldc);

}  // namespace rmatrix::cmat
