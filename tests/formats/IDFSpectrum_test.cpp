/*
 * Checks how spectra, gamma lines and acquisition times travel between IDF elements and TSpectrum
 * or TPIGEList. Most tests build a small document with DataDoc, take its data element with Data
 * and read it; others write into the template and read back. Channel data and line data exclude
 * each other within an element, so writing one kind removes the other. Channels may also come from
 * a text file beside the document, with the inline ones as fallback. Warnings are observed through
 * the global MessageDlgX, which the fixture creates before each test and disposes of after it.
 */
#include "formats/idf/IDFSpectrum.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"
#include "formats/spectra/TextSpectra.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::IDFText;
using zorvik::test::TDoc;
using zorvik::test::TTestFolder;
using zorvik::test::Walk;

namespace {

// Gives every test a message object of its own and the helpers that wrap XML fragments in a
// document.
class IDFSpectra : public ::testing::Test {
 protected:
  void SetUp() override {
    // The object has to exist before its flag can be set. With ShowMessage off, a warning is kept
    // for GetLastMessage and the tests can compare its text.
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
  }
  void TearDown() override { MessageDlgXFinalization(); }

  // A data element with the given children inside a spectrum.
  static TDoc DataDoc(const std::string& Children) {
    return TDoc::FromText(IDFText("<sample><spectra><spectrum><data>" + Children +
                                  "</data></spectrum></spectra></sample>"));
  }
  // The node returned belongs to Doc, so the document must stay alive while the pointer is in use.
  static xmlNodePtr Data(const TDoc& Doc) {
    return IDFDataPtr(Doc.get(), IDFSpectrumPtr(Doc.get(), 1));
  }
  // Places both lists as given, also when their lengths differ; several rows depend on that.
  static std::string Simple(const std::string& X, const std::string& Y) {
    return "<simpledata><x>" + X + "</x><y>" + Y + "</y></simpledata>";
  }
};

// Covers how channel and count lists become a spectrum. The highest channel is the larger of the
// greatest channel number and the number of pairs less one, capped at 8192: channels 1 1 0 are
// three pairs and give 2, channels 10 and 20 give 20.
TEST_F(IDFSpectra, SimpleDataPairs) {
  std::string many, manyCounts;
  // Builds channels 0 to 8999 with one count each, more than the 8193 channels a spectrum takes.
  for (int k = 0; k < 9000; ++k) many += std::to_string(k) + " ", manyCounts += "1 ";
  struct {
    const char* what;
    std::string x, y;
    int high;
    // Channels are rounded and a later pair overwrites an earlier one: 0.2 and 0.4 both fall on 0,
    // which keeps the count 2. The warning's 2 points are 0.4 and 1.2, each landing on a filled
    // channel; 2.5 and 3.5 go to 2 and 4 without collision and without warning.
    std::vector<std::pair<int, double>> channels;  // channel, counts
    const char* warning;                           // empty: none
  } const cases[] = {
      {"lists of different length", "0 1 2", "5 6", 1, {{0, 5}, {1, 6}}, ""},
      {"sparse channels",
       "10 20",
       "3 4",
       20,
       {{0, 0}, {9, 0}, {10, 3}, {11, 0}, {19, 0}, {20, 4}},
       ""},
      {"halves round to even", "2.5 3.5", "7 8", 4, {{2, 7}, {3, 0}, {4, 8}}, ""},
      {"beyond the channel range",
       "1 9000",
       "7 8",
       8192,
       {{1, 7}, {8192, 0}},
       "has 9001 channels; only the first 8193 channels have been read."},
      {"9000 channels",
       many,
       manyCounts,
       8192,
       {{8192, 1}},
       "has 9000 channels; only the first 8193 channels have been read."},
      {"a later pair overwrites", "1 1 0", "7 8 9", 2, {{0, 9}, {1, 8}}, ""},
      {"fractional channels merged",
       "0.2 0.4 1 1.2 2",
       "1 2 3 4 5",
       4,
       {{0, 2}, {1, 4}, {2, 5}},
       "has 2 points at fractional channel numbers"},
      {"negative channel dropped", "-1 1", "7 8", 1, {{0, 0}, {1, 8}}, ""},
      {"no pairs", "", "", 0, {{0, 0}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDoc doc = DataDoc(Simple(c.x, c.y));
    TSpectrum s;
    // Leaves an old count at channel 50, so a reader that did not clear the spectrum would report
    // too high a last channel in the small rows.
    s.Set_Data(50, 1);
    int mode = -7;
    IDFGetSpectrum(doc.get(), Data(doc), "", s, mode);
    EXPECT_EQ(s.HighChannel(), c.high);
    for (const auto& [channel, counts] : c.channels) EXPECT_EQ(s.Get_Data(channel), counts);
    const std::string message = MessageDlgX->GetLastMessage();
    if (*c.warning)
      EXPECT_NE(message.find(c.warning), std::string::npos) << message;
    else
      EXPECT_EQ(message, "");
  }
}

// Follows a full spectrum out to text and back, looking at the raw elements in between.
TEST_F(IDFSpectra, WrittenAndReadBackWithEveryChannel) {
  TSpectrum spectrum("Measured");
  spectrum.Set_HighChannel(1023);
  // Every seventh channel is zero, the others mostly have endless decimal fractions. Zeros must
  // not be skipped, and the fractions put the written precision to the test.
  for (int i = 0; i <= 1023; ++i) spectrum.Set_Data(i, i % 7 == 0 ? 0.0 : 1e6 / (i + 1) + 0.125);
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  xmlNodePtr data = Data(doc);
  IDFWriteSpectrum(doc.get(), data, &spectrum, "");
  EXPECT_EQ(IDFGetContent(Walk(data, "i:datamode")), "simple");
  EXPECT_EQ(IDFGetContent(Walk(data, "i:channelmode")), "left");
  const std::vector<double> x = IDFGetDoubleArray(Walk(data, "i:simpledata/i:x"));
  // One entry for each channel, empty ones included: 0 to 1023 makes 1024.
  ASSERT_EQ(x.size(), 1024u);
  EXPECT_EQ(x.back(), 1023);
  // Channel numbers are written as plain integers separated by single blanks, without a decimal
  // point.
  EXPECT_EQ(IDFGetContent(Walk(data, "i:simpledata/i:x")).substr(0, 8), "0 1 2 3 ");

  std::string text;
  IDFGetMemoryFromDoc(doc.get(), text);
  TDoc back = TDoc::FromText(text);
  TSpectrum read;
  // Starts at a value other than the one expected, so Left can only come from the file.
  int mode = ChannelMode_Middle;
  IDFGetSpectrum(back.get(), Data(back), "/data/run 3.xzvk", read, mode);
  EXPECT_EQ(mode, ChannelMode_Left);
  // The spectrum is named after the file without its folder; the blank and the extension stay.
  EXPECT_EQ(read.Name, "run 3.xzvk");
  // The highest channel must be right before the loop compares channel by channel. The tolerance
  // there is relative, so an empty channel has to come back as exactly 0.
  ASSERT_EQ(read.HighChannel(), 1023);
  // Counts are written with 15 significant digits.
  for (int i = 0; i <= 1023; ++i)
    ASSERT_NEAR(read.Get_Data(i), spectrum.Get_Data(i), 1e-14 * spectrum.Get_Data(i)) << i;
}

// A missing mode element means middle, while an unknown word such as "centre" leaves the caller's
// value alone.
TEST_F(IDFSpectra, NamesAndChannelModes) {
  struct {
    const char* mode;  // nullptr: no element
    int expected;
  } const modes[] = {{"left", 0}, {"middle", 1}, {"right", 2}, {nullptr, 1}, {"centre", -7}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode ? m.mode : "none");
    TDoc doc = DataDoc(Simple("0", "1") +
                       (m.mode ? std::string("<channelmode>") + m.mode + "</channelmode>" : ""));
    TSpectrum s;
    // No valid mode has the value -7, so finding it afterwards proves that the reader did not
    // assign one.
    int mode = -7;
    IDFGetSpectrum(doc.get(), Data(doc), "", s, mode);
    EXPECT_EQ(mode, m.expected);
    // A document without file name names the spectrum after its element.
    EXPECT_EQ(s.Name, "Experimental");
  }
  // The same simple data inside a simulation element instead of a data element; the element kind
  // decides the fallback name.
  TDoc sim = TDoc::FromText(
      IDFText("<sample><spectra><spectrum><process><simulations><simulation>" + Simple("0", "1") +
              "</simulation></simulations></process></spectrum></spectra></sample>"));
  TSpectrum s;
  int mode = 0;
  IDFGetSpectrum(sim.get(), IDFSimulationPtr(sim.get(), IDFSpectrumPtr(sim.get(), 1), 1), "", s,
                 mode);
  EXPECT_EQ(s.Name, "Simulated");
}

// A relative name is looked up in the folder of the document, a full path is used as it is, and a
// backslash works as separator.
TEST_F(IDFSpectra, ASeparateTextFileBesideTheDataFile) {
  TTestFolder folder("spectrum");
  std::filesystem::create_directories(folder.Path() / "sub");
  // The first line is a heading that the text reader has to pass over; the data then end at
  // channel 2 with 7 counts.
  std::ofstream(folder.Path() / "spectrum.dat") << "channel counts\n0 5\n1 6\n2 7\n";
  std::ofstream(folder.Path() / "sub" / "other.dat") << "3 9\n";
  // No file of this name is created. The path serves to tell the reader in which folder to look.
  const std::string docName = folder.Dir() + "foreign.xml";
  struct {
    std::string datafile;
    int high;
    double last;
    std::string name;
  } const cases[] = {
      {"<filename>spectrum.dat</filename>", 2, 7, "spectrum.dat"},
      {"<filename>spectrum.dat</filename><fileformat>ascii</fileformat>", 2, 7, "spectrum.dat"},
      {"<filename>sub\\other.dat</filename>", 3, 9, "other.dat"},
      {"<filename>" + folder.Dir() + "sub/other.dat</filename>", 3, 9, "other.dat"},
      {"<filename>spectrum.dat</filename><fileformat>MPA</fileformat>", 0, 0, "Experimental"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datafile);
    TDoc doc = DataDoc("<datafile>" + c.datafile + "</datafile>");
    TSpectrum s;
    int mode = 0;
    IDFGetSpectrum(doc.get(), Data(doc), docName, s, mode);
    // For a format that is not read, the spectrum stays empty: highest channel 0 with 0 counts and
    // the default name.
    EXPECT_EQ(s.HighChannel(), c.high);
    EXPECT_EQ(s.Get_Data(c.high), c.last);
    EXPECT_EQ(s.Name, c.name);
  }
  // Checked after all rows, so the unread format must not leave a warning either.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// Other programs write the spectrum inline and name a data file beside it
// that they do not ship: the inline channels stay, with a warning naming the
// file and the number of channels kept. A readable file still wins.
TEST_F(IDFSpectra, InlineChannelsStayWhenTheNamedDataFileIsMissing) {
  TTestFolder folder("inline");
  const std::string docName = folder.Dir() + "foreign.xml";
  std::string x, y;
  double sum = 0;
  for (int i = 0; i < 1024; ++i) {
    // Counts run from 1 to 17 over and over; their sum, kept alongside, shows later whether the
    // inline channels arrived complete.
    x += std::to_string(i) + " ";
    y += std::to_string(i % 17 + 1) + " ";
    sum += i % 17 + 1;
  }
  const std::string simple = "<simpledata><x>" + x + "</x><y>" + y + "</y></simpledata>";
  // A folder with a data file's name: the path exists but cannot be read as a spectrum, which must
  // count as missing.
  std::filesystem::create_directories(folder.Path() / "folder.dat");
  for (const char* file : {"absent.dat", "folder.dat"}) {
    SCOPED_TRACE(file);
    TDoc doc = DataDoc(simple + "<datafile><filename>" + file + "</filename></datafile>");
    TSpectrum s;
    int mode = 0;
    IDFGetSpectrum(doc.get(), Data(doc), docName, s, mode);
    EXPECT_EQ(s.HighChannel(), 1023);
    EXPECT_EQ(s.Sum(), sum);
    const std::string message = MessageDlgX->GetLastMessage();
    // The message has to give the resolved path, not just the name that stands in the document.
    EXPECT_NE(message.find(folder.Dir() + file), std::string::npos) << message;
    EXPECT_NE(message.find("1024 channels"), std::string::npos) << message;
  }
  std::ofstream(folder.Path() / "present.dat") << "0 5\n1 6\n";
  TDoc doc = DataDoc(simple + "<datafile><filename>present.dat</filename></datafile>");
  TSpectrum s;
  int mode = 0;
  IDFGetSpectrum(doc.get(), Data(doc), docName, s, mode);
  // The two channels of the file replace all 1024 inline ones; the spectra are not merged.
  EXPECT_EQ(s.HighChannel(), 1);
  EXPECT_EQ(s.Get_Data(1), 6);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// Energies are converted to keV, 0.4399 MeV becoming 439.9. Unlike channel pairs, lists of unequal
// length give no lines at all, and an unknown unit keeps the line with energy 0. Line data are
// ignored unless the mode is "line", in any case.
TEST_F(IDFSpectra, GammaLines) {
  struct {
    const char* what;
    std::string body;
    std::vector<std::pair<double, double>> lines;  // keV, counts
  } const cases[] = {
      {"MeV",
       "<datamode>LINE</datamode><linedata><z:energy units=\"MeV\">0.4399 1.3686 1.7787"
       "</z:energy><y>10 20 30</y></linedata>",
       {{439.9, 10}, {1368.6, 20}, {1778.7, 30}}},
      {"eV in lower-case mode",
       "<datamode>line</datamode><linedata><z:energy units=\"eV\">440000</z:energy><y>4</y>"
       "</linedata>",
       {{440, 4}}},
      {"counts of another length",
       "<datamode>line</datamode><linedata><z:energy units=\"MeV\">0.4 1.3 1.7</z:energy>"
       "<y>10 20</y></linedata>",
       {}},
      {"unknown unit gives 0 keV",
       "<datamode>line</datamode><linedata><z:energy units=\"J\">1</z:energy><y>4</y></linedata>",
       {{0, 4}}},
      {"simple data mode",
       "<datamode>simple</datamode><linedata><z:energy units=\"keV\">1</z:energy><y>4</y>"
       "</linedata>",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDoc doc = DataDoc(c.body);
    TPIGEList list;
    // A line already in the list must be gone after reading, also in the rows where no line is
    // found.
    list.AddCounts(5, 5);
    IDFGetLines(doc.get(), Data(doc), list);
    ASSERT_EQ(list.NumGammas, static_cast<int>(c.lines.size()));
    for (int i = 1; i <= list.NumGammas; ++i) {
      // The list counts from 1 and the table from 0, hence the shift by one.
      EXPECT_NEAR(list.EGamma[i], c.lines[i - 1].first, 1e-9);
      EXPECT_EQ(list.CountsGamma[i], c.lines[i - 1].second);
    }
  }
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// The list holds 100 lines. The 150 offered have energies of 10, 20, 30 keV and so on, so the
// hundredth is 1000 keV with 100 counts.
TEST_F(IDFSpectra, MoreThanAHundredGammaLinesKeepTheFirstHundredWithAWarning) {
  std::string energies, counts;
  for (int i = 1; i <= 150; ++i) {
    energies += std::to_string(i * 10) + " ";
    counts += std::to_string(i) + " ";
  }
  TDoc doc = DataDoc("<datamode>line</datamode><linedata><z:energy units=\"keV\">" + energies +
                     "</z:energy><y>" + counts + "</y></linedata>");
  TPIGEList list;
  IDFGetLines(doc.get(), Data(doc), list);
  ASSERT_EQ(list.NumGammas, 100);
  EXPECT_EQ(list.EGamma[100], 1000);
  EXPECT_EQ(list.CountsGamma[100], 100);
  // The whole text is compared, so the wording and the line breaks are fixed by this test.
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "Too many data points Too many data points.\r\nPoints > 100 are ignored.\r\n"
            "Only the first 100 of the 150 gamma lines are read.");
}

// Line data and channel data take each other's place in the same simulation element, here tried in
// both directions.
TEST_F(IDFSpectra, LinesReplaceTheChannelDataAndComeBack) {
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  ASSERT_TRUE(ZORVIKEnforceNS(doc.get()));
  xmlNodePtr simulation =
      IDFCreateSimulation(IDFSimulationsPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1)));
  TPIGEList list;
  // The higher energy goes in first on purpose: the order of entry must be kept, not sorted by
  // energy.
  list.AddCounts(1778.969, 1234.5);
  list.AddCounts(843.76, 17);
  IDFWriteLines(doc.get(), simulation, list, "total");
  EXPECT_EQ(Walk(simulation, "i:channelmode"), nullptr);
  EXPECT_EQ(Walk(simulation, "i:simpledata"), nullptr);
  EXPECT_EQ(Walk(simulation, "i:initialtargetparticle"), nullptr);
  EXPECT_EQ(IDFGetContent(Walk(simulation, "i:datamode")), "line");
  EXPECT_EQ(IDFGetContent(Walk(simulation, "i:simulationtype")), "total");
  EXPECT_EQ(IDFGetContent(Walk(simulation, "i:linedata/i:lineaxis/i:axisname")), "Gamma ray line");
  EXPECT_EQ(IDFGetContent(Walk(simulation, "i:linedata/i:yaxis/i:axisunit")), "Counts");
  EXPECT_EQ(IDFGetUnits(Walk(simulation, "i:linedata/z:energy")), "keV");
  // The energies are written twice, in the i: and in the z: namespace, and the two must agree.
  EXPECT_EQ(IDFGetContent(Walk(simulation, "i:linedata/i:line")),
            IDFGetContent(Walk(simulation, "i:linedata/z:energy")));

  TPIGEList read;
  IDFGetLines(doc.get(), simulation, read);
  ASSERT_EQ(read.NumGammas, 2);
  EXPECT_DOUBLE_EQ(read.EGamma[1], 1778.969);
  EXPECT_DOUBLE_EQ(read.CountsGamma[2], 17);

  // A spectrum written over the lines removes them again.
  TSpectrum spectrum("Si");
  spectrum.Set_Data(3, 2);
  // Written to the same element as the lines, so their removal and the change of mode back to
  // "simple" are the writer's work.
  IDFWriteSpectrum(doc.get(), simulation, &spectrum, "partialelement");
  EXPECT_EQ(Walk(simulation, "i:linedata"), nullptr);
  EXPECT_EQ(IDFGetContent(Walk(simulation, "i:datamode")), "simple");
}

// For a partial spectrum the name of the spectrum, here 28Si, becomes the target particle. Total
// and pile-up spectra belong to no single particle and get no such element.
TEST_F(IDFSpectra, TargetParticleBySimulationType) {
  struct {
    const char* type;
    bool present;
    const char* content;
  } const cases[] = {{"total", false, ""}, {"pileup", false, ""}, {"partialelement", true, "28Si"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
    ASSERT_TRUE(ZORVIKEnforceNS(doc.get()));
    xmlNodePtr simulation =
        IDFCreateSimulation(IDFSimulationsPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1)));
    TSpectrum spectrum("28Si");
    IDFWriteSpectrum(doc.get(), simulation, &spectrum, c.type);
    xmlNodePtr particle = Walk(simulation, "i:initialtargetparticle");
    EXPECT_EQ(particle != nullptr, c.present);
    // In the rows without the element the pointer is null, and IDFGetContent then has to return an
    // empty string.
    EXPECT_EQ(IDFGetContent(particle), c.content);
    EXPECT_EQ(IDFGetContent(Walk(simulation, "i:simulationtype")), c.type);
  }
}

TEST_F(IDFSpectra, AcquisitionTimes) {
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  xmlNodePtr spectrumElement = IDFSpectrumPtr(doc.get(), 1);
  TSpectrum spectrum;
  // Times are days with the time of day as fraction, so .5 is noon.
  spectrum.StartAcquisition = 45000.5;  // 15 March 2023, noon
  // Zero stands for an unknown time; no stop time is written for it.
  spectrum.EndAcquisition = 0;
  IDFWriteAcquisition(doc.get(), spectrumElement, &spectrum);
  EXPECT_EQ(IDFGetContent(Walk(spectrumElement, "i:log/i:starttime")), "2023-03-15 12:00:00");
  EXPECT_EQ(Walk(spectrumElement, "i:log/i:stoptime"), nullptr);
  TSpectrum read;
  // Must be overwritten with 0 when the document has no stop time.
  read.EndAcquisition = 7;
  IDFGetAcquisition(doc.get(), spectrumElement, read);
  // The tolerance of 1e-9 days is just under 0.1 ms, far finer than the whole seconds in the text.
  EXPECT_NEAR(read.StartAcquisition, 45000.5, 1e-9);
  EXPECT_EQ(read.EndAcquisition, 0);
}

}  // namespace
