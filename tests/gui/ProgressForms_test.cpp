// The windows of the long jobs: a cross-section list build through the
// registered factory (its progress, Stop from the event pump, the ignored
// files), and the window of the outside calculator, with the hourglass
// restored on every path.

#include "gui/main/MorvantisProgressForm.h"
#include "gui/main/ProgressForms.h"
#include "gui/main/ReactIgnoredForm.h"
#include "gui/main/ReactListProgressForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/CrSecListIO.h"
#include "formats/Morvantis.h"
#include "gui/main/QtPresenters.h"
#include "platform/StatusSink.h"
#include "tests/formats/CrSecTestSupport.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
// The windows, not the data layer's states they derive from.
using zorvik::gui::TMorvantisProgressForm;
using zorvik::gui::TReactIgnoredForm;
using zorvik::gui::TReactListProgressForm;
namespace pf = zorvik::platform;
using ::testing::ElementsAre;

// Runs the long jobs with their real windows and watches them from inside, through an event pump
// or a timer, because a job does not return until it is finished or stopped. The fixture lays out
// a small folder of cross-section files and registers the window factories with the data layer;
// the jobs then create their windows themselves, and tests reach them through global pointers that
// are null while no window exists. This helper tells whether the wait cursor is set, and the tests
// expect no override cursor to remain after success, Stop, a write error or an exception.
bool Hourglass() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c != nullptr && c->shape() == Qt::WaitCursor;
}

// A data folder of nested R33 files with one damaged header, and the
// windows registered with the data layer.
class ProgressFormsTest : public zorvik::test::TCrSecFolderTest {
 protected:
  void SetUp() override {
    TCrSecFolderTest::SetUp();
    // With the two nested copies below, the folder holds five files, the count the progress text
    // shows. One nested name ends in .R33, so the scan must accept the extension in either case.
    for (const char* name : {"Al27pp_170.r33", "O16dp0_150.r33", "damaged.r33"}) Copy(name, name);
    Copy("natSi_pp_165.r33", "sub/natSi_pp_165.R33");
    Copy("C12aa_165.r33", "sub/deeper/C12aa_165.r33");
    RegisterProgressForms();
  }
  void TearDown() override {
    // The factories are global, so they are taken back before other tests ask for forms.
    UnregisterProgressForms();
    // The pump was a local of the test body and is already destroyed; the installed pointer must
    // not outlive it further.
    pf::InstallEventPump(nullptr);
    TCrSecFolderTest::TearDown();
  }
};

TEST_F(ProgressFormsTest, ProgressShowsTheFileAndStopFromThePumpEndsTheScan) {
  // A recognisable old list, to show afterwards that a stopped build did not touch it.
  Write("CRSEC.LST", "previous list\r\n");
  struct {
    // The starting values are the opposite of what is expected, modal included, so a pump that
    // never ran cannot pass.
    bool shown = false, hourglass = false, modal = true;
    int maxFiles = 0, position = -1, turnsAfterStop = 0, filesSeen = 0;
    std::string caption, base, file;
  } seen;
  bool stopped = false;
  pf::RecordingEventPump pump;
  pump.OnProcessMessages = [&] {
    // Lets Qt paint the window, as the job itself runs no event loop.
    QCoreApplication::processEvents();
    TReactListProgressForm* w = ReactListProgressForm;
    if (w == nullptr) return;
    // Updated before the stopped check, so a file begun after Stop would still be counted.
    seen.filesSeen = w->NumFileNames;
    if (stopped) {
      // Counts pump turns that find the window still there after Stop; the scan has to end without
      // another one.
      ++seen.turnsAfterStop;
      return;
    }
    // Waits until the scan has announced its first file; before that the labels and the bar hold
    // nothing to check.
    if (w->NumFileNames < 1) return;
    seen.shown = w->isVisible();
    seen.modal = w->isModal();
    seen.hourglass = Hourglass();
    seen.maxFiles = w->MaxFileNames();
    seen.position = w->ProgressBar->value();
    seen.caption = w->windowTitle().toStdString();
    seen.base = w->BaseDirNameText->text().toStdString();
    seen.file = w->FileNameText->text().toStdString();
    zorvik::test::SaveScreenshot(*w, "ReactListProgressForm");
    // The click is handled before the call returns, so the stop request is set while the scan is
    // still inside its pump call.
    QTest::mouseClick(w->StopButton, Qt::LeftButton);
    stopped = true;
  };
  pf::InstallEventPump(&pump);
  EXPECT_FALSE(WriteCrSecList(0));

  EXPECT_TRUE(seen.shown);
  EXPECT_FALSE(seen.modal);
  EXPECT_TRUE(seen.hourglass);
  EXPECT_EQ(seen.maxFiles, 5);
  // The deepest folder comes first, and the path is relative to the base directory and written
  // with backslashes.
  EXPECT_EQ(seen.file, "Processing file 1 of 5: sub\\deeper\\C12aa_165.r33");
  EXPECT_EQ(seen.caption, "Creating list of EBS, ERD and NRA cross-section data files");
  EXPECT_EQ(seen.base, "Base directory: " + Folder.Dir());
  // One file of five is 20 percent.
  EXPECT_EQ(seen.position, 20);
  EXPECT_EQ(seen.filesSeen, 1) << "no file after the one during which Stop was pressed";
  EXPECT_EQ(seen.turnsAfterStop, 0);
  // A stopped build leaves the previous list.
  EXPECT_EQ(Read("CRSEC.LST"), "previous list\r\n");
  EXPECT_EQ(ReactListProgressForm, nullptr) << "the window exists only during the build";
  EXPECT_EQ(ReactIgnoredForm, nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressFormsTest, ClosingTheProgressWindowStopsTheScan) {
  int files = 0;
  pf::RecordingEventPump pump;
  // This pump processes no events: close() called directly must be enough to stop the scan.
  pump.OnProcessMessages = [&] {
    if (ReactListProgressForm == nullptr) return;
    files = ReactListProgressForm->NumFileNames;
    // Closing at the second file leaves three to go; a scan that went on would raise files above
    // 2.
    if (files == 2) ReactListProgressForm->close();
  };
  pf::InstallEventPump(&pump);
  EXPECT_FALSE(WriteCrSecList(0));
  EXPECT_EQ(files, 2);
  // No list existed before, and the stopped build must not leave a partial one.
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "CRSEC.LST"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The damaged file in "Files Ignored", after a rebuild and after an update;
// the window comes only when a file was ignored.
TEST_F(ProgressFormsTest, TheDamagedFileIsListedInFilesIgnoredShownOnlyThen) {
  TQtEventPump pump;
  pf::InstallEventPump(&pump);
  struct TShowing {
    std::vector<std::string> files, labels;
    std::string caption;
    // hourglass starts as true, so the check for false passes only if the cursor was really read.
    bool modal = false, okIsDefault = false, hourglass = true;
  };
  std::vector<TShowing> showings;
  QTimer watch;
  watch.setInterval(5);
  // The modal window holds WriteCrSecList until it is closed, so a timer has to find it, record it
  // and press OK. Without the click the test would hang.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    TReactIgnoredForm* w = ReactIgnoredForm;
    if (w == nullptr || !w->isVisible()) return;
    TShowing s;
    for (int i = 0; i < w->FileList->count(); ++i)
      s.files.push_back(w->FileList->item(i)->text().toStdString());
    for (QLabel* l : w->findChildren<QLabel*>()) s.labels.push_back(l->text().toStdString());
    s.caption = w->windowTitle().toStdString();
    s.modal = w->isModal();
    s.okIsDefault = w->OKBtn->isDefault() && w->OKBtn->text() == "&OK";
    s.hourglass = Hourglass();
    if (showings.empty()) zorvik::test::SaveScreenshot(*w, "ReactIgnoredForm");
    // Stored before the click, because the click ends the window being described.
    showings.push_back(s);
    QTest::mouseClick(w->OKBtn, Qt::LeftButton);
  });
  watch.start();

  // An ignored file does not make the build fail.
  EXPECT_TRUE(WriteCrSecList(0));
  ASSERT_EQ(showings.size(), 1u);
  EXPECT_THAT(showings[0].files, ElementsAre("damaged.r33"));
  EXPECT_EQ(showings[0].caption, "Files Ignored");
  EXPECT_THAT(showings[0].labels,
              ElementsAre("The above files were ignored.",
                          "They are not readable by ZORVIK and may be corrupt."));
  EXPECT_TRUE(showings[0].modal);
  EXPECT_TRUE(showings[0].okIsDefault);
  EXPECT_FALSE(showings[0].hourglass) << "the hourglass ends with the progress";
  EXPECT_EQ(ReactIgnoredForm, nullptr);

  // Every file is new today: the update reads them all again.
  UpdateCrSecList(0);
  ASSERT_EQ(showings.size(), 2u);
  EXPECT_THAT(showings[1].files, ElementsAre("damaged.r33"));

  // Once the damaged file is gone, neither a rebuild nor an update may open the window, so the
  // count stays at 2.
  std::filesystem::remove(Folder.Path() / "damaged.r33");
  EXPECT_TRUE(WriteCrSecList(0));
  UpdateCrSecList(0);
  EXPECT_EQ(showings.size(), 2u) << "nothing ignored, no window";
  EXPECT_THAT(Read("CRSEC.LST"), ::testing::HasSubstr("sub\\deeper\\C12aa_165.r33"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressFormsTest, AListThatCannotBeWrittenLeavesNoWindowNorHourglass) {
  // Points to a folder that does not exist, so the job fails at writing the list and must still
  // remove its window and cursor.
  Paths.CrSecDataPath = Folder.Dir() + "missing/";
  EXPECT_FALSE(WriteCrSecList(0));
  EXPECT_THAT(MessageDlgX->GetLastMessage(),
              ::testing::StartsWith("List of cross-sections could not be written"));
  EXPECT_EQ(ReactListProgressForm, nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressFormsTest, WithoutRegistrationTheJobsKeepTheHeadlessForms) {
  UnregisterProgressForms();
  // The using declarations above make this name the window class, so a null cast means that the
  // factory did not supply a window.
  EXPECT_EQ(dynamic_cast<TReactListProgressForm*>(CreateReactListProgressForm().get()), nullptr);
  EXPECT_EQ(dynamic_cast<TReactIgnoredForm*>(CreateReactIgnoredForm().get()), nullptr);
  EXPECT_EQ(dynamic_cast<TMorvantisProgressForm*>(CreateMorvantisProgressForm().get()), nullptr);
  // Registering works again after it was taken back, and TearDown then has something to undo.
  RegisterProgressForms();
  EXPECT_NE(dynamic_cast<TReactListProgressForm*>(CreateReactListProgressForm().get()), nullptr);
}

TEST(MorvantisProgressForm, LabelsTheReactionAndIsFreedWithTheCursorOnTheErrorPath) {
  // This test has no fixture, so it registers and unregisters the windows itself.
  RegisterProgressForms();
  bool shown = false, hourglass = false;
  try {
    // The job holds the window through the data layer's base type, named with the leading ::; the
    // unqualified name below is the window class.
    const std::unique_ptr<::TMorvantisProgressForm> progress = CreateMorvantisProgressForm();
    progress->SetReaction("O-16 pp");
    progress->Show();
    TMorvantisProgressForm* w = MorvantisProgressForm;
    ASSERT_NE(w, nullptr);
    // The global pointer and the owned object must be the same window, not a second one.
    EXPECT_EQ(w, progress.get());
    // Kept in locals because the window no longer exists when they are checked after the catch.
    shown = w->isVisible();
    hourglass = Hourglass();
    EXPECT_EQ(w->windowTitle(), "Calculating Morvantis cross-sections");
    EXPECT_EQ(w->CrossSectionText->text(), "Calculating O-16 pp cross-section...");
    EXPECT_EQ(w->CrossSectionText->alignment(), Qt::AlignCenter);
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint) << "no main window here";
    // Equal limits mean the user cannot resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "dialog border";
    zorvik::test::SaveScreenshot(*w, "MorvantisProgressForm");
    // The calculator fails after its box; the command ends on the exception.
    throw EMorvantisError("The program Morvantis was started but indicated a problem.");
  } catch (const EMorvantisError&) {
  }
  UnregisterProgressForms();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(hourglass);
  // Unwinding destroyed the unique_ptr before the handler ran, and that alone must clear the
  // pointer and restore the cursor.
  EXPECT_EQ(MorvantisProgressForm, nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
