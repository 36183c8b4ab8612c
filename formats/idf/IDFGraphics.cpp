/*
 * Moves the display and evaluation settings of a spectrum between its XML elements and the
 * caller's variables. The readers walk down by element name and hand each argument's present value
 * to the access call as the fallback, so the arguments are input as well as output. The writers
 * for graphics, scaling, sub-spectra and smoothing look their elements up and create none, so the
 * document must already contain them. The chi-square writer is the exception: it builds its whole
 * group under the simulation. Colours, symbols and the chi-square method need a conversion between
 * the program's value and the stored one.
 */
#include "formats/idf/IDFGraphics.h"

#include "core/ChartTables.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"

namespace {

// Works on its own copy of the string and shifts only the letters A to Z, so 'R' becomes 'r' while
// digits, spaces and the bytes of multi-byte characters stay as they are. The process's locale has
// no influence.
std::string AsciiLower(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

void ReadAxis(xmlNodePtr Axis, double& Min, double& Max, bool& Log) {
  Min = IDFGetDouble(ZORVIKGetFirstChild(Axis, "min"), Min);
  Max = IDFGetDouble(ZORVIKGetFirstChild(Axis, "max"), Max);
  Log = IDFGetBoolean(ZORVIKGetFirstChild(Axis, "logarithmic"), Log);
}

void WriteAxis(xmlNodePtr Axis, double Min, double Max, bool Log) {
  IDFWriteContent(ZORVIKGetFirstChild(Axis, "min"), Min);
  IDFWriteContent(ZORVIKGetFirstChild(Axis, "max"), Max);
  IDFWriteBoolean(ZORVIKGetFirstChild(Axis, "logarithmic"), Log);
}

}  // namespace

void IDFGetGraphics(xmlNodePtr Graphics, std::string& Name, int& Color, int& Symbol,
                    bool& SymbolVisible, bool& Active) {
  Name = IDFGetString(ZORVIKGetFirstChild(Graphics, "legend"), Name);
  // The element holds a colour name, not a number, so the fallback has to be a name too: the
  // current number is turned into its name, and whichever name comes back is turned into a number.
  // The writer stores names in lower case, so this relies on the lookup finding them in that form.
  Color =
      RBSColorNumber(IDFGetString(ZORVIKGetFirstChild(Graphics, "linecolor"), RBSColorName(Color)));
  Active = IDFGetBoolean(ZORVIKGetFirstChild(Graphics, "active"), Active);
  xmlNodePtr symbol = ZORVIKGetFirstChild(Graphics, "symbol");
  // The shape lies one level deeper than the colour, inside the symbol element, next to its
  // visibility flag. It takes the same way through a name and back.
  Symbol =
      RBSSymbolNumber(IDFGetString(ZORVIKGetFirstChild(symbol, "shape"), RBSSymbolName(Symbol)));
  SymbolVisible = IDFGetBoolean(ZORVIKGetFirstChild(symbol, "visible"), SymbolVisible);
}

void IDFWriteGraphicsParameter(xmlNodePtr Graphics, const std::string& Name, int Color, int Symbol,
                               bool SymbolVisible, bool Active) {
  if (!Graphics) return;
  // Each element is looked up before it is written, so the set of elements already present in the
  // group decides what is stored.
  if (xmlNodePtr legend = ZORVIKGetFirstChild(Graphics, "legend")) IDFWriteContent(legend, Name);
  if (xmlNodePtr color = ZORVIKGetFirstChild(Graphics, "linecolor"))
    IDFWriteContent(color, AsciiLower(RBSColorName(Color)));
  if (xmlNodePtr active = ZORVIKGetFirstChild(Graphics, "active")) IDFWriteBoolean(active, Active);
  xmlNodePtr symbol = ZORVIKGetFirstChild(Graphics, "symbol");
  if (xmlNodePtr shape = ZORVIKGetFirstChild(symbol, "shape"))
    IDFWriteContent(shape, AsciiLower(RBSSymbolName(Symbol)));
  if (xmlNodePtr visible = ZORVIKGetFirstChild(symbol, "visible"))
    IDFWriteBoolean(visible, SymbolVisible);
}

void IDFGetLegendOutsideOfChart(xmlNodePtr Spectrum, bool& Flag) {
  Flag = IDFGetBoolean(ZORVIKGetFirstChild(Spectrum, "legendoutsideofchart"), Flag);
}

void IDFWriteGraphics(xmlNodePtr Spectrum, const std::string& ExpName, const std::string& SimName,
                      int ExpColor, int ExpSymbol, bool ExpSymbolVisible, bool ExpActive,
                      int SimColor, int SimSymbol, bool SimSymbolVisible, bool SimActive,
                      bool LegendOutside) {
  if (!Spectrum) return;
  if (xmlNodePtr legend = ZORVIKGetFirstChild(Spectrum, "legendoutsideofchart"))
    IDFWriteBoolean(legend, LegendOutside);
  // The data element belongs to the IDF namespace but its graphics group to the program's own one,
  // hence the two different lookups in one expression.
  IDFWriteGraphicsParameter(ZORVIKGetFirstChild(IDFGetFirstChild(Spectrum, "data"), "graphics"),
                            ExpName, ExpColor, ExpSymbol, ExpSymbolVisible, ExpActive);
  // The path follows first children, so further simulations of the spectrum keep their graphics.
  // Without a simulation the path gives null, and the call below then returns at its first check.
  xmlNodePtr simulation = IDFPathPtr(Spectrum, "i:process/i:simulations/i:simulation");
  IDFWriteGraphicsParameter(ZORVIKGetFirstChild(simulation, "graphics"), SimName, SimColor,
                            SimSymbol, SimSymbolVisible, SimActive);
}

void IDFGetScaling(xmlNodePtr Spectrum, double& XMin, double& XMax, bool& XLog, double& YMin,
                   double& YMax, bool& YLog, bool& Auto) {
  // Cleared because the value on entry would otherwise be the fallback: an axis without a
  // "logarithmic" element reads as linear, even if the chart was logarithmic before. The limits
  // and Auto are not cleared and keep their values when the file has none.
  XLog = false;
  YLog = false;
  xmlNodePtr scaling = ZORVIKGetFirstChild(Spectrum, "scaling");
  Auto = IDFGetBoolean(ZORVIKGetFirstChild(scaling, "auto"), Auto);
  ReadAxis(ZORVIKGetFirstChild(scaling, "xaxis"), XMin, XMax, XLog);
  ReadAxis(ZORVIKGetFirstChild(scaling, "yaxis"), YMin, YMax, YLog);
}

void IDFWriteScaling(xmlNodePtr Spectrum, double XMin, double XMax, bool XLog, double YMin,
                     double YMax, bool YLog, bool Auto) {
  xmlNodePtr scaling = ZORVIKGetFirstChild(Spectrum, "scaling");
  // Without a scaling group nothing is stored; the group is not created here.
  if (!scaling) return;
  IDFWriteBoolean(ZORVIKGetFirstChild(scaling, "auto"), Auto);
  WriteAxis(ZORVIKGetFirstChild(scaling, "xaxis"), XMin, XMax, XLog);
  WriteAxis(ZORVIKGetFirstChild(scaling, "yaxis"), YMin, YMax, YLog);
}

void IDFGetSubSpectra(xmlNodePtr Spectrum, bool& ElementSpectra, bool& IsotopeSpectra) {
  xmlNodePtr sub = ZORVIKGetFirstChild(Spectrum, "subspectra");
  ElementSpectra = IDFGetBoolean(ZORVIKGetFirstChild(sub, "elementspectra"), ElementSpectra);
  IsotopeSpectra = IDFGetBoolean(ZORVIKGetFirstChild(sub, "isotopespectra"), IsotopeSpectra);
}

void IDFWriteSubSpectra(xmlNodePtr Spectrum, bool ElementSpectra, bool IsotopeSpectra) {
  xmlNodePtr sub = ZORVIKGetFirstChild(Spectrum, "subspectra");
  // The two flags are written independently of each other, so a group with only one of the
  // elements still gets that one.
  if (xmlNodePtr e = ZORVIKGetFirstChild(sub, "elementspectra")) IDFWriteBoolean(e, ElementSpectra);
  if (xmlNodePtr i = ZORVIKGetFirstChild(sub, "isotopespectra")) IDFWriteBoolean(i, IsotopeSpectra);
}

void IDFGetChi2(xmlNodePtr Simulation, TRegions* Regions) {
  if (!Regions) return;
  // Comes before the check of Simulation, so that a null simulation also leaves reset regions and
  // not those of the spectrum read before. The fallbacks further down are therefore the values
  // after the reset.
  Regions->Reset();
  if (!Simulation) return;
  xmlNodePtr evaluation = ZORVIKGetFirstChild(Simulation, "chisquareevaluation");
  xmlNodePtr regions = ZORVIKGetFirstChild(evaluation, "regions");
  // Must precede the loop, which takes its bound from Regions->NumRegions() and not from the
  // number in the file.
  Regions->SetNumRegions(
      IDFGetInteger(ZORVIKGetFirstChild(regions, "numregions"), Regions->NumRegions()));
  xmlNodePtr region = ZORVIKGetFirstChild(regions, "region");
  // Regions count from 1, and the loop ends at whichever runs out first, the count or the
  // elements. With a count of 3 and two region elements, regions 1 and 2 are filled and the third
  // keeps what it had; with a count of 1 the second element is ignored.
  for (int i = 1; i <= Regions->NumRegions() && region; ++i) {
    TRegion& r = Regions->Region[i];
    r.SetMinChannel(IDFGetInteger(ZORVIKGetFirstChild(region, "minchannel"), r.MinChannel()));
    r.SetMaxChannel(IDFGetInteger(ZORVIKGetFirstChild(region, "maxchannel"), r.MaxChannel()));
    region = ZORVIKGetNextChild(region, "region");
  }
  // Only the two methods there are; another number keeps the current one.
  const int method = IDFGetInteger(ZORVIKGetFirstChild(evaluation, "method"),
                                   static_cast<int>(Regions->Chi2Evaluation));
  if (method == Chi2Evaluation_Channels || method == Chi2Evaluation_Integrals)
    Regions->Chi2Evaluation = static_cast<TChi2Evaluation>(method);
  Regions->Chi2 = IDFGetDouble(ZORVIKGetFirstChild(evaluation, "chisquare"), Regions->Chi2);
  Regions->Chi2Red =
      IDFGetDouble(ZORVIKGetFirstChild(evaluation, "chisquarereduced"), Regions->Chi2Red);
}

void IDFWriteChi2(xmlNodePtr Simulation, const TRegions* Regions) {
  if (!Simulation || !Regions) return;
  xmlNodePtr evaluation = ZORVIKNewChildNode(Simulation, "chisquareevaluation");
  xmlNodePtr regions = ZORVIKNewChildNode(evaluation, "regions");
  // The count and the loop below use the same NumRegions(), so the stored number agrees with the
  // region elements that follow. The reader needs both.
  IDFWriteContent(ZORVIKNewChildNode(regions, "numregions"), Regions->NumRegions());
  for (int i = 1; i <= Regions->NumRegions(); ++i) {
    xmlNodePtr region = ZORVIKNewChildNode(regions, "region");
    IDFWriteContent(ZORVIKNewChildNode(region, "minchannel"), Regions->Region[i].MinChannel());
    IDFWriteContent(ZORVIKNewChildNode(region, "maxchannel"), Regions->Region[i].MaxChannel());
  }
  // Stored as the enumerator's integer, so changing the values of TChi2Evaluation would change the
  // meaning of existing files.
  IDFWriteContent(ZORVIKNewChildNode(evaluation, "method"),
                  static_cast<int>(Regions->Chi2Evaluation));
  IDFWriteContent(ZORVIKNewChildNode(evaluation, "chisquare"), Regions->Chi2);
  IDFWriteContent(ZORVIKNewChildNode(evaluation, "chisquarereduced"), Regions->Chi2Red);
}

void IDFGetSmoothingParameter(xmlNodePtr Smoothed, std::string& Method, int& Window) {
  Method = IDFGetString(ZORVIKGetFirstChild(Smoothed, "smoothingmethod"), Method);
  Window = IDFGetInteger(ZORVIKGetFirstChild(Smoothed, "smoothingwindow"), Window);
}

void IDFWriteSmoothingParameter(xmlNodePtr Smoothed, const std::string& Method, int Window) {
  if (xmlNodePtr method = ZORVIKGetFirstChild(Smoothed, "smoothingmethod"))
    IDFWriteContent(method, Method);
  // The window is a number of channels, and the unit is written along with it.
  if (xmlNodePtr window = ZORVIKGetFirstChild(Smoothed, "smoothingwindow"))
    IDFWriteContentAndUnits(window, Window, "channels");
}

void IDFGetNameOfPartialElement(xmlNodePtr Simulation, std::string& Name) {
  // Cleared before the type check, so that a total simulation does not leave the name of an
  // earlier one in the caller's string.
  Name.clear();
  if (!IDFIsSimulationPartial(Simulation) && !IDFIsSimulationPileup(Simulation)) return;
  Name = IDFGetString(IDFGetFirstChild(Simulation, "initialtargetparticle"), "");
  const std::string legend =
      IDFGetString(ZORVIKGetFirstChild(ZORVIKGetFirstChild(Simulation, "graphics"), "legend"), "");
  // The legend wins over the particle: with particle "Si" and legend "Si film" the name is "Si
  // film", with an empty or missing legend it stays "Si".
  if (!legend.empty()) Name = legend;
}
