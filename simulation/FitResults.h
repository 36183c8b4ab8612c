#pragma once
// The outcome of a fit that estimated errors, as the texts of the "Fit
// Results" window: a headline with the number of fitted parameters (and the
// layer of a composition fit), chi-square with the quality of fit, and one
// line per fitted parameter with its value and error. The record lives from
// start-up to shut-down; between fits the lines keep their texts.

#include <functional>
#include <string>

#include "physics/nuclear/Nuclides.h"

class TFitParameters;
class TLayer;
struct TVertex;

constexpr int MaxFitResults = 45;

struct TFitResultLine {
  std::string Text;
  bool Visible = false;
};

class TFitResults {
 public:
  std::string Caption = "Fit Results";
  std::string Label1 = "Number of fit parameters: xx   Chi\xC2\xB2: xxxxxx";  // headline
  std::string Label2 = "Layer: xx";                                           // chi-square and Q
  int NumResults = 0;  // result lines kept visible
  TArray1<TFitResultLine, MaxFitResults> ResultLabel;
  // The unit of each line's value and error, empty for a plain number.
  TArray1<std::string, MaxFitResults> ResultUnit;
  bool Visible = false;
  // Called by Show; the window that presents the record installs it.
  std::function<void()> OnShow;

  // Shown without waiting.
  void Show();
};

// Fills Results from the fitted parameters, the fitted layer (element names
// of the amounts; null when no layer is fitted) and the mean vertex with its
// errors, chi-square and quality of fit.
void CreateFitResults(TFitResults& Results, const TFitParameters& Parameters, bool LayerComposition,
                      int LayerNr, const TLayer* Layer, const TVertex& Mean);

// Result line i (1..MaxFitResults) as the window shows it: its text and,
// after a blank, its unit; an empty line stays empty.
std::string FitResultText(const TFitResults& Results, int i);

// The unit of a parameter slot's value: "keV/channel", "keV", or areal
// density for roughness and amounts; empty for particles times solid angle.
std::string FitParameterUnit(int Slot);

// Name of a parameter slot as the result lines write it, without ": ".
std::string FitParameterName(int Slot, const TLayer* Layer);

extern TFitResults* FitResults;

void FitResultsInitialization();
void FitResultsFinalization();
