#pragma once

// Numeric utilities of the reaction engine: machine constants of double precision,
// mathematical constants, (-1)^n, element symbols, fills and copies of 1-based arrays,
// the log-factorial table and table interpolation.

#include <string>
#include <vector>

namespace reaction {

double EPSMACH();
double TINYMACH();
double HUGEMACH();
double SAFEMIN();
double TINYEPS();
double DPI();
double EULER();
double RADDEG();

// (-1)^n for every integer n.
int IPHASE(int n);

// Four-character, blank-padded symbol of element Z (1..107), four blanks otherwise.
std::string ELSYMB(int Z);

// a(1..n) := v; the arrays are passed by their first element.
void IFILL(int v, int* a, int n);
void RFILL(float v, float* a, int n);
void DFILL(double v, double* a, int n);
// d(1..n) := s(1..n).
void ICOPY(const int* s, int* d, int n);
void RCOPY(const float* s, float* d, int n);
void DCOPY(const double* s, double* d, int n);

// Log-factorial table F(i) = ln((i-1)!), 1-based: F[1] .. F[n] (F[0] unused).
struct LogFactorials {
  std::vector<double> F;
  double operator()(int i) const { return F[static_cast<std::size_t>(i)]; }
};
void FACLOG(LogFactorials& table, int n);

// Four-point Lagrange interpolation in X(1..n), Y(1..n); 0 when n < 4.
float TERP4(float x, const float* X, const float* Y, int n);
double DTERP4(double x, const double* X, const double* Y, int n);
// Cubic Hermite interpolation from values Y and slopes D at X(1..n); y = 0 outside.
void TERPC(const float* X, const float* Y, const float* D, int n, float x, float& y);

}  // namespace reaction
