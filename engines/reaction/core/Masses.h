#pragma once

// Nuclear masses and ground states: the built-in mass-excess table with a mass
// formula as fallback, atomic masses, separation energies, Q values, pairing gaps,
// the deformation flag, and ground-state spins and parities from "tape1300.txt".
// Nuclei are (Z, N) pairs or ZA = 1000 Z + A codes; values in MeV, single precision.

#include <vector>

#include "engines/reaction/runtime/RunTime.h"

namespace reaction {

// Mass excess from the table; Flag 0 found, -1 not tabulated (result 0).
float MASSEX(int& Flag, int Z, int N);
// Mass excess from the semi-empirical mass formula.
void MASFOR(int N, int Z, float& DM);
// Mass excess of (Z, A - Z): table first, formula when not tabulated.
float MASSZA(int Z, int A);
// Atomic mass in u; a nucleus missing from the table gets its mass number.
float AMASSU(int Z, int N);
// Separation energy of the fragment (Zf, Nf) from (Z, N); a missing mass counts as 0.
float SEPEN(int Zf, int Nf, int Z, int N);
// Q value of 1 + 2 -> 3 + residual; 0 when a mass is missing.
float QVALUE(int Z1, int N1, int Z2, int N2, int Z3, int N3);
// Q value of 1 + 2 -> K times 3 + residual; 0 when a mass is missing.
float QVALN(int Z1, int N1, int Z2, int N2, int K, int Z3, int N3);
// Proton and neutron odd-even mass differences and their combination.
void PAIRGP(int Z, int N, float& DP, float& DN, float& DELTA);
// 1 for a nucleus counted as deformed, else 0.
float DEFORM(float ZA);

// Ground-state table read from the ground-state file at the first lookup, and the
// results of the last GSDATA call.
struct GroundStates {
  int unit = 13;        // unit the main program connects to the file
  int capacity = 3850;  // records the table holds
  int stopCode = 7776;  // stop code of a nucleus missing from the table
  int count = 0;        // records read
  int loaded = 0;       // 12345 once read
  std::vector<int> za;  // ascending ZA codes
  std::vector<float> value;
  std::vector<float> code;  // spin-and-parity codes
  float GSSPIN = 0;
  float GSPARI = 0;
  int GSSRCE = 0;
  int GSFMAS = 0;
};

// Mass value (MeV) of ZA; sets GSSPIN, GSPARI, GSSRCE. A negative ZA is made
// positive and a nucleus missing from the table then gets the formula value instead
// of stopping the run.
float GSDATA(GroundStates& gs, engine::RunTime& rt, float& ZA);
// The file's mass value of ZA, its spin and parity into the arguments.
float GSTATE(GroundStates& gs, engine::RunTime& rt, float& ZA, float& Spin, float& Parity);

}  // namespace reaction
