#pragma once
// The outside calculator of evaluated cross-sections, installed as "QM.exe"
// in Path->MorvantisPath: the reactions it offers ("QM.lst" in the
// cross-section data folder), the version of its data ("QMVersion.dat"),
// its command line, one run for one reaction and angle, and the move of the
// R33 file it writes (Path->ProgramPath + "CrSec/" + output name + ".r33")
// into Path->CrSecDataPath + "Morvantis/".
//
// The calculator is a Windows program: it is started directly with an
// argument vector, or through the outside-program launcher setting, and
// ended after the outside-program time-out (physics/transport/OutsidePrograms).

#include <stdexcept>
#include <string>

#include "physics/nuclear/CrossSec.h"

inline constexpr char MorvantisExeName[] = "QM.exe";
inline constexpr char MorvantisListFileName[] = "QM.lst";
inline constexpr char MorvantisVersionFileName[] = "QMVersion.dat";

// Version of the calculator's data; 0 when "QMVersion.dat" cannot be read.
extern double MorvantisVersionNr;
// One data set without points per reaction of "QM.lst"; null outside
// MorvantisInitialization .. MorvantisFinalization.
extern TListOfCrSecs* ListOfMorvantisCrSecs;

// Reads the version, then the list (Path, MessageDlgX and ListOfElements
// must exist). Later changes of the two files take effect at the next start.
void MorvantisInitialization();
void MorvantisFinalization();

// A calculator run that failed after its box was shown; the command that
// runs the calculator ends on it without a second box.
class EMorvantisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether Path->MorvantisPath + "QM.exe" exists.
bool MorvantisInstalled();
// The first number of "QMVersion.dat"; 0 when it cannot be read.
double GetMorvantisVersionNr();
// Fills ListOfMorvantisCrSecs from "QM.lst": two caption lines, then per
// line ZAA ZA ZB ZBB (integers), MAA MA MB MBB Q (reals; MAA negative for the
// natural element, Q in keV) and the level n. The masses become the table's
// (mean mass of the element for natural composition); reading ends at the
// first line that cannot be read, keeping the reactions before it. A missing
// file is reported only when the calculator is installed.
void ReadListOfMorvantisCrSecs();

// The calculator's reaction text: element, "-", mass number or "nat", a
// blank, one letter each for the incident particle and the ejectile (p, d,
// a) and the level for Q other than 0, e.g. "O-16 pp", "C-12 dp1".
std::string MorvantisReactionStr(const TCrSecData& CrSecData);
// Output name without extension, e.g. "QM_16O_1H_1H_16O_165.0": the level
// follows the ejectile for nuclear reactions (NRA); Theta in rad, written
// in degrees with one decimal and ".".
std::string MorvantisOutFileName(const TCrSecData& CrSecData, double Theta);
// Command-line parameters: the angle in degrees with two decimals and ".",
// the reaction text and the output name, separated by blanks.
std::string MorvantisParameterStr(const TCrSecData& CrSecData, double Theta);

// One run in Path->MorvantisPath with the parameters (split at blanks into
// arguments), waited for at most the outside-program time-out. True for exit
// code 0. A program that cannot start shows its box and gives false. A
// non-zero exit code, or a run ended after the time-out, shows its box and
// throws EMorvantisError.
bool RunMorvantis(const std::string& Parameters);
// Copies the output of a run into the data folder (replacing an older file
// of the name) and removes it after a successful copy; false when the copy
// failed, the output then staying where the calculator wrote it.
bool MoveMorvantisOutFile(const TCrSecData& CrSecData, double Theta);
