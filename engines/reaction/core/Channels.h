#pragma once

// Light particles and the channel table of the reaction engine. A channel is a
// projectile and a target nucleus (ZA = 1000 Z + A) with the numerical options of its
// optical-model calculation.

#include <span>
#include <string>
#include <vector>

#include "engines/reaction/core/Masses.h"

namespace reaction {

struct LightParticle {
  const char* code;  // 4 characters, blank-padded
  const char* name;
  int za;
  float spin;
};
// The seven light particles n, p, d, t, h, a, g (rows 1..7).
std::span<const LightParticle> ParticleTable();
// The table row of a ZA, or nullptr.
const LightParticle* FindParticle(int za);

struct ChannelEntry {
  int projectileZA = 0, targetZA = 0;
  int nopt = 0, NRA = 0, NLM = 0, ispo = 0, irad = 0, irel = 0, ires9 = 0;
  int projectileZ = 0, projectileA = 0, targetZ = 0, targetA = 0;
  std::string projectileSymbol = "    ", targetSymbol = "    ";
  float projectileMass = 0, targetMass = 0;  // u
  float massFraction = 0;                    // target / (projectile + target)
  float targetCubeRoot = 0, projectileCubeRoot = 0;
  float step = 0;  // fm
  int twoS = 0, twoJ = 0;
  std::string targetParity = "    ";
};

// Entries 1..50; `count` is the number of channels (entry 0 of the projectile-ZA
// column in the documented layout).
struct ChannelTable {
  static constexpr int kCapacity = 50;
  int count = 0;
  std::vector<ChannelEntry> entry = std::vector<ChannelEntry>(kCapacity + 1);
};

// Decodes the two ZA codes of `e` and derives symbols, spins, masses, the mass
// fraction, the cube roots, 2s, 2J and the target parity. A light projectile
// (Z <= 2, A <= 4) outside the particle table returns false and changes nothing more.
bool DeriveChannel(ChannelEntry& e, GroundStates& gs, engine::RunTime& rt);

// A working channel set: the channel a calculation module works on. s and J are the
// projectile and target spins, 2s/2 and 2J/2 of the loaded channel.
struct WorkingSet {
  int twoS = 0, twoJ = 0;
  std::string targetParity = "    ";
  int projectileZA = 0, targetZA = 0;
  int projectileZ = 0, projectileA = 0, targetZ = 0, targetA = 0;
  std::string projectileSymbol = "    ", targetSymbol = "    ";
  int NLM = 0, NRA = 0, nopt = 0, irad = 0, irel = 0, ires9 = 0, ispo = 0;
  float s = 0, J = 0;
  float projectileMass = 0, targetMass = 0, massFraction = 0;
  float targetCubeRoot = 0, projectileCubeRoot = 0;
  // Element 0 is the set's radial step (fm). The first set's list goes on with the
  // current angles 1..500 (c.m. degrees) that the optical-model driver fills; the
  // second set's list holds the step only.
  std::vector<float> stepAndAngles = std::vector<float>(1, 0.0f);

  float& step() { return stepAndAngles[0]; }
  float step() const { return stepAndAngles[0]; }
  float& angle(int i) { return stepAndAngles[static_cast<std::size_t>(i)]; }
};

// The first set (entrance channel, or the only channel) and the second (exit channel).
struct WorkingSets {
  explicit WorkingSets(int angles) { first.stepAndAngles.assign(angles + 1u, 0.0f); }
  WorkingSet first, second;
};

struct ReactionEngine;

// Reads n channel records (two lines each) from the deck into entries 1..n of the
// channel table; n above 50 is cut to 50 in the caller's variable. A light projectile
// outside the particle table stops the run.
void readchn(ReactionEngine& eng, int& n);
// Copies entry ich of the channel table into the second working set (kind 2) or the
// first (any other kind). An empty table or an ich outside 1..count stops the run.
void loadcn(ReactionEngine& eng, int kind, int ich);
// Fill the first working set from the given values, derived as readchn derives a
// record; they differ only in the stop text of a light projectile outside the table.
void projtarg(ReactionEngine& eng, int nopt, int irad, int irel, int ires9, int NLM, int ispo,
              int NRA, int iza1, int iza2, float step);
void chankin(ReactionEngine& eng, int nopt, int irad, int irel, int ires9, int NLM, int ispo,
             int NRA, int iza1, int iza2, float step);

}  // namespace reaction
