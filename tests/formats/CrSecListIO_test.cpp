// Cross-section list files: the item layout, rebuilds of a folder tree in
// both modes, Stop and write failures, updates, look-ups and the progress
// texts.

#include "formats/CrSecListIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/R33IO.h"
#include "platform/StatusSink.h"
#include "tests/formats/CrSecTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using zorvik::test::TCrSecFolderTest;

// Takes the place of the window for ignored files. ShowModal returns at once, so a test never
// waits for a user, and Names keeps what the list box held at the last showing.
class TRecordingIgnoredForm : public TReactIgnoredForm {
 public:
  void ShowModal() override {
    ++Shown;
    Names = ListBox;
  }
  int Shown = 0;
  std::vector<std::string> Names;
};

class CrSecList : public TCrSecFolderTest {
 protected:
  // R33 files in nested folders, a folder name with an upper-case extension
  // and files that are unusable, damaged or of the other mode.
  void MakeTree() {
    // Together with the two copies below, these make eight R33 files, the number the progress form
    // has to count. Only damaged.r33 is to be reported; the unusable files and the one of the
    // other mode are passed over silently.
    for (const char* name : {"Al27pp_170.r33", "C12pg_PIGE.r33", "O16dp0_150.r33", "Si28_px.r33",
                             "Al27_yield.r33", "damaged.r33"})
      Copy(name, name);
    // The upper-case extension must match too, and the name is expected in the list with its case
    // unchanged.
    Copy("natSi_pp_165.r33", "sub/natSi_pp_165.R33");
    Copy("C12aa_165.r33", "sub/deeper/C12aa_165.r33");
    // Holds a plausible reaction line, but its extension keeps it out of the list and out of the
    // count of eight.
    Write("notes.txt", "Reaction: 27Al(p,p0)27Al\n");
  }
  // File names of the items of a list file, in order.
  std::vector<std::string> Listed(TSimulationMode SimulationMode) {
    std::vector<std::string> names;
    TFreeFormatReader F;
    // A list that is not there gives the same empty result as a list without items.
    if (!F.Open(Folder.Dir() + CrSecListFileName(SimulationMode))) return names;
    TCrSecData item(0, false);
    // An item that fails to read is left out, so a damaged list shows up as missing names in the
    // comparison.
    while (!F.Eof())
      if (ReadItemInCrSecList(F, item)) names.push_back(item.FileName);
    return names;
  }
  void Header(const std::string& FileName, TCrSecData& D) {
    // The name must be set first: ReadR33FileHeader receives no other hint of which file to open.
    // Its two result flags are dropped here, so call this only with fixtures known to be good.
    D.FileName = FileName;
    bool error = false, usable = false;
    ReadR33FileHeader(D, error, usable);
  }
};

TEST_F(CrSecList, ItemOfSevenLinesWithLongReals) {
  Copy("Al27pp_170.r33", "Al27pp_170.r33");
  TCrSecData d(0, false);
  Header("Al27pp_170.r33", d);
  std::ostringstream out;
  WriteItemInCrSecList(out, d);
  // The layout is fixed to the byte: CRLF line ends, and reals with 15 significant digits, each
  // after a leading blank. The fourth line holds the kind, the data type and the flag for all
  // isotopes, the fifth the charges, the sixth the masses, the last the energy range.
  EXPECT_EQ(out.str(),
            "Al27pp_170.r33\r\n"
            "27Al(p,p0)27Al   Theta: 170.0\r\n"
            "File: Al27pp_170.r33   Source: Zorvik test fixtures\r\n"
            "2 2 0\r\n"
            "13 1 1 13\r\n"
            " 2.69815384000000E+0001  1.00782500000000E+0000  1.00782500000000E+0000 "
            " 2.69815384000000E+0001  0.00000000000000E+0000\r\n"
            " 1.00000000000000E+0003  1.40000000000000E+0003\r\n");

  TFreeFormatReader F(out.str());
  // A fresh object, so that whatever matches d below can only have come from the text.
  TCrSecData back(0, false);
  ASSERT_TRUE(ReadItemInCrSecList(F, back));
  EXPECT_TRUE(F.Eof());
  EXPECT_EQ(back.FileName, d.FileName);
  EXPECT_EQ(back.Reaction, d.Reaction);
  EXPECT_EQ(back.Source, d.Source);
  EXPECT_TRUE(IdenticalCrSecData(back, d));
  EXPECT_EQ(back.DataTyp, 2);
  EXPECT_DOUBLE_EQ(back.EMin, 1000);
  EXPECT_DOUBLE_EQ(back.EMax, 1400);
}

TEST_F(CrSecList, ItemsReadWithEitherSeparatorOrResetWhenDamaged) {
  // The six lines after the file name. The third number of "2 2 1" sets AllIsotopes, and whole
  // numbers are accepted where the writer puts long reals.
  const std::string tail = "R\nS\n2 2 1\n13 1 1 13\n27 1 1 27 0\n100 200\n";
  TCrSecData item(0, false);
  TFreeFormatReader unix("sub/x.r33\n" + tail);
  ASSERT_TRUE(ReadItemInCrSecList(unix, item));
  // A slash in the file becomes a backslash in memory, the form in which the lists store folders.
  EXPECT_EQ(item.FileName, "sub\\x.r33");
  EXPECT_TRUE(item.AllIsotopes);
  EXPECT_EQ(item.Typ, TCrSecKind::EBS);

  // A kind the program does not know is read, as unknown, for the validation
  // to refuse.
  TFreeFormatReader unknown("x.r33\nR\nS\n9 2 0\n13 1 1 13\n27 1 1 27 0\n100 200\n");
  ASSERT_TRUE(ReadItemInCrSecList(unknown, item));
  EXPECT_EQ(item.Typ, TCrSecKind::Unknown);

  const char* damaged[] = {
      "x.r33\nR\nS\n2 two 0\n13 1 1 13\n27 1 1 27 0\n100 200\n",  // word in an integer line
      "x.r33\nR\nS\n2.5 2 0\n13 1 1 13\n27 1 1 27 0\n100 200\n",  // not an integer
      "x.r33\nR\nS\n2 2 0\n13 1 1\n27 1 1 27 0\n100 200\n",       // a charge missing
      "x.r33\nR\nS\n2 2 0\n13 1 1 13\n27 1 1 27 0\n",             // cut off
      "x.r33\nR\nS\n300 2 0\n13 1 1 13\n27 1 1 27 0\n100 200\n",  // kind out of range
  };
  for (const char* text : damaged) {
    TFreeFormatReader F(text);
    // The item still holds the values of the good read above, with charges 13 and 1. An empty name
    // and ZA = -1 therefore prove that a failed read resets the item instead of leaving a mixture
    // of old and new.
    item.FileName = "before";
    EXPECT_FALSE(ReadItemInCrSecList(F, item)) << text;
    EXPECT_EQ(item.FileName, "");
    EXPECT_EQ(item.ZA, -1);
  }
}

TEST_F(CrSecList, AbsPathToRelPath) {
  EXPECT_EQ(AbsPathToRelPath(Folder.Dir() + "sub/deeper/a.r33"), "sub\\deeper\\a.r33");
  EXPECT_EQ(AbsPathToRelPath(Folder.Dir() + "a.r33"), "a.r33");
  // A file outside the data folder has no relative name, and the result is empty rather than the
  // full path.
  EXPECT_EQ(AbsPathToRelPath("/elsewhere/a.r33"), "");
}

TEST_F(CrSecList, RebuildListsSubfoldersFirstAndReportsDamagedFiles) {
  MakeTree();
  TReactListProgressForm progress;
  TRecordingIgnoredForm ignored;
  ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles, progress, ignored));
  // The deepest folder comes first: sub\deeper, then sub, then the data folder itself with its
  // files in alphabetical order.
  EXPECT_THAT(Listed(TSimulationMode::Particles),
              ElementsAre("sub\\deeper\\C12aa_165.r33", "sub\\natSi_pp_165.R33", "Al27pp_170.r33",
                          "O16dp0_150.r33"));
  EXPECT_EQ(ignored.Shown, 1);
  EXPECT_THAT(ignored.Names, ElementsAre("damaged.r33"));
  // The count covers every R33 file of the tree, including those that do not enter the list, so
  // the progress display can reach its end.
  EXPECT_EQ(progress.MaxFileNames(), 8);
  EXPECT_EQ(progress.NumFileNames, 8);
  EXPECT_EQ(progress.Caption, "Creating list of EBS, ERD and NRA cross-section data files");

  // Gamma emission: only type 7 enters its own list; nothing is reported.
  TRecordingIgnoredForm ignoredPIGE;
  ASSERT_TRUE(WriteCrSecList(TSimulationMode::GammaLines, progress, ignoredPIGE));
  EXPECT_THAT(Listed(TSimulationMode::GammaLines), ElementsAre("C12pg_PIGE.r33"));
  // The same damaged.r33 is still in the folder, but in this mode the window must stay closed.
  EXPECT_EQ(ignoredPIGE.Shown, 0);
  // A rebuild replaces the list whole.
  Write("sub/deeper/C12aa_165.r33", "");
  // The 12C file has just been emptied, so its old item must not survive the rebuild.
  ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles, progress, ignored));
  EXPECT_THAT(Listed(TSimulationMode::Particles),
              ElementsAre("sub\\natSi_pp_165.R33", "Al27pp_170.r33", "O16dp0_150.r33"));
}

TEST_F(CrSecList, IgnoredFilesWithoutWindowBecomeOneWarning) {
  Copy("damaged.r33", "damaged.r33");
  ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles));
  const std::string message = MessageDlgX->GetLastMessage();
  // No forms are passed and none are registered here, so the names end up in MessageDlgX. The
  // fixture switches its display off, and the text is only recorded.
  EXPECT_THAT(message, HasSubstr("Files Ignored"));
  EXPECT_THAT(message, HasSubstr("damaged.r33\r\nThe above files were ignored."));
}

TEST_F(CrSecList, StopKeepsThePreviousList) {
  MakeTree();
  // Not a valid list, only a marker: the comparison at the end shows whether the file was touched
  // at all.
  Write("CRSEC.LST", "previous list\r\n");
  TReactListProgressForm progress;
  TRecordingIgnoredForm ignored;
  zorvik::platform::RecordingEventPump pump;
  // The build lets waiting events be handled as it runs. Pressing Stop in the third round imitates
  // a user who clicks midway, with files still to do.
  pump.OnProcessMessages = [&] {
    if (pump.Count() == 3) progress.StopButtonClick();
  };
  zorvik::platform::InstallEventPump(&pump);
  const bool written = WriteCrSecList(TSimulationMode::Particles, progress, ignored);
  // The pump is a local object and its address is global, so it has to be removed before the test
  // ends; otherwise later builds would call into a dead object.
  zorvik::platform::InstallEventPump(nullptr);
  EXPECT_FALSE(written);
  EXPECT_TRUE(progress.Abort);
  EXPECT_LT(progress.NumFileNames, 8);
  EXPECT_EQ(Read("CRSEC.LST"), "previous list\r\n");
  int entries = 0;
  // The iterator does not descend, so "sub" counts as one entry whatever it contains.
  for (const auto& e : std::filesystem::directory_iterator(Folder.Path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 9);  // the tree (7 files, 1 folder), the old list, no temporary file
}

TEST_F(CrSecList, ListThatCannotBeWrittenIsReported) {
  // Path points to Paths, so the change takes effect at once. The folder does not exist, and the
  // build is expected to fail rather than create it.
  Paths.CrSecDataPath = Folder.Dir() + "missing/";
  EXPECT_FALSE(WriteCrSecList(TSimulationMode::Particles));
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "List of cross-sections could not be written The list of cross-sections could not "
            "be written to file " +
                Folder.Dir() + "missing/CRSEC.LST.");
}

TEST_F(CrSecList, UpdateReplacesItemsOfNewFilesAndAppendsThem) {
  // Every file of the folder is created today; the list holds a stale item
  // of one of them and an item of a file that is gone.
  for (const char* name : {"Al27pp_170.r33", "damaged.r33", "Si28_px.r33"}) Copy(name, name);
  Write("CRSEC.LST",
        "old\\gone.r33\r\nR1\r\nS1\r\n2 2 0\r\n6 2 2 6\r\n12 4 4 12 0\r\n100 200\r\n"
        "Al27pp_170.r33\r\nstale\r\nS2\r\n2 2 0\r\n13 1 1 13\r\n27 1 1 27 0\r\n100 200\r\n");
  TReactListProgressForm progress;
  TRecordingIgnoredForm ignored;
  UpdateCrSecList(TSimulationMode::Particles, progress, ignored);
  // The item of the missing file stays, since the update does not check whether old entries still
  // have a file. The 27Al item loses its old place and comes back at the end with the header read
  // anew.
  EXPECT_THAT(Listed(TSimulationMode::Particles), ElementsAre("old\\gone.r33", "Al27pp_170.r33"));
  EXPECT_THAT(Read("CRSEC.LST"), HasSubstr("27Al(p,p0)27Al   Theta: 170.0"));
  EXPECT_THAT(Read("CRSEC.LST"), Not(HasSubstr("stale")));
  EXPECT_EQ(progress.MaxFileNames(), 3);
  EXPECT_EQ(progress.NumFileNames, 3);
  EXPECT_THAT(ignored.Names, ElementsAre("damaged.r33"));
}

TEST_F(CrSecList, UpdateWithoutListChangesNothing) {
  Copy("Al27pp_170.r33", "Al27pp_170.r33");
  TReactListProgressForm progress;
  TRecordingIgnoredForm ignored;
  UpdateCrSecList(TSimulationMode::Particles, progress, ignored);
  // An update only changes a list that exists; creating one is left to WriteCrSecList.
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "CRSEC.LST"));
  EXPECT_EQ(ignored.Shown, 0);
}

TEST_F(CrSecList, InCrSecListComparesNamesWithoutFolderOrCase) {
  EXPECT_FALSE(InCrSecList("Al27pp_170.r33", TSimulationMode::Particles));  // no list yet
  MakeTree();
  ASSERT_TRUE(WriteCrSecList(TSimulationMode::Particles));
  EXPECT_TRUE(InCrSecList("AL27PP_170.R33", TSimulationMode::Particles));
  EXPECT_TRUE(InCrSecList("natsi_pp_165.r33", TSimulationMode::Particles));
  // Folders are removed from the stored names only, so a name asked for with its folder matches
  // nothing, although the file is listed.
  EXPECT_FALSE(InCrSecList("sub\\natSi_pp_165.R33", TSimulationMode::Particles));
  EXPECT_FALSE(InCrSecList("C12pg_PIGE.r33", TSimulationMode::Particles));
  // The gamma list was never written in this test, which gives false just as a missing entry does.
  EXPECT_FALSE(InCrSecList("Al27pp_170.r33", TSimulationMode::GammaLines));
}

TEST(CrSecListProgress, TextsChangeForTheFirstAndEvery50thFile) {
  TReactListProgressForm progress;
  progress.Show();
  // Must follow Show, which sets the maximum and the count back to 0.
  progress.Set_MaxFileNames(120);
  for (int k = 1; k <= 49; ++k)
    progress.SetFileNameLabel("f" + std::to_string(k), TSimulationMode::GammaLines);
  EXPECT_EQ(progress.Caption, "Creating list of PIGE cross-section data files");
  // Calls 2 to 49 are counted but leave the texts alone, so the display still shows f1.
  EXPECT_EQ(progress.FileNameLabel, "Processing file 1 of 120: f1");
  EXPECT_EQ(progress.ProgressBarPosition, 1);
  // A mode other than the two known ones gives the neutral caption. The bar is a rounded
  // percentage: 50 of 120 is 41.7, shown as 42, and 1 of 120 was 0.8, shown as 1.
  progress.SetFileNameLabel("f50", static_cast<TSimulationMode>(2));
  EXPECT_EQ(progress.Caption, "Creating list of cross-section data files");
  EXPECT_EQ(progress.FileNameLabel, "Processing file 50 of 120: f50");
  EXPECT_EQ(progress.ProgressBarPosition, 42);

  progress.StopButtonClick();
  // Show also clears Abort, so a form that was stopped can serve the next build.
  progress.Show();
  EXPECT_FALSE(progress.Abort);
  EXPECT_EQ(progress.NumFileNames, 0);
  EXPECT_EQ(progress.MaxFileNames(), 0);
}

// The windows that the windowing layer registers; the mode-only forms of the
// build and the update create them, and drop them when unregistered.
class TRegisteredProgress : public TReactListProgressForm {
 public:
  // Static, because the build creates and destroys the form itself and the test never holds an
  // instance to ask.
  static inline int Made = 0, Closed = 0;
  static std::unique_ptr<TReactListProgressForm> Create() {
    ++Made;
    return std::make_unique<TRegisteredProgress>();
  }
  void Close() override { ++Closed; }
};

class TRegisteredIgnored : public TRecordingIgnoredForm {
 public:
  // Hides the member of the same name in the base class, so the list outlives the window that
  // filled it.
  static inline std::vector<std::string> Names;
  static std::unique_ptr<TReactIgnoredForm> Create() {
    return std::make_unique<TRegisteredIgnored>();
  }
  void ShowModal() override { Names = ListBox; }
};

TEST_F(CrSecList, BuildAndUpdateCreateTheRegisteredWindows) {
  Copy("Al27pp_170.r33", "Al27pp_170.r33");
  Copy("damaged.r33", "damaged.r33");
  RegisterCrSecListForms(TRegisteredProgress::Create, TRegisteredIgnored::Create);
  // Static values persist for the whole program run, so they are cleared before counting.
  TRegisteredProgress::Made = TRegisteredProgress::Closed = 0;
  TRegisteredIgnored::Names.clear();
  EXPECT_TRUE(WriteCrSecList(TSimulationMode::Particles));
  EXPECT_EQ(TRegisteredProgress::Made, 1);
  EXPECT_EQ(TRegisteredProgress::Closed, 1);
  EXPECT_THAT(TRegisteredIgnored::Names, ElementsAre("damaged.r33"));
  UpdateCrSecList(TSimulationMode::Particles);
  EXPECT_EQ(TRegisteredProgress::Made, 2);
  // Each window made must also be closed, by the update as well as by the build.
  EXPECT_EQ(TRegisteredProgress::Closed, 2);

  // The registration is global. Taking it back restores the default forms, so tests that run later
  // get the message instead of these windows.
  RegisterCrSecListForms(nullptr, nullptr);
  EXPECT_EQ(dynamic_cast<TRegisteredProgress*>(CreateReactListProgressForm().get()), nullptr);
  EXPECT_EQ(dynamic_cast<TRegisteredIgnored*>(CreateReactIgnoredForm().get()), nullptr);
  EXPECT_TRUE(WriteCrSecList(TSimulationMode::Particles));
  // Still 2: the build just done used the default form, and the damaged file is reported as a
  // message again.
  EXPECT_EQ(TRegisteredProgress::Made, 2);
  EXPECT_THAT(MessageDlgX->GetLastMessage(), HasSubstr("Files Ignored"));
}

}  // namespace
