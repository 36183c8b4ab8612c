#pragma once

// Reading the DWBA section of the deck into the run's DWBA input (core/DwbaInput.h).

namespace reaction {

struct ReactionEngine;

// Reads the DWBA section from unit 5 into eng.dwba: control record, transfer lists,
// parameters, level records and the particle-hole states, each turned into its radial
// function by SPWAVE. Channels 1 and 2 must exist.
void READDW(ReactionEngine& eng);

}  // namespace reaction
