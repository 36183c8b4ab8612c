#include "engines/reaction/optical/AngularDistributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/Program.h"

namespace {

using namespace reaction;
using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;
const cd kI(0.0, 1.0);

// Per-angle result arrays of one call.
struct Results {
  explicit Results(int n, double fill = 0.0)
      : v(8, std::vector<double>(static_cast<std::size_t>(n), fill)) {}
  std::vector<std::vector<double>> v;
  AngularOutputs Out() {
    return {v[0].data(), v[1].data(), v[2].data(), v[3].data(),
            v[4].data(), v[5].data(), v[6].data(), v[7].data()};
  }
  const std::vector<double>& rutherford() const { return v[0]; }
  const std::vector<double>& sigma() const { return v[1]; }
  const std::vector<double>& ratio() const { return v[2]; }
  const std::vector<double>& polarization() const { return v[3]; }
  const std::vector<double>& T(int q) const { return v[static_cast<std::size_t>(7 - q)]; }
};

std::vector<float> Angles(int n, float first, float step) {
  std::vector<float> a(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i)] = first + step * static_cast<float>(i);
  return a;
}

class AngularTest : public ::testing::Test {
 protected:
  AngularTest() : rt(console), eng(rt, DwbaEngineProfile()), ws(eng.profile) {
    FACLOG(eng.faclog, 550);
  }
  // Partial amplitudes sqrt(10)(S - 1)/(2ik) of (m, L), m the j index 1..2s+1.
  std::vector<double> Amplitudes(int twoS, int NLM, double k,
                                 const std::function<cd(int L, int twoj)>& S) {
    const int M = twoS + 1;
    std::vector<double> a(2 * static_cast<std::size_t>(M * NLM), 0.0);
    for (int m = 1; m <= M; ++m)
      for (int L = 0; L < NLM; ++L) {
        const int twoj = 2 * L + 2 * (m - 1) - twoS;
        if (twoj < 0 || twoj > twoS + 2 * L) continue;
        const cd v = std::sqrt(10.0) * (S(L, twoj) - 1.0) / (2.0 * kI * k);
        a[2 * static_cast<std::size_t>((m - 1) * NLM + L)] = v.real();
        a[2 * static_cast<std::size_t>((m - 1) * NLM + L) + 1] = v.imag();
      }
    return a;
  }
  std::string Stopped(const std::function<void()>& f) {
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), 1);
    return console.str();
  }
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
  AngularWorkspace ws;
  std::mt19937 gen{12345};
  cd RandomS() {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    return std::polar(u(gen), 2 * kPi * u(gen));
  }
  // Random S of spin 1/2 at j = L + 1/2 (Sp) and L - 1/2 (Sm), one value at L = 0, and
  // the partial amplitudes they give.
  struct SpinHalf {
    std::vector<cd> Sp, Sm;
    std::vector<double> amp;
  };
  SpinHalf RandomSpinHalf(int NLM, double k) {
    SpinHalf h;
    h.Sp.resize(static_cast<std::size_t>(NLM));
    h.Sm.resize(static_cast<std::size_t>(NLM));
    for (int L = 0; L < NLM; ++L) {
      h.Sp[static_cast<std::size_t>(L)] = RandomS();
      h.Sm[static_cast<std::size_t>(L)] = L == 0 ? h.Sp[0] : RandomS();
    }
    h.amp = Amplitudes(1, NLM, k, [&](int L, int twoj) {
      return twoj > 2 * L ? h.Sp[static_cast<std::size_t>(L)] : h.Sm[static_cast<std::size_t>(L)];
    });
    return h;
  }
};

TEST_F(AngularTest, SpinZeroNeutralAmplitude) {
  const int NLM = 12, nth = 37;
  const double k = 0.83;
  std::vector<cd> S(NLM);
  for (auto& s : S) s = RandomS();
  auto amp = Amplitudes(0, NLM, k, [&](int L, int) { return S[static_cast<std::size_t>(L)]; });
  auto angles = Angles(nth, 0.0f, 5.0f);
  Results r(nth);
  double signuc = 0;
  ELSCAT(eng, ws, nullptr, 0, NLM, nth, k, 0.0, amp.data(), signuc, angles.data(), r.Out());
  double sum = 0;
  for (int L = 0; L < NLM; ++L)
    sum += (2 * L + 1) * std::norm(1.0 - S[static_cast<std::size_t>(L)]);
  EXPECT_NEAR(signuc, 10 * kPi / (k * k) * sum, 1e-10 * signuc);
  for (int t = 0; t < nth; ++t) {
    const double x = std::cos(angles[static_cast<std::size_t>(t)] * kPi / 180);
    cd f = 0;
    for (int L = 0; L < NLM; ++L)
      f += (2.0 * L + 1) * (S[static_cast<std::size_t>(L)] - 1.0) * std::legendre(L, x);
    f /= 2.0 * kI * k;
    EXPECT_NEAR(r.sigma()[static_cast<std::size_t>(t)], 10 * std::norm(f),
                1e-10 * 10 * std::norm(f))
        << t;
    EXPECT_EQ(r.polarization()[static_cast<std::size_t>(t)], 0.0);
    EXPECT_EQ(r.rutherford()[static_cast<std::size_t>(t)], 0.0);
    EXPECT_EQ(r.ratio()[static_cast<std::size_t>(t)], 0.0);
  }
}

TEST_F(AngularTest, SpinHalfNonFlipAndFlipAmplitudes) {
  const int NLM = 10, nth = 35;
  const double k = 0.61;
  auto angles = Angles(nth, 2.5f, 5.0f);
  double sign = 0;
  std::vector<double> expected, got;
  for (int trial = 0; trial < 3; ++trial) {
    SpinHalf h = RandomSpinHalf(NLM, k);
    const std::vector<cd>&Sp = h.Sp, &Sm = h.Sm;
    Results r(nth);
    double signuc = 0;
    ELSCAT(eng, ws, nullptr, 1, NLM, nth, k, 0.0, h.amp.data(), signuc, angles.data(), r.Out());
    for (int t = 0; t < nth; ++t) {
      const std::size_t i = static_cast<std::size_t>(t);
      const double x = std::cos(angles[i] * kPi / 180);
      cd A = 0, B = 0;
      for (int L = 0; L < NLM; ++L) {
        const cd sp = Sp[static_cast<std::size_t>(L)], sm = Sm[static_cast<std::size_t>(L)];
        A += ((L + 1.0) * (sp - 1.0) + static_cast<double>(L) * (sm - 1.0)) * std::legendre(L, x);
        if (L > 0) B += (sp - sm) * std::assoc_legendre(L, 1, x);
      }
      A *= std::sqrt(10.0) / (2.0 * kI * k);
      B *= std::sqrt(10.0) / (2.0 * kI * k);
      const double sum = std::norm(A) + std::norm(B);
      EXPECT_NEAR(r.sigma()[i], sum, 1e-10 * sum) << t;
      const double P = 2 * std::imag(A * std::conj(B)) / sum;
      // One sign convention for every angle and case, taken where P is clearly not 0.
      if (sign == 0 && std::fabs(P) > 0.1) sign = r.polarization()[i] / P > 0 ? 1 : -1;
      expected.push_back(P);
      got.push_back(r.polarization()[i]);
      // Elastic scattering: the analysing power of the incoming spin equals the
      // polarisation of the outgoing one.
      EXPECT_NEAR(r.v[4][i], r.polarization()[i], 1e-9) << trial << " " << t;
      for (int q = 0; q <= 2; ++q) EXPECT_EQ(r.T(q)[i], 0.0);
    }
  }
  ASSERT_NE(sign, 0);
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], sign * expected[i], 1e-9) << i;
}

// The later builds' spin observables on amplitudes set by hand: one angle, the divisor
// B, amplitude (p, r) of the incoming and outgoing projections (target spin 0).
class LaterSpinObservablesTest : public AngularTest {
 protected:
  LaterSpinObservablesTest() { eng.profile = DwbaEngine2Profile(); }
  struct Out {
    double C, D;
  };
  // A holds (p, r) -> value for 2s = twoS; f is LEGCF1 or LEGCF2.
  template <class Fn>
  Out Run(Fn f, int k, int q, int twoS, const std::vector<std::tuple<int, int, cd>>& A,
          double B = 1.0) {
    const int n = twoS + 1;
    std::vector<double> F(2 * static_cast<std::size_t>(n * n), 0.0);
    for (const auto& [p, r, v] : A) {
      const std::size_t at = 2 * static_cast<std::size_t>((p - 1) + n * (r - 1));
      F[at] = v.real();
      F[at + 1] = v.imag();
    }
    double C = 7, D = 7;
    f(eng, k, q, F.data(), &B, &C, &D, 1, twoS, 0, twoS, 0);
    return {C, D};
  }
};

TEST_F(LaterSpinObservablesTest, WeightsPairsAndCleanUp) {
  const cd i(0.0, 1.0);
  // Spin 0, rank 1: the rank test fails, C and D stay 0.
  for (auto f : {LEGCF1, LEGCF2}) {
    const Out o = Run(f, 1, 1, 0, {{1, 1, cd(0.3, 0.4)}});
    EXPECT_EQ(o.C, 0.0);
    EXPECT_EQ(o.D, 0.0);
  }
  // Spin 1/2, k = q = 1, one pair of amplitudes 1 and i: D is the coefficient c alone.
  // LEGCF1 pairs the outgoing -1/2 with +1/2: c = sqrt(6) <1/2 -1/2, 1 1 | 1/2 1/2> = -2.
  Out o = Run(LEGCF1, 1, 1, 1, {{1, 2, 1.0}, {1, 1, i}});
  EXPECT_NEAR(o.D, -std::sqrt(6.0) * std::sqrt(2.0 / 3.0), 1e-14);
  EXPECT_EQ(o.C, 0.0);
  // LEGCF2 pairs the incoming +1/2 with -1/2: c = -sqrt(4) <1/2 1/2, 1/2 1/2 | 1 1> = -2.
  o = Run(LEGCF2, 1, 1, 1, {{1, 1, 1.0}, {2, 1, i}});
  EXPECT_NEAR(o.D, -2.0, 1e-14);
  EXPECT_EQ(o.C, 0.0);
  // An amplitude the other routine's pair does not contain contributes nothing to it.
  EXPECT_EQ(Run(LEGCF2, 1, 1, 1, {{1, 2, 1.0}, {1, 1, i}}).D, 0.0);
  // Spin 1, k = 2, q = 0: each projection with itself, into C:
  // C = sqrt(5) (|A+|^2 - 2 |A0|^2 + |A-|^2) / sqrt(10).
  o = Run(LEGCF1, 2, 0, 2, {{1, 1, 1.0}, {1, 2, 2.0 * i}, {1, 3, 3.0}});
  EXPECT_NEAR(o.C, std::sqrt(5.0) * (1 - 8 + 9) / std::sqrt(10.0), 1e-14);
  EXPECT_EQ(o.D, 0.0);
  // A zero divisor: nothing is divided, C and D stay 0.
  o = Run(LEGCF1, 1, 1, 1, {{1, 2, 1.0}, {1, 1, i}}, 0.0);
  EXPECT_EQ(o.C, 0.0);
  EXPECT_EQ(o.D, 0.0);
  // A result of 5e-11: LEGCF1 clears it, LEGCF2 keeps it.
  EXPECT_EQ(Run(LEGCF1, 1, 1, 1, {{1, 2, 1.0}, {1, 1, -2.5e-11 * i}}).D, 0.0);
  EXPECT_NEAR(Run(LEGCF2, 1, 1, 1, {{1, 1, 1.0}, {2, 1, -2.5e-11 * i}}).D, 5e-11, 1e-24);
}

TEST_F(LaterSpinObservablesTest, InputsOutsideTheirRangeStop) {
  double F[4] = {}, B = 1, C = 0, D = 0;
  EXPECT_EQ(Stopped([&] { LEGCF1(eng, 1, 1, F, &B, &C, &D, 1, -1, 0, 1, 0); }),
            "\n\nStop in LEGCF1 because 2s_in=-1 < 0\nStop - Program terminated.\n");
  EXPECT_EQ(Stopped([&] { LEGCF2(eng, 1, 1, F, &B, &C, &D, 1, 1, 0, 1, -2); }),
            "\n\nStop in LEGCF2 because 2I_out=-2 < 0\nStop - Program terminated.\n");
  // A deuteron on a spin-1 target: 161 angles exceed the angle-amplitude limit.
  EXPECT_EQ(Stopped([&] { LEGCF1(eng, 1, 1, F, &B, &C, &D, 161, 2, 2, 2, 2); }),
            "\n\nStop in LEGCF1 because LEAMAT=26082 > 26000\nStop - Program terminated.\n");
}

// Spin-1/2 elastic scattering: the polarisation RESUME takes from LEGCF1 is, at every
// angle, one constant times 2 Im(f g*) / (|f|^2 + |g|^2) with f and g the non-flip and
// flip amplitudes of the same angle-amplitude table.
TEST_F(LaterSpinObservablesTest, PolarisationFromTheFlipAndNonFlipAmplitudes) {
  const int NLM = 10, nth = 35;
  const double k = 0.61;
  auto angles = Angles(nth, 2.5f, 5.0f);
  SpinHalf h = RandomSpinHalf(NLM, k);
  Results r(nth);
  double signuc = 0;
  ELSCAT(eng, ws, nullptr, 1, NLM, nth, k, 0.0, h.amp.data(), signuc, angles.data(), r.Out());
  double ratio = 0;
  int used = 0;
  for (int t = 0; t < nth; ++t) {
    const std::size_t a = 2 * static_cast<std::size_t>(t);
    const cd f(ws.F[a], ws.F[a + 1]);  // up to up
    const std::size_t b = a + 2 * 2 * static_cast<std::size_t>(nth);
    const cd g(ws.F[b], ws.F[b + 1]);  // up to down
    const double P = 2 * std::imag(f * std::conj(g)) / (std::norm(f) + std::norm(g));
    if (std::fabs(P) < 0.05) continue;
    const double here = r.polarization()[static_cast<std::size_t>(t)] / P;
    if (used++ == 0) ratio = here;
    EXPECT_NEAR(here, ratio, 1e-9) << t;
  }
  EXPECT_GT(used, 10);
  EXPECT_NEAR(std::fabs(ratio), 1.0, 1e-9);
}

TEST_F(AngularTest, DeuteronTensorsNeedASpinDependence) {
  const int NLM = 8, nth = 18;
  const double k = 0.9;
  auto angles = Angles(nth, 5.0f, 10.0f);
  std::vector<cd> S(NLM);
  for (auto& s : S) s = RandomS();
  for (bool jDependent : {false, true}) {
    auto amp = Amplitudes(2, NLM, k, [&](int L, int twoj) {
      const cd s = S[static_cast<std::size_t>(L)];
      return jDependent ? s * std::polar(1.0, 0.3 * (twoj - 2 * L)) : s;
    });
    Results r(nth);
    double signuc = 0;
    ELSCAT(eng, ws, nullptr, 2, NLM, nth, k, 0.0, amp.data(), signuc, angles.data(), r.Out());
    double largest = 0;
    for (int t = 0; t < nth; ++t) {
      const std::size_t i = static_cast<std::size_t>(t);
      for (double v : {r.polarization()[i], r.T(0)[i], r.T(1)[i], r.T(2)[i]}) {
        if (!jDependent) {
          EXPECT_EQ(v, 0.0) << t;
        }
        largest = std::max(largest, std::fabs(v));
      }
      EXPECT_GT(r.sigma()[i], 0.0);
    }
    if (jDependent) {
      EXPECT_GT(largest, 1e-3);
    }
  }
}

TEST_F(AngularTest, RutherfordScatteringAlone) {
  // p + 12C at Ecm 0.9225 MeV: eta/(2k) = Z1 Z2 e^2/(4 Ecm).
  eng.channel.radiusScale = 2.2894285f;
  BINDEN(eng, 0, 0, 0, 0, 0, 1001, 6012);
  double Elab, Ecm, k, eta;
  KINEM(eng, -0.9225, Elab, Ecm, k, eta, 1.007825, 12.0);
  const double e2 = 197.328604 / 137.0360411;
  EXPECT_NEAR(eta / (2 * k), 6 * e2 / (4 * 0.9225), 1e-6);

  const int nth = 19;
  auto angles = Angles(nth, 0.0f, 10.0f);
  for (int twoS : {0, 1}) {
    std::vector<double> Z(2 * 30 * (twoS + 1) * (twoS + 1), 0.0);
    Results r(nth);
    double signuc = -1;
    RESUME(eng, ws, nullptr, 1, twoS, 0, twoS, 0, 30, k, eta, Z.data(), 187200, signuc, nth,
           angles.data(), r.Out());
    EXPECT_EQ(signuc, 0.0);
    EXPECT_EQ(r.rutherford()[0], 0.0);  // theta 0: no Coulomb amplitude
    EXPECT_EQ(r.ratio()[0], 0.0);
    EXPECT_EQ(r.sigma()[0], 0.0);
    for (int t = 1; t < nth; ++t) {
      const std::size_t i = static_cast<std::size_t>(t);
      const double s = std::sin(angles[i] * kPi / 360);
      const double expect = 10 * std::pow(eta / (2 * k), 2) / std::pow(s, 4);
      EXPECT_NEAR(r.sigma()[i], expect, 1e-10 * expect) << t;
      EXPECT_NEAR(r.rutherford()[i], expect, 1e-10 * expect) << t;
      EXPECT_NEAR(r.ratio()[i], 1.0, 1e-12) << t;
    }
  }
}

TEST_F(AngularTest, SizeLimits) {
  // A deuteron with 60 partial waves fills 1,080 elements of Z.
  const int NLM = 60;
  auto amp = Amplitudes(2, NLM, 1.0, [&](int, int) { return cd(0.5, 0.1); });
  std::fill(ws.Z.begin(), ws.Z.end(), 7.0);
  auto angles = Angles(500, 0.1f, 0.3f);
  Results r(500);
  double signuc = 0;
  ELSCAT(eng, ws, nullptr, 2, NLM, 500, 1.0, 0.0, amp.data(), signuc, angles.data(), r.Out());
  EXPECT_NE(ws.Z[1079], 7.0);
  EXPECT_EQ(ws.Z[1080], 7.0);
  EXPECT_GT(r.sigma()[499], 0.0);  // 500 angles: LEAMAT 9,000

  // ELSCAT refuses a matrix beyond lezmatr before filling it: 2 x 10401 x 3 x 3 > 187200.
  auto many = Amplitudes(2, 10401, 1.0, [&](int, int) { return cd(0.5, 0.1); });
  EXPECT_NE(Stopped([&] {
              ELSCAT(eng, ws, nullptr, 2, 10401, 1, 1.0, 0.0, many.data(), signuc, angles.data(),
                     r.Out());
            }).find("     lzmat= 187218  > lezmatr= 187200\n"),
            std::string::npos);

  // A deuteron on a spin-1 target: 160 angles pass (LEAMAT 25,920), 161 stop.
  std::vector<double> Z(2 * 4 * 81, 0.0);
  auto call = [&](int nlm, int nth, int lezmatr, std::vector<double>& z) {
    Results out(std::max(nth, 1));
    auto a = Angles(std::max(nth, 1), 1.0f, 1.0f);
    double s = 0;
    RESUME(eng, ws, nullptr, 1, 2, 2, 2, 2, nlm, 1.0, 0.5, z.data(), lezmatr, s, nth, a.data(),
           out.Out());
  };
  call(4, 160, 187200, Z);
  const std::string header = "\n\n\n\n     CALCULATIONS INTERRUPTED IN [RESUME] BECAUSE:\n";
  std::string text = Stopped([&] { call(4, 161, 187200, Z); });
  EXPECT_EQ(text.substr(0, header.size()), header);
  EXPECT_NE(text.find("     MTI=     3    MTF=     3    NSI=     3    NSF=    3     NTH=  161    \n"
                      "     LIMA=  322      LISA=  966      LEAMAT= 26082  > 26000\n"),
            std::string::npos)
      << text;

  // The amplitude matrix: these spins pass with 1155 waves, 1156 stop.
  std::vector<double> big(2 * 1156 * 81, 0.0);
  call(1155, 0, 187200, big);
  text = Stopped([&] { call(1156, 0, 187200, big); });
  EXPECT_EQ(text, header + "     lzmat= 187272  > lezmatr= 187200\nStop - Program terminated.\n");

  // The Legendre table: a neutron on spin 0 passes with 11000 waves, 11001 stop.
  std::vector<double> n(2 * 11001 * 4, 0.0);
  auto neutron = [&](int nlm) {
    Results out(1);
    float a = 30.0f;
    double s = 0;
    RESUME(eng, ws, nullptr, 1, 1, 0, 1, 0, nlm, 1.0, 0.0, n.data(), 187200, s, 1, &a, out.Out());
  };
  neutron(11000);
  text = Stopped([&] { neutron(11001); });
  EXPECT_NE(text.find(header + "     ITI=     0    ITF=     0    ISI=     1    ISF=    1     NLM="
                               "11001     MMA=    1    NLM*MMA=22002 > NSVL=22000\n"),
            std::string::npos)
      << text;
}

TEST_F(AngularTest, CompoundFlagFilesTheAmplitudes) {
  const int NLM = 4, nener = 3, nlwave = 2;
  auto amp = Amplitudes(1, NLM, 0.7, [&](int L, int twoj) { return cd(0.1 * L, 0.05 * twoj); });
  std::vector<double> direct(2 * 48, -9.0);
  int ie = 0;
  CompoundStore store = CompoundStore::ResonanceSum(nener, nlwave, 1, 2, 2, direct.data(), &ie);
  store.flag = 1;
  auto angles = Angles(5, 10.0f, 10.0f);
  Results r(5, 3.0);
  double signuc = 123.0;
  ELSCAT(eng, ws, &store, 1, NLM, 5, 0.7, 0.0, amp.data(), signuc, angles.data(), r.Out());
  EXPECT_EQ(ie, 1);
  EXPECT_EQ(signuc, 123.0);
  for (const auto& v : r.v)
    for (double x : v) EXPECT_EQ(x, 3.0);
  // Z(L, mu_T, mu_a, mu_b, mu_T') of element L = 1, projectile down, ejectile up: its
  // position 2 - 1 + 1 S1 + 1 S3 = 1 + 6 + 12 = 19 (S1 = 6, S3 = 12).
  const double* Z = ws.Z.data();
  const std::size_t z = 2 * (1 + NLM * (1 + 2 * 0));
  EXPECT_EQ(store.Position(1, 1, 1, 2, 1, 1), 19u);
  EXPECT_EQ(direct[18], Z[z]);
  EXPECT_EQ(direct[19], Z[z + 1]);
  EXPECT_NE(direct[18], 0.0);
  // L = 0, projectile up, ejectile down: 1 + 0 + 0 + 1 S4 = 25.
  EXPECT_EQ(store.Position(1, 0, 1, 1, 2, 1), 25u);
  EXPECT_EQ(direct[24], Z[2 * (0 + NLM * (0 + 2 * 1))]);
  // Waves beyond the sum's count and other energies are not filed.
  int filed = 0;
  for (double v : direct) filed += v != -9.0;
  EXPECT_EQ(filed, 2 * nlwave * 4);
}

TEST_F(AngularTest, LegendreCoefficientsGiveTheCrossSection) {
  struct Case {
    int twoSa, twoJa, twoSb, twoJb;
  };
  const int NLM = 7, nth = 19;
  auto angles = Angles(nth, 0.0f, 10.0f);
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 1, 0}, Case{2, 0, 2, 0}, Case{1, 1, 0, 2}}) {
    SCOPED_TRACE(testing::Message() << c.twoSa << c.twoJa << c.twoSb << c.twoJb);
    const int n = 2 * NLM * (c.twoSa + 1) * (c.twoJa + 1) * (c.twoSb + 1) * (c.twoJb + 1);
    std::vector<double> Z(static_cast<std::size_t>(n));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (auto& z : Z) z = u(gen);
    Results r(nth);
    double signuc = 0;
    RESUME(eng, ws, nullptr, 0, c.twoSa, c.twoJa, c.twoSb, c.twoJb, NLM, 1.0, 0.0, Z.data(), n,
           signuc, nth, angles.data(), r.Out());
    std::vector<double> B(2 * NLM);
    int nB = 0;
    LEGCF3(eng, c.twoSa, c.twoJa, c.twoSb, c.twoJb, NLM, Z.data(), B.data(), nB);
    EXPECT_EQ(nB, 2 * NLM - 1);
    for (int t = 0; t < nth; ++t) {
      const double x = std::cos(angles[static_cast<std::size_t>(t)] * kPi / 180);
      double s = 0;
      for (int l = 0; l < nB; ++l) s += B[static_cast<std::size_t>(l)] * std::legendre(l, x);
      const double sigma = r.sigma()[static_cast<std::size_t>(t)];
      // The coupling coefficients' alternating sums leave about 1e-10 relative.
      EXPECT_NEAR(s, sigma, 1e-9 * std::max(1.0, sigma)) << t;
    }
  }
}

}  // namespace
