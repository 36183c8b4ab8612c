#pragma once
// Stopping tables computed by DPASS (electronic stopping model 7). With
// "-batch" DPASS reads "DPASS.job" in its folder and writes "DPASS.out"
// there: 13 header lines, then the energy per mass unit (MeV/u) and the
// electronic stopping (1e-15 eV cm^2) as the first two numbers of each line.
// The chain runs under the DPASS mutex, because every instance of the program
// shares the exchange files.
//
// The table file names (DPASSStoppingFileName) live with the readers in
// physics/nuclear/Stopping.h.

#include <string>

// Writes Path->DPASSPath + "DPASS.job" for the pair: 1 keV to 400 MeV (Z1 > 2)
// or 50 MeV (Z1 <= 2) of total energy, as MeV/u with "." as decimal point,
// 1000 points on a log scale.
bool CreateDPASSJobFile(int Z1, double M1, int Z2);
// Runs DPASS with "-batch" in its folder and waits for it (at most the
// outside-program time-out); true when it ended with exit code 0.
bool RunDPASS();
// Converts DPASS.out into the program's table Path->DPASSPath +
// DPASSStoppingFileName: ten header lines, then energy (keV), electronic and
// nuclear stopping (keV per 1e15 atoms/cm^2) per line.
bool ConvertDPASSFile(int Z1, double M1, int Z2);
// Moves the table into Path->StopDataPath.
bool MoveDPASSFile(int Z1, double M1, int Z2);
// The chain under the DPASS mutex: job file, run, conversion, removal of
// DPASS.out, move. A table that another instance stored meanwhile is kept.
bool CreateDPASSStopping(int Z1, double M1, int Z2);
