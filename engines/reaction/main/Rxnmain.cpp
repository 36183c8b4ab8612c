#include "engines/reaction/main/Rxnmain.h"

#include <algorithm>
#include <cmath>

#include "engines/reaction/core/AngleConversion.h"

namespace reaction {

namespace {
constexpr int kLevelUnit = 28;
constexpr int kDeckUnit = 5;
constexpr int kResultUnit = 77;
constexpr int kGroundStateUnit = 13;
constexpr std::size_t kBaseLength = 7;
constexpr std::size_t kAngleLength = 7;
constexpr std::size_t kResultLength = 256;

std::string Argument(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? args[i] : std::string();
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A later build ends its run normally before a step it does not have yet.
[[noreturn]] void Missing(const ReactionEngine& eng, const char* what) {
  if (eng.profile.deck.missingStepEndsRun) throw engine::EngineEnd();
  throw engine::EngineStop(
      {"", "", std::string("Stop in RXNMAIN because ") + what + " are not part of this build"});
}

// Step of a first/last/step grid line; a step of 0 gives no count in the later builds.
void CheckStep(const ReactionEngine& eng, float step, const char* what) {
  if (step == 0.0f && eng.profile.deck.zeroGridStepStops)
    throw engine::EngineStop(
        {"", "", std::string("Stop in RXNMAIN because the ") + what + " step is 0"});
}

bool HasSelections(const ReactionEngine& eng) {
  return eng.profile.deck.selectionCountBySize ? eng.run.nsel != 0 : eng.run.nsel > 0;
}

void SplitZA(int za, int& Z, int& A) {
  Z = za / 1000;
  A = za - 1000 * Z;
}

void ReadReactions(ReactionEngine& eng) {
  RunData& run = eng.run;
  run.nreac = std::min(run.nreac, eng.profile.limits.reactions);
  run.elastic.clear();
  run.inelastic.clear();
  run.reaction.clear();
  for (int k = 1; k <= run.nreac; ++k) {
    ReactionRecord& r = run.reactions[static_cast<std::size_t>(k)];
    r = ReactionRecord();
    eng.rt.Read(kDeckUnit, eng.profile.formats.reaction,
                engine::InList()(&r.field[1], 7)(r.spin)(r.ex)(r.angle));
    r.angle = run.commandAngle;
    r.twoJ = static_cast<int>(std::fabs(r.spin));

    int Zp, Ap, Zt, At, Ze, Ae, Zr, Ar;
    SplitZA(r.Projectile(), Zp, Ap);
    SplitZA(r.Target(), Zt, At);
    SplitZA(r.Ejectile(), Ze, Ae);
    SplitZA(r.Residual(), Zr, Ar);
    r.projectileCode = ParticleCode(r.Projectile());
    r.targetA = At;
    r.targetSymbol = ELSYMB(Zt);
    r.ejectileCode = ParticleCode(r.Ejectile());
    r.residualA = Ar;
    r.residualSymbol = ELSYMB(Zr);

    if (r.Frame() > 0) r.Frame() = 1;
    if (r.Frame() == 1 && eng.profile.deck.labAnglesToCm) {
      float mp = AMASSU(Zp, Ap - Zp);
      float mt = AMASSU(Zt, At - Zt);
      double gamma = mt != 0.0f ? static_cast<double>(mp / mt) : 0.0;
      double lab = r.angle, cm = 0, labOut = 0, fac = 0;
      ANGCM(2, 2, 1, gamma, &lab, &cm, &labOut, &fac);
      r.angle = static_cast<float>(cm);
      r.Frame() = 0;
    }

    auto& row = run.energiesByReaction[static_cast<std::size_t>(k)];
    for (int i = 1; i <= run.nener; ++i)
      row[static_cast<std::size_t>(i)] = run.E[static_cast<std::size_t>(i)];

    // Particles without a code of their own compare by their ZA.
    bool same = r.ejectileCode == r.projectileCode &&
                (r.projectileCode != "    " || r.Ejectile() == r.Projectile());
    if (same && r.ex == 0.0f)
      run.elastic.push_back(k);
    else if (same && r.ex > 0.0f)
      run.inelastic.push_back(k);
    else
      run.reaction.push_back(k);
  }
}
}  // namespace

int GridCount(float first, float last, float step, int limit) {
  double q = (static_cast<double>(last) - static_cast<double>(first)) / static_cast<double>(step) +
             static_cast<double>(1.01f);
  if (!(q < static_cast<double>(limit))) return limit;  // also an infinite or undefined count
  return q > -1e9 ? static_cast<int>(q) : -1000000000;
}

float CommandAngle(const std::string& field) {
  float angle = 0;
  try {
    engine::ReadListFrom(field, engine::InList()(angle));
  } catch (const engine::FormatError& e) {
    throw engine::EngineStop(
        {"Input error in the command-line angle \"" + field + "\": " + e.what()});
  }
  return angle;
}

std::string BaseName(const std::string& argument) {
  std::string s = argument.substr(0, kBaseLength);
  s.resize(kBaseLength, ' ');
  return s;
}

std::string ParticleCode(int za) {
  const LightParticle* p = FindParticle(za);
  return p ? p->code : "    ";
}

void StartUp(ReactionEngine& eng, const std::vector<std::string>& args) {
  engine::RunTime& rt = eng.rt;
  const std::string base = BaseName(Argument(args, 1));
  eng.run.deckName = base + ".inp";
  if (eng.profile.deck.outputNamesFromBase) {
    eng.run.baseName = base;
    eng.run.baseLength = static_cast<int>(base.size());
  }
  rt.Open(kLevelUnit, base + ".res", engine::FileStatus::None,
          eng.profile.deck.levelFileEmptyWhenMissing);
  rt.Open(kDeckUnit, eng.run.deckName, engine::FileStatus::Old);

  eng.run.commandAngle = CommandAngle(Argument(args, 2).substr(0, kAngleLength));
  StartUpResultAndTables(eng, args);
}

void StartUpResultAndTables(ReactionEngine& eng, const std::vector<std::string>& args) {
  engine::RunTime& rt = eng.rt;
  const std::string result = TrimRight(Argument(args, 3).substr(0, kResultLength));
  rt.Open(kResultUnit, result.empty() ? "fort." + std::to_string(kResultUnit) : result);
  rt.Open(kGroundStateUnit, "tape1300.txt", engine::FileStatus::Unknown);
  eng.groundStates.unit = kGroundStateUnit;

  // Physical constants: the single-precision numbers, held in double precision.
  eng.constants.hbarc = static_cast<double>(197.327f);
  eng.constants.amu = static_cast<double>(931.495f);
  eng.constants.e2 = static_cast<double>(197.327f) / static_cast<double>(137.036f);
  FACLOG(eng.faclog, eng.profile.limits.logFactorials);
}

void ReadDeck(ReactionEngine& eng) {
  engine::RunTime& rt = eng.rt;
  RunData& run = eng.run;
  const DeckFormats& fmt = eng.profile.formats;
  const ReactionLimits& lim = eng.profile.limits;

  for (int i = 0; i < 3; ++i) {
    engine::InList title;
    for (auto& word : run.title) title(word, 8);
    rt.Read(kDeckUnit, fmt.title, title);
  }
  rt.Read(kDeckUnit, fmt.control, engine::InList()(&run.control1[1], 15));
  rt.Read(kDeckUnit, fmt.control, engine::InList()(&run.control2[1], 8));
  rt.Read(kDeckUnit, fmt.control, engine::InList()(&run.control3[1], 11));
  const int* c = run.control1;
  run.idwba = c[4];
  run.nchan = c[6];
  run.nener = c[7];
  run.nangl = c[8];
  run.nlev = c[9];
  run.iprnt = c[10];
  run.ifit = c[11];
  run.nreac = c[13];
  run.nsel = c[14];
  run.nlmres = c[15];
  run.objectiveCalls = 0;

  // Energy grid.
  auto& E = run.E;
  if (run.nener != 0) {
    run.nener = std::min(run.nener, lim.energies);
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(&E[1], std::max(run.nener, 0)));
  } else {
    float step = 0;
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(E[1])(E[2])(step));
    CheckStep(eng, step, "energy");
    run.nener = GridCount(E[1], E[2], step, lim.energies);
    for (int i = 2; i <= run.nener; ++i)
      E[static_cast<std::size_t>(i)] = E[static_cast<std::size_t>(i) - 1] + step;
  }
  run.emaxAbs = std::fabs(E[1]);
  for (int i = 1; i <= run.nener; ++i)
    run.emaxAbs = std::max(run.emaxAbs, std::fabs(E[static_cast<std::size_t>(i)]));

  // Angle grid.
  auto& th = run.angles;
  if (run.nangl > 0) {
    run.nangl = std::min(run.nangl, lim.angles);
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(&th[1], run.nangl));
  } else if (run.nangl < 0) {
    float step = 0;
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(th[1])(th[2])(step));
    CheckStep(eng, step, "angle");
    run.nangl = GridCount(th[1], th[2], step, lim.angles);
    for (int i = 2; i <= run.nangl; ++i)
      th[static_cast<std::size_t>(i)] = th[static_cast<std::size_t>(i) - 1] + step;
  }

  ReadReactions(eng);

  const ReactionStrategies& s = eng.profile.strategies;
  if (run.nchan > 0) {
    if (!s.readChannels) Missing(eng, "channel records");
    s.readChannels(eng);
  }
  if (run.idwba != 0) {
    if (!s.readDwba) Missing(eng, "the DWBA input and calculation");
    s.readDwba(eng);
  }
  if (HasSelections(eng)) {
    // The later builds read |count| records and keep the sign of the count.
    const int sign = run.nsel < 0 ? -1 : 1;
    const int count = std::min(sign * run.nsel, lim.selections);
    run.nsel = sign * count;
    const int nb = std::min(eng.profile.deck.selectionBackground, LevelSelection::kBackground);
    for (int k = 1; k <= count; ++k) {
      LevelSelection& l = run.selections[static_cast<std::size_t>(k)];
      l = LevelSelection();
      rt.Read(kDeckUnit, fmt.selection,
              engine::InList()(l.ejectile)(l.residual)(l.parity, 4)(l.twoJ)(l.ex)(&l.background[1],
                                                                                  nb));
      for (int b = 1; b <= nb; ++b)
        if (l.background[static_cast<std::size_t>(b)] != 0.0f) l.backgroundFlag = 1;
    }
  }
  if (run.nlev != 0) {
    if (!s.readLevels) Missing(eng, "level records");
    s.readLevels(eng);
  }
}

void Evaluate(ReactionEngine& eng) {
  const ReactionStrategies& s = eng.profile.strategies;
  if (s.objective) {
    s.objective(eng);
    return;
  }
  // Without a fit: the deck selects the calculation.
  ++eng.run.objectiveCalls;
  if (HasSelections(eng)) {
    if (!s.resonanceSum) Missing(eng, "the resonance and compound sum");
    s.resonanceSum(eng);
  } else if (eng.run.idwba != 0) {
    if (!s.dwbaDriver) Missing(eng, "the DWBA input and calculation");
    s.dwbaDriver(eng);
  }
}

void ADDCHN(ReactionEngine& eng, int iza2, int iza1, int nopt, int NRA, int NLM) {
  ChannelTable& table = eng.channels;
  table.count = 1;
  ChannelEntry e;
  e.targetZA = iza2;
  e.projectileZA = iza1;
  e.nopt = nopt;
  e.NRA = NRA;
  e.NLM = NLM;
  e.step = 0.1f;
  if (!DeriveChannel(e, eng.groundStates, eng.rt)) throw engine::EngineStop({});
  table.entry[1] = e;
}

void RXNMAIN(ReactionEngine& eng, const std::vector<std::string>& args) {
  StartUp(eng, args);
  ReadDeck(eng);
  Evaluate(eng);
}

}  // namespace reaction
