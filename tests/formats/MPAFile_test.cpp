/*
 * Runs the reader of MPA spectrum files on stored and freshly written files and checks channels,
 * times, names and message boxes. The MpaFile fixture replaces the windows with a recording
 * presenter and a scripted ADC chooser: a test sets the chooser's answer, calls Read and then
 * looks at the spectrum, at Setup, at the recorded boxes and at what the chooser saw. The
 * chooser's state is static and outlives a test, so SetUp puts back its answer, line and counter.
 * The MpaLines tests call the line parsers and the section scanners directly, without the fixture.
 */
#include "formats/spectra/MPAFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "formats/MultipleSelect.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"

using zorvik::platform::RecordingMessagePresenter;
using zorvik::test::TTestFolder;

namespace {

std::string MPAFixture(const std::string& Name) {
  return std::string(ZORVIK_FIXTURES_DIR) + "/mpa/" + Name;
}

// Takes whole seconds only. A date that cannot be encoded fails the test but does not stop it,
// since ASSERT macros need a function that returns void.
TDateTime DateTime(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  TDateTime value = 0;
  EXPECT_TRUE(TryEncodeDateTime(Year, Month, Day, Hour, Minute, Second, 0, value));
  return value;
}

std::vector<double> Channels(const TSpectrum& Spectrum) { return Spectrum.GetVarArray(); }

// The choice dialog of the windowing layer, answering as the test says.
class TTestADCChooser : public TMultipleSelectForm {
 public:
  // Static because the reader gets its form from Create and the test never holds that object; the
  // class is the only way to script it and to see what it was given.
  static inline int Answer = mrOK;
  static inline int Line = 0;
  static inline int Shown = 0;
  static inline std::string Label;
  static inline std::vector<std::string> Seen;
  static std::unique_ptr<TMultipleSelectForm> Create() {
    return std::make_unique<TTestADCChooser>();
  }

 protected:
  // Label and items are copied here because the form may be gone once the reader returns. Line
  // counts from 0, so 1 picks "[ADC2]" in two_active.mpa.
  int ShowWindow() override {
    ++Shown;
    Label = MultipleLabelText();
    Seen = Items();
    SetItemIndex(Line);
    return Answer;
  }
};

class MpaFile : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    RegisterMultipleSelectForm(TTestADCChooser::Create);
    TTestADCChooser::Answer = TMultipleSelectForm::mrOK;
    TTestADCChooser::Line = 0;
    TTestADCChooser::Shown = 0;
    // These differ from the times a successful read gives in the tests, so finding 7 and 6 after a
    // failed read shows that Setup was not written.
    Setup.TReal = 7;
    Setup.TLive = 6;
  }
  // The presenter pointer must be withdrawn here: it points to Boxes, a member that is destroyed
  // with the fixture right after.
  void TearDown() override {
    RegisterMultipleSelectForm(nullptr);
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  // Clears Error first, so the value a test gave it does not reach the reader, and true afterwards
  // can only come from ReadMPAFile.
  TSpectrum Read(const std::string& FileName, bool& Error) {
    TSpectrum spectrum(FileName);
    Error = false;
    ReadMPAFile(spectrum, Setup, Error);
    return spectrum;
  }

  RecordingMessagePresenter Boxes;
  TSetup Setup;
  TTestFolder Folder{"mpa"};
};

TEST_F(MpaFile, OneActiveADCIsReadWithoutAsking) {
  bool error = true;
  const std::string name = MPAFixture("one_active.mpa");
  const TSpectrum s = Read(name, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(TTestADCChooser::Shown, 0);
  EXPECT_TRUE(Boxes.Boxes().empty());
  EXPECT_EQ(s.Name, name + " [ADC1]");
  EXPECT_EQ(Channels(s), (std::vector<double>{0, 3, 5, 7, 11, 13, 17, 0}));
  EXPECT_EQ(Setup.TReal, 100);
  EXPECT_EQ(Setup.TLive, 90);
  EXPECT_DOUBLE_EQ(s.EndAcquisition, DateTime(2011, 3, 28, 11, 32, 30));
  // The start is the end less the real time: 11:32:30 minus 100 s is 11:30:50. The values count
  // days, so a tolerance of 1e-9 is about 0.1 ms.
  EXPECT_NEAR(s.StartAcquisition, DateTime(2011, 3, 28, 11, 30, 50), 1e-9);
}

TEST_F(MpaFile, SeveralActiveADCsAskTheUser) {
  const std::string name = MPAFixture("two_active.mpa");
  bool error = true;
  TTestADCChooser::Line = 1;
  TSpectrum s = Read(name, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(TTestADCChooser::Shown, 1);
  EXPECT_EQ(TTestADCChooser::Label, "The file \"" + name + "\" contains multiple spectra.");
  EXPECT_EQ(TTestADCChooser::Seen, (std::vector<std::string>{"[ADC1]", "[ADC2]"}));
  EXPECT_EQ(s.Name, name + " [ADC2]");
  EXPECT_EQ(Channels(s), (std::vector<double>{10, 20, 30, 400}));
  EXPECT_EQ(Setup.TReal, 250.5);
  EXPECT_EQ(Setup.TLive, 240.25);
  // Across midnight, the start 250.5 s before the end.
  EXPECT_DOUBLE_EQ(s.EndAcquisition, DateTime(2012, 12, 2, 0, 2, 10));
  // The end lies 130 s after midnight; 250.5 s earlier is 120.5 s before midnight, 23:57:59.5. The
  // half second is added as a fraction of a day.
  EXPECT_NEAR(s.StartAcquisition, DateTime(2012, 12, 1, 23, 57, 59) + 0.5 / 86400, 1e-9);

  TTestADCChooser::Line = 0;
  s = Read(name, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.Name, name + " [ADC1]");
  EXPECT_EQ(Channels(s), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(MpaFile, ACancelledChoiceIsAnErrorWithoutMessage) {
  TTestADCChooser::Answer = TMultipleSelectForm::mrCancel;
  bool error = false;
  Read(MPAFixture("two_active.mpa"), error);
  EXPECT_TRUE(error);
  EXPECT_EQ(TTestADCChooser::Shown, 1);
  EXPECT_TRUE(Boxes.Boxes().empty());
  EXPECT_EQ(Setup.TReal, 7);
}

TEST_F(MpaFile, UnattendedTheFirstADCIsTaken) {
  MessageDlgX->ShowMessage = false;
  bool error = true;
  const std::string name = MPAFixture("two_active.mpa");
  const TSpectrum s = Read(name, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(TTestADCChooser::Shown, 0);
  EXPECT_EQ(s.Name, name + " [ADC1]");
  EXPECT_EQ(Setup.TReal, 100);
}

TEST_F(MpaFile, FailuresAreReportedAndLeaveTheSetupAlone) {
  struct Case {
    const char* File;
    const char* Title;
    std::string Text;
  };
  // Nothing is written under this name, so the last case reaches the failure to open the file.
  const std::string missing = Folder.Dir() + "missing.mpa";
  const std::vector<Case> cases = {
      {"binary.mpa", "Unable to read MPA file format",
       "Unable to read MPA file \"" + MPAFixture("binary.mpa") +
           "\".\r\nThe data are encoded in an unknown or unsupported format. Only ASCII data "
           "encoding is supported."},
      {"no_active.mpa", "Unable to read ADCs",
       "Unable to read ADCs from file \"" + MPAFixture("no_active.mpa") +
           "\".\r\nThe file contains no ADCs."},
      {"no_data.mpa", "Unable to read spectrum",
       "Unable to read spectrum from [ADC2].\r\nThe spectrum could not be found in file \"" +
           MPAFixture("no_data.mpa") + "\"."},
      {"", "Unable to read file",
       "Unable to read file \"" + missing + "\".\r\nThe file could not be opened. No such file or directory."},
  };
  // Setup is not reset between the cases, so a case that changes it also fails the ones after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    Boxes.Clear();
    bool error = false;
    Read(*c.File ? MPAFixture(c.File) : missing, error);
    EXPECT_TRUE(error);
    // Fatal, because the lines below index the first box.
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].Title, c.Title);
    EXPECT_EQ(Boxes.Boxes()[0].Text, c.Text);
    EXPECT_EQ(Setup.TReal, 7);
    EXPECT_EQ(Setup.TLive, 6);
  }
}

TEST_F(MpaFile, DataBeyondTheLastChannelAreDroppedWithAWarning) {
  const std::string name = Folder.Dir() + "long.mpa";
  {
    // The inner scope closes the stream, so the whole text is in the file before Read opens it.
    std::ofstream out(name, std::ios::binary);
    out << "mpafmt=asc\n[ADC1]\nactive=1\nrealtime=1\n[DATA0,9000 ]\n";
    // The 8193 values fill channels 0 to 8192. The last one is 8192 % 50 = 42, and its neighbours
    // differ from it, so a shift by one channel would show.
    for (int c = 0; c < 8193; ++c) out << c % 50 << "\n";
    out << "[DATA1,0 ]\n";
  }
  bool error = true;
  const TSpectrum s = Read(name, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 8192);
  EXPECT_EQ(s.Get_Data(8192), 8192 % 50);
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Text,
            "File " + name + " contains too many data points.\r\nPoints > 8192 are ignored.");

  // Shorter data end at the first line that is no number, without a message.
  {
    std::ofstream out(name, std::ios::binary);
    // The empty line after 6 ends the data, so 7 is not read. " 5 " shows that blanks around a
    // number are accepted.
    out << "mpafmt=asc\r\n[ADC1]\r\nactive=1\r\n[DATA0,4 ]\r\n4\r\n 5 \r\n6\r\n\r\n7\r\n";
  }
  // The warning of the first half is still recorded and would spoil the check for no boxes.
  Boxes.Clear();
  const TSpectrum t = Read(name, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Channels(t), (std::vector<double>{4, 5, 6}));
  EXPECT_TRUE(Boxes.Boxes().empty());
  EXPECT_EQ(Setup.TReal, 0);  // the section has no times
}

TEST(MpaLines, TimesNumbersAndDates) {
  EXPECT_EQ(ExtractTime("realtime=100.000000"), 100);
  EXPECT_EQ(ExtractTime("livetime= 12.5 "), 12.5);
  EXPECT_EQ(ExtractTime("livetime=abc"), 0);
  EXPECT_EQ(ExtractTime("livetime"), 0);

  EXPECT_EQ(ExtractADCNr("[ADC1]"), 1);
  EXPECT_EQ(ExtractADCNr("[ADC12]"), 12);
  EXPECT_EQ(ExtractADCNr("[ADCx]"), -1);
  // Both brackets are required as well as the number; without any of them the result is -1.
  EXPECT_EQ(ExtractADCNr("[ADC3"), -1);
  EXPECT_EQ(ExtractADCNr("ADC3]"), -1);

  EXPECT_EQ(ExtractMPATime("REPORT-FILE from 03/28/2011 11:30:50 written 03/28/2011 11:32:30 "),
            "03/28/2011 11:32:30");
  // Only the time after "written" counts; the "from" time is not used in its place.
  EXPECT_EQ(ExtractMPATime("REPORT-FILE from 03/28/2011 11:30:50"), "");
  EXPECT_EQ(ExtractMPATime("REPORT-FILE written"), "");

  struct Case {
    const char* Text;
    TDateTime Expected;
  };
  const std::vector<Case> cases = {
      {"03/28/2011 11:32:30", DateTime(2011, 3, 28, 11, 32, 30)},
      {"3/8/2011 9:05:00", DateTime(2011, 3, 8, 9, 5, 0)},
      {"03/28/2011 11:32", DateTime(2011, 3, 28, 11, 32, 0)},
      {"03/28/2011", DateTime(2011, 3, 28, 0, 0, 0)},
      {"03/28/2011 12:15:00 AM", DateTime(2011, 3, 28, 0, 15, 0)},
      {"03/28/2011 01:15:00 PM", DateTime(2011, 3, 28, 13, 15, 0)},
      {"28/03/2011 11:32:30", 0},  // day and month swapped
      {"02/30/2011 11:32:30", 0},
      {"03/28/2011 25:00:00", 0},
      {"03-28-2011 11:32:30", 0},
      {"03/28/2011 11:32:30 noon", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // 0 stands for a text that cannot be read. Month 28, 30 February and hour 25 are refused, not
    // carried over into the next unit, and a trailing word spoils an otherwise good time.
    EXPECT_DOUBLE_EQ(MPATimeToDateTime(c.Text), c.Expected);
  }
}

TEST(MpaLines, TheSectionsOfAFile) {
  TFreeFormatReader file;
  ASSERT_TRUE(file.Open(MPAFixture("two_active.mpa")));
  EXPECT_EQ(GetMPAFormat(file), 0);
  EXPECT_EQ(GetADCNames(file), (std::vector<std::string>{"[ADC1]", "[ADC2]"}));

  // The format line must come before the ADC sections; upper case is another format.
  file.SetText("[ADC1]\nactive=1\nmpafmt=asc\n");
  // The two scanners share the position in the reader: this call reads on to the format line and
  // GetADCNames continues from there, so the section above it is missed.
  EXPECT_EQ(GetMPAFormat(file), 0);
  EXPECT_TRUE(GetADCNames(file).empty());
  file.SetText("MPAFMT=ASC\n[ADC1]\nactive=1\n");
  EXPECT_EQ(GetMPAFormat(file), -1);

  // "active" counts only in the two lines after the header; sections after
  // the first data section are not looked at.
  file.SetText(
      "[ADC1]\na=0\nb=0\nactive=1\n[ADC2]\nactive=2\nrange=1\n[ADC3] \r\nx=1\nactive=1\n"
      "[DATA0,1 ]\n[ADC4]\nactive=1\n");
  // "[ADC1]" has its "active" in the third line and drops out. "[ADC2]" counts with the value 2,
  // "[ADC3]" through its second line and without the blank after its bracket. "[ADC4]" comes after
  // the data header.
  EXPECT_EQ(GetADCNames(file), (std::vector<std::string>{"[ADC2]", "[ADC3]"}));

  // No chooser is registered in this test: a single name is returned directly, and an empty list
  // gives an empty name.
  EXPECT_EQ(SelectADCName("f.mpa", {"[ADC3]"}), "[ADC3]");
  EXPECT_EQ(SelectADCName("f.mpa", {}), "");
}

}  // namespace
