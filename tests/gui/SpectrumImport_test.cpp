// The import of measured spectra: one file of each format into the chart,
// the setup changes posted after it, failed reads that leave the chart as it
// was, the file dialogs of the commands and the menus of the import.

#include "gui/main/SpectrumImport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/Status.h"
#include "core/StringUtils.h"
#include "formats/RUMPSample.h"
#include "formats/ZVKUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/spectra/CAMFile.h"
#include "gui/main/FileDialogs.h"
#include "gui/main/Messages.h"
#include "gui/main/Preferences.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SpectrumImportMenu.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/MessagePresenter.h"
#include "platform/StatusSink.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/MessageReceiver.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

// The CAM reading server's object, answering from a script.
struct TCAMAnswers {
  bool OpenOk = true;
  std::vector<double> Values;  // element 0 holds 0, element k channel k
  std::map<std::uint32_t, double> Doubles;
};
// The reader creates the server object itself and the test never holds it, so the answers are
// handed over through this global; SetUp resets it.
TCAMAnswers CAMAnswers;

// Stands in for the reading server and takes its answers from CAMAnswers at the time of each call.
// Float and Long parameters are refused, so a reader can obtain parameters only through the
// scripted doubles.
class TFakeCAMRuvanto : public TCAMRuvantoObject {
 public:
  bool OpenFileDataSource(const std::string&) override { return CAMAnswers.OpenOk; }
  std::string GetLastError() override { return CAMAnswers.OpenOk ? "" : "No such file."; }
  bool GetParam_Double(std::uint32_t Code, double& Value) override {
    const auto it = CAMAnswers.Doubles.find(Code);
    // A code that is not in the script counts as a parameter the file lacks, and Value keeps what
    // the caller put there.
    if (it == CAMAnswers.Doubles.end()) return false;
    Value = it->second;
    return true;
  }
  bool GetParam_Float(std::uint32_t, float&) override { return false; }
  bool GetParam_Long(std::uint32_t, std::int32_t&) override { return false; }
  bool GetSpectrum(std::vector<double>& Values, std::int32_t& LowerBound) override {
    Values = CAMAnswers.Values;
    // The bound matches the layout of Values: with {0, 4, 6, 8} the index is the channel number,
    // and channels 1 to 3 hold 4, 6 and 8.
    LowerBound = 0;
    return true;
  }
  bool CloseFileDataSource() override { return true; }
};

std::vector<double> SeriesCounts(const TSpectrumSeries* Series) {
  std::vector<double> counts;
  for (int i = 0; i < Series->Count(); ++i) counts.push_back(Series->Counts(i));
  return counts;
}

class SpectrumImportTest : public ::testing::Test {
 protected:
  // Builds the global state the readers use, then a chart with known content, and finally wires
  // Import to objects the fixture owns. Several globals point into the fixture, so TearDown has to
  // clear them before the members are destroyed.
  void SetUp() override {
    SetUserDecimalSeparator(".");
    MessageDlgXInitialization();
    pf::InstallMessagePresenter(&Boxes);
    IDFAccessInitialization();
    // A failed ASSERT here skips the test body, but TearDown still runs.
    ASSERT_TRUE(Elements.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    ListOfElements = &Elements;
    // The global is a raw pointer; the fixture creates the object for each test, and TearDown
    // deletes it and sets the pointer to null.
    Path = new TPath;
    Path->UserDllPath = std::string(ZORVIK_TEST_PLUGINS_DIR) + "/sample/";
    StatusInitialization();
    ::Status->StatusPanel = &Panel;
    RegisterCAMRuvantoCreator([](std::string&) -> std::unique_ptr<TCAMRuvantoObject> {
      return std::make_unique<TFakeCAMRuvanto>();
    });
    CAMAnswers = {};

    Chart = std::make_unique<TRBSChart>();
    Chart->resize(800, 600);
    Chart->CreateRBSObjects();
    // These values are the baseline for ExpectChartUnchanged. They differ from the counts of the
    // files imported, so an import that touched the chart can be told from one that did not.
    Chart->SimSeries->SetPoints({1, 2, 3});
    Chart->SimSeries->SetSpectrumName("simulated");
    Chart->ExpSeries->SetPoints({9, 9, 9, 9});
    Chart->ExpSeries->SetSpectrumName("earlier.dat");

    Setup = std::make_unique<TSetup>();
    Projectile = std::make_unique<TElement>(2, true);
    Import.Setup = Setup.get();
    Import.Projectile = Projectile.get();
    Import.Target = &Target;
    Import.Foil = &Foil;
    Import.Chart = Chart.get();
    // The callbacks only record: the flag shows whether an import marked the data as unsaved, and
    // Calls keeps the order in which the other three ran.
    Import.SetDataSaved = [this](bool Value) { DataSaved = Value; };
    Import.AutoScaling = [] { return true; };
    Import.UpdateShowSpectrumItems = [this] { Calls.push_back("show items"); };
    Import.UpdateSpectrumForms = [this] { Calls.push_back("tool windows"); };
    Import.ShowChi2 = [this] { Calls.push_back("chi2"); };
  }
  void TearDown() override {
    SetFileChooser(nullptr);
    // The chart goes while the message and status modules are still in place; as a plain member it
    // would outlive their finalization.
    Chart.reset();
    RegisterCAMRuvantoCreator(nullptr);
    ::Status->StatusPanel = nullptr;
    StatusFinalization();
    delete Path;
    Path = nullptr;
    ListOfElements = nullptr;
    IDFAccessFinalization();
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
    SetUserDecimalSeparator("");
  }

  // Creates the folders in the name as well, so "m/run1.dat" works. Binary mode keeps line ends
  // exactly as given, and the temporary stream is closed at the end of its statement, so the file
  // is complete when the name is returned.
  std::string Write(const std::string& Name, const std::string& Content) const {
    const std::filesystem::path name = Folder.Path() / Name;
    std::filesystem::create_directories(name.parent_path());
    std::ofstream(name, std::ios::binary) << Content;
    return name.string();
  }
  static std::string Fixture(const std::string& Name) {
    return std::string(ZORVIK_FIXTURES_DIR) + "/" + Name;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const pf::MessageBoxContent& box : Boxes.Boxes()) texts.push_back(box.Text);
    return texts;
  }
  // The setup-change values posted and delivered so far.
  std::vector<std::uintptr_t> SetupChanges() {
    std::vector<std::uintptr_t> values;
    for (const TMessage& m : Receiver.Take()) {
      EXPECT_EQ(m.Msg, WM_SETUPCHANGE);
      EXPECT_EQ(m.Sender, nullptr);
      values.push_back(m.WParam);
    }
    return values;
  }
  // The chart as it was before the import.
  void ExpectChartUnchanged() {
    // Counts are compared exactly, which is sound because small whole numbers have an exact double
    // representation.
    EXPECT_EQ(SeriesCounts(Chart->ExpSeries), (std::vector<double>{9, 9, 9, 9}));
    EXPECT_EQ(Chart->ExpSeries->SpectrumName(), "earlier.dat");
    // SetUp gives the smoothed series no points, so even a partly finished import would show here.
    EXPECT_EQ(Chart->ExpSmoothSeries->Count(), 0);
    EXPECT_EQ(SeriesCounts(Chart->SimSeries), (std::vector<double>{1, 2, 3}));
  }

  pf::RecordingMessagePresenter Boxes;
  pf::RecordingStatusPanel Panel;
  TListOfElements Elements;
  zorvik::test::TMessageReceiver Receiver;
  std::unique_ptr<TRBSChart> Chart;
  std::unique_ptr<TSetup> Setup;
  std::unique_ptr<TElement> Projectile;
  TTarget Target;
  TTarget Foil;
  TSpectrumImport Import;
  bool DataSaved = true;
  std::vector<std::string> Calls;
  zorvik::test::TTestFolder Folder{"import"};
};

// One file of each format.
struct TFormatCase {
  int Format;
  std::string File;                 // written by the test, or a fixture when it begins with "@"
  std::string Content;              // of a written file
  std::vector<double> FirstCounts;  // channels 0.. of the experimental series
  // The WParam values expected, in posting order; empty when the format changes nothing in the
  // setup.
  std::vector<std::uintptr_t> Posted;
};

std::string Lines(int N, const std::string& Line) {
  std::string text;
  for (int i = 0; i < N; ++i) text += Line + "\r\n";
  return text;
}

TEST_F(SpectrumImportTest, EveryFormatFillsTheMeasuredSeriesAndPostsItsSetupChange) {
  CAMAnswers.Values = {0, 4, 6, 8};
  CAMAnswers.Doubles = {{CAMRealTime, 30}, {CAMLiveTime, 25}};
  // Where the expected counts begin with 0 although the file's first count is not 0, the reader
  // starts at channel 1. The ASCII file names its channels from 0 and so starts with its first
  // count.
  const std::vector<TFormatCase> cases = {
      {SpectrumDataFormat_Quom,
       "run.quom",
       "3\r\n" + Lines(9, "header") + "5 6 7\r\n",
       {0, 5, 6, 7},
       {}},
      {SpectrumDataFormat_ASCII, "run.dat", "0 5\n1 7\n2 9\n", {5, 7, 9}, {}},
      {SpectrumDataFormat_CAM, "run.cnf", "not read here", {0, 4, 6, 8}, {40}},
      {SpectrumDataFormat_ISI, "run.isi", Lines(15, "isi header") + "1 2 3\r\n", {0, 1, 2, 3}, {}},
      // Counts 10 20 30 40 shifted by 2 channels and scaled by 1.5.
      {SpectrumDataFormat_RUMPRBS, "@rump/helium.rbs", "", {0, 0, 15, 30, 45, 60}, {0xFFFF}},
      {SpectrumDataFormat_User, "run.usr", "# counts\n3\n4\n5\n", {3, 4, 5}, {}},
      // 10, 20, 30 keV: 10 keV a channel from channel 1 on.
      {SpectrumDataFormat_MCERD, "@spectra/mcerd_lf.txt", "", {0, 5, 7, 9}, {4}},
      {SpectrumDataFormat_Swallow, "run.swa", "Header\nswallow\n2 4 6\n", {2, 4, 6}, {}},
      {SpectrumDataFormat_Energy, "@spectra/energy_even.txt", "", {100, 101, 102}, {4}},
      // Channels 1 and 2 with 12 and 13 counts, real time 600 s.
      {SpectrumDataFormat_IDF, "@idf/own_file.xml", "", {0, 12, 13}, {40}},
      {SpectrumDataFormat_AVA, "@ava/spectrum.ava", "", {0, 5, 10}, {40}},
      {SpectrumDataFormat_MPA, "@mpa/one_active.mpa", "", {0, 3, 5, 7, 11}, {32}},
      {SpectrumDataFormat_ASCIIOneColumn, "@spectra/one_column.txt", "", {5, 10, 15}, {}},
      {SpectrumDataFormat_IAEA, "@spectra/iaea_no_date.spe", "", {4, 3, 2, 1}, {36}},
      {SpectrumDataFormat_RUMPSpectrum, "@rump/helium.rbs", "", {0, 0, 15, 30, 45, 60}, {}},
  };
  // The table needs as many rows as there are formats; one added without a row here stops the
  // test.
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(NumSpectrumDataFormats));
  for (const TFormatCase& c : cases) {
    SCOPED_TRACE(c.File + " as format " + std::to_string(c.Format));
    const std::string name =
        c.File.front() == '@' ? Fixture(c.File.substr(1)) : Write(c.File, c.Content);
    const std::string shortName = std::filesystem::path(name).filename().string();
    // Set back in every round, otherwise the false left by the file before would satisfy the check
    // below.
    DataSaved = true;
    Calls.clear();
    Receiver.Received.clear();
    // Without the times of the file before, which a format without times
    // would take away.
    Setup->TReal = Setup->TLive = 0;

    ASSERT_TRUE(Import.ReadDataFile(name, c.Format)) << testing::PrintToString(BoxTexts());
    // This has to come before SetupChanges, which delivers what is waiting in the queue.
    EXPECT_TRUE(Receiver.Received.empty());  // posted, not yet delivered
    EXPECT_EQ(SetupChanges(), c.Posted);
    EXPECT_FALSE(DataSaved);
    EXPECT_EQ(Calls, (std::vector<std::string>{"show items", "tool windows", "chi2"}));

    const std::vector<double> counts = SeriesCounts(Chart->ExpSeries);
    // The series may be longer than the counts listed, and only its beginning is compared. The
    // ASSERT keeps begin() + size within the vector.
    ASSERT_GE(counts.size(), std::max<std::size_t>(c.FirstCounts.size(), 2));
    EXPECT_EQ(std::vector<double>(counts.begin(), counts.begin() + c.FirstCounts.size()),
              c.FirstCounts);
    EXPECT_EQ(Chart->ExpSeries->SpectrumName(), shortName);
    EXPECT_EQ(Chart->ExpSmoothSeries->SpectrumName(), ConcatWords(shortName, "(Smoothed)"));
    EXPECT_EQ(Chart->ExpSmoothSeries->Count(), Chart->ExpSeries->Count());
    // A measured spectrum leaves the simulated one alone, both its points and its name.
    EXPECT_EQ(SeriesCounts(Chart->SimSeries), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Chart->SimSeries->SpectrumName(), "simulated");
    // No override cursor may be left over once the read is done.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Panel.Text(), "Ready");
    // What the readers fill besides the spectrum.
    if (c.Format == SpectrumDataFormat_CAM) {
      EXPECT_EQ(Setup->TReal, 30);
    }
    if (c.Format == SpectrumDataFormat_IDF) {
      EXPECT_EQ(Setup->TReal, 600);
    }
    // The same RUMP file appears twice in the table. Read as an RBS file it also sets the energy
    // and the projectile; read as a mere spectrum it posts nothing.
    if (c.Format == SpectrumDataFormat_RUMPRBS) {
      EXPECT_EQ(Setup->E0, 2000);
      EXPECT_EQ(Projectile->Z, 2);
    }
    if (c.Format == SpectrumDataFormat_MCERD) {
      EXPECT_DOUBLE_EQ(Setup->Calibration.Geta(), 10);
    }
  }
  // Checked once for all files. It also depends on the times being zeroed in each round, since
  // removing old times would bring up a box.
  EXPECT_TRUE(BoxTexts().empty()) << testing::PrintToString(BoxTexts());
}

TEST_F(SpectrumImportTest, ASpectrumWithoutTimesTakesAwayTheTimesOfTheFileItReplaces) {
  const std::string mpa = Fixture("mpa/one_active.mpa");
  const std::string ascii = Write("run.dat", "0 5\n1 7\n2 9\n");
  struct TCase {
    const char* Name;
    double TypedReal, TypedLive;  // typed after the MPA file; negative: nothing typed
    bool AsciiReadable;
    // True only when a readable file without times follows while the times are still those of the
    // MPA file.
    bool Removed;
  };
  const TCase cases[] = {
      {"MPA then ASCII", -1, -1, true, true},
      {"times typed in between", 500, 490, true, false},
      {"the ASCII file unreadable", -1, -1, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts without times, so those found after the MPA file must come from it.
    Setup->TReal = Setup->TLive = 0;
    ASSERT_TRUE(Import.ReadDataFile(mpa, SpectrumDataFormat_MPA));
    const double real = Setup->TReal, live = Setup->TLive;
    ASSERT_GT(real, 0);
    ASSERT_GT(live, 0);
    // The correction has to be on at this point, or its being off later would prove nothing.
    ASSERT_TRUE(Setup->CalculateLiveTimeCorrection);
    if (c.TypedReal >= 0) {
      Setup->TReal = c.TypedReal;
      Setup->TLive = c.TypedLive;
    }
    // Taken after the typed values are in place: in the second case this is 500, not the time from
    // the MPA file.
    const double before = Setup->TReal;
    // Drops the setup change posted by the MPA import, so that the later check sees only what the
    // ASCII import posted.
    SetupChanges();
    Boxes.Clear();
    const std::string file = c.AsciiReadable ? ascii : Folder.Dir() + "missing.dat";
    EXPECT_EQ(Import.ReadDataFile(file, SpectrumDataFormat_ASCII), c.AsciiReadable);
    if (c.Removed) {
      EXPECT_EQ(Setup->TReal, 0);
      EXPECT_EQ(Setup->TLive, 0);
      EXPECT_FALSE(Setup->CalculateLiveTimeCorrection);
      // Removing the times is itself a change of the setup and is posted like one.
      EXPECT_EQ(SetupChanges(), (std::vector<std::uintptr_t>{40}));
      ASSERT_EQ(Boxes.Boxes().size(), 1u);
      EXPECT_EQ(Boxes.Boxes()[0].Title, "Acquisition times removed");
      EXPECT_NE(Boxes.Boxes()[0].Text.find("run.dat"), std::string::npos);
    } else {
      EXPECT_EQ(Setup->TReal, before);
      EXPECT_TRUE(SetupChanges().empty());
      // The unreadable file may well bring up a box of its own, so only the title of this notice
      // is ruled out.
      for (const pf::MessageBoxContent& b : Boxes.Boxes())
        EXPECT_NE(b.Title, "Acquisition times removed");
    }
  }
}

TEST_F(SpectrumImportTest, TheSeriesAreNamedAfterTheFileWithoutItsFolder) {
  const std::string name = Write("m/run1.dat", "0 1\n1 4\n2 9\n3 16\n4 25\n");
  ASSERT_TRUE(Import.ReadDataFile(name, SpectrumDataFormat_ASCII));
  EXPECT_EQ(Chart->ExpSeries->SpectrumName(), "run1.dat");
  EXPECT_EQ(Chart->ExpSmoothSeries->SpectrumName(), "run1.dat (Smoothed)");
  // The smoothed copy is that of the smoothing command.
  std::unique_ptr<TSpectrum> smoothed;
  // Builds the same spectrum again from the counts in the chart and smooths it with
  // CalculateSmoothedData. The same input through the same calculation must give identical
  // numbers, hence the exact comparison.
  TSpectrum read(name);
  for (int i = 0; i <= 4; ++i) read.Set_Data(i, Chart->ExpSeries->Counts(i));
  CalculateSmoothedData(&read, smoothed);
  ASSERT_TRUE(smoothed);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(Chart->ExpSmoothSeries->Counts(i), smoothed->Get_Data(i));
  // The smoothed spectrum keeps the full path in its name; it is the import that shortens it for
  // the series.
  EXPECT_EQ(smoothed->Name, ConcatWords(name, "(Smoothed)"));
}

TEST_F(SpectrumImportTest, TheTimesOfASPEFileSwitchOnTheLiveTimeCorrection) {
  // The time block gives the live time first, so "90 100" means 90 live and 100 real. The line "0
  // 3" is the channel range, followed by four counts.
  const std::string name =
      Write("t.spe", "$MEAS_TIM:\r\n90 100\r\n$DATA:\r\n0 3\r\n1\r\n2\r\n3\r\n4\r\n");
  // Switched off first, so that finding it on afterwards is the work of the read.
  Setup->CalculateLiveTimeCorrection = false;
  ASSERT_TRUE(Import.ReadDataFile(name, SpectrumDataFormat_IAEA));
  EXPECT_EQ(Setup->TReal, 100);
  EXPECT_EQ(Setup->TLive, 90);
  EXPECT_TRUE(Setup->CalculateLiveTimeCorrection);
  // The times and the calibration block.
  EXPECT_EQ(SetupChanges(), (std::vector<std::uintptr_t>{36}));
}

TEST_F(SpectrumImportTest, ADamagedFileLeavesTheChartAndIsReportedWithItsName) {
  // The text breaks off before its closing tags, so the reader fails in the middle of the file and
  // not at opening it.
  const std::string name = Write("broken.ava", "<mcadata><spectrum>1 2 3");
  Setup->TReal = 100;
  Setup->TLive = 90;
  Setup->CalculateLiveTimeCorrection = false;
  EXPECT_FALSE(Import.ReadDataFile(name, SpectrumDataFormat_AVA));
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to read file");
  EXPECT_NE(Boxes.Boxes()[0].Text.find(name), std::string::npos) << Boxes.Boxes()[0].Text;
  ExpectChartUnchanged();
  EXPECT_TRUE(DataSaved);
  EXPECT_TRUE(Calls.empty());
  // A refused read changes nothing of the setup and announces nothing.
  EXPECT_FALSE(Setup->CalculateLiveTimeCorrection);
  EXPECT_EQ(Setup->TReal, 100);
  EXPECT_EQ(Setup->TLive, 90);
  EXPECT_TRUE(SetupChanges().empty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Panel.Text(), "Ready");

  // A missing file the same way: one box, the correction as it was.
  Boxes.Clear();
  // The flag was false in the first half and is true here; together they show that a failed read
  // keeps either value.
  Setup->CalculateLiveTimeCorrection = true;
  EXPECT_FALSE(Import.ReadDataFile(Folder.Dir() + "missing.ava", SpectrumDataFormat_AVA));
  EXPECT_EQ(BoxTexts().size(), 1u);
  EXPECT_TRUE(Setup->CalculateLiveTimeCorrection);
  EXPECT_TRUE(SetupChanges().empty());
  ExpectChartUnchanged();
}

TEST_F(SpectrumImportTest, DamagedFilesOfOtherFormatsLeaveTheChart) {
  // One box, the reader's own where it gives one; nothing posted.
  struct TDamaged {
    int Format;
    std::string Content;  // "@dir": a directory of that name
    std::string Title;
  };
  // The damage varies: a word among the counts, a missing data block, a header without data, an
  // empty file, a directory in place of a file, a fraction for the user library and XML that
  // breaks off.
  const std::vector<TDamaged> cases = {
      {SpectrumDataFormat_Quom, "3\r\n" + Lines(9, "header") + "5 x 7\r\n", "Unable to read file"},
      {SpectrumDataFormat_ISI, Lines(15, "isi header") + "1 two 3\r\n", "Unable to read file"},
      {SpectrumDataFormat_IAEA, "$MEAS_TIM:\r\n90 100\r\n", "Unable to read file"},
      {SpectrumDataFormat_MPA, "[MPA]\r\nmpafmt=dat\r\n", "Unable to read MPA file format"},
      {SpectrumDataFormat_MPA, "", "Unable to read file"},
      {SpectrumDataFormat_MPA, "@dir", "Unable to read file"},
      {SpectrumDataFormat_RUMPRBS, "@dir", "Unable to read file"},
      {SpectrumDataFormat_RUMPSpectrum, "@dir", "Unable to read file"},
      {SpectrumDataFormat_User, "3\n4.5\n", "Unable to use library"},
      {SpectrumDataFormat_IDF, "<?xml version=\"1.0\"?><idf", "Unable to read file"},
  };
  int n = 0;
  for (const TDamaged& c : cases) {
    SCOPED_TRACE(std::to_string(c.Format) + " " + c.Content);
    Boxes.Clear();
    // Every case gets its own name, so a box can only match the file just read. The extension is
    // the same throughout, because the format comes from the argument.
    const std::string file = "damaged" + std::to_string(++n) + ".txt";
    std::string name;
    if (c.Content == "@dir") {
      name = Folder.Dir() + file;
      std::filesystem::create_directories(name);
    } else {
      name = Write(file, c.Content);
    }
    EXPECT_FALSE(Import.ReadDataFile(name, c.Format));
    // Exactly one box: where the reader has already reported the failure, the import must not add
    // a second.
    ASSERT_EQ(Boxes.Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
    EXPECT_EQ(Boxes.Boxes().back().Title, c.Title);
    EXPECT_NE(Boxes.Boxes().back().Text.find(name), std::string::npos);
    // For these two kinds the text must also give the cause. "Is a directory" is the wording of
    // the POSIX error for reading a folder like a file.
    if (c.Content == "@dir" || c.Content.empty()) {
      EXPECT_NE(Boxes.Boxes().back().Text.find(c.Content.empty() ? "The file is empty."
                                                                   : "Is a directory"),
                std::string::npos)
          << Boxes.Boxes().back().Text;
    }
    ExpectChartUnchanged();
    EXPECT_TRUE(SetupChanges().empty());
    EXPECT_TRUE(DataSaved);
    EXPECT_TRUE(Calls.empty());
  }
}

TEST_F(SpectrumImportTest, AnUnknownFormatReadsNothingAndIsRefused) {
  const std::string name = Write("run.dat", "0 5\n1 7\n");
  Setup->TReal = 100;
  Setup->TLive = 90;
  // One value below zero, the number of formats itself, which is 15, and one far beyond it.
  for (int format : {-1, 15, 99}) {
    SCOPED_TRACE(format);
    Boxes.Clear();
    EXPECT_FALSE(Import.ReadDataFile(name, format));
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to read file");
    ExpectChartUnchanged();
    EXPECT_TRUE(SetupChanges().empty());
    EXPECT_TRUE(DataSaved);
    // The times 100 and 90 are present, but a refused format does not switch the correction on
    // because of them.
    EXPECT_FALSE(Setup->CalculateLiveTimeCorrection);
  }
}

TEST_F(SpectrumImportTest, TheOpenDialogOffersTheFiltersOfTheFormat) {
  const std::string name = Write("run.dat", "0 5\n1 7\n2 9\n");
  std::vector<TFileDialogRequest> requests;
  bool answer = false;
  // The file name is filled in even when the answer is false, so the first call shows that the
  // return value decides, not the name. The status text is checked here because it is back to
  // "Ready" once OpenDataFile returns.
  SetFileChooser([&](QWidget*, TFileDialogRequest& Request) {
    requests.push_back(Request);
    EXPECT_EQ(Panel.Text(), "Reading spectrum data file...");
    Request.FileName = name;
    Request.FilterIndex = 1;
    return answer;
  });
  EXPECT_FALSE(Import.OpenDataFile(SpectrumDataFormat_ASCII));
  ExpectChartUnchanged();
  EXPECT_EQ(Panel.Text(), "Ready");

  answer = true;
  EXPECT_TRUE(Import.OpenDataFile(SpectrumDataFormat_ASCII));
  EXPECT_EQ(SeriesCounts(Chart->ExpSeries), (std::vector<double>{5, 7, 9}));
  // The cancelled dialog counts as well: one request for each call of OpenDataFile.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Filter, GetSpectrumDataFilter(SpectrumDataFormat_ASCII));
  EXPECT_FALSE(requests[1].Save);
  EXPECT_EQ(Panel.Text(), "Ready");
}

TEST_F(SpectrumImportTest, RUMPSampleDescriptionsAreReadAndWrittenThroughTheDialogs) {
  const std::string written = Folder.Dir() + "copy.LCM";
  std::vector<TFileDialogRequest> requests;
  std::string answer = Fixture("rump/oxide.lcm");
  // The answer is captured by reference, so assigning it between the two commands sends the second
  // dialog to another file.
  SetFileChooser([&](QWidget*, TFileDialogRequest& Request) {
    requests.push_back(Request);
    Request.FileName = answer;
    return true;
  });
  Import.ReadRUMPSampleDescription();
  ASSERT_GT(Target.NumberOfLayers(), 0) << testing::PrintToString(BoxTexts());
  answer = written;
  Import.WriteRUMPSampleDescription();
  ASSERT_EQ(requests.size(), 2u);
  for (const TFileDialogRequest& r : requests) EXPECT_EQ(r.Filter, RUMPSampleDescriptionFilter);
  EXPECT_FALSE(requests[0].Save);
  EXPECT_TRUE(requests[1].Save);

  TTarget target, foil;
  // The copy is read into fresh objects and compared by its number of layers, for the target and
  // for the foil.
  ReadRUMP_LCMFile(target, foil, written);
  EXPECT_EQ(target.NumberOfLayers(), Target.NumberOfLayers());
  EXPECT_EQ(foil.NumberOfLayers(), Foil.NumberOfLayers());
}

TEST(SpectrumImportMenu, ItemsInMenuOrderFollowTheirPreferencesInParticleMode) {
  TDataPreferences preferences;
  preferences.ISIVisible = false;
  preferences.EnergyVisible = false;
  // Stands for what is shown at the moment. Mode 0 ignores it and follows the preferences, while
  // mode 1 returns it unchanged, so all true there contrasts with the two items switched off
  // above.
  std::array<bool, 14> current{};
  current.fill(true);
  const std::array<bool, 14> mode0 = SpectrumDataVisibility(preferences, 0, current);
  const std::array<bool, 14> mode1 = SpectrumDataVisibility(preferences, 1, current);
  for (std::size_t i = 0; i < SpectrumMenuItems.size(); ++i) {
    const TSpectrumMenuItem& item = SpectrumMenuItems[i];
    // Visible is a pointer to a member of TDataPreferences, so each menu item names the preference
    // that controls it.
    EXPECT_EQ(mode0[i], preferences.*(item.Visible)) << i;
    EXPECT_TRUE(mode1[i]) << i;
  }

  QMenu file;
  QToolBar bar;
  TSpectrumImport import;
  TSpectrumImportActions actions = AddSpectrumImportMenus(&file, &bar, import);
  // Joining the texts lets one comparison check the order, the wording and the shortcut letters
  // marked by the ampersands.
  QStringList texts;
  for (QAction* a : actions.ReadSpectrumDataMenu->actions()) texts << a->text();
  EXPECT_EQ(texts.join('|').toStdString(),
            "&ASCII...|ASCII (&one column)...|Canberra A&VA...|Canberra &CAM...|"
            "&Energy/Counts...|&FAST MPA...|IAEA S&PE...|&Quom...|I&SI...|&MCERD....|"
            "RUMP spectrum...|&Swallow...|&User...|&XZVK and IDF...");
  texts.clear();
  for (QAction* a : actions.RUMPMenu->actions()) texts << a->text();
  EXPECT_EQ(texts.join('|').toStdString(),
            "&Read RBS File...|Read Sample Description File...|Write Sample Description File...");
  texts.clear();
  for (QAction* a : bar.actions()) texts << a->text();
  EXPECT_EQ(texts.join('|').toStdString(), "ASCII|Canberra|User");

  preferences.CAMVisible = false;
  SetSpectrumDataVisible(actions, preferences, 0);
  EXPECT_FALSE(actions.Items[8]->isVisible());  // ISI
  EXPECT_FALSE(actions.Items[4]->isVisible());  // Energy/Counts
  EXPECT_TRUE(actions.Items[0]->isVisible());
  // The toolbar button follows the CAM preference, although the AVA entry of the menu is a
  // Canberra format too.
  EXPECT_FALSE(actions.CanberraButton->isVisible());
  EXPECT_TRUE(actions.ASCIIButton->isVisible());
  // PIGE mode keeps what is shown.
  preferences.SetDefault();
  SetSpectrumDataVisible(actions, preferences, 1);
  // The preferences were replaced just before, yet in mode 1 the items keep the state that the
  // mode 0 call gave them.
  EXPECT_FALSE(actions.Items[8]->isVisible());
  EXPECT_FALSE(actions.CanberraButton->isVisible());
}

}  // namespace
