#pragma once

// Built-in optical potentials of the later builds: fills the potential block of the
// channel being set up from the set its `nopt` names (2503, 4189, 6101, 6107; 6101 alone,
// or no 6107, where the profile's potential rules say so). The defaults of 6101 and 6107 give way,
// word by word, to the values of a potential set that an active fit has changed.

#include <array>

#include "engines/reaction/core/Resonance.h"

namespace reaction {
struct ReactionEngine;
struct ReactionProfile;
}  // namespace reaction

namespace reaction::later {

// Parameter-change records of the objective (held in the fit state).
using reaction::ParameterChanges;

// o(1..1000): row `last` of the table when the fit mode is not 0 and that record was
// applied, else all 0 (entry 0 unused).
using OverrideVector = std::array<float, ParameterChanges::kValues + 1>;
OverrideVector Overrides(const ParameterChanges& changes);

// Clears the 26 words, then fills the set of the channel's `nopt` (stored by BINDEN)
// at the energy E (MeV); any other number leaves the block at 0. A build without 6107
// says so once per channel: "Warning: potential 6107 is not built in; zero potential".
void OPTSET(ReactionEngine& eng, const ParameterChanges& changes, float E);
// Real volume, spin-orbit and imaginary surface terms; on oxygen-16 (target charge and
// mass number of the channel) awd = 1.34E-5 + 0.41216 E. Other targets keep the table,
// except where the profile's potential rules take 6101 for carbon-12 and oxygen-16 only:
// then any other target ends the run with the line " izt= <Z>   iat= <A>" (a fatal stop).
// optical-engine's form (the profile's potential rules): Vv 112.77, Vsor 1.22, Wd 4.153;
// on oxygen-16 Vv = 126.32 - 8.246 E, Wd = 3.82 + 0.1607 E, awd = 0.4 E (overrides 1 and
// 11, 7 and 17, 9 and 19).
void OPT6101(ReactionEngine& eng, const ParameterChanges& changes, float E);
// The same words with their own depths, for any target and energy.
void OPT6107(ReactionEngine& eng, const ParameterChanges& changes, float E);

// Makes these potentials, with the fit's parameter changes of the engine, the optical
// potentials of a later build's profile.
void AddLaterPotentials(ReactionProfile& profile);

}  // namespace reaction::later
