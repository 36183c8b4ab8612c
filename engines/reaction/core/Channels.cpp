/*
 * Builds channel descriptions and copies them into the engine's working sets. readchn reads
 * records from unit 5, checks them and fills the channel table, from which loadcn later loads one
 * entry into the first or second set. projtarg and chankin skip the table and fill the first set
 * from their arguments. Both routes pass through DeriveChannel, so charges, masses, spins and
 * symbols come out the same way. Table entries count from 1.
 */
#include "engines/reaction/core/Channels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engines/reaction/core/InputChecks.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/runtime/EngineStop.h"
#include "engines/reaction/runtime/FormatIO.h"

namespace reaction {

namespace {
// Each row holds a code padded to four characters, a name padded to eight, the ZA code 1000 Z + A
// and the spin. The photon has ZA 0, so a projectile code of 0 is valid.
constexpr LightParticle kParticles[] = {
    {"n   ", "neutron ", 1, 0.5f},    {"p   ", "proton  ", 1001, 0.5f},
    {"d   ", "deuteron", 1002, 1.0f}, {"t   ", "triton  ", 1003, 0.5f},
    {"h   ", "he-3    ", 2003, 0.5f}, {"a   ", "alpha   ", 2004, 0.0f},
    {"g   ", "gammaray", 0, 0.0f}};
constexpr int kDeckUnit = 5;
// The widths fix the column ranges quoted in the error texts: ten columns for the target, then
// five for each further integer.
constexpr const char* kRecordLine1 = "(I10,14I5)";
constexpr const char* kRecordLine2 = "(F10.5)";
// Table entries whose projectile codes tell whether a channel table exists.
constexpr int kTableProbe = 8;

// The blank strings become leading lines of the stop message; their number differs between
// callers.
[[noreturn]] void AbsentParticle(const char* routine, int emptyLines, int iza1) {
  std::vector<std::string> lines(static_cast<std::size_t>(emptyLines));
  lines.push_back(std::string(10, ' ') + "Stop in " + routine +
                  " because particle with iza1=" + engine::EditInteger(iza1, 8) + " is absent");
  throw engine::EngineStop(lines);
}

void Load(WorkingSet& w, const ChannelEntry& e) {
  w.twoS = e.twoS;
  w.twoJ = e.twoJ;
  w.targetParity = e.targetParity;
  w.projectileZA = e.projectileZA;
  w.targetZA = e.targetZA;
  w.projectileZ = e.projectileZ;
  w.projectileA = e.projectileA;
  w.targetZ = e.targetZ;
  w.targetA = e.targetA;
  w.projectileSymbol = e.projectileSymbol;
  w.targetSymbol = e.targetSymbol;
  w.NLM = e.NLM;
  w.NRA = e.NRA;
  w.nopt = e.nopt;
  w.irad = e.irad;
  w.irel = e.irel;
  w.ires9 = e.ires9;
  w.ispo = e.ispo;
  w.projectileMass = e.projectileMass;
  w.targetMass = e.targetMass;
  w.massFraction = e.massFraction;
  w.targetCubeRoot = e.targetCubeRoot;
  w.projectileCubeRoot = e.projectileCubeRoot;
  w.step() = e.step;
  // Halves the doubled integers again: twoS = 1 gives 0.5.
  w.s = static_cast<float>(w.twoS) / 2.0f;
  w.J = static_cast<float>(w.twoJ) / 2.0f;
}

void FillFirstSet(ReactionEngine& eng, const char* routine, int emptyLines, int nopt, int irad,
                  int irel, int ires9, int NLM, int ispo, int NRA, int iza1, int iza2, float step) {
  ChannelEntry e;
  e.projectileZA = iza1;
  e.targetZA = iza2;
  e.nopt = nopt;
  e.NRA = NRA;
  e.NLM = NLM;
  e.ispo = ispo;
  e.irad = irad;
  e.irel = irel;
  e.ires9 = ires9;
  e.step = step;
  // Derivation finishes before the set is touched, so a stop for an absent particle leaves the
  // previous first set intact.
  if (!DeriveChannel(e, eng.groundStates, eng.rt)) AbsentParticle(routine, emptyLines, iza1);
  Load(eng.sets.first, e);
}
}  // namespace

std::span<const LightParticle> ParticleTable() { return kParticles; }

const LightParticle* FindParticle(int za) {
  for (const auto& p : ParticleTable())
    if (p.za == za) return &p;
  return nullptr;
}

// Needs both ZA codes filled in. On false the charges and mass numbers are set, but masses, target
// spin and parity are not, so the entry must not be used.
bool DeriveChannel(ChannelEntry& e, GroundStates& gs, engine::RunTime& rt) {
  e.targetZ = e.targetZA / 1000;
  e.targetA = e.targetZA - 1000 * e.targetZ;
  e.projectileZ = e.projectileZA / 1000;
  e.projectileA = e.projectileZA - 1000 * e.projectileZ;
  e.targetSymbol = ELSYMB(e.targetZ);

  float spin = 0;
  // Within Z <= 2 and A <= 4 a projectile has to be in the particle table: 2004 is found, while
  // 2002 makes the function return false. Heavier ones, such as 3006, take their spin from the
  // ground-state data.
  if (e.projectileZ <= 2 && e.projectileA <= 4) {
    const LightParticle* p = FindParticle(e.projectileZA);
    if (!p) return false;
    e.projectileSymbol = p->code;
    spin = p->spin;
  } else {
    e.projectileSymbol = ELSYMB(e.projectileZ);
    float za = static_cast<float>(e.projectileZA);
    GSDATA(gs, rt, za);
    // Saved at once, because the target lookup below uses the same GroundStates object.
    spin = gs.GSSPIN;
  }

  // AMASSU takes the neutron number as second argument, not the mass number.
  e.projectileMass = AMASSU(e.projectileZ, e.projectileA - e.projectileZ);
  e.targetMass = AMASSU(e.targetZ, e.targetA - e.targetZ);
  e.massFraction = e.targetMass / (e.projectileMass + e.targetMass);
  // Cube root of the mass in u, not of the integer mass number, so it differs slightly from
  // A^(1/3).
  e.targetCubeRoot = std::pow(e.targetMass, 1.0f / 3.0f);
  e.projectileCubeRoot = std::pow(e.projectileMass, 1.0f / 3.0f);

  float za = static_cast<float>(e.targetZA);
  GSDATA(gs, rt, za);
  const float J = gs.GSSPIN;
  // A parity value of 0 counts as positive.
  e.targetParity = gs.GSPARI < 0 ? "-   " : "+   ";
  e.twoS = static_cast<int>(2 * spin);
  e.twoJ = static_cast<int>(2 * J);
  return true;
}

namespace {

// The first line of a channel record: nuclei, a known potential, counts not negative.
void CheckChannelLine(const ReactionEngine& eng, const ChannelEntry& e) {
  const std::string& deck = eng.run.deckName;
  // Taken while the first line is the last one read, so the error names that line; the check
  // therefore has to run before the step is read.
  const std::size_t record = eng.rt.RecordNumber(kDeckUnit);
  auto za = [&](int code, const char* field) {
    // 8016 splits into Z = 8 and A = 16 and passes, 8007 fails because A is below Z, and 0 passes
    // as the photon code.
    const int Z = code / 1000, A = code - 1000 * (code / 1000);
    if (code < 0 || A < Z || (A == 0 && code != 0) || Z > 120)
      DeckError(deck, record, field,
                std::to_string(code) + " is not the ZA code 1000 Z + A of a nucleus");
  };
  za(e.targetZA, "target ZA (columns 1-10)");
  za(e.projectileZA, "projectile ZA (columns 11-15)");
  const std::vector<int>& known = eng.profile.potentials.known;
  // The list in the message omits 0, since the text names that choice separately.
  if (std::find(known.begin(), known.end(), e.nopt) == known.end()) {
    std::string list;
    for (int k : known)
      if (k != 0) list += (list.empty() ? "" : ", ") + std::to_string(k);
    DeckError(deck, record, "potential number (columns 16-20)",
              std::to_string(e.nopt) + " is not a built-in potential (" + list +
                  ") nor 0 (no nuclear potential)");
  }
  if (e.NRA < 0)
    DeckError(deck, record, "mesh points (columns 21-25)",
              std::to_string(e.NRA) + " is not 0 (automatic) or above");
  if (e.NLM < 0)
    DeckError(deck, record, "partial waves (columns 26-30)",
              std::to_string(e.NLM) + " is not 0 (automatic) or above");
}

}  // namespace

void readchn(ReactionEngine& eng, int& n) {
  ChannelTable& table = eng.channels;
  // The clamp changes the caller's n as well, and records beyond the capacity are left unread on
  // the unit.
  if (n > ChannelTable::kCapacity) n = ChannelTable::kCapacity;
  for (int k = 1; k <= n; ++k) {
    ChannelEntry e;
    eng.rt.Read(kDeckUnit, kRecordLine1,
                engine::InList()(e.targetZA)(e.projectileZA)(e.nopt)(e.NRA)(e.NLM)(e.ispo)(e.irad)(
                    e.irel)(e.ires9));
    CheckChannelLine(eng, e);
    eng.rt.Read(kDeckUnit, kRecordLine2, engine::InList()(e.step));
    // The finite test is needed besides the sign test, because NaN < 0 is false.
    if (!std::isfinite(e.step) || e.step < 0.0f)
      DeckError(eng.run.deckName, eng.rt.RecordNumber(kDeckUnit), "radial step (columns 1-10)",
                Shown(e.step) + " fm is not 0 (automatic) or above");
    if (!DeriveChannel(e, eng.groundStates, eng.rt)) AbsentParticle("readchn", 3, e.projectileZA);
    table.entry[static_cast<std::size_t>(k)] = e;
  }
  // Set after the loop, so a stop on a faulty record leaves the earlier count in place.
  table.count = n;
}

void loadcn(ReactionEngine& eng, int kind, int ich) {
  const ChannelTable& table = eng.channels;
  bool any = false;
  for (int k = 1; k <= kTableProbe; ++k)
    any = any || table.entry[static_cast<std::size_t>(k)].projectileZA != 0;
  if (!any) throw engine::EngineStop({"", "", "", std::string(10, ' ') + "Stop in loadcn"});
  // An index outside the table would load a zero entry whose zero masses the
  // kinematics divide by.
  if (ich < 1 || ich > table.count || ich > ChannelTable::kCapacity)
    throw engine::EngineStop({"", "",
                              "Stop in loadcn because ich=" + std::to_string(ich) +
                                  " > nchan=" + std::to_string(table.count)});
  // Kind 2 selects the second set; other values load the first.
  Load(kind == 2 ? eng.sets.second : eng.sets.first, table.entry[static_cast<std::size_t>(ich)]);
}

void projtarg(ReactionEngine& eng, int nopt, int irad, int irel, int ires9, int NLM, int ispo,
              int NRA, int iza1, int iza2, float step) {
  FillFirstSet(eng, "projtarg", 3, nopt, irad, irel, ires9, NLM, ispo, NRA, iza1, iza2, step);
}

void chankin(ReactionEngine& eng, int nopt, int irad, int irel, int ires9, int NLM, int ispo,
             int NRA, int iza1, int iza2, float step) {
  // Differs from projtarg only in the routine name and the two leading blank lines of the stop
  // message.
  FillFirstSet(eng, "chankin", 2, nopt, irad, irel, ires9, NLM, ispo, NRA, iza1, iza2, step);
}

}  // namespace reaction
