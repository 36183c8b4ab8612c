#include "formats/TextSpectra.h"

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
    MessageDlgX->ShowMessage = false;
  }
  void TearDown() override { MessageDlgXFinalization(); }

  TSpectrum Read(const std::string& Content, bool& Error) {
    const std::string name = Folder.Dir() + "spectrum.txt";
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
  body += "end of data\r\n300 5\r\n";
  bool error = true;
  const TSpectrum s = Read(body, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 199);
  EXPECT_EQ(s.Get_Data(99), 0);
  EXPECT_EQ(s.Get_Data(150), 300);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(TwoColumnText, NoUsefulDataIsAWarningNotAnError) {
  bool error = true;
  const TSpectrum s = Read("no numbers here\nat all\n", error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.HighChannel(), 0);
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "No useful spectrum data File " + Folder.Dir() +
                "spectrum.txt does not contain useful spectrum data.\r\n"
                "The number of succefully read channels is 0.");
}

TEST_F(TwoColumnText, AMissingFileIsAnError) {
  TSpectrum s(Folder.Dir() + "missing.txt");
  bool error = false;
  ReadASCIIFile(s, error);
  EXPECT_TRUE(error);
  EXPECT_NE(MessageDlgX->GetLastMessage().find("Unable to read file"), std::string::npos);
}

}  // namespace
