/*
 * Checks the AVA reader on whole files and its text and XML helpers on their own. The AvaFile
 * tests pass the fixture's members to ReadAVAFile as output arguments, then compare them with the
 * file's values or with what they held before the call. A recording presenter stands in for
 * message boxes during each test, so silence can be checked as well as results. The AvaText and
 * AvaDocument tests call the helpers directly, without the fixture.
 */
#include "formats/spectra/AVAFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "formats/idf/IDFAccess.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::platform::RecordingMessagePresenter;
using zorvik::test::TDoc;
using zorvik::test::TTestFolder;

namespace {

std::string AVAFixture(const std::string& Name) {
  return std::string(ZORVIK_FIXTURES_DIR) + "/ava/" + Name;
}

// EXPECT_TRUE does not leave the function, so an impossible date marks the running test as failed
// but still returns a value.
TDateTime DateTime(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  TDateTime value = 0;
  EXPECT_TRUE(TryEncodeDateTime(Year, Month, Day, Hour, Minute, Second, 0, value));
  return value;
}

// Binary mode keeps line ends as they are, so two documents can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string FileText(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class AvaFile : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
  }
  void TearDown() override {
    // Boxes is a member of the fixture, so the installed pointer is withdrawn while it still
    // points to a living object.
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }

  // Error belongs to the caller: tests preset it to the opposite of what they expect, so a flag
  // the reader never sets shows up as a failure.
  TSpectrum Read(const std::string& FileName, bool& Error) {
    TSpectrum spectrum(FileName);
    ReadAVAFile(spectrum, RealTime, LiveTime, PulseRiseTime, PUROn, Error);
    return spectrum;
  }
  std::string Write(const std::string& Content) {
    const std::string name = Folder.Dir() + "spectrum.ava";
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the name is returned. A second call in the same test overwrites the first file.
    std::ofstream(name, std::ios::binary) << Content;
    return name;
  }

  // None of these equals a value that a successful read is expected to give, so an output left
  // untouched can be told from one that was set.
  double RealTime = 7, LiveTime = 6, PulseRiseTime = 5e-6;
  bool PUROn = false;
  RecordingMessagePresenter Boxes;
  TTestFolder Folder{"ava"};
};

TEST_F(AvaFile, CountsTimesAndShapingInTheRootsNamespace) {
  bool error = true;
  const TSpectrum s = Read(AVAFixture("spectrum.ava"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.GetVarArray(), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(RealTime, 60);
  EXPECT_EQ(LiveTime, 58.5);
  EXPECT_NEAR(s.StartAcquisition, DateTime(2011, 3, 15, 9, 23, 45), 1e-9);
  // The end is the start plus the real time of 60 s; the live time of 58.5 s plays no part. The
  // tolerance of 1e-9 days is about 0.09 ms.
  EXPECT_NEAR(s.EndAcquisition, DateTime(2011, 3, 15, 9, 24, 45), 1e-9);
  // (0.8 + 0.4 / 2) x 0.8 µs; the parameter and spectrum of the other
  // namespace and the later duplicate of the rise time are not read.
  EXPECT_NEAR(PulseRiseTime, 8e-7, 1e-20);
  EXPECT_TRUE(PUROn);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(AvaFile, MissingValuesAreZero) {
  // Parameter names with the micro sign instead of the Greek mu are other names.
  bool error = true;
  const TSpectrum s = Read(AVAFixture("micro_sign.ava"), error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.GetVarArray(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(RealTime, 0);
  EXPECT_EQ(LiveTime, 0);
  EXPECT_EQ(PulseRiseTime, 0);
  EXPECT_TRUE(PUROn);
  EXPECT_NEAR(s.StartAcquisition, DateTime(2011, 3, 5, 10, 23, 45), 1e-9);
  EXPECT_DOUBLE_EQ(s.EndAcquisition, s.StartAcquisition);

  // No spectrum element: an empty spectrum.
  const TSpectrum t =
      Read(Write("<mcadata><parameter name=\"Gain\" value=\"1\"/></mcadata>"), error);
  EXPECT_FALSE(error);
  // An empty spectrum still has channel 0, which can be read and holds 0.
  EXPECT_EQ(t.HighChannel(), 0);
  EXPECT_EQ(t.Get_Data(0), 0);
  EXPECT_EQ(t.StartAcquisition, 0);
}

TEST_F(AvaFile, LongSpectraStopAtTheLastChannelWithoutWarning) {
  std::string counts;
  // Every third number is followed by a comma, a line break and a tab, the others by a semicolon,
  // so a run of separators has to count as one or the channels would shift.
  for (int c = 0; c < 10000; ++c) counts += std::to_string(c % 97) + (c % 3 ? ";" : ",\r\n\t");
  bool error = true;
  const TSpectrum s = Read(
      Write("<mcadata xmlns=\"urn:x\"><spectrum>" + counts + ";;, </spectrum></mcadata>"), error);
  EXPECT_FALSE(error);
  // Channels 0 to 8192 take the first 8193 numbers; the other 1807 are dropped. Channel 8192
  // therefore holds 8192 % 97 = 44.
  EXPECT_EQ(s.HighChannel(), 8192);
  EXPECT_EQ(s.Get_Data(8192), 8192 % 97);
  EXPECT_EQ(s.Get_Data(4000), 4000 % 97);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(AvaFile, WhatIsNoAVAFileIsAnErrorWithoutMessageOrOutput) {
  const std::vector<std::string> files = {AVAFixture("other_root.ava"), AVAFixture("malformed.ava"),
                                          Folder.Dir() + "missing.ava", Folder.Dir(), Write("")};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    bool error = false;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    Read(file, error);
    // Both captures end before the expectations run, otherwise the test's own failure output would
    // be swallowed.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(error);
    EXPECT_EQ(out + err, "");
    EXPECT_TRUE(Boxes.Boxes().empty());
    EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
    // The setup's values stay as they were.
    EXPECT_EQ(RealTime, 7);
    EXPECT_EQ(LiveTime, 6);
    EXPECT_EQ(PulseRiseTime, 5e-6);
    EXPECT_FALSE(PUROn);
  }
}

// libxml2 keeps state for the whole process, so a reader that cleaned it up could damage a
// document someone else holds open. Good and malformed files alternate to cover both ways out of
// the reader.
TEST_F(AvaFile, ADocumentOpenBesideStaysIntact) {
  TDoc doc = TDoc::FromFile(zorvik::test::TemplateFile());
  ASSERT_TRUE(doc);
  std::string before;
  IDFGetMemoryFromDoc(doc.get(), before);
  for (int k = 0; k < 3; ++k) {
    bool error = true;
    Read(AVAFixture("spectrum.ava"), error);
    EXPECT_FALSE(error);
    Read(AVAFixture("malformed.ava"), error);
    EXPECT_TRUE(error);
  }
  const std::string saved = Folder.Dir() + "saved.xzvk";
  ASSERT_TRUE(IDFSaveDocToFile(doc.get(), saved));
  EXPECT_EQ(FileText(saved), before);
  TDoc back = TDoc::FromFile(saved);
  EXPECT_TRUE(back);
}

// The offset is subtracted to get UTC: 00:30 at GMT+0100 on 1 January 2014 becomes 23:30 on 31
// December 2013. Text that does not fit the pattern, or names an impossible day, gives 0.
TEST(AvaText, StartTimes) {
  struct Case {
    const char* Text;
    TDateTime Expected;
  };
  const std::vector<Case> cases = {
      {"Tue Mar 15 10:23:45 GMT+0100 2011", DateTime(2011, 3, 15, 9, 23, 45)},
      {"Tue Mar 15 10:23:45 GMT-0500 2011", DateTime(2011, 3, 15, 15, 23, 45)},
      {"Sat Mar 5 10:23:45 GMT+0000 2011", DateTime(2011, 3, 5, 10, 23, 45)},
      {"  Sat  Mar 05   10:23:45 GMT+0530 2011 ", DateTime(2011, 3, 5, 4, 53, 45)},
      {"Wed Jan 01 00:30:00 GMT+0100 2014", DateTime(2013, 12, 31, 23, 30, 0)},
      {"Fri Dec 31 23:30:00 GMT-0100 1999", DateTime(2000, 1, 1, 0, 30, 0)},
      {"Mon Feb 29 12:00:00 GMT+0000 2016", DateTime(2016, 2, 29, 12, 0, 0)},
      {"Tue Feb 29 12:00:00 GMT+0000 2011", 0},
      {"Tue Mrz 15 10:23:45 GMT+0100 2011", 0},
      {"Tue mar 15 10:23:45 GMT+0100 2011", 0},
      {"Tue Mar 15 10:23:45 CET 2011", 0},
      {"Tue Mar 15 10:23:45 GMT+01 2011", 0},
      {"Tue Mar 15 10:23 GMT+0100 2011", 0},
      {"Tue Mar 15 10:23:45 2011", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_NEAR(AVAStrToDateTime(c.Text), c.Expected, 1e-9);
  }
}

TEST(AvaText, NumbersAndNumberLists) {
  EXPECT_EQ(AVAStrToFloat(" 2.5 ", 1), 2.5);
  // The second argument is returned when the text is no number; a decimal comma makes it none.
  EXPECT_EQ(AVAStrToFloat("2,5", 1), 1);
  EXPECT_EQ(AVAStrToFloat("", -1), -1);
  // The unreadable "x" becomes 0 rather than being skipped, so the numbers after it keep their
  // positions.
  EXPECT_EQ(AVAStrToFloatArray(" 1;2,,3\t4\r\n5 x 1e2;"),
            (std::vector<double>{1, 2, 3, 4, 5, 0, 100}));
  EXPECT_TRUE(AVAStrToFloatArray(" ;,\n").empty());
}

TEST(AvaDocument, ChildrenOfTheRootsNamespaceOnly) {
  const std::string text =
      "<a:mcadata xmlns:a=\"urn:a\" xmlns:b=\"urn:b\">"
      "<b:parameter name=\"Gain\" value=\"3\"/><parameter name=\"Gain\" value=\"4\"/>"
      "<a:parameter name=\"Gain\" value=\"x\"/><a:parameter name=\"Gain\" value=\"5\"/>"
      "<a:spectrum>1</a:spectrum></a:mcadata>";
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  ASSERT_TRUE(AVACheckDoc(doc));
  EXPECT_EQ(AVANamespaceURI(xmlDocGetRootElement(doc)), "urn:a");
  EXPECT_NE(AVASpectrumPtr(doc), nullptr);
  // The first matching parameter decides, even when its value is no number.
  EXPECT_EQ(AVAGetParameter(doc, "Gain", -1), -1);
  // Names are case-sensitive. The different default shows that this result comes from a missing
  // name.
  EXPECT_EQ(AVAGetParameter(doc, "gain", -2), -2);
  AVAReleaseDoc(doc);
  // The release takes the pointer by reference and clears it.
  EXPECT_EQ(doc, nullptr);
  EXPECT_FALSE(AVACheckDoc(nullptr));
}

}  // namespace
