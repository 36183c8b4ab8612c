/*
 * Writes short two-column texts to a temporary file, has ReadASCIIFile read them, and checks the
 * error flag, the channels and the last message. The message object is global: the fixture creates
 * it before each test and removes it afterwards. A test must therefore fetch the text after the
 * read it judges and before the next one.
 */
#include "formats/spectra/TextSpectra.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/MessageDlgX.h"
#include "tests/common/TestEnvironment.h"

using zorvik::test::TTestFolder;

namespace {

class TwoColumnText : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    // Needs the object made by the line before. With display off, no test waits for a user, and
    // the text is still there for GetLastMessage.
    MessageDlgX->ShowMessage = false;
  }
  void TearDown() override { MessageDlgXFinalization(); }

  // Each call overwrites the same spectrum.txt. Error goes to the reader as it came, so tests that
  // check it start it at the opposite of what they expect.
  TSpectrum Read(const std::string& Content, bool& Error) {
    const std::string name = Folder.Dir() + "spectrum.txt";
    // The unnamed stream is closed at the end of this statement, so the content is on disk before
    // the reader opens the file. Binary mode keeps CR LF and LF as the test wrote them.
    std::ofstream(name, std::ios::binary) << Content;
    TSpectrum spectrum(name);
    ReadASCIIFile(spectrum, Error);
    return spectrum;
  }

  TTestFolder Folder{"ascii"};
};

TEST_F(TwoColumnText, HeaderLinesAndSparseChannels) {
  std::string body = "Run 12\r\nchannel counts\r\n";
  for (int c = 100; c <= 199; ++c) body += std::to_string(c) + " " + std::to_string(c * 2) + "\r\n";
  // The pair after the closing text must not be read: the highest channel stays 199 and does not
  // become 300.
  body += "end of data\r\n300 5\r\n";
  bool error = true;
  const TSpectrum s = Read(body, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 199);
  EXPECT_EQ(s.Get_Data(99), 0);
  EXPECT_EQ(s.Get_Data(150), 300);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(TwoColumnText, NoUsefulDataIsRefusedWithItsWarning) {
  bool error = false;
  const TSpectrum s = Read("no numbers here\nat all\n", error);
  EXPECT_TRUE(error);
  EXPECT_EQ(s.HighChannel(), 0);
  // The whole text is compared, with path and line break, so a new wording in the reader has to be
  // repeated here.
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "No useful spectrum data File " + Folder.Dir() +
                "spectrum.txt does not contain useful spectrum data.\r\n"
                "The number of succefully read channels is 0.");
}

TEST_F(TwoColumnText, AMissingFileIsAnError) {
  // Does not use Read, which would create the file.
  TSpectrum s(Folder.Dir() + "missing.txt");
  bool error = false;
  ReadASCIIFile(s, error);
  EXPECT_TRUE(error);
  EXPECT_NE(MessageDlgX->GetLastMessage().find("Unable to read file"), std::string::npos);
}

// What the column reader passes over silently is reported: a repeated
// channel, a count that is no finite number, a file of another format.
TEST_F(TwoColumnText, RepeatedChannelKeepsTheLaterValueWithOneWarning) {
  bool error = true;
  const TSpectrum s = Read("0 1\n1 10\n2 20\n1 11\n3 30\n2 22\n", error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 5);
  EXPECT_EQ(s.Get_Data(1), 11);
  EXPECT_EQ(s.Get_Data(2), 22);
  const std::string message = MessageDlgX->GetLastMessage();
  EXPECT_NE(message.find("Channel 1 occurs more than once"), std::string::npos) << message;
  // The replaced values are 10 in channel 1 and 20 in channel 2, together 30 counts.
  EXPECT_NE(message.find("2 earlier values with 30 counts"), std::string::npos) << message;
}

TEST_F(TwoColumnText, AnImpossibleCountRefusesTheFileNamingItsLine) {
  for (const char* count : {"nan", "NaN", "inf", "-Infinity", "1e999"}) {
    SCOPED_TRACE(count);
    bool error = false;
    Read("header\n0 5\n1 6\n2 " + std::string(count) + "\n3 8\n", error);
    EXPECT_TRUE(error);
    const std::string message = MessageDlgX->GetLastMessage();
    EXPECT_NE(message.find("line 4: count " + std::string(count)), std::string::npos) << message;
    EXPECT_NE(message.find("no finite number"), std::string::npos) << message;
  }
  // Counts that are numbers but no measured counts: negative, above 2^53.
  for (const char* count : {"-5", "1e16", "-0.5"}) {
    SCOPED_TRACE(count);
    bool error = false;
    Read("header\n0 5\n1 " + std::string(count) + "\n2 8\n", error);
    EXPECT_TRUE(error);
    const std::string message = MessageDlgX->GetLastMessage();
    EXPECT_NE(message.find("line 3: count"), std::string::npos) << message;
  }
  // 2^53 itself and 3e9 are counts.
  bool whole = true;
  // 2^53 = 9007199254740992 is the limit up to which a double holds every whole number, so it is
  // still accepted while 1e16 is not.
  const TSpectrum big = Read("0 9007199254740992\n1 3e9\n", whole);
  EXPECT_FALSE(whole);
  EXPECT_EQ(big.Get_Data(1), 3e9);
  // Text after the data ends them without a word, as before.
  bool error = true;
  Read("0 5\n1 6\nend of data\n", error);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(TwoColumnText, AFileOfAnotherFormatIsNamed) {
  bool error = true;
  const TSpectrum s =
      Read("$SPEC_ID:\r\nsample\r\n$MEAS_TIM:\r\n100 120\r\n$DATA:\r\n0 3\r\n5\r\n6\r\n7\r\n8\r\n",
           error);
  // Only "100 120" and "0 3" look like pairs among the ten lines. The first is taken as channel
  // 100 with 120 counts, so the file is read with a warning and not refused.
  EXPECT_FALSE(error);
  EXPECT_EQ(s.Get_Data(100), 120);
  const std::string message = MessageDlgX->GetLastMessage();
  EXPECT_NE(message.find("may be of another format"), std::string::npos) << message;
  EXPECT_NE(message.find("Only 2 of the 10 lines"), std::string::npos) << message;
}

}  // namespace
