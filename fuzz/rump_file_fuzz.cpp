// Fuzz target: arbitrary bytes as a RUMP RBS file (the binary attempt, then
// the ASCII one) and as a RUMP sample description, whose layers are written
// and read back. Nothing may crash or hang, the spectrum stays within its
// channels, and what the writer produces must read back to the same stacks.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/MessageDlgX.h"
#include "formats/RUMPSample.h"
#include "formats/spectra/RUMPFile.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

namespace {

std::string Dir;

void Check(bool Condition) {
  if (!Condition) std::abort();
}

void CheckStack(const TTarget& Stack) {
  Check(Stack.NumLayers >= 0 && Stack.NumLayers <= MaxLayers);
  for (int i = 1; i <= Stack.NumLayers; ++i)
    Check(Stack.Layer[i]->NumElements > 0 && Stack.Layer[i]->D > 0);
}

// Amount of each element, by atomic number, in a layer.
std::map<int, double> Amounts(const TLayer& L) {
  std::map<int, double> amounts;
  for (int el = 1; el <= L.NumElements; ++el) amounts[L.Element[el]->Z] += L.Element[el]->c;
  return amounts;
}

// The same layers with the same amounts of the same elements. Isotope groups
// of one element that were apart come back as one element, so elements are
// compared by their total amounts.
void CheckSameStacks(const TTarget& A, const TTarget& B) {
  Check(A.NumLayers == B.NumLayers);
  for (int i = 1; i <= A.NumLayers; ++i) {
    const TLayer& a = *A.Layer[i];
    const TLayer& b = *B.Layer[i];
    Check(std::abs(a.D - b.D) <= 1e-5 * std::abs(a.D));
    const std::map<int, double> x = Amounts(a), y = Amounts(b);
    Check(x.size() == y.size());
    for (auto p = x.begin(), q = y.begin(); p != x.end(); ++p, ++q)
      Check(p->first == q->first &&
            std::abs(p->second - q->second) <= 1e-5 * std::max(1.0, std::abs(p->second)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  ListOfElements = new TListOfElements();
  ListOfElements->ReadData(ZORVIK_FUZZ_ATOMDATA);
  char dir[] = "/tmp/zorvik-rump-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  Dir = std::string(dir) + "/";
  std::atexit([] { std::filesystem::remove_all(Dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string input = Dir + "fuzz.rbs";
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));

  TElement projectile;
  TSetup setup;
  TSpectrum spectrum(input);
  bool error = false;
  ReadRUMP_RBSFile(projectile, setup, spectrum, error);
  Check(spectrum.HighChannel() >= 0 && spectrum.HighChannel() < MaxSpectrumChannel);
  Check(!MessageDlgX->ShowMessage);

  TTarget target(ttTarget), foil(ttFoil);
  ReadRUMP_LCMFile(target, foil, input);
  CheckStack(target);
  CheckStack(foil);
  if (target.NumLayers + foil.NumLayers > 0) {
    const std::string written = Dir + "fuzz.lcm";
    WriteRUMP_LCMFile(target, foil, written);
    TTarget target2(ttTarget), foil2(ttFoil);
    ReadRUMP_LCMFile(target2, foil2, written);
    CheckSameStacks(target, target2);
    CheckSameStacks(foil, foil2);
  }
  MessageDlgX->GetLastMessage();
  return 0;
}
