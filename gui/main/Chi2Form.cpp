/*
 * Edits the global Regions directly from the window's fields and tells the main window after each
 * change. The handlers write to the model, call SetValues where the fields must follow, and then
 * send the change message. The PerformingSetValues flag keeps a refresh from being taken for user
 * input. Showing the window saves a copy in OldRegions, from which Cancel restores; OK orders the
 * bounds. A null Regions leaves the handlers without effect on the model.
 */
#include "gui/main/Chi2Form.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/main/Edits.h"
#include "gui/main/Help.h"
#include "gui/main/Messages.h"
#include "gui/main/RegionInput.h"
#include "gui/main/ToolFormsLogic.h"
#include "gui/main/ToolWidgets.h"
#include "simulation/Globals.h"

namespace zorvik::gui {

TChi2Form* Chi2Form = nullptr;

namespace {
constexpr int kRegionsChanged = 1, kMethodChanged = 2;
constexpr int kVisibleRows = 8;
}  // namespace

// Creates the rows for all MaxRegions regions once; SetValues later shows or hides them.
// RegionInput is used from index 1, matching Regions->Region, and slot 0 stays null.
TChi2Form::TChi2Form(QWidget* AOwner) : TZorvikForm(AOwner), OldRegions(new TRegions) {
  if (AOwner) setWindowFlags(Qt::Tool);
  setObjectName("Chi2Form");
  setWindowTitle(QString::fromUtf8("\u03A7\u00B2 evaluation"));
  auto* grid = new QGridLayout(Client());
  grid->addWidget(new QLabel("Number of regions"), 0, 0);
  NumRegionsEdit = new TNumEdit;
  NumRegionsEdit->setFixedWidth(40);
  grid->addWidget(NumRegionsEdit, 0, 1, Qt::AlignLeft);

  RegionsScrollBox = new QScrollArea;
  RegionsScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RegionsScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* rows = new QWidget;
  RegionsScrollBox->setWidget(rows);
  std::vector<TRegionInput*> tabs;
  for (int i = 1; i <= MaxRegions; ++i) {
    auto* row = new TRegionInput(this, rows);
    row->SetRegionNumber(i);
    // Rows stand 4 pixels apart, with 4 pixels above the first; a row height of 24 would put them
    // at 4, 32, 60.
    row->SetTop((row->Height() + 4) * (i - 1) + 4);
    row->SetTabOrder(2 * i - 1);
    row->OnExit = [this](TRegionInput& Sender) { RegionEditExit(Sender); };
    RegionInput[static_cast<std::size_t>(i)] = row;
    tabs.push_back(row);
  }
  TRegionInput::OrderTabs(tabs);
  const TRegionInput& first = *RegionInput[1];
  // The box is measured on the first row and holds eight rows without scrolling. Room for the
  // vertical scroll bar is included from the start, so it does not cover the right-hand field when
  // it appears.
  const int rowWidth = first.ChanMaxEdit->geometry().right() + 5;
  const int frame = 2 * RegionsScrollBox->frameWidth();
  RegionsScrollBox->setFixedSize(
      rowWidth + RegionsScrollBox->verticalScrollBar()->sizeHint().width() + frame,
      kVisibleRows * (first.Height() + 4) + 4 + frame);
  grid->addWidget(RegionsScrollBox, 1, 0, 1, 2);

  Chi2MethodGroup = new QGroupBox("Method");
  auto* methods = new QVBoxLayout(Chi2MethodGroup);
  Chi2MethodButtons = new QButtonGroup(this);
  for (const char* item : {"Channels", "Integrals"}) {
    auto* button = new QRadioButton(item);
    // The id is the number of buttons already in the group, giving 0 for channels and 1 for
    // integrals. SetValues and the click handler rely on these ids, so the order of the texts
    // matters.
    Chi2MethodButtons->addButton(button, Chi2MethodButtons->buttons().size());
    methods->addWidget(button);
  }
  grid->addWidget(Chi2MethodGroup, 0, 2, 2, 1, Qt::AlignTop);

  OKButton = new QPushButton("OK");
  CancelButton = new QPushButton("Cancel");
  HelpButton = new QPushButton("Help");
  grid->addLayout(ButtonRow({OKButton, CancelButton, HelpButton}), 2, 0, 1, 3);
  SetDefaultButton(OKButton);
  SetCancelButton(CancelButton);

  // SetValues after the write shows the number the model now holds and the matching rows. The
  // message goes last, when model and window agree.
  NumRegionsEdit->OnExit = [this](TEdit&) {
    if (PerformingSetValues || !Regions) return;
    Regions->SetNumRegions(RoundEntry(NumRegionsEdit->GetNumber()));
    SetValues();
    SendMessageChi2Change(this, kRegionsChanged);
  };
  // idClicked comes from a user's click and not from setChecked, so SetValues can select a button
  // without sending a message.
  connect(Chi2MethodButtons, &QButtonGroup::idClicked, this, [this](int Id) {
    if (PerformingSetValues || !Regions) return;
    Regions->Chi2Evaluation = Id == 1 ? Chi2Evaluation_Integrals : Chi2Evaluation_Channels;
    SendMessageChi2Change(this, kMethodChanged);
  });
  connect(OKButton, &QPushButton::clicked, this, [this] { OK(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { ShowHelp(objectName().toStdString(), 1); });
}

TChi2Form::~TChi2Form() = default;

// The guard marks the refresh for its whole scope and makes a nested call return. Hidden rows keep
// their old texts, which are replaced when the row is shown again.
void TChi2Form::SetValues() {
  TPerformingSetValues guard(PerformingSetValues);
  if (!guard || !Regions) return;
  NumRegionsEdit->SetNumber(0, Regions->NumRegions());
  int bottom = 0;
  for (int i = 1; i <= MaxRegions; ++i) {
    TRegionInput& row = *RegionInput[static_cast<std::size_t>(i)];
    const bool shown = i <= Regions->NumRegions();
    if (shown) {
      row.ChanMinEdit->SetNumber(0, Regions->Region[i].MinChannel());
      row.ChanMaxEdit->SetNumber(0, Regions->Region[i].MaxChannel());
      bottom = std::max(bottom, row.Top() + row.Height());
    }
    row.SetVisible(shown);
  }
  // The inner widget ends below the last visible row, so the scroll range follows the number of
  // regions.
  RegionsScrollBox->widget()->resize(RegionInput[1]->ChanMaxEdit->geometry().right() + 5,
                                     bottom + 4);
  const int method = Regions->Chi2Evaluation == Chi2Evaluation_Integrals ? 1 : 0;
  Chi2MethodButtons->button(method)->setChecked(true);
}

// Writes both bounds whichever field was left. A minimum above the maximum is accepted here,
// because the user may still be about to change the other field; OK sorts them.
void TChi2Form::RegionEditExit(TRegionInput& Sender) {
  if (PerformingSetValues || !Regions) return;
  const int n = Sender.RegionNumber();
  if (n < 1 || n > MaxRegions) return;
  Regions->Region[n].SetMinChannel(RoundEntry(Sender.ChanMinEdit->GetNumber()));
  Regions->Region[n].SetMaxChannel(RoundEntry(Sender.ChanMaxEdit->GetNumber()));
  SetValues();
  SendMessageChi2Change(this, kRegionsChanged);
}

// The copy is taken before the user can edit, so Cancel goes back to the state at showing.
void TChi2Form::showEvent(QShowEvent* Event) {
  TZorvikForm::showEvent(Event);
  OldRegions->SetEqual(Regions);
  SetValues();
}

// A region entered as 200 to 100 becomes 100 to 200. The old maximum is saved first because the
// next line overwrites it.
void TChi2Form::OK() {
  if (Regions) {
    for (int i = 1; i <= Regions->NumRegions(); ++i) {
      TRegion& r = Regions->Region[i];
      if (r.MaxChannel() < r.MinChannel()) {
        const int low = r.MaxChannel();
        r.SetMaxChannel(r.MinChannel());
        r.SetMinChannel(low);
      }
    }
  }
  close();
}

// The model is restored before the fields are filled and the message is sent, so receivers already
// read the old regions again.
void TChi2Form::Cancel() {
  if (Regions) Regions->SetEqual(OldRegions.get());
  SetValues();
  SendMessageChi2Change(this, kRegionsChanged);
  close();
}

// Owner counts on the first call alone; later calls return the existing window whatever they pass.
TChi2Form& GetChi2Form(QWidget* Owner) {
  if (!Chi2Form) Chi2Form = new TChi2Form(Owner);
  return *Chi2Form;
}

// raise brings a window that is already open but covered to the front.
void ShowChi2Form(QWidget* Owner) {
  TChi2Form& form = GetChi2Form(Owner);
  form.show();
  form.raise();
}

}  // namespace zorvik::gui
