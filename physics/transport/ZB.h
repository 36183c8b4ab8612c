#pragma once
// Ziegler-Biersack stopping tables (electronic stopping model 1): the first
// time a projectile / target-element pair is needed, its electronic and
// nuclear stopping are tabulated into Path->StopDataPath +
// ZBStoppingFileName(Z1, M1, Z2), which every later run and every instance of
// the program reads. Energies in keV, stopping in keV per 1e15 atoms/cm^2.

// Writes the table of the pair: the energy grid of StoppingEnergyGrid from
// GeneratedTableFirstEnergy(), three columns E, Stopping_ZB and
// Stopping_Nuclear. False after an error box, and then no table is written
// (also when the coefficients SCOEF.95A/B cannot be read).
bool CreateZBStoppingFile(int Z1, double M1, int Z2);
// CreateZBStoppingFile under the ZB mutex (at most StoppingMutexTimeout of
// waiting; false without a message when it is not obtained). A table that
// another instance wrote while this one waited is kept.
bool CreateZBStopping(int Z1, double M1, int Z2);
