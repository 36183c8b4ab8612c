#include "engines/reaction/core/Coupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "tests/engines/reaction/ExactCoupling.h"

// Reference values: make_special_values.py (exact rational arithmetic).

namespace {

using namespace reaction;

const LogFactorials& Table() {
  static const LogFactorials f = [] {
    LogFactorials t;
    FACLOG(t, 550);
    return t;
  }();
  return f;
}

constexpr double kTol = 1e-12;

TEST(Coupling, WorkedValues) {
  const LogFactorials& F = Table();
  struct Cg {
    int j1, j2, j, m1, m2, m;
    double value;
  };
  const Cg cg[] = {{0, 0, 0, 0, 0, 0, 1.0},
                   {1, 1, 0, 1, -1, 0, 0.70710678118654752},
                   {2, 2, 0, 0, 0, 0, -0.57735026918962576},
                   {1, 1, 2, 1, -1, 0, 0.70710678118654752},
                   {3, 2, 3, 1, 0, 1, 0.25819888974716113},
                   {4, 3, 5, 2, -1, 1, 0.59761430466719682},
                   {6, 4, 8, 4, -2, 2, 0.59160797830996160}};
  for (const Cg& c : cg)
    EXPECT_NEAR(CLEBG(F, c.j1, c.j2, c.j, c.m1, c.m2, c.m), c.value, kTol)
        << c.j1 << " " << c.j2 << " " << c.j << " " << c.m1 << " " << c.m2 << " " << c.m;
  EXPECT_NEAR(TRIANG(F, 2, 2, 2), std::sqrt(1.0 / 24.0), kTol);
  EXPECT_NEAR(RACAH(F, 0, 0, 0, 0, 0, 0), 1.0, kTol);
  EXPECT_NEAR(RACAH(F, 2, 2, 2, 2, 0, 0), 1.0 / 3.0, kTol);
  EXPECT_NEAR(RACAH(F, 4, 2, 4, 2, 2, 4), 0.15275252316519467, kTol);
  EXPECT_NEAR(NINEJ(F, 2, 2, 2, 2, 2, 2, 2, 2, 0), 1.0 / 18.0, kTol);
  EXPECT_NEAR(NINEJ(F, 1, 1, 2, 1, 1, 2, 2, 2, 4), 1.0 / 9.0, kTol);
  EXPECT_NEAR(NINEJ(F, 4, 1, 3, 2, 1, 1, 2, 2, 4), -1.0 / 60.0, kTol);
  EXPECT_NEAR(THRJ0(F, 0, 0, 0), 1.0, kTol);
  EXPECT_NEAR(THRJ0(F, 2, 2, 0), -0.57735026918962576, kTol);
  EXPECT_NEAR(THRJ0(F, 2, 2, 4), 0.36514837167011074, kTol);
  EXPECT_NEAR(THRJ0(F, 4, 4, 4), -0.23904572186687873, kTol);
  EXPECT_NEAR(WIGNRD(F, 2, 2, 0, 1.0), -0.59500983952938593, kTol);
  EXPECT_NEAR(WIGNRD(F, 3, 1, -1, 0.7), -0.56484296733164981, kTol);
  EXPECT_NEAR(WIGNRD(F, 4, 4, 2, 0.7), -0.56847127611596055, kTol);
}

TEST(Coupling, ForbiddenArgumentsGiveZero) {
  const LogFactorials& F = Table();
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 1, 1, 2), 0.0);   // odd j1 + m1
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 2, 0, 0), 0.0);   // m1 + m2 != m
  EXPECT_EQ(CLEBG(F, 2, 2, 6, 2, 0, 2), 0.0);   // broken triangle
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 0, 0, 0), 0.0);   // odd J with zero projections
  EXPECT_EQ(CLEBG(F, 2, 2, 2, 4, -2, 2), 0.0);  // |m1| > j1
  EXPECT_EQ(CLEBG(F, 2, 2, 6, 0, 0, 0), 0.0);   // broken triangle, zero projections
  EXPECT_EQ(CLEBG(F, 1, 1, 0, 0, 0, 0), 0.0);   // projection of the wrong parity
  EXPECT_EQ(TRIANG(F, 2, 2, 6), 0.0);
  EXPECT_EQ(TRIANG(F, 1, 2, 2), 0.0);  // odd sum
  EXPECT_EQ(RACAH(F, 2, 2, 2, 2, 6, 0), 0.0);
  EXPECT_EQ(NINEJ(F, 2, 2, 6, 2, 2, 2, 2, 2, 0), 0.0);
  EXPECT_EQ(THRJ0(F, 2, 2, 2), 0.0);  // odd J
  EXPECT_EQ(THRJ0(F, 2, 4, 8), 0.0);
  EXPECT_EQ(WIGNRD(F, 2, 1, 0, 0.3), 0.0);
}

TEST(Coupling, ClebschGordanOrthogonalityAndSymmetry) {
  const LogFactorials& F = Table();
  for (int j1 = 0; j1 <= 12; ++j1)
    for (int j2 = 0; j2 <= 12; ++j2) {
      // In (m1, m2) for fixed j, j' and m.
      for (int j = std::abs(j1 - j2); j <= j1 + j2; j += 2)
        for (int jp = std::abs(j1 - j2); jp <= j1 + j2; jp += 2)
          for (int m = -std::min(j, jp); m <= std::min(j, jp); m += 2) {
            double s = 0.0;
            for (int m1 = -j1; m1 <= j1; m1 += 2)
              s += CLEBG(F, j1, j2, j, m1, m - m1, m) * CLEBG(F, j1, j2, jp, m1, m - m1, m);
            ASSERT_NEAR(s, j == jp ? 1.0 : 0.0, 1e-13) << j1 << " " << j2 << " " << j << " " << jp;
          }
      // In (j, m) for fixed m1, m2, m1', m2'.
      for (int m1 = -j1; m1 <= j1; m1 += 2)
        for (int m2 = -j2; m2 <= j2; m2 += 2)
          for (int n1 = -j1; n1 <= j1; n1 += 2) {
            const int n2 = m1 + m2 - n1;
            if (std::abs(n2) > j2) continue;
            double s = 0.0;
            for (int j = std::abs(j1 - j2); j <= j1 + j2; j += 2) {
              s += CLEBG(F, j1, j2, j, m1, m2, m1 + m2) * CLEBG(F, j1, j2, j, n1, n2, m1 + m2);
              ASSERT_NEAR(CLEBG(F, j1, j2, j, m1, m2, m1 + m2),
                          IPHASE((j1 + j2 - j) / 2) * CLEBG(F, j2, j1, j, m2, m1, m1 + m2), 1e-13);
            }
            ASSERT_NEAR(s, n1 == m1 ? 1.0 : 0.0, 1e-13);
          }
    }
}

// A coefficient passes within 1e-12 of its size or 1e-14 absolute.
struct WorstError {
  double relative = 0.0;  // error over max(|exact|, 1e-2)
  int args[6] = {};
  long cases = 0;
  void Add(double got, long double want, std::initializer_list<int> a) {
    ++cases;
    const double err = static_cast<double>(std::abs(static_cast<long double>(got) - want));
    const double rel = err / std::max(static_cast<double>(std::abs(want)), 1e-2);
    if (rel > relative) {
      relative = rel;
      std::copy(a.begin(), a.end(), args);
    }
    EXPECT_TRUE(err <= std::max(1e-12 * static_cast<double>(std::abs(want)), 1e-14))
        << "args " << a.begin()[0] << " " << a.begin()[1] << " " << a.begin()[2] << " "
        << a.begin()[3] << " " << a.begin()[4] << " " << a.begin()[5] << ": " << got << " vs "
        << static_cast<double>(want);
  }
  void Print(const char* what) const {
    std::printf("%s: %ld cases, worst error %.3g of max(|value|, 0.01) at (%d %d %d %d %d %d)\n",
                what, cases, relative, args[0], args[1], args[2], args[3], args[4], args[5]);
  }
};

// Deterministic pseudo-random numbers for the sampled projections.
struct Lcg {
  std::uint64_t s = 0x2545F4914F6CDD1DULL;
  int Below(int n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((s >> 33) % static_cast<std::uint64_t>(n));
  }
};

// Every doubled j1, j2, j up to 2 x 40 + 1 (partial waves to 40 with spin 1/2, and the
// multipoles and level spins coupled to them), with projections at both ends, the smallest
// and random ones; then random arguments up to the end of the factorial table.
TEST(Coupling, ClebschGordanAgainstExactValues) {
  const LogFactorials& F = Table();
  struct Case {
    int j1, j2, j, m1, m2, m;
  };
  const Case fixed[] = {{79, 12, 91, -3, 2, -1},  // alternating terms 3.5e14 times the value
                        {80, 12, 80, 0, 0, 0},      {80, 12, 84, 0, 4, 4},
                        {81, 81, 0, 1, -1, 0},      {81, 81, 162, 81, 81, 162},
                        {81, 80, 1, -81, 80, -1},   {240, 240, 240, 0, 0, 0},
                        {300, 250, 310, 7, -9, -2}, {364, 364, 364, 2, -4, -2}};
  WorstError worst;
  for (const Case& c : fixed)
    worst.Add(CLEBG(F, c.j1, c.j2, c.j, c.m1, c.m2, c.m),
              exact::ClebschGordan(c.j1, c.j2, c.j, c.m1, c.m2, c.m),
              {c.j1, c.j2, c.j, c.m1, c.m2, c.m});
  EXPECT_NEAR(CLEBG(F, 79, 12, 91, -3, 2, -1), 0.4440265582049, 1e-12);

  Lcg rng;
  constexpr int kLargest = 81;
  auto check = [&](int j1, int j2, int j, int m1, int m2) {
    worst.Add(CLEBG(F, j1, j2, j, m1, m2, m1 + m2),
              exact::ClebschGordan(j1, j2, j, m1, m2, m1 + m2), {j1, j2, j, m1, m2, m1 + m2});
  };
  // One projection pair per (j1, j2, j): m1 at an end, the smallest or at random in turn,
  // m2 at an end of its allowed range or at random.
  long turn = 0;
  for (int j1 = 0; j1 <= kLargest; ++j1)
    for (int j2 = 0; j2 <= kLargest; ++j2)
      for (int j = std::abs(j1 - j2); j <= std::min(j1 + j2, kLargest); j += 2, ++turn) {
        const int ends[] = {-j1, j1, j1 % 2, -j1 + 2 * rng.Below(j1 + 1)};
        const int m1 = ends[turn % 4];
        const int lo = std::max(-j2, -j - m1), hi = std::min(j2, j - m1);
        if (lo > hi) continue;
        const int m2s[] = {lo, hi, lo + 2 * rng.Below((hi - lo) / 2 + 1)};
        check(j1, j2, j, m1, m2s[(turn / 4) % 3]);
      }
  // Every projection of a partial wave coupled to a spin of up to 1 (doubled 2).
  for (int j1 = 0; j1 <= kLargest; ++j1)
    for (int j2 = 0; j2 <= 2; ++j2)
      for (int j = std::abs(j1 - j2); j <= j1 + j2; j += 2)
        for (int m1 = -j1; m1 <= j1; m1 += 2)
          for (int m2 = -j2; m2 <= j2; m2 += 2)
            if (std::abs(m1 + m2) <= j) check(j1, j2, j, m1, m2);
  for (int i = 0; i < 400; ++i) {
    const int j1 = rng.Below(360), j2 = rng.Below(360);
    const int j = std::abs(j1 - j2) + 2 * rng.Below(std::min(j1, j2) + 1);
    if ((j1 + j2 + j) / 2 > 547) continue;
    const int m1 = -j1 + 2 * rng.Below(j1 + 1);
    const int lo = std::max(-j2, -j - m1), hi = std::min(j2, j - m1);
    if (lo > hi) continue;
    const int m2 = lo + 2 * rng.Below((hi - lo) / 2 + 1);
    check(j1, j2, j, m1, m2);
  }
  worst.Print("CLEBG");
}

// Random Racah arguments with all four triangles holding, each j up to `largest`.
struct RacahArgs {
  int a, b, c, d, e, f;
};
bool RandomRacah(Lcg& rng, int largest, RacahArgs& r) {
  auto pick = [&](int lo, int hi, int parity) {  // in lo..hi with (value - parity) even
    if ((lo - parity) % 2 != 0) ++lo;
    if (lo > hi) return -1;
    return lo + 2 * rng.Below((hi - lo) / 2 + 1);
  };
  r.a = rng.Below(largest + 1);
  r.b = rng.Below(largest + 1);
  r.e = pick(std::abs(r.a - r.b), std::min(r.a + r.b, largest), r.a + r.b);
  r.c = rng.Below(largest + 1);
  if (r.e < 0) return false;
  r.d = pick(std::abs(r.c - r.e), std::min(r.c + r.e, largest), r.c + r.e);
  if (r.d < 0 || (r.a + r.c + r.b + r.d) % 2 != 0) return false;
  r.f = pick(std::max(std::abs(r.a - r.c), std::abs(r.b - r.d)),
             std::min({r.a + r.c, r.b + r.d, largest}), r.a + r.c);
  return r.f >= 0;
}

// Racah coefficients of large and small arguments mixed, as the couplings of partial
// waves to spins and multipoles give them, and 9j symbols of the DWBA amplitudes
// {lb sb jb; L S J; la sa ja}, against the exact Racah sums (the 9j from its exact terms).
TEST(Coupling, RacahAndNineJAgainstExactValues) {
  const LogFactorials& F = Table();
  Lcg rng;
  WorstError racah;
  RacahArgs r{};
  for (int i = 0; i < 20000; ++i)
    if (RandomRacah(rng, 81, r))
      racah.Add(RACAH(F, r.a, r.b, r.c, r.d, r.e, r.f), exact::Racah(r.a, r.b, r.c, r.d, r.e, r.f),
                {r.a, r.b, r.c, r.d, r.e, r.f});
  // Partial waves to 40 with spins and multipoles to 12 (doubled 24).
  for (int i = 0; i < 20000; ++i) {
    RacahArgs q{};
    q.a = rng.Below(82);
    q.b = rng.Below(25);
    q.e = std::abs(q.a - q.b) + 2 * rng.Below(std::min(q.a, q.b) + 1);
    q.d = rng.Below(25);
    q.c = std::abs(q.e - q.d) + 2 * rng.Below(std::min(q.e, q.d) + 1);
    if ((q.a + q.b + q.c + q.d) % 2 != 0) continue;
    const int lo = std::max(std::abs(q.a - q.c), std::abs(q.b - q.d)),
              hi = std::min(q.a + q.c, q.b + q.d);
    if (lo > hi) continue;
    q.f = lo + 2 * rng.Below((hi - lo) / 2 + 1);
    racah.Add(RACAH(F, q.a, q.b, q.c, q.d, q.e, q.f), exact::Racah(q.a, q.b, q.c, q.d, q.e, q.f),
              {q.a, q.b, q.c, q.d, q.e, q.f});
  }
  racah.Print("RACAH");

  WorstError nine;
  for (int i = 0; i < 4000; ++i) {
    const int sa = rng.Below(3), sb = rng.Below(3), la = rng.Below(41), lb = rng.Below(41);
    const int ja = std::abs(2 * la - sa) + 2 * rng.Below(std::min(2 * la, sa) + 1);
    const int jb = std::abs(2 * lb - sb) + 2 * rng.Below(std::min(2 * lb, sb) + 1);
    const int L = 2 * rng.Below(13);
    const int S = std::abs(sa - sb) + 2 * rng.Below(std::min(sa, sb) + 1);
    const int lo = std::max({std::abs(L - S), std::abs(ja - jb)}), hi = std::min(L + S, ja + jb);
    if (lo > hi || (lo - L - S) % 2 != 0) continue;
    const int J = lo + 2 * rng.Below((hi - lo) / 2 + 1);
    const int a = 2 * lb, b = sb, c = jb, d = L, e = S, f = J, g = 2 * la, h = sa, k = ja;
    long double want = 0.0L;
    const int xmin = std::max({std::abs(b - f), std::abs(a - k), std::abs(d - h)});
    const int xmax = std::min({b + f, a + k, d + h});
    for (int x = xmin; x <= xmax; ++x)
      want += (x + 1) * exact::Racah(g, h, a, x, k, d) * exact::Racah(d, e, x, b, f, h) *
              exact::Racah(a, b, k, f, c, x);
    want *= exact::Phase(a + b + (d + e + f + g + h + k) / 2);
    if (!exact::Triangle(a, b, c) || !exact::Triangle(d, e, f) || !exact::Triangle(g, h, k) ||
        !exact::Triangle(a, d, g) || !exact::Triangle(b, e, h) || !exact::Triangle(c, f, k))
      want = 0.0L;
    nine.Add(NINEJ(F, a, b, c, d, e, f, g, h, k), want, {a, b, c, d, e, f});
  }
  nine.Print("NINEJ");
}

TEST(Coupling, ThreeJWithZeroProjections) {
  const LogFactorials& F = Table();
  for (int j1 = 0; j1 <= 12; j1 += 2)
    for (int j2 = 0; j2 <= 12; j2 += 2)
      for (int j3 = 0; j3 <= 12; j3 += 2)
        ASSERT_NEAR(THRJ0(F, j1, j2, j3),
                    IPHASE((j1 - j2) / 2) * CLEBG(F, j1, j2, j3, 0, 0, 0) / std::sqrt(j3 + 1.0),
                    1e-12)
            << j1 << " " << j2 << " " << j3;
}

TEST(Coupling, RacahOrthogonalityAndNineJReduction) {
  const LogFactorials& F = Table();
  for (int a = 0; a <= 6; ++a)
    for (int b = 0; b <= 6; ++b)
      for (int c = 0; c <= 6; ++c)
        for (int d = 0; d <= 6; ++d)
          for (int f = 0; f <= 12; ++f)
            for (int g = 0; g <= 12; ++g) {
              if (TRIANG(F, a, c, f) == 0.0 || TRIANG(F, b, d, f) == 0.0 ||
                  TRIANG(F, a, c, g) == 0.0 || TRIANG(F, b, d, g) == 0.0)
                continue;
              double s = 0.0;
              for (int e = 0; e <= 12; ++e)
                s +=
                    (e + 1.0) * (f + 1.0) * RACAH(F, a, b, c, d, e, f) * RACAH(F, a, b, c, d, e, g);
              ASSERT_NEAR(s, f == g ? 1.0 : 0.0, 1e-12) << a << b << c << d << " " << f << " " << g;
            }
  // A 9j with a zero corner, {a b c; d e c; g g 0}, is
  // (-1)^(b + c + d + g) {a b c; e d g} / sqrt((2c + 1)(2g + 1)).
  for (int a = 0; a <= 6; ++a)
    for (int b = 0; b <= 6; ++b)
      for (int c = 0; c <= 8; ++c)
        for (int d = 0; d <= 6; ++d)
          for (int e = 0; e <= 6; ++e)
            for (int g = 0; g <= 8; ++g) {
              // 6j {a b c; e d g} = (-1)^(a+b+d+e) W(a b e d; c g)
              const double sixj = IPHASE((a + b + d + e) / 2) * RACAH(F, a, b, d, e, c, g);
              const double expected =
                  IPHASE((b + c + d + g) / 2) * sixj / std::sqrt((c + 1.0) * (g + 1.0));
              const double nine = NINEJ(F, a, b, c, d, e, c, g, g, 0);
              ASSERT_NEAR(nine, expected, 1e-12) << a << b << c << d << e << g;
            }
}

TEST(Coupling, RotationFunctions) {
  const LogFactorials& F = Table();
  const double beta = 0.83;
  for (int j = 0; j <= 12; ++j)
    for (int m1 = -j; m1 <= j; m1 += 2)
      for (int m2 = -j; m2 <= j; m2 += 2) {
        double s = 0.0;
        for (int m = -j; m <= j; m += 2) s += WIGNRD(F, j, m, m1, beta) * WIGNRD(F, j, m, m2, beta);
        ASSERT_NEAR(s, m1 == m2 ? 1.0 : 0.0, 1e-12) << j << " " << m1 << " " << m2;
      }
  // d^l_(m0)(beta) = (-1)^m sqrt((l-m)!/(l+m)!) P_l^m(cos beta), P_l^m without the phase.
  const double c = std::cos(beta), s = std::sin(beta);
  const double p22 = 3.0 * s * s, p21 = 3.0 * c * s, p20 = (3.0 * c * c - 1.0) / 2.0;
  EXPECT_NEAR(WIGNRD(F, 4, 0, 0, beta), p20, 1e-13);
  EXPECT_NEAR(WIGNRD(F, 4, 2, 0, beta), -std::sqrt(1.0 / 6.0) * p21, 1e-13);
  EXPECT_NEAR(WIGNRD(F, 4, 4, 0, beta), std::sqrt(1.0 / 24.0) * p22, 1e-13);
  EXPECT_NEAR(WIGNRD(F, 4, 0, 0, 0.0), 1.0, 1e-15);
  EXPECT_NEAR(WIGNRD(F, 2, 2, -2, M_PI), 1.0, 1e-15);  // cos(beta/2) = 0
}

TEST(Coupling, FactorialBeyondTableStops) {
  const LogFactorials& F = Table();
  EXPECT_NEAR(CLEBG(F, 200, 200, 400, 200, 200, 400), 1.0, 1e-12);  // 400! is the largest
  try {
    CLEBG(F, 600, 600, 1200, 0, 0, 0);
    FAIL() << "no stop";
  } catch (const engine::EngineStop& e) {
    EXPECT_EQ(e.Lines().back(), "Stop in CLEBG: angular momentum beyond the factorial table");
    EXPECT_EQ(e.Code(), 0);
  }
  EXPECT_THROW(TRIANG(F, 600, 600, 600), engine::EngineStop);
  EXPECT_THROW(RACAH(F, 400, 400, 400, 400, 400, 400), engine::EngineStop);
  EXPECT_THROW(THRJ0(F, 400, 400, 400), engine::EngineStop);
  EXPECT_THROW(WIGNRD(F, 1200, 0, 0, 0.5), engine::EngineStop);
  EXPECT_THROW(NINEJ(F, 400, 400, 400, 400, 400, 400, 400, 400, 400), engine::EngineStop);
}

}  // namespace
