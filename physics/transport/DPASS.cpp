/*
 * Makes the stopping table of one pair by running the outside program DPASS. CreateDPASSStopping
 * drives the steps in a fixed order: write the job file, run the program, convert its output, move
 * the table to the stopping data folder. The steps hand data on through files in the DPASS folder,
 * not through memory, and the first one that fails ends the sequence. The job and output files
 * have the same names for all pairs, which is why the whole sequence runs under a mutex.
 */
#include "physics/transport/DPASS.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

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

constexpr const char* kTableTitle = "Unable to create the DPASS stopping power data file";
constexpr const char* kTableProblem =
    "The directory does not exist or the privileges are insufficient or the disk is full.";
constexpr int kHeaderLines = 13;

// A function rather than a constant, because Path is a pointer that is filled only at run time.
std::string OutputName() { return Path->DPASSPath + "DPASS.out"; }

}  // namespace

bool CreateDPASSJobFile(int Z1, double M1, int Z2) {
  // Limits of the total projectile energy. The job file wants them per mass unit, hence the
  // divisions by M1 below: for M1 = 4 the range is 0.00025 to 12.5 MeV/u, which ConvertDPASSFile
  // turns back into 1 keV to 50000 keV.
  const double EMax = Z1 > 2 ? 400 : 50;  // MeV
  std::string text;
  const auto add = [&text](const std::string& Line) { (text += Line) += kCRLF; };
  add("[Main]");
  add("Projectile = " + std::to_string(Z1));
  add("Target     = " + std::to_string(Z2));
  add("");
  add("[Options]");
  add("Units      = 0");
  add("");
  add("[Spline]");
  add("Raw        = 0");
  add("Emin       = " + FloatToStrGeneral(0.001 / M1));
  add("Emax       = " + FloatToStrGeneral(EMax / M1));
  // As many points as one x-y table of TStopData can hold (MaxXY).
  add("Epts       = 1000");
  add("Log        = 1");
  add("");
  return WriteGeneratedFile(Path->DPASSPath + "DPASS.job", text, "Unable to create DPASS job file",
                            "The file or the directory are not writable for the current user.",
                            false);
}

bool RunDPASS() {
  const TOutsideRunResult run =
      RunOutsideProgram(Path->DPASSPath + "DPASS.exe", {"-batch"}, Path->DPASSPath);
  switch (run.Status) {
    case TOutsideRun::NotStarted:
      ReaderMessages().ShowError("Unable to run DPASS",
                                 ConcatWords("Error code:", std::to_string(run.ErrorCode), "."));
      return false;
    case TOutsideRun::TimedOut:
      ShowOutsideProgramTimeout("Problem running DPASS", "DPASS", run.TimeoutSeconds);
      return false;
    case TOutsideRun::Ended:
      break;
  }
  // A run that ended with a nonzero code counts as failed even if it left an output file, so that
  // file is not converted.
  if (run.ExitCode != 0) {
    ReaderMessages().ShowError(
        "Problem running DPASS",
        "A problem occured while running DPASS" + std::string(kCRLF) +
            ConcatWords("DPASS exit code:", std::to_string(run.ExitCode), "."));
    return false;
  }
  return true;
}

bool ConvertDPASSFile(int Z1, double M1, int Z2) {
  const std::string outName = OutputName();
  TFreeFormatReader f;
  if (!f.Open(outName)) {
    ReaderMessages().ShowError("Unable to find DPASS output file",
                               ConcatWords("Unable to find the file", outName, ".") +
                                   std::string(kCRLF) + "The file or the directory do not exist.");
    return false;
  }
  // Reports the damaged output and returns false, so that a caller can leave with its result
  // directly.
  const auto corrupt = [&outName] {
    ReaderMessages().ShowReadFileError(outName, "The file is corrupt.");
    return false;
  };

  std::vector<std::string> L(kHeaderLines + 1);  // L[1]..L[13]
  for (int i = 1; i <= kHeaderLines; ++i)
    if (!f.ReadLine(L[static_cast<std::size_t>(i)])) return corrupt();
  std::string text;
  const auto add = [&text](const std::string& Line) { (text += Line) += kCRLF; };
  for (const std::string& line :
       {L[1], L[2], L[3], std::string("MODIFIED BY ZORVIK"), L[4], L[5], L[7],
        std::string("ABSCISSA UNITS   : keV"), std::string("ORDINATE UNITS   : 10^(-15) keV cm^2"),
        std::string("E       S_el(E)        S_nuc(E)")})
    add(line);

  // The nuclear stopping of the pair, which DPASS does not give.
  const TElement element(Z2, false);
  int points = 0;
  // Reads to the end of the file, taking two numbers per line and dropping the rest. A line
  // without both numbers rejects the whole output, so no partial table is written.
  while (!f.SeekEof()) {
    double e = 0, S = 0;  // MeV/u, 1e-15 eV cm^2
    if (!f.ReadReal(e) || !f.ReadReal(S)) return corrupt();
    f.ReadLn();
    // Total energy in keV: e = 0.5 MeV/u with M1 = 4 gives 2000. S changes from eV to keV by
    // 0.001, so 50 becomes 0.05. The nuclear stopping is taken at the same total energy.
    const double E = e * 1000 * M1;
    text += StoppingTableLine(E, 0.001 * S, element.Stopping_Nuclear(E, Z1, M1));
    ++points;
  }
  // An output with a header but no points would otherwise become an empty table that later calls
  // find and accept as finished.
  if (points == 0) return corrupt();

  const std::string tableName = Path->DPASSPath + DPASSStoppingFileName(Z1, M1, Z2);
  if (!zorvik::platform::WriteFileAtomically(tableName, text)) {
    ReaderMessages().ShowError(kTableTitle, ConcatWords("Unable to write to file", tableName, ".") +
                                                std::string(kCRLF) + kTableProblem);
    return false;
  }
  return true;
}

bool MoveDPASSFile(int Z1, double M1, int Z2) {
  const std::string name = DPASSStoppingFileName(Z1, M1, Z2);
  const std::string dest = Path->StopDataPath + name;
  // Cleared first so that an old error code is not reported, and copied right after the failure
  // because building the message may change it.
  errno = 0;
  if (!MoveFile(Path->DPASSPath + name, dest)) {
    const int err = errno;
    ReaderMessages().ShowError(kTableTitle, ConcatWords("Error code:", std::to_string(err), ".") +
                                                std::string(kCRLF) +
                                                ConcatWords("Unable to write to file", dest, ".") +
                                                std::string(kCRLF) + kTableProblem);
    return false;
  }
  return true;
}

bool CreateDPASSStopping(int Z1, double M1, int Z2) {
  // Held until the function returns, so that it covers the check, the run and the move. Without
  // the lock the function fails and touches no file.
  TStoppingMutexLock lock(TStoppingMutex::DPASS);
  if (!lock.Obtained()) return false;
  // Another instance may have stored the table while this one waited.
  if (TableFileExists(Path->StopDataPath + DPASSStoppingFileName(Z1, M1, Z2))) return true;

  if (!CreateDPASSJobFile(Z1, M1, Z2)) return false;
  // An output left by an earlier failed run must not pass for this run's.
  std::remove(OutputName().c_str());
  // Conversion starts only after a successful run. If either fails, the output stays in the folder
  // until the next attempt removes it.
  if (!RunDPASS() || !ConvertDPASSFile(Z1, M1, Z2)) return false;
  std::remove(OutputName().c_str());
  return MoveDPASSFile(Z1, M1, Z2);
}
