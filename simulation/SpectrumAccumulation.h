#pragma once
// Spreading the counts of one reaction in one slab over the detector
// channels. Between the slab's two ends the emission energy E' (the mean
// detected energy of a reaction at that depth), the counts per keV of E' and
// the widths of the detected distribution all run linearly; channel i
// receives
//   S(Ec) * Int[E(i), E(i+1)] dE Int[E1, E2] dE' rho(E') aGauss(E; E', slow(E'), sup(E'))
// with rho(E1) = a/(E2 - E1), rho(E2) = b/(E2 - E1), so that the slab adds
// (a + b)/2 counts. Energies keV, channels of the calibration of the
// detected particle.
//
// The slab calculation first fills one TSlabRecord per slab and reaction;
// AccumulateSlabRecords then spreads them over the channels, so that the
// spreading can be repeated (for another calibration) without transporting
// the ions again.

#include <array>
#include <cstddef>
#include <vector>

#include "core/IonState.h"

class TCalc;
class TSetup;
class TSpectrum;

// Rows of the element spectra (atomic numbers) and isotope slots per row.
constexpr int MaxSpectrumZ = 100;
constexpr int MaxSpectrumIsotopes = 10;
// Row Z (1..100): slot 0 the element spectrum of Z, slots 1..10 those of its
// natural isotopes. Row 0 is unused.
using TSpectrumElements =
    std::array<std::array<TSpectrum*, MaxSpectrumIsotopes + 1>, MaxSpectrumZ + 1>;

// Where the spreading puts the counts of a run: its total and element
// spectra (either may be null), with its setup and calculation settings.
struct TRunSpectra {
  const TSetup& Setup;
  const TCalc& Calc;
  TSpectrum* Total;
  const TSpectrumElements* Elements;
};

// Bound of the sub-intervals of the emission energy in IntegrateKernel; the
// rule "no wider than the narrower width" needs infinitely many of them for
// a one-sided distribution without detector resolution.
constexpr int MaxKernelIntervals = 1000;

// How the double integral of a channel is evaluated at the high and the low
// accuracy (Calc.Accuracy 0 and 1).
enum class TKernelRule {
  // Exact in the channel energy and the emission energy: differences of the
  // normal distribution function and Gaussian terms of the sloped density at
  // the channel boundaries, the widths held at their value in the middle of
  // short pieces of the emission interval. Every channel of the spread; the
  // low accuracy spreads over four widths with coarser pieces.
  ClosedForm,
  // The program's documented 5 x 5 product weight table (IntegrateKernel)
  // within three widths and the channel-centre rule outside, weight [0][3]
  // included as documented; at the low accuracy the channel-centre rule over
  // three widths. Reproduces spectra of earlier versions.
  ProductRule5x5,
};

// Counts of one reaction in one slab: the detected distributions of the two
// ends and their weights, the element row and isotope slot of the element
// spectra and the atomic number of the detected particle.
struct TSlabRecord {
  TaGauss G1, G2;
  double a = 0, b = 0;
  int Row = 0, Iso = 0, Z = 0;
};

// Adds the counts between the detected distributions G1 and G2 of the two
// slab ends, with weights a and b, to the simulated spectrum and, as
// Calc.ElementSpectrum and Calc.IsotopeSpectrum ask, to the element spectrum
// of row Row (atomic number of the target element) and its isotope slot Iso.
// Z selects the calibration. Overflow: counts were cut at the top of the
// spectrum. Element or isotope spectra that were not created get nothing;
// the total keeps the counts.
void AddToSpectrum(const TRunSpectra& Into, const TaGauss& G1, const TaGauss& G2, double a,
                   double b, int Row, int Iso, int Z, bool& Overflow,
                   TKernelRule Rule = TKernelRule::ClosedForm);

// AddToSpectrum for the records from index First on; Overflow: counts of a
// record were cut.
void AccumulateSlabRecords(const TRunSpectra& Into, const std::vector<TSlabRecord>& Records,
                           std::size_t First, TKernelRule Rule, bool& Overflow);

// Double integral over the channel [El, Eh] and the emission interval
// [E1, E2] (E1 < E2) of rho(E') aGauss(E; E', slow(E'), sup(E')), with
// slow(E') = kl E' + dl, sup(E') = ku E' + du and rho(E') = A E' + t, by the
// 5 x 5 product Gauss-Legendre table over sub-intervals no wider than the
// narrower width at the middle (at most MaxKernelIntervals of them).
double IntegrateKernel(double El, double Eh, double E1, double E2, double kl, double dl, double ku,
                       double du, double A, double t);

// The closed form of the same double integral: the cumulative count
//   C(x) = Int[E1, E2] dE' rho(E') Int[-inf, x] dE aGauss(E; E', slow, sup)
// on Pieces equal pieces of [E1, E2], exact for the widths of the piece's
// middle and to first order in the widths' change over the piece. Channel
// [El, Eh] receives C(Eh) - C(El); above the middle of the interval the
// counts above a boundary are used instead, so that the far tails keep
// their relative precision.
class TClosedFormKernel {
 public:
  TClosedFormKernel(double E1, double E2, double kl, double dl, double ku, double du, double A,
                    double t, int Pieces);
  double Cumulative(double x) const;
  // The count below x (x below the middle) or above x; Between gives the
  // channel [El, Eh] from the Boundary values Bl and Bh of its two ends.
  double Boundary(double x) const;
  double Between(double El, double Bl, double Eh, double Bh) const;
  double Channel(double El, double Eh) const { return Between(El, Boundary(El), Eh, Boundary(Eh)); }
  // Pieces for an emission interval with these widths: none over which a
  // width changes by more than 2.5 % of the narrower one.
  static int PiecesFor(double E1, double E2, double kl, double dl, double ku, double du,
                       double WidthChange = DefaultPieceWidthChange);
  static constexpr double DefaultPieceWidthChange = 0.025;

  static constexpr int MaxPieces = 64;

  // Boundary values of the boundaries x0 + j h (j = 0, 1, ...; a linear
  // calibration), a run of consecutive j at a time: the Gaussian of each
  // piece end is carried from one boundary to the next by two products
  // instead of an exponential; the first boundary of an end, and one whose
  // side changes, take the exponential. The loops run piece by piece over
  // the boundaries, so that each piece's forms stay in registers.
  class TStepper {
   public:
    TStepper(const TClosedFormKernel& Kernel, double x0, double h);
    // B[i] := the boundary value at x0 + (j0 + i) h for i < n; each call
    // starts where the previous one ended (j0 = 0 first).
    void Boundaries(int j0, int n, double* B);
    // h[i] := the count of the channel from boundary j0 + i to the next, for
    // i < n, never negative; B holds n + 1 boundary values. Each call starts
    // with the channel after the previous call's last (j0 = 0 first).
    void Channels(int j0, int n, double* B, double* h);

   private:
    struct TEnd {
      int Up;  // side of the last boundary, -1 before the first
      double phi, rho;
    };
    template <int Side>
    void Run(int k, int j0, int j1, int Up0, int Up1, double* B);
    const TClosedFormKernel& FK;
    double FX0, Fh;
    double FLast = 0;  // the boundary value that ended the previous channels
    TEnd FEnd[MaxPieces][2];
    double FKappa[MaxPieces][2];
  };

 private:
  // Side 0: the count below x, 1: above x.
  double Sum(double x, int Side) const;

  // The count of a piece below (side 0) or above (side 1) x is a difference
  // of the values of one form at its two ends e: with u = x - e and the
  // width s of u's side, Phi = Phi(-|u|/s) and psi = s phi(u/s), the form is
  //   +-(Phi Pphi(u) + psi Ppsi(u)) + Pconst(u),
  // with polynomials fixed per piece, end and sign of u, + for side 0 and -
  // for side 1, and Pconst per side.
  struct TForm {
    double Phi[6], Psi[5], Const[2][3];
    double PsiS[5];  // s Psi
  };
  struct TPiece {
    double p, q;   // emission interval of the piece
    double s[2];   // widths below and above the maximum
    double g[2];   // their inverses, 0 for a width 0
    double gx[2];  // g/sqrt(2)
    // Form[end][u > 0], end 0 at p, 1 at q.
    TForm Form[2][2];
  };
  TPiece FPiece[MaxPieces];
  int FPieces = 0;
  double FMid = 0, FTotal = 0;
};
