/*
 * Checks how elements, layers and projectiles pass between the program's model and the XML text of
 * a data file. Round-trip tests write a model object into a fresh template, save and parse that
 * document, and compare the object read back with the one written. The other reading tests build a
 * small layer element from text fragments and compare the result with fixed numbers. A refused
 * layer must return false, leave the caller's layer untouched and put its reason in MessageDlgX,
 * which the tests query straight after the call. Elements and isotopes are indexed from 1, and a
 * layer that was read lists its elements by ascending atomic number.
 */
#include "formats/idf/IDFTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "tests/formats/IDFModelTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::IDFText;
using zorvik::test::Reparsed;
using zorvik::test::TDoc;
using zorvik::test::TemplateForWriting;
using zorvik::test::Walk;

namespace {

// The helpers work in two groups. Natural and Enriched make elements for layers that RoundTrip
// sends through a document and ExpectSameLayer compares, while Entry and LayerDoc put together the
// text of layers that go straight to the reader.
class IDFLayers : public zorvik::test::TIDFModelTest {
 protected:
  // A natural element of the table with concentration c.
  static std::unique_ptr<TElement> Natural(int Z, double c) {
    auto e = std::make_unique<TElement>(Z, true);
    e->c = c;
    return e;
  }
  // The element with the abundance of its first isotope lowered, so that it
  // is no longer natural.
  static std::unique_ptr<TElement> Enriched(int Z, double c) {
    // Z must have at least two isotopes. With a single one, halving and normalising would bring it
    // back to its old share and the element would still be natural.
    auto e = Natural(Z, c);
    e->Isotope[1]->c *= 0.5;
    // The shares are normalised before the mean mass is taken, since MeanM does not divide by
    // their sum. The mass has to be set again because the old one belongs to the natural mixture,
    // and a layer read back carries the mass of its own isotopes.
    e->NormaliseIsotopes();
    e->M = e->MeanM();
    return e;
  }

  static void ExpectSameLayer(const TLayer& A, const TLayer& B) {
    // The tolerance is relative to B, so a value of 0 in B demands exactly 0 in A.
    EXPECT_NEAR(A.D, B.D, 1e-12 * std::fabs(B.D));
    EXPECT_NEAR(A.s2, B.s2, 1e-12 * std::fabs(B.s2));
    // A failed ASSERT leaves only this helper, not the calling test. It still keeps the loop below
    // from indexing past the end of the shorter layer.
    ASSERT_EQ(A.NumElements, B.NumElements);
    for (int i = 1; i <= A.NumElements; ++i) {
      SCOPED_TRACE(i);
      const TElement& a = *A.Element[i];
      const TElement& b = *B.Element[i];
      EXPECT_EQ(a.Name, b.Name);
      EXPECT_EQ(a.Z, b.Z);
      EXPECT_NEAR(a.c, b.c, 1e-13);
      EXPECT_NEAR(a.M, b.M, 1e-9);
      EXPECT_EQ(a.IsNatural(), b.IsNatural());
      ASSERT_EQ(a.NumIsotopes, b.NumIsotopes);
      for (int j = 1; j <= a.NumIsotopes; ++j) {
        // Isotopes are written by name, such as 16O, so their masses must agree to rounding. Their
        // shares are worked out again from the concentrations of the entries and get a wider
        // margin.
        EXPECT_DOUBLE_EQ(a.Isotope[j]->M(), b.Isotope[j]->M());
        EXPECT_NEAR(a.Isotope[j]->c, b.Isotope[j]->c, 1e-13);
      }
    }
    // The whole range is compared, not just the factors that were set, so a factor that appears
    // for the wrong element is noticed too. Index 0 counts as well: it is a factor of its own,
    // written as nn in the file.
    for (int Z = 0; Z <= 100; ++Z) EXPECT_EQ(A.StopFactor.GetFactor(Z), B.StopFactor.GetFactor(Z));
    EXPECT_EQ(A.LayerRoughness.RoughnessType, B.LayerRoughness.RoughnessType);
    EXPECT_EQ(A.LayerRoughness.FileName, B.LayerRoughness.FileName);
    EXPECT_EQ(A.Porosity.HasPorosity, B.Porosity.HasPorosity);
    EXPECT_DOUBLE_EQ(A.Porosity.cV(), B.Porosity.cV());
    EXPECT_DOUBLE_EQ(A.Porosity.d(), B.Porosity.d());
  }

  // The layer written below the detector-layer list of the template, the
  // document saved as text and parsed, and the layer read back.
  static bool RoundTrip(const TLayer& Layer, TLayer& Read, const std::string& DocFileName = "") {
    TDoc doc = TemplateForWriting();
    xmlNodePtr parent = Walk(doc.root(), "i:sample/i:structure/i:layeredstructure/i:layers");
    IDFWriteLayer(doc.get(), parent, DocFileName, &Layer);
    TDoc back = Reparsed(doc);
    // The result is false only for a refused layer. If nothing had been written, Walk would find
    // no node and the reader would return true with an empty layer, so callers must also compare
    // the contents.
    return IDFGetLayer(
        Walk(back.root(), "i:sample/i:structure/i:layeredstructure/i:layers/i:layer"), Read);
  }

  // A layer element from its children; the run of i:layerelement entries is
  // put into i:layerelements.
  static TDoc LayerDoc(std::string Children) {
    // Everything from the first opening tag to the last closing tag ends up inside the list, so
    // the entries must stand next to each other. A thickness before them or stopping factors after
    // them stay outside.
    const std::size_t first = Children.find("<layerelement>");
    const std::size_t last = Children.rfind("</layerelement>");
    if (first != std::string::npos) {
      // The closing tag goes in first. Inserting the opening tag first would shift the text and
      // make the position in last wrong.
      Children.insert(last + std::string("</layerelement>").size(), "</layerelements>");
      Children.insert(first, "<layerelements>");
    }
    // Node pointers taken from the document are valid only while it lives, so tests keep the
    // returned TDoc in a variable.
    return TDoc::FromText(IDFText("<layer>" + Children + "</layer>"));
  }
  static std::string Entry(const std::string& Name, const std::string& Concentration,
                           const std::string& Units = "fraction") {
    // The name goes into the text unescaped and must not contain XML markup characters. Empty
    // Units still write the attribute, as units="", which the reader treats as a concentration of
    // 0.
    return "<layerelement><name>" + Name + "</name><concentration units=\"" + Units + "\">" +
           Concentration + "</concentration></layerelement>";
  }
};

TEST_F(IDFLayers, ElementTexts) {
  struct {
    const char* text;
    const char* name;
    int Z;
    // A mass number selects 1 isotope, a plain symbol or one with nat brings all 3 of silicon, and
    // text that is not recognised leaves 0.
    int isotopes;
    double M;  // 0: the natural mean mass of the table
  } const cases[] = {
      {"28Si", "Si", 14, 1, 27.9769265327},
      {"Si", "Si", 14, 3, 0},
      {"natSi", "Si", 14, 3, 0},
      {" nat Si ", "Si", 14, 3, 0},
      {"Sinat", "Si", 14, 3, 0},
      {"28 Si", "Si", 14, 1, 27.9769265327},
      {"4He", "He", 2, 1, 4.0026032497},
      {"si", "Si", 14, 3, 0},
      {"Qq", "XX", -1, 0, 0},
      {"99Si", "XX", -1, 0, 0},
      {"", "XX", -1, 0, 0},
      {"28", "XX", -1, 0, 0},
      {"natnatSi", "XX", -1, 0, 0},
      {"NATSi", "XX", -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TElement e;
    // A leftover concentration that has to be gone afterwards: reading a text replaces the whole
    // element, for recognised and unknown texts alike.
    e.c = 0.7;
    IDFGetElement(std::string(c.text), e);
    EXPECT_EQ(e.Name, NormalizeElementName(c.name));
    EXPECT_EQ(e.Z, c.Z);
    EXPECT_EQ(e.NumIsotopes, c.isotopes);
    // A mass given in the case is used as it stands, 27.9769265327 for 28Si. For plain Si it is 0,
    // so the table's mass of element 14 is taken. Unknown texts have Z -1 and expect 0, which also
    // keeps -1 from being looked up in the table.
    EXPECT_DOUBLE_EQ(e.M, c.M > 0 || c.Z < 0 ? c.M : Table.ElementM(c.Z));
    EXPECT_EQ(e.c, 0);
  }
  // From an element: its content; a missing element resets.
  TDoc doc = TDoc::FromText(IDFText("<beamparticle> 16O </beamparticle>"));
  TElement e;
  IDFGetElement(IDFGetFirstChild(doc.root(), "beamparticle"), e);
  EXPECT_EQ(e.Z, 8);
  EXPECT_EQ(e.NumIsotopes, 1);
  // The element still holds 16O from the call before, so Z -1 shows a real reset and not just an
  // untouched default.
  IDFGetElement(static_cast<xmlNodePtr>(nullptr), e);
  EXPECT_EQ(e.Z, -1);
}

TEST_F(IDFLayers, EveryLayerPartRoundTrips) {
  const int roughnessTypes[] = {RoughnessNone, 1, 2, RoughnessGamma, RoughnessFromFile};
  for (const int type : roughnessTypes) {
    SCOPED_TRACE(type);
    TLayer layer;
    layer.AddElement(Natural(14, 0.3).get());
    layer.AddElement(Enriched(8, 0.6).get());
    layer.AddElement(Enriched(20, 0.1).get());
    ASSERT_TRUE(layer.Normalise());
    // Masses are brought into line with the isotopes after the layer is complete, because
    // ExpectSameLayer compares them to 1e-9 with masses found by the reader.
    for (int i = 1; i <= layer.NumElements; ++i) layer.Element[i]->M = layer.Element[i]->MeanM();
    layer.D = 1234.5678;
    layer.LayerRoughness.RoughnessType = type;
    // Type none keeps the initial value, so the loop covers layers both with and without a
    // thickness distribution.
    if (type != RoughnessNone) layer.s2 = 345.6;
    // The file name is set for every type, since it must survive even where the roughness does not
    // come from a file. The blank in it must survive as well.
    layer.LayerRoughness.FileName = "/data/rough/thickness distribution.dat";
    // Index 0 is the easiest factor to lose, for instance in a loop that starts at 1.
    layer.StopFactor.SetFactor(0, 1.5);
    layer.StopFactor.SetFactor(2, 0.95);
    layer.StopFactor.SetFactor(14, 1.07);
    layer.Porosity.HasPorosity = true;
    layer.Porosity.Set_cV(0.15);
    layer.Porosity.Set_D(250);

    TLayer read;
    read.D = 7;  // replaced
    ASSERT_TRUE(RoundTrip(layer, read));
    ExpectSameLayer(read, layer);
  }
}

TEST_F(IDFLayers, WrittenChildren) {
  TLayer layer;
  layer.AddElement(Natural(14, 0.5).get());
  layer.AddElement(Enriched(8, 0.5).get());
  layer.D = 100;
  layer.LayerRoughness.FileName = "/data/rough/a.dat";
  TDoc doc = TemplateForWriting();
  xmlNodePtr parent = Walk(doc.root(), "i:sample/i:structure/i:layeredstructure/i:layers");
  // The roughness file lies beside the folder of the data file, not in it. Seen from /data/run 1,
  // /data/rough/a.dat therefore becomes ../rough/a.dat, as checked below.
  IDFWriteLayer(doc.get(), parent, "/data/run 1/sample.xzvk", &layer);
  xmlNodePtr l = Walk(parent, "i:layer");
  ASSERT_NE(l, nullptr);
  // No thickness distribution, no factors: neither uniformity nor factors.
  EXPECT_EQ(Walk(l, "i:layeruniformity"), nullptr);
  EXPECT_EQ(Walk(l, "z:stoppingfactors"), nullptr);
  EXPECT_EQ(IDFGetUnits(Walk(l, "i:layerthickness")), "1e15at/cm2");
  // Natural silicon as one entry, oxygen one entry per isotope.
  xmlNodePtr entry = Walk(l, "i:layerelements/i:layerelement");
  EXPECT_EQ(IDFGetContent(Walk(entry, "i:name")), "Si");
  EXPECT_DOUBLE_EQ(IDFGetConcentration(Walk(entry, "i:concentration"), 0), 0.5);
  const char* const oxygen[] = {"16O", "17O", "18O"};
  // The entry moves on from silicon with each step, so the isotopes must follow it directly and in
  // order of mass. The check after the loop then makes sure that 18O is the last of four entries.
  for (const char* name : oxygen) {
    entry = IDFGetNextChild(entry, "layerelement");
    EXPECT_EQ(IDFGetContent(Walk(entry, "i:name")), name);
  }
  EXPECT_EQ(IDFGetNextChild(entry, "layerelement"), nullptr);
  // The roughness element is written even when this flag is false, so the type and the file name
  // are not lost.
  EXPECT_EQ(IDFGetContent(Walk(l, "z:hasroughness")), "false");
  EXPECT_EQ(IDFGetContent(Walk(l, "z:roughness/z:distribution")), "none");
  EXPECT_EQ(IDFGetContent(Walk(l, "z:roughness/z:filename")), "../rough/a.dat");
  EXPECT_EQ(IDFGetContent(Walk(l, "z:roughness/z:fileformat")), "ASCII");
  EXPECT_EQ(IDFGetUnits(Walk(l, "z:porosity/z:volumefraction")), "vol%");

  // Nothing for a missing parent or layer.
  IDFWriteLayer(doc.get(), nullptr, "", &layer);
  IDFWriteLayer(doc.get(), parent, "", nullptr);
  EXPECT_EQ(IDFGetNextChild(l, "layer"), nullptr);
}

TEST_F(IDFLayers, ForeignLayerElements) {
  // The mean mass of the natural composition, abundances summing to 1.
  const TElement& natSi = *Table.Entry(14);
  // The tabulated abundances may miss 1 by a rounding error. MeanM does not divide by their sum,
  // so it is done here; otherwise the error would show up in the expected thicknesses.
  double abundances = 0;
  for (int j = 1; j <= natSi.NumIsotopes; ++j) abundances += natSi.Isotope[j]->c;
  const double siM = natSi.MeanM() / abundances;
  // Atoms per volume in units of 1e23 at/cm3: mass density times Avogadro's number without its
  // power of ten, divided by the molar mass.
  const double siDensity = natSi.Rho * 6.02214076 / siM;
  struct {
    const char* what;
    std::string children;
    // In 1e15 at/cm2. A length needs an atomic density: 0.1 um at 6.6e22 at/cm3 is 1e-5 cm times
    // 6.6e22, or 660. A single element can use the density of the table, but two elements without
    // a usable density give 0. A mass per area needs only the molar mass: 28.0855 ug/cm2 of
    // silicon is about 1e-6 mol/cm2, or roughly 602.
    double D;
    // Listed by ascending atomic number, whatever the order of the entries, and normalised to 1:
    // Si 0.5 and O 1.0 become 1/3 and 2/3. An entry without units stays in the layer with
    // concentration 0.
    std::vector<std::pair<int, double>> composition;
  } const cases[] = {
      {"normalised", Entry("Si", "0.5") + Entry("O", "1.0"), 0, {{8, 2.0 / 3}, {14, 1.0 / 3}}},
      {"at%", Entry("O", "60", "at%") + Entry("Si", "40", "at%"), 0, {{8, 0.6}, {14, 0.4}}},
      {"without units no concentration",
       Entry("Si", "1") + Entry("O", "1", ""),
       0,
       {{8, 0}, {14, 1}}},
      {"nm with one element",
       "<layerthickness units=\"nm\">100</layerthickness>" + Entry("Si", "1"),
       siDensity * 1e10 * 1e-7,
       {{14, 1}}},
      {"nm with two elements and no density",
       "<layerthickness units=\"nm\">100</layerthickness>" + Entry("Si", "1") + Entry("O", "2"),
       0,
       {{8, 2.0 / 3}, {14, 1.0 / 3}}},
      {"nm with a density",
       "<layerthickness units=\"um\">0.1</layerthickness>"
       "<layerdensity units=\"1e22at/cm3\">6.6</layerdensity>" +
           Entry("Si", "1") + Entry("O", "2"),
       0.66 * 1e10 * 1e-7,
       {{8, 2.0 / 3}, {14, 1.0 / 3}}},
      {"length with an unknown density unit keeps 0",
       "<layerthickness units=\"nm\">100</layerthickness>"
       "<layerdensity units=\"lb/ft3\">140</layerdensity>" +
           Entry("Si", "1") + Entry("O", "2"),
       0,
       {{8, 2.0 / 3}, {14, 1.0 / 3}}},
      {"areal density in ug/cm2",
       "<layerthickness units=\"ug/cm2\">28.0855</layerthickness>" + Entry("Si", "1"),
       28.0855e-6 / siM * 6.02214076e8,
       {{14, 1}}},
      {"no elements", "<layerthickness units=\"1e15at/cm2\">100</layerthickness>", 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDoc doc = LayerDoc(c.children);
    ASSERT_TRUE(doc);
    TLayer layer;
    ASSERT_TRUE(IDFGetLayer(IDFGetFirstChild(doc.root(), "layer"), layer));
    // The margin is relative for large values but never below 1e-9, since a purely relative one
    // would shrink to nothing where 0 is expected.
    EXPECT_NEAR(layer.D, c.D, 1e-9 * std::max(1.0, c.D));
    ASSERT_EQ(layer.NumElements, static_cast<int>(c.composition.size()));
    for (int i = 1; i <= layer.NumElements; ++i) {
      EXPECT_EQ(layer.Element[i]->Z, c.composition[i - 1].first);
      EXPECT_NEAR(layer.Element[i]->c, c.composition[i - 1].second, 1e-12);
    }
  }
}

// Other programs write molecules as formulas; the entry's concentration is
// shared by the counts and merged with the other entries by element.
TEST_F(IDFLayers, FormulaEntries) {
  struct {
    const char* what;
    std::string children;
    // In the last case SiO2 with 0.6 splits by its counts into Si 0.2 and O 0.4. The separate Si
    // entry adds 0.4, which makes 0.6 silicon and 0.4 oxygen.
    std::vector<std::pair<int, double>> composition;
    bool warned;
  } const cases[] = {
      {"counts with blanks", Entry("Co 1 Ni 1", "1"), {{27, 0.5}, {28, 0.5}}, false},
      {"fractional counts", Entry("Co 0.50 Ni 0.50", "100", "at%"), {{27, 0.5}, {28, 0.5}}, false},
      {"counts without blanks", Entry("Co1Ni1", "1"), {{27, 0.5}, {28, 0.5}}, false},
      {"Si 1 O 2", Entry("Si 1 O 2", "1"), {{8, 2.0 / 3}, {14, 1.0 / 3}}, false},
      {"SiO2", Entry("SiO2", "1"), {{8, 2.0 / 3}, {14, 1.0 / 3}}, false},
      {"an isotope in a formula", Entry("28Si O2", "1"), {{8, 2.0 / 3}, {14, 1.0 / 3}}, false},
      {"merged with an element entry",
       Entry("SiO2", "0.6") + Entry("Si", "0.4"),
       {{8, 0.4}, {14, 0.6}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDoc doc = LayerDoc(c.children);
    ASSERT_TRUE(doc);
    TLayer layer;
    ASSERT_TRUE(IDFGetLayer(IDFGetFirstChild(doc.root(), "layer"), layer));
    ASSERT_EQ(layer.NumElements, static_cast<int>(c.composition.size()));
    for (int i = 1; i <= layer.NumElements; ++i) {
      EXPECT_EQ(layer.Element[i]->Z, c.composition[i - 1].first);
      EXPECT_NEAR(layer.Element[i]->c, c.composition[i - 1].second, 1e-12);
    }
    // No readable formula may leave a message. The refused layer has to come after this loop,
    // because its message would otherwise be the last one found here.
    EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  }
  // The refusal of a layer with an unreadable entry names the layer by its
  // place among the layers.
  TDoc doc = TDoc::FromText(IDFText(
      "<layers><layer><layerelements><layerelement><name>Si</name><concentration "
      "units=\"fraction\">1</concentration></layerelement></layerelements></layer>"
      "<layer><layerelements><layerelement><name>Xq2</name><concentration "
      "units=\"fraction\">1</concentration></layerelement></layerelements></layer></layers>"));
  ASSERT_TRUE(doc);
  // The reader gets only the layer node, so the number 2 in its message must come from the
  // position of that node among its siblings.
  xmlNodePtr second =
      IDFGetNextChild(IDFGetFirstChild(IDFGetFirstChild(doc.root(), "layers"), "layer"), "layer");
  TLayer layer;
  EXPECT_FALSE(IDFGetLayer(second, layer));
  EXPECT_EQ(layer.NumElements, 0);
  EXPECT_NE(MessageDlgX->GetLastMessage().find("Layer 2"), std::string::npos);
}

// A layer whose composition cannot be read completely is refused with the
// entry and the layer named, never read as the rest made up to 1; so is a
// layer whose concentrations sum to 0, never made of equal shares.
TEST_F(IDFLayers, UnreadableEntriesAndZeroSumsRefuseTheLayer) {
  struct {
    const char* what;
    // Dropping the bad entry would give a believable but false layer: Xy 0.5 with Si 1 would turn
    // into pure silicon. Entries without units count as 0, so the last case fails on its sum just
    // like the one with explicit zeros.
    std::string children;
    std::string named;  // in the message besides "Layer 1"
  } const cases[] = {
      {"a text of another program", Entry("Xq ?=0.4", "0.4") + Entry("SiO2", "0") + Entry("Si", "0"),
       "'Xq ?=0.4'"},
      {"an unknown symbol", Entry("Xy", "0.5") + Entry("Si", "1"), "'Xy'"},
      {"a mass number without isotope", Entry("Si", "1") + Entry("99O", "1"), "'99O'"},
      {"an unreadable formula", Entry("Xq2", "0.5") + Entry("Si", "0.5"), "'Xq2'"},
      {"one unknown part spoils the formula", Entry("SiXq2", "1"), "'SiXq2'"},
      {"concentrations summing to 0", Entry("O", "0") + Entry("Si", "0"), "sum to 0.000"},
      {"concentrations without units", Entry("O", "0.5", "") + Entry("Si", "0.5", ""),
       "sum to 0.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDoc doc = LayerDoc(c.children);
    ASSERT_TRUE(doc);
    TLayer layer;
    // A value the reader would overwrite if it worked directly on the caller's layer before
    // knowing that the whole composition is readable.
    layer.D = 7;
    EXPECT_FALSE(IDFGetLayer(IDFGetFirstChild(doc.root(), "layer"), layer));
    EXPECT_EQ(layer.D, 7) << "a refused layer leaves the caller's layer";
    const std::string message = MessageDlgX->GetLastMessage();
    EXPECT_NE(message.find("Layer 1"), std::string::npos) << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
}

TEST_F(IDFLayers, IsotopeEntriesMergeIntoOneElement) {
  // The two silicon entries add up to 0.6, and their shares within the element are 0.5 / 0.6 and
  // 0.1 / 0.6, about 0.833 and 0.167. Oxygen between them must not keep them apart.
  TDoc doc = LayerDoc(Entry("28Si", "0.5") + Entry("O", "0.4") + Entry("30Si", "0.1"));
  TLayer layer;
  ASSERT_TRUE(IDFGetLayer(IDFGetFirstChild(doc.root(), "layer"), layer));
  ASSERT_EQ(layer.NumElements, 2);
  // Silicon is second because oxygen, with the lower atomic number, comes first.
  const TElement& si = *layer.Element[2];
  EXPECT_EQ(si.Z, 14);
  EXPECT_NEAR(si.c, 0.6, 1e-12);
  // All three isotopes remain, with 29Si at 0, so the share of 30Si is found at index 3 and not at
  // 2.
  ASSERT_EQ(si.NumIsotopes, 3);
  EXPECT_NEAR(si.Isotope[1]->c, 0.5 / 0.6, 1e-12);
  EXPECT_NEAR(si.Isotope[2]->c, 0, 1e-12);
  EXPECT_NEAR(si.Isotope[3]->c, 0.1 / 0.6, 1e-12);
  // The element mass follows the isotopic composition.
  EXPECT_NEAR(si.M, (0.5 * 27.9769265327 + 0.1 * 29.9737702200) / 0.6, 1e-9);
}

// Eight enriched elements are 43 isotope entries, but 8 elements.
TEST_F(IDFLayers, ManyIsotopeEntriesOfFewElements) {
  TLayer layer;
  // The 43 entries exceed the limit of 40 elements, so they have to be merged by element before
  // the limit is applied. Eight times 0.125 makes the concentrations sum to 1.
  for (int Z : {20, 22, 28, 30, 32, 34, 36, 40}) layer.AddElement(Enriched(Z, 0.125).get());
  ASSERT_TRUE(layer.Normalise());
  for (int i = 1; i <= layer.NumElements; ++i) layer.Element[i]->M = layer.Element[i]->MeanM();
  layer.D = 50;
  TLayer read;
  ASSERT_TRUE(RoundTrip(layer, read));
  ExpectSameLayer(read, layer);
}

TEST_F(IDFLayers, MoreThanFortyElementsAreRefused) {
  std::string entries;
  // From 0 to 40 there are 41 elements, one more than a layer takes; the table has an entry for 0
  // as well.
  for (int Z = 0; Z <= 40; ++Z) entries += Entry(Trim(Table.ElementName(Z)), "1");
  TDoc doc = LayerDoc(entries);
  TLayer layer;
  // This iron layer must come through the refusal unchanged, so the reader may not clear it before
  // the new composition is complete.
  layer.AddElement(Natural(26, 1).get());
  layer.D = 12;
  EXPECT_FALSE(IDFGetLayer(IDFGetFirstChild(doc.root(), "layer"), layer));
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "Problem adding element Cannot add an element: The maximum number of elements has "
            "been reached.\r\nThe maximum number of elements is 40.");
  ASSERT_EQ(layer.NumElements, 1);
  EXPECT_EQ(layer.Element[1]->Z, 26);
  EXPECT_EQ(layer.D, 12);

  // Forty distinct elements, some of them given twice, are taken.
  std::string forty;
  for (int Z = 1; Z <= 40; ++Z) forty += Entry(Trim(Table.ElementName(Z)), "1");
  // Now there are 41 entries but still 40 elements. Each entry weighs 1/41 after normalising, so
  // silicon, given twice, gets 2/41.
  forty += Entry("Si", "1");
  TDoc fortyDoc = LayerDoc(forty);
  EXPECT_TRUE(IDFGetLayer(IDFGetFirstChild(fortyDoc.root(), "layer"), layer));
  ASSERT_EQ(layer.NumElements, 40);
  EXPECT_NEAR(layer.Element[14]->c, 2.0 / 41, 1e-12);
  // An unknown entry among them refuses the layer with its name.
  TDoc unknownDoc = LayerDoc(forty + Entry("Qq", "1"));
  // The layer is already full with 40 elements, yet the message must name the unknown entry and
  // not report the element limit.
  EXPECT_FALSE(IDFGetLayer(IDFGetFirstChild(unknownDoc.root(), "layer"), layer));
  EXPECT_NE(MessageDlgX->GetLastMessage().find("'Qq'"), std::string::npos);
}

TEST_F(IDFLayers, StoppingFactorsRoughnessAndPorosityOfForeignText) {
  const std::string factors =
      "<z:stoppingfactors>"
      "<z:stoppingfactor><z:factorion> si </z:factorion><z:factor>1.2</z:factor></z:stoppingfactor>"
      "<z:stoppingfactor><z:factorion>He</z:factorion><z:factor>x</z:factor></z:stoppingfactor>"
      "<z:stoppingfactor><z:factorion>Sii</z:factorion><z:factor>2</z:factor></z:stoppingfactor>"
      "<z:stoppingfactor><z:factorion>14</z:factorion><z:factor>3</z:factor></z:stoppingfactor>"
      "<z:stoppingfactor><z:factorion>Qq</z:factorion><z:factor>4</z:factor></z:stoppingfactor>"
      "<z:stoppingfactor><z:factorion>nn</z:factorion><z:factor>0.5</z:factor></z:stoppingfactor>"
      "</z:stoppingfactors>";
  // Only two of the six factors count. The one for He has no readable number, and Sii, 14 and Qq
  // are not taken as element names; the entry 14 would otherwise replace 1.2 by 3.
  TDoc doc = LayerDoc(Entry("Si", "1") + factors);
  TLayer layer;
  ASSERT_TRUE(IDFGetLayer(IDFGetFirstChild(doc.root(), "layer"), layer));
  EXPECT_DOUBLE_EQ(layer.StopFactor.GetFactor(14), 1.2);
  // A factor that was not taken reads as 1, which leaves the stopping unchanged.
  EXPECT_DOUBLE_EQ(layer.StopFactor.GetFactor(2), 1);
  EXPECT_DOUBLE_EQ(layer.StopFactor.GetFactor(0), 0.5);
  EXPECT_EQ(layer.StopFactor.NumFactors(), 2);

  struct {
    const char* children;
    // A known distribution decides by itself, so Gamma holds even where hasroughness is false.
    // With hasroughness true, a missing or unknown distribution such as box falls back to Gamma.
    int type;
    // An FWHM is divided by 2.35482 first, so 23.5482 gives 10 and, squared, 100; a sigma of 10
    // gives the same directly. A uniformity in nm gives 0.
    double s2;
  } const roughness[] = {
      {"<z:hasroughness>true</z:hasroughness><z:roughness><z:distribution>file</z:distribution>"
       "</z:roughness>",
       RoughnessFromFile, 0},
      {"<z:hasroughness>false</z:hasroughness><z:roughness><z:distribution>Gamma</z:distribution>"
       "</z:roughness>",
       RoughnessGamma, 0},
      {"<z:hasroughness>TRUE</z:hasroughness>", RoughnessGamma, 0},
      {"<z:hasroughness>true</z:hasroughness><z:roughness><z:distribution>box</z:distribution>"
       "</z:roughness>",
       RoughnessGamma, 0},
      {"<z:roughness><z:distribution>Lorentz</z:distribution></z:roughness>", 1, 0},
      {"<layeruniformity units=\"1e15at/cm2\" mode=\"FWHM\">23.5482004503</layeruniformity>",
       RoughnessNone, 100},
      {"<layeruniformity units=\"1e15at/cm2\" mode=\"sigma\">10</layeruniformity>", RoughnessNone,
       100},
      {"<layeruniformity units=\"nm\" mode=\"FWHM\">1</layeruniformity>", RoughnessNone, 0},
  };
  for (const auto& c : roughness) {
    SCOPED_TRACE(c.children);
    TDoc d = LayerDoc(Entry("Si", "1") + c.children);
    TLayer l;
    ASSERT_TRUE(IDFGetLayer(IDFGetFirstChild(d.root(), "layer"), l));
    EXPECT_EQ(l.LayerRoughness.RoughnessType, c.type);
    EXPECT_NEAR(l.s2, c.s2, 1e-9);
  }

  // A file name with either separator, relative to the current folder.
  TDoc named = LayerDoc(Entry("Si", "1") +
                        "<z:roughness><z:filename>..\\rough/a b.dat</z:filename></z:roughness>"
                        "<z:porosity><z:hasporosity>true</z:hasporosity>"
                        "<z:volumefraction units=\"vol%\">20</z:volumefraction>"
                        "<z:porediameter units=\"ug/cm2\">5</z:porediameter></z:porosity>");
  // No data file name is passed here, so the current folder takes its place as the base for the
  // relative name.
  ASSERT_TRUE(IDFGetLayer(IDFGetFirstChild(named.root(), "layer"), layer));
  // The path is normalised by its text alone, without the file having to exist: from /work/run the
  // expected name is /work/rough/a b.dat.
  EXPECT_EQ(layer.LayerRoughness.FileName,
            (std::filesystem::current_path() / "../rough/a b.dat").lexically_normal().string());
  EXPECT_TRUE(layer.Porosity.HasPorosity);
  EXPECT_DOUBLE_EQ(layer.Porosity.cV(), 0.2);
  EXPECT_EQ(layer.Porosity.d(), 0);  // a pore size takes no mass unit

  // A null node gives the reset layer.
  EXPECT_TRUE(IDFGetLayer(nullptr, layer));
  EXPECT_EQ(layer.NumElements, 0);
  EXPECT_EQ(layer.LayerRoughness.FileName, "");
}

TEST_F(IDFLayers, ProjectileRoundTrip) {
  struct {
    const char* text;
    // H is written as 1H because a projectile is a single isotope, and the name in the file has to
    // say which one.
    const char* written;
    int Z;
    double M;
  } const cases[] = {{"4He", "4He", 2, 4.0026032497},
                     {"H", "1H", 1, 1.0078250321},
                     {"16O", "16O", 8, 15.9949146221}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TElement ion;
    IDFGetElement(std::string(c.text), ion);
    // Natural hydrogen has two isotopes. Without this step the mass would be their mean and not
    // the 1.0078250321 of 1H.
    if (ion.NumIsotopes > 1) ion.SetToAbundantIsotope();
    TDoc doc = TemplateForWriting();
    IDFWriteProjectile(doc.get(), IDFSpectrumPtr(doc.get(), 1), ion);
    TDoc back = Reparsed(doc);
    xmlNodePtr spectrum = IDFSpectrumPtr(back.get(), 1);
    xmlNodePtr beam = Walk(spectrum, "i:beam");
    EXPECT_EQ(IDFGetContent(Walk(beam, "i:beamparticle")), c.written);
    EXPECT_EQ(IDFGetInteger(Walk(beam, "i:beamZ"), 0), c.Z);
    EXPECT_EQ(IDFGetUnits(Walk(beam, "i:beammass")), "amu");
    EXPECT_DOUBLE_EQ(IDFGetDouble(Walk(beam, "i:beammass"), 0), c.M);
    TElement read;
    // The projectile is written below the spectrum, but it is looked up starting from the data
    // node.
    IDFGetProjectile(back.get(), IDFDataPtr(back.get(), spectrum), read);
    EXPECT_EQ(read.Z, c.Z);
    EXPECT_DOUBLE_EQ(read.M, c.M);
    ASSERT_EQ(read.NumIsotopes, 1);
    // Only data and simulation elements lead to a spectrum.
    IDFGetProjectile(back.get(), spectrum, read);
    // The element held a valid projectile from the call above, so the failed lookup has to reset
    // it and may not leave the old one in place.
    EXPECT_EQ(read.Z, -1);
  }
}

}  // namespace
