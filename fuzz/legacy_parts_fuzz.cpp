// Fuzz target: arbitrary text as a legacy setup, calculation, target or
// layer file. Nothing may crash or hang, and a refused file leaves what the
// reader was given exactly as it was; an accepted one leaves the model
// within its limits.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/SimIO.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"

namespace {

// Every spectrum of a file takes its channels whatever it declares; longer
// inputs only repeat what shorter ones reach.
constexpr std::size_t MaxInput = 16384;
// Set once in LLVMFuzzerInitialize. Each input overwrites this one file, and all the readers under
// test then open it.
std::string FileName;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

// Two NaN values count as equal here. With plain == a NaN that the reader left alone would look
// like a change.
bool Same(const std::vector<double>& A, const std::vector<double>& B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (!(A[i] == B[i] || (std::isnan(A[i]) && std::isnan(B[i])))) return false;
  return true;
}

// The Values overloads flatten an object into numbers for Same. A change in a field that is not
// listed goes unnoticed, so a new field to be guarded must be added here.
std::vector<double> Values(const TSetup& S, const TElement& P) {
  return {S.E0, S.Alpha(), S.Beta(), S.Theta(), S.Calibration.Geta(), S.Calibration.Getb(),
          S.NdO, S.TReal, S.TLive, static_cast<double>(P.Z), P.M};
}

// Two numbers for the layer and three for each element, so one element gives 5 numbers and two
// give 8. A lost or added element already shows in the length.
std::vector<double> Values(const TLayer& L) {
  std::vector<double> v{L.D, static_cast<double>(L.NumElements)};
  for (int el = 1; el <= L.NumElements; ++el) {
    v.push_back(L.Element[el]->Z);
    v.push_back(L.Element[el]->c);
    v.push_back(L.Element[el]->NumIsotopes);
  }
  return v;
}

// The layer count leads, followed by the numbers of each layer: layers with one and two elements
// give 1 + 5 + 8 = 14 values.
std::vector<double> Values(const TTarget& T) {
  std::vector<double> v{static_cast<double>(T.NumLayers)};
  for (int lay = 1; lay <= T.NumLayers; ++lay) {
    const std::vector<double> l = Values(*T.Layer[lay]);
    v.insert(v.end(), l.begin(), l.end());
  }
  return v;
}

// A layer without elements is accepted. The element count is tested first because the loop indexes
// Element with it, starting at 1.
void CheckLayer(const TLayer& L) {
  Check(L.NumElements >= 0 && L.NumElements <= MaxLayerElements);
  for (int el = 1; el <= L.NumElements; ++el)
    Check(L.Element[el]->NumIsotopes >= 0 && L.Element[el]->NumIsotopes <= MaxElementIsotopes);
}

// A model that a reader finds filled: a silicon layer of 1000 units.
void Fill(TLayer& L) {
  TElement si(14, true);
  si.c = 1;
  L.AddElement(&si);
  L.D = 1000;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  ListOfElements = new TListOfElements();
  ListOfElements->ReadData(ZORVIK_FUZZ_ATOMDATA);
  // A writable array is needed, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/zorvik-legacy-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  Path = new TPath();
  Path->CrSecDataPath = std::string(dir) + "/";
  FileName = Path->CrSecDataPath + "part.dat";
  // The handler cannot capture dir, so it takes the folder from the global Path, which is never
  // deleted and so is still valid at exit. After an abort it does not run and the folder stays.
  std::atexit([] { std::filesystem::remove_all(Path->CrSecDataPath); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > MaxInput) return 0;
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before the first reader opens it.
  std::ofstream(FileName, std::ios::binary | std::ios::trunc)
      << std::string(reinterpret_cast<const char*>(Data), Size);

  {
    TSetup setup;
    setup.E0 = 1234;
    TElement projectile(2, true);
    const std::vector<double> before = Values(setup, projectile);
    // Only a refusal is checked; an accepted setup has no limits tested here.
    if (!ReadSetupFile(FileName, setup, projectile)) Check(Same(Values(setup, projectile), before));
  }
  {
    TCalc calc;
    calc.EMin = 77;
    const double emin = calc.EMin, accuracy = calc.Accuracy;
    if (!ReadCalcFile(FileName, calc)) Check(calc.EMin == emin && calc.Accuracy == accuracy);
  }
  {
    TTarget target;
    TLayer layer;
    Fill(layer);
    target.AddLayer(&layer);
    // The target starts with one layer, so a reader that clears it and then refuses the file is
    // caught by the layer count.
    const std::vector<double> before = Values(target);
    if (ReadTargetFile(FileName, target, true)) {
      Check(target.NumLayers >= 0 && target.NumLayers <= MaxLayers);
      for (int lay = 1; lay <= target.NumLayers; ++lay) CheckLayer(*target.Layer[lay]);
    } else {
      Check(Same(Values(target), before));
    }
  }
  using TLayerReader = bool (*)(const std::string&, TLayer&, bool);
  // The element type is deduced from the braces, so both entries need the same type; the cast
  // states the signature wanted of ReadLayerFile.
  for (const TLayerReader read : {static_cast<TLayerReader>(ReadLayerFile), ReadLayerFileNew}) {
    // Each reader gets its own filled layer, so what the first accepted is not the starting state
    // of the second.
    TLayer layer;
    Fill(layer);
    const std::vector<double> before = Values(layer);
    if (read(FileName, layer, true))
      CheckLayer(layer);
    else
      Check(Same(Values(layer), before));
  }
  MessageDlgX->GetLastMessage();
  return 0;
}
