/*
 * Fills and prints tables of energy-integrated quantities and of level angular distributions.
 * STRFUN and VOLRMS each fill the entries of one energy number ie; INTOUT later prints whole
 * columns over the run's energies, so it belongs after the energy loop. EXCOUT instead prints the
 * level tables of a single incident energy and uses levelSum as its scratch column. Both printing
 * routines do nothing unless the profile asks for integral tables.
 */
#include "engines/reaction/optical/IntegralTables.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/PotentialShapes.h"
#include "engines/reaction/runtime/EngineStop.h"

namespace reaction {

namespace {

constexpr double kMatchCut = 1e-70;
constexpr int kLevelUnit = 51, kRutherfordUnit = 47, kSumUnit = 49, kSumRatioUnit = 18;
constexpr char kData[] = "(F11.4,6(1P,E11.4))";

double F(float v) { return static_cast<double>(v); }
std::size_t Ix(int v) { return static_cast<std::size_t>(v); }

// g(T) of the strength-function forms.
double Form(int iform, double T) {
  // All three forms approach T/2 for small T. At T=0.5 they give 0.25 (default), 0.293 (form 2)
  // and 0.347 (form 3). Form 2 needs T no greater than 1, and form 3 needs T below 1 for a finite
  // result.
  if (iform == 2) return 1.0 - std::sqrt(1.0 - T);
  if (iform == 3) return -std::log(1.0 - T) / 2.0;
  return T / 2.0;
}

bool Writes(const ReactionEngine& eng) { return eng.profile.strategies.writeIntegralTables; }

}  // namespace

IntegralTables::IntegralTables() {
  // One element more than the count, because energies and angles are numbered from 1 and element 0
  // stays unused.
  for (auto* t : {&total, &reaction, &shapeElastic, &absorption, &s0, &s1, &s2, &Rprime, &limit,
                  &Jv, &rmsV, &Jwv, &rmsWv, &Jwd, &rmsWd, &rmsReal, &rmsImag})
    t->assign(kEnergies + 1, 0.0f);
  angle.assign(kAngles + 1, 0.0f);
  rutherford.assign(kAngles + 1, 0.0f);
  // The state index runs only to kStates - 1, with the ground state at 1. Row 0 of xs is not a
  // level: EXCOUT prints it as the elastic ratio to Rutherford.
  for (auto* t : {&xs, &compound, &direct})
    t->assign(kStates, std::vector<float>(kAngles + 1, 0.0f));
  state.assign(kStates, StateData());
  levelSum.assign(kAngles + 1, 0.0f);
}

// The volume integrals and radii of VOLRMS are not cleared here.
void IntegralTables::ClearEnergyTables() {
  for (auto* t : {&total, &reaction, &shapeElastic, &absorption, &s0, &s1, &s2, &Rprime, &limit})
    std::fill(t->begin(), t->end(), 0.0f);
}

// With eta = 0 the transmission coefficients T give s0, s1, s2 and Rprime. Otherwise only s0 is
// set, from sigR and a sum of Coulomb penetrabilities, and T is not read.
void STRFUN(ReactionEngine& eng, IntegralTables& tab, int irad, int iform, int ie, int NLM,
            double Ecm, double k, double eta, double sigse, double sigR, const double* T) {
  const PotentialBlock& p = eng.potential;
  const double R13 = F(eng.channel.radiusScale);
  // The default radius also serves any irad other than 2, 3 and 4.
  double R = F(p.rvv) * R13;
  if (irad == 2) R = F(p.rwd) * R13;
  if (irad == 3) R = 1.45 * R13;
  if (irad == 4) R = 1.23 * R13 + 0.8;
  const double rho = k * R;
  const std::size_t i = Ix(ie);
  if (eta == 0.0) {
    const double c = 0.00031831 / std::sqrt(Ecm);
    const double r2 = rho * rho;
    // Penetration factors for l = 0, 1, 2; at rho = 1 they are 1, 1/2 and 1/13. Dividing by them
    // removes the barrier's effect from the strength.
    const double v[3] = {1.0, r2 / (1.0 + r2), r2 * r2 / (9.0 + 3.0 * r2 + r2 * r2)};
    float* out[3] = {&tab.s0[i], &tab.s1[i], &tab.s2[i]};
    for (int l = 0; l <= 2; ++l) {
      double s = 0.0;
      // J2 and j2 are doubled spins. The weights (J2+1)/(4(2l+1)) add up to 1 for each l: for l=0,
      // J2 = 0 and 2 give 1/4 + 3/4, so s0 is c times the form of its single T.
      for (int J2 = std::min(std::abs(2 - 2 * l), 2 * l); J2 <= 2 * l + 2; J2 += 2) {
        const double weight = (J2 + 1.0) * c / (4.0 * (2 * l + 1) * v[l]);
        for (int j2 = std::max(std::abs(1 - J2), std::abs(2 * l - 1));
             j2 <= std::min(J2 + 1, 2 * l + 1); j2 += 2) {
          int m = 0;
          if (j2 == 2 * l - 1) m = 1;
          if (j2 == 2 * l + 1) m = 2;
          // m selects the j = l - 1/2 or j = l + 1/2 block of T. A wave beyond NLM adds nothing,
          // which also avoids reading past the table.
          if (m == 0 || l >= NLM) continue;
          s += weight * Form(iform, T[(m - 1) * NLM + l]);
        }
      }
      *out[l] = static_cast<float>(s);
    }
    tab.Rprime[i] = static_cast<float>(std::sqrt(0.1 * sigse) * 0.2820948);
    return;
  }
  std::vector<double>& c = tab.coulomb;
  // The scratch array only grows and is kept between calls, so repeated energies do not allocate
  // again.
  if (c.size() < 4 * Ix(NLM)) c.resize(4 * Ix(NLM));
  COULFG(0, eta, rho, 0.0, NLM, c.data(), eng.profile.numerics.singlePrecisionCoulombConstants);
  const auto cut = [](double x) { return std::fabs(x) < kMatchCut ? 0.0 : x; };
  double D = 0.0;
  for (int L = 0; L < NLM; ++L) {
    // The values at L and at 2 NLM + L are the two Coulomb functions whose squares form the
    // penetrability's denominator.
    const double Fl = cut(c[Ix(L)]), G = cut(c[Ix(2 * NLM + L)]);
    D += (2.0 * L + 1.0) / (Fl * Fl + G * G);
  }
  tab.s0[i] = static_cast<float>(k * sigR * 0.00253302 / D);
}

// Entries are written only for potential terms with a nonzero depth; the others keep what the
// tables already held.
void VOLRMS(ReactionEngine& eng, IntegralTables& tab, int ie) {
  const PotentialBlock& p = eng.potential;
  const float A13 = eng.channel.radiusScale;
  const std::size_t i = Ix(ie);
  // Mean square radii are weighted by the volume integrals: equal integrals with radii 3 and 5
  // give sqrt((9+25)/2) = 4.12.
  const auto combined = [](float J1, float r1, float J2, float r2) {
    return std::sqrt((J1 * r1 * r1 + J2 * r2 * r2) / (J1 + J2));
  };
  if (p.Vv != 0.0f) {
    tab.Jv[i] = VOLWS(A13, p.Vv, p.rvv, p.avv);
    tab.rmsV[i] = RMSWS(A13, p.rvv, p.avv);
  }
  if (p.Vd != 0.0f) {
    const float Jd = VOLSD(A13, p.Vd, p.rvd, p.avd), rd = RMSSD(A13, p.rvd, p.avd);
    // The real surface term has no columns of its own and shows only in this combined radius,
    // which needs jv and rmsV from the step above.
    if (p.Vv != 0.0f) tab.rmsReal[i] = combined(tab.Jv[i], tab.rmsV[i], Jd, rd);
  }
  if (p.Wv != 0.0f) {
    tab.Jwv[i] = VOLWS(A13, p.Wv, p.rwv, p.awv);
    tab.rmsWv[i] = RMSWS(A13, p.rwv, p.awv);
  }
  if (p.Wd != 0.0f) {
    tab.Jwd[i] = VOLSD(A13, p.Wd, p.rwd, p.awd);
    tab.rmsWd[i] = RMSSD(A13, p.rwd, p.awd);
  }
  if (p.Wv != 0.0f && p.Wd != 0.0f)
    tab.rmsImag[i] = combined(tab.Jwv[i], tab.rmsWv[i], tab.Jwd[i], tab.rmsWd[i]);
}

void INTOUT(ReactionEngine& eng, const IntegralTables& tab, int unit, int istr, int Z,
            const std::string& psym, const std::string& tsym, int A, int iabs) {
  if (!Writes(eng)) return;
  engine::RunTime& rt = eng.rt;
  const auto section = [&](const char* words, const std::vector<float>& v) {
    // The title becomes a quoted literal inside the format, so words must not contain an
    // apostrophe.
    const std::string head = std::string("(/,1X,A1,' + ',I3,A2,'") + words + "')";
    rt.Write(unit, head, {psym, A, tsym});
    for (int ie = 1; ie <= eng.run.nener; ++ie)
      rt.Write(unit, "(F11.4,1P,E11.4)", {eng.run.E[Ix(ie)], v[Ix(ie)]});
  };
  // Elastic and total cross-sections are printed for neutral projectiles only.
  if (Z == 0) {
    section(" dir. elast.", tab.shapeElastic);
    section(" total xsec.", tab.total);
  }
  section(" reac. xsec.", tab.reaction);
  if (iabs != 0) section(" absorp. xsec.", tab.absorption);
  if (istr > 0) {
    section(" s0 str. fn.", tab.s0);
    section(" s1 str. fn.", tab.s1);
    section(" s2 str. fn.", tab.s2);
    section(" R-potential", tab.Rprime);
  }
}

void EXCOUT(ReactionEngine& eng, IntegralTables& tab, float E, float Exlim, int iel, int nlev,
            int icomp, int nsum, int nth, int Z, const std::string& psym, const std::string& tsym,
            int A) {
  if (!Writes(eng)) return;
  // Level tables counted from the ground state: the callers keep the counts within the
  // tables; a count beyond them stops the run instead of reading past them.
  const bool fromGround = eng.profile.optical.levelTablesFromGroundState;
  if (fromGround) {
    // Row 0 is not a level, so one fewer than kStates can be listed.
    const int levels = IntegralTables::kStates - 1;
    for (const auto& [name, n, limit] :
         {std::tuple{"nlev", nlev, levels}, std::tuple{"nsum", nsum, levels},
          std::tuple{"nang", nth, IntegralTables::kAngles}})
      if (n > limit)
        throw engine::EngineStop({"", "",
                                  std::string("Stop in EXCOUT because ") + name + "=" +
                                      std::to_string(n) + " > " + std::to_string(limit)});
  }
  engine::RunTime& rt = eng.rt;
  const auto values = [&](int unit, const std::vector<float>& v) {
    for (int t = 1; t <= nth; ++t) rt.Write(unit, kData, {tab.angle[Ix(t)], v[Ix(t)]});
  };
  const auto level = [&](int unit, int I, const char* what) {
    const StateData& s = tab.state[Ix(I)];
    const std::string head =
        std::string("('*',/,1X,A1,' + ',I3,A2,' (',F4.1,A1,', ',F7.4,')") + what + "',F8.4,' MeV')";
    // A level without a parity shows a blank in its place.
    rt.Write(unit, head, {psym, A, tsym, s.J, s.parity.empty() ? " " : s.parity, s.Ex, E});
  };
  // The ground state is level 1. Its compound and direct parts follow on the same unit, so the
  // order of these blocks fixes the file's layout.
  if (iel == 1) {
    level(kLevelUnit, 1, " Ei=");
    values(kLevelUnit, tab.xs[1]);
    if (Z != 0) {
      rt.Write(kRutherfordUnit,
               "('*',/,1X,A1,' + ',I3,A2,' dif. elast/Ruther for Ei=',F8.4,' MeV')",
               {psym, A, tsym, E});
      values(kRutherfordUnit, tab.xs[0]);
    }
  }
  if (icomp == 1) {
    level(kLevelUnit, 1, " compound for Ei=");
    values(kLevelUnit, tab.compound[1]);
    level(kLevelUnit, 1, "   direct for Ei=");
    values(kLevelUnit, tab.direct[1]);
  }
  // Level I = 2.. on unit 50 + I: up to nlev counted from the ground state, else up to
  // nlev + 1 (nlev excited levels) within the 50 of the level tables.
  const int lastLevel = fromGround ? nlev : std::min(nlev + 1, IntegralTables::kStates - 1);
  for (int I = 2; I <= lastLevel; ++I) {
    // Skips this level only, so the levels need not be sorted by energy. Its unit receives nothing
    // for this incident energy.
    if (tab.state[Ix(I)].Ex > Exlim) continue;
    const int unit = kLevelUnit - 1 + I;
    level(unit, I, " Ei=");
    values(unit, tab.xs[Ix(I)]);
    if (icomp == 1) {
      level(unit, I, " compound for Ei=");
      values(unit, tab.compound[Ix(I)]);
      level(unit, I, "   direct for Ei=");
      values(unit, tab.direct[Ix(I)]);
    }
  }
  if (nsum <= 1 || nlev <= 1) return;
  const int lastSum = fromGround ? nsum : std::min(nsum, IntegralTables::kStates - 1);
  rt.Write(kSumUnit, "('*',/,1X,I3,A2,' Summ ',I2,' levels at Ei=',F8.4,' MeV')",
           {A, tsym, nsum, E});
  for (int t = 1; t <= nth; ++t) {
    // The sum starts at level 1 and so includes elastic scattering; levels above Exlim are left
    // out.
    float sum = 0.0f;
    for (int I = 1; I <= lastSum; ++I)
      if (tab.state[Ix(I)].Ex <= Exlim) sum += tab.xs[Ix(I)][Ix(t)];
    tab.levelSum[Ix(t)] = sum;
    rt.Write(kSumUnit, kData, {tab.angle[Ix(t)], sum});
  }
  if (Z == 0) return;
  rt.Write(kSumRatioUnit, "('*',/,1X,I3,A2,' Sum/Ruth. ',I2,' levels at Ei=',F8.4,' MeV')",
           {A, tsym, nsum, E});
  for (int t = 1; t <= nth; ++t) {
    const float ruth = tab.rutherford[Ix(t)];
    // Divides in place, which is why the plain sums are written first. Where the Rutherford value
    // is 0, the entry keeps the undivided sum.
    if (ruth != 0.0f) tab.levelSum[Ix(t)] /= ruth;
    rt.Write(kSumRatioUnit, kData, {tab.angle[Ix(t)], tab.levelSum[Ix(t)]});
  }
}

}  // namespace reaction
