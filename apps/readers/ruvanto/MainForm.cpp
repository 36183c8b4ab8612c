/*
 * Fills one model in place from a data file, so that its public members can be looked at
 * afterwards. The four public reads lead to ReadIDF or ReadZVK, which reset the model, hand its
 * members to the program's reader functions and give those functions throwaway objects for the
 * results the model does not keep. A std::exception from a reader becomes the result false;
 * nothing is rolled back, so the members may then be partly filled.
 */
#include "apps/readers/ruvanto/MainForm.h"

#include "core/Calc.h"
#include "formats/SimIO.h"
#include "formats/idf/IDFFile.h"
#include "physics/nuclear/CrossSec.h"
#include "simulation/PIGEList.h"
#include "simulation/Regions.h"
#include "simulation/SpectrumGraphic.h"

namespace zorvik::ruvanto {

TMainForm::TMainForm() { ResetModel(); }

void TMainForm::ResetModel() {
  Setup.Reset();
  Projectile.Reset(false);
  Target.Reset();
  Foil.Reset();
  Window.Reset();
  ListOfSpectra.Reset();
}

// The reader's other outputs (calculation settings, cross-sections, gamma
// lines, chart and display settings, regions) go into temporaries that are
// dropped; they are owned here, so they are freed on every path, also when
// a reader throws.
bool TMainForm::ReadIDF(bool FromMemory, const std::string& Source) {
  ResetModel();
  TCalc calc;
  TListOfCrSecs crossSections;
  TSpectrumGraphic graphic;
  TRegions regions;
  TPIGEList gammas;
  TIDFParameters p;
  // The parameters hold plain pointers: the model's own members are written directly, and the
  // temporaries above must live until the reader returns.
  p.Setup = &Setup;
  p.Calc = &calc;
  p.Projectile = &Projectile;
  p.Target = &Target;
  p.Foil = &Foil;
  p.Window = &Window;
  p.ListOfCrSecs = &crossSections;
  p.Spectra = &ListOfSpectra;
  p.PIGEList = &gammas;
  p.Graphic = &graphic;
  p.Regions = &regions;
  try {
    return FromMemory ? ReadIDFFromMemory(Source, p) : ReadIDFFromFile(Source, p);
  } catch (const std::exception&) {
    return false;
  }
}

bool TMainForm::ReadZVK(bool FromMemory, const std::string& Source) {
  ResetModel();
  TCalc calc;
  TListOfCrSecs crossSections;
  // The reader's signature demands these chart and display values; they are dropped on return.
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool reactionsChosen = false, expSymbolVisible = false, simSymbolVisible = false;
  bool autoscaling = false, legendOutside = false;
  int expColor = 0, expSymbol = 0, simColor = 0, simSymbol = 0;
  try {
    // The leading :: on the file reader is needed: inside this class the plain name ReadZVKFile
    // finds the member of one argument, which hides the global function.
    return FromMemory
               ? ReadZVKFromMemory(Source, Setup, calc, Projectile, Target, Foil, crossSections,
                                   xMin, xMax, yMin, yMax, ListOfSpectra, reactionsChosen, expColor,
                                   expSymbol, expSymbolVisible, simColor, simSymbol,
                                   simSymbolVisible, autoscaling, legendOutside)
               : ::ReadZVKFile(Source, Setup, calc, Projectile, Target, Foil, crossSections, xMin,
                               xMax, yMin, yMax, ListOfSpectra, reactionsChosen, expColor,
                               expSymbol, expSymbolVisible, simColor, simSymbol, simSymbolVisible,
                               autoscaling, legendOutside);
  } catch (const std::exception&) {
    return false;
  }
}

// The flag tells how the string is understood: false for a file name, true for the file's content
// itself.
bool TMainForm::ReadIDFFile(const std::string& FileName) { return ReadIDF(false, FileName); }
bool TMainForm::ReadIDFStream(const std::string& Text) { return ReadIDF(true, Text); }
bool TMainForm::ReadZVKFile(const std::string& FileName) { return ReadZVK(false, FileName); }
bool TMainForm::ReadZVKStream(const std::string& Text) { return ReadZVK(true, Text); }

}  // namespace zorvik::ruvanto
