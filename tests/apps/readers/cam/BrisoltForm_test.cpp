// The CAM data source over the scripted back end: the texts of every
// failure, the channels that come back and the block requests.
#include "apps/readers/cam/BrisoltForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/readers/cam/ScriptedCAMBackend.h"
#include "core/MessageDlgX.h"
#include "platform/ProgramIdentity.h"

namespace {

// Tests the form without a CAM file: each test scripts parameters, counts and failures in the back
// end, calls the form, and then checks the return value, LastError and the log of back-end calls.
// The log keeps growing, so a test clears Calls before a step whose own calls it wants to see.
// Parameters stay as well until they are cleared. Failure texts are built from a status number and
// its explanation, or from a fixed text when the call itself raises.
const std::string kCRLF = "\r\n";

class BrisoltFormTest : public ::testing::Test {
 protected:
  // The message object is created before the form is used, since failure texts pass through it.
  // Handle 41 is an arbitrary mark that a later test finds again in hDSC.
  void SetUp() override {
    MessageDlgXInitialization();
    Form.FormCreate();
    Backend.DescriptorHandle = 41;
  }
  void TearDown() override { MessageDlgXFinalization(); }

  // A source of c channels with gain g and analyser type t (empty: none).
  void Source(std::int32_t c, std::int32_t g, const std::string& t = "") {
    // Channel n gets the count 3 * n, so a value shows which channel it came from. An empty type
    // writes nothing and does not remove one set earlier; callers that change the type clear
    // Params first.
    Backend.SetLong(CAM_L_CHANNELS, c);
    Backend.SetLong(CAM_L_CNVGAIN, g);
    if (!t.empty()) Backend.SetText(CAM_T_MCATYPE, t);
    // The limit at zero keeps a negative channel count from turning into a huge unsigned size.
    Backend.Counts.resize(static_cast<std::size_t>(std::max(c, 0)));
    for (std::size_t k = 0; k < Backend.Counts.size(); ++k)
      Backend.Counts[k] = static_cast<std::uint32_t>(k + 1) * 3;
  }
  // Gives the spectrum requests in the order they were made, each with first channel and count, as
  // in "GetSpectrum 4001 1 int".
  std::vector<std::string> Requests() const {
    std::vector<std::string> r;
    for (const std::string& c : Backend.Calls)
      if (c.rfind("GetSpectrum", 0) == 0) r.push_back(c);
    return r;
  }
  // The whole logged line must match, arguments included: "Open" alone would not find "Open
  // x.cnf".
  bool Called(const std::string& call) const {
    return std::find(Backend.Calls.begin(), Backend.Calls.end(), call) != Backend.Calls.end();
  }

  TScriptedCAMBackend Backend;
  // Built on a reference to Backend, so it has to be declared after it.
  TBrisoltForm Form{Backend};
};

std::string ExeFolder() {
  std::string path = zorvik::platform::ExecutablePath();
  // Keeps the last slash, so file names can be appended directly. Without a slash, rfind gives
  // npos, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.rfind('/') + 1);
}

TEST_F(BrisoltFormTest, FailedBindingsGiveTheLibraryTexts) {
  const std::string head =
      "Unable to read file A serious problem occured while reading the CAM file." + kCRLF;
  const struct {
    int Status;
    std::string Detail;
  } cases[] = {
      {1, "Unable to load library \"" + ExeFolder() + "dll/import.dll\"."},
      {2, "The library \"" + ExeFolder() + "dll/import.dll\" is corrupt."},
      {4, "Unable to load library \"sad.dll\"."},
      {5, "The library \"sad.dll\" is corrupt."},
  };
  // Statuses 1 and 2 concern the import library, named with its full path, while 4 and 5 concern
  // sad.dll, named without one. Within each pair the first means not loadable and the second
  // corrupt.
  for (const auto& c : cases) {
    Backend.BindStatus = c.Status;
    Backend.Calls.clear();
    EXPECT_FALSE(Form.OpenFileDataSource("x.cnf")) << c.Status;
    EXPECT_EQ(Form.LastError, head + c.Detail) << c.Status;
    // The message object's record was taken: reading it again gives nothing.
    EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
    // The log ends with the failed binding: no descriptor is created, nothing is opened and
    // nothing is released.
    EXPECT_EQ(Backend.Calls.size(), 1u);
  }
  EXPECT_EQ(Form.ImportLibName, ExeFolder() + "dll/import.dll");
}

TEST_F(BrisoltFormTest, DescriptorAndOpenFailures) {
  Backend.DescriptorStatus = -3;
  EXPECT_FALSE(Form.OpenFileDataSource("x.cnf"));
  EXPECT_EQ(Form.LastError,
            "Problem reading the CAM file Routine iUtlCreateFileDSC, return code -3");
  // Without a descriptor the open is not attempted. The descriptor status appears in the text as a
  // signed decimal, unlike the hex codes of the later steps.
  EXPECT_FALSE(Called("Open x.cnf"));

  Backend.DescriptorStatus = 0;
  Backend.OpenStatus = -1;
  Backend.OpenCode = 0x1A2B;
  Backend.Calls.clear();
  EXPECT_FALSE(Form.OpenFileDataSource("x.cnf"));
  EXPECT_EQ(Form.LastError,
            "Problem reading the CAM file Procedure SadOpenDataSource Error code (Hex) 00001A2B" +
                kCRLF + "The CAM reader does not know this status code.");
  // A failed open has to give back what the steps before it acquired, first the descriptor and
  // then the library binding.
  EXPECT_TRUE(Called("DeleteDescriptor"));
  EXPECT_TRUE(Called("Release"));
  EXPECT_FALSE(Backend.Bound());

  // A code of our own reader brings its text.
  Backend.OpenCode = 2;
  EXPECT_FALSE(Form.OpenFileDataSource("x.cnf"));
  EXPECT_EQ(Form.LastError,
            "Problem reading the CAM file Procedure SadOpenDataSource Error code (Hex) 00000002" +
                kCRLF + "The file is not a CAM file.");

  // An open that raises deletes and unbinds and leaves no text.
  Backend.OpenStatus = 0;
  // The status is back at success, so the exception is the only reason for this failure. The
  // cleanup must be the same as for a failed status, but LastError stays empty.
  Backend.OpenThrows = true;
  Backend.Calls.clear();
  EXPECT_FALSE(Form.OpenFileDataSource("x.cnf"));
  EXPECT_EQ(Form.LastError, "");
  EXPECT_TRUE(Called("DeleteDescriptor"));
  EXPECT_FALSE(Backend.Bound());
}

TEST_F(BrisoltFormTest, ChannelsReturnedFollowGainAndAnalyser) {
  const struct {
    std::int32_t Channels, Gain;
    std::string Type;
    std::size_t Elements;
  } cases[] = {
      {8192, 4096, "", 4097},           {4096, 0, "", 4097},
      {8192, 1024, "lYnX-2", 8193},      // the gainless analyser, any case
      {8192, 1024, "PRO LYNX", 8193},    // within the first nine bytes
      {8192, 1024, "ABCDEFLYNX", 1025},  // beyond them
      {2048, 8192, "", 2049},
  };
  // A gain above zero and below the channel count limits the result: 8192 channels with gain 4096
  // give 4096, plus the unused element 0, so 4097. Gain 0, or a gain above the count as in 2048
  // with 8192, leaves all channels. An analyser type with LYNX in its first nine bytes switches
  // the limit off; in "ABCDEFLYNX" those bytes end at "LYN", so the gain of 1024 applies.
  for (const auto& c : cases) {
    TScriptedCAMBackend backend;
    TBrisoltForm form(backend);
    // The fixture's back end only serves Source as a place to build the data, which is then copied
    // to a new pair. Without this clearing, an analyser type from an earlier row would carry over
    // into rows that have none.
    Backend.Params.clear();
    Source(c.Channels, c.Gain, c.Type);
    backend.Params = Backend.Params;
    backend.Counts = Backend.Counts;
    ASSERT_TRUE(form.OpenFileDataSource("x.cnf"));
    // Starts with foreign values to show that the call replaces the old content instead of
    // appending to it.
    TBrisoltForm::TSpectrum s{9, 9};
    ASSERT_TRUE(form.GetSpectrum(s)) << form.LastError;
    ASSERT_EQ(s.size(), c.Elements) << c.Type;
    EXPECT_EQ(s[0], 0u);
    EXPECT_EQ(s[1], 3u);
    EXPECT_EQ(s.back(), static_cast<std::uint32_t>(c.Elements - 1) * 3);
    EXPECT_EQ(form.LastError, "");
  }
}

TEST_F(BrisoltFormTest, BlocksOfFourThousand) {
  const struct {
    std::int32_t Channels;
    std::vector<std::string> Requests;
  } cases[] = {
      {0, {"GetSpectrum 1 0 int"}},
      {4000, {"GetSpectrum 1 4000 int"}},
      {4001, {"GetSpectrum 1 4000 int", "GetSpectrum 4001 1 int"}},
      {8192, {"GetSpectrum 1 4000 int", "GetSpectrum 4001 4000 int", "GetSpectrum 8001 192 int"}},
  };
  // Requests hold at most 4000 channels and count from 1: 8192 splits into 4000 from 1, 4000 from
  // 4001 and 192 from 8001. Even a source with no channels gets one request, with count 0, and
  // yields just element 0.
  for (const auto& c : cases) {
    Backend.Calls.clear();
    Backend.Params.clear();
    Source(c.Channels, 0);
    ASSERT_TRUE(Form.OpenFileDataSource("x.cnf"));
    TBrisoltForm::TSpectrum s;
    ASSERT_TRUE(Form.GetSpectrum(s));
    EXPECT_EQ(Requests(), c.Requests) << c.Channels;
    ASSERT_EQ(s.size(), static_cast<std::size_t>(c.Channels) + 1);
    for (std::size_t k = 1; k < s.size(); ++k) ASSERT_EQ(s[k], 3 * k) << k;
  }
}

TEST_F(BrisoltFormTest, FailedSecondBlockKeepsTheFirst) {
  Source(8192, 0);
  // Requests are numbered from 1, so the block from channel 4001 fails with status -1 and code 6.
  Backend.FailingSpectrumRequests = {2};
  Backend.SpectrumFailure = {-1, 6};
  ASSERT_TRUE(Form.OpenFileDataSource("x.cnf"));
  TBrisoltForm::TSpectrum s;
  EXPECT_FALSE(Form.GetSpectrum(s));
  EXPECT_EQ(Requests().size(), 2u);
  // The array already has its full size when the block fails: channel 4000 holds 3 * 4000 = 12000
  // and everything from 4001 on stays zero. Two logged requests show that the third block is not
  // tried.
  ASSERT_EQ(s.size(), 8193u);
  EXPECT_EQ(s[4000], 12000u);
  EXPECT_EQ(s[4001], 0u);
  EXPECT_EQ(s[8192], 0u);
  EXPECT_EQ(Form.LastError,
            "Problem reading the CAM file Procedure SadGetSpectrum Error code (Hex) 00000006" +
                kCRLF + "The channels lie outside the spectrum or exceed 65536.");
}

TEST_F(BrisoltFormTest, ParameterFailuresOfTheSpectrum) {
  // No gain and no analyser type in the file: every channel.
  Backend.SetLong(CAM_L_CHANNELS, 4096);
  Backend.Counts.assign(4096, 1);
  // Only the channel count is set here, so the reads of gain and analyser type find no value; that
  // case is tolerated.
  ASSERT_TRUE(Form.OpenFileDataSource("x.cnf"));
  TBrisoltForm::TSpectrum s;
  EXPECT_TRUE(Form.GetSpectrum(s));
  EXPECT_EQ(s.size(), 4097u);
  EXPECT_EQ(Form.LastError, "");

  // Any other failure of those reads fails with the longer label.
  const struct {
    std::uint32_t Code;
    std::string Label;
  } cases[] = {
      {CAM_L_CHANNELS, "SadGetParam, Parameter CAM_L_CHANNELS"},
      {CAM_L_CNVGAIN, "SadGetParam, Parameter CAM_L_CNVGAIN"},
      {CAM_T_MCATYPE, "SadGetParam, Parameter CAM_T_MCATYPE"},
  };
  // Each round lets one parameter read fail with code 5, a size mismatch rather than a missing
  // value. Assigning the whole map removes the failure of the round before.
  for (const auto& c : cases) {
    Backend.Failures = {{c.Code, {-1, 5}}};
    Backend.Calls.clear();
    s = {7};
    EXPECT_FALSE(Form.GetSpectrum(s));
    EXPECT_EQ(Form.LastError,
              "Problem reading the CAM file Procedure " + c.Label + " Error code (Hex) 00000005" +
                  kCRLF + "The buffer size does not match the size of the parameter's value.");
    // The three parameter reads come before the first block, so a failure in any of them means
    // that no counts are requested.
    EXPECT_TRUE(Requests().empty());
  }
  // The sizes asked: 4, 4 and 10 bytes.
  Backend.Failures.clear();
  Backend.Calls.clear();
  EXPECT_TRUE(Form.GetSpectrum(s));
  EXPECT_TRUE(Called("GetParam 0x20000007 4"));
  EXPECT_TRUE(Called("GetParam 0x2000002A 4"));
  EXPECT_TRUE(Called("GetParam 0x20000083 10"));
}

TEST_F(BrisoltFormTest, CallsWithoutOpenSourceRaiseAndItGoesOn) {
  std::int32_t value = 0;
  // With nothing open the call itself raises, so there is no status to report; the text names the
  // routine and gives the code 0x20000007 in decimal.
  EXPECT_FALSE(Form.GetParam(CAM_L_CHANNELS, &value, 4));
  EXPECT_EQ(
      Form.LastError,
      "Problem reading the CAM file Routine SadGetParam, Parameter 536870919, unknown error.");
  EXPECT_FALSE(Form.SetParam(CAM_L_CHANNELS, &value, 4));
  EXPECT_EQ(
      Form.LastError,
      "Problem reading the CAM file Routine SadPutParam, Parameter 536870919, unknown error.");
  // The status query cannot run either.
  Form.ShowSADError("SadGetParam");
  EXPECT_EQ(Form.LastError,
            "Problem reading the CAM file Procedure SadGetParam Error code (Hex) 00000000" + kCRLF +
                "No data source is open.");
  TBrisoltForm::TSpectrum s;
  // The spectrum read takes another path than GetParam: it reports through the status text with
  // the parameter's name, and the code is zero because the status query fails too.
  EXPECT_FALSE(Form.GetSpectrum(s));
  EXPECT_EQ(Form.LastError,
            "Problem reading the CAM file Procedure SadGetParam, Parameter CAM_L_CHANNELS Error "
            "code (Hex) "
            "00000000" +
                kCRLF + "No data source is open.");

  Source(10, 0);
  ASSERT_TRUE(Form.OpenFileDataSource("x.cnf"));
  EXPECT_TRUE(Form.CloseFileDataSource());
  EXPECT_EQ(Form.LastError, "");
  // The second close finds nothing open. It returns false with a text of its own, and the form can
  // still open a file afterwards.
  EXPECT_FALSE(Form.CloseFileDataSource());
  EXPECT_EQ(Form.LastError, "Error closing data source Unknown error");
  // Still serving.
  ASSERT_TRUE(Form.OpenFileDataSource("x.cnf"));
  EXPECT_TRUE(Form.GetParam(CAM_L_CHANNELS, &value, 4));
  EXPECT_EQ(value, 10);
  EXPECT_EQ(Form.LastError, "");
}

TEST_F(BrisoltFormTest, SecondOpenClosesTheFirst) {
  Source(10, 0);
  ASSERT_TRUE(Form.OpenFileDataSource("a.cnf"));
  Backend.Calls.clear();
  ASSERT_TRUE(Form.OpenFileDataSource("b.cnf"));
  // The whole log is compared, so the order counts: the first source's descriptor and binding are
  // given up before the library is bound again for the second.
  const std::vector<std::string> expected = {"DeleteDescriptor", "Release",
                                             "Bind " + ExeFolder() + "dll/import.dll sad.dll",
                                             "CreateDescriptor", "Open b.cnf"};
  EXPECT_EQ(Backend.Calls, expected);
  EXPECT_EQ(Form.hDSC, 41u);
}

TEST_F(BrisoltFormTest, ParametersPassThroughWithTheirSizes) {
  Source(10, 0);
  ASSERT_TRUE(Form.OpenFileDataSource("x.cnf"));
  const char text[] = "abc";
  // The length is the caller's: 3 leaves out the terminating zero of the four-byte array, and
  // LastPut shows that exactly those bytes arrive.
  EXPECT_TRUE(Form.SetParam(0x20000001, text, 3));
  EXPECT_TRUE(Called("PutParam 0x20000001 3"));
  EXPECT_EQ(Backend.LastPut, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  Backend.PutStatus = -1;
  Backend.Failures = {};
  EXPECT_FALSE(Form.SetParam(0x20000001, text, 3));
  // Only the start of the text is compared, because the test scripts no particular error code for
  // the failed write.
  EXPECT_EQ(Form.LastError.rfind(
                "Problem reading the CAM file Procedure SadPutParam Error code (Hex) ", 0),
            0u);
  std::int16_t shortValue = 0;
  // Nothing was stored under this code, so the read ends with code 4. This is the missing-value
  // status that GetSpectrum accepts for gain and analyser type, but a direct GetParam reports it
  // as a failure.
  EXPECT_FALSE(Form.GetParam(0x20000099, &shortValue, 2));
  EXPECT_EQ(Form.LastError,
            "Problem reading the CAM file Procedure SadGetParam Error code (Hex) 00000004" + kCRLF +
                "The CAM file holds no value for this parameter code.");
}

}  // namespace
