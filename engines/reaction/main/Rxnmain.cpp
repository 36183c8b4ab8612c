/*
 * Drives a run from an input deck: StartUp opens the files and sets the constants, ReadDeck fills
 * eng.run in deck order, and Evaluate picks the calculation. The profile supplies formats, limits
 * and optional strategies, and a step the deck asks for without a strategy ends the run through
 * Missing. Arrays of eng.run are used from index 1, so indices equal the field and record numbers
 * of the deck. ReadReactions depends on the energy grid and the command-line angle being set
 * already. Several helpers, such as GridCount, CommandAngle and ADDCHN, also serve the built-in
 * cases of the optical engine.
 */
#include "engines/reaction/main/Rxnmain.h"

#include <algorithm>
#include <cmath>

#include "engines/reaction/core/AngleConversion.h"
#include "engines/reaction/core/InputChecks.h"

namespace reaction {

namespace {
constexpr int kLevelUnit = 28;
constexpr int kDeckUnit = 5;
constexpr int kResultUnit = 77;
constexpr int kGroundStateUnit = 13;
constexpr std::size_t kBaseLength = 7;
constexpr std::size_t kAngleLength = 7;
constexpr std::size_t kResultLength = 256;

// A missing argument becomes an empty string, on which the later substr(0, n) calls are still
// valid.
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
  // Only an exact 0 stops here, and only if the profile asks for it. Otherwise ReadDeck's own step
  // tests report a zero step through DeckError.
  if (step == 0.0f && eng.profile.deck.zeroGridStepStops)
    throw engine::EngineStop(
        {"", "", std::string("Stop in RXNMAIN because the ") + what + " step is 0"});
}

// A negative count means selections are present only where the profile goes by its size; elsewhere
// it counts as none.
bool HasSelections(const ReactionEngine& eng) {
  return eng.profile.deck.selectionCountBySize ? eng.run.nsel != 0 : eng.run.nsel > 0;
}

// 6012 gives Z = 6 and A = 12; the neutron code 1 gives Z = 0 and A = 1.
void SplitZA(int za, int& Z, int& A) {
  Z = za / 1000;
  A = za - 1000 * Z;
}

// A ZA code 1000 Z + A of a nucleus (Z <= A), of the neutron (1) or of the photon (0).
void CheckZA(const std::string& file, std::size_t record, const char* field, int za) {
  int Z = 0, A = 0;
  SplitZA(za, Z, A);
  // 12006 is refused because A = 6 is below Z = 12, and 6000 because A = 0 is below 6. Codes 0 and
  // 1 pass.
  if (za < 0 || A < Z || (A == 0 && za != 0) || Z > 120)
    DeckError(file, record, field,
              std::to_string(za) + " is not the ZA code 1000 Z + A of a nucleus");
}

void ReadReactions(ReactionEngine& eng) {
  RunData& run = eng.run;
  run.nreac = std::min(run.nreac, eng.profile.limits.reactions);
  // The three lists are refilled by push_back, so old entries would otherwise stay in front of the
  // new ones.
  run.elastic.clear();
  run.inelastic.clear();
  run.reaction.clear();
  for (int k = 1; k <= run.nreac; ++k) {
    ReactionRecord& r = run.reactions[static_cast<std::size_t>(k)];
    r = ReactionRecord();
    eng.rt.Read(kDeckUnit, eng.profile.formats.reaction,
                engine::InList()(&r.field[1], 7)(r.spin)(r.ex)(r.angle));
    const std::size_t record = eng.rt.RecordNumber(kDeckUnit);
    static const char* const kZaFields[] = {
        "", "projectile ZA (columns 1-5)", "target ZA (columns 6-10)",
        "ejectile ZA (columns 11-15)", "residual ZA (columns 16-20)"};
    for (int f = 1; f <= 4; ++f) CheckZA(eng.run.deckName, record, kZaFields[f], r.field[f]);
    // Replaces the angle just read from the record: the command-line angle applies to every
    // reaction of the deck.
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

    // Any positive frame value is reduced to 1, the laboratory frame. Where the profile does not
    // convert, the record keeps frame 1 and its laboratory angle.
    if (r.Frame() > 0) r.Frame() = 1;
    if (r.Frame() == 1 && eng.profile.deck.labAnglesToCm) {
      float mp = AMASSU(Zp, Ap - Zp);
      float mt = AMASSU(Zt, At - Zt);
      // Mass ratio of projectile to target for the angle conversion; a target mass of 0 gives 0
      // instead of a division by zero.
      double gamma = mt != 0.0f ? static_cast<double>(mp / mt) : 0.0;
      double lab = r.angle, cm = 0, labOut = 0, fac = 0;
      ANGCM(2, 2, 1, gamma, &lab, &cm, &labOut, &fac);
      r.angle = static_cast<float>(cm);
      // Marks the angle as centre-of-mass, so that the flag agrees with the converted value.
      r.Frame() = 0;
    }

    // Each reaction gets its own copy of the grid, which is why ReadDeck must have filled run.E
    // and nener before.
    auto& row = run.energiesByReaction[static_cast<std::size_t>(k)];
    for (int i = 1; i <= run.nener; ++i)
      row[static_cast<std::size_t>(i)] = run.E[static_cast<std::size_t>(i)];

    // Particles without a code of their own compare by their ZA.
    bool same = r.ejectileCode == r.projectileCode &&
                (r.projectileCode != "    " || r.Ejectile() == r.Projectile());
    // The lists hold 1-based record numbers. Equal particles with ex = 0 are elastic and with ex >
    // 0 inelastic; a negative ex goes to the reaction list even when the particles are the same.
    if (same && r.ex == 0.0f)
      run.elastic.push_back(k);
    else if (same && r.ex > 0.0f)
      run.inelastic.push_back(k);
    else
      run.reaction.push_back(k);
  }
}
}  // namespace

// Counts the points including the first. The extra 0.01 absorbs rounding of single-precision
// steps: 1 to 2 in steps of 0.25 gives 4 + 1.01 = 5.01, hence 5 points.
int GridCount(float first, float last, float step, int limit) {
  double q = (static_cast<double>(last) - static_cast<double>(first)) / static_cast<double>(step) +
             static_cast<double>(1.01f);
  // The negated test is true for NaN as well, so 0/0 from equal ends and a zero step returns the
  // limit. Writing it as q >= limit would let NaN through.
  if (!(q < static_cast<double>(limit))) return limit;  // also an infinite or undefined count
  // The lower bound keeps the conversion to int within range; a strongly negative quotient still
  // yields a negative count, which skips the callers' loops.
  return q > -1e9 ? static_cast<int>(q) : -1000000000;
}

// Turns a format error into an EngineStop that quotes the field, so a mistyped angle ends with a
// readable message.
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

// Longer names are cut and shorter ones padded with blanks, so "ab" becomes "ab" plus five blanks
// and the deck name carries those blanks before ".inp".
std::string BaseName(const std::string& argument) {
  std::string s = argument.substr(0, kBaseLength);
  s.resize(kBaseLength, ' ');
  return s;
}

// Four blanks stand for a particle without a code; ReadReactions compares with exactly this string
// before falling back to the ZA.
std::string ParticleCode(int za) {
  const LightParticle* p = FindParticle(za);
  return p ? p->code : "    ";
}

void StartUp(ReactionEngine& eng, const std::vector<std::string>& args) {
  engine::RunTime& rt = eng.rt;
  const std::string base = BaseName(Argument(args, 1));
  eng.run.deckName = base + ".inp";
  // Without this option baseName and baseLength keep the values they had.
  if (eng.profile.deck.outputNamesFromBase) {
    eng.run.baseName = base;
    eng.run.baseLength = static_cast<int>(base.size());
  }
  rt.Open(kLevelUnit, base + ".res", engine::FileStatus::None,
          eng.profile.deck.levelFileEmptyWhenMissing);
  rt.Open(kDeckUnit, eng.run.deckName, engine::FileStatus::Old);

  eng.run.commandAngle = CommandAngle(Argument(args, 2).substr(0, kAngleLength));
  CheckAngle("the command line", 0, "argument 2 (angle)", eng.run.commandAngle, true);
  StartUpResultAndTables(eng, args);
}

void StartUpResultAndTables(ReactionEngine& eng, const std::vector<std::string>& args) {
  engine::RunTime& rt = eng.rt;
  const std::string result = TrimRight(Argument(args, 3).substr(0, kResultLength));
  // An empty or blank third argument selects "fort.77", the customary Fortran name for an unnamed
  // unit.
  rt.Open(kResultUnit, result.empty() ? "fort." + std::to_string(kResultUnit) : result);
  rt.Open(kGroundStateUnit, "tape1300.txt", engine::FileStatus::Unknown);
  eng.groundStates.unit = kGroundStateUnit;

  // Physical constants: the single-precision numbers, held in double precision.
  eng.constants.hbarc = static_cast<double>(197.327f);
  eng.constants.amu = static_cast<double>(931.495f);
  // The quotient is formed in double precision from the two rounded values, about 1.43996 MeV fm.
  eng.constants.e2 = static_cast<double>(197.327f) / static_cast<double>(137.036f);
  FACLOG(eng.faclog, eng.profile.limits.logFactorials);
}

// Every read moves the deck forward, so the blocks must stay in this order: titles, control lines,
// energies, angles, reactions, channels, DWBA input, selections, levels. The counts from the first
// control line decide which of the optional blocks are read.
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

  // Energy grid: laboratory energies of the projectile.
  auto& E = run.E;
  const std::string& deck = run.deckName;
  // Number of the record about to be read, kept for the error messages.
  const std::size_t gridRecord = rt.RecordNumber(kDeckUnit) + 1;
  if (run.nener != 0) {
    // Only the upper end is limited. A negative count reads no values and stays negative, which
    // RXNMAIN later reports as a deck without energies.
    run.nener = std::min(run.nener, lim.energies);
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(&E[1], std::max(run.nener, 0)));
    // The messages assume six values per record: energy 7 is reported on gridRecord + 1, since (7
    // - 1) / 6 = 1.
    for (int i = 1; i <= run.nener; ++i)
      CheckEnergy(deck, gridRecord + static_cast<std::size_t>(i - 1) / 6,
                  "energy " + std::to_string(i) + " of the grid", E[static_cast<std::size_t>(i)]);
  } else {
    // With a count of 0 the record holds first, last and step. E[2] carries the last energy only
    // until the fill loop overwrites it, so the checks and GridCount have to come first.
    float step = 0;
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(E[1])(E[2])(step));
    CheckStep(eng, step, "energy");
    CheckEnergy(deck, gridRecord, "first energy (columns 1-10)", E[1]);
    CheckEnergy(deck, gridRecord, "last energy (columns 11-20)", E[2]);
    // Written as a negation so that an undefined step is refused too.
    if (!(step > 0.0f))
      DeckError(deck, gridRecord, "energy step (columns 21-30)",
                Shown(step) + " MeV is not positive");
    if (E[2] < E[1])
      DeckError(deck, gridRecord, "last energy (columns 11-20)",
                Shown(E[2]) + " MeV is below the first energy " + Shown(E[1]) + " MeV");
    run.nener = GridCount(E[1], E[2], step, lim.energies);
    for (int i = 2; i <= run.nener; ++i)
      E[static_cast<std::size_t>(i)] = E[static_cast<std::size_t>(i) - 1] + step;
  }
  // Starts from E[1], so the value is set from the first entry even when the loop runs over no
  // energies.
  run.emaxAbs = std::fabs(E[1]);
  for (int i = 1; i <= run.nener; ++i)
    run.emaxAbs = std::max(run.emaxAbs, std::fabs(E[static_cast<std::size_t>(i)]));

  // Angle grid.
  auto& th = run.angles;
  const std::size_t angleRecord = rt.RecordNumber(kDeckUnit) + 1;
  // The sign convention differs from the energies: a positive count lists the angles, a negative
  // one means first, last and step, and 0 reads no angle record.
  if (run.nangl > 0) {
    run.nangl = std::min(run.nangl, lim.angles);
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(&th[1], run.nangl));
    for (int i = 1; i <= run.nangl; ++i)
      CheckAngle(deck, angleRecord + static_cast<std::size_t>(i - 1) / 6,
                 "angle " + std::to_string(i) + " of the grid", th[static_cast<std::size_t>(i)],
                 true);
  } else if (run.nangl < 0) {
    float step = 0;
    rt.Read(kDeckUnit, fmt.grid, engine::InList()(th[1])(th[2])(step));
    CheckStep(eng, step, "angle");
    CheckAngle(deck, angleRecord, "first angle (columns 1-10)", th[1], true);
    CheckAngle(deck, angleRecord, "last angle (columns 11-20)", th[2], true);
    // Descending grids are allowed if the step has the same sign: 180 to 0 in steps of -10 gives
    // 18 + 1.01, hence 19 angles. A step pointing away from the last angle is refused.
    if (!(std::fabs(step) > 0.0f) || (th[2] - th[1]) * step < 0.0f)
      DeckError(deck, angleRecord, "angle step (columns 21-30)",
                Shown(step) + " degrees does not lead from the first angle to the last");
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
    // With nsel = -5 and a limit of 3, three records are read and nsel becomes -3.
    const int count = std::min(sign * run.nsel, lim.selections);
    run.nsel = sign * count;
    // Bounded by the array size of LevelSelection as well as the profile, so the read cannot run
    // past background.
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
  // Any non-zero count, negative ones included, calls for the level reader.
  if (run.nlev != 0) {
    if (!s.readLevels) Missing(eng, "level records");
    s.readLevels(eng);
  }
}

void Evaluate(ReactionEngine& eng) {
  const ReactionStrategies& s = eng.profile.strategies;
  // An objective strategy takes over completely: neither the call counter nor the choice below is
  // touched here.
  if (s.objective) {
    s.objective(eng);
    return;
  }
  // Without a fit: the deck selects the calculation.
  ++eng.run.objectiveCalls;
  // Selections take precedence; a deck that sets both them and the DWBA switch runs only the
  // resonance sum in this branch.
  if (HasSelections(eng)) {
    if (!s.resonanceSum) Missing(eng, "the resonance and compound sum");
    s.resonanceSum(eng);
  } else if (eng.run.idwba != 0) {
    if (!s.dwbaDriver) Missing(eng, "the DWBA input and calculation");
    s.dwbaDriver(eng);
  }
}

// Replaces the channel table by a single channel at index 1 with a mesh step of 0.1 fm. The entry
// is completed locally by DeriveChannel and stored only if that succeeds; a failure stops the run
// without message lines of its own.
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
  // The run's normal end, but a user who meant a calculation learns why nothing came out.
  if (!HasSelections(eng) && eng.run.idwba == 0)
    eng.rt.Console() << "Nothing to calculate: the deck " << TrimRight(eng.run.deckName)
                     << " sets neither the DWBA switch (control line 1, field 4) nor level "
                        "selections (field 14)\n";
  else if (eng.run.nener <= 0)
    eng.rt.Console() << "Nothing to calculate: the deck " << TrimRight(eng.run.deckName)
                     << " has no energy (control line 1, field 7 is negative)\n";
  // Reached even after a "Nothing to calculate" message, since an objective strategy may still be
  // installed. Without one, and with neither selections nor DWBA, only the call counter changes.
  Evaluate(eng);
}

}  // namespace reaction
