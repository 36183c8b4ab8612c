// CAM spectra read through a scripted fake of the CAM reading server's
// object, which records the calls it receives.
#include "formats/spectra/CAMFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/spectra/CAMTime.h"
#include "tests/formats/SpectrumReaderTestSupport.h"

namespace {

// What the fake answers: a code without a value fails its call.
struct TCAMScript {
  bool OpenOk = true;
  std::string LastError;
  std::map<std::uint32_t, double> Doubles;
  std::map<std::uint32_t, float> Floats;
  std::map<std::uint32_t, std::int32_t> Longs;
  bool SpectrumOk = true;
  // Index of the first element of Values, as the lower bound of the server's array; it may be
  // negative or above 0.
  std::int32_t Lower = 0;
  std::vector<double> Values;
  bool ThrowOnLong = false;
};

// Eight padded digits give each code one fixed spelling in the call log. With "0x" and the
// terminator that is 11 characters, so the buffer suffices.
std::string Hex(std::uint32_t Code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", Code);
  return text;
}

// Keeps references to the script and the log, so both must outlive it. The log has to, in any
// case, because the destructor still writes to it.
class TFakeCAMRuvanto : public TCAMRuvantoObject {
 public:
  TFakeCAMRuvanto(const TCAMScript& Script, std::vector<std::string>& Calls)
      : FScript(Script), FCalls(Calls) {}
  // Puts the moment the reader lets go of the object into the log, where its order after the
  // closing call can be checked.
  ~TFakeCAMRuvanto() override { FCalls.push_back("release"); }

  bool OpenFileDataSource(const std::string& FileName) override {
    FCalls.push_back("OpenFileDataSource " + FileName);
    return FScript.OpenOk;
  }
  std::string GetLastError() override {
    FCalls.push_back("GetLastError");
    return FScript.LastError;
  }
  bool GetParam_Double(std::uint32_t Code, double& Value) override {
    return Answer("GetParam_Double", Code, FScript.Doubles, Value);
  }
  bool GetParam_Float(std::uint32_t Code, float& Value) override {
    return Answer("GetParam_Float", Code, FScript.Floats, Value);
  }
  bool GetParam_Long(std::uint32_t Code, std::int32_t& Value) override {
    // Thrown before Answer runs, so this call leaves no entry in the log.
    if (FScript.ThrowOnLong) throw std::runtime_error("The reply is malformed.");
    return Answer("GetParam_Long", Code, FScript.Longs, Value);
  }
  bool GetSpectrum(std::vector<double>& Values, std::int32_t& LowerBound) override {
    FCalls.push_back("GetSpectrum");
    // A failed call is logged but leaves both outputs untouched.
    if (!FScript.SpectrumOk) return false;
    Values = FScript.Values;
    LowerBound = FScript.Lower;
    return true;
  }
  bool CloseFileDataSource() override {
    FCalls.push_back("CloseFileDataSource");
    return true;
  }

 private:
  // Logs the call first, then looks up the code. For a missing code Value stays as the reader
  // passed it, so the result a test sees comes from the reader's own handling of the failure.
  template <typename T>
  bool Answer(const char* Member, std::uint32_t Code, const std::map<std::uint32_t, T>& Values,
              T& Value) {
    FCalls.push_back(std::string(Member) + " " + Hex(Code));
    const auto it = Values.find(Code);
    if (it == Values.end()) return false;
    Value = it->second;
    return true;
  }
  const TCAMScript& FScript;
  std::vector<std::string>& FCalls;
};

// The element with index k holds k, so a shift by even one channel shows: Ramp(1, 100) gives 100
// values starting with 1. Upper may be Lower - 1 for an empty array but no less, since the
// negative size would wrap to a huge one.
std::vector<double> Ramp(int Lower, int Upper) {
  std::vector<double> v(static_cast<std::size_t>(Upper - Lower + 1));
  std::iota(v.begin(), v.end(), static_cast<double>(Lower));
  if (Lower <= 0 && Upper >= 0) v[static_cast<std::size_t>(-Lower)] = 0;  // element 0 holds 0
  return v;
}

// Dates are compared as calendar fields down to the millisecond, which avoids judging tiny
// differences in fractions of a day.
struct TDecoded {
  int Year, Month, Day, Hour, Minute, Second, MilliSecond;
  bool operator==(const TDecoded&) const = default;
};

TDecoded Decoded(TDateTime Value) {
  TDecoded d{};
  DecodeDateTime(Value, d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second, d.MilliSecond);
  return d;
}

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// TDecoded. Failures then print a date instead of raw bytes.
void PrintTo(const TDecoded& d, std::ostream* os) {
  *os << d.Year << "-" << d.Month << "-" << d.Day << " " << d.Hour << ":" << d.Minute << ":"
      << d.Second << "." << d.MilliSecond;
}

class CamFile : public zorvik::test::TSpectrumReaderTest {
 protected:
  void SetUp() override {
    TSpectrumReaderTest::SetUp();
    // Each creation hands out a new fake on the same script and log. The lambda holds the
    // fixture's address, so TearDown has to replace it before the fixture is gone.
    RegisterCAMRuvantoCreator([this](std::string&) {
      ++Created;
      return std::make_unique<TFakeCAMRuvanto>(Script, Calls);
    });
    // A complete script with which a read succeeds. Tests change or erase single entries, and an
    // erased code turns into a failed call.
    Script.Doubles = {{CAMRealTime, 3600}, {CAMLiveTime, 3500}, {CAMStartTime, 0}};
    Script.Floats = {{CAMRiseTime, 0}, {CAMFlatTopTime, 0}, {CAMShapingTime, 0}};
    Script.Longs = {{CAMPileUpRejection, 0}};
    Script.Values = Ramp(0, 1024);
  }
  void TearDown() override {
    RegisterCAMRuvantoCreator({});
    TSpectrumReaderTest::TearDown();
  }
  // Only Error is reset here. The other outputs keep what the previous read left, so a test that
  // loops must preset those it wants to see written.
  TSpectrum Read() {
    TSpectrum s(FileName);
    Error = false;
    ReadCAMFile(s, RealTime, LiveTime, PulseRiseTime, PUROn, Error);
    return s;
  }

  const std::string FileName = "/data/run 7.cnf";
  TCAMScript Script;
  std::vector<std::string> Calls;
  int Created = 0;
  // Start values that a good read with the default script replaces: the times are negative and
  // PUROn is on, while the script leads to 0 or more and to off.
  double RealTime = -1, LiveTime = -1, PulseRiseTime = -1;
  bool PUROn = true, Error = false;
};

TEST_F(CamFile, GoodReadCallsTheServerInOrderAndMapsElementKToChannelK) {
  const TSpectrum s = Read();
  EXPECT_FALSE(Error);
  // The whole log is compared, so an extra, repeated or reordered call fails too. The spectrum
  // comes after all parameters, and the data source is closed before the object is released.
  EXPECT_EQ(Calls, (std::vector<std::string>{
                       "OpenFileDataSource /data/run 7.cnf", "GetParam_Double 0x20000016",
                       "GetParam_Double 0x20000017", "GetParam_Double 0x20000015",
                       "GetParam_Float 0x20000185", "GetParam_Float 0x20000186",
                       "GetParam_Float 0x20000038", "GetParam_Long 0x2000007B", "GetSpectrum",
                       "CloseFileDataSource", "release"}));
  EXPECT_EQ(Created, 1);
  EXPECT_EQ(s.HighChannel(), 1024);
  EXPECT_EQ(s.GetVarArray(), Ramp(0, 1024));
  EXPECT_EQ(RealTime, 3600);
  EXPECT_EQ(LiveTime, 3500);
  EXPECT_EQ(PulseRiseTime, 0);
  EXPECT_FALSE(PUROn);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CamFile, ArrayBoundsGiveTheChannelRange) {
  struct TCase {
    int Lower, Upper;
    int High;         // HighChannel read
    int First, Last;  // channels filled from the array
    // Whether the warning is expected. It also comes when only elements below channel 0 are
    // dropped: -3..20 has just 24 elements but still warns.
    bool TooMany;
  } cases[] = {
      {0, 9000, 8192, 0, 8192, true},   // channels above 8192 dropped
      {0, 8192, 8192, 0, 8192, false},  // exactly the capacity
      {1, 100, 100, 1, 100, false},     // channel 0 stays empty
      {-3, 20, 20, 0, 20, true},        // elements below 0 dropped
      {0, -1, 0, 1, 0, false},          // an empty array
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Lower) + ".." + std::to_string(c.Upper));
    // Messages pile up over the cases, so each one starts with an empty list.
    Boxes.Clear();
    Script.Lower = c.Lower;
    Script.Values = c.Upper >= c.Lower ? Ramp(c.Lower, c.Upper) : std::vector<double>{};
    const TSpectrum s = Read();
    EXPECT_FALSE(Error);
    EXPECT_EQ(s.HighChannel(), c.High);
    // The empty array has First 1 and Last 0, a range no channel falls into, so its channel 0 must
    // be 0. The assertion ends the test at the first wrong channel instead of reporting thousands.
    for (int i = 0; i <= c.High; ++i)
      ASSERT_EQ(s.Get_Data(i), i >= c.First && i <= c.Last ? i : 0) << "channel " << i;
    EXPECT_EQ(Shown(), c.TooMany ? std::vector<std::string>{TooManyPoints(FileName)}
                                 : std::vector<std::string>{});
  }
}

TEST_F(CamFile, PulseRiseTimeAndPileUpFromTheShaping) {
  struct TCase {
    // An empty optional leaves the code out of the script, so the call fails; that differs from a
    // call that succeeds with 0.
    std::optional<float> Rise, FlatTop, Shaping;
    std::optional<std::int32_t> PileUp;
    double PulseRiseTime;
    bool PUROn;
  } cases[] = {
      // analogue shaping only: 2 µs x 1.9
      {{}, {}, 2.0f, 0, 3.8e-6, false},
      {{}, {}, 2.0f, 1, 3.8e-6, true},
      // digital shaping: (1 + 0.8 / 2) x 0.8 µs switches the rejector on
      {1.0f, 0.8f, 0.0f, 0, 1.12e-6, true},
      // a rise time up to 0.1 µs counts as none
      {0.05f, 0.8f, 0.0f, 0, 0, false},
      {0.05f, 0.8f, 0.0f, 1, 0, true},
      // the shaping time replaces the digital value
      {1.0f, 0.8f, 2.0f, 0, 3.8e-6, true},
      // a state other than 1 is off; a failed call is 0
      {{}, {}, {}, 2, 0, false},
      {{}, {}, {}, {}, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rise.value_or(-1) << " " << c.FlatTop.value_or(-1) << " "
                                    << c.Shaping.value_or(-1) << " " << c.PileUp.value_or(-1));
    // Removes the entries of SetUp and of the previous case, which would otherwise answer calls
    // meant to fail.
    Script.Floats.clear();
    Script.Longs.clear();
    if (c.Rise) Script.Floats[CAMRiseTime] = *c.Rise;
    if (c.FlatTop) Script.Floats[CAMFlatTopTime] = *c.FlatTop;
    if (c.Shaping) Script.Floats[CAMShapingTime] = *c.Shaping;
    if (c.PileUp) Script.Longs[CAMPileUpRejection] = *c.PileUp;
    Read();
    EXPECT_FALSE(Error);
    // The tolerance leaves room for single precision: 0.8f is about 1.2e-8 too large, which moves
    // the digital result of 1.12e-6 s by about 5e-15 s.
    EXPECT_NEAR(PulseRiseTime, c.PulseRiseTime, 1e-14);
    // A digital rise time above the threshold turns this on even if the pile-up state reads 0, and
    // it stays on when a shaping time then replaces the pulse rise time.
    EXPECT_EQ(PUROn, c.PUROn);
  }
}

TEST_F(CamFile, StartAndEndOfAcquisition) {
  struct TCase {
    std::optional<double> Start;
    std::optional<double> Real;
    TDecoded StartAt, EndAt;
    double RealTime;
  } cases[] = {
      {0.0, 0.0, {1858, 11, 17, 0, 0, 0, 0}, {1858, 11, 17, 0, 0, 0, 0}, 0},
      {43200.0, 0.0, {1858, 11, 17, 12, 0, 0, 0}, {1858, 11, 17, 12, 0, 0, 0}, 0},
      // MJD 51544 is 1 January 2000
      {51544 * 86400.0, 3600.0, {2000, 1, 1, 0, 0, 0, 0}, {2000, 1, 1, 1, 0, 0, 0}, 3600},
      // a failed real-time call: 0 s, the end at the start
      {51544 * 86400.0 + 30.25, {}, {2000, 1, 1, 0, 0, 30, 250}, {2000, 1, 1, 0, 0, 30, 250}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Start.value_or(-1));
    // Erased first so that a case without a real time gets a failed call, not the 3600 s from
    // SetUp or an earlier case.
    Script.Doubles.erase(CAMRealTime);
    if (c.Start) Script.Doubles[CAMStartTime] = *c.Start;
    if (c.Real) Script.Doubles[CAMRealTime] = *c.Real;
    RealTime = -1;
    const TSpectrum s = Read();
    EXPECT_EQ(RealTime, c.RealTime);
    EXPECT_EQ(Decoded(s.StartAcquisition), c.StartAt);
    // The end is the start plus the real time: 3600 s after midnight on 1 January 2000 is 01:00
    // that day.
    EXPECT_EQ(Decoded(s.EndAcquisition), c.EndAt);
  }
  // A failed start call gives start and end 0.
  Script.Doubles.erase(CAMStartTime);
  const TSpectrum s = Read();
  EXPECT_FALSE(Error);
  // This 0 is not the server's zero: an answered start of 0 s means 17 November 1858, whereas a
  // TDateTime of 0 is 30 December 1899.
  EXPECT_EQ(s.StartAcquisition, 0);
  EXPECT_EQ(s.EndAcquisition, 0);
}

TEST_F(CamFile, FailedOpenShowsTheServersErrorAndMakesNoFurtherCall) {
  Script.OpenOk = false;
  Script.LastError = "Routine iUtlCreateFileDSC, return code -3";
  const TSpectrum s = Read();
  EXPECT_TRUE(Error);
  // Nothing was opened, so no closing call is expected. The error text has to be fetched before
  // the object is released.
  EXPECT_EQ(Calls, (std::vector<std::string>{"OpenFileDataSource /data/run 7.cnf", "GetLastError",
                                             "release"}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "Unable to read file|Unable to read file \"/data/run 7.cnf\".\r\n"
                         "Routine iUtlCreateFileDSC, return code -3"}));
  EXPECT_EQ(s.HighChannel(), 0);
  // The fixture presets -1 and true, so these two checks show that the reader resets both outputs
  // even when it fails.
  EXPECT_EQ(PulseRiseTime, 0);
  EXPECT_FALSE(PUROn);
}

TEST_F(CamFile, FailedSpectrumCallStillClosesTheDataSource) {
  Script.SpectrumOk = false;
  Script.LastError = "Routine SadGetSpectrum, return code -7";
  Read();
  EXPECT_TRUE(Error);
  // Stepping back four entries from the end of a shorter log would be undefined behaviour, so the
  // test stops here in that case.
  ASSERT_GE(Calls.size(), 4u);
  // The server's error is asked for before the data source is closed, and the object is released
  // last.
  EXPECT_EQ(
      std::vector<std::string>(Calls.end() - 4, Calls.end()),
      (std::vector<std::string>{"GetSpectrum", "GetLastError", "CloseFileDataSource", "release"}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{
                         "Unable to read file|Unable to read file \"/data/run 7.cnf\".\r\n"
                         "Routine SadGetSpectrum, return code -7"}));
}

TEST_F(CamFile, AnExceptionOfTheObjectEndsTheReadWithTheDataSourceClosed) {
  // The long parameter is asked for after the file has been opened, so the exception strikes while
  // there is a data source to close.
  Script.ThrowOnLong = true;
  EXPECT_NO_THROW(Read());
  EXPECT_TRUE(Error);
  ASSERT_GE(Calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(Calls.end() - 2, Calls.end()),
            (std::vector<std::string>{"CloseFileDataSource", "release"}));
  EXPECT_EQ(
      Shown(),
      (std::vector<std::string>{"Problem calling Genie-2000 library|The reply is malformed."}));
}

TEST_F(CamFile, AnObjectThatCannotBeCreatedIsReportedWithTheReason) {
  // The part all three messages share; the reason follows on a line of its own.
  const std::string title = "Problem calling Genie-2000 library|CAMRuvanto could not be created.";
  struct TCase {
    const char* Name;
    TCAMRuvantoCreator Creator;
    std::string Shown;
  } cases[] = {
      {"nothing registered",
       {},
       title + "\r\nNo automation client is registered for the CAM reading server."},
      {"refused",
       [](std::string& Reason) -> std::unique_ptr<TCAMRuvantoObject> {
         // The creator refuses by returning null and passes its explanation back through the
         // reference.
         Reason = "The class 'Brisolt.CAMRuvanto' is not registered.";
         return nullptr;
       },
       title + "\r\nThe class 'Brisolt.CAMRuvanto' is not registered."},
      {"thrown",
       [](std::string&) -> std::unique_ptr<TCAMRuvantoObject> {
         throw std::runtime_error("The automation server did not start.");
       },
       title + "\r\nThe automation server did not start."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes.Clear();
    // Takes the place of the creator registered in SetUp. The empty function of the first case
    // amounts to no registration at all.
    RegisterCAMRuvantoCreator(c.Creator);
    RealTime = 5;
    TSpectrum s;
    EXPECT_NO_THROW(s = Read());
    EXPECT_TRUE(Error);
    EXPECT_EQ(Shown(), std::vector<std::string>{c.Shown});
    // Without a server object the real time keeps its preset 5, while the pulse rise time and the
    // rejector flag are still reset.
    EXPECT_EQ(RealTime, 5);
    EXPECT_EQ(PulseRiseTime, 0);
    EXPECT_FALSE(PUROn);
  }
}

// The input counts seconds from 17 November 1858, the result days from 30 December 1899, 15018
// days later. Anything outside the years 1 to 9999 gives 0.
TEST(CamTime, ModifiedJulianDateToDateTime) {
  const double day = 86400;
  TDateTime value = 0;
  // Before 30 December 1899 the time of day counts back from the date.
  EXPECT_EQ(CAMTimeToDateTime(0), -15018);
  // Noon on day -15018 is written -15018.5, so a later moment has a smaller number here. Simply
  // adding 0.5 would give -15017.5, which is noon of the following day.
  EXPECT_EQ(CAMTimeToDateTime(43200), -15018.5);
  EXPECT_EQ(CAMTimeToDateTime(15018 * day), 0);
  ASSERT_TRUE(TryEncodeDateTime(2023, 12, 15, 6, 0, 0, 0, value));
  EXPECT_EQ(CAMTimeToDateTime((45275 + 15018) * day + 0.25 * day), value);
  // One day back plus 1.5 s: a negative input still counts forward from the midnight before it, to
  // 00:00:01.500 on 16 November.
  EXPECT_EQ(Decoded(CAMTimeToDateTime(-day + 1.5)), (TDecoded{1858, 11, 16, 0, 0, 1, 500}));
  // The last second of the year 9999 and the limits.
  const double end9999 = (2958466.0 + 15018) * day;
  EXPECT_EQ(Decoded(CAMTimeToDateTime(end9999 - 1)), (TDecoded{9999, 12, 31, 23, 59, 59, 0}));
  EXPECT_EQ(CAMTimeToDateTime(end9999), 0);
  EXPECT_EQ(Decoded(CAMTimeToDateTime((-693593.0 + 15018) * day)), (TDecoded{1, 1, 1, 0, 0, 0, 0}));
  // The lower limit itself, midnight on 1 January of year 1, is valid; one second earlier is not.
  EXPECT_EQ(CAMTimeToDateTime((-693593.0 + 15018) * day - 1), 0);
  // NaN compares false with both limits, so a range check has to be written in a way that rejects
  // it. Converting such values, or ones as large as 1e300, to an integer would be undefined
  // behaviour.
  EXPECT_EQ(CAMTimeToDateTime(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(CAMTimeToDateTime(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(CAMTimeToDateTime(1e300), 0);
  EXPECT_EQ(CAMTimeToDateTime(-1e300), 0);
}

}  // namespace
