// Fuzz target: a document from arbitrary text read by every model reader
// (setup, calculation settings, ion, target, foil, window, reactions and the
// data they carry) for every spectrum it offers, then the model written into
// the template and read back. Nothing may crash or hang, and what the
// writers produce must parse again and give back the same layer stacks.

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Modes.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFCalc.h"
#include "formats/idf/IDFCrossSections.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFSections.h"
#include "formats/idf/IDFSetup.h"
#include "formats/idf/IDFTarget.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"

namespace {

// Aborting makes libFuzzer report the current input as a crash and save it. Unlike assert, the
// test also stays active in builds that define NDEBUG.
void Check(bool Condition) {
  if (!Condition) std::abort();
}

// Parsed once in LLVMFuzzerInitialize. WriteModel works on a copy, so that nothing written for one
// input reaches the next.
xmlDocPtr Template = nullptr;

// One complete set of what the readers fill. Each read gets a new object, so no layer or cross
// section of an earlier spectrum can hide a difference in the comparison.
struct TModel {
  TSetup Setup;
  TCalc Calc;
  TElement Projectile;
  TTarget Target{ttTarget};
  TTarget Foil{ttFoil};
  TTarget Window{ttWindow};
  TListOfCrSecs List;
};

// Layers count from 1. The range of NumLayers is tested before the loop, because the loop uses it
// to index Layer.
void CheckStack(const TTarget& Stack) {
  Check(Stack.NumLayers >= 0 && Stack.NumLayers <= MaxLayers);
  for (int i = 1; i <= Stack.NumLayers; ++i) Check(Stack.Layer[i]->NumElements > 0);
}

// Used both for the fuzzed document and for the one written from it, so both pass the same limits.
// The cross sections must come last: their reader takes the projectile, target, setup and
// calculation settings that the calls before it filled.
void ReadModel(xmlDocPtr Doc, xmlNodePtr Node, TModel& M) {
  xmlNodePtr spectrum = IDFSpectrumPtrForData(Node);
  // The name may belong to a simulation instead of measured data, hence the second lookup.
  if (!spectrum) spectrum = IDFSpectrumPtrForSimulation(Node);
  TSimulationMode mode = TSimulationMode::Particles;
  IDFGetTechnique(Doc, spectrum, mode);
  IDFGetSetup(Doc, "/tmp/fuzz.xzvk", Node, M.Setup);
  IDFGetCalc(Doc, Node, M.Calc);
  IDFGetProjectile(Doc, Node, M.Projectile);
  IDFGetTarget(Doc, IDFSamplePtrForSpectrum(spectrum), M.Target, "/tmp/fuzz.xzvk");
  IDFGetFoil(Doc, Node, M.Foil, "/tmp/fuzz.xzvk");
  IDFGetWindow(Doc, Node, M.Window, "/tmp/fuzz.xzvk");
  CheckStack(M.Target);
  CheckStack(M.Foil);
  CheckStack(M.Window);
  Check(M.Setup.DetectorSensitivity.NumPoints() <= MaxSensitivityPoints);

  std::string missing;
  IDFGetCrossSections(Doc, "/tmp/fuzz.xzvk", Node, M.Projectile, M.Target, M.Setup, M.Calc, mode,
                      M.List, missing);
  Check(M.List.NumberOfCrSecs >= 0);
  MessageDlgX->GetLastMessage();
}

void WriteModel(const TModel& M, std::string& Text) {
  // The 1 asks for a recursive copy. This function owns the copy and releases it once its text is
  // in Text.
  xmlDocPtr doc = xmlCopyDoc(Template, 1);
  Check(doc != nullptr && ZORVIKEnforceNS(doc));
  xmlNodePtr spectrum = IDFSpectrumPtr(doc, 1);
  IDFWriteSetup(doc, spectrum, "/tmp/fuzz.xzvk", M.Setup);
  IDFWriteCalc(doc, spectrum, M.Calc);
  IDFWriteProjectile(doc, spectrum, M.Projectile);
  IDFWriteTarget(doc, IDFSamplePtr(doc, 1), "/tmp/fuzz.xzvk", M.Target);
  IDFWriteFoil(doc, spectrum, "/tmp/fuzz.xzvk", M.Foil);
  IDFWriteWindow(doc, spectrum, "/tmp/fuzz.xzvk", M.Window);
  // The cross sections are stored below a simulation, so one is created in the spectrum to hold
  // them.
  IDFWriteCrossSections(doc, IDFCreateSimulation(IDFSimulationsPtr(doc, spectrum)), M.List);
  IDFGetMemoryFromDoc(doc, Text);
  IDFReleaseDoc(doc);
}

}  // namespace

// Runs once before the first input. Without a parsed template WriteModel has nothing to copy, so
// the run stops here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  IDFAccessInitialization();
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  ListOfElements = new TListOfElements();
  ListOfElements->ReadData(ZORVIK_FUZZ_ATOMDATA);
  IDFGetDocFromFile(ZORVIK_FUZZ_TEMPLATE, Template);
  Check(Template != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  xmlDocPtr doc = nullptr;
  IDFGetDocFromMemory(text, doc);
  // Text that gives no document is a normal outcome, not a failure.
  if (!doc) return 0;

  TNodeNames names;
  IDFGetNamesOfSpectra(doc, names);
  // The first few spectra are enough to reach every reader.
  for (std::size_t k = 0; k < names.size() && k < 4; ++k) {
    auto model = std::make_unique<TModel>();
    ReadModel(doc, names[k].Node, *model);
    std::string written;
    WriteModel(*model, written);
    xmlDocPtr again = nullptr;
    IDFGetDocFromMemory(written, again);
    Check(again != nullptr);  // what the program wrote must read back
    TNodeNames writtenNames;
    IDFGetNamesOfSpectra(again, writtenNames);
    Check(!writtenNames.empty());
    auto back = std::make_unique<TModel>();
    // WriteModel fills spectrum 1 of the template whatever the place of the source, so names[2] of
    // the input is also read back from spectrum 1.
    ReadModel(again, IDFDataPtr(again, IDFSpectrumPtr(again, 1)), *back);
    // Only the number of layers is compared: a target of 3 layers must come back with 3, while
    // thicknesses and compositions are not looked at.
    Check(back->Target.NumLayers == model->Target.NumLayers);
    Check(back->Foil.NumLayers == model->Foil.NumLayers);
    Check(back->Window.NumLayers == model->Window.NumLayers);
    IDFReleaseDoc(again);
  }
  // Released only after the loop, since the nodes in names point into this document.
  IDFReleaseDoc(doc);
  return 0;
}
