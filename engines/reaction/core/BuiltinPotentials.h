#pragma once

// Built-in optical potentials: fill the potential block of the channel being set up from
// the set its `nopt` names (2503, 4189, 6101, 6107). Which sets a build has, the form of
// 6101 and the targets it takes are the profile's potential rules. The defaults of 6101
// and 6107 give way, word by word, to the values of a potential set an active fit has
// changed: dwba-engine takes them from the fit's last data set, the later builds from
// their parameter-change records.

#include <array>

#include "engines/reaction/core/Resonance.h"

namespace reaction {

struct ReactionEngine;
struct ReactionProfile;

// o(1..1000) of the override words (entry 0 unused); 0 keeps the default.
using OverrideVector = std::array<float, ParameterChanges::kValues + 1>;
// Row `last` of the parameter changes when the fit mode is not 0 and that record was
// applied, else all 0.
OverrideVector Overrides(const ParameterChanges& changes);
// The last data set the fit wrote (code 4 of the objective) when the fit switch `ifit`
// is not 0 and that set is present, else all 0.
OverrideVector Overrides(const FitState& fit, int ifit);

// Clears the 26 words, then fills the set of the channel's `nopt` (stored by BINDEN) at
// the energy E (MeV). A number outside the profile's known sets leaves the block at 0; a
// known 6107 that the build does not have says so once per channel: "Warning: potential
// 6107 is not built in; zero potential". This form takes the overrides of dwba-engine.
void OPTSET(ReactionEngine& eng, float E);
// The same with the overrides of the parameter changes (the later builds).
void OPTSET(ReactionEngine& eng, const ParameterChanges& changes, float E);
void OPT2503(ReactionEngine& eng);
void OPT4189(ReactionEngine& eng);
// Real volume, spin-orbit and imaginary surface terms; on oxygen-16 (target charge and
// mass number of the channel) awd = 1.34E-5 + 0.41216 E (overrides 11 and 12). Other
// targets keep the table, except where the profile's rules take 6101 for carbon-12 and
// oxygen-16 only: then any other target ends the run (Stop6101Target).
// optical-engine's form (the profile's rules): Vv 112.77, Vsor 1.22, Wd 4.153; on
// oxygen-16 Vv = 126.32 - 8.246 E, Wd = 3.82 + 0.1607 E, awd = 0.4 E (overrides 1 and
// 11, 7 and 17, 9 and 19).
void OPT6101(ReactionEngine& eng, const OverrideVector& o, float E);
// The same words with their own depths, for any target and energy.
void OPT6107(ReactionEngine& eng, const OverrideVector& o);
// Ends the run for 6101 on a target other than carbon-12 and oxygen-16: the line
// " izt= <Z>   iat= <A>", then a fatal stop.
[[noreturn]] void Stop6101Target(int Z, int A);

// Makes OPTSET with the engine's own parameter changes the optical potentials of a
// later build's profile.
void AddLaterPotentials(ReactionProfile& profile);

}  // namespace reaction
