#pragma once
// Registers the generators of stopping tables as the creators that the
// stopping readers call when a table file is missing (SetStoppingFileCreators,
// physics/nuclear/Stopping.h), each making the table for the table mass of
// the projectile (StoppingTableMass). Start-up calls the initialisation after the
// stopping lists exist; the finalisation removes the creators again.

void StoppingGeneratorsInitialization();
void StoppingGeneratorsFinalization();
