// zorvik-write-tables <program folder>
// Writes the tables the program computes itself below the program folder:
// the multiple-scattering table "MS_Tau_DPhi.dat" and the Coulomb barriers
// "CoulombBarriers.dat" into the atomic-data folder "Atom/", the energies
// of the stopping maximum "StopMax_H.dat" and "StopMax_He.dat" into the
// stopping-data folder "Stop/" (from its Andersen-Ziegler coefficients and
// the element table "Atom/ATOMDATA.DAT").

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/MS.h"
#include "validation/EstimateTables.h"

namespace {

bool Report(bool ok, const std::string& fileName) {
  if (ok)
    std::cout << "zorvik-write-tables: wrote " << fileName << "\n";
  else
    std::cerr << "zorvik-write-tables: " << MessageDlgX->GetLastMessage() << "\n";
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zorvik-write-tables <program folder>\n";
    return 2;
  }
  const std::filesystem::path atom = std::filesystem::path(argv[1]) / "Atom";
  const std::filesystem::path stop = std::filesystem::path(argv[1]) / "Stop";
  std::error_code ec;
  std::filesystem::create_directories(atom, ec);
  std::filesystem::create_directories(stop, ec);

  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;  // no one to answer a box: report on stderr
  bool ok = true;
  const std::string msTable = (atom / "MS_Tau_DPhi.dat").string();
  ok = Report(TMSData::WriteDataFile(msTable), msTable) && ok;

  TPath paths;
  paths.AtomDataPath = atom.string() + "/";
  paths.StopDataPath = stop.string() + "/";
  Path = &paths;
  ElementInitialization();
  if (ListOfElements->NumberOfElements == 0) {
    std::cerr << "zorvik-write-tables: " << MessageDlgX->GetLastMessage() << "\n";
    ok = false;
  } else {
    const std::string barriers = (atom / "CoulombBarriers.dat").string();
    ok = Report(WriteCoulombBarrierTable(barriers), barriers) && ok;
    for (int z1 = 1; z1 <= 2; ++z1) {
      const std::string maxima = (stop / (z1 == 1 ? "StopMax_H.dat" : "StopMax_He.dat")).string();
      ok = Report(WriteStoppingMaximumTable(maxima, z1), maxima) && ok;
    }
  }
  ElementFinalization();
  Path = nullptr;
  MessageDlgXFinalization();
  return ok ? 0 : 1;
}
