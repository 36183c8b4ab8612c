#pragma once

// Objective function of the engine: applies a parameter vector to the model quantities
// its parameter list names, runs the calculation the deck selects and returns the sum
// of squared deviations. The main program evaluates it once.

namespace reaction {

struct ReactionEngine;

// Evaluates at x, or at base point + x times direction when stepping (workspace w,
// 1-based offsets), counts the call and forms the trial point for a derivative order
// above 1. iflag0, m and fvec have no effect.
void FITFUN(ReactionEngine& eng, int iflag0, int n, int m, double* x, double* fvec, double* w,
            double& f);
// Applies x(1..n), runs the calculation and, in fit mode, forms the chi-square in f.
void CALCHI2(ReactionEngine& eng, int n, int m, const double* x, double* fvec, double& f);
// Trial point w(p + 2q + i - 1) := w(p + i - 1) x(i) + w(p + q + i - 1), i = 1..n.
void STEPPAR(ReactionEngine& eng, int n, int m, const double* x, double* fvec, double* w,
             double& f);

// The main program's single evaluation: one parameter with an empty list entry.
void EvaluateObjective(ReactionEngine& eng);

}  // namespace reaction
