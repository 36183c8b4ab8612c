// Reactions in data files: element texts, reactions and their kinds, data
// carried in the file, and the choices of a list written into a document and
// read back, with the names of missing data files.

#include "formats/idf/IDFCrossSections.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/CrSecIO.h"
#include "formats/CrSecListIO.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"
#include "formats/idf/IDFTarget.h"
#include "tests/formats/CrSecTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

namespace {

using ::testing::ElementsAre;
using zorvik::test::IDFText;
using zorvik::test::TCrSecFolderTest;
using zorvik::test::TDoc;
using zorvik::test::TemplateFile;
using zorvik::test::Walk;

// Pi / 180, to turn degrees into radians: 165 * Deg is about 2.8798.
constexpr double Deg = 0.017453292519943295;
// Masses of the silicon isotopes 28, 29 and 30. They serve as expected values and also, together
// with Z, to identify the isotopes of a target.
constexpr double M28 = 27.9769265, M29 = 28.9764947, M30 = 29.9737702;

using IDFElementText = TCrSecFolderTest;

// A mass number in front selects one isotope, and "nat" or no prefix gives the element with its 3
// isotopes and its mean mass. Blanks inside the text are dropped, so "2 9 Si" is 29Si. Text that
// cannot be resolved yields a placeholder named "XX" with Z = -1, no isotopes and mass 0, and no
// error.
TEST_F(IDFElementText, IsotopesNaturalElementsAndPlaceholders) {
  struct TCase {
    const char* Text;
    const char* Name;
    int Z, NumIsotopes;
    double M;
  } cases[] = {
      {"28Si", "Si", 14, 1, M28},
      {"2 9 Si", "Si", 14, 1, M29},
      {"natSi", "Si", 14, 3, Elements.ElementM(14)},
      {"Si", "Si", 14, 3, Elements.ElementM(14)},
      {"1H", "H ", 1, 1, 1.0078250},
      {"27Si", "XX", -1, 0, 0.0},  // no such isotope in the table
      {"Qq", "XX", -1, 0, 0.0},
      {"", "XX", -1, 0, 0.0},
  };
  for (const TCase& c : cases) {
    TElement e;
    // A value that must be gone afterwards: the text holds no concentration, and the reader sets
    // it to 0.
    e.c = 0.5;
    IDFGetElement(std::string(c.Text), e);
    EXPECT_EQ(e.Name, c.Name) << c.Text;
    EXPECT_EQ(e.Z, c.Z) << c.Text;
    EXPECT_EQ(e.NumIsotopes, c.NumIsotopes) << c.Text;
    EXPECT_NEAR(e.M, c.M, 1e-9) << c.Text;
    EXPECT_EQ(e.c, 0.0) << c.Text;
  }
}

class IDFReactions : public TCrSecFolderTest {
 protected:
  // The override replaces the SetUp of the folder fixture, so that one has to be called
  // explicitly. The projectile is 1H; its name has a trailing blank, as one-letter element names
  // do throughout these tests.
  void SetUp() override {
    TCrSecFolderTest::SetUp();
    Projectile.Name = "H ";
    Projectile.Z = 1;
    Projectile.M = 1.0078250;
  }
  // The i:crosssection of a document around Body.
  static TDoc CrossSection(const std::string& Body) {
    return TDoc::FromText(IDFText("<crosssection>" + Body + "</crosssection>"));
  }
  static std::string Reaction(const char* Target, const char* Incident, const char* Exit,
                              const char* Final, const char* Q) {
    // A null text leaves the element out altogether, which is how a case describes a file that
    // does not name a particle. An empty string would still produce an empty element.
    auto part = [](const char* name, const char* text) {
      return text ? std::string("<") + name + ">" + text + "</" + name + ">" : std::string();
    };
    return "<reaction>" + part("initialtargetparticle", Target) +
           part("incidentparticle", Incident) + part("exitparticle", Exit) +
           part("finaltargetparticle", Final) + part("reactionQ", Q) + "</reaction>";
  }
  static xmlNodePtr First(const TDoc& Doc) { return Walk(Doc.root(), "i:crosssection"); }

  // Handed to the reader as the beam particle, which stands in where a reaction does not name its
  // incident or exit particle.
  TElement Projectile;
};

// The kind follows from comparing the particles. An exit particle equal to the incident one gives
// 0, and one equal to the target gives 1. With four times 4He both hold, and 1 wins. Different
// products give 4. Without any particles but the target, the projectile is taken as incident and
// exit particle, which makes the reaction elastic.
TEST_F(IDFReactions, KindsOfReactions) {
  struct TCase {
    const char* Name;
    std::string Reaction;
    int Kind;
    const char* Incident;
    const char* Exit;
  } cases[] = {
      {"elastic", Reaction("12C", "4He", "4He", "12C", "0"), 0, "He", "He"},
      {"recoil", Reaction("1H", "4He", "1H", "4He", "0"), 1, "He", "H "},
      {"four helium-4", Reaction("4He", "4He", "4He", "4He", "0"), 1, "He", "He"},
      {"nuclear reaction", Reaction("16O", "2H", "1H", "17O", "1917"), 4, "H ", "H "},
      {"particles missing", Reaction("28Si", nullptr, nullptr, nullptr, nullptr), 0, "H ", "H "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc doc = CrossSection(c.Reaction);
    TElement target, incident, final, exit;
    double q = 1;
    // Starts at a value that no case expects, so a reader that leaves it unset fails the check.
    int kind = -1;
    IDFGetReaction(First(doc), &Projectile, target, incident, final, exit, q, kind);
    EXPECT_EQ(kind, c.Kind);
    EXPECT_EQ(incident.Name, c.Incident);
    EXPECT_EQ(exit.Name, c.Exit);
  }

  // Q in its unit, to keV.
  TDoc doc = CrossSection(
      "<reaction><initialtargetparticle>16O</initialtargetparticle><incidentparticle>2H"
      "</incidentparticle><exitparticle>1H</exitparticle><finaltargetparticle>17O"
      "</finaltargetparticle><reactionQ units=\"MeV\">1.9174</reactionQ></reaction>");
  TElement target, incident, final, exit;
  double q = 0;
  int kind = -1;
  IDFGetReaction(First(doc), &Projectile, target, incident, final, exit, q, kind);
  // 1.9174 MeV times 1000. The number is converted because the element names its unit.
  EXPECT_DOUBLE_EQ(q, 1917.4);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(final.Z, 8);
  EXPECT_DOUBLE_EQ(final.M, 16.9991315);

  // A missing node is allowed. The outputs still hold the 16O reaction from the call before, and
  // the checks show that Q and target are overwritten with 0 and a placeholder and not left as
  // they were.
  IDFGetReaction(nullptr, &Projectile, target, incident, final, exit, q, kind);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(q, 0.0);
  EXPECT_EQ(target.Z, -1);
}

// Energies end up in keV and cross-sections in mb or mb/sr, so 1 MeV is read as 1000 and 0.25 b/sr
// as 250. The axis unit also decides CrSecDataTyp: 0 for b/sr, 1 for mb and 2 for rr. With 5
// energies but 3 values, the 3 complete pairs are kept. An axis with an unsuitable unit, or no
// values at all, means that no data are read.
TEST_F(IDFReactions, DataCarriedInTheFile) {
  const std::string si = Reaction("28Si", "1H", "1H", "28Si", "0");
  struct TCase {
    const char* Name;
    std::string Body;
    bool Read;
    int Typ, CrSecDataTyp, NumPoints;
    double E1, Sigma1;
  } cases[] = {
      {"ratio to Rutherford",
       si + "<crosssectiondata><xaxis><axisunit>keV</axisunit></xaxis><yaxis><axisunit>rr"
            "</axisunit></yaxis><x>1000 1500 2000</x><y>1.1 1.3 1.7</y></crosssectiondata>",
       true, 2, 2, 3, 1000, 1.1},
      {"more energies than values",
       si + "<crosssectiondata><xaxis><axisunit>MeV</axisunit></xaxis><yaxis><axisunit>b/sr"
            "</axisunit></yaxis><x>1 1.5 2 2.5 3</x><y>0.25 0.5 0.75</y></crosssectiondata>",
       true, 2, 0, 3, 1000, 250},
      {"total cross-section of a reaction",
       Reaction("16O", "2H", "1H", "17O", "1917") +
           "<crosssectiondata><xaxis><axisunit>keV</axisunit></xaxis><yaxis><axisunit>mb"
           "</axisunit></yaxis><x>900</x><y>12</y></crosssectiondata>",
       true, 4, 1, 1, 900, 12},
      {"x axis no energy",
       si + "<crosssectiondata><xaxis><axisunit>degree</axisunit></xaxis><yaxis><axisunit>rr"
            "</axisunit></yaxis><x>1</x><y>1</y></crosssectiondata>",
       false, 0, 0, 0, 0, 0},
      {"y axis no cross-section",
       si + "<crosssectiondata><xaxis><axisunit>keV</axisunit></xaxis><yaxis><axisunit>counts"
            "</axisunit></yaxis><x>1</x><y>1</y></crosssectiondata>",
       false, 0, 0, 0, 0, 0},
      {"no values",
       si + "<crosssectiondata><xaxis><axisunit>keV</axisunit></xaxis><yaxis><axisunit>rr"
            "</axisunit></yaxis><x>1 2</x><y/></crosssectiondata>",
       false, 0, 0, 0, 0, 0},
      {"no data", si, false, 0, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The minimum is appended to each body, so the check of EMin below holds for all cases that
    // yield data.
    TDoc doc = CrossSection(c.Body + "<energyminimum units=\"keV\">900</energyminimum>");
    // The pointer starts out filled, so a failed read has to clear it. The call after the loop
    // starts from an empty pointer and shows that the reader creates the object itself.
    auto data = std::make_unique<TCrSecData>(0, false);
    IDFGetCrossSectionFromIDF("/data/run/sample.xzvk", First(doc), Projectile, data);
    // Success is reported through the pointer alone: null means that nothing usable was found. The
    // ASSERT keeps the accesses below from following a null pointer.
    ASSERT_EQ(data != nullptr, c.Read);
    if (!data) continue;
    EXPECT_EQ(data->DataTyp, 4);
    EXPECT_EQ(ModeNumber(data->Typ), c.Typ);
    EXPECT_EQ(data->CrSecDataTyp, c.CrSecDataTyp);
    ASSERT_EQ(data->NumPoints, c.NumPoints);
    // Data points are counted from 1, so this is the first pair of the file.
    EXPECT_DOUBLE_EQ(data->PDataPoint->E[1], c.E1);
    EXPECT_DOUBLE_EQ(data->PDataPoint->Sigma[1], c.Sigma1);
    EXPECT_DOUBLE_EQ(data->EMin, 900);
    EXPECT_EQ(data->ZA, 1);
    // The name is that of the document the data came from, without its folder.
    EXPECT_EQ(data->FileName, "sample.xzvk");
    EXPECT_EQ(data->Source, "File: sample.xzvk");
  }
  TDoc doc = CrossSection(cases[0].Body);
  std::unique_ptr<TCrSecData> data;
  IDFGetCrossSectionFromIDF("sample.xzvk", First(doc), Projectile, data);
  ASSERT_TRUE(data);
  // The particle names keep their padding blank in this text, unlike in the text of the Rutherford
  // entries, which read "28Si(1H,1H)28Si".
  EXPECT_EQ(data->Reaction, "28Si(1H ,1H )28Si");
  EXPECT_FALSE(data->AllIsotopes);
}

// A simulation of the template; the data folder holds an isotope and a
// natural data set of protons on silicon and one on aluminium.
class IDFCrossSectionList : public IDFReactions {
 protected:
  void SetUp() override {
    IDFReactions::SetUp();
    // All data files have to be in place before the list of the folder is written further down, as
    // the tests look them up through that list. The aluminium file goes into a subfolder, whose
    // name later turns up as the file source.
    Copy("natSi_pp_165.r33", "natSi_pp_165.r33");
    Copy("Al27pp_170.r33", "IBANDL/Al27pp_170.r33");
    Write("Si28pp_170.r33",
          "Reaction: 28Si(p,p)28Si\nMasses: 1.007825, 27.976927, 1.007825, 27.976927\n"
          "Theta: 170\nUnits: mb/sr\nData:\n1000 0 100 1\n2000 0 50 1\nEndData:\n");
    ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles));
    IDFGetDocFromFile(TemplateFile(), Doc.ref());
    // A fatal failure in SetUp keeps the test body from running, so the tests can use Doc and
    // Simulation without checking them again.
    ASSERT_TRUE(Doc);
    Simulation = IDFCreateSimulation(IDFSimulationsPtr(Doc.get(), IDFSpectrumPtr(Doc.get(), 1)));
    ASSERT_NE(Simulation, nullptr);
  }
  void SetTarget(std::initializer_list<TZandM> Isotopes) {
    NumIsotopes = 0;
    // Fills the target from index 1, the counting that the cross-section functions use. Entries
    // left over from a longer target are not cleared; NumIsotopes tells how many count.
    for (const TZandM& iso : Isotopes) Target[++NumIsotopes] = iso;
  }
  // Uses the same angle, flag and mode as the direct calls of MakeListOfCrSecs in the tests, so
  // that lists from both sources can be compared entry by entry. Returns false when data files
  // were not found, with their names in Missing.
  bool Read(TListOfCrSecs& List, std::string& Missing) {
    return IDFGetCrossSections(Doc.get(), "/data/run/sample.xzvk", Simulation, Projectile, Target,
                               NumIsotopes, 165 * Deg, true, TSimulationMode::Particles, List,
                               Missing);
  }
  // "file or reaction: chosen" per entry.
  static std::vector<std::string> Choices(const TListOfCrSecs& List) {
    std::vector<std::string> out;
    for (int k = 1; k <= List.NumberOfCrSecs; ++k) {
      const TCrSecData& d = *List.CrSecData[k];
      // Calculated Rutherford entries have no file name and are shown by their reaction text
      // instead.
      out.push_back((d.FileName.empty() ? d.Reaction : d.FileName) +
                    (List.Choose[k] ? ": chosen" : ": not chosen"));
    }
    return out;
  }
  std::vector<xmlNodePtr> CrossSections() const {
    std::vector<xmlNodePtr> nodes;
    // Collects the elements in document order, which is the order the writer produced them in.
    // Without any such element the result is empty.
    for (xmlNodePtr n = Walk(Simulation, "i:physics/i:crosssections/i:crosssection"); n;
         n = IDFGetNextChild(n, "crosssection"))
      nodes.push_back(n);
    return nodes;
  }
  xmlNodePtr RutherfordDefault() const {
    // Two levels up lead from simulation over simulations to process, where the physics defaults
    // lie next to the simulations.
    return Walk(IDFGetParent(IDFGetParent(Simulation)),
                "i:physicsdefaults/i:crosssectiondefault/i:Rutherford");
  }

  TDoc Doc;
  // Points into the tree of Doc and is valid just as long as that document is loaded; a test that
  // replaces the document has to fetch it anew.
  xmlNodePtr Simulation = nullptr;
  TZandMList Target;
  int NumIsotopes = 0;
};

// Takes a list with each sort of choice: a Rutherford set kept with an upper limit, one switched
// off, a data file left unchosen and one chosen with a lower limit.
TEST_F(IDFCrossSectionList, ChoicesRoundTripThroughTheDocument) {
  SetTarget({{14, M28}, {14, M29}});
  TListOfCrSecs list;
  MakeListOfCrSecs(Projectile, Target, NumIsotopes, 165 * Deg, true, TSimulationMode::Particles,
                   list);
  // Fixes the order that the indices below rely on: Rutherford sets first, in target order, then
  // the data files. By default the Rutherford sets are chosen and the files are not.
  ASSERT_THAT(Choices(list),
              ElementsAre("RBS 28Si(1H,1H)28Si Rutherford cross section: chosen",
                          "RBS 29Si(1H,1H)29Si Rutherford cross section: chosen",
                          "Si28pp_170.r33: not chosen", "natSi_pp_165.r33: not chosen"));
  list.UnselectRBSRutherford(14, M29);
  list.SetRBSRutherfordEMax(14, M28, 2000);
  list.Choose[4] = true;
  list.CrSecData[4]->EMin = 1200;
  IDFWriteCrossSections(Doc.get(), Simulation, list);

  EXPECT_EQ(IDFGetContent(RutherfordDefault()), "false");
  const std::vector<xmlNodePtr> written = CrossSections();
  // Three elements for four entries: the Rutherford sets are written whether chosen or not, while
  // the unchosen Si28pp_170.r33 leaves no trace.
  ASSERT_EQ(written.size(), 3u);
  // Needed because the default just checked is "false": this override is what keeps 28Si chosen on
  // reading.
  EXPECT_EQ(IDFGetContent(Walk(written[0], "i:crosssectionoverride/i:Rutherford")), "true");
  EXPECT_EQ(IDFGetContent(Walk(written[0], "i:reaction/i:initialtargetparticle")), "28Si");
  EXPECT_EQ(IDFGetContent(Walk(written[0], "i:crosssectiontype")), "differential");
  EXPECT_EQ(IDFGetContent(Walk(written[1], "i:crosssectionoverride/i:Rutherford")), "false");
  EXPECT_EQ(IDFGetContent(Walk(written[2], "i:crosssectionfile/i:filename")), "natSi_pp_165.r33");
  EXPECT_EQ(IDFGetContent(Walk(written[2], "i:crosssectionfile/i:fileformat")), "r33");
  EXPECT_EQ(IDFGetContent(Walk(written[2], "i:crosssectionfile/i:filesource")), "ZORVIK");
  // Data for the natural element name their target without a mass number, although the target of
  // this test lists single isotopes.
  EXPECT_EQ(IDFGetContent(Walk(written[2], "i:reaction/i:initialtargetparticle")), "Si");
  EXPECT_EQ(IDFGetContent(Walk(written[2], "i:reaction/i:incidentparticle")), "1H");
  EXPECT_EQ(IDFGetUnits(Walk(written[2], "i:energyminimum")), "keV");

  // Through text, as a saved file would be read.
  std::string text;
  IDFGetMemoryFromDoc(Doc.get(), text);
  IDFReleaseDoc(Doc.ref());
  IDFGetDocFromMemory(text, Doc.ref());
  // Releasing the old document left the previous pointer dangling, so the simulation has to be
  // looked up in the new one before Read uses it.
  Simulation = IDFSimulationPtr(Doc.get(), IDFSpectrumPtr(Doc.get(), 1), 1);
  TListOfCrSecs back;
  // A leftover name that Read has to clear when no file is missing.
  std::string missing = "old";
  EXPECT_TRUE(Read(back, missing));
  EXPECT_EQ(missing, "");
  EXPECT_EQ(Choices(back), Choices(list));
  EXPECT_DOUBLE_EQ(back.CrSecData[1]->EMax, 2000);
  EXPECT_DOUBLE_EQ(back.CrSecData[4]->EMin, 1200);
  // After reading, the entries that were not chosen are marked as well, so their state counts as a
  // decision and not as a default.
  for (int k = 1; k <= back.NumberOfCrSecs; ++k) EXPECT_TRUE(back.UserSelected[k]);
}

// The default applies to Rutherford sets that have no element of their own in the simulation. If
// it is absent it counts as true; if it is present and false it switches them all off.
TEST_F(IDFCrossSectionList, ForeignFileWithoutDefaultSelectsEveryRutherfordSet) {
  SetTarget({{14, M28}, {14, M29}});
  TListOfCrSecs list;
  MakeListOfCrSecs(Projectile, Target, NumIsotopes, 165 * Deg, true, TSimulationMode::Particles,
                   list);
  // The list given to Read has 29Si switched off, and this must not survive: the result depends on
  // the document and not on the earlier content of the list.
  list.UnselectRBSRutherford(14, M29);
  DeleteNode(RutherfordDefault());
  std::string missing;
  EXPECT_TRUE(Read(list, missing));
  EXPECT_TRUE(list.Choose[1]);
  EXPECT_TRUE(list.Choose[2]);

  // Puts the deleted element back, this time with false, so that the two reads differ in nothing
  // but the default.
  IDFWriteBoolean(IDFNewChildNode(Walk(IDFGetParent(IDFGetParent(Simulation)),
                                       "i:physicsdefaults/i:crosssectiondefault"),
                                  "Rutherford"),
                  false);
  EXPECT_TRUE(Read(list, missing));
  EXPECT_FALSE(list.Choose[1]);
  EXPECT_FALSE(list.Choose[2]);
}

// The element says "Si" without a mass number. That matches each silicon isotope of the target, so
// one override and one energy limit reach all three Rutherford sets.
TEST_F(IDFCrossSectionList, NaturalTargetSwitchesEveryIsotope) {
  SetTarget({{14, M28}, {14, M29}, {14, M30}});
  xmlNodePtr parent = Walk(Simulation, "i:physics/i:crosssections");
  xmlNodePtr cs = IDFNewChildNode(parent, "crosssection");
  xmlNodePtr reaction = IDFNewChildNode(cs, "reaction");
  IDFWriteContent(IDFNewChildNode(reaction, "initialtargetparticle"), std::string("Si"));
  IDFWriteContent(IDFNewChildNode(reaction, "incidentparticle"), std::string("1H"));
  IDFWriteContent(IDFNewChildNode(reaction, "exitparticle"), std::string("1H"));
  IDFWriteContent(IDFNewChildNode(reaction, "finaltargetparticle"), std::string("Si"));
  IDFWriteBoolean(IDFNewChildNode(IDFNewChildNode(cs, "crosssectionoverride"), "Rutherford"),
                  false);
  IDFWriteContentAndUnits(IDFNewChildNode(cs, "energyminimum"), std::string("500"), "keV");
  TListOfCrSecs list;
  std::string missing;
  EXPECT_TRUE(Read(list, missing));
  // The Rutherford sets come first in the list, one per target isotope, so entries 1 to 3 are the
  // ones the override applies to.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(list.CrSecData[k]->Typ, TCrSecKind::RBS);
    EXPECT_FALSE(list.Choose[k]) << k;
    EXPECT_DOUBLE_EQ(list.CrSecData[k]->EMin, 500) << k;
  }
}

// A missing file does not stop the reading: natSi_pp_165.r33 stands last in the document and is
// still chosen. The missing names are joined in document order with a line break between them and
// none at the end, and the empty name adds nothing.
TEST_F(IDFCrossSectionList, MissingDataFilesAreListed) {
  SetTarget({{14, M28}});
  xmlNodePtr parent = Walk(Simulation, "i:physics/i:crosssections");
  for (const char* name : {"gone.r33", "", "Al27pp_170.r33", "lost.r33", "natSi_pp_165.r33"}) {
    xmlNodePtr cs = IDFNewChildNode(parent, "crosssection");
    IDFWriteContent(IDFNewChildNode(IDFNewChildNode(cs, "crosssectionfile"), "filename"),
                    std::string(name));
  }
  TListOfCrSecs list;
  std::string missing;
  EXPECT_FALSE(Read(list, missing));
  // Aluminium data are in the list but not for this target: passed over.
  EXPECT_EQ(missing, "gone.r33\r\nlost.r33");
  EXPECT_THAT(Choices(list), ElementsAre("RBS 28Si(1H,1H)28Si Rutherford cross section: chosen",
                                         "Si28pp_170.r33: not chosen", "natSi_pp_165.r33: chosen"));
}

// Covers the two ways in which measured data can be stored: a reference to a file, and the data
// points themselves inside the document.
TEST_F(IDFCrossSectionList, FileSourceAndDataHeldInTheFile) {
  SetTarget({{13, 26.9815384}});
  TListOfCrSecs list;
  MakeListOfCrSecs(Projectile, Target, NumIsotopes, 165 * Deg, true, TSimulationMode::Particles,
                   list);
  ASSERT_EQ(list.NumberOfCrSecs, 2);
  list.Choose[2] = true;
  TCrSecData held(4, false);
  // Copies the aluminium entry first, because the copy would overwrite the fields set below.
  held.SetEqual(list.CrSecData[2].get());
  held.DataTyp = 4;
  held.CrSecDataTyp = 2;
  held.FileName = "earlier.xzvk";
  // Drops the points that came with the copy, so that the two points added below are the whole
  // data set.
  held.NumPoints = 0;
  held.EMin = 1000;
  held.EMax = 1300;
  held.AddDataPoint(1000, 1.25, 0, 0, false);
  held.AddDataPoint(1300, 1.5, 0, 0, false);
  ASSERT_TRUE(list.AddCrSec(held, true));
  IDFWriteCrossSections(Doc.get(), Simulation, list);
  const std::vector<xmlNodePtr> written = CrossSections();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(IDFGetContent(Walk(written[1], "i:crosssectionfile/i:filename")), "Al27pp_170.r33");
  // The file name is written without its folder, and the subfolder it lies in becomes the source.
  // Files directly in the data folder get "ZORVIK" here.
  EXPECT_EQ(IDFGetContent(Walk(written[1], "i:crosssectionfile/i:filesource")), "IBANDL");
  EXPECT_EQ(IDFGetContent(Walk(written[2], "i:crosssectiondata/i:yaxis/i:axisunit")), "rr");

  TListOfCrSecs back;
  std::string missing;
  EXPECT_TRUE(Read(back, missing));
  ASSERT_EQ(back.NumberOfCrSecs, 3);
  const TCrSecData& d = *back.CrSecData[3];
  EXPECT_TRUE(back.Choose[3]);
  EXPECT_EQ(d.DataTyp, 4);
  EXPECT_EQ(d.Typ, TCrSecKind::EBS);
  EXPECT_EQ(d.CrSecDataTyp, 2);
  // The name set before writing, earlier.xzvk, is replaced by that of the document being read,
  // because this is where the data now come from.
  EXPECT_EQ(d.FileName, "sample.xzvk");
  ASSERT_EQ(d.NumPoints, 2);
  EXPECT_DOUBLE_EQ(d.PDataPoint->E[2], 1300);
  EXPECT_DOUBLE_EQ(d.PDataPoint->Sigma[2], 1.5);
  EXPECT_DOUBLE_EQ(d.EMax, 1300);
}

}  // namespace
