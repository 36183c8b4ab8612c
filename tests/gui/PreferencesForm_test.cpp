// The preferences window over the real widgets: its pages and texts, the
// directory rules, the folder chooser, OK, Cancel and Help.

#include "gui/main/PreferencesForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <fstream>

#include "gui/main/Preferences.h"
#include "tests/gui/GuiTestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::gui;
namespace pf = zorvik::platform;

// Drives the real preferences window against a settings store and the shared Path object. SetUp
// gives Path three data directories and an empty SRIM directory, creates the preference objects,
// and replaces the folder dialog with a function that records each question and replies from
// Answer. A test then builds a form, calls SetValues to fill the widgets, and acts through clicks
// or edit signals. Results are read back from the widgets, from the preference objects and Path,
// and from the stored values of the two settings scopes.
class PreferencesFormTest : public zorvik::test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Path->AtomDataPath = "/data/atom/";
    Path->CrSecDataPath = "/data/crsec/";
    Path->StopDataPath = "/data/stop/";
    Path->SRIM2003Path = "";
    PreferencesInitialization();
    // An empty Answer plays the user's Cancel: the function returns false and leaves Folder alone.
    // Folder is recorded before it is overwritten, so Chosen holds the start folder the form
    // offered and not the reply.
    TPreferencesForm::SetFolderChooser([this](QWidget*, const QString& Title, QString& Folder) {
      Chosen.push_back({Title.toStdString(), Folder.toStdString()});
      if (Answer.empty()) return false;
      Folder = QString::fromStdString(Answer);
      return true;
    });
  }
  void TearDown() override {
    // The installed function captures this fixture, so it has to be removed before the fixture is
    // destroyed.
    TPreferencesForm::SetFolderChooser(nullptr);
    PreferencesFinalization();
    GuiTest::TearDown();
  }
  static std::string AllUsersValue(const char* Name) {
    pf::TSettings s(pf::TSettingsScope::AllUsers);
    std::string value = "<none>";
    if (s.OpenKeyReadOnly(zorvik::test::kVersionKey)) s.ReadString(Name, value);
    return value;
  }
  static std::string Text(const QLineEdit* E) { return E->text().toStdString(); }
  // Finds a format's check box by its caption, so the tests do not depend on the order of the
  // boxes. An unknown caption is reported as a failure and gives null.
  QCheckBox* FormatCheck(const char* Caption, TPreferencesForm& F) {
    for (QCheckBox* c : F.FormatChecks)
      if (c->text() == Caption) return c;
    ADD_FAILURE() << Caption;
    return nullptr;
  }

  std::vector<std::pair<std::string, std::string>> Chosen;  // title, start folder
  std::string Answer;
};

TEST_F(PreferencesFormTest, PagesControlsAndTexts) {
  TPreferencesForm form;
  form.SetValues();
  EXPECT_EQ(form.windowTitle(), "Preferences");
  // Fatal on a mismatch, because the loops below index exactly four pages.
  ASSERT_EQ(form.PageControl->count(), 4);
  const char* const pages[] = {"Print", "Spectrum data", "Saving", "Directories"};
  QWidget* const sheets[] = {form.PrintSheet, form.SpectrumDataSheet, form.SavingSheet,
                             form.DirectoriesSheet};
  const char* const names[] = {"PrintSheet", "SpectrumDataSheet", "SavingSheet",
                               "DirectoriesSheet"};
  // Comparing the widget pointers ties each tab position to its sheet member; swapped sheets would
  // fail even if the tab texts were right.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form.PageControl->tabText(i), pages[i]);
    EXPECT_EQ(form.PageControl->widget(i), sheets[i]);
    EXPECT_EQ(sheets[i]->objectName(), names[i]);
  }
  EXPECT_EQ(form.SpectrumDataNoteLabel->text().toStdString(),
            "The following spectrum data file formats can be read. Checked items are available "
            "in the 'File > Read spectrum data' menu.");
  // FormatChecks runs parallel to kDataFormatFlags: box i must carry the caption and the default
  // of flag i. The defaults apply because nothing was stored before SetUp.
  for (std::size_t i = 0; i < kDataFormatFlags.size(); ++i) {
    EXPECT_EQ(form.FormatChecks[i]->text(), kDataFormatFlags[i].Caption);
    EXPECT_EQ(form.FormatChecks[i]->isChecked(), kDataFormatFlags[i].Default);
  }
  EXPECT_TRUE(form.WhiteBackCheck->isChecked());
  // The box shows the value but cannot be changed by the user.
  EXPECT_FALSE(form.WhiteBackCheck->isEnabled());
  EXPECT_TRUE(form.BackupCheck->isChecked());
  EXPECT_EQ(Text(form.AtomDataPathEdit), "/data/atom/");
  EXPECT_EQ(Text(form.StopDataPathEdit), "/data/stop/");
  EXPECT_EQ(Text(form.SRIM2003Edit), "");

  form.show();
  for (int i = 0; i < 4; ++i) {
    form.PageControl->setCurrentWidget(sheets[i]);
    zorvik::test::SaveScreenshot(form, (std::string("preferences-") + names[i]).c_str());
  }
}

TEST_F(PreferencesFormTest, WithoutAllUsersRightOnlyTheSrimDirectoryMayChange) {
  // The right to write for all users decides the three data directories. The SRIM directory is
  // locked only when that right is missing and its path is itself stored for all users; just that
  // case gets the longer hint.
  struct {
    bool blocked, srimAllUsers, data, srim;
    const char* hint;
  } cases[] = {
      {false, false, true, true, "Base path where the SRIM program is installed."},
      {true, false, false, true, "Base path where the SRIM program is installed."},
      {true, true, false, false,
       "Base path where the SRIM program is installed. ZORVIK must be run as Administrator in "
       "order to change this path."},
  };
  for (const auto& c : cases) {
    // Nothing in the loop lifts the block again, so the case with the right has to stand first in
    // the table.
    if (c.blocked) BlockAllUsers();
    Path->SRIM2003PathAllUsers = c.srimAllUsers;
    TPreferencesForm form;
    form.SetValues();
    for (QWidget* w : {static_cast<QWidget*>(form.AtomDataPathEdit),
                       static_cast<QWidget*>(form.CrSecDataPathEdit),
                       static_cast<QWidget*>(form.StopDataPathEdit)})
      EXPECT_EQ(w->isEnabled(), c.data) << c.blocked << c.srimAllUsers;
    // Buttons 0 to 2 belong to the atomic, cross section and stopping directories, button 3 to
    // SRIM.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form.DirectoryButtons[i]->isEnabled(), c.data);
    EXPECT_EQ(form.SRIM2003Edit->isEnabled(), c.srim) << c.blocked << c.srimAllUsers;
    EXPECT_EQ(form.DirectoryButtons[3]->isEnabled(), c.srim);
    EXPECT_EQ(form.SRIM2003Label->toolTip().toStdString(), c.hint);
    // Only the middle case is grabbed, where the data directories are disabled while SRIM can
    // still be edited.
    if (c.blocked && !c.srimAllUsers) {
      form.show();
      form.PageControl->setCurrentWidget(form.DirectoriesSheet);
      zorvik::test::SaveScreenshot(form, "preferences-directories-no-all-users-right");
    }
  }
}

TEST_F(PreferencesFormTest, LeftDirectoryEditsEndWithADelimiter) {
  TPreferencesForm form;
  form.SetValues();
  form.AtomDataPathEdit->setText("/data/atom");
  // setText does not emit editingFinished, so the test emits it to stand for the user leaving the
  // field.
  emit form.AtomDataPathEdit->editingFinished();
  EXPECT_EQ(Text(form.AtomDataPathEdit), "/data/atom/");
  // The SRIM field is still empty here and must stay so; a delimiter added to nothing would turn
  // "no directory" into "/".
  emit form.SRIM2003Edit->editingFinished();
  EXPECT_EQ(Text(form.SRIM2003Edit), "");
  form.SRIM2003Edit->setText("/opt/srim");
  emit form.SRIM2003Edit->editingFinished();
  EXPECT_EQ(Text(form.SRIM2003Edit), "/opt/srim/");
}

TEST_F(PreferencesFormTest, TheFolderButtonsAskWithTheirTitles) {
  TPreferencesForm form;
  form.SetValues();
  // Given without a final delimiter on purpose: the edits must show "/mnt/tables/", so a chosen
  // folder passes through the same rule as a typed one.
  Answer = "/mnt/tables";
  for (QPushButton* b : form.DirectoryButtons) b->click();
  ASSERT_EQ(Chosen.size(), 4u);
  const char* const titles[] = {"Select ZORVIK atomic data directory",
                                "Select ZORVIK cross section data directory",
                                "Select ZORVIK stopping data directory", "Select SRIM directory"};
  // Each button offers the current text of its own edit as the start folder; for SRIM that is
  // empty.
  const char* const starts[] = {"/data/atom/", "/data/crsec/", "/data/stop/", ""};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Chosen[i].first, titles[i]);
    EXPECT_EQ(Chosen[i].second, starts[i]);
  }
  EXPECT_EQ(Text(form.AtomDataPathEdit), "/mnt/tables/");
  EXPECT_EQ(Text(form.SRIM2003Edit), "/mnt/tables/");
  // Cancelling the chooser changes nothing.
  Answer.clear();
  // The clicks above left "/mnt/tables/" in this edit, so it gets a known text before the
  // cancelled choice.
  form.StopDataPathEdit->setText("/data/stop/");
  form.DirectoryButtons[2]->click();
  EXPECT_EQ(Text(form.StopDataPathEdit), "/data/stop/");
}

TEST_F(PreferencesFormTest, OKStoresEverythingAndCancelNothing) {
  const std::string userFile = pf::SettingsFileName(pf::TSettingsScope::CurrentUser);
  const std::string allFile = pf::SettingsFileName(pf::TSettingsScope::AllUsers);
  {
    TPreferencesForm form;
    form.SetValues();
    FormatCheck("MCERD", form)->setChecked(true);
    form.StopDataPathEdit->setText("/data/stop2/");
    form.BackupCheck->setChecked(false);
    // Taken after the edits and just before the click, so a difference could come only from
    // Cancel.
    const std::string userBefore = FileText(userFile), allBefore = FileText(allFile);
    form.CancelButton->click();
    EXPECT_EQ(form.ModalResult(), pf::mrCancel);
    EXPECT_EQ(FileText(userFile), userBefore);
    EXPECT_EQ(FileText(allFile), allBefore);
    // Cancel must spare the objects in memory as well as the files.
    EXPECT_FALSE(DataPreferences->MCERDVisible);
    EXPECT_EQ(Path->StopDataPath, "/data/stop/");
  }
  TPreferencesForm form;
  form.SetValues();
  // A new form is filled from the unchanged objects, so the tick made in the cancelled window is
  // gone.
  EXPECT_FALSE(FormatCheck("MCERD", form)->isChecked());
  FormatCheck("MCERD", form)->setChecked(true);
  form.StopDataPathEdit->setText("/data/stop2/");
  form.OKButton->click();
  EXPECT_EQ(form.ModalResult(), pf::mrOk);
  EXPECT_TRUE(DataPreferences->MCERDVisible);
  EXPECT_EQ(UserValue("MCERD Visible"), "1");
  EXPECT_EQ(Path->StopDataPath, "/data/stop2/");
  // OK splits its writes: the format flag goes to the current user's scope, the directories to the
  // all-users scope.
  EXPECT_EQ(AllUsersValue("StopDataPath"), "/data/stop2/");
  EXPECT_EQ(AllUsersValue("AtomDataPath"), "/data/atom/");
  // The white background stays as stored.
  EXPECT_EQ(UserValue("White Background"), "1");
}

TEST_F(PreferencesFormTest, HelpOpensTheGuideAtTheWindowsDestination) {
  // The temporary stream closes at the end of this statement, so the file is complete before Help
  // reads it. Its last line is the destination expected for PreferencesForm.
  std::ofstream(DestinationsFileName()) << "Preferences\nPreferencesForm\nsec:preferences\n";
  // The viewer command is a template: {dest} becomes sec:preferences and {file} the guide's file
  // name, and the command is started as three separate arguments.
  StoreUserString("PDF Viewer", "evince --named-dest={dest} {file}");
  TPreferencesForm form;
  form.HelpButton->click();
  // Fatal, since the next check reads Starts[0].
  ASSERT_EQ(Starts.size(), 1u);
  EXPECT_EQ(Starts[0], (std::vector<std::string>{"evince", "--named-dest=sec:preferences",
                                                 UsersGuideFileName()}));
}

}  // namespace
