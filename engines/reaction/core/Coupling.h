#pragma once

// Angular-momentum coupling coefficients. Every angular momentum and projection is a
// doubled integer (2j, 2m); factorials come from the log-factorial table (entry n holds
// ln((n-1)!)). A factorial beyond the table ends the run with
// "Stop in <routine>: angular momentum beyond the factorial table".

#include "engines/reaction/core/NumericUtils.h"

namespace reaction {

// sqrt((a+b-c)!(a-b+c)!(-a+b+c)!/(a+b+c+1)!) in real values; 0 for a broken triangle.
double TRIANG(const LogFactorials& F, int a, int b, int c);
// <j1 m1 j2 m2 | j m>, Condon-Shortley phase.
double CLEBG(const LogFactorials& F, int j1, int j2, int j, int m1, int m2, int m);
// W(abcd; ef) = (-1)^(a+b+c+d) {a b e; d c f}.
double RACAH(const LogFactorials& F, int a, int b, int c, int d, int e, int f);
// 9j symbol with rows (a b c), (d e f), (g h i).
double NINEJ(const LogFactorials& F, int a, int b, int c, int d, int e, int f, int g, int h, int i);
// 3j symbol (j1 j2 j3; 0 0 0). signFromSecond: the later build's sign
// (-1)^(L/2 + 1 - l2), L = l1 + l2 + l3, which is -1 times the usual one for even l2.
double THRJ0(const LogFactorials& F, int j1, int j2, int j3, bool signFromSecond = false);
// Rotation function d^j_(m1 m2)(beta), beta in radians.
double WIGNRD(const LogFactorials& F, int j, int m1, int m2, double beta);
// The later build's name of the rotation function.
inline double WIGD(const LogFactorials& F, int j, int m, int mp, double theta) {
  return WIGNRD(F, j, m, mp, theta);
}

}  // namespace reaction
