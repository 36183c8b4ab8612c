// The destination list of the user's guide, the viewer's argument vectors
// and the boxes of a failed start.

#include "gui/main/Help.h"

#include <gtest/gtest.h>

#include <QString>
#include <fstream>

#include "formats/spectra/Rebin.h"
#include "tests/gui/GuiTestEnvironment.h"

namespace {

using namespace zorvik::gui;
using Args = std::vector<std::string>;

// These tests write a destination list or a viewer command first, then call the help functions and
// look at what came of it. Starts holds the argument vectors of viewer starts, Presenter the boxes
// shown. Both come from the base fixture, as do StartError, the result a start is to give, and
// Manual, the folder of the guide.
class HelpTest : public zorvik::test::GuiTest {
 protected:
  // The stream is a temporary, so the file is closed when the statement ends and a lookup right
  // after it finds the whole text. Binary mode keeps \r\n and byte order marks as they are given.
  void WriteList(const std::string& Text) {
    std::ofstream(DestinationsFileName(), std::ios::binary) << Text;
  }
  void SetViewer(const std::string& Command) { StoreUserString("PDF Viewer", Command); }
  // An argument whose placeholder has no value drops out as a whole: page -1 and an empty
  // destination leave just evince and the file.
  static constexpr const char* kEvince = "evince --page-index={page} --named-dest={dest} {file}";
};

TEST_F(HelpTest, RecordsOfOneWindowAreNumberedInFileOrderAndTrimmed) {
  // A record is three lines: a free remark, the window and the destination. The third record here
  // belongs to FitForm again and ends without a line break, so it is number 2 of that window
  // although it stands third in the file.
  WriteList(
      "# fit settings\r\nFitForm\r\nfit-settings\r\n"
      "\nPreferencesForm\n  fit dest  \n"
      "second fit page\n  FitForm \nfit regions");
  THelpDestinations list;
  EXPECT_EQ(list.GetHelpDestination(DestinationsFileName(), "FitForm", 1), "fit-settings");
  EXPECT_EQ(list.GetHelpDestination(DestinationsFileName(), "FitForm", 2), "fit regions");
  EXPECT_EQ(list.GetHelpDestination(DestinationsFileName(), "PreferencesForm", 1), "fit dest");
  // Numbers count from 1. A number past the last record and a window without records both give an
  // empty string.
  EXPECT_EQ(list.GetHelpDestination(DestinationsFileName(), "FitForm", 3), "");
  EXPECT_EQ(list.GetHelpDestination(DestinationsFileName(), "AboutBox", 1), "");
}

TEST_F(HelpTest, AMissingListGivesNothingAndIsReadWhenItAppears) {
  THelpDestinations list;
  EXPECT_EQ(list.GetHelpDestination(DestinationsFileName(), "FitForm", 1), "");
  // The failed read must leave the list empty. The next lookup then tries the file again and finds
  // the record written below.
  EXPECT_TRUE(list.Empty());
  WriteList("\nFitForm\nfit\n");
  EXPECT_EQ(list.GetHelpDestination(DestinationsFileName(), "FitForm", 1), "fit");
  // An empty file still gives one (empty) record.
  WriteList("");
  EXPECT_TRUE(list.ReadHelpDestinationsFile(DestinationsFileName()));
  EXPECT_FALSE(list.Empty());
}

TEST_F(HelpTest, AUtf16ListWithByteOrderMarkReadsLikeTheUtf8List) {
  // Two records, the first with letters outside ASCII in its remark and its destination, the
  // second with an empty remark.
  const std::string text = "Größe\nTargetForm\nZiel – Schicht\n\nFitForm\nfit\n";
  WriteList("\xEF\xBB\xBF" + text);
  THelpDestinations utf8;
  const std::string a = utf8.GetHelpDestination(DestinationsFileName(), "TargetForm", 1);
  EXPECT_EQ(a, "Ziel – Schicht");
  // The same text as UTF-16 (little endian) with its mark.
  const QString q = QString::fromStdString(text);
  std::string utf16 = "\xFF\xFE";
  for (QChar c : q) {
    // The low byte goes first whatever the byte order of the machine: the dash U+2013 becomes 0x13
    // 0x20. ASCII letters give a zero as second byte, which std::string keeps.
    utf16 += static_cast<char>(c.unicode() & 0xFF);
    utf16 += static_cast<char>(c.unicode() >> 8);
  }
  WriteList(utf16);
  THelpDestinations wide;
  EXPECT_EQ(wide.GetHelpDestination(DestinationsFileName(), "TargetForm", 1), a);
  EXPECT_EQ(wide.GetHelpDestination(DestinationsFileName(), "FitForm", 1), "fit");
}

TEST_F(HelpTest, TheDefaultViewerGetsOnlyTheGuide) {
  OpenPDF(UsersGuideFileName(), -1, "");
  OpenPDF(UsersGuideFileName(), 12, "fit");  // xdg-open opens at the first page
  ASSERT_EQ(Starts.size(), 2u);
  EXPECT_EQ(Starts[0], (Args{"xdg-open", Manual.Dir() + "ZORVIK-Users-Guide.pdf"}));
  EXPECT_EQ(Starts[1], Starts[0]);
  EXPECT_TRUE(Presenter.Boxes().empty());
}

TEST_F(HelpTest, AViewerCommandIsFilledArgumentByArgument) {
  SetViewer(kEvince);
  const std::string guide = UsersGuideFileName();
  // Page 0 is a real page, whereas -1 stands for none. Blanks, brackets and semicolons stay inside
  // their one argument, so the text is not split again after it has been filled in.
  const struct {
    int page;
    std::string dest;
    Args args;
  } cases[] = {
      {12, "fit", {"evince", "--page-index=12", "--named-dest=fit", guide}},
      {-1, "", {"evince", guide}},
      {-1, "x)][evil", {"evince", "--named-dest=x)][evil", guide}},
      {0, "a b; rm -rf ~", {"evince", "--page-index=0", "--named-dest=a b; rm -rf ~", guide}},
      // A destination with control characters is dropped.
      {-1, "fit\n[DocClose]", {"evince", guide}},
  };
  for (const auto& c : cases) {
    // Starts keeps growing from call to call. Cleared here, its first entry belongs to the present
    // case.
    Starts.clear();
    EXPECT_TRUE(OpenPDF_GeneralEx(guide, c.page, c.dest)) << c.dest;
    ASSERT_EQ(Starts.size(), 1u);
    EXPECT_EQ(Starts[0], c.args) << c.dest;
  }
  // Quotes group a program path with blanks; without {file} the guide comes last.
  EXPECT_EQ(ViewerArguments("\"/opt/My Viewer/view\" -fullscreen", "/g.pdf", 3, ""),
            (Args{"/opt/My Viewer/view", "-fullscreen", "/g.pdf"}));
}

TEST_F(HelpTest, AFailedStartShowsBothBoxesInOrder) {
  // The start is made to fail with code 2, which the first box repeats together with the system's
  // text for it.
  StartError = 2;
  const std::string guide = UsersGuideFileName();
  OpenPDF(guide, -1, "");
  ASSERT_EQ(Presenter.Boxes().size(), 2u);
  EXPECT_EQ(Presenter.Boxes()[0].Title, "Problem opening PDF viewer");
  EXPECT_EQ(Presenter.Boxes()[0].Text, "Unable to open PDF viewer for file \"" + guide +
                                           "\".\r\nError code: 2.\r\nNo such file or directory.");
  EXPECT_EQ(Presenter.Boxes()[1].Title, "Unable to open PDF file");
  EXPECT_EQ(Presenter.Boxes()[1].Text, "Unable to open the file \"" + guide + "\".");
  Presenter.Clear();
  // Called directly, this function reports the failed start in one box and returns false. The
  // second box above is therefore added by OpenPDF.
  EXPECT_FALSE(OpenPDF_GeneralEx(guide, -1, ""));
  EXPECT_EQ(Presenter.Boxes().size(), 1u);
}

TEST_F(HelpTest, TheProcessRunnerReportsAMissingViewer) {
  // Without the recording starter a real process start is tried. The program does not exist, so
  // the system itself supplies code 2.
  SetViewerStarter(nullptr);
  SetViewer(Manual.Dir() + "no-such-viewer {file}");
  EXPECT_FALSE(OpenPDF_GeneralEx(UsersGuideFileName(), -1, ""));
  ASSERT_EQ(Presenter.Boxes().size(), 1u);
  EXPECT_NE(Presenter.Boxes()[0].Text.find("Error code: 2."), std::string::npos);
}

TEST_F(HelpTest, HelpButtonsOpenTheGuideAtTheirDestination) {
  // PreferencesForm owns the first and the third record. They are its numbers 1 and 2, as the
  // record of RebinForm between them is not counted.
  WriteList("\nPreferencesForm\nprefs\n\nRebinForm\nrebin\n\nPreferencesForm\nprefs-dirs\n");
  SetViewer(kEvince);
  ShowHelp("PreferencesForm", 1);
  ShowHelp("PreferencesForm", 2);
  TRebinForm rebin;
  rebin.HelpButtonClick();
  ASSERT_EQ(Starts.size(), 3u);
  const std::string guide = UsersGuideFileName();
  EXPECT_EQ(Starts[0], (Args{"evince", "--named-dest=prefs", guide}));
  EXPECT_EQ(Starts[1], (Args{"evince", "--named-dest=prefs-dirs", guide}));
  EXPECT_EQ(Starts[2], (Args{"evince", "--named-dest=rebin", guide}));
  // Without the windowing layer the data-file dialogs' Help does nothing.
  HelpFinalization();
  rebin.HelpButtonClick();
  // The count staying at 3 shows that the click started no viewer.
  EXPECT_EQ(Starts.size(), 3u);
}

}  // namespace
