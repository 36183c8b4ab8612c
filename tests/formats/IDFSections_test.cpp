/*
 * Tests the IDF code that works on whole sections: classifying a document, naming spectra, reading
 * and writing the technique, creating simulation skeletons, writing version marks, and the shipped
 * template. Documents are built from text or files, changed through the functions under test and
 * then inspected by path with Walk. Paths use i: for the IDF namespace and z: for the program's
 * own one. Creating own elements depends on ZORVIKEnforceNS having run on the document first, and
 * the namespace is kept in state shared by all tests.
 */
#include "formats/idf/IDFSections.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/Path.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::Fixture;
using zorvik::test::IDFText;
using zorvik::test::TDoc;
using zorvik::test::TemplateFile;
using zorvik::test::Walk;

namespace {

// Lists the direct child elements in document order, leaving out text and comments, so comparing
// the whole list catches a wrong order, a duplicate or a surplus element. Own elements get z:, all
// others i:, whatever their namespace. A null node gives an empty list, so an empty result alone
// does not prove that the node exists.
std::vector<std::string> ChildNames(xmlNodePtr Node) {
  std::vector<std::string> names;
  for (xmlNodePtr c = Node ? Node->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE)
      names.push_back((NodeNamespaceURI(c) == ZORVIKNamespaceURI ? "z:" : "i:") + IDFGetName(c));
  return names;
}

// Type 1 is a file carrying the program's own marks, 2 another IDF file, 3 not IDF at all. Either
// mark is enough, but only as an own-namespace element under the IDF attributes element, and xzvk
// is matched with its case. Version 0.5 puts a marked file into type 2, while 1.1 and 2 keep type
// 1.
TEST(IDFFileTypes, ClassesAndVersions) {
  struct {
    const char* attributes;
    int type;
    // A marked file with no version, or with one that is no number, counts as version 1; -1 means
    // that no mark was found.
    double version;
  } const cases[] = {
      {"<attributes><z:filetype>xzvk</z:filetype></attributes>", 1, 1},
      {"<attributes><z:filetype>xzvk</z:filetype><z:xzvkversionnr>0.5</z:xzvkversionnr>"
       "</attributes>",
       2, 0.5},
      {"<attributes><z:filetype>xzvk</z:filetype><z:xzvkversionnr> 1.1 </z:xzvkversionnr>"
       "</attributes>",
       1, 1.1},
      {"<attributes><z:xzvkversionnr>2</z:xzvkversionnr></attributes>", 1, 2},
      {"<attributes><z:filetype>XZVK</z:filetype></attributes>", 2, -1},
      {"<attributes><z:filetype>xzvk</z:filetype><z:xzvkversionnr>new</z:xzvkversionnr>"
       "</attributes>",
       1, 1},
      {"<attributes><filetype>xzvk</filetype></attributes>", 2, -1},
      {"<z:attributes><z:filetype>xzvk</z:filetype></z:attributes>", 2, -1},
      {"", 2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    TDoc doc = TDoc::FromText(IDFText(c.attributes));
    ASSERT_TRUE(doc);
    EXPECT_EQ(IDFFileType(doc.get()), c.type);
    EXPECT_DOUBLE_EQ(XZVKVersionNr(doc.get()), c.version);
  }
  // Not IDF: no document, no root, a root of another name (also "IDF").
  EXPECT_EQ(IDFFileType(nullptr), 3);
  EXPECT_DOUBLE_EQ(XZVKVersionNr(nullptr), -1);
  // xmlNewDoc makes a document without a root element, so there is no name to test. The document
  // is owned here, hence the release.
  xmlDocPtr empty = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  EXPECT_EQ(IDFFileType(empty), 3);
  IDFReleaseDoc(empty);
  const std::string upper = "<IDF><attributes/></IDF>";
  xmlDocPtr raw = xmlReadMemory(upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(IDFFileType(raw), 3);
  IDFReleaseDoc(raw);
}

TEST(IDFFileTypes, SpectrumNameOfElements) {
  TDoc doc = TDoc::FromFile(Fixture("own_file.xml"));
  ASSERT_TRUE(doc);
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  EXPECT_EQ(SpectrumName(IDFDataPtr(doc.get(), spectrum)), "Experimental");
  EXPECT_EQ(SpectrumName(IDFSimulationPtr(doc.get(), spectrum, 1)), "Simulated");
  EXPECT_EQ(SpectrumName(IDFSmoothedDataPtr(doc.get(), spectrum)), "");
  // An element that is no data block and a null pointer both give an empty name, so the result of
  // a failed lookup can be passed straight on.
  EXPECT_EQ(SpectrumName(spectrum), "");
  EXPECT_EQ(SpectrumName(nullptr), "");
}

// Reading ignores case and outer blanks. RBS, ERDA and NRA give mode 0 and PIGE gives 1; an
// unknown word or a missing element leaves the variable as it was, so callers must set it
// beforehand.
TEST(IDFTechnique, ReadAndWrite) {
  struct {
    const char* body;
    int mode;  // read into a mode that was 7
  } const reads[] = {
      {"<reactions><technique>RBS</technique></reactions>", 0},
      {"<reactions><technique> erda </technique></reactions>", 0},
      {"<reactions><technique>NRA</technique></reactions>", 0},
      {"<reactions><technique>pige</technique></reactions>", 1},
      {"<reactions><technique>XRF</technique></reactions>", 7},
      {"<reactions/>", 7},
      {"", 7},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.body);
    TDoc doc = TDoc::FromText(IDFText(std::string("<spectrum>") + c.body + "</spectrum>"));
    ASSERT_TRUE(doc);
    int mode = 7;
    IDFGetTechnique(doc.get(), IDFGetFirstChild(doc.root(), "spectrum"), mode);
    EXPECT_EQ(mode, c.mode);
  }

  // Modes 0, 2 and -1 are all written as RBS and so read back as 0: a mode outside 0 and 1 does
  // not survive the round trip.
  struct {
    int mode;
    const char* word;
  } const writes[] = {{1, "PIGE"}, {0, "RBS"}, {2, "RBS"}, {-1, "RBS"}};
  for (const auto& c : writes) {
    SCOPED_TRACE(c.mode);
    TDoc doc = TDoc::FromText(IDFText("<spectrum><data/></spectrum>"));
    xmlNodePtr spectrum = IDFGetFirstChild(doc.root(), "spectrum");
    IDFWriteTechnique(doc.get(), spectrum, c.mode);
    IDFWriteTechnique(doc.get(), spectrum, c.mode);  // found the second time, not created again
    // The reactions element is added behind the data element already there, and the second call
    // reuses it: two writes leave one reactions element with one technique.
    EXPECT_EQ(ChildNames(spectrum), (std::vector<std::string>{"i:data", "i:reactions"}));
    EXPECT_EQ(ChildNames(Walk(spectrum, "i:reactions")), std::vector<std::string>{"i:technique"});
    EXPECT_EQ(IDFGetContent(Walk(spectrum, "i:reactions/i:technique")), c.word);
    int mode = 7;
    IDFGetTechnique(doc.get(), spectrum, mode);
    EXPECT_EQ(mode, c.mode == 1 ? 1 : 0);
  }
}

// Two simulations appended in call order, each with the full skeleton.
TEST(IDFSimulations, CreateAppendsSkeletonsInOrder) {
  TDoc doc = TDoc::FromText(IDFText("<process><simulations/></process>"));
  ASSERT_TRUE(doc);
  // Has to come before IDFCreateSimulation: the z: elements of the skeleton need the own
  // namespace, and without it the graphics part is left out, as the end of this test shows.
  ASSERT_TRUE(ZORVIKEnforceNS(doc.get()));
  xmlNodePtr simulations = Walk(doc.root(), "i:process/i:simulations");
  xmlNodePtr first = IDFCreateSimulation(simulations);
  xmlNodePtr second = IDFCreateSimulation(simulations);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The new node follows directly, with no whitespace text between; the next check finds the same
  // node by name.
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(IDFGetNextChild(IDFGetFirstChild(simulations, "simulation"), "simulation"), second);

  // The second simulation is the one inspected, which shows that the skeleton is complete even
  // when a sibling exists. The IDF elements come first and the own graphics element last.
  EXPECT_EQ(ChildNames(second), (std::vector<std::string>{
                                    "i:physics", "i:simulationtype", "i:initialtargetparticle",
                                    "i:datamode", "i:channelmode", "i:simpledata", "z:graphics"}));
  EXPECT_EQ(ChildNames(Walk(second, "i:physics")), std::vector<std::string>{"i:crosssections"});
  EXPECT_EQ(ChildNames(Walk(second, "i:simpledata")),
            (std::vector<std::string>{"i:xaxis", "i:yaxis", "i:x", "i:y"}));
  EXPECT_EQ(IDFGetContent(Walk(second, "i:simpledata/i:xaxis/i:axisname")), "channel");
  EXPECT_EQ(IDFGetContent(Walk(second, "i:simpledata/i:xaxis/i:axisunit")), "#");
  EXPECT_EQ(IDFGetContent(Walk(second, "i:simpledata/i:yaxis/i:axisname")), "yield");
  EXPECT_EQ(IDFGetContent(Walk(second, "i:simpledata/i:yaxis/i:axisunit")), "counts");
  // The element is there but holds no text, unlike the axes, which get fixed names and units.
  EXPECT_EQ(IDFGetContent(Walk(second, "i:simulationtype")), "");
  EXPECT_EQ(ChildNames(Walk(second, "z:graphics")),
            (std::vector<std::string>{"z:legend", "z:linecolor", "z:active", "z:symbol"}));
  EXPECT_EQ(ChildNames(Walk(second, "z:graphics/z:symbol")),
            (std::vector<std::string>{"z:shape", "z:visible"}));

  // Without the own namespace the IDF part is made, the graphics are not.
  TDoc plain = TDoc::FromText("<idf xmlns=\"http://idf.schemas.itn.pt\"><simulations/></idf>");
  ASSERT_TRUE(plain);
  // Shared state outside any document, so a namespace left by the document above could still be in
  // use here. It stays cleared after this test; a test that writes own elements therefore calls
  // ZORVIKEnforceNS on its own document.
  OwnNamespace = {};
  xmlNodePtr lone = IDFCreateSimulation(IDFGetFirstChild(plain.root(), "simulations"));
  ASSERT_NE(lone, nullptr);
  // The simulation itself still exists and only its graphics are missing, so code that uses
  // ZORVIKGraphicsPtr must expect null.
  EXPECT_EQ(ZORVIKGraphicsPtr(plain.get(), lone), nullptr);
  EXPECT_EQ(IDFCreateGraphics(lone), nullptr);
  EXPECT_EQ(IDFCreateSimulation(nullptr), nullptr);
}

TEST(IDFVersionMarks, WrittenIntoTheTemplate) {
  TDoc doc = TDoc::FromFile(TemplateFile());
  ASSERT_TRUE(doc);
  ASSERT_TRUE(ZORVIKEnforceNS(doc.get()));
  EXPECT_EQ(IDFFileType(doc.get()), 2);  // the template itself carries no marks
  IDFWriteVersion(doc.get(), "7.03", XZVKFormatVersion);
  // The two times enclose the write, so the stored creation time can be checked without a fixed
  // clock.
  const TDateTime before = Now();
  // Only the file name is stored, without its folders, and the ampersand has to survive saving and
  // parsing.
  IDFWriteFileName(doc.get(), "/home/user/data/Si & Au.xzvk");
  const TDateTime after = Now();

  std::string text;
  IDFGetMemoryFromDoc(doc.get(), text);
  TDoc back = TDoc::FromText(text);
  ASSERT_TRUE(back);
  xmlNodePtr root = back.root();
  EXPECT_EQ(IDFFileType(back.get()), 1);
  EXPECT_DOUBLE_EQ(XZVKVersionNr(back.get()), 1.1);
  EXPECT_EQ(IDFGetContent(Walk(root, "i:notes/i:note")), "file created by ZORVIK 7.03");
  EXPECT_EQ(IDFGetContent(Walk(root, "i:attributes/z:zorvikversionnr")), "7.03");
  EXPECT_EQ(IDFGetContent(Walk(root, "i:attributes/z:filetype")), "xzvk");
  EXPECT_EQ(IDFGetContent(Walk(root, "i:attributes/i:filename")), "Si & Au.xzvk");
  const std::string created = IDFGetContent(Walk(root, "i:attributes/i:createtime"));
  ASSERT_EQ(created.size(), 19u);
  const TDateTime moment = IDFStrToDateTime(created);
  // The stored text has whole seconds, so it can lie up to a second before the moment taken first.
  // That moment is therefore cut down to its second: 10:11:12.7 becomes 10:11:12. A day has 86400
  // seconds, and 1e-9 day, about 0.09 ms, absorbs the rounding of the division.
  EXPECT_GE(moment, std::floor(before * 86400) / 86400 - 1e-9);
  EXPECT_LE(moment, after + 1e-9);

  // A second note is appended, not written over the first.
  IDFWriteVersion(back.get(), "7.04", "1.1");
  EXPECT_EQ(IDFGetContent(IDFGetNextChild(Walk(root, "i:notes/i:note"), "note")),
            "file created by ZORVIK 7.04");
  // An empty path clears the stored name instead of leaving the old one.
  IDFWriteFileName(back.get(), "");
  EXPECT_EQ(IDFGetContent(Walk(root, "i:attributes/i:filename")), "");
  IDFWriteVersion(nullptr, "7.03", "1.1");  // nothing to write into
}

// Every element that the writers fill in place is in the shipped template.
TEST(IDFTemplate, HoldsTheSkeleton) {
  TDoc doc = TDoc::FromFile(TemplateFile());
  ASSERT_TRUE(doc);
  xmlNodePtr root = doc.root();
  EXPECT_EQ(NodeNamespaceURI(root), IDFNamespaceURI);
  xmlNsPtr own = ZORVIKGetNS(doc.get());
  ASSERT_NE(own, nullptr);
  // Checks the prefix used in the file itself; the z: of the paths below is only the tests'
  // shorthand.
  EXPECT_STREQ(reinterpret_cast<const char*>(own->prefix), "zorvik");
  EXPECT_EQ(IDFNumberOfSamples(doc.get()), 1);

  // Each prefix builds on the one before and ends with a slash, so an entry such as pd +
  // "i:crosssectiondefault/i:screening" is a full path from the root through sample, spectrum and
  // process.
  const std::string s = "i:sample/";
  const std::string sp = s + "i:spectra/i:spectrum/";
  const std::string pd = sp + "i:process/i:physicsdefaults/";
  // Names have to match the template letter for letter, odd spellings such as substraterougness
  // included: changing a name only here or only in the template makes the lookup fail. A writer
  // that begins to fill another element in place needs that element in the template and its path
  // in this list.
  const std::vector<std::string> paths = {
      "i:notes",
      "i:attributes/i:filename",
      "i:attributes/i:createtime",
      "i:attributes/z:filetype",
      "i:attributes/z:xzvkversionnr",
      "i:attributes/z:zorvikversionnr",
      s + "i:description",
      s + "i:elementsandmolecules/i:elements/i:nelements",
      s + "i:structure/i:layeredstructure/i:nlayers",
      s + "i:structure/i:layeredstructure/i:layers",
      s + "i:structure/i:layeredstructure/z:substraterougness/z:distribution",
      s + "i:structure/i:layeredstructure/z:substraterougness/z:width",
      sp + "i:geometry/i:incidenceangle",
      sp + "i:geometry/i:exitangle",
      sp + "i:geometry/i:scatteringangle",
      sp + "i:geometry/i:geometrytype",
      sp + "i:geometry/i:spot/i:shape",
      sp + "i:geometry/i:spot/i:l1",
      sp + "i:geometry/i:spot/i:l2",
      sp + "i:beam/i:beamparticle",
      sp + "i:beam/i:beamZ",
      sp + "i:beam/i:beammass",
      sp + "i:beam/i:beamenergy",
      sp + "i:beam/i:beamfluence",
      sp + "i:beam/i:beamenergyspread",
      sp + "i:beam/z:beamenergyspreadlow",
      sp + "i:beam/z:beamenergyspreadhigh",
      sp + "i:beam/i:beamfoil/i:foillayers",
      sp + "i:detection/i:detector/i:solidangle",
      sp + "i:detection/i:detector/i:detectortype",
      sp + "i:detection/i:detector/i:tof/i:toflength",
      sp + "i:detection/i:detector/i:tof/i:toftimeresolution",
      sp + "i:detection/i:detector/z:elspec/z:resolution",
      sp + "i:detection/i:detector/i:detectorshape/i:shape",
      sp + "i:detection/i:detector/i:detectorshape/i:l1",
      sp + "i:detection/i:detector/i:detectorshape/i:l2",
      sp + "i:detection/i:detector/i:distancedetectortosample",
      sp + "i:detection/i:detector/i:detectorlayers",
      sp + "i:detection/i:stoppingfoil/i:foillayers",
      sp + "i:detection/i:electronics/i:amplifier/i:pulseshape",
      sp + "i:detection/i:electronics/i:amplifier/i:shapingtime",
      sp + "i:detection/i:electronics/i:amplifier/i:pur",
      sp + "i:detection/i:electronics/i:amplifier/i:purtime",
      sp + "i:calibrations/i:energycalibrations",
      sp + "i:calibrations/i:detectorresolutions",
      sp + "i:calibrations/i:detectorefficiencies",
      sp + "i:log/i:realtime",
      sp + "i:log/i:livetime",
      sp + "i:log/i:starttime",
      sp + "i:log/i:stoptime",
      sp + "i:process/i:simulations",
      sp + "z:scaling/z:auto",
      sp + "z:scaling/z:xaxis/z:min",
      sp + "z:scaling/z:xaxis/z:max",
      sp + "z:scaling/z:xaxis/z:logarithmic",
      sp + "z:scaling/z:yaxis/z:min",
      sp + "z:scaling/z:yaxis/z:max",
      sp + "z:scaling/z:yaxis/z:logarithmic",
      sp + "z:legendoutsideofchart",
      sp + "z:subspectra/z:elementspectra",
      sp + "z:subspectra/z:isotopespectra",
      pd + "i:energyspreaddefault/i:energylossstraggling",
      pd + "i:energyspreaddefault/i:Tschalareffect",
      pd + "i:energyspreaddefault/i:geometricspread/i:beamsize",
      pd + "i:energyspreaddefault/i:geometricspread/i:detectoraperture",
      pd + "i:energyspreaddefault/i:multiplescattering",
      pd + "i:energyspreaddefault/z:multiplescatteringmodel",
      pd + "i:energyspreaddefault/z:energyspreadshape",
      pd + "i:energyspreaddefault/z:energyspreadcrosssection",
      pd + "i:energyspreaddefault/z:accuracies/z:accuracystraggling",
      pd + "i:crosssectiondefault/i:screening",
      pd + "i:crosssectiondefault/i:Rutherford",
      pd + "i:crosssectiondefault/z:isotopes",
      pd + "i:stoppingpowerdefault/i:computercode/i:name",
      pd + "i:stoppingpowerdefault/i:computercode/i:version",
      pd + "i:stoppingpowerdefault/z:nuclearstopping",
      pd + "i:stoppingpowerdefault/z:highenergystopping",
      pd + "z:energylosscalculationdefault/z:energystepin",
      pd + "z:energylosscalculationdefault/z:energystepout",
      pd + "z:energylosscalculationdefault/z:energymin",
      pd + "z:energylosscalculationdefault/z:accuracies/z:accuracyRK",
      pd + "z:energylosscalculationdefault/z:autoenergystepin",
      pd + "z:energylosscalculationdefault/z:autoenergystepout",
      pd + "z:dualscatteringdefault/z:dualscattering",
      pd + "z:dualscatteringdefault/z:fastroughness",
      pd + "z:dualscatteringdefault/z:psiintervals",
      pd + "z:dualscatteringdefault/z:phiintervals",
      pd + "z:dualscatteringdefault/z:cutofflength",
      pd + "z:dualscatteringdefault/z:cutoffminangle",
      pd + "z:dualscatteringdefault/z:cutoffmaxangle",
      pd + "z:roughnesscalculationdefault/z:thicknessvariations",
      pd + "z:roughnesscalculationdefault/z:angularvariations",
      pd + "z:roughnesscalculationdefault/z:substratedimension",
      pd + "z:pileupcalculationdefault/z:pileupmodel",
      pd + "z:pileupcalculationdefault/z:pileupiterations",
      pd + "z:pileupcalculationdefault/z:pileup",
      pd + "z:pileupcalculationdefault/z:fastmodeltime",
      pd + "z:accuracydefault/z:calculationaccuracy",
      pd + "z:livetimecalculationdefault/z:livetime",
  };
  // EXPECT and not ASSERT, so one run reports every missing path, each with its name.
  for (const std::string& path : paths) EXPECT_NE(Walk(root, path), nullptr) << path;

  // Relative to a data block, since the same set is walked twice, under data and under
  // smootheddata.
  const std::vector<std::string> dataChildren = {"i:datamode",
                                                 "i:channelmode",
                                                 "i:simpledata/i:x",
                                                 "i:simpledata/i:y",
                                                 "z:graphics/z:legend",
                                                 "z:graphics/z:linecolor",
                                                 "z:graphics/z:active",
                                                 "z:graphics/z:symbol/z:shape",
                                                 "z:graphics/z:symbol/z:visible"};
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  xmlNodePtr data = IDFDataPtr(doc.get(), spectrum);
  xmlNodePtr smoothed = IDFSmoothedDataPtr(doc.get(), spectrum);
  // Stops when a block itself is missing, so the loop does not walk from a null node.
  ASSERT_NE(data, nullptr);
  ASSERT_NE(smoothed, nullptr);
  for (const std::string& path : dataChildren) {
    EXPECT_NE(Walk(data, path), nullptr) << "data/" << path;
    EXPECT_NE(Walk(smoothed, path), nullptr) << "smootheddata/" << path;
  }
  EXPECT_NE(Walk(smoothed, "z:smoothingmethod"), nullptr);
  EXPECT_NE(Walk(smoothed, "z:smoothingwindow"), nullptr);
  // The whole-file writer numbers the simulations it creates from 1.
  EXPECT_TRUE(ChildNames(IDFSimulationsPtr(doc.get(), spectrum)).empty());
  // Compares node addresses: the lookup functions return the child inside the tree itself, so
  // writing through the pointer changes the document.
  EXPECT_EQ(IDFBeamPtr(doc.get(), spectrum), IDFGetFirstChild(spectrum, "beam"));
  EXPECT_EQ(IDFGeometryPtr(doc.get(), spectrum), IDFGetFirstChild(spectrum, "geometry"));
  EXPECT_EQ(IDFDetectionPtr(doc.get(), spectrum), IDFGetFirstChild(spectrum, "detection"));
}

// The set-up installs the template where the program's paths look for it.
TEST(IDFTemplate, InstalledIntoTheXMLFolder) {
  TPath path;
  path.SetDefault();
  // Checked before the file is opened, so a wrong path fails the test even where nothing is
  // installed.
  EXPECT_EQ(path.IDFTemplateFileName(), std::string(ZORVIK_PROGRAM_DIR) + "/XML/IDF_Template.xml");
  TDoc installed = TDoc::FromFile(path.IDFTemplateFileName());
  // A build without installed data folders is a valid state, so this skips instead of failing.
  if (!installed) GTEST_SKIP() << "the data folders of this build are not installed";
  TDoc shipped = TDoc::FromFile(TemplateFile());
  std::string a, b;
  // Both documents are written out by the same function, so the comparison covers their parsed
  // content and not the raw bytes of the files.
  IDFGetMemoryFromDoc(installed.get(), a);
  IDFGetMemoryFromDoc(shipped.get(), b);
  EXPECT_EQ(a, b);
}

}  // namespace
