// Readers of measured spectra in the text formats of other programs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/SimMath.h"
#include "formats/spectra/Rebin.h"
#include "formats/spectra/SpectrumValues.h"
#include "formats/spectra/TextSpectra.h"
#include "simulation/Setup.h"
#include "tests/formats/SpectrumReaderTestSupport.h"

using zorvik::test::TSpectrumReaderTest;

namespace {

// Values 1, 2, ... Count, ten a line, behind the header lines.
std::string TenALine(const std::string& Header, int Count) {
  // A count that is no multiple of ten ends in a short line: 25 gives two full lines and "21 22 23
  // 24 25 ". A multiple of ten ends in an empty line instead, so readers must cope with trailing
  // blanks.
  std::string s = Header;
  for (int i = 1; i <= Count; ++i) s += std::to_string(i) + (i % 10 == 0 ? "\r\n" : " ");
  return s + "\r\n";
}

std::string HeaderLines(int Count) {
  std::string s;
  for (int i = 1; i <= Count; ++i) s += "header line " + std::to_string(i) + "\r\n";
  return s;
}

// --- One column ----------------------------------------------------------------

using OneColumnText = TSpectrumReaderTest;

TEST_F(OneColumnText, TextHeaderLinesThenCounts) {
  TSpectrum s(Fixture("one_column.txt"));
  // The flag starts at the opposite of the expected result, so a reader that forgets to write it
  // fails the test.
  bool error = true;
  ReadASCIIFileOneColumn(s, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 2);
  EXPECT_EQ(Channels(s, 0, 2), (std::vector<double>{5, 10, 15}));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(OneColumnText, NoNumericLineIsRefusedWithTheNoUsefulDataWarning) {
  TSpectrum s(Fixture("no_numbers.txt"));
  bool error = false;
  ReadASCIIFileOneColumn(s, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(s.HighChannel(), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"No useful spectrum data|File " + s.Name +
                                               " does not contain useful spectrum data.\r\n"
                                               "The number of succefully read channels is 0."}));
}

// --- Quom, ISI, SWALLOW, IAEA: the shared rules ------------------------------

using TReader = void (*)(TSpectrum&, bool&);

// Fits the IAEA reader, which also returns two times, to the signature the shared tests call
// through. The times are dropped here; the IAEAFile tests check them.
void ReadIAEA(TSpectrum& S, bool& Error) {
  double real = -1, live = -1;
  ReadIAEAFile(S, real, live, Error);
}

struct TReaderCase {
  const char* Name;
  TReader Read;
};

// Readers that report a failed open with the same title and text. Name goes into the trace, so a
// failure in the loop tells which reader it came from.
const TReaderCase kOwnReaders[] = {
    {"Quom", ReadQuomFile}, {"ISI", ReadISIFile}, {"SWALLOW", ReadSwallowFile}, {"IAEA", ReadIAEA}};

using TextSpectrumReaders = TSpectrumReaderTest;

TEST_F(TextSpectrumReaders, AFileThatCannotBeOpenedIsAReadError) {
  for (const TReaderCase& c : kOwnReaders) {
    SCOPED_TRACE(c.Name);
    // The presenter lives as long as the test, so boxes of the previous reader must go before the
    // next one is checked.
    Boxes.Clear();
    TSpectrum s(Folder.Dir() + "missing.dat");
    bool error = false;
    c.Read(s, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Unable to read file|Unable to read file \"" +
                                                 s.Name + "\".\r\nThe file could not be opened. No such file or directory."}));
  }
}

TEST_F(TextSpectrumReaders, ALetterAmongTheValuesIsAnErrorWithoutMessage) {
  // Each content first satisfies its format's own preamble, so that the letters are met among the
  // values: Quom has a count line and nine header lines, ISI fifteen header lines, SWALLOW its
  // marker line and IAEA a channel range. Good values precede the bad one in each case, and the
  // file still counts as an error.
  const struct {
    const char* Name;
    TReader Read;
    std::string Content;
  } cases[] = {
      {"Quom", ReadQuomFile, "20\r\n" + HeaderLines(9) + "1 2 3 4 x5 6\r\n"},
      {"ISI", ReadISIFile, HeaderLines(15) + "1 2 3\r\n4 5 six 7\r\n"},
      {"SWALLOW", ReadSwallowFile, "Swallow 3.1\r\n1 2 3\r\n4 5 six 7\r\n"},
      {"IAEA", ReadIAEA, "$DATA:\r\n0 3\r\n1\r\n2\r\nthree\r\n4\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes.Clear();
    TSpectrum s(Write("letters.dat", c.Content));
    bool error = false;
    // A failed number conversion has to end in the error flag; an exception must not reach the
    // caller.
    EXPECT_NO_THROW(c.Read(s, error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(Shown().empty());
  }
}

// --- Quom ----------------------------------------------------------------------

using QuomFile = TSpectrumReaderTest;

TEST_F(QuomFile, ChannelsBeyondTheLimitAreCutWithOneWarning) {
  TSpectrum s(Fixture("quom_10000.txt"));
  bool error = true;
  ReadQuomFile(s, error);
  EXPECT_FALSE(error);
  // The high channel follows the channel count, not the values found: it is 8192 although channel
  // 31 is already empty.
  EXPECT_EQ(s.HighChannel(), 8192);
  EXPECT_EQ(s.Get_Data(0), 0);
  // Ten values a line from line 11; the eleventh value of a line is not read.
  std::vector<double> expected;
  for (int i = 1; i <= 30; ++i) expected.push_back(i);
  EXPECT_EQ(Channels(s, 1, 30), expected);
  EXPECT_EQ(s.Get_Data(31), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{TooManyPoints(s.Name)}));
}

TEST_F(QuomFile, ChannelCountOfTheFirstLine) {
  TSpectrum s(Write("short.txt",
                    "12 channels of run 4\n" + HeaderLines(9) + "7 7 7 7 7 7 7 7 7 7\n8 9 10\n"));
  bool error = true;
  ReadQuomFile(s, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 12);
  EXPECT_EQ(Channels(s, 10, 12), (std::vector<double>{7, 8, 9}));
  EXPECT_TRUE(Shown().empty());
}

// --- ISI -----------------------------------------------------------------------

using ISIFile = TSpectrumReaderTest;

// Values start at channel 1, so with TenALine each value equals its channel number and a shift by
// one would show at once. 8191 values fill the range exactly and must stay silent; with 20000
// there are values left over, which brings the warning.
TEST_F(ISIFile, ChannelsOneTo8191AndTheWarningOnlyWhenValuesAreLeft) {
  for (const int count : {20000, 8191}) {
    SCOPED_TRACE(count);
    Boxes.Clear();
    TSpectrum s(Write("isi.txt", TenALine(HeaderLines(15), count)));
    bool error = true;
    ReadISIFile(s, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(s.HighChannel(), 8191);
    EXPECT_EQ(s.Get_Data(0), 0);
    EXPECT_EQ(s.Get_Data(1), 1);
    EXPECT_EQ(s.Get_Data(4567), 4567);
    EXPECT_EQ(s.Get_Data(8191), 8191);
    EXPECT_EQ(Shown(), count > 8191 ? std::vector<std::string>{TooManyPoints(s.Name)}
                                    : std::vector<std::string>{});
  }
}

// ISI has no channel count in this file, so the number of values sets the high channel: 25 values
// end at channel 25.
TEST_F(ISIFile, AShortFileEndsAtItsLastValue) {
  TSpectrum s(Write("isi.txt", TenALine(HeaderLines(15), 25)));
  bool error = true;
  ReadISIFile(s, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 25);
  EXPECT_EQ(s.Get_Data(25), 25);
  EXPECT_TRUE(Shown().empty());
}

// --- SWALLOW -------------------------------------------------------------------

using SwallowFile = TSpectrumReaderTest;

// The marker is found in any line and in lower case too; the 17 in the line before it must not be
// taken as data. The first value goes to channel 0, so channel 8191 holds the 8192nd value and the
// remaining ones are cut.
TEST_F(SwallowFile, DataFollowTheSwallowLineFromChannel0) {
  std::string body = "Run 17\r\nexported by swallow v2\r\n";
  for (int i = 0; i < 20000; ++i) body += std::to_string(i + 1) + (i % 8 == 7 ? "\r\n" : "  ");
  TSpectrum s(Write("swallow.txt", body));
  bool error = true;
  ReadSwallowFile(s, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 8191);
  EXPECT_EQ(s.Get_Data(0), 1);
  EXPECT_EQ(s.Get_Data(8191), 8192);
  EXPECT_EQ(Shown(), (std::vector<std::string>{TooManyPoints(s.Name)}));
}

TEST_F(SwallowFile, WithoutASwallowLineTheDataStartAtLine1) {
  TSpectrum s(Write("plain.txt", "3 4 5\n6\n"));
  bool error = true;
  ReadSwallowFile(s, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 3);
  EXPECT_EQ(Channels(s, 0, 3), (std::vector<double>{3, 4, 5, 6}));
  EXPECT_TRUE(Shown().empty());
}

// --- IAEA SPE ------------------------------------------------------------------

class IAEAFile : public TSpectrumReaderTest {
 protected:
  // Sets the flag to false itself, so the caller's starting value has no effect and an expected
  // error must come from the reader. The two times are left in the members for the test to check
  // after the call.
  TSpectrum Read(const std::string& FileName, bool& Error) {
    TSpectrum s(FileName);
    Error = false;
    ReadIAEAFile(s, RealTime, LiveTime, Error);
    return s;
  }
  // An invalid expected date fails here. Otherwise it could stay 0, which is also the result for a
  // text that cannot be read, and the comparison would pass wrongly.
  static TDateTime Date(int Y, int M, int D, int h, int m, int sec) {
    TDateTime t = 0;
    EXPECT_TRUE(TryEncodeDateTime(Y, M, D, h, m, sec, 0, t));
    return t;
  }
  // Both times start at -1, which differs from the 0 expected for unreadable times, so the reader
  // must have written them.
  double RealTime = -1;
  double LiveTime = -1;
};

TEST_F(IAEAFile, DataTimesAndDates) {
  bool error = true;
  const TSpectrum s = Read(Fixture("iaea_1024.spe"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 1023);
  EXPECT_EQ(s.Get_Data(0), 0);
  EXPECT_EQ(s.Get_Data(1), 7);
  // The fixture's counts follow channel * 7 % 101, which gives 7 for channel 1 and 7161 % 101 = 91
  // for channel 1023.
  EXPECT_EQ(s.Get_Data(1023), 1023 * 7 % 101);
  EXPECT_EQ(LiveTime, 100);
  EXPECT_EQ(RealTime, 120);
  EXPECT_DOUBLE_EQ(s.StartAcquisition, Date(2011, 3, 28, 11, 32, 30));
  // Dates count in days, so the difference times 86400 is in seconds. The end is the start plus
  // the real time of 120 s, not the live time of 100 s. Subtracting two large day numbers loses
  // digits, hence the tolerance.
  EXPECT_NEAR((s.EndAcquisition - s.StartAcquisition) * 86400, 120, 1e-6);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(IAEAFile, WithoutDateTheStartIs0) {
  bool error = true;
  const TSpectrum s = Read(Fixture("iaea_no_date.spe"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Channels(s, 0, s.HighChannel()), (std::vector<double>{4, 3, 2, 1}));
  EXPECT_EQ(LiveTime, 50);
  EXPECT_EQ(RealTime, 60);
  EXPECT_EQ(s.StartAcquisition, 0);
  // With the start at 0, the end is the bare real time: 60 s as a fraction of a day.
  EXPECT_NEAR(s.EndAcquisition * 86400, 60, 1e-6);
}

// The range "2 4" puts 10 into channel 2 and leaves channels 0 and 1 empty. The blank line takes
// up no channel, and 31 has no place because 30 already fills channel 4. The date stands behind
// the times, so the end of acquisition can be worked out only once both blocks are known.
TEST_F(IAEAFile, BlocksInAnyOrderAndKeywordsInAnyCase) {
  bool error = true;
  const TSpectrum s = Read(Write("order.spe",
                                 "$DATA:\n2 4\n10\n\n20\n30 31\n$meas_tim:\n  7.5   9.25\n"
                                 "$DATE_MEA:\n12/01/2020 08:00:00\n"),
                           error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 4);
  EXPECT_EQ(Channels(s, 0, 4), (std::vector<double>{0, 0, 10, 20, 30}));
  EXPECT_EQ(LiveTime, 7.5);
  EXPECT_EQ(RealTime, 9.25);
  // The month comes first: 12/01 is the first of December.
  EXPECT_DOUBLE_EQ(s.StartAcquisition, Date(2020, 12, 1, 8, 0, 0));
  EXPECT_NEAR((s.EndAcquisition - s.StartAcquisition) * 86400, 9.25, 1e-6);
}

// One number where two are needed gives neither time, so 100 is not taken as the live time. The
// spectrum itself is still read without an error.
TEST_F(IAEAFile, TimesThatDoNotReadStay0) {
  bool error = true;
  Read(Write("times.spe", "$MEAS_TIM:\n100\n$DATA:\n0 0\n5\n"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(LiveTime, 0);
  EXPECT_EQ(RealTime, 0);
}

// The first content has times but no data block, the second a last channel that is no number. Both
// leave the spectrum empty and show no box, so the caller learns of it through the flag alone.
TEST_F(IAEAFile, WithoutDataKeywordOrChannelRangeItIsAnError) {
  for (const char* content : {"$MEAS_TIM:\n100 120\n", "$DATA:\n0 x\n1\n"}) {
    SCOPED_TRACE(content);
    bool error = false;
    const TSpectrum s = Read(Write("nodata.spe", content), error);
    EXPECT_TRUE(error);
    EXPECT_EQ(s.HighChannel(), 0);
    EXPECT_TRUE(Shown().empty());
  }
}

// Each value equals its channel number. Channel 8192 itself is still kept, so 8193 values survive
// here, whereas the ISI and SWALLOW readers end at channel 8191.
TEST_F(IAEAFile, ALastChannelBeyondTheLimitWarns) {
  std::string body = "$DATA:\r\n0 9999\r\n";
  for (int i = 0; i < 10000; ++i) body += std::to_string(i) + "\r\n";
  bool error = true;
  const TSpectrum s = Read(Write("big.spe", body), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 8192);
  EXPECT_EQ(s.Get_Data(8192), 8192);
  EXPECT_EQ(Shown(), (std::vector<std::string>{TooManyPoints(s.Name)}));
}

TEST(IAEATime, MonthDayYearInUSOrder) {
  auto date = [](int Y, int M, int D, int h, int m, int s) {
    TDateTime t = 0;
    EXPECT_TRUE(TryEncodeDateTime(Y, M, D, h, m, s, 0, t));
    return t;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
  DecodeDateTime(Now(), year, month, day, hour, minute, second, milli);
  // A two-digit year is placed in the current century, so the expected date is taken from the
  // clock: in a year 20xx this is 2000, and "11" becomes 2011.
  const int thisCentury = year / 100 * 100;
  // Blanks around the text, single digits and AM or PM are accepted, and 12:15 AM is a quarter
  // past midnight. A missing time means midnight. A month 28, a 30 February, an hour 25, trailing
  // words and the year-first order all give 0 rather than a partly read date.
  const struct {
    const char* Text;
    TDateTime Expected;
  } cases[] = {
      {"03/28/2011 11:32:30", date(2011, 3, 28, 11, 32, 30)},
      {"  3/8/2011 1:02:03  ", date(2011, 3, 8, 1, 2, 3)},
      {"3/8/2011 1:02 PM", date(2011, 3, 8, 13, 2, 0)},
      {"3/8/2011 12:15:00AM", date(2011, 3, 8, 0, 15, 0)},
      {"12/31/1999", date(1999, 12, 31, 0, 0, 0)},
      {"03/28/11 11:32:30", date(thisCentury + 11, 3, 28, 11, 32, 30)},
      {"28/03/2011 11:32:30", 0},
      {"02/30/2011 10:00:00", 0},
      {"03/28/2011 25:00:00", 0},
      {"03/28/2011 11:32:30 tomorrow", 0},
      {"2011-03-28 11:32:30", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(IAEATimeToDateTime(c.Text), c.Expected) << c.Text;
  // A quarter of a second is about 2.9e-6 days, far above the tolerance of 1e-9, so a dropped
  // fraction would be noticed.
  EXPECT_NEAR(IAEATimeToDateTime("03/28/2011 11:32:30.25"),
              date(2011, 3, 28, 11, 32, 30) + 0.25 / 86400, 1e-9);
}

// --- MCERD ---------------------------------------------------------------------

class MCERDFile : public TSpectrumReaderTest {
 protected:
  // Starting values that differ from the expected results show both whether a good file replaces
  // the calibration and whether a refused one leaves it alone. The quadratic term starts at 0.5
  // because a good file must reset it to 0.
  void SetUp() override {
    TSpectrumReaderTest::SetUp();
    Setup.Calibration.Seta(3);
    Setup.Calibration.Setb(1);
    Setup.Calibration.Setc(0.5);
  }
  TSetup Setup;
};

TEST_F(MCERDFile, LineFeedLinesGiveChannelsAndCalibration) {
  // Run with both starting values, since the reader must set the flag itself and not pass on what
  // the caller had in it.
  for (const bool callerError : {false, true}) {
    TSpectrum s(Fixture("mcerd_lf.txt"));
    bool error = callerError;
    ReadMCERDFile(s, Setup, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(s.HighChannel(), 3);
    EXPECT_EQ(Channels(s, 0, 3), (std::vector<double>{0, 5, 7, 9}));
    EXPECT_DOUBLE_EQ(Setup.Calibration.Geta(), 10);
    EXPECT_DOUBLE_EQ(Setup.Calibration.Getb(), 5);
    EXPECT_EQ(Setup.Calibration.Getc(), 0);
    EXPECT_TRUE(Shown().empty());
  }
}

TEST_F(MCERDFile, WithoutAFirstEnergyStepTheFileIsRefused) {
  // The calibration needs a rising step between the first two energies. These contents have a
  // single point, two equal energies, a falling energy and no numbers. A point read before the
  // refusal must not remain in the spectrum, which is why channel 0 is checked as well.
  for (const char* content : {"0.010 5\n", "0.020 5\n0.020 7\n", "0.020 5\n0.010 7\n", "x y\n"}) {
    SCOPED_TRACE(content);
    Boxes.Clear();
    TSpectrum s(Write("mcerd.txt", content));
    bool error = false;
    ReadMCERDFile(s, Setup, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(s.HighChannel(), 0);
    EXPECT_EQ(s.Get_Data(0), 0);
    EXPECT_EQ(Setup.Calibration.Geta(), 3);
    EXPECT_EQ(Setup.Calibration.Getb(), 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"No useful spectrum data|File " + s.Name +
                                                 " does not contain useful spectrum data.\r\n"
                                                 "The number of succefully read channels is 0."}));
  }
}

TEST_F(MCERDFile, AMissingFileIsAnErrorWithTheColumnReadersMessage) {
  TSpectrum s(Folder.Dir() + "missing.txt");
  bool error = false;
  ReadMCERDFile(s, Setup, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(s.HighChannel(), 0);
  // Stops the test if there is no box, because the next line reads the first one.
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "Unable to read file");
}

// --- Energy and counts -----------------------------------------------------------

// The re-binning dialog as the window would be: it records the proposal and
// answers as the test says.
struct TRebinAnswer {
  // Created counts calls of the factory and Shown counts opened windows, so a test can tell that
  // no dialog was needed from one that was not displayed.
  int Created = 0;
  int Shown = 0;
  double Proposed = -1;
  int Result = TRebinForm::mrOK;
  double Width = 0;  // the user's width; 0 keeps the proposal
  bool ProposedMeV = false;
  int MeV = -1;  // the user's unit: 1 MeV, 0 keV, -1 keeps the proposal
};
// Global because the factory takes no arguments and hands the form over to its caller. A test sets
// its answer here before reading and finds the proposal here afterwards; it must be reset between
// reads.
TRebinAnswer Answer;

class TAnsweringRebinForm : public TRebinForm {
 protected:
  // Records the proposal before the answer overwrites it in the same inherited fields.
  int ShowWindow() override {
    ++Answer.Shown;
    Answer.Proposed = BinWidth;
    Answer.ProposedMeV = EnergiesInMeV;
    // A NaN also compares unequal to 0, so it gets through as a user's width; the test of unusable
    // widths relies on this.
    if (Answer.Width != 0) BinWidth = Answer.Width;
    if (Answer.MeV >= 0) EnergiesInMeV = Answer.MeV == 1;
    return Answer.Result;
  }
};

std::unique_ptr<TRebinForm> MakeAnsweringRebinForm() {
  ++Answer.Created;
  return std::make_unique<TAnsweringRebinForm>();
}

class EnergyFile : public TSpectrumReaderTest {
 protected:
  void SetUp() override {
    TSpectrumReaderTest::SetUp();
    // Clears what an earlier test left in the global, before the factory can be used.
    Answer = {};
    RegisterRebinForm(MakeAnsweringRebinForm);
    Setup.Calibration.Seta(3);
    Setup.Calibration.Setb(1);
    Setup.Calibration.Setc(0.5);
  }
  void TearDown() override {
    // The factory is taken out again so that tests of other fixtures do not get this form.
    RegisterRebinForm(nullptr);
    TSpectrumReaderTest::TearDown();
  }
  TSpectrum Read(const std::string& FileName, bool& Error) {
    TSpectrum s(FileName);
    // Starts at true, so a successful import has to clear the flag.
    Error = true;
    ReadEnergyFile(s, Setup, Error);
    return s;
  }
  // A refused or cancelled import must leave the three values from SetUp as they were.
  void ExpectCalibrationUnchanged() const {
    EXPECT_EQ(Setup.Calibration.Geta(), 3);
    EXPECT_EQ(Setup.Calibration.Getb(), 1);
    EXPECT_EQ(Setup.Calibration.Getc(), 0.5);
  }
  TSetup Setup;
};

TEST_F(EnergyFile, EquidistantEnergiesAreTakenWithoutTheDialog) {
  bool error = true;
  const TSpectrum s = Read(Fixture("energy_even.txt"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Answer.Created, 0);
  EXPECT_EQ(s.HighChannel(), 5);
  EXPECT_EQ(Channels(s, 0, 5), (std::vector<double>{100, 101, 102, 103, 104, 105}));
  EXPECT_EQ(Setup.Calibration.Geta(), 10);
  EXPECT_EQ(Setup.Calibration.Getb(), 0);
  EXPECT_EQ(Setup.Calibration.Getc(), 0);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(EnergyFile, UnevenEnergiesAskWithTheMeanOfSmallestAndLargestStep) {
  Answer.Result = TRebinForm::mrCancel;
  bool error = false;
  // Discards a cancel mark that an earlier read may have left, so the check below sees the one
  // from this read.
  TakeReadCancelled();
  // Energies 0 to 40 without a unit: MeV is proposed, the width in keV.
  const TSpectrum s = Read(Fixture("energy_uneven.txt"), error);
  EXPECT_EQ(Answer.Shown, 1);
  // The smallest step is 10 and the largest 15, so the mean is 12.5 MeV, or 12500 keV.
  EXPECT_EQ(Answer.Proposed, 12500);
  EXPECT_TRUE(Answer.ProposedMeV);
  // Cancel imports nothing, without a message.
  EXPECT_TRUE(error);
  EXPECT_TRUE(TakeReadCancelled());
  EXPECT_TRUE(Shown().empty());
  ExpectCalibrationUnchanged();
}

// The unit of the energies: named in the header, else MeV when all lie below
// 100; the dialog's choice wins. Without the dialog an assumed unit is named
// in a warning.
TEST_F(EnergyFile, TheUnitOfTheEnergiesIsNamedPresetOrChosen) {
  struct TCase {
    const char* What;
    std::string Content;
    int MeV;  // the user's answer in the dialog
    double a;
    bool Warned;
  };
  // The expected calibration is in keV per channel: steps of 0.5 MeV give 500. In the uneven cases
  // the user changes just the unit, and the proposed width follows it: steps of 10 and 20 have the
  // mean 15, which is 15 keV once keV is chosen, and 150 becomes 150000 keV once MeV is chosen.
  const std::vector<TCase> cases = {
      {"named keV, even", "E (keV) counts\n10 1\n20 2\n30 3\n", -1, 10, false},
      {"named MeV, even", "E [MeV] counts\n10 1\n20 2\n30 3\n", -1, 10000, false},
      {"below 100, even, assumed MeV", "1.0 1\n1.5 2\n2.0 3\n", -1, 500, true},
      {"above 100, even, assumed keV", "100 1\n150 2\n200 3\n", -1, 50, true},
      {"below 100, uneven, user keV", "10 1\n20 2\n40 3\n", 0, 15, false},
      {"above 100, uneven, user MeV", "100 1\n200 2\n400 3\n", 1, 150000, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Boxes.Clear();
    Answer = {};
    // Must come after the reset, which would set the unit back to "keep the proposal".
    Answer.MeV = c.MeV;
    bool error = true;
    Read(Write("unit.txt", c.Content), error);
    EXPECT_FALSE(error);
    EXPECT_DOUBLE_EQ(Setup.Calibration.Geta(), c.a);
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(shown.size(), c.Warned ? 1u : 0u) << testing::PrintToString(shown);
    if (c.Warned && !shown.empty()) {
      // Works for the two warned cases, whose widths are 500 with MeV assumed and 50 with keV
      // assumed.
      EXPECT_NE(shown[0].find(c.a > 100 ? "MeV" : "keV"), std::string::npos) << shown[0];
    }
  }
}

// 0.1, 0.2 and 0.4 MeV with a count of 3e9: the proposal is 150 keV, the
// counts stay whole, and two imports of the same file are equal.
TEST_F(EnergyFile, LargeCountsAreSpreadWholeAndTheSameEachTime) {
  // 3e9 does not fit into a signed 32-bit integer, so the counts must not pass through one. The
  // steps are 0.1 and 0.2 MeV, hence the proposal of 150 keV.
  const std::string name = Write("big.txt", "0.1 3e9\n0.2 5\n0.4 7\n");
  std::vector<double> first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Answer = {};
    // Each run gets a different seed, 11 and then 12. Equal results therefore show that the
    // spreading does not depend on the random generator.
    SeedRandomGenerator(static_cast<std::uint64_t>(run) + 11);
    bool error = true;
    const TSpectrum s = Read(name, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(Answer.Proposed, 150);
    EXPECT_TRUE(Answer.ProposedMeV);
    EXPECT_EQ(Setup.Calibration.Geta(), 150);
    EXPECT_EQ(s.Sum(), 3e9 + 12);
    for (int k = 0; k <= s.HighChannel(); ++k)
      EXPECT_EQ(s.Get_Data(k), std::floor(s.Get_Data(k))) << k;
    // [100, 200) keV covers a third of channel 0 and a third of channel 1.
    EXPECT_EQ(s.Get_Data(0), 1.5e9);
    const std::vector<double> counts = Channels(s, 0, s.HighChannel());
    if (run == 0) {
      first = counts;
    } else {
      EXPECT_EQ(counts, first);
    }
  }
}

TEST_F(EnergyFile, TheChosenWidthRebinsAndCalibrates) {
  Answer.Width = 5;
  // The width is entered together with the unit and is used as it stands: 5 means 5 keV.
  Answer.MeV = 0;
  bool error = true;
  // Unsorted points are sorted by energy first.
  const TSpectrum s =
      Read(Write("uneven.txt", "25 300.4\r\n0 99.6\r\n40 400\r\n10 200\r\n"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Setup.Calibration.Geta(), 5);
  EXPECT_EQ(Setup.Calibration.Getb(), 0);
  EXPECT_EQ(Setup.Calibration.Getc(), 0);
  // The last energy of 40 keV divided by 5 keV gives channel 8.
  EXPECT_EQ(s.HighChannel(), 8);
  // Each interval's counts stay within the channels it covers.
  EXPECT_EQ(s.Get_Data(0) + s.Get_Data(1), 100);
  // A point's counts are rounded and spread from its energy up to the next one: 200 counts cover
  // 10 to 25 keV, which is channels 2 to 4. The split inside an interval is left open, so sums are
  // compared. The last point has no next energy and goes whole into channel 8.
  EXPECT_EQ(s.Get_Data(2) + s.Get_Data(3) + s.Get_Data(4), 200);
  EXPECT_EQ(s.Get_Data(5) + s.Get_Data(6) + s.Get_Data(7), 300);
  EXPECT_EQ(s.Get_Data(8), 400);
}

TEST_F(EnergyFile, RebinningKeepsTheCounts) {
  SeedRandomGenerator(4711);
  Answer.Width = 3.7;
  std::string body;
  double roundedSum = 0;
  const int points = 500;
  for (int i = 0; i < points; ++i) {
    // The wobble makes the steps uneven, which brings up the dialog, but they stay above 0.5, so
    // the energies keep rising.
    const double e = 2.0 * i + 1.3 * std::sin(i * 0.7) + 0.1 * (i % 7);
    const double c = 50 + 40 * std::cos(i * 0.05) + 0.3;
    // The reader works with whole counts, so the sum to compare with is that of the rounded
    // counts, not of the raw ones.
    roundedSum += std::nearbyint(c);
    body += std::to_string(e) + " " + std::to_string(c) + "\n";
  }
  bool error = true;
  const TSpectrum s = Read(Write("many.txt", body), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Answer.Shown, 1);
  // Every count is placed: the sum is kept exactly.
  EXPECT_EQ(s.Sum(), roundedSum);
}

TEST_F(EnergyFile, UnderAutomationTheProposedWidthIsTaken) {
  SeedRandomGenerator(5);
  // Stands for a run without a user: the form is still registered but must not be shown.
  MessageDlgX->ShowMessage = false;
  bool error = true;
  const TSpectrum s = Read(Fixture("energy_uneven.txt"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Answer.Shown, 0);
  // Energies 0 to 40 without a unit are MeV.
  EXPECT_EQ(Setup.Calibration.Geta(), 12500);
  // 40 MeV divided by 12.5 MeV is 3.2, so the last point falls into channel 3.
  EXPECT_EQ(s.HighChannel(), 3);
  // Channel 3, 37.5 to 50 MeV, holds the last point and a sixth of the
  // counts between 25 and 40 MeV.
  EXPECT_EQ(s.Get_Data(3), 450);
  EXPECT_EQ(s.Sum(), 1000);
}

TEST_F(EnergyFile, AWidthTheRebinningCannotUseRefusesTheFile) {
  const double inf = std::numeric_limits<double>::infinity();
  // Besides negative and non-finite widths, a positive one can be too small: 1e-9 is refused,
  // while the next test shows that 1e-3 is still accepted.
  for (const double w : {-3.0, 1e-9, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(w);
    Boxes.Clear();
    Answer.Width = w;
    bool error = false;
    Read(Fixture("energy_uneven.txt"), error);
    EXPECT_TRUE(error);
    ExpectCalibrationUnchanged();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("cannot be used"), std::string::npos) << shown[0];
  }
}

TEST_F(EnergyFile, ANarrowWidthIsCutAt8192ChannelsWithTheWarning) {
  Answer.Width = 1e-3;
  Answer.MeV = 0;
  bool error = true;
  const TSpectrum s = Read(Fixture("energy_uneven.txt"), error);
  EXPECT_FALSE(error);
  // 40 keV in steps of 0.001 keV would need some 40000 channels; 0 to 8191 are kept.
  EXPECT_EQ(s.HighChannel(), 8191);
  EXPECT_EQ(Setup.Calibration.Geta(), 1e-3);
  // The first interval's 100 counts belong to 10000 channels, of which
  // 8192 are kept.
  EXPECT_NEAR(s.Sum(), 82, 1);
  double upperHalf = 0;
  for (int k = 4096; k <= 8191; ++k) upperHalf += s.Get_Data(k);
  // Half of the kept channels should hold about half of the 82 counts. This shows that the whole
  // counts are spread over the interval and not piled up at its start.
  EXPECT_NEAR(upperHalf, 41, 5);
  EXPECT_EQ(Shown(), (std::vector<std::string>{TooManyPoints(s.Name)}));
}

TEST_F(EnergyFile, FewerThanTwoPointsAreRefusedWithTheirCause) {
  bool error = false;
  Read(Write("one.txt", "10 5\n"), error);
  EXPECT_TRUE(error);
  // A single point has no step to propose a width from, so the dialog must not even be created.
  EXPECT_EQ(Answer.Created, 0);
  ExpectCalibrationUnchanged();
  const std::vector<std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("at least two are needed"), std::string::npos) << shown[0];
}

TEST_F(EnergyFile, AMissingFileIsAnError) {
  bool error = false;
  Read(Folder.Dir() + "missing.txt", error);
  EXPECT_TRUE(error);
  ExpectCalibrationUnchanged();
}

}  // namespace
