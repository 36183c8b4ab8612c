#include "engines/reaction/dwba/RadialIntegrals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/dwba/ContourWaves.h"
#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

namespace {

using cd = std::complex<double>;
constexpr int kSegments = 50;
constexpr int kContour = 2 * kSegments + 2;  // complex values of a mode-1 line
constexpr int kBuffer = 2048;                // doubles of the entrance-wave buffer
constexpr int kBufferStart = 51;             // first usable double (1-based)
constexpr int kWaveDoubles = 2 * (kSegments + 1);

cd At(const double* p, long long e) { return {p[2 * e], p[2 * e + 1]}; }

}  // namespace

int ContourSteps(double Htot, double ha) {
  return std::max(1, static_cast<int>(Htot / (2.5 * ha) + 0.5));
}

void UNBIND(const LogFactorials& F, int L2, int itype, int k, int NLM, int NRA, const SlotWaves& a,
            const SlotWaves& b, double* Fre, double* Fim, double* R, const TransferState& x,
            const UnbindOptions& options) {
  const double eps = std::sqrt(100.0 * SAFEMIN());
  const auto cut = [eps](cd v) {
    return cd(std::fabs(v.real()) < eps ? 0.0 : v.real(),
              std::fabs(v.imag()) < eps ? 0.0 : v.imag());
  };
  const int L = L2 / 2;
  if (itype == 1) {
    double c = std::sqrt((x.twoJA + 1.0) / (x.twoJB + 1.0));
    if (x.twoJA != 0) c *= CLEBG(F, x.twoJA, L2, x.twoJB, k, 0, k);
    for (int i = 0; i < NRA; ++i) {
      Fre[i] *= c;
      Fim[i] *= c;
    }
  }
  const int Ma = a.twoS + 1, Mb = b.twoS + 1;
  const long long block = static_cast<long long>(options.rows > 0 ? options.rows : L + 1) * NLM;
  const auto index = [&](int ma, int mb, int n, int lb) {
    return (static_cast<long long>(ma - 1) * Mb + (mb - 1)) * block +
           static_cast<long long>(n) * NLM + lb;
  };
  std::vector<cd> Fr(static_cast<std::size_t>(NRA));
  for (int i = 0; i < NRA; ++i) Fr[static_cast<std::size_t>(i)] = cut(cd(Fre[i], Fim[i]));
  const double ha = a.h, hb = b.h;
  // Mesh integrals with Simpson weights from r = 0.
  for (int ma = 1; ma <= Ma; ++ma) {
    for (int mb = 1; mb <= Mb; ++mb) {
      for (int lb = 0; lb < NLM; ++lb) {
        const long long eb = static_cast<long long>(mb - 1) * NLM + lb;
        const double* wb = b.chi + 2 * eb * NRA;
        for (int la = std::abs(lb - L), n = 0; la <= std::min(lb + L, NLM - 1); la += 2, ++n) {
          const long long ea = static_cast<long long>(ma - 1) * NLM + la;
          const double* wa = a.chi + 2 * ea * NRA;
          double c = (lb % 2 == 0 ? 1.0 : -1.0) * std::sqrt(2.0 * lb + 1.0);
          if (L2 != 0) c *= CLEBG(F, 2 * lb, L2, 2 * la, 0, 0, 0);
          cd sum(0.0, 0.0);
          for (int i = 1; i <= NRA; ++i) {
            const double w = (i == NRA && x.kind == 2 ? 1.0 : i % 2 == 1 ? 4.0 : 2.0) * ha / 3.0;
            const cd p = cut(At(wb, i - 1) * Fr[static_cast<std::size_t>(i - 1)]);
            sum += w * cut(p * At(wa, i - 1));
          }
          const cd I = c * sum * cut(At(b.N, eb)) * cut(At(a.N, ea));
          const long long e = index(ma, mb, n, lb);
          R[2 * e] = I.real();
          R[2 * e + 1] = I.imag();
        }
      }
    }
  }
  if (x.kind != 2) return;

  // Continuation along R0 + i t for an unbound state. The tail continues the mesh
  // integral: the same coefficient c(l_a, l_b), the full phases of N (e^(i sigma)), the
  // waves' value G + i F at the mesh end, and the last mesh point weighted h / 3.
  const double R0 = NRA * ha, R0b = NRA * hb;
  const double q = std::exp(-0.2);
  // Equal momenta would give an infinite step: the integrand would not decay either.
  const double decay = a.k - b.k * x.MA / x.MB - x.kx;
  if (!(decay > 0.0)) throw engine::EngineStop({"KINEMATICS ERROR"}, 0, !options.stopTextsAlone);
  const double Htot = 0.2 / decay;
  const int M = ContourSteps(Htot, ha);
  const double H = Htot / M, Hb = H * x.MA / x.MB;
  if (static_cast<long long>(kContour) * (2 * L + 1) > kBuffer - kBufferStart) {
    throw engine::EngineStop({"BUFFER ERROR IN UNBIND"}, 0, !options.stopTextsAlone);
  }
  std::vector<cd> phi(kContour);
  UNBWAV(L, kSegments, M, phi.data(), x.C5, x.C6, x.etax, x.k2x, H, R0, 1);
  const cd s = cd(Fre[NRA - 1], Fim[NRA - 1]) / phi[kSegments];
  for (int j = 0; j <= kSegments; ++j) {
    const double t = (kSegments - j) * M * H;
    phi[static_cast<std::size_t>(j)] *= s * R0 / cd(R0, t);
    phi[static_cast<std::size_t>(2 * kSegments + 1 - j)] =
        std::conj(phi[static_cast<std::size_t>(j)]);
  }
  // Composite 6-point Newton-Cotes weights from the far end of each half.
  const double pattern[5] = {190.0, 375.0, 250.0, 250.0, 375.0};
  std::vector<double> weight(kContour);
  for (int n = 0; n <= kSegments; ++n) {
    double w = pattern[n % 5] / 288.0 * M * H;
    if (n == kSegments) w /= 2.0;
    weight[static_cast<std::size_t>(n)] = w;
    weight[static_cast<std::size_t>(2 * kSegments + 1 - n)] = w;
  }
  for (int j = 0; j < kContour; ++j)
    phi[static_cast<std::size_t>(j)] *= weight[static_cast<std::size_t>(j)];
  std::vector<cd> B(kContour), P(kContour);
  // Rolling buffer of the outgoing entrance waves: each takes kWaveDoubles doubles from
  // double kBufferStart on and the next start returns there when a wave would pass the
  // end; it holds the 2L + 1 waves that one exit wave needs.
  std::array<cd, kBuffer / 2> buffer;
  std::vector<int> at(static_cast<std::size_t>(NLM), 0);  // complex index of wave l_a
  for (int ma = 1; ma <= Ma; ++ma) {
    for (int mb = 1; mb <= Mb; ++mb) {
      int next = kBufferStart, made = 0;
      const auto entranceWave = [&](int la) {
        if (next + kWaveDoubles - 1 > kBuffer) next = kBufferStart;
        const long long ea = static_cast<long long>(ma - 1) * NLM + la;
        const cd Ca(a.C1[4 * NLM + la], a.C1[2 * NLM + la]);
        at[static_cast<std::size_t>(la)] = (next - 1) / 2;
        UNBWAV(la, kSegments, M, &buffer[static_cast<std::size_t>((next - 1) / 2)], At(a.T5, ea),
               Ca, a.eta, a.k * a.k, H, R0, 0);
        next += kWaveDoubles;
      };
      for (int lb = 0; lb < NLM; ++lb) {
        for (; made < std::min(lb + L + 1, NLM); ++made) entranceWave(made);
        const long long eb = static_cast<long long>(mb - 1) * NLM + lb;
        const cd Cb(b.C1[4 * NLM + lb], b.C1[2 * NLM + lb]);
        UNBWAV(lb, kSegments, M, B.data(), At(b.T5, eb), Cb, b.eta, b.k * b.k, Hb, R0b, 1);
        const cd rotB = std::polar(1.0, b.C1[lb]);
        for (int j = 0; j < kContour; ++j) {
          P[static_cast<std::size_t>(j)] =
              B[static_cast<std::size_t>(j)] * phi[static_cast<std::size_t>(j)] * rotB;
        }
        const bool jb = 2 * lb + 2 * (mb - 1) - b.twoS >= 0;
        for (int la = std::abs(lb - L), n = 0; la <= std::min(lb + L, NLM - 1); la += 2, ++n) {
          if (!jb || 2 * la + 2 * (ma - 1) - a.twoS < 0) continue;
          const long long ea = static_cast<long long>(ma - 1) * NLM + la;
          const cd* Aw = &buffer[static_cast<std::size_t>(at[static_cast<std::size_t>(la)])];
          cd S1(0.0, 0.0), S2(0.0, 0.0);
          double d = 1.0;
          for (int m = 0; m <= kSegments; ++m) {  // from the real axis outward
            const cd An = Aw[kSegments - m];
            S1 += d * An * P[static_cast<std::size_t>(kSegments - m)];
            S2 += d * std::conj(An) * P[static_cast<std::size_t>(kSegments + 1 + m)];
            d *= q;
          }
          const cd Sa = 1.0 + 2.0 * cd(0.0, 1.0) * At(a.T5, ea);
          cd X = (Sa * S1 + S2) / 2.0 * std::polar(1.0, a.C1[la]);
          double c = (lb % 2 == 0 ? 1.0 : -1.0) * std::sqrt(2.0 * lb + 1.0);
          if (L2 != 0) c *= CLEBG(F, 2 * lb, L2, 2 * la, 0, 0, 0);
          X *= c;
          const long long e = index(ma, mb, n, lb);
          R[2 * e] += X.real();
          R[2 * e + 1] += X.imag();
        }
      }
    }
  }
}

}  // namespace reaction
