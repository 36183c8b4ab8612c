/*
 * Exports transmission coefficients for STAPRE and loads tabulated ones, with energies and waves
 * counted from 1. STAPOUT settles the wave count before its first write, so a refusal leaves the
 * unit untouched, then drops each wave's leading energies below the threshold. READTB fills A, not
 * the T that STAPOUT prints.
 */
#include "engines/rmatrix/Stapre.h"

#include <algorithm>

namespace rmatrix {

namespace {

constexpr float kThreshold = 5e-7f;
constexpr int kMinimumEnergies = 4;
constexpr int kMostWaves = 22;
constexpr int kTableWaves = 20;

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// First energy index whose coefficient of wave l reaches the threshold, 0 when none.
int FirstUsable(const OmStore& s, int ne, int l) {
  for (int e = 1; e <= ne; ++e)
    if (s.T[Index(e)][Index(l)] >= kThreshold) return e;
  return 0;
}

void Refuse(engine::RunTime& rt, int count) {
  rt.Write(engine::kConsole,
           "(/,/,' OUTPUT FOR STAPRE IS NOT POSSIBLE. TRANSMISSION',' COEFFICENTS ARE ONLY "
           "AVAILABLE AT ',I3,' ENERGIES.',/,' STAPRE REQUIRES A MINIMUM OF 4 ENERGIES.')",
           {count});
}

}  // namespace

void STAPOUT(engine::RunTime& rt, int unit, const OmStore& s, int ne) {
  if (ne < kMinimumEnergies) return Refuse(rt, ne);
  int waves = 0;
  for (int l = 1; l <= kMostWaves + 1 && l <= kOmWaves; ++l) {
    // The first wave without a usable coefficient ends the list, even if later waves have one.
    if (FirstUsable(s, ne, l) == 0) break;
    waves = std::min(l, kMostWaves);
  }
  if (waves == 0) return Refuse(rt, 0);
  rt.Write(unit,
           "('1','TRANSM. COEF. FOR STAPRE PRGR. ','PROJECTILE  A=',F4.0,3X,'Z=',F4.0,10X,'TARGET "
           "A=',F5.0,3X,'Z=',F5.0,/,/)",
           {s.mp, s.zp, s.mt, s.zt});
  rt.Write(unit, "(I2)", {waves});
  for (int l = 1; l <= waves; ++l) {
    const int first = FirstUsable(s, ne, l);
    // Keeps at least four energies, counted back from the last: ne = 10 and first = 9 give 2,
    // raised to 4, so energies 7 to 10 go out.
    const int n = std::max(ne - (first == 0 ? ne : first) + 1, kMinimumEnergies);
    rt.Write(unit, "(I2)", {n});
    engine::OutList pairs;
    for (int e = ne - n + 1; e <= ne; ++e) {
      pairs.emplace_back(s.elab[Index(e)]);
      pairs.emplace_back(s.T[Index(e)][Index(l)]);
    }
    rt.Write(unit, "(4(F4.1,E14.7))", pairs);
  }
  rt.Write(unit, "(/,/)", {});
}

void READTB(engine::RunTime& rt, int unit, OmStore& s, int ne, int ns, int mode) {
  if (mode == 0) return;
  rt.Rewind(unit);
  // Needs ns from 1 to 6; a larger ns gives 0 and the wave loop would not advance.
  const int perRecord = 6 / ns;
  for (int e = 1; e <= ne; ++e)
    for (int l = 1; l <= kTableWaves; l += perRecord) {
      const int count = std::min(perRecord, kTableWaves - l + 1);
      std::vector<float> values(Index(count * ns));
      rt.Read(unit, "(1P,6E12.5)", engine::InList()(values.data(), count * ns));
      // Values run wave by wave: with ns = 2, values[2] is jj = 1 of the record's second wave.
      for (int k = 0; k < count; ++k)
        for (int jj = 1; jj <= ns; ++jj)
          s.A[Index(jj)][Index(l + k)] = values[Index(k * ns + jj - 1)];
    }
  rt.Rewind(unit);
}

}  // namespace rmatrix
