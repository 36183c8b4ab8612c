/*
 * Connects the main window's menu commands, chart popup and status bar to the windows and actions
 * they start. ConnectWindowCommands runs the Wire... functions one after another; each looks its
 * actions up by menu path through Wire, which connects and enables them, and a last call
 * recomputes the command states. The import and its menu items live in a holder object below the
 * form, which ShowPreferences and ReadSpectrumDataFile find again by name. The links of
 * FriendlyMenuNameClick trigger the same actions where they can and call the openers directly
 * where a certain page is wanted.
 */
#include "gui/main/MainFormWindows.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QStatusBar>
#include <QTabWidget>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "core/MessageDlgX.h"
#include "core/TransportKinds.h"
#include "formats/Pernalto.h"
#include "gui/main/ChangeHub.h"
#include "gui/main/ChartDialogs.h"
#include "gui/main/Chi2Form.h"
#include "gui/main/ConversionForm.h"
#include "gui/main/DialogMakers.h"
#include "gui/main/ExperimentForms.h"
#include "gui/main/InspectionForms.h"
#include "gui/main/MainForm.h"
#include "gui/main/Preferences.h"
#include "gui/main/PreferencesForm.h"
#include "gui/main/RBSChart.h"
#include "gui/main/SmoothForm.h"
#include "gui/main/SpectrumImport.h"
#include "gui/main/SpectrumImportMenu.h"
#include "gui/main/ToolForms.h"
#include "gui/main/WaitCursor.h"
#include "gui/main/WebPage.h"
#include "gui/main/ZorvikForm.h"
#include "platform/MessagePresenter.h"

namespace zorvik::gui {

namespace {

// The import of the document and its items, owned by the main window.
class TImportHolder : public QObject {
 public:
  // The name must be set here, since ImportOf has no other way to find the holder again.
  explicit TImportHolder(QObject* Parent) : QObject(Parent) { setObjectName(kName); }
  static constexpr const char* kName = "SpectrumImport";
  TSpectrumImport Import;
  TSpectrumImportActions Actions;
};

// Null until WireImport has run. The cast is unchecked, so no other direct child of the form may
// carry this name.
TImportHolder* ImportOf(const TMainForm& Form) {
  // Without a meta-object of its own the holder is found by its name.
  return static_cast<TImportHolder*>(
      Form.findChild<QObject*>(TImportHolder::kName, Qt::FindDirectChildrenOnly));
}

// Connects Path's action to Run and enables it; a missing item is skipped.
void Wire(TMainForm& Form, const QString& Path, std::function<void()> Run) {
  // An empty Run counts like a missing action: a hook that is not set leaves its menu item
  // unconnected and in its former state. Calling Wire twice for one path would run the command
  // twice per click.
  QAction* a = Form.MenuAction(Path);
  if (!a || !Run) return;
  QObject::connect(a, &QAction::triggered, &Form, [Run = std::move(Run)] { Run(); });
  a->setEnabled(true);
}

// A window of the application: shown and brought to the front.
void Present(TZorvikForm* Window) {
  // Null is accepted, so callers can pass on the result of a window lookup without testing it.
  if (!Window) return;
  Window->show();
  Window->raise();
  Window->activateWindow();
}

// Called before a window opens, so the document counts as changed even if the user then edits
// nothing.
void Unsaved() { DataSaved = false; }

// The Show hook is called untested; WireWindows connects these commands only when it is set.
// TargetOut is the one kind that leaves the saved state alone.
void ShowTargetEditor(int Kind) {
  if (Kind != ttTargetOut) Unsaved();
  TargetEditors().Show(Kind);
  // Runs after Show, so that the editor asked for here is the one just shown; without the Editor
  // hook nothing is raised.
  if (TargetEditors().Editor) Present(TargetEditors().Editor(Kind, false));
}

// Page is -1 from the menu and 0 to 4 from the links. Both callers test the hook first, because it
// is called here without a check.
void ShowCalculation(int Page) {
  Unsaved();
  CalcWindowOpeners().ShowSetupCalculation(Page);
}

// The registrations are tested once, while wiring: a window registered after this call gets no
// menu connection. Dialogs must therefore register before ConnectWindowCommands runs.
void WireWindows(TMainForm& Form) {
  if (SetupExperimentRegistered())
    Wire(Form, "Setup > Experiment...", [] {
      Unsaved();
      ShowSetupExperiment();
      Present(SetupExperimentWindow());
    });
  if (ExperimentFormsRegistered()) {
    const std::pair<const char*, TExperimentForm> more[] = {
        {"Setup > Experiment: More options > Detector type...", TExperimentForm::DetectorType},
        {"Setup > Experiment: More options > Detector geometry...",
         TExperimentForm::DetectorGeometry},
        {"Setup > Experiment: More options > Live time and pile-up...", TExperimentForm::LiveTime}};
    // Kind is copied into the lambda because the table is local and gone by the time of the click;
    // a structured binding also needs the explicit form of capture.
    for (const auto& [path, kind] : more)
      Wire(Form, path, [kind = kind] { ShowExperimentForm(kind); });
  }
  const TCalcWindowOpeners& o = CalcWindowOpeners();
  if (o.ShowSetupCalculation) Wire(Form, "Setup > Calculation...", [] { ShowCalculation(-1); });
  if (TargetEditors().Show) {
    Wire(Form, "Target > Target...", [] { ShowTargetEditor(ttTarget); });
    Wire(Form, "Target > TargetOut...", [] { ShowTargetEditor(ttTargetOut); });
    Wire(Form, "Target > Foil...", [] { ShowTargetEditor(ttFoil); });
    Wire(Form, "Target > Window...", [] { ShowTargetEditor(ttWindow); });
  }
  if (CalculatorFormsRegistered()) {
    Wire(Form, "Calculate > Kinematics...", [] { Present(KinematikFormWindow()); });
    Wire(Form, "Calculate > Cross-section...", [] { Present(CrossSecFormWindow()); });
  }
  // These four hooks are copied into the connections as they are now, so replacing one later does
  // not change what the menu runs.
  Wire(Form, "Calculate > Stopping...", o.ShowCalculationStopping);
  Wire(Form, "Calculate > Particles*sr...", o.ShowParticlesSr);
  Wire(Form, "Calculate > Exit angle beta...", o.ShowBeta);
  Wire(Form, "Calculate > Subtract pile-up...", o.ShowPileupSubtract);
}

// The hub reaches the editors through their hooks, as registered when used.
void JoinHubs() {
  // Each lambda asks TargetEditors again when it is called and copes with an unset hook, here by
  // answering false. Unlike the menu commands, these links therefore also work with editors
  // registered later.
  SetTargetEditorHasOldElements(
      [] { return TargetEditors().HasOldElements && TargetEditors().HasOldElements(); });
  RegisterTargetSummaryClose("TargetForm", [](const TMessage& Msg) {
    if (TargetEditors().TargetSummaryClose) TargetEditors().TargetSummaryClose(Msg);
  });
  TMainForm::SetDocumentEditorCloser("SetupExperimentForm", [] { CloseSetupExperimentForms(); });
  TMainForm::SetDocumentEditorCloser("SetupCalculationForm", [] {
    // The window is looked up by name at the time of closing; if there is none, nothing needs to
    // be done.
    if (TZorvikForm* f = AppForm("SetupCalculationForm")) f->close();
  });
  TMainForm::SetDocumentEditorCloser("TargetForm", [] {
    if (TargetEditors().CloseAll) TargetEditors().CloseAll();
  });
}

// Without a message dialog the question cannot be asked, and then nothing is deleted.
void DeleteExperimentalData(TMainForm& Form) {
  if (!MessageDlgX ||
      MessageDlgX->ShowConfirmation("", "Do you really want to delete the experimental data?") !=
          platform::mrYes)
    return;
  TRBSChart& chart = *Form.RBSChart();
  // Automatic repainting is off while the series are emptied, so the chart is not drawn half
  // cleared. The earlier setting is put back instead of a plain true, since it may have been off
  // already, and one explicit Repaint follows.
  const bool repaint = chart.AutoRepaint();
  chart.SetAutoRepaint(false);
  chart.ExpSeries->ClearPoints();
  chart.ExpSeries->SetSpectrumName("Experimental");
  chart.ExpSmoothSeries->ClearPoints();
  chart.ExpSmoothSeries->SetSpectrumName("Smoothed");
  chart.SetAutoRepaint(repaint);
  chart.Repaint();
  // These calls come after the clearing, so that menu items and spectrum windows are updated from
  // the emptied series.
  Form.SetExpSpectrumEnabled();
  Form.SetSmoothedSpectrumEnabled();
  Form.UpdateSpectrumForms();
}

// Follows the same steps as DeleteExperimentalData, but also resets the element series and
// switches the element and isotope spectra off before their menu items are updated.
void DeleteSimulatedData(TMainForm& Form) {
  if (!MessageDlgX ||
      MessageDlgX->ShowConfirmation("", "Do you really want to delete all simulated data?") !=
          platform::mrYes)
    return;
  TRBSChart& chart = *Form.RBSChart();
  const bool repaint = chart.AutoRepaint();
  chart.SetAutoRepaint(false);
  chart.SimSeries->ClearPoints();
  chart.SimSeries->SetSpectrumName("Simulated");
  chart.ResetAllElementSeries();
  Form.SetElementSpectraActive(false);
  Form.SetIsotopeSpectraActive(false);
  chart.SetAutoRepaint(repaint);
  chart.Repaint();
  Form.SetSimSpectrumEnabled();
  Form.SetElementSpectraEnabled();
  Form.SetIsotopeSpectraEnabled();
  Form.UpdateSpectrumForms();
}

void WirePlot(TMainForm& Form) {
  TRBSChart* chart = Form.RBSChart();
  Wire(Form, "Plot > Rescale x-axis", [chart] {
    chart->ScaleX(nullptr);
    chart->replot();
  });
  Wire(Form, "Plot > Rescale y-axis", [chart] {
    chart->ScaleY(nullptr);
    chart->replot();
  });
  Wire(Form, "Plot > Unzoom", [chart] {
    chart->ResetZoom();
    chart->replot();
  });
  TMainForm* form = &Form;
  Wire(Form, "Plot > Delete experimental data", [form] { DeleteExperimentalData(*form); });
  Wire(Form, "Plot > Delete simulated data", [form] { DeleteSimulatedData(*form); });

  // The popup of the chart runs the Plot actions themselves: one tick each.
  auto* popup = new QMenu(chart);
  popup->setObjectName("RBSChartPopupMenu");
  // Because the action itself is shared, its enabled state and tick agree in both menus, and
  // actions wired later, such as the axis dialogs, work from the popup too. A path without an
  // action is left out.
  const auto add = [&Form, popup](QMenu* Menu, const char* Path) {
    if (QAction* a = Form.MenuAction(Path)) Menu->addAction(a);
  };
  add(popup, "Plot > Rescale x-axis");
  add(popup, "Plot > Rescale y-axis");
  popup->addSeparator();
  add(popup, "Plot > Unzoom");
  popup->addSeparator();
  QMenu* show = popup->addMenu("Show spectrum");
  // The joined path is a temporary string that lives until the call of add ends, long enough for
  // the lookup.
  for (const char* item : {"Show experimental spectrum", "Show smoothed experimental spectrum",
                           "Show simulated spectrum", "Show simulated element spectra",
                           "Show simulated isotope spectra"})
    add(show, (std::string("Plot > Show spectrum > ") + item).c_str());
  popup->addSeparator();
  for (const char* item : {"x-Axis...", "y-Axis...", "Spectrum...", "Legend..."})
    add(popup, (std::string("Plot > ") + item).c_str());
  // Only with this policy does Qt emit customContextMenuRequested. The position arrives in chart
  // coordinates, while a popup is placed in screen coordinates, hence the mapping.
  chart->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(chart, &QWidget::customContextMenuRequested, popup,
                   [chart, popup](const QPoint& At) { popup->popup(chart->mapToGlobal(At)); });
}

// One set of import items: the File menu's own, connected to the import.
void WireImport(TMainForm& Form) {
  // The holder is on the heap below the form, so the references to its import captured in the menu
  // connections stay valid after this function returns.
  auto* holder = new TImportHolder(&Form);
  TSpectrumImport& import = holder->Import;
  TMainForm* form = &Form;
  import.Chart = Form.RBSChart();
  import.DialogParent = &Form;
  import.SetDataSaved = [](bool Value) { DataSaved = Value; };
  import.AutoScaling = [form] { return form->AutoScaling(); };
  import.UpdateShowSpectrumItems = [form] {
    form->SetExpSpectrumActive(true);
    form->SetExpSpectrumEnabled();
    form->SetSmoothedSpectrumEnabled();
  };
  import.UpdateSpectrumForms = [form] { form->UpdateSpectrumForms(); };
  import.ShowChi2 = [form] { form->ShowChi2(); };
TSpectrumImportActions& a = holder->Actions;
a.ReadSpectrumDataMenu = Form.Menu("File > Read spectrum data");
a.RUMPMenu = Form.Menu("File > RUMP");
// Two indexes are in play: i is the position in the menu and the slot in Items, while format picks
// the caption from SpectrumFormats and is what the import receives.
for (std::size_t i = 0; i < SpectrumMenuItems.size(); ++i) {
  const int format = SpectrumMenuItems[i].Format;
  QString caption = QString::fromUtf8(SpectrumFormats[static_cast<std::size_t>(format)].Caption);
  // The ampersand marks the shortcut letter in Qt menus, and the lookup path is built without it:
  // a caption "&Name" would be searched as "Name".
  caption.remove('&');
  a.Items[i] = Form.MenuAction("File > Read spectrum data > " + caption);
  Wire(Form, "File > Read spectrum data > " + caption,
       [&import, format] { import.OpenDataFile(format); });
  // Three formats also have a tool button, which is stored beside the menu items so that
  // SetSpectrumDataVisible receives both in one structure.
  if (format == SpectrumDataFormat_ASCII) a.ASCIIButton = Form.ASCIIToolButton;
  if (format == SpectrumDataFormat_CAM) a.CanberraButton = Form.CAMToolButton;
  if (format == SpectrumDataFormat_User) a.UserButton = Form.UserToolButton;
}
Wire(Form, "File > RUMP > Read RBS File...",
     [&import] { import.OpenDataFile(SpectrumDataFormat_RUMPRBS); });
Wire(Form, "File > RUMP > Read Sample Description File...",
     [&import] { import.ReadRUMPSampleDescription(); });
Wire(Form, "File > RUMP > Write Sample Description File...",
     [&import] { import.WriteRUMPSampleDescription(); });
// The RUMP commands are not part of Items and are therefore listed by path; a new import command
// outside the table has to be added here as well.
for (const char* path :
     {"File > RUMP > Read RBS File...", "File > RUMP > Read Sample Description File...",
      "File > RUMP > Write Sample Description File..."})
  Form.GuardWhileBusy(Form.MenuAction(path));
for (QAction* item : a.Items) Form.GuardWhileBusy(item);
}

void WireHelp(TMainForm& Form) {
  Wire(Form, "Help > IBANDL cross-sections", [] {
    TWebPage page;
    page.URL = IBANDLPageURL();
    page.Open();
  });
  Wire(Form, "Help > Mott cross-sections", [] {
    // The cursor object lives until the end of the lambda and so spans the whole call.
    TWaitCursor cursor(true);
    MottCrossSections();
  });
  QAction* preferences = Form.MenuAction("Options > Preferences...");
  if (preferences) {
    // The frame's own connection shows the dialog without its pages and
    // without applying the import visibility.
    QObject::disconnect(preferences, &QAction::triggered, &Form, nullptr);
    TMainForm* form = &Form;
    QObject::connect(preferences, &QAction::triggered, &Form,
                     [form] { ShowPreferences(*form, TPreferencesPage::Keep); });
  }
}

// ---------------------------------------------------------------- tool windows

constexpr const char* kChi2Path = "Tools > \u03a7\u00b2 evaluation...";

// A double click on the status bar: the panel under the mouse by the panel
// widths from the left, right of the last one counting as the last; on the
// chi-square panel the chi-square window opens.
class TStatusBarClicks : public QObject {
 public:
  explicit TStatusBarClicks(TMainForm& Form) : QObject(Form.StatusBar()), FForm(Form) {}

 protected:
  // The filter sits on the status bar and on its panels, so the position is first converted to
  // status bar coordinates. The cast to QWidget holds because it is installed on nothing else.
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Event->type() != QEvent::MouseButtonDblClick) return QObject::eventFilter(Object, Event);
    auto* w = static_cast<QWidget*>(Object);
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    const int x = w->mapTo(FForm.StatusBar(), mouse->pos()).x();
    int panel = 0, right = 0;
    // With widths 100, 80 and 60, x = 150 fails against 100, passes against 180 and gives panel 1;
    // x = 100 also belongs to panel 1. From 240 on the loop runs out and leaves 3, so the last
    // panel's width is never needed.
    for (; panel < 3; ++panel) {
      right += FForm.StatusBarPanel(panel)->width();
      if (x < right) break;
    }
    // Going through the menu action keeps one route to the window, and the test for enabled stops
    // a double click from opening what the menu refuses.
    if (panel == 3)
      if (QAction* a = FForm.MenuAction(kChi2Path); a && a->isEnabled()) a->trigger();
    // The double click is used up on every panel, so a click on a label does not go on to the
    // status bar and get handled twice.
    return true;
  }

 private:
  TMainForm& FForm;
};

// The series the Spectrum dialog opens on: measured, smoothed or simulated,
// the first of them that is shown.
TSpectrumSeries* ShownSpectrum(const TRBSChart& Chart) {
  // The existence test stands first in each condition, so that a series pointer is not followed
  // before its series exists.
  if (Chart.ExpSeriesExists() && Chart.ExpSeries->Active()) return Chart.ExpSeries;
  if (Chart.ExpSmoothSeriesExists() && Chart.ExpSmoothSeries->Active())
    return Chart.ExpSmoothSeries;
  if (Chart.SimSeriesExists() && Chart.SimSeries->Active()) return Chart.SimSeries;
  return nullptr;
}

void WireToolWindows(TMainForm& Form) {
  TMainForm* form = &Form;
  TRBSChart* chart = Form.RBSChart();
  Wire(Form, "Tools > Data reader...", [form, chart] { ShowDataReaderForm(*chart, form); });
  Wire(Form, "Tools > Integrate spectrum...", [form, chart] { ShowIntegrateForm(*chart, form); });
  Wire(Form, "Tools > Nearest elements...",
       [form, chart] { ShowNearestElementForm(*chart, form); });
  // SmoothForm is read only after ShowSmoothForm has run, at the time of the click; the chi-square
  // and density commands below keep the same order.
  Wire(Form, "Tools > Smoothed experimental spectrum...", [form] {
    ShowSmoothForm(form);
    Present(SmoothForm);
  });
  Wire(Form, kChi2Path, [form] {
    ShowChi2Form(form);
    Present(Chi2Form);
  });
  Wire(Form, "Calculate > Density...", [form] {
    ShowConversionForm(form);
    Present(ConversionForm);
  });
  TMainForm::SetSpectrumForm("SpectrumToolForms",
                             [](TRBSChart& Chart) { UpdateSpectrumToolForms(&Chart); });
  // The lambdas read the global pointers on each request, so the lookup follows a form that is
  // created or closed later.
  RegisterAppForm("SmoothForm", []() -> TZorvikForm* { return SmoothForm; });
  RegisterAppForm("Chi2Form", []() -> TZorvikForm* { return Chi2Form; });
  auto* clicks = new TStatusBarClicks(Form);
  Form.StatusBar()->installEventFilter(clicks);
  // A label gets its mouse events before the status bar does, so each panel needs the filter as
  // well.
  for (int i = 0; i < 4; ++i)
    if (QLabel* panel = Form.StatusBarPanel(i)) panel->installEventFilter(clicks);

  // The chart's dialogs, for the Plot menu as for the chart's double clicks.
  InstallChartDialogs();
  // The menu enters through the chart's own double-click function, so both ways open the same
  // dialog.
  Wire(Form, "Plot > x-Axis...", [chart] { chart->DblClickAxis(chart->xAxis); });
  Wire(Form, "Plot > y-Axis...", [chart] { chart->DblClickAxis(chart->yAxis); });
  Wire(Form, "Plot > Spectrum...", [chart] {
    if (TSpectrumSeries* s = ShownSpectrum(*chart))
      chart->ShowSeriesDialog(s);
    else if (MessageDlgX)
      MessageDlgX->ShowError(
          "No spectrum",
          "Problem dispaying spectrum parameters.\r\nThe graph does not contain any spectra.");
  });
  Wire(Form, "Plot > Legend...", [form, chart] {
    if (chart->ClickLegend(true)) form->UpdateSpectrumForms();
  });
  // A double click on the legend: the chart's own handler runs first.
  QObject::connect(chart, &QCustomPlot::legendDoubleClick, form,
                   [form] { form->UpdateSpectrumForms(); });
}

}  // namespace

// UpdateCommandStates has to be last, because Wire enables whatever it connects, whether or not
// there is data for it. A second run would double the connections and add a second import holder.
void ConnectWindowCommands(TMainForm& Form) {
  WireWindows(Form);
  WirePlot(Form);
  WireImport(Form);
  WireHelp(Form);
  WireToolWindows(Form);
  JoinHubs();
  Form.UpdateCommandStates();
}

void ShowPreferences(TMainForm& Form, TPreferencesPage Page) {
  auto dialog = std::make_unique<TPreferencesForm>();
  // The order must match TPreferencesPage, whose value is the index: Saving is 2 and picks
  // SavingSheet. Keep is -1 and must not reach the array; it leaves the dialog on the page it
  // opens with.
  QWidget* const pages[] = {dialog->PrintSheet, dialog->SpectrumDataSheet, dialog->SavingSheet,
                            dialog->DirectoriesSheet};
  if (Page != TPreferencesPage::Keep)
    dialog->PageControl->setCurrentWidget(pages[static_cast<int>(Page)]);
  // Any other result than OK leaves the import items as they are.
  if (dialog->ShowModal() != platform::mrOk) return;
  if (TImportHolder* holder = ImportOf(Form); holder && DataPreferences)
    SetSpectrumDataVisible(holder->Actions, *DataPreferences, Form.GetSimulationMode());
}

// True means that the text is a known link, not that a window opened: a missing action or an unset
// hook is passed over silently.
bool FriendlyMenuNameClick(TMainForm& Form, const std::string& Text) {
  const auto run = [&Form](const char* Path) {
    if (QAction* a = Form.MenuAction(Path)) a->trigger();
  };
  // The menu command always passes -1, so links to a single page call the opener themselves.
  const auto calc = [](int Page) {
    if (CalcWindowOpeners().ShowSetupCalculation) ShowCalculation(Page);
  };
  TMainForm* form = &Form;
  const auto prefs = [form](TPreferencesPage Page) { ShowPreferences(*form, Page); };
  using P = TPreferencesPage;
  // The table is built anew for each call, which lets its entries refer to the local helpers. Keys
  // must match exactly, and some differ from the menu path, such as those that start with
  // "Experiment:" without "Setup > ".
  const std::map<std::string, std::function<void()>> links = {
      {"Setup > Experiment", [&] { run("Setup > Experiment..."); }},
      {"Setup > Experiment > Energy spread of incident beam",
       [&] { run("Setup > Experiment..."); }},
      {"Experiment: More options > Live time and pile-up",
       [&] { run("Setup > Experiment: More options > Live time and pile-up..."); }},
      {"Experiment: More options > Detector type",
       [&] { run("Setup > Experiment: More options > Detector type..."); }},
      {"Experiment: More options > Detector geometry",
       [&] { run("Setup > Experiment: More options > Detector geometry..."); }},
      {"Setup > Calculation", [&] { run("Setup > Calculation..."); }},
      {"Setup > Calculation : Parameter", [&] { calc(0); }},
      {"Setup > Calculation : Options", [&] { calc(1); }},
      {"Setup > Calculation : Stepwidths", [&] { calc(2); }},
      {"Setup > Calculation : Pile-up", [&] { calc(3); }},
      {"Setup > Calculation : Roughness", [&] { calc(4); }},
      {"Target > Target", [&] { run("Target > Target..."); }},
      {"Target > Foil", [&] { run("Target > Foil..."); }},
      {"Target > Window", [&] { run("Target > Window..."); }},
      {"Reactions", [&] { run("Reactions"); }},
      {"Options > Preferences", [&] { prefs(P::Keep); }},
      {"Options > Preferences : Print", [&] { prefs(P::Print); }},
      {"Options > Preferences : Spectrum data", [&] { prefs(P::SpectrumData); }},
      {"Options > Preferences : Saving", [&] { prefs(P::Saving); }},
      {"Options > Preferences : Directories", [&] { prefs(P::Directories); }},
  };
  const auto it = links.find(Text);
  if (it == links.end()) return false;
  it->second();
  return true;
}

// A missing import ends the test early, so the file is then not touched.
bool ReadSpectrumDataFile(TMainForm& Form, const std::string& FileName, int Format) {
  TImportHolder* holder = ImportOf(Form);
  return holder && holder->Import.ReadDataFile(FileName, Format);
}

}  // namespace zorvik::gui
