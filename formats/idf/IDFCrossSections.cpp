/*
 * Stores the choice of cross-sections of a simulation in a document and restores it. Writing turns
 * each Rutherford entry into an explicit yes or no with an energy window, and each other chosen
 * entry into a file reference or an inline table, depending on its kind. Reading first builds the
 * list that fits projectile, target and angle, then applies the document in passes: the general
 * Rutherford default, the Rutherford elements, the named files and last the inline tables.
 * Reactions are classified by comparing their particles. Energies are in keV in memory and come
 * from the accessor in eV.
 */
#include "formats/idf/IDFCrossSections.h"

#include <cmath>
#include <vector>

#include "core/Calc.h"
#include "core/StringUtils.h"
#include "formats/CrSecIO.h"
#include "formats/CrSecListIO.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFTarget.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"

namespace {

// An extra reaction kind for the switch in RestoreRutherford, recognised by the element
// Rutherford2 and not by the particles. It must differ from the elastic and recoil kinds, which
// are cases of the same switch.
constexpr int KindRBS2 = 5;

// Works without a loaded element list by giving the placeholder "XX", so writing a reaction does
// not depend on that global being set.
std::string ElementName(int Z) {
  return Trim(ListOfElements != nullptr ? ListOfElements->ElementName(Z) : std::string("XX"));
}

// Rounded mass number followed by the element name.
std::string NuclideName(int Z, double M) { return IsotopeMass(M) + ElementName(Z); }

// Converts the letters a to z alone and is independent of the locale; all other bytes pass
// unchanged.
std::string UpperCase(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

std::string FileNameWithoutDirectory(const std::string& FileName) {
  // Both separators count on every platform, since a path may come from another system:
  // "data/run\a.xml" gives "a.xml". A name without a separator is returned whole.
  const std::size_t p = FileName.find_last_of("/\\");
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

// Reuses a container that is already there, so writing does not add a second one beside it.
xmlNodePtr FindOrCreate(xmlNodePtr Parent, const char* Name) {
  xmlNodePtr node = IDFGetFirstChild(Parent, Name);
  return node != nullptr ? node : IDFNewChildNode(Parent, Name);
}

// Path below Node through IDF elements; null when a step is missing.
xmlNodePtr Child(xmlNodePtr Node, std::initializer_list<const char*> Names) {
  for (const char* name : Names) Node = IDFGetFirstChild(Node, name);
  return Node;
}

// Called once for the energies and once for the cross-sections of the same points, which keeps
// both lists equally long and in step. Points count from 1, and D must have data, which the caller
// checks.
void WriteValues(xmlNodePtr Node, const TCrSecData& D, bool Energies) {
  std::string text;
  for (int k = 1; k <= D.NumPoints; ++k)
    text += FormatReal23(Energies ? D.PDataPoint->E[k] : D.PDataPoint->Sigma[k]) + " ";
  IDFWriteContent(Node, text);
}

bool SameNuclide(const TElement& A, const TElement& B) {
  // Masses are compared after rounding to the mass number, so 4.0026 and 4.0015 count as the same
  // nuclide, while 10.013 and 11.009 do not.
  return A.Z == B.Z && std::nearbyint(A.M) == std::nearbyint(B.M);
}

// The Rutherford default of the spectrum of a simulation; true without one.
bool RutherfordDefault(xmlNodePtr Simulation) {
  // The defaults are not below the simulation but below its grandparent, hence the two steps up.
  xmlNodePtr process = IDFGetParent(IDFGetParent(Simulation));
  return IDFGetBoolean(Child(process, {"physicsdefaults", "crosssectiondefault", "Rutherford"}),
                       true);
}

// Gathers the elements in document order, so that the separate passes of the reader all work on
// the same sequence.
std::vector<xmlNodePtr> CrossSectionNodes(xmlNodePtr Simulation) {
  std::vector<xmlNodePtr> nodes;
  xmlNodePtr parent = Child(Simulation, {"physics", "crosssections"});
  for (xmlNodePtr n = IDFGetFirstChild(parent, "crosssection"); n != nullptr;
       n = IDFGetNextChild(n, "crosssection"))
    nodes.push_back(n);
  return nodes;
}

// The Rutherford choice and window of one i:crosssection for every isotope
// of its target.
void RestoreRutherford(xmlNodePtr CrossSection, const TElement& Projectile, bool Default,
                       TListOfCrSecs& List) {
  TElement target, incident, final, exit;
  double q = 0.0;
  int kind = IDFReactionOther;
  // The kind found here decides which set of Rutherford entries is changed. A reaction that is
  // neither elastic nor recoil falls to the default case and changes nothing.
  IDFGetReaction(CrossSection, &Projectile, target, incident, final, exit, q, kind);
  xmlNodePtr overrideNode = IDFGetFirstChild(CrossSection, "crosssectionoverride");
  xmlNodePtr rutherford = IDFGetFirstChild(overrideNode, "Rutherford");
  xmlNodePtr rutherford2 = ZORVIKGetFirstChild(overrideNode, "Rutherford2");
  // Elements that carry a file or a table have neither flag, and must not disturb the Rutherford
  // choice of their target.
  if (rutherford == nullptr && rutherford2 == nullptr) return;
  // The particles of this kind do not tell it from ordinary elastic scattering, so the element
  // name overrules the classification.
  if (rutherford == nullptr) kind = KindRBS2;
  // A flag whose content cannot be read falls back to the spectrum's default.
  const bool chosen = IDFGetBoolean(rutherford != nullptr ? rutherford : rutherford2, Default);
  xmlNodePtr eMin = IDFGetFirstChild(CrossSection, "energyminimum");
  xmlNodePtr eMax = IDFGetFirstChild(CrossSection, "energymaximum");
  const int Z = target.Z;
  // A target given as a whole element applies the same choice and window to each of its isotopes;
  // a single nuclide runs the loop once. Isotopes count from 1.
  for (int i = 1; i <= target.NumIsotopes; ++i) {
    const double M = target.Isotope[i]->M();
    switch (kind) {
      case IDFReactionElastic:
        chosen ? List.SelectRBSRutherford(Z, M) : List.UnselectRBSRutherford(Z, M);
        // A limit is set only if its element exists, so a missing one leaves the limit in the
        // list. The factor turns eV into keV: 500000 becomes 500.
        if (eMin) List.SetRBSRutherfordEMin(Z, M, IDFGetEnergy(eMin, 0.0) * 0.001);
        if (eMax) List.SetRBSRutherfordEMax(Z, M, IDFGetEnergy(eMax, 0.0) * 0.001);
        break;
      case IDFReactionRecoil:
        chosen ? List.SelectERDRutherford(Z, M) : List.UnselectERDRutherford(Z, M);
        if (eMin) List.SetERDRutherfordEMin(Z, M, IDFGetEnergy(eMin, 0.0) * 0.001);
        if (eMax) List.SetERDRutherfordEMax(Z, M, IDFGetEnergy(eMax, 0.0) * 0.001);
        break;
      case KindRBS2:
        chosen ? List.SelectRBS2Rutherford(Z, M) : List.UnselectRBS2Rutherford(Z, M);
        if (eMin) List.SetRBS2RutherfordEMin(Z, M, IDFGetEnergy(eMin, 0.0) * 0.001);
        if (eMax) List.SetRBS2RutherfordEMax(Z, M, IDFGetEnergy(eMax, 0.0) * 0.001);
        break;
      default:
        break;
    }
  }
}

// The choice of a data file named by one i:crosssection; false when the file
// is neither loaded nor in the cross-section list of the mode.
bool RestoreFile(xmlNodePtr CrossSection, TSimulationMode SimulationMode, TListOfCrSecs& List,
                 std::string& Missing) {
  const std::string name = IDFGetString(Child(CrossSection, {"crosssectionfile", "filename"}), "");
  // An element without a file reference names no file.
  if (name.empty()) return true;
  // The index counts from 1, so a result below 1 means that the list has no such entry.
  const int k = List.FindCrSec(name, "");
  if (k >= 1) {
    TCrSecData& d = *List.CrSecData[k];
    List.Choose[k] = true;
    // The present limit serves as default and is passed in eV, as the accessor expects. With a
    // missing element, 2000 keV goes in as 2000000 and comes back as 2000.
    d.EMin = IDFGetEnergy(IDFGetFirstChild(CrossSection, "energyminimum"), d.EMin * 1000) * 0.001;
    d.EMax = IDFGetEnergy(IDFGetFirstChild(CrossSection, "energymaximum"), d.EMax * 1000) * 0.001;
    return true;
  }
  // The file is known for this mode but is not in the present list, so it is not reported as
  // missing; nothing is selected for it either.
  if (InCrSecList(name, SimulationMode)) return true;
  // Names are separated by line breaks, with none before the first, so the text can list several
  // files.
  if (!Missing.empty()) Missing += "\r\n";
  Missing += name;
  return false;
}

}  // namespace

void IDFWriteCrossSections(xmlDocPtr Doc, xmlNodePtr Simulation, const TListOfCrSecs& List) {
  if (Simulation == nullptr) return;
  xmlNodePtr process = IDFGetParent(IDFGetParent(Simulation));
  // The general default is set to false because each Rutherford entry gets its own flag below. An
  // isotope without an element is then read back as not chosen.
  if (xmlNodePtr d = Child(process, {"physicsdefaults", "crosssectiondefault", "Rutherford"}))
    IDFWriteBoolean(d, false);
  xmlNodePtr parent = FindOrCreate(FindOrCreate(Simulation, "physics"), "crosssections");
  for (int k = 1; k <= List.NumberOfCrSecs; ++k) {
    const TCrSecData* d = List.CrSecData[k].get();
    // A Rutherford entry is written even when it is not chosen, to record the explicit no. Other
    // entries are written only when chosen, so for them the element itself is the choice.
    if (d->IsRutherford() || List.Choose[k]) IDFWriteCrossSection(Doc, parent, d, List.Choose[k]);
  }
}

void IDFWriteCrossSection(xmlDocPtr Doc, xmlNodePtr Parent, const TCrSecData* CrSecData,
                          bool Chosen) {
  if (CrSecData == nullptr || Parent == nullptr) return;
  const TCrSecData& D = *CrSecData;
  xmlNodePtr node = IDFNewChildNode(Parent, "crosssection");
  IDFWriteContent(IDFNewChildNode(node, "crosssectionframe"), std::string("lab"));
  const char* type = "";
  // Ratios to Rutherford, type 2, are filed as differential too; the axis unit "rr" of an inline
  // table tells them apart. A type outside 0 to 2 leaves the text empty.
  if (D.CrSecDataTyp == 0 || D.CrSecDataTyp == 2) type = "differential";
  if (D.CrSecDataTyp == 1) type = "total";
  IDFWriteContent(IDFNewChildNode(node, "crosssectiontype"), std::string(type));
  IDFWriteContentAndUnits(IDFNewChildNode(node, "energyminimum"), D.EMin, "keV");
  IDFWriteContentAndUnits(IDFNewChildNode(node, "energymaximum"), D.EMax, "keV");
  IDFWriteReaction(Doc, node, CrSecData);
  // The kind is tested before the data type, so a Rutherford entry is written as a flag and never
  // as a file or table. Of the remaining entries, only data types 2 and 4 add anything beyond
  // window and reaction.
  if (D.Typ == TCrSecKind::RBS || D.Typ == TCrSecKind::ERD) {
    IDFWriteBoolean(IDFNewChildNode(IDFNewChildNode(node, "crosssectionoverride"), "Rutherford"),
                    Chosen);
  } else if (D.Typ == TCrSecKind::RBS2) {
    IDFWriteBoolean(
        ZORVIKNewChildNode(IDFNewChildNode(node, "crosssectionoverride"), "Rutherford2"), Chosen);
  } else if (D.DataTyp == 2) {
    IDFWriteCrossSectionFile(Doc, node, D);
  } else if (D.DataTyp == 4) {
    IDFWriteCrossSectionToIDF(Doc, node, D);
  }
}

void IDFWriteReaction(xmlDocPtr, xmlNodePtr Parent, const TCrSecData* CrSecData) {
  if (CrSecData == nullptr || Parent == nullptr) return;
  const TCrSecData& D = *CrSecData;
  xmlNodePtr reaction = IDFNewChildNode(Parent, "reaction");
  // A cross-section valid for all isotopes names the bare element, "Si" instead of "28Si". The
  // reader recovers this from a target with more than one isotope. Incident and exit particle keep
  // their mass number in both cases.
  IDFWriteContent(IDFNewChildNode(reaction, "initialtargetparticle"),
                  D.AllIsotopes ? ElementName(D.ZAA) : NuclideName(D.ZAA, D.MAA));
  IDFWriteContent(IDFNewChildNode(reaction, "incidentparticle"), NuclideName(D.ZA, D.MA));
  IDFWriteContent(IDFNewChildNode(reaction, "exitparticle"), NuclideName(D.ZB, D.MB));
  IDFWriteContent(IDFNewChildNode(reaction, "finaltargetparticle"),
                  D.AllIsotopes ? ElementName(D.ZBB) : NuclideName(D.ZBB, D.MBB));
  IDFWriteContentAndUnits(IDFNewChildNode(reaction, "reactionQ"), D.Q, "keV");
}

void IDFWriteCrossSectionFile(xmlDocPtr, xmlNodePtr Parent, const TCrSecData& D) {
  xmlNodePtr file = IDFNewChildNode(Parent, "crosssectionfile");
  IDFWriteContent(IDFNewChildNode(file, "filename"), D.GenericFileName());
  IDFWriteContent(IDFNewChildNode(file, "fileformat"),
                  std::string(D.DataTyp == 2 ? "r33" : "other"));
  // The source is judged from the stored file name in any letter case, which may include the
  // directory, while the name written above is the generic one.
  const bool ibandl = UpperCase(D.FileName).find("IBANDL") != std::string::npos;
  IDFWriteContent(IDFNewChildNode(file, "filesource"), std::string(ibandl ? "IBANDL" : "ZORVIK"));
}

void IDFWriteCrossSectionToIDF(xmlDocPtr, xmlNodePtr Parent, const TCrSecData& D) {
  xmlNodePtr data = IDFNewChildNode(Parent, "crosssectiondata");
  IDFWriteContent(IDFNewChildNode(IDFNewChildNode(data, "xaxis"), "axisunit"), std::string("keV"));
  const char* unit = D.CrSecDataTyp == 0   ? "mb/sr"
                     : D.CrSecDataTyp == 1 ? "mb"
                     : D.CrSecDataTyp == 2 ? "rr"
                                           : "";
  IDFWriteContent(IDFNewChildNode(IDFNewChildNode(data, "yaxis"), "axisunit"), std::string(unit));
  xmlNodePtr x = IDFNewChildNode(data, "x");
  xmlNodePtr y = IDFNewChildNode(data, "y");
  // Without points the x and y elements stay empty, and the reader then yields no cross-section.
  if (!D.HasData()) return;
  WriteValues(x, D, true);
  WriteValues(y, D, false);
}

void IDFGetReaction(xmlNodePtr CrossSection, const TElement* Projectile, TElement& Target,
                    TElement& Incident, TElement& Final, TElement& Exit, double& Q, int& Kind) {
  // All outputs are cleared first, so a null or incomplete element cannot leave values of an
  // earlier call.
  Target.Reset(false);
  Incident.Reset(false);
  Final.Reset(false);
  Exit.Reset(false);
  Q = 0.0;
  Kind = IDFReactionOther;
  if (CrossSection == nullptr) return;
  xmlNodePtr r = IDFGetFirstChild(CrossSection, "reaction");
  IDFGetElement(IDFGetFirstChild(r, "initialtargetparticle"), Target);
  IDFGetElement(IDFGetFirstChild(r, "incidentparticle"), Incident);
  // The fallbacks build on each other and need this order: the projectile replaces a missing
  // incident particle, which in turn replaces a missing exit particle, as the target replaces a
  // missing final one. With only 28Si given as target and 4He as projectile, the reaction is
  // 28Si(4He,4He)28Si and counts as elastic.
  if (Incident.Z <= 0 && Projectile != nullptr) Incident.SetEqual(Projectile, false);
  IDFGetElement(IDFGetFirstChild(r, "finaltargetparticle"), Final);
  if (Final.Z <= 0) Final.SetEqual(&Target, false);
  IDFGetElement(IDFGetFirstChild(r, "exitparticle"), Exit);
  if (Exit.Z <= 0) Exit.SetEqual(&Incident, false);
  Q = IDFGetEnergy(IDFGetFirstChild(r, "reactionQ"), 0.0) * 0.001;
  // A reaction that releases or takes up energy is neither elastic nor a recoil, whatever its
  // particles, so it keeps the kind set at the start.
  if (Q != 0.0) return;
  if (SameNuclide(Incident, Exit) && SameNuclide(Target, Final)) Kind = IDFReactionElastic;
  // Equal particles everywhere count as a recoil.
  if (SameNuclide(Target, Exit)) Kind = IDFReactionRecoil;
}

void IDFGetCrossSectionFromIDF(const std::string& DocFileName, xmlNodePtr CrossSection,
                               const TElement& Projectile, std::unique_ptr<TCrSecData>& CrSecData) {
  // Cleared at the start and filled only at the end, so a null result means that the element held
  // no usable table.
  CrSecData.reset();
  xmlNodePtr c = IDFGetFirstChild(CrossSection, "crosssectiondata");
  if (c == nullptr) return;
  const std::string xUnit = IDFGetContent(Child(c, {"xaxis", "axisunit"}));
  // A trial conversion of 1 with 0 as fallback: a known unit cannot give 0, so 0 exposes an
  // unknown one before any point is converted.
  if (IDFConvertEnergy(1.0, xUnit, 0.0) == 0.0) return;
  const std::string yUnit = IDFGetContent(Child(c, {"yaxis", "axisunit"}));
  int kind = 0;
  double yFactor = 1.0;  // to mb/sr, mb, or 1 for ratios
  // The unit alone decides the type of data: ratio first, then differential, then total. The
  // converted value of one unit, times 1000, gives the factor to millibarn, which is 1 for
  // "mb/sr". An unknown unit ends the import.
  if (yUnit == "rr") {
    kind = 2;
  } else if (const double f = IDFConvertCrossSectionDifferential("1", yUnit, 0.0); f != 0.0) {
    yFactor = f * 1000;
  } else if (const double t = IDFConvertCrossSectionTotal("1", yUnit, 0.0); t != 0.0) {
    kind = 1;
    yFactor = t * 1000;
  } else {
    return;
  }
  const std::vector<double> x = IDFGetDoubleArray(IDFGetFirstChild(c, "x"));
  const std::vector<double> y = IDFGetDoubleArray(IDFGetFirstChild(c, "y"));
  // Surplus values of the longer list are dropped: 5 energies with 4 cross-sections give 4 points.
  const std::size_t n = std::min(x.size(), y.size());
  if (n == 0) return;

  auto d = std::make_unique<TCrSecData>(4, false);
  d->CrSecDataTyp = static_cast<std::int8_t>(kind);
  for (std::size_t k = 0; k < n; ++k)
    d->AddDataPoint(IDFConvertEnergy(x[k], xUnit, 0.0) * 0.001, y[k] * yFactor, 0.0, 0.0, false);

  TElement target, incident, final, exit;
  int reactionKind = IDFReactionOther;
  IDFGetReaction(CrossSection, &Projectile, target, incident, final, exit, d->Q, reactionKind);
  d->ZAA = target.Z;
  d->MAA = target.M;
  // The projectile of the simulation is used here, not the incident particle named in the element.
  d->ZA = Projectile.Z;
  d->MA = Projectile.M;
  d->ZB = exit.Z;
  d->MB = exit.M;
  d->ZBB = final.Z;
  d->MBB = final.M;
  d->AllIsotopes = target.NumIsotopes > 1;
  // Elastic and recoil tables get the non-Rutherford kinds. With the kinds RBS or ERD the writer
  // would store only a Rutherford flag and lose the points.
  d->Typ = reactionKind == IDFReactionElastic  ? TCrSecKind::EBS
           : reactionKind == IDFReactionRecoil ? TCrSecKind::ERDNonRutherford
                                               : TCrSecKind::NRA;
  // Read after the points have been added; a missing element keeps the limit that the object holds
  // by then.
  d->EMin = IDFGetEnergy(IDFGetFirstChild(CrossSection, "energyminimum"), d->EMin * 1000) * 0.001;
  d->EMax = IDFGetEnergy(IDFGetFirstChild(CrossSection, "energymaximum"), d->EMax * 1000) * 0.001;

  d->FileName = FileNameWithoutDirectory(DocFileName);
  const std::string a = IsotopeMass(d->MA) + Projectile.Name;
  const std::string b = IsotopeMass(d->MB) + exit.Name;
  // Gives "28Si(4He,4He)28Si" for one isotope and "Si(4He,4He)Si" when the data hold for all of
  // them.
  if (d->AllIsotopes)
    d->Reaction = target.Name + "(" + a + "," + b + ")" + final.Name;
  else
    d->Reaction = IsotopeMass(d->MAA) + target.Name + "(" + a + "," + b + ")" +
                  IsotopeMass(d->MBB) + final.Name;
  d->Source = "File: " + d->FileName;
  CrSecData = std::move(d);
}

bool IDFGetCrossSections(xmlDocPtr, const std::string& DocFileName, xmlNodePtr Node,
                         const TElement& Projectile, const TZandMList& TargetIsotopes,
                         int NumTargetIsotopes, double Theta, bool Isotopes,
                         TSimulationMode SimulationMode, TListOfCrSecs& List,
                         std::string& Missing) {
  bool result = true;
  Missing.clear();
  // The list is rebuilt before anything is restored, because the later steps select among its
  // entries. With an empty list or a node that is no simulation, it stays as built and the result
  // is true.
  MakeListOfCrSecs(Projectile, TargetIsotopes, NumTargetIsotopes, Theta, Isotopes, SimulationMode,
                   List);
  if (List.NumberOfCrSecs == 0 || IDFGetName(Node) != "simulation") return result;

  const bool rutherford = RutherfordDefault(Node);
  // The default must be applied to all entries before the single elements are read, or it would
  // wipe out their choices.
  if (rutherford)
    List.SelectRutherfordAll();
  else
    List.UnselectRutherfordAll();
  const std::vector<xmlNodePtr> nodes = CrossSectionNodes(Node);
  for (xmlNodePtr cs : nodes) RestoreRutherford(cs, Projectile, rutherford, List);
  // A missing file makes the result false but does not stop the pass, so the other files are still
  // chosen and Missing names each one not found.
  for (xmlNodePtr cs : nodes)
    if (!RestoreFile(cs, SimulationMode, List, Missing)) result = false;
  // Inline tables are added last, after the named files have been looked up, so a file name is
  // matched only against entries of the freshly built list.
  for (xmlNodePtr cs : nodes) {
    std::unique_ptr<TCrSecData> data;
    IDFGetCrossSectionFromIDF(DocFileName, cs, Projectile, data);
    if (data) List.AddCrSec(*data, true);
  }
  // Reached only when a simulation has been read, so a list left at its built state does not get
  // this mark from here.
  List.SetUserSelected(true);
  return result;
}

// Derives the isotopes from the target and the angle from the setup, then calls the version above.
// Calc has to be read beforehand, because its Isotopes setting takes part in building the list.
bool IDFGetCrossSections(xmlDocPtr Doc, const std::string& DocFileName, xmlNodePtr Node,
                         const TElement& Projectile, const TTarget& Target, const TSetup& Setup,
                         const TCalc& Calc, TSimulationMode SimulationMode, TListOfCrSecs& List,
                         std::string& Missing) {
  int n = 0;
  TZandMList isotopes;
  Target.MakeListOfIsotopes(n, isotopes, 0);
  return IDFGetCrossSections(Doc, DocFileName, Node, Projectile, isotopes, n, Setup.Theta(),
                             Calc.Isotopes, SimulationMode, List, Missing);
}
