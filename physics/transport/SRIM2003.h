#pragma once
// Stopping tables computed by SRIM's stopping module (electronic stopping
// model 4). The module reads "SR.IN" in its own folder and writes the table
// named there beside it: four header lines, then energy (keV), electronic and
// nuclear stopping (eV per 1e15 atoms/cm^2) per line, in the user's number
// format. The chain runs under the SRIM mutex, because every instance of the
// program shares the module's exchange files.
//
// The table file names (SRIM2003StoppingFileName) live with the readers in
// physics/nuclear/Stopping.h.

// Writes Path->SRIM2003ModulePath() + "SR.IN" for the pair; the target data
// are those of element Z2 in ListOfElements.
bool CreateSRIM2003InputFile(int Z1, double M1, int Z2);
// Runs the module in its folder and waits for it (at most the outside-program
// time-out); true when it ended with exit code 0.
bool RunSRIM2003Module();
// Makes the decimal separator of the module's output a point when the user's
// separator is another character.
bool RepairSRIM2003File(int Z1, double M1, int Z2);
// Copies the module's output into Path->StopDataPath and removes it from the
// module's folder.
bool MoveSRIM2003File(int Z1, double M1, int Z2);
// The chain under the SRIM mutex: input file, run, a fresh output file,
// repair, move. A table that another instance stored meanwhile is kept.
bool CreateSRIM2003Stopping(int Z1, double M1, int Z2);
