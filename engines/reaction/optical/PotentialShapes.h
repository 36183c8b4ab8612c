#pragma once

// Radial shapes of the optical potentials and form factors, the energy-dependent
// corrections of the real potential, and the closed formulas for volume integrals and
// root-mean-square radii of the potential terms.
//
// A radial table holds columns of n doubles one after another, columns numbered from
// 1; point i (1..n) of a column lies at r_i = i h.

namespace reaction {

struct ReactionEngine;

// Adds depth x S(r_i) of the shape to column `column`: 0 the uniformly charged sphere,
// 1 Woods-Saxon f(r) = 1/(1 + exp((r - R)/a)), 2 f' (a < 0: the Gaussian
// -exp(-((r - R)/a)^2)), 3 f'', 4 f''', 5 -f'/r, 6 -f''/r. Other shapes and, for shapes
// 1-6, a zero diffuseness add nothing; shape 1 with a negative diffuseness stops the
// run. The Gaussian covers the points i1..i2 within five widths of R (i1 at least 5);
// `PointBefore` adds it at i1 - 1 too, the later builds start it at i1.
enum class GaussianStart { PointBefore, FirstPoint };
void FORMWS(int shape, int n, double h, double depth, double radius, double diffuseness, int column,
            double* table, GaussianStart gaussianStart = GaussianStart::PointBefore);
// The Gaussian start of the run's build.
GaussianStart BuildGaussianStart(const ReactionEngine& eng);

// Adds the two correction terms of the energy-dependent set to column 1, with the
// geometry of its imaginary volume and surface terms.
void EDCORR(ReactionEngine& eng, int n, double h, double* table);

// Volume integrals per nucleon (MeV fm^3) of a volume and a surface term, and the rms
// radii (fm) of the two; A13 is the target mass^(1/3), r the radius parameter.
float VOLWS(float A13, float V, float r, float a);
float VOLSD(float A13, float V, float r, float a);
float RMSWS(float A13, float r, float a);
float RMSSD(float A13, float r, float a);

// Real volume, imaginary volume and surface words of the potential block and the two
// correction depths at the energy E from the energy-dependent set.
void POTENE(ReactionEngine& eng, float E);

}  // namespace reaction
