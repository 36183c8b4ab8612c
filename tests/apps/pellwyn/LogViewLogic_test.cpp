// The log viewer's decisions without a window: which file is a log, which
// log belongs to a data file, the caption and box texts, the marks of what
// a chart shows and the columns a choice names.
#include "apps/pellwyn/LogViewLogic.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/common/TestEnvironment.h"

namespace zorvik::test {
namespace {

using namespace zorvik::pellwyn;

TEST(PellwynFiles, ExtensionInAnyCase) {
  struct Case {
    const char* name;
    const char* ext;
    bool has;
  } cases[] = {
      {"/d/run.log", "log", true},   {"/d/run.LOG", "log", true},
      {"/d/run.LoG", "LOG", true},   {"run.log", "log", true},
      {"/d/run.xzvk", "log", false}, {"/d/run.logs", "log", false},
      {"/d/run.lo", "log", false},   {"/d/log", "log", false},
      {"/d.log/run", "log", false},  {"/d/run.log.xzvk", "log", false},
      {"/d/run.xzvk", "xzvk", true}, {"", "log", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileHasExtension(c.name, c.ext), c.has) << c.name << " " << c.ext;
}

TEST(PellwynFiles, LogOfAFile) {
  TTestFolder folder{"pellwyn-logic"};
  // A log is its own log; a data file's log lies beside it.
  EXPECT_EQ(LogFileName(folder.Dir() + "run.LOG"), folder.Dir() + "run.LOG");
  EXPECT_EQ(LogFileName(folder.Dir() + "AuOnSi.xzvk"), folder.Dir() + "Zorvik.log");
  // A file system that tells case apart: the log named in another case.
  std::ofstream(folder.Dir() + "ZORVIK.LOG") << "ZORVIK 7.03\r\n";
  EXPECT_EQ(LogFileName(folder.Dir() + "AuOnSi.xzvk"), folder.Dir() + "ZORVIK.LOG");
  std::ofstream(folder.Dir() + "Zorvik.log") << "ZORVIK 7.03\r\n";
  EXPECT_EQ(LogFileName(folder.Dir() + "AuOnSi.xzvk"), folder.Dir() + "Zorvik.log");
}

TEST(PellwynFiles, DocumentOfTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string document;
  } cases[] = {
      {{"pellwyn"}, ""},
      {{"pellwyn", "/d/run.log"}, "/d/run.log"},
      // Whatever it begins with; only the first counts.
      {{"pellwyn", "-x", "/d/run.log"}, "-x"},
      {{"pellwyn", "/d/a.xzvk", "/d/b.xzvk"}, "/d/a.xzvk"},
      // The switches of a start for automation name no file.
      {{"pellwyn", "-Automation"}, ""},
      {{"pellwyn", "/EMBEDDING", "/d/run.log"}, "/d/run.log"},
      {{"pellwyn", "-automation", "-Embedding"}, ""},
      {{"pellwyn", "Automation"}, "Automation"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentArgument(c.args), c.document) << c.args.size();
}

TEST(PellwynTexts, CaptionAndBoxes) {
  EXPECT_EQ(CaptionText(""), "Pellwyn");
  EXPECT_EQ(CaptionText("/data/AuOnSi.xzvk"), "Pellwyn - /data/AuOnSi.xzvk");
  EXPECT_EQ(OpenProblemText("/d/x.xzvk"),
            "A problem occured while opening file /d/x.xzvk.\r\nThe file could not be opened.");
  EXPECT_EQ(UseProblemText("/d/x.xzvk", "Pellwyn does not support dual scattering."),
            "A problem occured using file /d/x.xzvk.\r\nPellwyn does not support dual scattering.");
  EXPECT_EQ(CalculationProblemText("/d/x.xzvk"),
            "A problem occured calculating data from file /d/x.xzvk.");
}

TSimData Columns(const std::vector<std::string>& Titles) {
  TSimData d;
  for (const std::string& t : Titles) d.SetTitle(d.CreateColumn(), t);
  return d;
}

TEST(PellwynSelection, MarksByContainedTitle) {
  const TSimData d = Columns({"Au : Detected energy [keV]", "Au : Detected energy [keV] x2",
                              "Si : Detected energy [keV]", "Au : Energy after foil [keV]"});
  struct Case {
    std::vector<std::string> series;
    std::vector<bool> marks;
  } cases[] = {
      {{}, {false, false, false, false}},
      // The first column that contains the title, in column order.
      {{"Au : Detected energy [keV]"}, {true, false, false, false}},
      {{"Detected energy"}, {true, false, false, false}},
      {{"Si : Detected energy [keV]", "Energy after foil"}, {false, false, true, true}},
      {{"x2"}, {false, true, false, false}},
      {{"C : Detected energy [keV]"}, {false, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkSelected(d, c.series), c.marks);
}

TEST(PellwynSelection, ChosenColumnsByExactTitleInTheirOrder) {
  const TSimData d = Columns({"Au : a", "Au : b", "Si : a", "Au : a"});
  EXPECT_EQ(ChosenColumns(d, {"Si : a", "Au : a"}), (std::vector<int>{2, 0}));
  // Titles that name no column are left out; no partial matches.
  EXPECT_EQ(ChosenColumns(d, {"Au", "Au : c", "Au : b"}), (std::vector<int>{1}));
  EXPECT_TRUE(ChosenColumns(d, {}).empty());
}

}  // namespace
}  // namespace zorvik::test
