#include "simulation/SpectrumAccumulation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Calc.h"
#include "core/FastExp.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"

namespace {

// Five-point Gauss-Legendre rule on [-1, 1].
constexpr double kNode[5] = {-0.90617985, -0.53846931, 0, 0.53846931, 0.90617985};
constexpr double kWeight[5] = {0.23692689, 0.47862867, 0.5688888889, 0.47862867, 0.23692689};

// Product weights of the double integral, row: node of the channel energy,
// column: node of the emission energy. Entry [0][3] is the program's value
// and not the product of its weights; kKernelFactor brings the sum of all
// weights (4.0206) back to about 4.
constexpr double kKernelWeight[5][5] = {
    {0.056134351205072, 0.113400002247936, 0.134785075202633, 0.13400002247936, 0.056134351205072},
    {0.113400002247936, 0.229085403745969, 0.272286532271985, 0.229085403745969, 0.113400002247936},
    {0.134785075202633, 0.272286532271985, 0.323634567913877, 0.272286532271985, 0.134785075202633},
    {0.113400002247936, 0.229085403745969, 0.272286532271985, 0.229085403745969, 0.113400002247936},
    {0.056134351205072, 0.113400002247936, 0.134785075202633, 0.113400002247936, 0.056134351205072},
};
constexpr double kKernelFactor = 0.994874;

// Channels of the spectra are bounded long before the int range; counts of
// absurd widths or energies stay on the far side of the bounds.
constexpr double kChannelBound = 1e8;

int ToChannel(double x) {
  if (!(x > -kChannelBound)) return -static_cast<int>(kChannelBound);
  if (!(x < kChannelBound)) return static_cast<int>(kChannelBound);
  return static_cast<int>(x);
}

double SlopeOf(int Z) {
  const TCalibration& cal = Setup->Calibration;
  if (Z < 0 || Z > MaxCalibrationZ) return cal.Geta();
  return cal.ElementCalibration[static_cast<std::size_t>(Z)].a;
}

// Channels covered by n widths of w at a slope of aZ keV per channel.
int WidthInChannels(double n, double w, double aZ) {
  if (!(aZ > 0)) return 0;
  return ToChannel(std::nearbyint(n * w / aZ));
}

void Extend(TSpectrum* S, int HighChannel) {
  if (S != nullptr && S->HighChannel() < HighChannel) S->Set_HighChannel(HighChannel);
}

void AddToChannel(TSpectrum* S, int i, double h) {
  if (S != nullptr && i >= 0) S->Set_Data(i, S->Get_Data(i) + h);
}

}  // namespace

double IntegrateKernel(double El, double Eh, double E1, double E2, double kl, double dl, double ku,
                       double du, double A, double t) {
  const double Mid = (E1 + E2) / 2;
  const double wmin = std::min(2 * (kl * Mid + dl), 2 * (ku * Mid + du));
  const double ratio = (E2 - E1) / wmin;
  const int n =
      wmin > 0 && ratio < MaxKernelIntervals - 1 ? static_cast<int>(ratio) + 1 : MaxKernelIntervals;
  const double Delta = (E2 - E1) / n;
  const double Xc = (El + Eh) / 2;
  const double Xh = (Eh - El) / 2;
  const double Hk = Delta / 2;
  double total = 0;
  for (int k = 0; k < n; ++k) {
    const double Ck = E1 + (k + 0.5) * Delta;
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
      const double x = Xc + kNode[i] * Xh;
      for (int j = 0; j < 5; ++j) {
        const double y = Ck + kNode[j] * Hk;
        sum += kKernelWeight[i][j] * (A * y + t) * aGauss(x, y, kl * y + dl, ku * y + du);
      }
    }
    total += sum * Xh * Hk;
  }
  return kKernelFactor * total;
}

void AddToSpectrum(const TaGauss& G1, const TaGauss& G2, double a, double b, int Row, int Iso,
                   int Z, bool& Overflow) {
  Overflow = false;
  TaGauss g1(G1), g2(G2);
  if (g1.E0 > g2.E0) {
    std::swap(g1, g2);
    std::swap(a, b);
  }
  double m = g2.E0 - g1.E0;
  if (m < 0.1) {
    g1.E0 -= 0.1;
    m = g2.E0 - g1.E0;
  }
  if (Calc->Accuracy == 2) {
    g1.SetDelta(g1.E0);
    g2.SetDelta(g2.E0);
  }
  const int ch1 = ToChannel(Setup->RChannel(g1.E0, Z));
  const int ch2 = ToChannel(Setup->RChannel(g2.E0, Z));

  // Linear models over the emission energy E'.
  const double E1 = g1.E0, E2 = g2.E0;
  const double kl = (g2.slow - g1.slow) / m, dl = g1.slow - kl * E1;
  const double ku = (g2.sup - g1.sup) / m, du = g1.sup - ku * E1;
  const double A = (b - a) / (m * m), t = a / m - A * E1;
  const double w = std::max({g1.slow, g1.sup, g2.slow, g2.sup});

  const double aZ = SlopeOf(Z);
  const int s5 = WidthInChannels(5, w, aZ);
  const int s3 = WidthInChannels(3, w, aZ);
  // The low accuracy fills three widths and has no band of double integrals.
  const int spread = Calc->Accuracy == 1 ? s3 : s5;
  int first = ToChannel(static_cast<double>(ch1) - spread);
  int last = ToChannel(static_cast<double>(ch2) + spread);
  const int innerFirst = ToChannel(static_cast<double>(ch1) - s3);
  const int innerLast = ToChannel(static_cast<double>(ch2) + s3);

  first = std::max(first, ToChannel(Setup->RChannel(Calc->EMin, Z)));
  if (first > MaxSpectrumChannel) {
    Overflow = true;
    return;
  }
  if (last > MaxSpectrumChannel - 1) {
    last = MaxSpectrumChannel - 1;
    Overflow = true;
  }

  TSpectrum* element = nullptr;
  TSpectrum* isotope = nullptr;
  if (Row >= 1 && Row <= MaxSpectrumZ) {
    if (Calc->ElementSpectrum) element = SpectrumElements[Row][0];
    if (Calc->IsotopeSpectrum && Iso >= 1 && Iso <= MaxSpectrumIsotopes)
      isotope = SpectrumElements[Row][Iso];
  }
  Extend(Spectrum, last);
  if (Spectrum != nullptr) {
    Extend(element, Spectrum->HighChannel());
    Extend(isotope, Spectrum->HighChannel());
  }

  const TSensitivity& sensitivity = Setup->DetectorSensitivity;
  const double J = (E1 + E2) / 2, H = (E2 - E1) / 2;
  for (int i = first; i <= last; ++i) {
    const double El = Setup->Energy(i, Z);
    const double Eh = Setup->Energy(i + 1, Z);
    const double Ec = (El + Eh) / 2;
    double h = 0;
    if (w < 0.001) {
      // Both ends are deltas: the count density over the channel's overlap
      // with the emission interval.
      if ((E1 <= El && El <= E2) || (El <= E1 && E1 <= Eh)) {
        double v[4] = {E1, E2, El, Eh};
        std::sort(v, v + 4);
        const double l = v[1], u = v[2];
        h = A / 2 * (u * u - l * l) + t * (u - l);
      }
    } else if (Calc->Accuracy == 0 && i >= innerFirst && i <= innerLast) {
      h = IntegrateKernel(El, Eh, E1, E2, kl, dl, ku, du, A, t);
    } else {
      // Channel-centre rule: the emission interval by five points, the
      // channel by its centre.
      double sum = 0;
      for (int k = 0; k < 5; ++k) {
        const double y = J + H * kNode[k];
        sum += kWeight[k] * (A * y + t) * aGauss(Ec, y, kl * y + dl, ku * y + du);
      }
      h = (Eh - El) * H * sum;
    }
    if (sensitivity.NumPoints() > 0) h *= sensitivity.Sensitivity(Ec);
    AddToChannel(Spectrum, i, h);
    AddToChannel(element, i, h);
    AddToChannel(isotope, i, h);
  }
}
