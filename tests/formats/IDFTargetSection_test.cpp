// Target, foil and window sections of data files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFTarget.h"
#include "tests/formats/IDFCompareTestSupport.h"
#include "tests/formats/IDFFileTestSupport.h"
#include "tests/formats/IDFModelTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::ExpectSameStack;
using zorvik::test::IDFText;
using zorvik::test::Reparsed;
using zorvik::test::TDoc;
using zorvik::test::TemplateForWriting;
using zorvik::test::Walk;

namespace {

// The round-trip tests write a TTarget into a fresh template, parse the saved text again and read
// it into a second TTarget, so a value has to survive as text and not only in the tree. The other
// tests begin with hand-made text, which also lets them hold what the writer would not produce.
class IDFTargetSection : public zorvik::test::TIDFModelTest {
 protected:
  // The pairs give the atomic number and the concentration, so {{14, 1}} is pure silicon.
  static std::unique_ptr<TLayer> Layer(double D,
                                       std::initializer_list<std::pair<int, double>> Elements) {
    return zorvik::test::NaturalLayer(D, Elements);
  }
  static xmlNodePtr Sample(const TDoc& Doc) { return IDFSamplePtr(Doc.get(), 1); }
  static xmlNodePtr Spectrum(const TDoc& Doc) { return IDFSpectrumPtr(Doc.get(), 1); }
};

TEST_F(IDFTargetSection, TargetRoundTripsWithItsElementListAndRoughness) {
  TTarget target(ttTarget);
  // Thirds have no finite decimal form, so these two concentrations show whether enough digits are
  // written.
  auto oxide = Layer(150, {{14, 1.0 / 3}, {8, 2.0 / 3}});
  oxide->s2 = 400;
  oxide->LayerRoughness.RoughnessType = RoughnessGamma;
  target.AddLayer(oxide.get());
  auto carbon = Layer(80, {{6, 1}});
  carbon->StopFactor.SetFactor(6, 1.05);
  target.AddLayer(carbon.get());
  auto substrate = Layer(1e6, {{14, 1}});
  target.AddLayer(substrate.get());
  // The ampersand and angle brackets are markup in XML. They come back unchanged only if the
  // writer escapes them.
  target.Description = "SiO2 & C on Si <test>";
  target.SubstrateRoughness = TSubstrateRoughness::Gaussian;
  target.RoughnessFWHM = 0.0349;

  TDoc doc = TemplateForWriting();
  IDFWriteTarget(doc.get(), Sample(doc), "", target);
  TDoc back = Reparsed(doc);
  // The element list covers the whole target, not one layer. The three layers hold four entries
  // (Si and O, C, Si), but silicon is listed once, giving 3 elements. The list is in ascending
  // order, not in the order in which the layers name them.
  xmlNodePtr elements = Walk(back.root(), "i:sample/i:elementsandmolecules/i:elements");
  EXPECT_EQ(IDFGetInteger(Walk(elements, "i:nelements"), 0), 3);
  std::string names;
  for (xmlNodePtr e = IDFGetFirstChild(elements, "element"); e; e = IDFGetNextChild(e, "element"))
    names += IDFGetContent(IDFGetFirstChild(e, "name")) + " ";
  EXPECT_EQ(names, "C O Si ");
  EXPECT_EQ(
      IDFGetInteger(Walk(back.root(), "i:sample/i:structure/i:layeredstructure/i:nlayers"), 0), 3);

  TTarget read(ttTarget);
  // Reading must empty the stack first. If it appended instead, the target would end with four
  // layers and differ from the three that were written.
  read.AddLayer(substrate.get());  // replaced
  IDFGetTarget(back.get(), Sample(back), read);
  ExpectSameStack(read, target);
  EXPECT_EQ(read.TargetType(), ttTarget);
}

// Every type the writer names reads back as written; another is none.
TEST_F(IDFTargetSection, SubstrateRoughnessWordsComeBackAsWritten) {
  using R = TSubstrateRoughness;
  // A type beyond the program's three is written by its word or "unknown"
  // and read back as none.
  struct {
    R type;
    const char* word;
    R read;
  } const cases[] = {{R::None, "none", R::None},
                     {R::Lorentz, "Lorentz", R::Lorentz},
                     {R::Gaussian, "Gaussian", R::Gaussian},
                     {static_cast<R>(3), "Gamma", R::None},
                     {static_cast<R>(7), "unknown", R::None}};
  // The word in the text and the value read back are checked separately because they can disagree:
  // the value 3 is written as "Gamma" but comes back as None.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    TTarget target(ttTarget);
    auto si = Layer(100, {{14, 1}});
    target.AddLayer(si.get());
    target.SubstrateRoughness = c.type;
    TDoc doc = TemplateForWriting();
    IDFWriteTarget(doc.get(), Sample(doc), "", target);
    TDoc back = Reparsed(doc);
    EXPECT_EQ(IDFGetContent(Walk(
                  back.root(),
                  "i:sample/i:structure/i:layeredstructure/z:substraterougness/z:distribution")),
              c.word);
    TTarget read(ttTarget);
    IDFGetTarget(back.get(), Sample(back), read);
    EXPECT_EQ(read.SubstrateRoughness, c.read);
  }
}

TEST_F(IDFTargetSection, FoilAndWindowWithAndWithoutLayers) {
  // The foil gets two layers and the window none. A stack without layers leaves no element in the
  // document, which is why i:beamfoil has to be missing below.
  TTarget foil(ttFoil), window(ttWindow);
  auto mylar = Layer(1500, {{6, 0.625}, {1, 0.25}, {8, 0.125}});
  foil.AddLayer(mylar.get());
  auto carbon = Layer(20, {{6, 1}});
  foil.AddLayer(carbon.get());

  TDoc doc = TemplateForWriting();
  IDFWriteFoil(doc.get(), Spectrum(doc), "", foil);
  IDFWriteWindow(doc.get(), Spectrum(doc), "", window);
  TDoc back = Reparsed(doc);
  EXPECT_NE(Walk(Spectrum(back), "i:detection/i:stoppingfoil"), nullptr);
  EXPECT_EQ(Walk(Spectrum(back), "i:beam/i:beamfoil"), nullptr);

  // The writers take the spectrum node, but the readers take the data node found below it.
  xmlNodePtr data = IDFDataPtr(back.get(), Spectrum(back));
  TTarget readFoil(ttFoil), readWindow(ttWindow);
  // The window to be read starts with a layer, so a count of 0 afterwards shows that a missing
  // element clears the stack instead of leaving the old contents.
  readWindow.AddLayer(carbon.get());
  IDFGetFoil(back.get(), data, readFoil);
  IDFGetWindow(back.get(), data, readWindow);
  ExpectSameStack(readFoil, foil);
  EXPECT_EQ(readWindow.NumLayers, 0);
  EXPECT_EQ(readWindow.TargetType(), ttWindow);

  // And the other way round.
  TDoc doc2 = TemplateForWriting();
  // The stacks change places: the empty one is written as the foil and the filled one as the
  // window. readFoil still holds the two layers of the first half and must lose them, while
  // readWindow must gain two.
  IDFWriteFoil(doc2.get(), Spectrum(doc2), "", window);
  IDFWriteWindow(doc2.get(), Spectrum(doc2), "", foil);
  TDoc back2 = Reparsed(doc2);
  EXPECT_EQ(Walk(Spectrum(back2), "i:detection/i:stoppingfoil"), nullptr);
  IDFGetFoil(back2.get(), IDFDataPtr(back2.get(), Spectrum(back2)), readFoil);
  IDFGetWindow(back2.get(), IDFDataPtr(back2.get(), Spectrum(back2)), readWindow);
  EXPECT_EQ(readFoil.NumLayers, 0);
  ExpectSameStack(readWindow, foil);
}

// Of the three layers only the middle one is kept. The first has no element list at all, and the
// third names only the unknown element Qq.
TEST_F(IDFTargetSection, LayersWithoutElementsAreSkipped) {
  TDoc doc = TDoc::FromText(
      IDFText("<sample><description>a &amp; b</description><structure><layeredstructure><layers>"
              "<layer><layerthickness units=\"1e15at/cm2\">10</layerthickness></layer>"
              "<layer><layerthickness units=\"1e15at/cm2\">20</layerthickness><layerelements>"
              "<layerelement><name>Si</name><concentration units=\"fraction\">1</concentration>"
              "</layerelement></layerelements></layer>"
              "<layer><layerelements><layerelement><name>Qq</name>"
              "<concentration units=\"fraction\">1</concentration></layerelement></layerelements>"
              "</layer></layers></layeredstructure></structure></sample>"));
  TTarget target(ttTarget);
  IDFGetTarget(doc.get(), Sample(doc), target);
  EXPECT_EQ(target.Description, "a & b");
  ASSERT_EQ(target.NumLayers, 1);
  EXPECT_DOUBLE_EQ(target.Layer[1]->D, 20);
  // The skipped first layer with its thickness of 10 adds nothing here; if it were counted, the
  // value would be 30 and not 20.
  EXPECT_DOUBLE_EQ(target.Layer[1]->x1, 20);
}

TEST_F(IDFTargetSection, MoreLayersThanTheStackHoldsKeepsTheFirstWithOneMessage) {
  std::string layers;
  const std::string layer =
      "<layer><layerthickness units=\"1e15at/cm2\">1</layerthickness><layerelements>"
      "<layerelement><name>C</name><concentration units=\"fraction\">1</concentration>"
      "</layerelement></layerelements></layer>";
  // One layer takes 191 characters, so the text grows to about 1.9 million; reserving it once
  // avoids repeated copying while the loop appends.
  layers.reserve(layer.size() * (MaxLayers + 3));
  // Three layers beyond the limit, so that reading has to stop cleanly at the first one that does
  // not fit and not just cope with a single extra.
  for (int i = 0; i < MaxLayers + 3; ++i) layers += layer;
  TDoc doc = TDoc::FromText(IDFText("<sample><structure><layeredstructure><layers>" + layers +
                                    "</layers></layeredstructure></structure></sample>"));
  TTarget target(ttTarget);
  IDFGetTarget(doc.get(), Sample(doc), target);
  EXPECT_EQ(target.NumLayers, MaxLayers);
  // The expected text spells out 10000, so a different MaxLayers would need this string changed as
  // well.
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "Problem adding layer Cannot add a layer: The maximum number of layers has been "
            "reached.\r\nThe maximum number of layers is 10000.");
}

TEST_F(IDFTargetSection, RoughnessFilesAreFoundBesideTheDataFile) {
  TDoc doc = TDoc::FromText(IDFText(
      "<sample><structure><layeredstructure><layers><layer>"
      "<layerthickness units=\"1e15at/cm2\">10</layerthickness><layerelements><layerelement>"
      "<name>Si</name><concentration units=\"fraction\">1</concentration></layerelement>"
      "</layerelements><z:hasroughness>true</z:hasroughness><z:roughness>"
      "<z:distribution>file</z:distribution><z:filename>rough\\r1.dat</z:filename></z:roughness>"
      "</layer></layers></layeredstructure></structure></sample>"));
  TTarget target(ttTarget);
  // The name in the file is relative and uses a backslash. It is resolved against the folder of
  // the data file, not the current folder, and the separator becomes a slash: /measurements/2024
  // and rough\r1.dat give /measurements/2024/rough/r1.dat.
  IDFGetTarget(doc.get(), Sample(doc), target, "/measurements/2024/run.xzvk");
  ASSERT_EQ(target.NumLayers, 1);
  EXPECT_EQ(target.Layer[1]->LayerRoughness.FileName, "/measurements/2024/rough/r1.dat");

  // Written again beside another data file, the name becomes relative to it.
  TDoc out = TemplateForWriting();
  // This works because the layer holds the full path after reading. Had it kept the relative
  // rough/r1.dat, the name written beside /measurements/run.xzvk would lack the 2024 folder.
  IDFWriteTarget(out.get(), Sample(out), "/measurements/run.xzvk", target);
  EXPECT_EQ(IDFGetContent(Walk(Sample(out),
                               "i:structure/i:layeredstructure/i:layers/i:layer/z:roughness/"
                               "z:filename")),
            "2024/rough/r1.dat");
}

}  // namespace
