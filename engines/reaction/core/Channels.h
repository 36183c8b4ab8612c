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

}  // namespace reaction
