// Fuzz target: arbitrary text as a legacy data file and as an older layer
// file. Nothing may crash or hang, no count may pass the model's limits, and
// an accepted file leaves the model complete.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/SimIO.h"
#include "physics/nuclear/Element.h"

namespace {

// Every spectrum of a file takes its 8193 channels, whatever it declares;
// longer inputs only repeat what shorter ones reach.
constexpr std::size_t MaxInput = 16384;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

void CheckStack(const TTarget& T) {
  Check(T.NumLayers >= 0 && T.NumLayers <= MaxLayers);
  for (int lay = 1; lay <= T.NumLayers; ++lay) {
    const TLayer& L = *T.Layer[lay];
    Check(L.NumElements >= 0 && L.NumElements <= MaxLayerElements);
    for (int el = 1; el <= L.NumElements; ++el)
      Check(L.Element[el]->NumIsotopes >= 0 && L.Element[el]->NumIsotopes <= MaxElementIsotopes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  ListOfElements = new TListOfElements();
  ListOfElements->ReadData(ZORVIK_FUZZ_ATOMDATA);
  char dir[] = "/tmp/zorvik-zvk-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  Path = new TPath();
  Path->CrSecDataPath = std::string(dir) + "/";
  std::atexit([] { std::filesystem::remove_all(Path->CrSecDataPath); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > MaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(Data), Size);

  TSetup setup;
  TCalc calc;
  TElement projectile;
  TTarget target, foil(ttFoil);
  TListOfCrSecs crsecs;
  TListOfSpectra spectra;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool reactions = false, expVisible = false, simVisible = false, autoscaling = false,
       legend = false;
  int expColor = 0, expSymbol = 0, simColor = 0, simSymbol = 0;
  const bool ok = ReadZVKFromMemory(text, setup, calc, projectile, target, foil, crsecs, xmin, xmax,
                                    ymin, ymax, spectra, reactions, expColor, expSymbol, expVisible,
                                    simColor, simSymbol, simVisible, autoscaling, legend);
  CheckStack(target);
  CheckStack(foil);
  Check(crsecs.NumberOfCrSecs >= 0 && crsecs.NumberOfCrSecs <= MaxCrSecs);
  if (ok) {
    Check(legend && xmax >= 1 && ymax >= 1);
    Check(spectra.ExpSpectrum != nullptr && spectra.SimSpectrum != nullptr);
    Check(spectra.ExpSpectrum->HighChannel() <= MaxSpectrumChannel);
    Check(spectra.SimSpectrum->HighChannel() <= MaxSpectrumChannel);
  }

  const std::string layerFile = Path->CrSecDataPath + "fuzz.lay";
  std::ofstream(layerFile, std::ios::binary | std::ios::trunc) << text;
  TLayer layer;
  ReadLayerFileOld(layerFile, layer);
  Check(layer.NumElements >= 0 && layer.NumElements <= MaxLayerElements);
  MessageDlgX->GetLastMessage();
  return 0;
}
