#include "engines/reaction/core/Channels.h"

#include <cmath>

#include "engines/reaction/core/NumericUtils.h"

namespace reaction {

namespace {
constexpr LightParticle kParticles[] = {
    {"n   ", "neutron ", 1, 0.5f},    {"p   ", "proton  ", 1001, 0.5f},
    {"d   ", "deuteron", 1002, 1.0f}, {"t   ", "triton  ", 1003, 0.5f},
    {"h   ", "he-3    ", 2003, 0.5f}, {"a   ", "alpha   ", 2004, 0.0f},
    {"g   ", "gammaray", 0, 0.0f}};
}  // namespace

std::span<const LightParticle> ParticleTable() { return kParticles; }

const LightParticle* FindParticle(int za) {
  for (const auto& p : ParticleTable())
    if (p.za == za) return &p;
  return nullptr;
}

bool DeriveChannel(ChannelEntry& e, GroundStates& gs, engine::RunTime& rt) {
  e.targetZ = e.targetZA / 1000;
  e.targetA = e.targetZA - 1000 * e.targetZ;
  e.projectileZ = e.projectileZA / 1000;
  e.projectileA = e.projectileZA - 1000 * e.projectileZ;
  e.targetSymbol = ELSYMB(e.targetZ);

  float spin = 0;
  if (e.projectileZ <= 2 && e.projectileA <= 4) {
    const LightParticle* p = FindParticle(e.projectileZA);
    if (!p) return false;
    e.projectileSymbol = p->code;
    spin = p->spin;
  } else {
    e.projectileSymbol = ELSYMB(e.projectileZ);
    float za = static_cast<float>(e.projectileZA);
    GSDATA(gs, rt, za);
    spin = gs.GSSPIN;
  }

  e.projectileMass = AMASSU(e.projectileZ, e.projectileA - e.projectileZ);
  e.targetMass = AMASSU(e.targetZ, e.targetA - e.targetZ);
  e.massFraction = e.targetMass / (e.projectileMass + e.targetMass);
  e.targetCubeRoot = std::pow(e.targetMass, 1.0f / 3.0f);
  e.projectileCubeRoot = std::pow(e.projectileMass, 1.0f / 3.0f);

  float za = static_cast<float>(e.targetZA);
  GSDATA(gs, rt, za);
  const float J = gs.GSSPIN;
  e.targetParity = gs.GSPARI < 0 ? "-   " : "+   ";
  e.twoS = static_cast<int>(2 * spin);
  e.twoJ = static_cast<int>(2 * J);
  return true;
}

}  // namespace reaction
