/*
 * Reads the DWBA section of the deck into eng.dwba and later turns the optical potential at one
 * energy into the form-factor tables of a collective transition. READDW settles the control
 * record's defaults against channels 1 and 2, then takes transfers, parameters, levels and states
 * in deck order, and each state goes straight through SPWAVE. loadfm depends on what READDW left
 * behind: mesh size, step, level parameters and switches. It evaluates the potential first,
 * because the shapes and depths it tabulates are read from eng.potential afterwards. Input that
 * breaks a limit ends the run with an EngineStop.
 */
#include "engines/reaction/dwba/DwbaInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/ChannelKinematics.h"
#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/dwba/SingleParticle.h"
#include "engines/reaction/optical/PotentialShapes.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"

namespace reaction {

namespace {

constexpr int kDeckUnit = 5;
constexpr double kCoulombE2 = 1.439976453781128;  // MeV fm

[[noreturn]] void StopReaddwText(const std::string& text) {
  throw engine::EngineStop({"", "", "", "     STOP IN [READDW] BECAUSE " + text});
}

[[noreturn]] void StopReaddw(const std::string& what, int value) {
  StopReaddwText(what + "=" + engine::EditInteger(value, 3));
}

// A count above the table that holds it.
void CheckLimit(const char* what, int value, int limit) {
  if (value > limit) {
    StopReaddwText(std::string(what) + "=" + std::to_string(value) + " > " + std::to_string(limit));
  }
}

[[noreturn]] void StopLoadfm(const std::string& text) {
  throw engine::EngineStop({"", "", "", "     STOP IN [loadfm] BECAUSE " + text});
}

// J = |value| (0 below 0.4), parity from the sign, 2J its integer part.
void Spin(float value, float& J, std::string& parity, int& twoJ) {
  J = std::fabs(value);
  if (J < 0.4f) J = 0.0f;
  // The parity looks at the value as read, not at J, so a spin of 0 can still carry a sign: -0.1
  // gives J = 0, 2J = 0 and negative parity, while -1.5 gives J = 1.5 and 2J = 3.
  parity = value < 0.0f ? "-   " : "+   ";
  twoJ = static_cast<int>(2.0f * J);
}

// Reads one free-format state record into slot number and computes its radial function at once.
// The caller keeps number within the state table; nothing here checks it.
void ReadState(ReactionEngine& eng, int number) {
  DwbaInput& d = eng.dwba;
  ParticleHoleState& s = d.states[static_cast<std::size_t>(number)];
  float Jx = 0;
  eng.rt.ReadList(kDeckUnit, engine::InList()(s.EB)(s.step)(Jx)(s.iza2)(s.iza1)(s.npot)(s.Nb)(s.Lb)(
                                 s.twoJb)(s.Nra));
  float J = 0;
  // Only the parity and 2J are kept in the state; J itself is a throwaway local.
  Spin(Jx, J, s.parity, s.twoJx);
  s.nom = number;
  // The second radial table holds 2 Nra values.
  const bool limits = eng.profile.dwbaInput.tableLimits;
  // This has to precede SPWAVE, which writes into the state's fixed-size arrays. Both branches
  // stop the run and differ only in the message.
  if (s.Nra > DwbaInput::kStatePoints) {
    if (!limits) StopReaddw("NRA OF STATE", s.Nra);
    StopReaddwText("STATE " + std::to_string(number) + " HAS K=" + std::to_string(s.Nra) + " > " +
                   std::to_string(DwbaInput::kStatePoints));
  }
  if (limits) {
    // The Woods-Saxon well of the state divides by its diffuseness.
    const float a = StatePotential(eng, s.iza2, s.iza1, s.npot, s.Nra, s.step).avv;
    // Written as a negated comparison so that a NaN diffuseness is stopped along with zero and
    // negative ones.
    if (!(a > 0.0f)) {
      char text[128];
      std::snprintf(text, sizeof text, "STATE %d HAS THE CENTRAL DIFFUSENESS %g (POTENTIAL %d)",
                    number, static_cast<double>(a), s.npot);
      StopReaddwText(text);
    }
  }
  // The third DWBA parameter goes into the calculation, so READDW must have read the parameter
  // record before any state.
  SPWAVE(eng, 0, s.EB, s.step, s.iza2, s.iza1, s.npot, s.Nb, s.Lb, s.twoJb, s.Nra, s.kLocal.data(),
         s.wave.data(), s.record, s.status, static_cast<double>(d.params[3]), number);
}

}  // namespace

void READDW(ReactionEngine& eng) {
  DwbaInput& d = eng.dwba;
  d.twoL.fill(0);
  d.twoJ.fill(0);
  d.twoS.fill(0);
  // A level that the deck does not define keeps zero parameters instead of those of an earlier
  // read.
  for (DwbaLevel& l : d.levels) l.T.fill(0.0f);
  loadcn(eng, 1, 1);
  loadcn(eng, 2, 2);
  engine::RunTime& rt = eng.rt;
  rt.Read(kDeckUnit, "(16I5)",
          engine::InList()(d.itype)(d.ndwl)(d.LPLUS)(d.nmult)(d.NRA)(d.nph)(d.iffang)(d.icoul));
  const DwbaInputRules& rules = eng.profile.dwbaInput;
  // A transfer count above 49 is cut, not refused, and the two lists below are read with the
  // reduced count.
  if (d.nmult > 49) d.nmult = DwbaInput::kTransfers;
  // The level tables hold the ground state and 49 levels, the state tables 20 states.
  if (rules.tableLimits) {
    // For itype 4 each level brings its own state record, so the state table bounds the number of
    // levels. Otherwise one level slot is set aside for the ground state.
    CheckLimit(rules.transitions, d.ndwl,
               d.itype == 4 ? DwbaInput::kStates : DwbaInput::kLevels - 1);
  } else if (d.ndwl > DwbaInput::kLevels - 1) {
    StopReaddw(rules.transitions, d.ndwl);
  }
  ChannelEntry& c1 = eng.channels.entry[1];
  ChannelEntry& c2 = eng.channels.entry[2];
  // A missing LPLUS falls back to the larger NLM of the two channels, and both channels then get
  // the same value: NLM of 12 and 15 give 15 for both. The mesh size NRA below is settled the same
  // way.
  if (d.LPLUS < 1) {
    d.LPLUS = std::max(c1.NLM, c2.NLM);
    if (d.LPLUS < 1) StopReaddw("LPLUS", d.LPLUS);
  }
  c1.NLM = c2.NLM = d.LPLUS;
  if (d.NRA < 1) {
    d.NRA = std::max(c1.NRA, c2.NRA);
    if (d.NRA < 1) StopReaddw(rules.mesh, d.NRA);
  }
  // The form factors hold 2000 points, a transfer form factor the 400 of a state.
  if (rules.tableLimits) {
    CheckLimit(rules.mesh, d.NRA,
               d.itype == 4 ? ParticleHoleState::kTable : FormFactorTables::kFormFactorPoints);
  }
  c1.NRA = c2.NRA = d.NRA;
  if (d.nmult > 0) {
    rt.Read(kDeckUnit, "(16I5)", engine::InList()(&d.twoL[1], d.nmult));
    rt.Read(kDeckUnit, "(16I5)", engine::InList()(&d.twoJ[1], d.nmult));
    for (int i = 1; i <= d.nmult; ++i) {
      const auto k = static_cast<std::size_t>(i);
      // Twice the transferred spin is 1 for itype 4; otherwise it is the difference of the doubled
      // values, so 2L = 4 with 2J = 6 gives 2 and 2L = 2J = 4 gives 0.
      d.twoS[k] = d.itype == 4 ? 1 : std::abs(d.twoJ[k] - d.twoL[k]);
    }
  }
  rt.Read(kDeckUnit, "(10F10.5)", engine::InList()(&d.params[1], 6));
  // hdw is a reference, so the defaults below are written back into parameter 6. A positive deck
  // value wins, then a positive step of the first working set, then 0.1.
  float& hdw = d.params[6];
  if (eng.sets.first.step() > 0.0f && hdw <= 0.0f) hdw = eng.sets.first.step();
  if (hdw <= 0.0f) hdw = 0.1f;
  if (d.itype == 4) c1.step = c2.step = hdw;
  // Element 0 is the step that loadfm uses; it must be set after the defaults are resolved.
  d.params[0] = hdw;

  DwbaLevel& ground = d.levels[1];
  ground.ex = 0.0f;
  ground.J = eng.sets.second.J;
  ground.parity = eng.sets.second.targetParity;
  ground.twoJ = eng.sets.second.twoJ;
  d.stateCount = 0;
  for (int k = 1; k <= d.ndwl; ++k) {
    // Index 1 belongs to the ground state, so deck level k lands in slot k + 1, while its state
    // for itype 4 goes to slot k of the state table.
    DwbaLevel& l = d.levels[static_cast<std::size_t>(k + 1)];
    float spin = 0;
    rt.Read(kDeckUnit, "(10F10.5)", engine::InList()(l.ex)(spin)(&l.T[1], 8));
    Spin(spin, l.J, l.parity, l.twoJ);
    if (d.itype == 4) {
      if (l.T[1] <= 0.0f) l.T[1] = 1.0f;
      // Without tableLimits the earlier check admits more levels than there are states, so the
      // state table needs its own guard here.
      if (d.stateCount >= DwbaInput::kStates) StopReaddw("NSTATE", d.stateCount + 1);
      ++d.stateCount;
      ReadState(eng, d.stateCount);
    }
  }
  if (d.nph > 0) {
    // Counting starts again at 1, so these records replace any states read along with the levels.
    // A larger nph is cut to the table size.
    d.stateCount = std::min(d.nph, DwbaInput::kStates);
    if (rules.stateHeader) {
      rt.Write(engine::kConsole,
               "(/,5X,'PARTICLE-HOLE WAVE FUNCTIONS:',/,7X,'EB    step    2Jx   iza2 iza1 npot   "
               "Nb   Lb  2Jb  Nra  nom')",
               {});
    }
    for (int j = 1; j <= d.stateCount; ++j) ReadState(eng, j);
  }
}

void AddLaterDwbaSteps(ReactionProfile& profile) {
  profile.strategies.readDwba = READDW;
  profile.strategies.dwbaState = DwbaLevelOf;
}

// Recomputes the tables for multipole L and level i at energy E. It also changes shared state, the
// channel's radius scale and the potential, so a caller cannot rely on earlier values of these.
void loadfm(ReactionEngine& eng, FormFactorTables& tables, int iprint, int L, int i, double E) {
  (void)iprint;
  const DwbaInput& d = eng.dwba;
  const WorkingSet& set = eng.sets.first;
  eng.channel.radiusScale = set.targetCubeRoot;
  BINDEN(eng, set.nopt, set.irad, set.irel, set.ires9, set.ispo, set.projectileZA, set.targetZA);
  if (eng.profile.strategies.opticalPotential) {
    eng.profile.strategies.opticalPotential(eng, static_cast<float>(E));
  } else {
    OPTSET(eng, static_cast<float>(E));
  }
  std::fill(tables.nuclear.begin(), tables.nuclear.end(), 0.0);
  const int NRA = d.NRA;
  // The four nuclear columns lie one after another, so NRA = 2000 needs 8000 elements. The 64-bit
  // product cannot overflow before it is compared.
  const long long NDLI = 4LL * NRA;
  // The profile can only lower the limit; the actual length of the vectors remains the upper
  // bound.
  const int lpdubl = std::min(eng.profile.limits.formFactorTable, FormFactorTables::lpdubl);
  if (NDLI > lpdubl) {
    StopLoadfm("NDLI=" + engine::EditInteger(NDLI, 5) +
               " > lpdubl=" + engine::EditInteger(lpdubl, 5));
  }
  if (d.icoul > 4) StopLoadfm("ICOUL=" + engine::EditInteger(d.icoul, 5));
  const int maxPoints =
      d.iffang == 1 ? FormFactorTables::kAngularPoints : FormFactorTables::kFormFactorPoints;
  if (NRA > maxPoints) StopLoadfm("NRA=" + engine::EditInteger(NRA, 5));

  const PotentialBlock& p = eng.potential;
  const double A13 = set.targetCubeRoot;
  const double h = d.step();
  const DwbaLevel& level = d.levels[static_cast<std::size_t>(std::clamp(i, 0, DwbaInput::kLevels))];
  const auto F = [](float v) { return static_cast<double>(v); };
  // A term with a depth needs a radius and a diffuseness.
  const auto check = [&](float depth, float r, float a, const char* rname, const char* aname) {
    // A term of zero depth may leave its radius and diffuseness undefined.
    if (depth == 0.0f) return;
    char text[96];
    if (r == 0.0f || a == 0.0f) {
      std::snprintf(text, sizeof text, "%s=%g FOR LEVEL %d", r == 0.0f ? rname : aname,
                    F(r == 0.0f ? r : a), i);
      StopLoadfm(text);
    }
  };
  check(p.Vv, p.rvv, p.avv, "rvv", "avv");
  check(p.Vd, p.rvd, p.avd, "rvd", "avd");
  check(p.Wv, p.rwv, p.awv, "rwv", "awv");
  check(p.Wd, p.rwd, p.awd, "rwd", "awd");

  if (d.iffang == 1) {
    // FFTYPE adds to the table, so the volume and surface calls can share it, but only after it
    // has been cleared.
    std::fill(tables.angular.begin(), tables.angular.end(), 0.0);
    const int lam[3] = {L, 0, 0};
    const double beta2[3] = {F(level.T[2]), 0.0, 0.0};
    const double beta3[3] = {F(level.T[3]), 0.0, 0.0};
    if (-p.Vv != 0.0f || -p.Wv != 0.0f) {
      FFTYPE(tables.fftypeRule, 11, NRA, L, lam, h, -F(p.Vv), F(p.rvv) * A13, F(p.avv), -F(p.Wv),
             F(p.rwv) * A13, F(p.awv), beta2, tables.angular.data());
    }
    if (p.Vd != 0.0f || p.Wd != 0.0f) {
      FFTYPE(tables.fftypeRule, 12, NRA, L, lam, h, 4.0 * F(p.Vd), F(p.rvd) * A13, F(p.avd),
             4.0 * F(p.Wd), F(p.rwd) * A13, F(p.awd), beta3, tables.angular.data());
    }
  } else {
    const GaussianStart start = BuildGaussianStart(eng);
    double* t = tables.nuclear.data();
    const double Rv = F(p.rvv) * A13;
    FORMWS(2, NRA, h, Rv * F(p.Vv), Rv, F(p.avv), 1, t, start);
    if (p.Vd != 0.0f) {
      const double Rd = F(p.rvd) * A13;
      // The strength is the radius times 4 Vd a, with a minus sign: Rd = 6, Vd = 5 and a = 0.5
      // give -60.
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

  const double ZZe2 = set.projectileZ * set.targetZ * kCoulombE2;
  // With a neutral partner or icoul 0 the Coulomb table is neither filled nor cleared.
  if (ZZe2 != 0.0 && d.icoul != 0) {
    // Switch values 1 to 4 become kinds 0 to 3. Each kind divides by the radius Rc, and kinds 2
    // and 3 also divide by acou, hence the two stops below.
    const int kind = d.icoul - 1;
    const double Rc = F(p.rcou) * A13;
    if (Rc == 0.0) StopLoadfm("rcou=0 FOR LEVEL " + std::to_string(i));
    if (kind >= 2 && p.acou == 0.0f) StopLoadfm("acou=0 FOR LEVEL " + std::to_string(i));
    // Clearing is required because FFMULT adds for kind 1 and returns without writing for kind 0
    // when the deformation is zero.
    std::fill(tables.coulomb.begin(), tables.coulomb.end(), 0.0);
    FFMULT(tables.ffmultRule, L, NRA, ZZe2, h, F(level.T[1]), F(p.wcou), Rc, F(p.acou), kind,
           tables.coulomb.data());
  }
}

}  // namespace reaction
