/*
 * Turns the numbers of a finished fit into the lines of text a window shows. CreateFitResults
 * walks the positions of the mean vertex, asks TFitParameters for the slot behind each one, and
 * lets the slot pick both the wording and the unit. Text and unit are stored apart and joined when
 * FitResultText is asked for a line. The record itself is one global object, created and deleted
 * by the two functions at the end.
 */
#include "simulation/FitResults.h"

#include <string>

#include "core/StringUtils.h"
#include "physics/transport/Layer.h"
#include "simulation/Fit.h"
#include "simulation/Regions.h"

TFitResults* FitResults = nullptr;

void TFitResults::Show() {
  Visible = true;
  // The flag is set first, so a handler that reads the record finds it visible; with no handler
  // installed only the flag changes.
  if (OnShow) OnShow();
}

namespace {

std::string ParameterPrefix(int Slot, const TLayer* Layer) {
  switch (Slot) {
    case FitSlotA:
      return "Energy/channel: ";
    case FitSlotB:
      return "Calib. offset: ";
    case FitSlotNdO:
      return "Particles*sr: ";
    case FitSlotRoughness:
      return "Layer roughness: ";
    default: {
      // Amount slots start at 5, so slot 7 gives element 3. A null layer or an element number
      // outside the layer leaves the name empty instead of indexing Element.
      const int el = Slot - FitSlotFirstAmount + 1;
      const std::string name = Layer != nullptr && el >= 1 && el <= Layer->NumElements
                                   ? Layer->Element[el]->DisplayName()
                                   : std::string();
      return "Amount " + name + ": ";
    }
  }
}

}  // namespace

std::string FitParameterUnit(int Slot) {
  switch (Slot) {
    case FitSlotA:
      return "keV/channel";
    case FitSlotB:
      return "keV";
    case FitSlotNdO:
      return "particles x sr";
    case FitSlotRoughness:
      // The fitted value is the variance of the layer's areal density.
      return "(10\xC2\xB9\xE2\x81\xB5 atoms/cm\xC2\xB2)\xC2\xB2";
    default:
      return "10\xC2\xB9\xE2\x81\xB5 atoms/cm\xC2\xB2";
  }
}

std::string FitResultText(const TFitResults& Results, int i) {
  if (i < 1 || i > MaxFitResults) return {};
  const std::string& text = Results.ResultLabel[i].Text;
  const std::string& unit = Results.ResultUnit[i];
  return unit.empty() || text.empty() ? text : text + " " + unit;
}

std::string FitParameterName(int Slot, const TLayer* Layer) {
  std::string name = ParameterPrefix(Slot, Layer);
  // Cuts the closing ": ", so "Calib. offset: " becomes "Calib. offset". Every prefix must
  // therefore end in exactly these two characters.
  return name.substr(0, name.size() - 2);
}

void CreateFitResults(TFitResults& Results, const TFitParameters& Parameters, bool LayerComposition,
                      int LayerNr, const TLayer* Layer, const TVertex& Mean) {
  const int n = Parameters.NumParameters();
  Results.NumResults = n + (LayerComposition ? 1 : 0);

  Results.Label1 = ConcatWords("Number of fit parameters:", std::to_string(n));
  if (LayerComposition) Results.Label1 += "   Layer: " + std::to_string(LayerNr);

  Results.Label2 =
      "Chi\xC2\xB2: " + FloatToStrX(4, Mean.Chi2) + "   Chi\xC2\xB2/dof: " +
      (Mean.DegreesOfFreedom > 0 ? FloatToStrX(4, ReducedChi2(Mean.Chi2, Mean.DegreesOfFreedom)) +
                                       " (" + std::to_string(Mean.DegreesOfFreedom) + " dof)"
                                 : std::string("unknown")) +
      "   Quality of fit Q: " + (Mean.Q >= 0 ? FloatToStrX(4, Mean.Q) : std::string("unknown"));

  for (int j = 1; j <= n && j <= MaxFitResults; ++j) {
    TFitResultLine& line = Results.ResultLabel[j];
    line.Text = ParameterPrefix(Parameters.SlotOfPosition(j), Layer);
    line.Text += FloatToStrX(4, Mean.Param[static_cast<std::size_t>(j)]) + " +- ";
    const double error = Mean.Error[static_cast<std::size_t>(j)];
    // A negative error marks an unknown one, so an error of exactly 0 is still printed as a
    // number.
    line.Text += error >= 0 ? FloatToStrX(4, error) : std::string("unknown");
    Results.ResultUnit[j] = FitParameterUnit(Parameters.SlotOfPosition(j));
    line.Visible = true;
  }
  // The extra line counted for a composition fit carries no result: it is
  // emptied, so that no value of an earlier fit shows beside this one.
  if (LayerComposition && n + 1 <= MaxFitResults) {
    Results.ResultLabel[n + 1].Text.clear();
    Results.ResultUnit[n + 1].clear();
  }
  for (int i = Results.NumResults + 1; i <= MaxFitResults; ++i)
    Results.ResultLabel[i].Visible = false;
}

void FitResultsInitialization() {
  // Frees the record of an earlier call, which would otherwise leak; on the first call the pointer
  // is null and delete does nothing.
  FitResultsFinalization();
  FitResults = new TFitResults();
}

void FitResultsFinalization() {
  delete FitResults;
  FitResults = nullptr;
}
