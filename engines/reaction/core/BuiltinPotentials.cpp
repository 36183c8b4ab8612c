#include "engines/reaction/core/BuiltinPotentials.h"

#include <vector>

#include "engines/reaction/core/RunData.h"

namespace reaction {

void OPTSET(ReactionEngine& eng, float E) {
  eng.potential = PotentialBlock();
  // The set of the channel being set up, whose options BINDEN has stored: the exit channel
  // of a direct reaction takes its own set, not the entrance channel's.
  switch (eng.channel.nopt) {
    case 2503:
      OPT2503(eng);
      break;
    case 4189:
      OPT4189(eng);
      break;
    case 6101:
      OPT6101(eng, E);
      break;
    default:
      break;
  }
}

void OPT2503(ReactionEngine& eng) {
  PotentialBlock& p = eng.potential;
  p.Vv = 51.3f;
  p.rvv = 1.325f;
  p.avv = 0.5f;
  p.Vsor = 9.65f;
  p.rsor = 1.325f;
  p.asor = 0.5f;
  p.rcou = 1.25f;
}

void OPT4189(ReactionEngine& eng) {
  PotentialBlock& p = eng.potential;
  p.Vv = 57.32f;
  p.rvv = 1.25f;
  p.avv = 0.425f;
  p.Wd = 7.7f;
  p.rwd = 1.207f;
  p.awd = 0.254f;
  p.rcou = 1.25f;
}

void OPT6101(ReactionEngine& eng, float E) {
  const FitState& fit = eng.fit;
  const bool active = eng.run.ifit != 0 && fit.lastSet > 0 && fit.lastSet <= FitState::kSets &&
                      fit.present[static_cast<std::size_t>(fit.lastSet)];
  static const std::vector<float> kNone(FitState::kSetValues + 1, 0.0f);
  const std::vector<float>& D = active ? fit.data[static_cast<std::size_t>(fit.lastSet)] : kNone;
  auto set = [&](float& word, float value, int element) {
    word = value;
    if (active && D[static_cast<std::size_t>(element)] != 0.0f)
      word = D[static_cast<std::size_t>(element)];
  };
  PotentialBlock& p = eng.potential;
  set(p.rcou, 1.3f, 10);
  set(p.Vv, 120.02f, 1);
  set(p.rvv, 0.9f, 2);
  set(p.avv, 0.9f, 3);
  set(p.Vsor, 2.03f, 4);
  set(p.rsor, 0.9f, 5);
  set(p.asor, 0.9f, 6);
  set(p.Wd, 4.024f, 7);
  set(p.rwd, 2.861f, 8);
  set(p.awd, 0.5f, 9);

  const int Z = static_cast<int>(eng.channel.Z2);
  const int A = static_cast<int>(eng.channel.A);
  if (Z == 6 && A == 12) return;
  if (Z == 8 && A == 16) {
    float s = 0;
    set(p.awd, 1.34E-05f, 11);
    set(s, 0.41216f, 12);
    p.awd = E * s + p.awd;
    return;
  }
  Stop6101Target(Z, A);
}

void Stop6101Target(int Z, int A) {
  throw engine::EngineStop({engine::ListWrite({"izt=", Z, "  iat=", A})});
}

}  // namespace reaction
