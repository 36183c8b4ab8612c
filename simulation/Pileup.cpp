#include "simulation/Pileup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "simulation/RunHooks.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

double PileupTime(int i, int j, int k, double RiseTime, double PURTime, bool PUROn) {
  // Both pulses must have a height; two non-positive channels would give a
  // positive product and the roots of negative numbers below.
  if (i <= 0 || j <= 0 || k > i + j) return 0;
  const double g = (static_cast<double>(i) + j) / (static_cast<double>(i) * j);
  const double h = (static_cast<double>(i) + j - k) * g;
  if (!PUROn) return RiseTime * std::sqrt(h + g) - RiseTime * std::sqrt(h);
  // Separations beyond the pair resolution time are seen and rejected.
  const double r2 = RiseTime * RiseTime;
  const double pur2 = PURTime * PURTime;
  const double upper = r2 * (h + g) >= pur2 ? PURTime : std::sqrt(r2 * (h + g));
  const double lower = r2 * h >= pur2 ? PURTime : std::sqrt(r2 * h);
  return upper - lower;
}

double PileupLossWindow(int c, int k, double RiseTime) {
  if (c <= 0 || k <= 0) return 0;
  // Sum over l = max(c, k) .. c + k of R (sqrt((c + k - l + 1) g) - sqrt((c + k - l) g)),
  // g = (c + k)/(c k): the terms telescope.
  const double ck = static_cast<double>(c) + k;
  return RiseTime * std::sqrt((std::min(c, k) + 1) * ck / (static_cast<double>(c) * k));
}

namespace {

// Channels 0..H of the accurate model: gain from every pair of pulses whose
// sum falls into the channel, loss of the channel's pulses to pile-up with
// any other (the rejector removes piled-up pairs from their channels too).
// False when the user aborted.
bool AccuratePileup(const std::vector<double>& S, int H, double F, const TSetup& Setup,
                    TSpectrum& PileupSpectrum, TRunHooks* Hooks) {
  const int high = static_cast<int>(S.size()) - 1;
  const double rise = Setup.PulseRiseTime;
  // Gain of every channel, pair by pair: pulses of channels k <= i pile up
  // into c = k + i - n, n = 0 .. k - 1, for the window between
  // sqrt(n g) and sqrt((n + 1) g) rise times, g = (k + i)/(k i), cut at the
  // rejector's pair resolution time; the pair (i, k) adds the same.
  //
  // The pairs of one sum s = k + i share the channels s - n and the factors
  // sqrt(n + 1) - sqrt(n) of their whole windows: the pairs whose first L
  // windows are whole are summed once per L, and each window n gets the sum
  // over the pairs with L > n. A pair's window cut by the rejector is added
  // on its own. So the gain takes of the order of high^2 operations, not
  // high^3, with the same terms.
  std::vector<double> gains(static_cast<std::size_t>(std::max(H, 0)) + 1, 0.0);
  std::vector<double> roots(static_cast<std::size_t>(high) + 2, 0.0);
  for (std::size_t n = 0; n < roots.size(); ++n) roots[n] = std::sqrt(static_cast<double>(n));
  std::vector<double> whole(static_cast<std::size_t>(high) + 2, 0.0);
  const auto add = [&](int c, double g) {
    if (c <= H) gains[static_cast<std::size_t>(c)] += g;
  };
  for (int s = 2; s <= 2 * high; ++s) {
    const int kFirst = std::max(1, s - high), kLast = s / 2;
    if (kFirst > kLast) continue;
    std::fill(whole.begin(), whole.begin() + kLast + 1, 0.0);
    for (int k = kFirst; k <= kLast; ++k) {
      const int i = s - k;
      if (S[k] == 0 || S[i] == 0) continue;
      const double g = (static_cast<double>(k) + i) / (static_cast<double>(k) * i);
      const double Rg = rise * std::sqrt(g);
      const double w = S[k] * S[i] * (i == k ? 1 : 2);
      // Windows n < L are whole: Rg sqrt(n + 1) within the rejector's time.
      int L = k;
      if (Setup.PUROn) {
        const double P = Setup.PURTime;
        const double q = Rg > 0 ? P / Rg : k;
        L = static_cast<int>(std::clamp(std::floor(q * q), 0.0, static_cast<double>(k)));
        while (L < k && Rg * roots[L + 1] <= P) ++L;
        while (L > 0 && Rg * roots[L] > P) --L;
        // The window that the rejector's time cuts; the later ones are empty.
        if (L < k && Rg * roots[L] < P) add(s - L, w * (P - Rg * roots[L]));
      }
      whole[static_cast<std::size_t>(L)] += w * Rg;
    }
    double sum = 0;
    for (int n = kLast - 1; n >= 0; --n) {
      sum += whole[static_cast<std::size_t>(n) + 1];
      if (sum != 0) add(s - n, sum * (roots[n + 1] - roots[n]));
    }
  }
  if (Hooks != nullptr) Hooks->PileupProgress(0);
  for (int c = 1; c <= H; ++c) {
    if (c % 100 == 0 && Hooks != nullptr) {
      Hooks->PileupProgress(c);
      if (Hooks->Aborted()) return false;
    }
    const double Sc = c <= high ? S[c] : 0;
    double loss = 0;
    if (Sc != 0) {
      for (int k = 1; k <= high; ++k) {
        if (S[k] == 0) continue;
        loss += S[k] * PileupLossWindow(c, k, rise);
      }
    }
    const double gain = c < static_cast<int>(gains.size()) ? gains[c] : 0;
    // The loss is of first order in the pile-up probability; at rates near
    // one pulse per rise time it would take more than the channel holds. A
    // channel loses at most its own counts.
    const double lost = std::min(2 * F * Sc * loss, std::max(Sc, 0.0));
    PileupSpectrum.Set_Data(c, F * gain - lost);
  }
  return true;
}

// Self-convolution of the spectrum less twice the pulses of each channel,
// both scaled with the pile-up probability per pair.
void FastPileup(const std::vector<double>& S, int H, double F, double Tau, double N,
                TSpectrum& PileupSpectrum) {
  const int high = static_cast<int>(S.size()) - 1;
  for (int c = 1; c <= H; ++c) {
    double convolution = 0;
    for (int k = std::max(1, c - high); k <= std::min(c - 1, high); ++k)
      convolution += S[k] * S[c - k];
    const double Sc = c <= high ? S[c] : 0;
    PileupSpectrum.Set_Data(c, F * Tau * convolution - 2 * N * F * Tau * Sc);
  }
}

}  // namespace

bool CalculatePileup(TSpectrum& Spectrum, TSpectrum& PileupSpectrum, TPileupModel PUModel,
                     bool AddToSpectrum, const TSetup& Setup, TRunHooks* Hooks) {
  PileupSpectrum.Reset();
  PileupSpectrum.Name = "Pile-up";
  const double TReal = Setup.TReal;
  if (!IsMeasuredTime(TReal)) return true;

  const std::vector<double> S = Spectrum.GetVarArray();  // channels 0..HighChannel
  double N = 0;
  for (std::size_t c = 0; c < S.size(); ++c) N += S[c];
  const double rate = N / TReal;
  double tau = 0;
  if (PUModel == TPileupModel::Accurate) tau = Setup.PulseRiseTime;
  if (PUModel == TPileupModel::Fast) tau = Setup.FastTime;
  const double F = std::exp(-rate * tau) / TReal;

  const int H = std::clamp(2 * Spectrum.HighChannel(), 0, MaxSpectrumChannel);
  PileupSpectrum.Set_HighChannel(H);
  if (PUModel == TPileupModel::Accurate) {
    if (!AccuratePileup(S, H, F, Setup, PileupSpectrum, Hooks)) return false;
  } else if (PUModel == TPileupModel::Fast) {
    FastPileup(S, H, F, tau, N, PileupSpectrum);
  }

  if (AddToSpectrum) {
    const int high = PileupSpectrum.HighChannel();
    if (high > Spectrum.HighChannel()) Spectrum.Set_HighChannel(high);
    for (int c = 1; c <= high; ++c)
      Spectrum.Set_Data(c, Spectrum.Get_Data(c) + PileupSpectrum.Get_Data(c));
  }
  return true;
}

void CorrectLiveTime(TSpectrum* Spectrum, double TLive, double TReal) {
  double factor = 1;
  if (IsMeasuredTime(TReal) && IsMeasuredTime(TLive)) factor = TLive / TReal;
  if (Spectrum) Spectrum->Scale(factor);
}

double PileUpLoss(double TReal, double TLive, double PURTime, double Counts) {
  const double live2 = TLive * TLive;
  return std::fabs(live2) > 1e-20 ? 2 * Counts * Counts * TReal * PURTime / live2 : 0;
}
