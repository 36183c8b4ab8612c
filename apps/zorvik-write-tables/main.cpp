// zorvik-write-tables <program folder>
// Writes the multiple-scattering table "MS_Tau_DPhi.dat" into the atomic-data
// folder "Atom/" below the program folder.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "core/MessageDlgX.h"
#include "physics/nuclear/MS.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zorvik-write-tables <program folder>\n";
    return 2;
  }
  const std::filesystem::path atom = std::filesystem::path(argv[1]) / "Atom";
  std::error_code ec;
  std::filesystem::create_directories(atom, ec);

  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;  // no one to answer a box: report on stderr
  const std::string fileName = (atom / "MS_Tau_DPhi.dat").string();
  const bool ok = TMSData::WriteDataFile(fileName);
  if (ok)
    std::cout << "zorvik-write-tables: wrote " << fileName << "\n";
  else
    std::cerr << "zorvik-write-tables: " << MessageDlgX->GetLastMessage() << "\n";
  MessageDlgXFinalization();
  return ok ? 0 : 1;
}
