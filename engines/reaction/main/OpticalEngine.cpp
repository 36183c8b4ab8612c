/*
 * Replaces the input deck by fixed settings for deuteron elastic scattering and then runs the
 * common evaluation. RXNMAIN calls StartUp, which fills the 1-based arrays of eng.run, reads the
 * level file with the energy limit found there, and evaluates the objective. AddSteps has to be
 * applied to the profile beforehand, because it installs the potentials and the callback that
 * links the optical-model driver to the resonance state of the engine.
 */
#include "engines/reaction/main/OpticalEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/Fit.h"
#include "engines/reaction/core/InputChecks.h"
#include "engines/reaction/core/LevelRecords.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/optical/OpticalDriver.h"

namespace reaction::maincalc {

namespace {
constexpr int kLevelUnit = 28;
constexpr std::size_t kWordLength = 8;
constexpr std::size_t kAngleLength = 8;

constexpr int kDeuteron = 1002;
constexpr int kPotential = 6101;
constexpr int kMeshPoints = 150;
constexpr int kPartialWaves = 10;
constexpr int kOutputSwitch = 4;
// The energy grid (MeV) and the angle grid (degrees): first, last, step.
constexpr float kEnergyGrid[] = {0.6f, 1.98f, 0.002f};
constexpr float kAngleGrid[] = {1.0f, 180.0f, 1.0f};

// Targets are ZA codes 1000 Z + A, so 6012 splits into Z = 6 and A = 12 in StartUp.
constexpr Case kCases[] = {{"C-12dela", 6012, 19}, {"N-14dela", 7014, 19}, {"O-16dela", 8016, 12}};

std::string Argument(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? args[i] : std::string();
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// first, first + step, ... as single-precision sums; the count by the grid-line rule.
int Grid(const float (&line)[3], int limit, std::vector<float>& values) {
  // For 0.6 to 1.98 in steps of 0.002 the quotient is 690, and adding 1.01 gives 691 points unless
  // the limit is lower. Entry 0 stays unused, so values needs at least n + 1 elements.
  const int n = GridCount(line[0], line[1], line[2], limit);
  values[1] = line[0];
  for (int i = 2; i <= n; ++i)
    values[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i) - 1] + line[2];
  return n;
}
}  // namespace

std::string CaseWord(const std::string& argument) {
  std::string s = argument.substr(0, kWordLength);
  s.resize(kWordLength, ' ');
  return s;
}

const Case* FindCase(const std::string& word) {
  for (const Case& c : kCases)
    if (word == c.word) return &c;
  return nullptr;
}

void StartUp(ReactionEngine& eng, const std::vector<std::string>& args) {
  engine::RunTime& rt = eng.rt;
  RunData& run = eng.run;
  const ReactionLimits& lim = eng.profile.limits;

  // A word that is none of the three would run on with a target of charge 0.
  const std::string word = CaseWord(Argument(args, 1));
  const Case* c = FindCase(word);
  if (c == nullptr)
    throw engine::EngineStop(
        {"Unknown case word '" + TrimRight(word) + "': expected C-12dela, N-14dela or O-16dela"});
  // The word is checked before this first Open, so an unknown case creates or touches no file.
  rt.Open(kLevelUnit, word + ".res");
  run.baseName = word;  // names of the excitation-function files
  run.baseLength = static_cast<int>(kWordLength);
  run.commandAngle = CommandAngle(Argument(args, 2).substr(0, kAngleLength));
  CheckAngle("the command line", 0, "argument 2 (angle)", run.commandAngle, true);
  // Has to come before ADDCHN, which hands eng.groundStates to DeriveChannel; the unit of that
  // table is set here.
  StartUpResultAndTables(eng, args);

  // The built-in controls; only item 1 of line 1 and the direct-level count are not 0
  // among those that take no part in the calculation.
  std::fill(std::begin(run.control1), std::end(run.control1), 0);
  std::fill(std::begin(run.control2), std::end(run.control2), 0);
  std::fill(std::begin(run.control3), std::end(run.control3), 0);
  run.control1[1] = 1;
  run.idwba = 0;
  run.nchan = 1;
  run.nlev = c->levels;
  run.iprnt = kOutputSwitch;
  run.ifit = 0;
  run.nreac = 1;
  // One selection and one reaction: these counts must match the entries filled at index 1 below.
  run.nsel = 1;
  run.nlmres = 0;
  run.objectiveCalls = 0;
  run.nener = Grid(kEnergyGrid, lim.energies, run.E);
  run.emaxAbs = 0.0f;
  for (int i = 1; i <= run.nener; ++i)
    run.emaxAbs = std::max(run.emaxAbs, std::fabs(run.E[static_cast<std::size_t>(i)]));
  run.nangl = Grid(kAngleGrid, lim.angles, run.angles);

  // The elastic reaction d + target at the command-line angle, c.m. frame.
  const int Zt = c->targetZA / 1000, At = c->targetZA % 1000;
  ReactionRecord& r = run.reactions[1];
  r = ReactionRecord();
  r.Projectile() = kDeuteron;
  r.Target() = c->targetZA;
  r.Ejectile() = kDeuteron;
  r.Residual() = c->targetZA;
  r.angle = run.commandAngle;
  r.projectileCode = ParticleCode(kDeuteron);
  r.ejectileCode = r.projectileCode;
  r.targetA = At;
  r.targetSymbol = ELSYMB(Zt);
  r.residualA = At;
  r.residualSymbol = r.targetSymbol;
  auto& energies = run.energiesByReaction[1];
  std::copy(run.E.begin() + 1, run.E.begin() + 1 + run.nener, energies.begin() + 1);
  run.elastic = {1};
  run.inelastic.clear();
  run.reaction.clear();

  // ADDCHN uses a mesh step of 0.1 fm, so 150 points reach out to 15 fm.
  ADDCHN(eng, c->targetZA, kDeuteron, kPotential, kMeshPoints, kPartialWaves);

  LevelSelection& ground = run.selections[1];
  ground = LevelSelection();
  ground.ejectile = kDeuteron;
  ground.residual = c->targetZA;
  ground.parity = "+   ";
  ground.twoJ = 0;
  ground.ex = 0.0f;
}

void RXNMAIN(ReactionEngine& eng, const std::vector<std::string>& args) {
  // The qualifier matters: argument-dependent lookup on ReactionEngine also searches namespace
  // reaction, where another StartUp takes the same parameters.
  maincalc::StartUp(eng, args);
  READLEV(eng, eng.run.nlev, eng.run.emaxAbs);
  EvaluateObjective(eng);
}

void AddSteps(ReactionProfile& profile) {
  AddLaterPotentials(profile);
  ReactionStrategies& s = profile.strategies;
  // One optical-model run per engine built from this profile, made at its first use.
  auto state = std::make_shared<std::unique_ptr<OpticalRun>>();
  // The shared pointer keeps the callback copyable, which a captured unique_ptr would not, and
  // lets all copies use the same OpticalRun.
  s.opticalAmplitudes = [state](ReactionEngine& eng) {
    if (!*state) *state = std::make_unique<OpticalRun>(eng);
    OpticalRun& run = **state;
    ResonanceState& rs = eng.resonance;
    int energyIndex = 0;
    CompoundStore store = CompoundStore::ResonanceSum(rs.nener, rs.nlwave, rs.iMult, rs.sMult,
                                                      rs.sbMult, rs.direct.data(), &energyIndex);
    store.flag = rs.resonanceSum ? 1 : 0;
    // store and energyIndex live on this stack frame, so the pointer is valid only during CALCOPT.
    // Both the normal path and the catch block reset it; otherwise the long-lived run would keep a
    // dangling pointer.
    run.ws.compound = &store;
    try {
      CALCOPT(eng, run, 0);
    } catch (...) {
      run.ws.compound = nullptr;
      throw;
    }
    run.ws.compound = nullptr;
  };
}

}  // namespace reaction::maincalc
