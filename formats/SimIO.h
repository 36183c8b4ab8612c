#pragma once
// Legacy text data files of program versions up to 6.84: a whole simulation
// (".zvk"), and the setup, calculation settings, target or layer taken out of
// one (".tar", ".lay"), as well as the still older layer-only file. The
// layout is line-oriented and grew with the versions: the file's version
// (its first line) decides which lines are present and how many values they
// hold. These files are read, never written.
//
// Each line of the layout is one line of the file; its values are read from
// the start of the line and the rest of the line is ignored. A missing value
// or a word that is no number makes the file corrupt. Counts beyond the
// model's limits (10000 layers, 40 elements, 10 isotopes, element numbers 0
// to 100) and negative counts make it corrupt as well. Line ends LF, CR LF or
// CR. Failures are reported through MessageDlgX with the read-file error;
// the objects then hold what was read up to the error.

#include <string>

#include "core/Calc.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

// The version of the newest layout: files of the running program's version
// and older are read. The main program compares with its own version.
inline constexpr double ZVKLastLayoutVersion = 6.84;
double ZVKProgramVersion();

// Reads a whole legacy data file into the given objects. Target and foil
// are reset before their layers are read; the cross-section list is rebuilt
// for the file's ion, target and angle, and the file's reactions are chosen
// in it (ReactionsChoosen true) when the file has a reactions block. The
// first two spectra replace the list's experimental and simulated spectrum,
// further ones are appended; a list without them gets empty ones. The chart
// values not in the file take their defaults (colours 1 and 2, symbols 1,
// the experimental symbol visible, auto-scaling on); after a successful read
// LegendOutsideChart is true and XMax and YMax are at least 1.
bool ReadZVKFile(const std::string& FileName, TSetup& Setup, TCalc& Calc, TElement& Projectile,
                 TTarget& Target, TTarget& Foil, TListOfCrSecs& ListOfCrSecs, double& XMin,
                 double& XMax, double& YMin, double& YMax, TListOfSpectra& ListOfSpectra,
                 bool& ReactionsChoosen, int& ExpColor, int& ExpSymbol, bool& ExpSymbolVisible,
                 int& SimColor, int& SimSymbol, bool& SimSymbolVisible, bool& PlotAutoscaling,
                 bool& LegendOutsideChart);
// The same for a file held in Text, through a temporary file that is
// removed on every path. False without a message when the temporary file
// cannot be created or written.
bool ReadZVKFromMemory(const std::string& Text, TSetup& Setup, TCalc& Calc, TElement& Projectile,
                       TTarget& Target, TTarget& Foil, TListOfCrSecs& ListOfCrSecs, double& XMin,
                       double& XMax, double& YMin, double& YMax, TListOfSpectra& ListOfSpectra,
                       bool& ReactionsChoosen, int& ExpColor, int& ExpSymbol,
                       bool& ExpSymbolVisible, int& SimColor, int& SimSymbol,
                       bool& SimSymbolVisible, bool& PlotAutoscaling, bool& LegendOutsideChart);

// Parts of a data file, read whole into temporary objects. The caller's
// objects change only after a successful read.
bool ReadSetupFile(const std::string& FileName, TSetup& Setup, TElement& Projectile);
bool ReadCalcFile(const std::string& FileName, TCalc& Calc);
// The target keeps its kind; when UseIsotopes differs from the file's
// isotope setting every element reloads its table data by name.
bool ReadTargetFile(const std::string& FileName, TTarget& Target, bool UseIsotopes);

// A layer file: the older layer-only layout when the first line contains
// "Layer", else a data file.
bool ReadLayerFile(const std::string& FileName, TLayer& Layer, bool UseIsotopes);
// The first layer of a data file's target (the reset layer when it has
// none); elements reloaded by name when UseIsotopes differs from the file's
// isotope setting.
bool ReadLayerFileNew(const std::string& FileName, TLayer& Layer, bool UseIsotopes);
// The older layer-only layout: "Layer", the areal density, the number of
// elements, then per element its name, its concentration, its number of
// isotopes and one line of mass and abundance per isotope. The layer is
// reset first; each element takes the table data with isotopes and then
// exactly the isotopes of the file.
bool ReadLayerFileOld(const std::string& FileName, TLayer& Layer);
