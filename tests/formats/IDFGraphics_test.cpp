/*
 * Checks how the chart side of an IDF document is read and written: graphics groups, axis scaling,
 * chi-square regions, partial simulation names and smoothing. Reader cases are built from short
 * XML strings placed inside a single simulation, which makes odd or incomplete input easy to
 * state. Round trips start from the template file, write through the library and read the same
 * node again. Output variables usually start at values that differ from the expected ones, so a
 * reader that does nothing cannot pass by chance.
 */
#include "formats/idf/IDFGraphics.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"
#include "tests/formats/IDFCompareTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::ExpectSameRegions;
using zorvik::test::IDFText;
using zorvik::test::TDoc;
using zorvik::test::Walk;

namespace {

// A document with one simulation element holding Children.
TDoc SimulationDoc(const std::string& Children) {
  // Children is pasted in as raw markup, so it must be well-formed by itself, and characters such
  // as an ampersand would have to be escaped by the caller.
  return TDoc::FromText(
      IDFText("<sample><spectra><spectrum><process><simulations><simulation>" + Children +
              "</simulation></simulations></process></spectrum></spectra></sample>"));
}
// Both positions count from 1. The returned node belongs to the tree of Doc, so Doc has to outlive
// every use of it.
xmlNodePtr FirstSimulation(const TDoc& Doc) {
  return IDFSimulationPtr(Doc.get(), IDFSpectrumPtr(Doc.get(), 1), 1);
}
// The two flags are fixed: active is false and visible is TRUE in capitals, the opposite of what
// the reading test starts with. A case passes only if both were really read and letter case was
// ignored.
std::string Graphics(const std::string& Legend, const std::string& Color,
                     const std::string& Shape) {
  return "<z:graphics><z:legend>" + Legend + "</z:legend><z:linecolor>" + Color +
         "</z:linecolor><z:active>false</z:active><z:symbol><z:shape>" + Shape +
         "</z:shape><z:visible>TRUE</z:visible></z:symbol></z:graphics>";
}

// Names are matched without regard to case: SKY BLUE gives 10, the number the writer stores as
// "sky blue". An unknown colour such as Mauve gives 0, while an empty text keeps the number passed
// in. An empty legend likewise keeps the old name, as the second row shows.
TEST(IDFGraphicsGroup, ReadColoursSymbolsAndLegend) {
  struct {
    std::string group;
    const char* name;
    int color, symbol;
  } const cases[] = {
      {Graphics("Measured Au", "SKY BLUE", "DIAMOND"), "Measured Au", 10, 5},
      {Graphics("", "Mauve", "star"), "Old name", 0, 8},
      {Graphics("x", "", ""), "x", 3, 2},  // empty texts keep the current numbers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoc doc = SimulationDoc(c.group);
    std::string name = "Old name";
    // These are the current numbers that the third case must get back unchanged, and the other two
    // cases must replace them.
    int color = 3, symbol = 2;
    bool visible = false, active = true;
    IDFGetGraphics(ZORVIKGraphicsPtr(doc.get(), FirstSimulation(doc)), name, color, symbol, visible,
                   active);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(symbol, c.symbol);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(active);
  }
  // Without a group the numbers still pass through the tables.
  std::string name = "kept";
  // Both numbers need replacing here. Colour 0 becomes 1, the first colour, and symbol 15 becomes
  // 7, which the writer stores as "diagonal cross". The name and both flags pass through
  // untouched.
  int color = 0, symbol = 15;
  bool visible = true, active = false;
  IDFGetGraphics(nullptr, name, color, symbol, visible, active);
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(color, 1);
  EXPECT_EQ(symbol, 7);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(active);
}

// One graphics node takes three writes in a row, so each write has to replace the earlier texts.
// The ampersand in the legend has to survive XML escaping in both directions.
TEST(IDFGraphicsGroup, WrittenInLowerCaseAndReadBack) {
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  ASSERT_TRUE(ZORVIKEnforceNS(doc.get()));
  xmlNodePtr simulation =
      IDFCreateSimulation(IDFSimulationsPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1)));
  xmlNodePtr graphics = ZORVIKGraphicsPtr(doc.get(), simulation);
  IDFWriteGraphicsParameter(graphics, "Simulated & fitted", 10, 7, true, false);
  EXPECT_EQ(IDFGetContent(Walk(graphics, "z:linecolor")), "sky blue");
  EXPECT_EQ(IDFGetContent(Walk(graphics, "z:symbol/z:shape")), "diagonal cross");
  // A colour outside the table is written as the first colour.
  IDFWriteGraphicsParameter(graphics, "x", 0, 0, false, true);
  EXPECT_EQ(IDFGetContent(Walk(graphics, "z:linecolor")), "red");
  // The previous write left "x" and red in the group, so the first values are written again before
  // the read below can expect them.
  IDFWriteGraphicsParameter(graphics, "Simulated & fitted", 10, 7, true, false);

  std::string name;
  int color = 0, symbol = 0;
  bool visible = false, active = true;
  IDFGetGraphics(graphics, name, color, symbol, visible, active);
  EXPECT_EQ(name, "Simulated & fitted");
  EXPECT_EQ(color, 10);
  EXPECT_EQ(symbol, 7);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(active);
}

TEST(IDFChartState, ScalingLegendAndSubSpectra) {
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  // The limits 120.5, 1800, 0.5 and 25000 are exact in binary, so the checks below can compare
  // with plain equality once the text has been parsed back.
  IDFWriteScaling(spectrum, 120.5, 1800, true, 0.5, 2.5e4, true, true);
  IDFWriteSubSpectra(spectrum, true, false);
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  // Each flag starts opposite to the value written above; isotopes is the one that has to change
  // from true to false.
  bool xlog = false, ylog = false, autoscale = false, elements = false, isotopes = true;
  IDFGetScaling(spectrum, xmin, xmax, xlog, ymin, ymax, ylog, autoscale);
  IDFGetSubSpectra(spectrum, elements, isotopes);
  EXPECT_EQ(xmin, 120.5);
  EXPECT_EQ(xmax, 1800);
  EXPECT_EQ(ymin, 0.5);
  EXPECT_EQ(ymax, 2.5e4);
  EXPECT_TRUE(xlog);
  EXPECT_TRUE(ylog);
  EXPECT_TRUE(autoscale);
  EXPECT_TRUE(elements);
  EXPECT_FALSE(isotopes);

  // A spectrum without z:scaling clears both logarithmic flags only.
  TDoc bare = SimulationDoc("");
  // The variables still hold the results of the first read on purpose: 120.5 and 25000 staying in
  // place shows that the limits are not touched, while the two true flags must turn false.
  IDFGetScaling(IDFSpectrumPtr(bare.get(), 1), xmin, xmax, xlog, ymin, ymax, ylog, autoscale);
  EXPECT_FALSE(xlog);
  EXPECT_FALSE(ylog);
  EXPECT_EQ(xmin, 120.5);
  EXPECT_EQ(ymax, 2.5e4);
  EXPECT_TRUE(autoscale);
  bool outside = false;
  IDFGetLegendOutsideOfChart(IDFSpectrumPtr(bare.get(), 1), outside);
  EXPECT_FALSE(outside);
}

TEST(IDFChiSquare, RegionsRoundTrip) {
  TRegions regions;
  // Region is indexed from 1, so with a count of 3 the entries in use are Region[1] to Region[3].
  regions.SetNumRegions(3);
  regions.Region[1].SetMinChannel(100);
  regions.Region[1].SetMaxChannel(400);
  regions.Region[2].SetMinChannel(450);
  regions.Region[2].SetMaxChannel(500);
  regions.Region[3].SetMinChannel(7000);
  regions.Region[3].SetMaxChannel(8192);
  regions.Chi2Evaluation = Chi2Evaluation_Integrals;
  regions.Chi2 = 1234.5678;
  regions.Chi2Red = 1.0625;
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  ASSERT_TRUE(ZORVIKEnforceNS(doc.get()));
  xmlNodePtr simulation =
      IDFCreateSimulation(IDFSimulationsPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1)));
  IDFWriteChi2(simulation, &regions);
  // The null calls must neither crash nor disturb the evaluation written just before, which is
  // what the comparison below reads back.
  IDFWriteChi2(simulation, nullptr);  // nothing
  IDFWriteChi2(nullptr, &regions);
  TRegions read;
  IDFGetChi2(simulation, &read);
  ExpectSameRegions(read, regions);
  IDFGetChi2(simulation, nullptr);  // no regions: nothing happens
}

// Each case feeds a small evaluation group to the reader. Regions holds the announced count and
// the region elements, Method the number as text; the chi-square is fixed at 12.5.
TEST(IDFChiSquare, ReadCases) {
  auto evaluation = [](const std::string& Regions, const std::string& Method) {
    return "<z:chisquareevaluation><z:regions>" + Regions + "</z:regions><z:method>" + Method +
           "</z:method><z:chisquare>12.5</z:chisquare></z:chisquareevaluation>";
  };
  const std::string region =
      "<z:region><z:minchannel>10</z:minchannel><z:maxchannel>20</z:maxchannel></z:region>";
  {
    SCOPED_TRACE("25 regions are 20");
    TDoc doc = SimulationDoc(evaluation("<z:numregions>25</z:numregions>" + region, "1"));
    TRegions r;
    IDFGetChi2(FirstSimulation(doc), &r);
    // The announced count is capped: 25 becomes 20 although only one region element follows. The
    // 20 checked on the next line is the maxchannel of that region and has nothing to do with the
    // cap.
    EXPECT_EQ(r.NumRegions(), 20);
    EXPECT_EQ(r.Region[1].MaxChannel(), 20);
    EXPECT_EQ(r.Chi2Evaluation, Chi2Evaluation_Integrals);
    EXPECT_EQ(r.Chi2, 12.5);
  }
  {
    SCOPED_TRACE("three announced, two given");
    TDoc doc = SimulationDoc(evaluation("<z:numregions>3</z:numregions>" + region + region, "0"));
    TRegions r;
    // A leftover value that the reader must clear: the third region has no element in the
    // document, so it has to end at the default range of 0 to 8192 and not keep the 5.
    r.Region[3].SetMinChannel(5);
    IDFGetChi2(FirstSimulation(doc), &r);
    EXPECT_EQ(r.NumRegions(), 3);
    EXPECT_EQ(r.Region[2].MinChannel(), 10);
    EXPECT_EQ(r.Region[3].MinChannel(), 0);
    EXPECT_EQ(r.Region[3].MaxChannel(), 8192);
  }
  {
    SCOPED_TRACE("a method that does not exist");
    TDoc doc = SimulationDoc(evaluation("<z:numregions>1</z:numregions>", "5"));
    // Method 5 matches no known evaluation, and the reader falls back to comparing by channels.
    TRegions r;
    IDFGetChi2(FirstSimulation(doc), &r);
    EXPECT_EQ(r.Chi2Evaluation, Chi2Evaluation_Channels);
  }
  {
    SCOPED_TRACE("no evaluation: the reset regions");
    TDoc doc = SimulationDoc("");
    TRegions r;
    // Four regions and a chi-square of 3 are stale data; after the read the object must equal a
    // newly constructed one.
    r.SetNumRegions(4);
    r.Chi2 = 3;
    IDFGetChi2(FirstSimulation(doc), &r);
    ExpectSameRegions(r, TRegions());
  }
}

// For pile-up and partial element simulations the legend wins if it has text, otherwise the
// initial target particle is used: an empty legend gives "Si", the legend "Pile-up" replaces it. A
// total simulation gives an empty name even though both are present.
TEST(IDFSimulationNames, PartialAndPileupSimulations) {
  struct {
    std::string children;
    const char* name;
  } const cases[] = {
      {"<simulationtype>pileup</simulationtype><initialtargetparticle>Si</initialtargetparticle>" +
           Graphics("", "red", "circle"),
       "Si"},
      {"<simulationtype>pileup</simulationtype><initialtargetparticle>Si</initialtargetparticle>" +
           Graphics("Pile-up", "red", "circle"),
       "Pile-up"},
      {"<simulationtype>partialelement</simulationtype>"
       "<initialtargetparticle>12C</initialtargetparticle>",
       "12C"},
      {"<simulationtype>total</simulationtype><initialtargetparticle>Si</initialtargetparticle>" +
           Graphics("Simulated", "red", "circle"),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDoc doc = SimulationDoc(c.children);
    // The total case expects an empty string, so the function has to clear the name and may not
    // simply leave it alone.
    std::string name = "previous";
    IDFGetNameOfPartialElement(FirstSimulation(doc), name);
    EXPECT_EQ(name, c.name);
  }
}

TEST(IDFSmoothing, MethodAndWindow) {
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  xmlNodePtr smoothed = IDFSmoothedDataPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1));
  // The method is stored as given, with its brackets and mixed case, unlike the colour and shape
  // names, which are written in lower case.
  IDFWriteSmoothingParameter(smoothed, "(N-1)2N3Htwice", 7);
  EXPECT_EQ(IDFGetUnits(Walk(smoothed, "z:smoothingwindow")), "channels");
  std::string method = "none";
  int window = 0;
  IDFGetSmoothingParameter(smoothed, method, window);
  EXPECT_EQ(method, "(N-1)2N3Htwice");
  EXPECT_EQ(window, 7);
  // A null node leaves the window at the 7 read before.
  IDFGetSmoothingParameter(nullptr, method, window);
  EXPECT_EQ(window, 7);
}

}  // namespace
