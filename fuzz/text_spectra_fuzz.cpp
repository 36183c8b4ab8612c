// Fuzz target: arbitrary text as a measured spectrum in each of the text
// formats. Nothing may crash or hang, and what a reader accepts must be a
// spectrum of channels 0 to at most 8192 with finite counts.
//
// The energy/counts reader, the binary and XML formats and the import's
// refusal rules are fuzzed through the import (spectrum_import_fuzz).

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/MessageDlgX.h"
#include "formats/spectra/TextSpectra.h"
#include "simulation/Setup.h"

namespace {

std::string FileName;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

void CheckSpectrum(const TSpectrum& S) {
  Check(S.HighChannel() >= 0 && S.HighChannel() <= MaxSpectrumChannel);
  for (int i = 0; i <= S.HighChannel(); ++i) Check(std::isfinite(S.Get_Data(i)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  char dir[] = "/tmp/zorvik-spectra-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  FileName = std::string(dir) + "/spectrum.txt";
  std::atexit([] { std::filesystem::remove_all(std::filesystem::path(FileName).parent_path()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::ofstream(FileName, std::ios::binary | std::ios::trunc)
      << std::string(reinterpret_cast<const char*>(Data), Size);

  using TReader = void (*)(TSpectrum&, bool&);
  for (const TReader read :
       {ReadASCIIFile, ReadASCIIFileOneColumn, ReadQuomFile, ReadISIFile, ReadSwallowFile}) {
    TSpectrum s(FileName);
    bool error = false;
    read(s, error);
    if (!error) CheckSpectrum(s);
  }

  TSpectrum iaea(FileName);
  double real = 0, live = 0;
  bool error = false;
  ReadIAEAFile(iaea, real, live, error);
  if (!error) CheckSpectrum(iaea);
  Check(iaea.EndAcquisition >= iaea.StartAcquisition || real < 0);

  TSetup setup;
  TSpectrum mcerd(FileName);
  ReadMCERDFile(mcerd, setup, error);
  CheckSpectrum(mcerd);
  Check(setup.Calibration.Geta() > 0);
  MessageDlgX->GetLastMessage();
  return 0;
}
