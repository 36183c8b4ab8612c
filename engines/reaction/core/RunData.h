#pragma once

// Shared run data of a reaction-engine run: control words, energy and angle grids,
// reactions, level selections, physical constants, the log-factorial table and the
// ground-state table. 1-based tables: entry 0 is unused.

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/DwbaInput.h"
#include "engines/reaction/core/Masses.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/Potential.h"
#include "engines/reaction/core/ReactionProfile.h"
#include "engines/reaction/core/Resonance.h"
#include "engines/reaction/runtime/RunTime.h"

namespace reaction {

struct PhysicalConstants {
  double hbarc = 0;  // MeV fm
  double amu = 0;    // MeV
  double e2 = 0;     // MeV fm
};

struct ReactionRecord {
  int field[8] = {};  // 1-based: projectile, target, ejectile, residual ZA, frame, 6, 7
  float spin = 0;     // signed doubled spin field
  float ex = 0;       // excitation energy (MeV)
  float angle = 0;    // degrees, c.m. after conversion
  std::string projectileCode = "    ";
  std::string ejectileCode = "    ";
  int targetA = 0;
  std::string targetSymbol = "    ";
  int residualA = 0;
  std::string residualSymbol = "    ";
  int twoJ = 0;

  int& Projectile() { return field[1]; }
  int& Target() { return field[2]; }
  int& Ejectile() { return field[3]; }
  int& Residual() { return field[4]; }
  int& Frame() { return field[5]; }
};

struct LevelSelection {
  int ejectile = 0;
  int residual = 0;
  std::string parity = "    ";
  int twoJ = 0;
  float ex = 0;
  // Smooth background B1 (1 + B2 E + B3 E^2)(1 + B4 theta + B5 theta^2) of the later
  // builds: B1..B5 at 1..5, and the flag 1 when any of them is not 0.
  static constexpr int kBackground = 5;
  std::array<float, kBackground + 1> background = {};
  int backgroundFlag = 0;
};

struct RunData {
  std::vector<std::string> title = std::vector<std::string>(10, std::string(8, ' '));
  int control1[16] = {};  // 1-based
  int control2[9] = {};
  int control3[12] = {};
  int idwba = 0, nchan = 0, nener = 0, nangl = 0, nlev = 0, iprnt = 0, ifit = 0, nreac = 0,
      nsel = 0, nlmres = 0;
  std::vector<float> E;  // 1..limit
  float emaxAbs = 0;
  std::vector<float> angles;  // 1..limit
  float commandAngle = 0;
  std::vector<ReactionRecord> reactions;               // 1..limit
  std::vector<std::vector<float>> energiesByReaction;  // [reaction][energy], 1-based
  std::vector<int> elastic, inelastic, reaction;       // reaction numbers in order
  std::vector<LevelSelection> selections;              // 1..limit
  std::string deckName;                                // base name + ".inp"
  std::string baseName;                                // stays empty in this engine
  int baseLength = 0;
  int objectiveCalls = 0;
};

// Everything one run works on.
struct ReactionEngine {
  ReactionEngine(engine::RunTime& runTime, ReactionProfile prof);
  engine::RunTime& rt;
  ReactionProfile profile;
  RunData run;
  PhysicalConstants constants;
  LogFactorials faclog;
  GroundStates groundStates;
  ChannelTable channels;
  WorkingSets sets;
  ChannelQuantities channel;     // of the channel being set up
  PotentialBlock potential;      // of the channel being set up
  EnergyDependentSet energySet;  // for the whole run
  FitState fit;
  LevelTables levels;
  ResonanceState resonance;
  DwbaInput dwba;
  // Channels (potential number, projectile and target ZA) already told that their
  // potential is not built in.
  std::set<std::array<int, 3>> potentialWarnings;
};

}  // namespace reaction
