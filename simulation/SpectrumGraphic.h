#pragma once
// Appearance of the spectra in the chart, carried into a data file and back:
// colour and symbol numbers (of the program's colour and symbol tables),
// symbol visibility and whether each spectrum is shown, for the four named
// spectra and for every element spectrum in chart order.

#include <vector>

class TSpectrumGraphic {
 public:
  TSpectrumGraphic() = default;

  // Colours and symbols 0, symbols hidden, the four spectra shown, no elements.
  void Reset();

  void AddElementColor(int Value) { ElementColor.push_back(Value); }
  void AddElementSymbol(int Value) { ElementSymbol.push_back(Value); }
  void AddElementSymbolVisible(bool Value) { ElementSymbolVisible.push_back(Value); }
  void AddElementActive(bool Value) { ElementActive.push_back(Value); }

  int ExpColor = 0;
  int ExpSymbol = 0;
  bool ExpSymbolVisible = false;
  bool ExpActive = true;
  int SmoothColor = 0;
  int SmoothSymbol = 0;
  bool SmoothSymbolVisible = false;
  bool SmoothActive = true;
  int SimColor = 0;
  int SimSymbol = 0;
  bool SimSymbolVisible = false;
  bool SimActive = true;
  int PileupColor = 0;
  int PileupSymbol = 0;
  bool PileupSymbolVisible = false;
  bool PileupActive = true;

  // Filled together; one entry per element spectrum.
  std::vector<int> ElementColor;
  std::vector<int> ElementSymbol;
  std::vector<bool> ElementSymbolVisible;
  std::vector<bool> ElementActive;
};
