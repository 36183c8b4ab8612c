// pellwyn-smoke-log <data file> <folder>
// Writes the calculation log "Zorvik.log" of a data file into the folder,
// as the main program's simulation writes it with the log switched on.
// Exit code 0 when the log was written.

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/Startup.h"
#include "formats/idf/IDFFile.h"
#include "simulation/CalcLog.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pellwyn-smoke-log <data file> <folder>\n");
    return 2;
  }
  std::string folder = argv[2];
  if (folder.empty() || folder.back() != '/') folder += '/';
  ZorvikStartup();
  MessageDlgX->ShowMessage = false;
  TListOfSpectra spectra;
  TSpectrumGraphic graphic;
  TIDFParameters p;
  p.Spectra = &spectra;
  p.Graphic = &graphic;
  PointAtGlobalModel(p);
  bool ok = ReadIDFFromFile(argv[1], p);
  if (ok) {
    Path->LogFilePath = folder;
    ::Calc->LogFile = true;
    ::Simulate->RunSpectrum();
    ::Simulate->DoneSpectrum();
    ok = std::filesystem::exists(folder + LogFileName);
  }
  if (!ok) std::fprintf(stderr, "pellwyn-smoke-log: %s\n", MessageDlgX->GetLastMessage().c_str());
  spectra.DeleteSpectra();
  ZorvikShutdown();
  return ok ? 0 : 1;
}
