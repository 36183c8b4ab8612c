#pragma once

// Built-in optical potentials: fills the potential block of the channel being set up
// from the set that its `nopt` names (2503, 4189, 6101).

namespace reaction {

struct ReactionEngine;

// Clears the block, then applies the set of the channel's `nopt` (stored by BINDEN);
// any other number leaves the block zero.
void OPTSET(ReactionEngine& eng, float E);
void OPT2503(ReactionEngine& eng);
void OPT4189(ReactionEngine& eng);
// Carbon-12 and oxygen-16 only (Z and A of the channel quantities); overrides come from
// the last data set of an active fit. Any other target ends the run.
void OPT6101(ReactionEngine& eng, float E);
// Ends the run for 6101 on a target other than carbon-12 and oxygen-16: the line
// " izt= <Z>   iat= <A>", then a fatal stop.
[[noreturn]] void Stop6101Target(int Z, int A);

}  // namespace reaction
