/*
 * Builds a dialog with four pages and moves the preferences between its widgets and the store.
 * When the form is shown, SetValues fills the widgets from CurrentPreferencesValues; OK collects
 * them with Values and passes them to StorePreferencesValues, while Cancel closes without storing.
 * Directory texts go through DirectoryOnExit when editing ends or a folder is chosen, but they
 * stay in the widgets until OK.
 */
#include "gui/main/PreferencesForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Path.h"
#include "gui/main/Help.h"
#include "gui/main/Preferences.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace pf = zorvik::platform;

namespace {

// The static is created at its first use, so a chooser can be set before any form exists.
TFolderChooser& Chooser() {
  static TFolderChooser chooser;
  return chooser;
}

bool ChooseFolder(QWidget* Parent, const QString& Title, QString& Folder) {
  // A chooser that has been set replaces Qt's dialog. Folder goes in as the starting directory and
  // comes back as the choice.
  if (Chooser()) return Chooser()(Parent, Title, Folder);
  const QString chosen = QFileDialog::getExistingDirectory(
      Parent, Title, Folder, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  // Qt returns an empty string when the user cancels; Folder then keeps its old value.
  if (chosen.isEmpty()) return false;
  Folder = chosen;
  return true;
}

QString Q(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

// The chooser is shared by all forms of this class and stays in place until the next call.
void TPreferencesForm::SetFolderChooser(TFolderChooser AChooser) {
  Chooser() = std::move(AChooser);
}

TPreferencesForm::TPreferencesForm(QWidget* AOwner) : TZorvikForm(AOwner) {
  setObjectName("PreferencesForm");
  setWindowTitle("Preferences");
  auto* layout = new QVBoxLayout(Client());
  PageControl = new QTabWidget;
  PageControl->setUsesScrollButtons(false);  // every page's tab in view
  layout->addWidget(PageControl);

  // Print
  PrintSheet = new QWidget;
  PrintSheet->setObjectName("PrintSheet");
  auto* print = new QVBoxLayout(PrintSheet);
  WhiteBackCheck = new QCheckBox("White background for print");
  WhiteBackCheck->setEnabled(false);
  PrintWhatCheck = new QCheckBox("Ask what to print before printing");
  print->addWidget(WhiteBackCheck);
  print->addWidget(PrintWhatCheck);
  print->addStretch();
  PageControl->addTab(PrintSheet, "Print");

  // Spectrum data
  SpectrumDataSheet = new QWidget;
  SpectrumDataSheet->setObjectName("SpectrumDataSheet");
  auto* dataLayout = new QVBoxLayout(SpectrumDataSheet);
  SpectrumDataNoteLabel = new QLabel(Q(SpectrumDataNote()));
  SpectrumDataNoteLabel->setWordWrap(true);
  dataLayout->addWidget(SpectrumDataNoteLabel);
  auto* formats = new QGridLayout;
  // Rounds up so that two columns are enough: 14 formats give 15 / 2 = 7 rows. The grid fills
  // column by column, so index 9 lands in row 9 % 7 = 2 and column 9 / 7 = 1.
  const int rows = static_cast<int>(kDataFormatFlags.size() + 1) / 2;
  for (std::size_t i = 0; i < kDataFormatFlags.size(); ++i) {
    FormatChecks[i] = new QCheckBox(kDataFormatFlags[i].Caption);
    const int n = static_cast<int>(i);
    formats->addWidget(FormatChecks[i], n % rows, n / rows);
  }
  dataLayout->addLayout(formats);
  dataLayout->addStretch();
  PageControl->addTab(SpectrumDataSheet, "Spectrum data");

  // Saving
  SavingSheet = new QWidget;
  SavingSheet->setObjectName("SavingSheet");
  auto* saving = new QVBoxLayout(SavingSheet);
  BackupCheck = new QCheckBox("Create backup file when saving");
  saving->addWidget(BackupCheck);
  saving->addStretch();
  PageControl->addTab(SavingSheet, "Saving");

  // Directories
  DirectoriesSheet = new QWidget;
  DirectoriesSheet->setObjectName("DirectoriesSheet");
  auto* dirs = new QGridLayout(DirectoriesSheet);
  const char* const captions[4] = {"Atomic data directory", "Cross section data directory",
                                   "Stopping data directory", "SRIM program directory"};
  // Holds the addresses of the members, so that the loop can create each edit and store it in its
  // member. The order must match captions and DirectoryEdits, because the handlers get only the
  // index.
  QLineEdit** edits[4] = {&AtomDataPathEdit, &CrSecDataPathEdit, &StopDataPathEdit, &SRIM2003Edit};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(captions[i]);
    *edits[i] = new QLineEdit;
    (*edits[i])->setMinimumWidth(320);
    DirectoryButtons[i] = new QPushButton("...");
    DirectoryButtons[i]->setFixedWidth(DirectoryButtons[i]->fontMetrics().horizontalAdvance("...") +
                                       24);
    // Each directory takes two grid rows: index 2 has its label in row 4 and its edit and button
    // in row 5. The four fill rows 0 to 7, which leaves row 8 to take up the spare height.
    dirs->addWidget(label, 2 * i, 0, 1, 2);
    dirs->addWidget(*edits[i], 2 * i + 1, 0);
    dirs->addWidget(DirectoryButtons[i], 2 * i + 1, 1);
    // The signal comes on Return or loss of focus, not from setText, so the correction made in the
    // handler does not set it off again.
    connect(*edits[i], &QLineEdit::editingFinished, this, [this, i] { DirectoryEditExit(i); });
    connect(DirectoryButtons[i], &QPushButton::clicked, this,
            [this, i] { DirectoryButtonClick(i); });
    // Only this label is kept, because SetValues puts the access hint on it.
    if (i == 3) SRIM2003Label = label;
  }
  dirs->setRowStretch(8, 1);
  PageControl->addTab(DirectoriesSheet, "Directories");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKButton = new QPushButton("OK");
  CancelButton = new QPushButton("Cancel");
  HelpButton = new QPushButton("&Help");
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(HelpButton);
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  SetDefaultButton(OKButton);
  SetCancelButton(CancelButton);
  resize(sizeHint());
}

// Indexes 0 to 2 are the data directories and 3 is the SRIM directory. SetValues, both directory
// handlers and the chooser titles depend on this order.
std::array<QLineEdit*, 4> TPreferencesForm::DirectoryEdits() const {
  return {AtomDataPathEdit, CrSecDataPathEdit, StopDataPathEdit, SRIM2003Edit};
}

void TPreferencesForm::SetValues() {
  // DirectoryEditExit tests the same flag, so it leaves the texts alone while the flag is set for
  // filling the form.
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard) return;
  const TPreferencesValues v = CurrentPreferencesValues();
  WhiteBackCheck->setChecked(v.WhiteBackground);
  PrintWhatCheck->setChecked(v.PrintWhatVisible);
  for (std::size_t i = 0; i < FormatChecks.size(); ++i)
    FormatChecks[i]->setChecked(v.DataFormats[i]);
  BackupCheck->setChecked(v.CreateBackup);
  AtomDataPathEdit->setText(Q(v.AtomDataPath));
  CrSecDataPathEdit->setText(Q(v.CrSecDataPath));
  StopDataPathEdit->setText(Q(v.StopDataPath));
  SRIM2003Edit->setText(Q(v.SRIM2003Path));

  // Path is tested before it is used; without it the second argument is simply false.
  const TDirectoryAccess access =
      DirectoryAccess(HasWriteAccessToAllUsers(), Path && Path->SRIM2003PathAllUsers);
  const std::array<QLineEdit*, 4> edits = DirectoryEdits();
  for (int i = 0; i < 3; ++i) {
    edits[i]->setEnabled(access.DataDirectoriesEnabled);
    DirectoryButtons[i]->setEnabled(access.DataDirectoriesEnabled);
  }
  SRIM2003Edit->setEnabled(access.SRIMEnabled);
  DirectoryButtons[3]->setEnabled(access.SRIMEnabled);
  SRIM2003Label->setToolTip(Q(access.SRIMHint));
  // The print preference keeps its stored value; it cannot be changed here.
  WhiteBackCheck->setEnabled(false);
}

// Takes the widgets as they stand, without checking the directories. The white background box is
// disabled but still holds what SetValues put there, so storing the result keeps that preference.
TPreferencesValues TPreferencesForm::Values() const {
  TPreferencesValues v;
  v.WhiteBackground = WhiteBackCheck->isChecked();
  v.PrintWhatVisible = PrintWhatCheck->isChecked();
  for (std::size_t i = 0; i < FormatChecks.size(); ++i)
    v.DataFormats[i] = FormatChecks[i]->isChecked();
  v.CreateBackup = BackupCheck->isChecked();
  v.AtomDataPath = AtomDataPathEdit->text().toStdString();
  v.CrSecDataPath = CrSecDataPathEdit->text().toStdString();
  v.StopDataPath = StopDataPathEdit->text().toStdString();
  v.SRIM2003Path = SRIM2003Edit->text().toStdString();
  return v;
}

void TPreferencesForm::DirectoryEditExit(int Index) {
  if (PerformingSetValues || Index < 0 || Index > 3) return;
  QLineEdit* edit = DirectoryEdits()[Index];
  const QString text = Q(DirectoryOnExit(edit->text().toStdString(), Index == 3));
  // setText moves the cursor to the end and clears the undo history, so an unchanged text is not
  // set again.
  if (text != edit->text()) edit->setText(text);
}

void TPreferencesForm::DirectoryButtonClick(int Index) {
  if (Index < 0 || Index > 3) return;
  QLineEdit* edit = DirectoryEdits()[Index];
  // The current text serves as the starting folder, and a cancelled choice leaves the edit as it
  // was.
  QString folder = edit->text();
  if (!ChooseFolder(this, kDirectoryChooserTitles[Index], folder)) return;
  edit->setText(Q(DirectoryOnExit(folder.toStdString(), false)));
}

void TPreferencesForm::OKButtonClick() {
  // Comes before Values() reads the widgets, so that any text it changes is stored in its changed
  // form.
  DoOnExitFromTEdit();
  StorePreferencesValues(Values());
  SetModalResult(pf::mrOk);
}

void TPreferencesForm::CancelButtonClick() { SetModalResult(pf::mrCancel); }

void TPreferencesForm::HelpButtonClick() { ShowHelp("PreferencesForm", 1); }

void TPreferencesForm::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  // A spontaneous event comes from the window system, for instance when a minimised window is
  // restored; filling the form again then would throw away what the user has entered but not yet
  // confirmed.
  if (!Event->spontaneous()) SetValues();
}

}  // namespace zorvik::gui
