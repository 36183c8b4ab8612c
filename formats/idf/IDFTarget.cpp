/*
 * Converts layers, targets, foils, windows and beam particles between an XML document and the
 * program's layer and element objects. Reading a layer leads from element texts through grouping
 * by atomic number to a normalised layer; its mean mass is known only then, and the thickness,
 * density and spread conversions need it. Target, foil and window share one layer loop and differ
 * in the node where it starts. The writers append new layer nodes but fill target and beam nodes
 * that they look up in the document. MessageDlgX and ListOfElements are global and may be null:
 * messages are then dropped and element names become "XX".
 */
#include "formats/idf/IDFTarget.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"

namespace {

// Passed as the default to quantity readers, so that "no value" can be told from a real 0. Test it
// with std::isnan, since NaN compares unequal even to itself.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// One row links a word of the file to a type number. Readers search by word and writers by number,
// so both must be unique within a table.
struct TRoughnessWord {
  std::string_view Word;
  int Type;
};

// Lorentz and Gaussian have no meaning for a single layer but are kept, so
// that a file gives back the type it was written with.
constexpr TRoughnessWord kRoughnessWords[] = {{"none", RoughnessNone},
                                              {"Lorentz", 1},
                                              {"Gaussian", 2},
                                              {"Gamma", RoughnessGamma},
                                              {"file", RoughnessFromFile}};

// A type without a row gives an empty text. It matches no word on reading, so the type then
// follows from the hasroughness flag alone.
std::string RoughnessWord(int Type) {
  for (const TRoughnessWord& w : kRoughnessWords)
    if (w.Type == Type) return std::string(w.Word);
  return {};
}

// Changes only the letters a to z, whatever the locale, so "He" becomes "HE".
std::string UpperCase(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

// Lets only one or two capital letters through to the element lookup: "HE" passes, "4HE" and an
// empty text do not. The text must already be in capitals.
bool IsSymbolText(const std::string& S) {
  if (S.empty() || S.size() > 2) return false;
  for (char c : S)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// A file name of the document, made absolute against the folder of
// DocFileName (the current folder for a document without file name).
std::string AbsoluteFileName(std::string Name, const std::string& DocFileName) {
  // An empty name means no file and must stay empty; joined to the folder it would name the folder
  // itself.
  if (Name.empty()) return Name;
  // Only Windows takes a backslash as a separator; elsewhere it would become part of the file
  // name.
  for (char& c : Name)
    if (c == '\\') c = '/';
  std::error_code ec;
  std::filesystem::path path(Name);
  // The document name may be relative too, so it is made absolute before its folder is taken. With
  // the document "/data/run/a.xml", the name "../r.txt" becomes "/data/r.txt" once normalised.
  if (path.is_relative() && !DocFileName.empty())
    path = std::filesystem::absolute(DocFileName, ec).parent_path() / path;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? Name : absolute.lexically_normal().string();
}

// FileName relative to the folder of DocFileName, with "/" between folders;
// as given without a document file name.
std::string RelativeFileName(const std::string& FileName, const std::string& DocFileName) {
  if (FileName.empty() || DocFileName.empty()) return FileName;
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(FileName, ec).lexically_normal();
  if (ec) return FileName;
  const std::filesystem::path folder =
      std::filesystem::absolute(DocFileName, ec).lexically_normal().parent_path();
  if (ec) return FileName;
  // Compares the paths as text, without looking at the disk: "/data/r/x.txt" beside "/data/a.xml"
  // gives "r/x.txt". The result is empty when no relative path exists, as between two Windows
  // drives, and the name is then kept as given.
  const std::filesystem::path relative = file.lexically_relative(folder);
  return relative.empty() ? FileName : relative.generic_string();
}

void ShowTooManyElements() {
  if (MessageDlgX)
    MessageDlgX->ShowError(
        "Problem adding element",
        "Cannot add an element: The maximum number of elements has been reached.\r\n" +
            ConcatWords("The maximum number of elements is", std::to_string(MaxLayerElements),
                        "."));
}

// The entries of one element combined into one: concentrations summed, the
// isotope abundances weighted by the entries' concentrations (equally when
// they are all 0).
std::unique_ptr<TElement> Combine(const std::vector<std::unique_ptr<TElement>>& Entries) {
  // Entries must not be empty and must share one atomic number. The first entry supplies all that
  // is not rewritten below, and a lone entry keeps its isotopes as they are.
  auto combined = std::make_unique<TElement>(Entries.front().get());
  if (Entries.size() == 1) return combined;
  double total = 0;
  for (const auto& e : Entries) total += e->c;
  combined->DeleteAllIsotopes();
  for (const auto& e : Entries) {
    // With a total of 0 each entry weighs 1, so the isotope mix survives although the element's
    // concentration stays 0.
    const double weight = total > 0 ? e->c : 1.0;
    double sum = 0;
    // Dividing by this sum makes the result independent of how an entry's abundances are scaled.
    // Entries of 28Si with 0.6 and 30Si with 0.2 give the amounts 0.6 and 0.2, which add up to the
    // total of 0.8 and not to 1.
    for (int i = 1; i <= e->NumIsotopes; ++i) sum += e->Isotope[i]->c;
    for (int i = 1; i <= e->NumIsotopes; ++i) {
      const TIsotope& iso = *e->Isotope[i];
      const double amount = sum > 0 ? weight * iso.c / sum : 0;
      // Isotopes count from 1. When no mass matches, j ends one past the last isotope, which is
      // the place a newly added one takes.
      int j = 1;
      while (j <= combined->NumIsotopes && !SameIsotopeMass(combined->Isotope[j]->M(), iso.M()))
        ++j;
      if (j > combined->NumIsotopes) {
        // An isotope that cannot be added is left out. One that was added starts at 0, so that its
        // copied abundance is not counted on top of the amount.
        if (!combined->AddIsotope(&iso)) continue;
        combined->Isotope[j]->c = 0;
      }
      combined->Isotope[j]->c += amount;
    }
  }
  combined->c = total;
  return combined;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// A molecule written as a formula of element texts with optional counts,
// blanks optional: "SiO2", "Si 1 O 2", "Co 0.50 Pt 0.50", "Co1Pt1", "28Si O2".
// A number after a symbol is its count (1 when none); a number before a
// symbol is a mass number. Each part gets Concentration x its share of the
// counts; false (Parts untouched) when any part is not an element.
bool ParseFormula(const std::string& Text, double Concentration,
                  std::vector<std::unique_ptr<TElement>>& Parts) {
  struct TPart {
    std::string Element;
    double Count = 1;
  };
  // Parts are parsed completely before any element is built, so a syntax error late in the text
  // costs no table lookups.
  std::vector<TPart> parts;
  std::size_t i = 0;
  const std::size_t n = Text.size();
  // This lambda and the next move the shared position i. The number reader takes digits and points
  // only and leaves the check of the count to TryStrToNumber; an exponent such as "1e3" stops at
  // the "e", which then fails as the start of a symbol.
  auto skipBlanks = [&] {
    while (i < n && (Text[i] == ' ' || Text[i] == '\t')) ++i;
  };
  auto number = [&](std::string& Digits) {
    const std::size_t start = i;
    while (i < n && (IsDigit(Text[i]) || Text[i] == '.')) ++i;
    Digits = Text.substr(start, i - start);
  };
  skipBlanks();
  while (i < n) {
    TPart part;
    std::string mass;
    // Digits found here are a mass number, because a count was already consumed with the symbol
    // before it. So "O2 28Si" holds 28Si, whereas "O 28Si" is read as 28 O and one Si.
    number(mass);
    skipBlanks();
    if (i >= n || !IsUpper(Text[i])) return false;
    if (!mass.empty() && mass.find('.') != std::string::npos) return false;
    part.Element = mass + Text[i++];
    // A small letter directly after the capital belongs to the symbol: "Co" is one element, "CO"
    // is two.
    if (i < n && IsLower(Text[i])) part.Element += Text[i++];
    skipBlanks();
    if (i < n && IsDigit(Text[i])) {
      std::string count;
      number(count);
      if (!TryStrToNumber(count, part.Count)) return false;
      skipBlanks();
    }
    // Counts must be positive and finite, so that the total used as divisor below cannot be 0.
    if (!std::isfinite(part.Count) || part.Count <= 0) return false;
    parts.push_back(part);
  }
  // A single element text is no formula.
  if (parts.size() < 2 && (parts.empty() || parts.front().Count == 1)) return false;
  // A single part gets this far only with a count other than 1; "O2" then receives the whole
  // concentration. For "28Si O2" with concentration 0.9 the total is 3, which gives 0.3 to 28Si
  // and 0.6 to O.
  double total = 0;
  for (const TPart& p : parts) total += p.Count;
  // Elements collect here first and move to Parts only after the last one has been recognised.
  std::vector<std::unique_ptr<TElement>> read;
  for (const TPart& p : parts) {
    auto element = std::make_unique<TElement>();
    IDFGetElement(p.Element, *element);
    if (IsUnknownElement(element->Name)) return false;
    element->c = Concentration * p.Count / total;
    read.push_back(std::move(element));
  }
  for (auto& e : read) Parts.push_back(std::move(e));
  return true;
}

// The number of the layer element among the layers of its parent (from 1).
int LayerNumber(xmlNodePtr Node) {
  // Counts the preceding layer siblings and passes over text nodes and other elements. The number
  // is the place in the file, which differs from the index in the target once a layer has been
  // skipped.
  int number = 1;
  for (xmlNodePtr p = Node ? Node->prev : nullptr; p; p = p->prev)
    if (p->type == XML_ELEMENT_NODE && IDFGetName(p) == "layer") ++number;
  return number;
}

void ShowRefusedLayer(xmlNodePtr Layer, const std::string& Why) {
  if (MessageDlgX)
    MessageDlgX->ShowWarning(
        "Layer not read",
        ConcatWords(ConcatWords("Layer", std::to_string(LayerNumber(Layer)), "has been left out:"),
                    Why));
}

void ShowUnreadableElement(const std::string& Text, xmlNodePtr Layer) {
  ShowRefusedLayer(Layer, DQuotedStr("its element", Text,
                                     "is no element or molecule of the element table."));
}

// TooMany and Refused are kept apart because Refused has already shown its message, while for
// TooMany the caller shows it.
enum class TLayerElements { Read, TooMany, Refused };

// The elements of a layer element, one combined entry per atomic number in
// the order of first appearance; TooMany when there are more than 40. An
// entry may be one element or isotope or a molecule written as a formula;
// an entry that is neither refuses the layer (after its message), since the
// composition of the rest would be a guess.
TLayerElements ReadLayerElements(xmlNodePtr Node,
                                 std::vector<std::unique_ptr<TElement>>& Elements) {
  // Each inner list holds the entries of one atomic number and is never left empty, as Combine
  // needs.
  std::vector<std::vector<std::unique_ptr<TElement>>> groups;
  xmlNodePtr elements = IDFGetFirstChild(Node, "layerelements");
  for (xmlNodePtr entry = IDFGetFirstChild(elements, "layerelement"); entry;
       entry = IDFGetNextChild(entry, "layerelement")) {
    xmlNodePtr name = IDFGetFirstChild(entry, "name");
    auto element = std::make_unique<TElement>();
    IDFGetElement(name, *element);
    // The concentration is read before the name is judged, because a formula needs it to share out
    // among its parts.
    element->c = IDFGetConcentration(IDFGetFirstChild(entry, "concentration"), element->c);
    std::vector<std::unique_ptr<TElement>> parts;
    if (!IsUnknownElement(element->Name)) {
      parts.push_back(std::move(element));
    } else {
      const std::string text = IDFGetString(name, "");
      if (!ParseFormula(text, element->c, parts)) {
        ShowUnreadableElement(text, Node);
        return TLayerElements::Refused;
      }
    }
    for (auto& part : parts) {
      auto group = groups.begin();
      while (group != groups.end() && group->front()->Z != part->Z) ++group;
      if (group == groups.end()) {
        // The limit is tested only when a new atomic number needs a group; with 40 groups present,
        // a further isotope of a known element still fits.
        if (static_cast<int>(groups.size()) >= MaxLayerElements) return TLayerElements::TooMany;
        groups.emplace_back();
        // Growing the vector may move its storage, so the iterator has to be taken anew.
        group = groups.end() - 1;
      }
      group->push_back(std::move(part));
    }
  }
  for (const auto& group : groups) Elements.push_back(Combine(group));
  return TLayerElements::Read;
}

}  // namespace

void IDFGetElement(const std::string& Text, TElement& Element) {
  Element.Reset(false);
  if (Text.empty()) return;
  std::string text = Text;
  // Removes the first "nat", so "natSi" is read as "Si". Without a mass number the mass stays 0,
  // which leaves the element natural.
  if (const std::size_t nat = text.find("nat"); nat != std::string::npos) text.erase(nat, 3);
  std::string symbol;
  int mass = 0;
  ParseIsotope(text, symbol, mass);
  Element.GetAtomData(symbol, true);
  // An unknown symbol returns before the isotope step, which needs the isotopes of a known
  // element.
  if (IsUnknownElement(NormalizeElementName(symbol))) return;
  if (mass > 0) Element.SetToIsotope(mass);
  // A mass of 0 shows that the requested isotope was not found; the reset turns the half-filled
  // element back into the placeholder.
  if (Element.M == 0) Element.Reset(false);
}

void IDFGetElement(xmlNodePtr Node, TElement& Element) {
  Element.Reset(false);
  if (Node) IDFGetElement(IDFGetString(Node, ""), Element);
}

// Fills a local layer and copies it to the caller's only at the very end, so each return of false
// leaves the caller's layer as it was. Keep the order of the steps: the elements must be complete
// and normalised before the mean mass is taken, and the unit conversions after that use this mass.
bool IDFGetLayer(xmlNodePtr Node, TLayer& Layer, const std::string& DocFileName) {
  if (!Node) {
    Layer.Reset();
    return true;
  }
  TLayer layer;

  std::vector<std::unique_ptr<TElement>> elements;
  switch (ReadLayerElements(Node, elements)) {
    case TLayerElements::Read:
      break;
    case TLayerElements::TooMany:
      ShowTooManyElements();
      return false;
    case TLayerElements::Refused:
      return false;
  }
  // Concentrations that sum to no positive number give no composition: the
  // layer is refused rather than made of equal shares.
  double sum = 0;
  for (const auto& e : elements) sum += e->c;
  // Written as a negated condition so that NaN is refused too; a test for sum <= 0 would let it
  // pass. A layer without elements is accepted here, and ReadLayers skips it later.
  if (!elements.empty() && !(sum > 0 && std::isfinite(sum))) {
    ShowRefusedLayer(Node, ConcatWords("the concentrations of its elements sum to",
                                       FloatToStrX(3, sum) + ", not to a positive number."));
    return false;
  }
  for (const auto& e : elements) layer.AddElement(e.get());
  // Normalising merges and orders the elements; it refuses (with its own
  // message) only when hydrogen isotopes would need more than 40 elements.
  if (!layer.Normalise()) return false;
  // Merging entries has changed the isotope mixes, so each element's mass is recalculated from its
  // isotopes. The density below divides by this mass.
  for (int i = 1; i <= layer.NumElements; ++i) layer.Element[i]->M = layer.Element[i]->MeanM();
  const double m = layer.MeanM();

  // Atomic density, only to convert a thickness given as a length.
  double density = 0;
  // Only a layer of one element can take its density from the element table. The unit is 1e23
  // atoms/cm3: silicon with 2.33 g/cm3 and mass 28.09 gives about 0.5.
  if (layer.NumElements == 1 && layer.Element[1]->M > 0)
    density = layer.Element[1]->Rho * (kAvogadro / 1e23) / layer.Element[1]->M;
  // A density in the file takes precedence; the table value is only the default.
  density = IDFGetDensity(IDFGetFirstChild(Node, "layerdensity"), m, density);

  xmlNodePtr thickness = IDFGetFirstChild(Node, "layerthickness");
  // The same node is read twice, here as an areal density and below as a length. The length wins
  // when it has a value and a density is known.
  layer.D = IDFGetThickness(thickness, m, layer.D);
  if (density > 0) {
    const double length = IDFGetLength(thickness, kNoValue);  // m
    // The factor 1e10 turns 1e23 atoms/cm3 times metres into 1e15 atoms/cm2: density 0.5 and 100
    // nm (1e-7 m) give 500. A product that overflows leaves the areal density read above.
    if (!std::isnan(length) && std::isfinite(density * 1e10 * length))
      layer.D = density * 1e10 * length;
  }

  const double fwhm = IDFGetUniformity(IDFGetFirstChild(Node, "layeruniformity"), m, kNoValue);
  // The file holds a full width and the layer a variance, hence the square; IDFWriteLayer takes
  // the root again. Without a width s2 keeps its initial value.
  if (!std::isnan(fwhm)) layer.s2 = fwhm * fwhm * kVariancePerFWHM2;

  xmlNodePtr factors = ZORVIKGetFirstChild(Node, "stoppingfactors");
  for (xmlNodePtr f = ZORVIKGetFirstChild(factors, "stoppingfactor"); f;
       f = ZORVIKGetNextChild(f, "stoppingfactor")) {
    const std::string ion = UpperCase(IDFGetContent(ZORVIKGetFirstChild(f, "factorion")));
    // Text that is no symbol gives -1. A Z that InRange rejects is dropped without a message, and
    // the loop goes on with the next factor.
    const int Z = IsSymbolText(ion) && ListOfElements ? ListOfElements->ElementZ(ion) : -1;
    const double factor =
        IDFGetDouble(ZORVIKGetFirstChild(f, "factor"), layer.StopFactor.GetFactor(Z));
    if (TStopFactor::InRange(Z)) layer.StopFactor.SetFactor(Z, factor);
  }

  TLayerRoughness& roughness = layer.LayerRoughness;
  // The flag decides only between Gamma and none. When it is missing, the thickness distribution
  // read so far decides.
  roughness.RoughnessType =
      IDFGetBoolean(ZORVIKGetFirstChild(Node, "hasroughness"), layer.HasDDistribution())
          ? RoughnessGamma
          : RoughnessNone;
  xmlNodePtr rough = ZORVIKGetFirstChild(Node, "roughness");
  // A known word overrides the flag's choice, so "file" ends as RoughnessFromFile; an unknown word
  // leaves that choice in place.
  const std::string word = IDFGetString(ZORVIKGetFirstChild(rough, "distribution"),
                                        RoughnessWord(roughness.RoughnessType));
  for (const TRoughnessWord& w : kRoughnessWords)
    if (w.Word == word) roughness.RoughnessType = w.Type;
  roughness.FileName = AbsoluteFileName(
      IDFGetString(ZORVIKGetFirstChild(rough, "filename"), roughness.FileName), DocFileName);

  TLayerPorosity& porosity = layer.Porosity;
  xmlNodePtr pores = ZORVIKGetFirstChild(Node, "porosity");
  // The present values serve as defaults, so a missing child, or a missing porosity element, keeps
  // what the new layer started with.
  porosity.HasPorosity =
      IDFGetBoolean(ZORVIKGetFirstChild(pores, "hasporosity"), porosity.HasPorosity);
  porosity.Set_cV(
      IDFGetVolumeFraction(ZORVIKGetFirstChild(pores, "volumefraction"), porosity.cV()));
  // The pore size is an areal density of the layer material: no mass units.
  porosity.Set_D(IDFGetThickness(ZORVIKGetFirstChild(pores, "porediameter"), 0, porosity.d()));

  Layer.SetEqual(&layer);
  return true;
}

void IDFGetProjectile(xmlDocPtr Doc, xmlNodePtr Node, TElement& Projectile) {
  Projectile.Reset(false);
  xmlNodePtr beam = IDFBeamPtr(Doc, IDFSpectrumPtrForNode(Node));
  IDFGetElement(IDFGetFirstChild(beam, "beamparticle"), Projectile);
}

void IDFWriteSingleElement(xmlNodePtr Parent, const std::string& Name, double Concentration) {
  if (!Parent) return;
  xmlNodePtr entry = IDFNewChildNode(Parent, "layerelement");
  IDFWriteContent(IDFNewChildNode(entry, "name"), Name);
  IDFWriteContentAndUnits(IDFNewChildNode(entry, "concentration"), Concentration, "fraction");
}

void IDFWriteElement(xmlNodePtr Parent, const TElement* Element) {
  if (!Parent || !Element) return;
  const std::string name = Trim(Element->Name);
  // A natural element is written without a mass number, which is how the reader recognises it as
  // natural.
  if (Element->IsNatural()) {
    IDFWriteSingleElement(Parent, name, Element->c);
    return;
  }
  // Each isotope carries its share of the layer: an element with 0.5 and abundances of 0.9 and 0.1
  // gives entries of 0.45 and 0.05. On reading they fall into one group by atomic number and sum
  // to 0.5 again.
  for (int i = 1; i <= Element->NumIsotopes; ++i) {
    const TIsotope& iso = *Element->Isotope[i];
    IDFWriteSingleElement(Parent, IsotopeMass(iso.M()) + name, Element->c * iso.c);
  }
}

void IDFWriteProjectile(xmlDocPtr Doc, xmlNodePtr Spectrum, const TElement& Projectile) {
  xmlNodePtr beam = IDFBeamPtr(Doc, Spectrum);
  if (!beam) return;
  // The three nodes are looked up and not created. IDFGetProjectile reads back beamparticle alone,
  // so the exact mass then comes from the element table.
  IDFWriteContent(IDFGetFirstChild(beam, "beamparticle"),
                  IsotopeMass(Projectile.M) + Trim(Projectile.Name));
  IDFWriteContent(IDFGetFirstChild(beam, "beamZ"), Projectile.Z);
  IDFWriteContentAndUnits(IDFGetFirstChild(beam, "beammass"), Projectile.M, "amu");
}

void IDFWriteLayer(xmlDocPtr, xmlNodePtr Parent, const std::string& DocFileName,
                   const TLayer* Layer) {
  if (!Parent || !Layer) return;
  xmlNodePtr layer = IDFNewChildNode(Parent, "layer");
  IDFWriteContentAndUnits(IDFNewChildNode(layer, "layerthickness"), Layer->D, "1e15at/cm2");
  // Without a distribution no width is written; the reader takes the missing element as no value
  // and leaves s2 alone.
  if (Layer->HasDDistribution())
    IDFWriteContentAndUnitsAndMode(IDFNewChildNode(layer, "layeruniformity"),
                                   std::sqrt(Layer->s2) * kSigmaToFWHM, "1e15at/cm2", "FWHM");
  xmlNodePtr elements = IDFNewChildNode(layer, "layerelements");
  for (int i = 1; i <= Layer->NumElements; ++i) IDFWriteElement(elements, Layer->Element[i].get());

  if (Layer->StopFactor.NumFactors() > 0) {
    xmlNodePtr factors = ZORVIKNewChildNode(layer, "stoppingfactors");
    for (int Z = TStopFactor::LowBoundary; Z <= TStopFactor::HighBoundary; ++Z) {
      // Only ions with a factor of their own are written; for the others the reader keeps the
      // factor of a new layer.
      if (!Layer->StopFactor.Use(Z)) continue;
      xmlNodePtr factor = ZORVIKNewChildNode(factors, "stoppingfactor");
      IDFWriteContent(ZORVIKNewChildNode(factor, "factorion"),
                      Trim(ListOfElements ? ListOfElements->ElementName(Z) : "XX"));
      IDFWriteContent(ZORVIKNewChildNode(factor, "factor"), Layer->StopFactor.GetFactor(Z));
    }
  }

  IDFWriteBoolean(ZORVIKNewChildNode(layer, "hasroughness"), Layer->HasDDistribution());
  xmlNodePtr roughness = ZORVIKNewChildNode(layer, "roughness");
  IDFWriteContent(ZORVIKNewChildNode(roughness, "distribution"),
                  RoughnessWord(Layer->LayerRoughness.RoughnessType));
  // Relative names keep working when the data file and its roughness files move together, since
  // the reader joins them to the document's current folder.
  IDFWriteContent(ZORVIKNewChildNode(roughness, "filename"),
                  RelativeFileName(Layer->LayerRoughness.FileName, DocFileName));
  IDFWriteContent(ZORVIKNewChildNode(roughness, "fileformat"), std::string("ASCII"));

  xmlNodePtr porosity = ZORVIKNewChildNode(layer, "porosity");
  IDFWriteBoolean(ZORVIKNewChildNode(porosity, "hasporosity"), Layer->Porosity.HasPorosity);
  // The layer holds a fraction and the file a percentage: 0.25 is written as 25 vol%.
  IDFWriteContentAndUnits(ZORVIKNewChildNode(porosity, "volumefraction"),
                          Layer->Porosity.cV() * 100, "vol%");
  IDFWriteContentAndUnits(ZORVIKNewChildNode(porosity, "porediameter"), Layer->Porosity.d(),
                          "1e15at/cm2");
}

// --- Target, foil and window ------------------------------------------------

namespace {

// Substrate-roughness words of the target section; every named type reads
// back as written, any other type is written "unknown" and read as none.
constexpr TRoughnessWord kSubstrateRoughnessWords[] = {
    {"none", 0}, {"Lorentz", 1}, {"Gaussian", 2}, {"Gamma", 3}};

// Appends the layers of a layers element; layers without elements are
// skipped. A full stack refuses the first further layer with its message,
// and reading stops there, so a huge file gives one box, not thousands.
void ReadLayers(xmlNodePtr Layers, TTarget& Target, const std::string& DocFileName) {
  for (xmlNodePtr node = IDFGetFirstChild(Layers, "layer"); node;
       node = IDFGetNextChild(node, "layer")) {
    TLayer layer;
    // A refused layer does not end the reading, so the target can hold fewer layers than the file.
    // Only a full stack stops the loop.
    if (!IDFGetLayer(node, layer, DocFileName) || layer.NumElements == 0) continue;
    if (!Target.AddLayer(&layer)) return;
  }
}

void WriteLayers(xmlDocPtr Doc, xmlNodePtr Parent, const std::string& DocFileName,
                 const TTarget& Target) {
  for (int i = 1; i <= Target.NumLayers; ++i)
    IDFWriteLayer(Doc, Parent, DocFileName, Target.Layer[i].get());
}

// The foil layers of a beam or detection element; its foil element is
// deleted when the stack has no layers.
void WriteFoilLayers(xmlDocPtr Doc, xmlNodePtr Owner, const std::string& FoilName,
                     const std::string& DocFileName, const TTarget& Foil) {
  if (!Owner) return;
  // Removing the element of an empty stack makes the reader find no foillayers node, which gives a
  // stack without layers again.
  xmlNodePtr foil = IDFGetFirstChild(Owner, FoilName);
  if (Foil.NumLayers <= 0) {
    DeleteNode(foil);
    return;
  }
  WriteLayers(Doc, IDFGetFirstChild(foil, "foillayers"), DocFileName, Foil);
}

}  // namespace

void IDFGetTarget(xmlDocPtr, xmlNodePtr Sample, TTarget& Target, const std::string& DocFileName) {
  Target.Reset();
  Target.Description = IDFGetString(IDFGetFirstChild(Sample, "description"), Target.Description);
  xmlNodePtr structure = IDFPathPtr(Sample, "i:structure/i:layeredstructure");
  ReadLayers(IDFGetFirstChild(structure, "layers"), Target, DocFileName);
  xmlNodePtr roughness = ZORVIKGetFirstChild(structure, "substraterougness");
  const std::string word = IDFGetContent(ZORVIKGetFirstChild(roughness, "distribution"));
  // Set before the search, so that a missing or unknown word ends as None. The numbers in the
  // table must match those of the enumeration, because ModeFromNumber converts them directly.
  Target.SubstrateRoughness = TSubstrateRoughness::None;
  for (const TRoughnessWord& w : kSubstrateRoughnessWords)
    if (w.Word == word) ModeFromNumber(w.Type, Target.SubstrateRoughness);
  // The width is held in radians; the writer turns it into degrees, so about 0.01745 is written as
  // 1.
  Target.RoughnessFWHM =
      IDFGetAngleSpread(ZORVIKGetFirstChild(roughness, "width"), Target.RoughnessFWHM);
}

void IDFGetFoil(xmlDocPtr Doc, xmlNodePtr Node, TTarget& Foil, const std::string& DocFileName) {
  Foil.Reset();
  xmlNodePtr detection = IDFDetectionPtr(Doc, IDFSpectrumPtrForNode(Node));
  // The foil belongs to the detection and the window, read below, to the beam. A path that does
  // not exist leaves the stack as reset, without layers.
  ReadLayers(IDFPathPtr(detection, "i:stoppingfoil/i:foillayers"), Foil, DocFileName);
}

void IDFGetWindow(xmlDocPtr Doc, xmlNodePtr Node, TTarget& Window, const std::string& DocFileName) {
  Window.Reset();
  xmlNodePtr beam = IDFBeamPtr(Doc, IDFSpectrumPtrForNode(Node));
  ReadLayers(IDFPathPtr(beam, "i:beamfoil/i:foillayers"), Window, DocFileName);
}

void IDFWriteTarget(xmlDocPtr Doc, xmlNodePtr Sample, const std::string& DocFileName,
                    const TTarget& Target) {
  if (!Sample) return;
  IDFWriteContent(IDFGetFirstChild(Sample, "description"), Target.Description);
  int n = 0;
  TElementZList elements;
  // Fills the list from index 1 to n with the atomic numbers found in the target; each is written
  // once as an element name.
  Target.MakeListOfElements(n, elements, 0);
  xmlNodePtr list = IDFPathPtr(Sample, "i:elementsandmolecules/i:elements");
  if (list) {
    for (int i = 1; i <= n; ++i)
      IDFWriteContent(IDFNewChildNode(IDFNewChildNode(list, "element"), "name"),
                      Trim(ListOfElements ? ListOfElements->ElementName(elements[i]) : "XX"));
    IDFWriteContent(IDFGetFirstChild(list, "nelements"), n);
  }
  xmlNodePtr structure = IDFPathPtr(Sample, "i:structure/i:layeredstructure");
  IDFWriteContent(IDFGetFirstChild(structure, "nlayers"), Target.NumLayers);
  xmlNodePtr layers = IDFGetFirstChild(structure, "layers");
  // Without a layers node nothing further is written, the substrate roughness included.
  if (!layers) return;
  WriteLayers(Doc, layers, DocFileName, Target);
  xmlNodePtr roughness = ZORVIKGetFirstChild(structure, "substraterougness");
  // Stays when no row has the type's number. The reader has no row for this word either and
  // returns None.
  std::string word = "unknown";
  for (const TRoughnessWord& w : kSubstrateRoughnessWords)
    if (w.Type == ModeNumber(Target.SubstrateRoughness)) word = w.Word;
  IDFWriteContent(ZORVIKGetFirstChild(roughness, "distribution"), word);
  IDFWriteContentAndUnitsAndMode(ZORVIKGetFirstChild(roughness, "width"),
                                 Target.RoughnessFWHM * kRadToDeg, "degree", "FWHM");
}

void IDFWriteFoil(xmlDocPtr Doc, xmlNodePtr Spectrum, const std::string& DocFileName,
                  const TTarget& Foil) {
  WriteFoilLayers(Doc, IDFDetectionPtr(Doc, Spectrum), "stoppingfoil", DocFileName, Foil);
}

void IDFWriteWindow(xmlDocPtr Doc, xmlNodePtr Spectrum, const std::string& DocFileName,
                    const TTarget& Window) {
  WriteFoilLayers(Doc, IDFBeamPtr(Doc, Spectrum), "beamfoil", DocFileName, Window);
}
