/*
 * Creates and frees the program's windows. FreeWindows leaves null pointers behind, so the
 * destructor can call it again after an earlier call.
 */
#include "gui/main/ProgramEntry.h"

#include <QApplication>

#include "gui/main/DialogMakers.h"
#include "gui/main/FitResultForm.h"
#include "gui/main/MainForm.h"
#include "gui/main/StartUpForm.h"

namespace zorvik::gui {

TProgramEntry::TProgramEntry(const std::vector<std::string>& Args)
    : FOptions(ReadStartOptions(Args)) {
  OLEUser = FOptions.Server ? "" : "User";
}

TProgramEntry::~TProgramEntry() {
  FreeWindows();
  OLEUser.clear();
}

void TProgramEntry::CreateWindows() {
  if (FOptions.ShowStartUp()) {
    StartUpForm = new TStartUpForm;
    StartUpForm->show();
    StartUpForm->repaint();
    // The event loop is not running yet, so pending events are handled here to get the start-up
    // window drawn before the main window is built.
    QCoreApplication::processEvents();
    FStartUpShown = true;
  }
  MainForm = new TMainForm;
  FFitForm = MakeFitForm(nullptr);
  FFitResultForm = std::make_unique<TFitResultForm>();
  if (StartUpForm) {
    // Hiding waits for the start-up window's minimum time.
    StartUpForm->hide();
    // Read after the hide, which does the waiting, and before the delete.
    FStartUpShowTime = StartUpForm->ShowTime;
    delete StartUpForm;
    StartUpForm = nullptr;
  }
  if (FOptions.Minimised())
    MainForm->showMinimized();
  else if (!FOptions.Server)
    MainForm->show();
}

void TProgramEntry::FreeWindows() {
  FFitResultForm.reset();
  FFitForm.reset();
  delete MainForm;
  MainForm = nullptr;
  delete StartUpForm;
  StartUpForm = nullptr;
}

}  // namespace zorvik::gui
