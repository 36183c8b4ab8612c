/*
 * Connects the program with the external calculator Morvantis: it loads the list of reactions on
 * offer, builds the command parameters, runs the calculator and moves its result into the data
 * folder. Initialization creates the reaction list before filling it, since the reading routine
 * does nothing without one. The output file name is formed in one place and used both in the
 * parameters and when the result is fetched, so both steps need the same data set and angle.
 */
#include "formats/Morvantis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

#include "core/Constants.h"
#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/OutsidePrograms.h"

double MorvantisVersionNr = 0;
// Owned here: created by MorvantisInitialization, deleted by MorvantisFinalization, and null
// outside that span.
TListOfCrSecs* ListOfMorvantisCrSecs = nullptr;

namespace {

constexpr char kTitle[] = "Unable to run Morvantis";

// Value in fixed notation with Decimals decimals and "." whatever the locale,
// rounded once (halves away from zero) to at most Precision significant
// digits.
std::string FixedPoint(double Value, int Precision, int Decimals) {
  const double magnitude = std::fabs(Value);
  // Below 1 there are no integer digits to count, and the logarithm of 0 is avoided.
  const int integerDigits =
      magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
  // For 165.04 with precision 4 and one decimal, three integer digits leave one decimal, giving
  // "165.0".
  const int digits = std::clamp(Precision - integerDigits, 0, Decimals);
  const double scale = std::pow(10.0, digits);
  // Adding 0.0 turns a negative zero into a plain one, so -0.04 at one decimal prints as "0.0" and
  // not "-0.0".
  const double rounded = std::round(Value * scale) / scale + 0.0;
  // Large enough for the longest double in fixed notation, 309 integer digits, with sign, point
  // and the few decimals used here.
  char buf[400];
  const auto end =
      std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, Decimals);
  return std::string(buf, end.ptr);
}

// "p", "d" or "a" for protons, deuterons and alphas; "" for anything else.
std::string ParticleLetter(int Z, double M) {
  // Masses in u are not whole numbers: 4.0026 rounds to 4, which with Z 2 gives "a".
  const double a = std::nearbyint(M);
  if (Z == 1 && a == 1) return "p";
  if (Z == 1 && a == 2) return "d";
  if (Z == 2 && a == 4) return "a";
  return {};
}

std::string ElementName(int Z) {
  return Trim(ListOfElements ? ListOfElements->ElementName(Z) : std::string("XX"));
}

std::string MassOrNat(const TCrSecData& S, double M) {
  return S.AllIsotopes ? std::string("nat") : IsotopeMass(M);
}

std::string OutputFile(const std::string& Folder, const TCrSecData& CrSecData, double Theta) {
  return Folder + MorvantisOutFileName(CrSecData, Theta) + ".r33";
}

// The words of Text between blanks and tabs.
std::vector<std::string> Words(const std::string& Text) {
  std::vector<std::string> words;
  TFreeFormatReader reader(Text);
  for (std::string word; reader.ReadWord(word);) words.push_back(word);
  return words;
}

// One reaction line of "QM.lst": four integers, five reals, one integer.
bool ParseReactionLine(const std::string& Line, TCrSecData& S, double& MAA) {
  const std::vector<std::string> words = Words(Line);
  if (words.size() < 10) return false;
  double v[10];
  for (int i = 0; i < 10; ++i)
    if (!TryStrToNumber(words[i], v[i])) return false;
  // The charges and the last column must be whole numbers; the bound of 1e6 keeps the casts below
  // within an int. S is not touched until the whole line has passed.
  for (int i : {0, 1, 2, 3, 9})
    if (v[i] != std::trunc(v[i]) || std::fabs(v[i]) > 1e6) return false;
  S.ZAA = static_cast<int>(v[0]);
  S.ZA = static_cast<int>(v[1]);
  S.ZB = static_cast<int>(v[2]);
  S.ZBB = static_cast<int>(v[3]);
  // Handed back apart from S because its sign carries information: the caller takes a negative
  // mass as a target of natural composition.
  MAA = v[4];
  S.MA = v[5];
  S.MB = v[6];
  S.MBB = v[7];
  S.Q = v[8];
  S.n = static_cast<int>(v[9]);
  return true;
}

}  // namespace

void MorvantisInitialization() {
  // Deleting null does nothing, so this works for the first call as well as for a repeated one.
  delete ListOfMorvantisCrSecs;
  ListOfMorvantisCrSecs = new TListOfCrSecs;
  MorvantisVersionNr = GetMorvantisVersionNr();
  ReadListOfMorvantisCrSecs();
}

void MorvantisFinalization() {
  delete ListOfMorvantisCrSecs;
  ListOfMorvantisCrSecs = nullptr;
  MorvantisVersionNr = 0;
}

bool MorvantisInstalled() {
  if (!Path) return false;
  // With the error code a failed lookup counts as not installed instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(Path->MorvantisPath + MorvantisExeName, ec);
}

double GetMorvantisVersionNr() {
  if (!Path) return 0;
  TFreeFormatReader file;
  double version = 0;
  if (!file.Open(Path->CrSecDataPath + MorvantisVersionFileName) || !file.ReadReal(version))
    return 0;
  return version;
}

void ReadListOfMorvantisCrSecs() {
  if (!ListOfMorvantisCrSecs || !Path) return;
  ListOfMorvantisCrSecs->Reset();
  const std::string fileName = Path->CrSecDataPath + MorvantisListFileName;
  TFreeFormatReader file;
  if (!file.Open(fileName)) {
    // A missing list is normal without the calculator, so it is reported only when the program is
    // there. The list stays empty either way.
    if (MorvantisInstalled() && MessageDlgX)
      MessageDlgX->ShowReadFileError(fileName, "The file could not be opened.");
    return;
  }
  std::string line;
  // The first two lines are skipped unread; reactions start on the third.
  file.ReadLine(line);
  file.ReadLine(line);
  TCrSecData scratch(0, false);
  while (file.ReadLine(line)) {
    if (Trim(line).empty()) continue;
    scratch.Reset();
    double maa = 0;
    // The first line that is not a reaction ends the list; the entries added before it stay.
    if (!ParseReactionLine(line, scratch, maa)) break;
    scratch.AllIsotopes = maa < 0;
    // The masses of the file serve only to pick the isotope: they are rounded to a mass number and
    // replaced by the table's masses. For natural composition the target and the residual nucleus
    // get the element's mass instead.
    if (ListOfElements) {
      const auto isotope = [](int Z, double M) {
        return ListOfElements->IsotopeM(Z, static_cast<int>(std::nearbyint(M)));
      };
      scratch.MAA =
          scratch.AllIsotopes ? ListOfElements->ElementM(scratch.ZAA) : isotope(scratch.ZAA, maa);
      scratch.MA = isotope(scratch.ZA, scratch.MA);
      scratch.MB = isotope(scratch.ZB, scratch.MB);
      scratch.MBB = scratch.AllIsotopes ? ListOfElements->ElementM(scratch.ZBB)
                                        : isotope(scratch.ZBB, scratch.MBB);
    }
    scratch.Typ = GetReactionTyp(scratch);
    ListOfMorvantisCrSecs->AddCrSec(scratch, false);
  }
}

// Natural carbon with an alpha in and out and Q 0 gives "C-nat aa"; with a proton out, a nonzero Q
// and n 0 it gives "C-nat ap0".
std::string MorvantisReactionStr(const TCrSecData& CrSecData) {
  const TCrSecData& S = CrSecData;
  std::string text = ElementName(S.ZAA) + "-" + MassOrNat(S, S.MAA) + " " +
                     ParticleLetter(S.ZA, S.MA) + ParticleLetter(S.ZB, S.MB);
  if (S.Q != 0) text += std::to_string(S.n);
  return text;
}

std::string MorvantisOutFileName(const TCrSecData& CrSecData, double Theta) {
  const TCrSecData& S = CrSecData;
  std::string name = "QM_" + MassOrNat(S, S.MAA) + ElementName(S.ZAA) + "_" +
                     IsotopeName(S.ZA, S.MA, true) + "_" + IsotopeName(S.ZB, S.MB, true);
  if (S.Typ == TCrSecKind::NRA) name += std::to_string(S.n);
  name += "_" + MassOrNat(S, S.MBB) + ElementName(S.ZBB) + "_";
  // An angle of 2.8798 rad ends the name with "165.0".
  return name + FixedPoint(Theta * kRadToDeg, 4, 1);
}

std::string MorvantisParameterStr(const TCrSecData& CrSecData, double Theta) {
  // The calculator reads its angle with "."; the user's separator would be
  // misread by it.
  return FixedPoint(Theta * kRadToDeg, 5, 2) + " " + MorvantisReactionStr(CrSecData) + " " +
         MorvantisOutFileName(CrSecData, Theta);
}

// True means exit code 0 and false that the program could not be started. A timeout or another
// exit code throws EMorvantisError after the message, so callers must handle both ways of failing.
// A reaction text such as "C-nat aa" reaches the program as two arguments.
bool RunMorvantis(const std::string& Parameters) {
  // The command interpreter split the parameters at blanks; so do we.
  const std::vector<std::string> args = Words(Parameters);
  const std::string folder = Path ? Path->MorvantisPath : std::string();
  const TOutsideRunResult run = RunOutsideProgram(folder + MorvantisExeName, args, folder);
  switch (run.Status) {
    case TOutsideRun::NotStarted:
      if (MessageDlgX)
        MessageDlgX->ShowError(
            kTitle, ConcatWords("Unable to start Morvantis. Error code:",
                                std::to_string(run.ErrorCode), ".") +
                        "\r\nPlease make sure that Morvantis is installed on your computer.");
      return false;
    case TOutsideRun::TimedOut:
      if (MessageDlgX)
        MessageDlgX->ShowError(kTitle, ConcatWords("The program Morvantis did not end within",
                                                   std::to_string(run.TimeoutSeconds), "seconds."));
      throw EMorvantisError("Morvantis did not end in time");
    case TOutsideRun::Ended:
      break;
  }
  if (run.ExitCode == 0) return true;
  if (MessageDlgX)
    MessageDlgX->ShowError(
        kTitle,
        ConcatWords("The program Morvantis was started but indicated a problem. ReturnValue:",
                    std::to_string(run.ExitCode), "."));
  throw EMorvantisError("Morvantis ended with exit code " + std::to_string(run.ExitCode));
}

bool MoveMorvantisOutFile(const TCrSecData& CrSecData, double Theta) {
  if (!Path) return false;
  const std::string source = OutputFile(Path->ProgramPath + "CrSec/", CrSecData, Theta);
  const std::string dest = OutputFile(Path->CrSecDataPath + "Morvantis/", CrSecData, Theta);
  // The computed file goes only once it is safe in the data folder.
  if (!CopyFile(source, dest)) return false;
  std::error_code ec;
  // A failed removal is ignored, because the copy is already in place and the move counts as done.
  std::filesystem::remove(source, ec);
  return true;
}
