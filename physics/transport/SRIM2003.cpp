/*
 * Produces the stopping table of one ion and target element by driving SRIM's module through files
 * in the module's folder. CreateSRIM2003Stopping is the full chain: it writes the input, runs the
 * module, corrects the number format and moves the table to the data folder. Input and output lie
 * at fixed places in a shared folder, so the single steps rely on the mutex that the chain holds.
 * Each step shows its own message when it fails and returns false, which ends the chain.
 */
#include "physics/transport/SRIM2003.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/OutsidePrograms.h"
#include "physics/transport/StoppingFiles.h"
#include "physics/transport/StoppingMutexes.h"
#include "platform/AtomicFile.h"

namespace {

constexpr const char* kProblemTitle = "Problem running SRIM module";

// SR.IN carries the same file name without a folder; the module runs in its own folder, so its
// output is looked for there.
std::string ModuleOutputName(int Z1, double M1, int Z2) {
  return Path->SRIM2003ModulePath() + SRIM2003StoppingFileName(Z1, M1, Z2);
}

std::string Quoted(const std::string& S) { return "\"" + S + "\""; }

// Binary mode keeps the line ends as they are, so a repaired file differs only in its separators.
// An empty file counts as read and gives an empty text.
bool ReadWholeFile(const std::string& FileName, std::string& Text) {
  std::ifstream f(FileName, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  Text = s.str();
  return !f.bad();
}

}  // namespace

// The text is built completely in memory and written in one go. The target is described as a solid
// of one element with stoichiometry 1; density, name and mass come from ListOfElements.
bool CreateSRIM2003InputFile(int Z1, double M1, int Z2) {
  const std::string fileName = Path->SRIM2003ModulePath() + "SR.IN";
  const std::string gap = "   ";
  std::string text;
  const auto add = [&text](const std::string& Line) { (text += Line) += kCRLF; };
  add("---Stopping/Range Input Data (Number-format: Period = Decimal Point)");
  add("---Output File Name");
  add(Quoted(SRIM2003StoppingFileName(Z1, M1, Z2)));
  add("---Ion(Z), Ion Mass(u)");
  add(std::to_string(Z1) + gap + FormatReal23(M1));
  add("---Target Data: (Solid=0,Gas=1), Density(g/cm3), Compound Corr.");
  add("0" + gap + FormatReal23(ListOfElements->ElementRho(Z2)) + gap + "1");
  add("---Number of Target Elements");
  add("1");
  add("---Target Elements: (Z), Target name, Stoich, Target Mass(u)");
  add(std::to_string(Z2) + gap + Quoted(ListOfElements->ElementName(Z2)) + gap + "1" + gap +
      FormatReal23(ListOfElements->ElementM(Z2)));
  add("---Output Stopping Units (1-8)");
  add("7");
  add("---Ion Energy : E-Min(keV), E-Max(keV)");
  add("0    0");  // the energies follow as a list
  // The list starts at 1 keV and grows by 1.3 % per line; for Z1 up to 2 it ends at 50000 keV at
  // the latest.
  for (double E : StoppingEnergyGrid(1, Z1)) add(FormatReal23(E));
  add("0");

  return WriteGeneratedFile(fileName, text, "Unable to create SRIM Module input file",
                            "The file or the directory are are not writable for the current user.",
                            false);
}

bool RunSRIM2003Module() {
  // The module gets no arguments: what to compute stands in SR.IN alone, so the working folder
  // must be the one that holds this file.
  const TOutsideRunResult run =
      RunOutsideProgram(Path->SRIM2003ModuleName(), {}, Path->SRIM2003ModulePath());
  switch (run.Status) {
    case TOutsideRun::NotStarted:
      ReaderMessages().ShowError(
          "Unable to run SRIM module",
          ConcatWords("Error code:", std::to_string(run.ErrorCode), ".") + std::string(kCRLF) +
              "Please make sure that" + std::string(kCRLF) +
              "1. SRIM 2003 or later is installed on your computer." + std::string(kCRLF) +
              ConcatWords("2. The SRIM directory is correctly registered in",
                          "Options > Preferences : Directories", "."));
      return false;
    case TOutsideRun::TimedOut:
      ShowOutsideProgramTimeout(kProblemTitle, "The SRIM module", run.TimeoutSeconds);
      return false;
    case TOutsideRun::Ended:
      break;
  }
  // Exit code 0 does not prove that a table was written; CreateSRIM2003Stopping checks for the
  // file afterwards.
  if (run.ExitCode != 0) {
    ReaderMessages().ShowError(
        kProblemTitle,
        "A problem occurred while running the SRIM module" + std::string(kCRLF) +
            ConcatWords("SRIM module exit code:", std::to_string(run.ExitCode), "."));
    return false;
  }
  return true;
}

bool RepairSRIM2003File(int Z1, double M1, int Z2) {
  const std::string separator = UserDecimalSeparator();
  // With a point as separator the file is not even opened, so a missing output goes unnoticed
  // here.
  if (separator == "." || separator.empty()) return true;
  const std::string fileName = ModuleOutputName(Z1, M1, Z2);
  std::string text;
  if (!ReadWholeFile(fileName, text)) {
    ReaderMessages().ShowReadFileError(fileName, "The file could not be opened.");
    return false;
  }
  // With a comma as separator, 1,25 becomes 1.25. Every occurrence in the file is replaced, header
  // lines included. The search resumes one character on, just behind the new point, also when the
  // separator was longer than one byte.
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, at + 1))
    text.replace(at, separator.size(), ".");
  if (!zorvik::platform::WriteFileAtomically(fileName, text)) {
    ReaderMessages().ShowWriteFileError(fileName);
    return false;
  }
  return true;
}

bool MoveSRIM2003File(int Z1, double M1, int Z2) {
  const std::string name = SRIM2003StoppingFileName(Z1, M1, Z2);
  const std::string source = ModuleOutputName(Z1, M1, Z2);
  // Cleared first, so that the number shown cannot stem from an earlier, unrelated call.
  errno = 0;
  if (!CopyFile(source, Path->StopDataPath + name)) {
    // Saved at once, because building the message may change errno.
    const int err = errno;
    ReaderMessages().ShowError(
        "Unable to create the SRIM stopping power data file",
        ConcatWords("Error code:", std::to_string(err), ".") + std::string(kCRLF) +
            ConcatWords("Unable to write to file", name, ".") + std::string(kCRLF) +
            "The directory does not exist or the privileges are insufficient or the disk is "
            "full.");
    return false;
  }
  // The source goes only after a successful copy. If it cannot be removed, the next run for this
  // pair tries again before it starts the module.
  std::remove(source.c_str());
  return true;
}

bool CreateSRIM2003Stopping(int Z1, double M1, int Z2) {
  // The lock covers the whole chain: a second instance writing SR.IN between these steps would
  // make the module compute the wrong pair.
  TStoppingMutexLock lock(TStoppingMutex::SRIM);
  if (!lock.Obtained()) return false;
  // Another instance may have stored the table while this one waited.
  if (TableFileExists(Path->StopDataPath + SRIM2003StoppingFileName(Z1, M1, Z2))) return true;

  if (!CreateSRIM2003InputFile(Z1, M1, Z2)) return false;
  // An output left by an earlier failed run must not pass for this run's.
  const std::string output = ModuleOutputName(Z1, M1, Z2);
  std::remove(output.c_str());
  if (!RunSRIM2003Module()) return false;
  if (!TableFileExists(output)) {
    ReaderMessages().ShowError("Unable to find SRIM output file",
                               ConcatWords("Unable to find the file", output, ".") +
                                   std::string(kCRLF) + "The SRIM module did not write it.");
    return false;
  }
  // The repair comes before the move, so the data folder never receives a table with the user's
  // separator. If the repair fails, the output stays in the module's folder.
  return RepairSRIM2003File(Z1, M1, Z2) && MoveSRIM2003File(Z1, M1, Z2);
}
