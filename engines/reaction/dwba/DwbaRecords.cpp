/*
 * Reads the DWBA section of the deck into eng.dwba and leaves it ready for the calculation, with
 * defaults filled in and sizes checked. The records are consumed strictly in order, and the
 * control record decides how many transfers, levels and states follow, so a changed read shifts
 * everything after it. Values missing from the deck come from channels 1 and 2 or the working
 * sets, and the settled mesh size and partial-wave limit are written back to both channels. States
 * are computed by SPWAVE as they are read, which is why the parameters come before them.
 */
#include "engines/reaction/dwba/DwbaRecords.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/FormFactorTables.h"
#include "engines/reaction/dwba/SingleParticle.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"

namespace reaction {

namespace {

constexpr int kDeckUnit = 5;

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

// J = |value| (0 below 0.4), parity from the sign, 2J its integer part.
void Spin(float value, float& J, std::string& parity, int& twoJ) {
  J = std::fabs(value);
  // Magnitudes below 0.4 count as spin 0, which lets a small negative number such as -0.1 stand
  // for spin 0 with negative parity.
  if (J < 0.4f) J = 0.0f;
  parity = value < 0.0f ? "-   " : "+   ";
  // The cast truncates, so 2.5 gives exactly 5, but an input of 2.4 gives 4.
  twoJ = static_cast<int>(2.0f * J);
}

// Fills slot number of the state table from one list-directed record. The slot is not checked
// here; both loops in READDW keep it between 1 and kStates.
void ReadState(ReactionEngine& eng, int number) {
  DwbaInput& d = eng.dwba;
  ParticleHoleState& s = d.states[static_cast<std::size_t>(number)];
  float Jx = 0;
  eng.rt.ReadList(kDeckUnit, engine::InList()(s.EB)(s.step)(Jx)(s.iza2)(s.iza1)(s.npot)(s.Nb)(s.Lb)(
                                 s.twoJb)(s.Nra));
  float J = 0;
  Spin(Jx, J, s.parity, s.twoJx);
  s.nom = number;
  // The second radial table holds 2 Nra values.
  const bool limits = eng.profile.dwbaInput.tableLimits;
  if (s.Nra > DwbaInput::kStatePoints) {
    if (!limits) StopReaddw("NRA OF STATE", s.Nra);
    StopReaddwText("STATE " + std::to_string(number) + " HAS K=" + std::to_string(s.Nra) + " > " +
                   std::to_string(DwbaInput::kStatePoints));
  }
  // The potential is looked up before the radial function is computed, so that a bad diffuseness
  // stops with the state and potential numbers in the message.
  if (limits) {
    // The Woods-Saxon well of the state divides by its diffuseness.
    const float a = StatePotential(eng, s.iza2, s.iza1, s.npot, s.Nra, s.step).avv;
    if (!(a > 0.0f)) {
      char text[128];
      std::snprintf(text, sizeof text, "STATE %d HAS THE CENTRAL DIFFUSENESS %g (POTENTIAL %d)",
                    number, static_cast<double>(a), s.npot);
      StopReaddwText(text);
    }
  }
  // kLocal and wave are the state's own buffers, sized for the limit tested above.
  SPWAVE(eng, 0, s.EB, s.step, s.iza2, s.iza1, s.npot, s.Nb, s.Lb, s.twoJb, s.Nra, s.kLocal.data(),
         s.wave.data(), s.record, s.status, static_cast<double>(d.params[3]), number);
}

}  // namespace

void READDW(ReactionEngine& eng) {
  DwbaInput& d = eng.dwba;
  d.twoL.fill(0);
  d.twoJ.fill(0);
  d.twoS.fill(0);
  for (DwbaLevel& l : d.levels) l.T.fill(0.0f);
  loadcn(eng, 1, 1);
  loadcn(eng, 2, 2);
  engine::RunTime& rt = eng.rt;
  rt.Read(kDeckUnit, "(16I5)",
          engine::InList()(d.itype)(d.ndwl)(d.LPLUS)(d.nmult)(d.NRA)(d.nph)(d.iffang)(d.icoul));
  const DwbaInputRules& rules = eng.profile.dwbaInput;
  if (d.nmult > 49) d.nmult = DwbaInput::kTransfers;
  // The level tables hold the ground state and 49 levels, the state tables 20 states.
  if (rules.tableLimits) {
    CheckLimit(rules.transitions, d.ndwl,
               d.itype == 4 ? DwbaInput::kStates : DwbaInput::kLevels - 1);
  } else if (d.ndwl > DwbaInput::kLevels - 1) {
    StopReaddw(rules.transitions, d.ndwl);
  }
  ChannelEntry& c1 = eng.channels.entry[1];
  ChannelEntry& c2 = eng.channels.entry[2];
  // Zero or a negative value asks for the default. If neither channel has a positive NLM either,
  // the run stops, since no partial waves would be left.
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
    // A transfer takes its form factor from a state's table, so its mesh is bound by that smaller
    // table.
    CheckLimit(rules.mesh, d.NRA,
               d.itype == 4 ? ParticleHoleState::kTable : FormFactorTables::kFormFactorPoints);
  }
  c1.NRA = c2.NRA = d.NRA;
  if (d.nmult > 0) {
    // The lists are stored from element 1, and element i of twoL, twoJ and twoS describes the same
    // transfer.
    rt.Read(kDeckUnit, "(16I5)", engine::InList()(&d.twoL[1], d.nmult));
    rt.Read(kDeckUnit, "(16I5)", engine::InList()(&d.twoJ[1], d.nmult));
    for (int i = 1; i <= d.nmult; ++i) {
      const auto k = static_cast<std::size_t>(i);
      d.twoS[k] = d.itype == 4 ? 1 : std::abs(d.twoJ[k] - d.twoL[k]);
    }
  }
  rt.Read(kDeckUnit, "(10F10.5)", engine::InList()(&d.params[1], 6));
  float& hdw = d.params[6];
  // The working set's step steps in only if it is positive and the deck gave none: a deck value of
  // 0 with a set step of 0.05 gives 0.05, and without either the step is 0.1.
  if (eng.sets.first.step() > 0.0f && hdw <= 0.0f) hdw = eng.sets.first.step();
  if (hdw <= 0.0f) hdw = 0.1f;
  // For itype 4 both channels are put on the DWBA step, so their functions share one radial mesh
  // with the form factor.
  if (d.itype == 4) c1.step = c2.step = hdw;
  d.params[0] = hdw;

  DwbaLevel& ground = d.levels[1];
  // The ground state takes its spin and parity from the second working set; the deck has no level
  // record for it.
  ground.ex = 0.0f;
  ground.J = eng.sets.second.J;
  ground.parity = eng.sets.second.targetParity;
  ground.twoJ = eng.sets.second.twoJ;
  d.stateCount = 0;
  for (int k = 1; k <= d.ndwl; ++k) {
    DwbaLevel& l = d.levels[static_cast<std::size_t>(k + 1)];
    float spin = 0;
    rt.Read(kDeckUnit, "(10F10.5)", engine::InList()(l.ex)(spin)(&l.T[1], 8));
    Spin(spin, l.J, l.parity, l.twoJ);
    if (d.itype == 4) {
      // For itype 4 a missing or negative first parameter becomes 1.
      if (l.T[1] <= 0.0f) l.T[1] = 1.0f;
      if (d.stateCount >= DwbaInput::kStates) StopReaddw("NSTATE", d.stateCount + 1);
      ++d.stateCount;
      ReadState(eng, d.stateCount);
    }
  }
  if (d.nph > 0) {
    // These states are stored from slot 1 again, over any that were read with the levels, and
    // stateCount then counts only them.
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

}  // namespace reaction
