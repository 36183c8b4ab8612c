// Fuzz target: arbitrary text as an R33 file through the header and data
// passes, and as a cross-section list through the item reader. Nothing may
// crash or hang, and what the readers accept must hold together.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/CrSecListIO.h"
#include "formats/R33IO.h"
#include "physics/nuclear/Element.h"

namespace {

const char* const FileName = "fuzz.r33";

void Check(bool Condition) {
  if (!Condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  ListOfElements = new TListOfElements();
  ListOfElements->ReadData(ZORVIK_FUZZ_ATOMDATA);
  char dir[] = "/tmp/zorvik-r33-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  Path = new TPath();
  Path->CrSecDataPath = std::string(dir) + "/";
  std::atexit([] { std::filesystem::remove_all(Path->CrSecDataPath); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  std::ofstream(Path->CrSecDataPath + FileName, std::ios::binary | std::ios::trunc) << text;

  TCrSecData header(2, true);
  header.FileName = FileName;
  bool error = false, usable = false;
  ReadR33FileHeader(header, error, usable);
  Check(header.FileName == FileName && header.DataTyp == 2);
  // A mode outside both: every data set is usable there.
  if (usable && !error)
    Check(header.ConsistentData() && header.UsableData(static_cast<TSimulationMode>(2)));
  Check(header.EMin <= header.EMax);

  ReadR33FileData(header, error, true);
  Check(header.NumPoints >= 0 && header.NumPoints <= MaxCrSecPoints);
  if (!error) Check(header.IsSorted());

  TFreeFormatReader list(text);
  TCrSecData item(0, false);
  while (!list.Eof())
    if (!ReadItemInCrSecList(list, item)) Check(item.FileName.empty() && item.ZA == -1);
  MessageDlgX->GetLastMessage();
  return 0;
}
