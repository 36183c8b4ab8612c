#pragma once
// Start of the Mott cross-section calculator Pernalto, installed in
// Path->PernaltoPath. It runs on as a program of its own, in the user's
// cross-section folder (Path->CrSecDataPath + "User"), where the R33 files
// it writes belong.

// The program file in Path->PernaltoPath.
inline constexpr char PernaltoExeName[] = "pernalto";

// Whether Path->PernaltoPath + PernaltoExeName exists.
bool PernaltoInstalled();
// Starts Pernalto and returns at once; false (after the box "Unable to run
// Pernalto") when it cannot be started.
bool RunPernalto();
// The command "&Mott cross-sections": starts Pernalto when it is installed,
// else shows "Pernalto is not installed". True when it was started.
bool MottCrossSections();
