/*
 * Builds the radial form factors that drive a collective transition, starting from the entrance
 * channel's optical potential at the given energy. After the potential is evaluated and the sizes
 * are checked, one of three nuclear paths runs: the isovector pair of shapes, the multipoles
 * projected by FFTYPE, or derivative columns from FORMWS. The last two go on to the Coulomb table,
 * while the isovector path returns before it. Results stay in the caller's FormFactorTables until
 * the next call, and each path writes only its own tables, so the reader must choose by the same
 * switches.
 */
#include "engines/reaction/dwba/FormFactorTables.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/PotentialShapes.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"

namespace reaction {

namespace {

constexpr double kCoulombE2 = 1.439976453781128;  // MeV fm

[[noreturn]] void StopLoadfm(const std::string& text) {
  throw engine::EngineStop({"", "", "", "     STOP IN [loadfm] BECAUSE " + text});
}

}  // namespace

void loadfm(ReactionEngine& eng, FormFactorTables& tables, int iprint, int L, int i, double E) {
  (void)iprint;
  const DwbaInput& d = eng.dwba;
  const DwbaModuleRules& rules = eng.profile.dwbaModule;
  // This comes before anything is touched, so for a transfer the tables, the radius scale and the
  // potential all stay as they were.
  if (d.itype == 4) return;  // a transfer takes its state's function
  const WorkingSet& set = eng.sets.first;
  eng.channel.radiusScale = set.targetCubeRoot;
  BINDEN(eng, set.nopt, set.irad, set.irel, set.ires9, set.ispo, set.projectileZA, set.targetZA);
  // A profile may supply its own potential routine; OPTSET is the fallback. Either way it has to
  // run before eng.potential is read below, because the depths depend on E.
  if (eng.profile.strategies.opticalPotential) {
    eng.profile.strategies.opticalPotential(eng, static_cast<float>(E));
  } else {
    OPTSET(eng, static_cast<float>(E));
  }
  std::fill(tables.nuclear.begin(), tables.nuclear.end(), 0.0);
  const int NRA = d.NRA;
  const long long NDLI = 4LL * NRA;
  const int lpdubl = std::min(eng.profile.limits.formFactorTable, FormFactorTables::lpdubl);
  if (NDLI > lpdubl) {
    StopLoadfm("NDLI=" + engine::EditInteger(NDLI, 5) +
               " > lpdubl=" + engine::EditInteger(lpdubl, 5));
  }
  if (d.icoul > 4)
    StopLoadfm(std::string(rules.coulombSwitch) + "=" + engine::EditInteger(d.icoul, 5));
  // The angular table holds 1024 complex points, fewer than the 2000 of the radial tables, so
  // iffang 1 has the tighter mesh limit.
  const int maxPoints =
      d.iffang == 1 ? FormFactorTables::kAngularPoints : FormFactorTables::kFormFactorPoints;
  if (NRA > maxPoints) {
    StopLoadfm(std::string(eng.profile.dwbaInput.mesh) + "=" + engine::EditInteger(NRA, 5));
  }

  const PotentialBlock& p = eng.potential;
  const double A13 = set.targetCubeRoot;
  const double h = d.step();
  // The clamp keeps an index outside the level table from reading past it; the messages still
  // print the index as passed.
  const DwbaLevel& level = d.levels[static_cast<std::size_t>(std::clamp(i, 0, DwbaInput::kLevels))];
  const auto F = [](float v) { return static_cast<double>(v); };
  // A term with a depth needs a radius and a diffuseness.
  const auto check = [&](float depth, float r, float a, const char* rname, const char* aname) {
    if (depth == 0.0f) return;
    char text[96];
    // When both are zero the message names the radius.
    if (r == 0.0f || a == 0.0f) {
      std::snprintf(text, sizeof text, "%s=%g FOR LEVEL %d", r == 0.0f ? rname : aname,
                    F(r == 0.0f ? r : a), i);
      StopLoadfm(text);
    }
  };
  const GaussianStart start = BuildGaussianStart(eng);
  double* t = tables.nuclear.data();

  if (rules.isovectorFromDepths && d.itype == 2) {
    // The isovector form factor: the volume well of depth -V1 and the surface derivative
    // of strength 4 W1 aWD; no multipoles and no Coulomb table.
    const float V1 = p.further[3], W1 = p.further[4];
    check(V1, p.rvv, p.avv, "rvv", "avv");
    check(W1, p.rwd, p.awd, "rwd", "awd");
    // In this path column 1 holds the volume well and column 2 the surface derivative, unlike the
    // collective path, where column 2 is the imaginary volume. The strengths carry no radius
    // factor: W1 = 5 with a diffuseness of 0.6 gives 12.
    if (V1 != 0.0f) FORMWS(1, NRA, h, -F(V1), F(p.rvv) * A13, F(p.avv), 1, t, start);
    if (W1 != 0.0f)
      FORMWS(2, NRA, h, 4.0 * F(W1) * F(p.awd), F(p.rwd) * A13, F(p.awd), 2, t, start);
    return;
  }
  check(p.Vv, p.rvv, p.avv, "rvv", "avv");
  check(p.Vd, p.rvd, p.avd, "rvd", "avd");
  check(p.Wv, p.rwv, p.awv, "rwv", "awv");
  check(p.Wd, p.rwd, p.awd, "rwd", "awd");

  if (d.iffang == 1) {
    std::fill(tables.angular.begin(), tables.angular.end(), 0.0);
    const int lam[3] = {L, 0, 0};
    // Parameter 2 of the level deforms the volume terms and parameter 3 the surface terms. FFTYPE
    // returns at once for a zero first deformation, and that contribution then stays zero.
    const double beta2[3] = {F(level.T[2]), 0.0, 0.0};
    const double beta3[3] = {F(level.T[3]), 0.0, 0.0};
    if (-p.Vv != 0.0f || -p.Wv != 0.0f) {
      FFTYPE(tables.fftypeRule, 11, NRA, L, lam, h, -F(p.Vv), F(p.rvv) * A13, F(p.avv), -F(p.Wv),
             F(p.rwv) * A13, F(p.awv), beta2, tables.angular.data());
    }
    if (p.Vd != 0.0f || p.Wd != 0.0f) {
      // The factor 4 makes the depth the peak height of the surface shape, because e / (1 + e)^2
      // reaches 1/4 at the half-depth radius.
      FFTYPE(tables.fftypeRule, 12, NRA, L, lam, h, 4.0 * F(p.Vd), F(p.rvd) * A13, F(p.avd),
             4.0 * F(p.Wd), F(p.rwd) * A13, F(p.awd), beta3, tables.angular.data());
    }
  } else {
    const double Rv = F(p.rvv) * A13;
    FORMWS(2, NRA, h, Rv * F(p.Vv), Rv, F(p.avv), 1, t, start);
    // When a depth is zero its column keeps the zeros of the fill above, and its possibly
    // undefined radius and diffuseness are never used.
    if (p.Vd != 0.0f) {
      const double Rd = F(p.rvd) * A13;
      FORMWS(3, NRA, h, -(Rd * 4.0 * F(p.Vd) * F(p.avd)), Rd, F(p.avd), 3, t, start);
    }
    if (p.Wv != 0.0f) {
      const double Rw = F(p.rwv) * A13;
      FORMWS(2, NRA, h, Rw * F(p.Wv), Rw, F(p.awv), 2, t, start);
    }
    if (p.Wd != 0.0f) {
      const double Rwd = F(p.rwd) * A13;
      FORMWS(3, NRA, h, -(Rwd * 4.0 * F(p.Wd) * F(p.awd)), Rwd, F(p.awd), 4, t, start);
    }
  }

  // Charges 2 and 82 give about 236.16 MeV fm.
  const double ZZe2 = set.projectileZ * set.targetZ * kCoulombE2;
  if (ZZe2 != 0.0 && d.icoul != 0) {
    const int kind = d.icoul - 1;
    const double Rc = F(p.rcou) * A13;
    if (Rc == 0.0) StopLoadfm("rcou=0 FOR LEVEL " + std::to_string(i));
    if (kind >= 2 && p.acou == 0.0f) StopLoadfm("acou=0 FOR LEVEL " + std::to_string(i));
    std::fill(tables.coulomb.begin(), tables.coulomb.end(), 0.0);
    // The last argument selects the power of the inner part of the Coulomb kernel and matters only
    // for kinds 2 and 3.
    FFMULT(tables.ffmultRule, L, NRA, ZZe2, h, F(level.T[1]), F(p.wcou), Rc, F(p.acou), kind,
           tables.coulomb.data(), rules.coulombKernelPowerL);
  }
}

}  // namespace reaction
