/*
 * Lets the user set a nucleus, pick one of three calculations and see the result as a chart or a
 * number. Setting an isotope fills the shared nucleus, enables the mode buttons and loads default
 * inputs; a mode button shows its own inputs and empties the chart. A run button reads the boxes
 * and computes; the two distribution runs also store their points in the shared distribution and
 * plot them, which enables saving. The save step builds the file text from the nucleus and that
 * distribution. The boxes hold keV while the formulas take MeV, so the factors 0.001 and 1000 mark
 * the crossings.
 */
#include "apps/pernalto/Window.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <algorithm>

#include "apps/pernalto/Calculations.h"
#include "apps/pernalto/IsotopeLibrary.h"
#include "apps/pernalto/MottFormulas.h"
#include "apps/pernalto/R33Output.h"
#include "core/StringUtils.h"
#include "platform/AtomicFile.h"

using namespace QtCharts;

namespace {

const char kNoIsotope[] = "You must first enter an Isotope";
const char kBeamAboveBarrier[] =
    "Warning: The beam energy exceeds the Coulomb Barrier of the reaction.";

QLabel* Caption(const QString& Text, QWidget* Parent) {
  auto* label = new QLabel(Text, Parent);
  QFont font = label->font();
  font.setPointSize(10);
  font.setWeight(QFont::Normal);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A number box of the given size, in a small font; wider where a typical
// value with its unit (Sample) would not fit.
QDoubleSpinBox* Box(double Min, double Max, int Decimals, int Width, int Height, QWidget* Parent,
                    const QString& Suffix = {}, const QString& Sample = {}) {
  auto* box = new QDoubleSpinBox(Parent);
  // The decimals come before the range because the spin box rounds its limits to the decimals in
  // force.
  box->setDecimals(Decimals);
  box->setRange(Min, Max);
  box->setAlignment(Qt::AlignCenter);
  box->setSuffix(Suffix);
  QFont font = box->font();
  font.setPointSize(8);
  box->setFont(font);
  // Room for the arrow buttons and the frame beside the text.
  const int needed = Sample.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(Sample) + 32;
  // A sample text 100 pixels wide needs 132, so a box asked to be 120 wide becomes 132; without a
  // sample, Width stands.
  box->setFixedSize(std::max(Width, needed), Height);
  return box;
}

// A button of at least the given size, wider where its text needs it.
QPushButton* Button(const QString& Text, int Width, int Height, QWidget* Parent) {
  auto* button = new QPushButton(Text, Parent);
  button->setMinimumSize(Width, Height);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

// The chart's texts, small enough that the axes keep their labels in the
// graph panel's height.
void UseSmallChartFonts(QChart* Chart, QAbstractAxis* Axis) {
  // Starts from a copy of the chart's own font, so that only the size differs and the family stays
  // the same.
  QFont labels = Chart->font();
  labels.setPointSize(8);
  Axis->setLabelsFont(labels);
  Axis->setTitleFont(labels);
}

// Puts a caption over a box into column Column of a two-row grid.
void AddColumn(QGridLayout* Grid, int Row, int Column, QLabel* Label, QDoubleSpinBox* Box) {
  // Takes up Row and Row + 1, so the next free row for a caller is Row + 2.
  Grid->addWidget(Label, Row, Column, Qt::AlignCenter);
  Grid->addWidget(Box, Row + 1, Column, Qt::AlignCenter);
}

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  // The panels must be built before the connections below, because building them creates the
  // buttons that are connected.
  grid->addWidget(create_isotope_panel(), 0, 0);
  grid->addWidget(create_setup_panel(), 1, 0);
  grid->addWidget(create_graph_panel(), 2, 0);

  // released fires even when the radio button was already checked, so clicking the current mode
  // again runs its setup once more and empties the chart.
  connect(angular_mode_button, &QRadioButton::released, this, &Window::angular_distribution_setup);
  connect(energy_mode_button, &QRadioButton::released, this, &Window::energy_distribution_setup);
  connect(quick_mode_button, &QRadioButton::released, this, &Window::quick_calculation_setup);
  connect(library_set_button, &QPushButton::released, this, &Window::create_Nucleus);
  connect(custom_set_button, &QPushButton::released, this, &Window::set_Custom_Nucleus);
  connect(angular_run_button, &QPushButton::released, this, &Window::angular_Distribution);
  connect(energy_run_button, &QPushButton::released, this, &Window::energy_Distribution);
  connect(quick_run_button, &QPushButton::released, this, &Window::quick_Calculation);
  connect(save_button, &QPushButton::released, this, &Window::save_r33_file);
  // There is nothing to save yet; dress_chart enables the button once a distribution has been
  // drawn.
  save_button->setEnabled(false);

  setWindowTitle(tr("Pernalto"));
  resize(700, 690);
}

QGroupBox* Window::create_isotope_panel() {
  auto* panel = new QGroupBox(this);
  panel->setMaximumSize(600, 200);
  auto* row = new QHBoxLayout(panel);

  isotope_tabs = new QTabWidget(panel);
  auto* library = new QWidget;
  auto* lib = new QGridLayout(library);
  library_a_box = Box(1, 314, 0, 80, 20, library);
  library_z_box = Box(1, 118, 0, 80, 20, library);
  library_mass_box = Box(0.01, 10000, 4, 80, 20, library);
  library_spin_box = Box(0, 20, 1, 80, 20, library);
  library_a_box->setValue(12);
  library_z_box->setValue(6);
  library_mass_box->setValue(12);
  library_spin_box->setValue(0);
  // Mass and spin are only displayed on this tab: create_Nucleus writes them from the table
  // record. They are disabled and lose their arrow buttons so that they do not look like inputs.
  for (QDoubleSpinBox* display : {library_mass_box, library_spin_box}) {
    display->setEnabled(false);
    display->setButtonSymbols(QAbstractSpinBox::NoButtons);
  }
  library_mass_caption = Caption("Mass", library);
  library_spin_caption = Caption("Spin", library);
  library_set_button = Button("Set Isotope", 100, 30, library);
  AddColumn(lib, 0, 0, Caption("A", library), library_a_box);
  AddColumn(lib, 0, 1, Caption("Z", library), library_z_box);
  lib->addWidget(library_set_button, 2, 0, 1, 2, Qt::AlignCenter);
  AddColumn(lib, 3, 0, library_mass_caption, library_mass_box);
  AddColumn(lib, 3, 1, library_spin_caption, library_spin_box);
  isotope_tabs->addTab(library, "Select Isotope from the Library");

  auto* custom = new QWidget;
  auto* cus = new QGridLayout(custom);
  custom_a_box = Box(1, 314, 0, 80, 20, custom);
  custom_z_box = Box(1, 118, 0, 80, 20, custom);
  custom_mass_box = Box(0.01, 10000, 4, 80, 20, custom);
  custom_spin_box = Box(0, 20, 1, 80, 20, custom);
  // The step only guides the arrow buttons. With one decimal, a value such as 0.3 can still be
  // typed, which is why set_Custom_Nucleus checks the spin again.
  custom_spin_box->setSingleStep(0.5);  // spins are multiples of 1/2
  custom_a_box->setValue(12);
  custom_z_box->setValue(6);
  custom_mass_box->setValue(12);
  custom_spin_box->setValue(0);
  custom_mass_caption = Caption("Mass", custom);
  custom_spin_caption = Caption("Spin", custom);
  custom_set_button = Button("Set Isotope", 110, 30, custom);
  AddColumn(cus, 0, 0, Caption("A", custom), custom_a_box);
  AddColumn(cus, 0, 1, Caption("Z", custom), custom_z_box);
  AddColumn(cus, 2, 0, custom_mass_caption, custom_mass_box);
  AddColumn(cus, 2, 1, custom_spin_caption, custom_spin_box);
  cus->addWidget(custom_set_button, 4, 0, 1, 2, Qt::AlignCenter);
  isotope_tabs->addTab(custom, "Set Custom Isotope");
  isotope_tabs->setCurrentIndex(0);
  // Both tab texts stay whole beside the mode selection.
  isotope_tabs->setUsesScrollButtons(false);
  QFont tabFont = isotope_tabs->tabBar()->font();
  tabFont.setPointSize(8);
  isotope_tabs->tabBar()->setFont(tabFont);
  row->addWidget(isotope_tabs, 1);

  auto* modes = new QGroupBox("Mode Selection", panel);
  auto* column = new QVBoxLayout(modes);
  angular_mode_button = new QRadioButton("Angular Distirbution", modes);
  energy_mode_button = new QRadioButton("Energy Distribution", modes);
  quick_mode_button = new QRadioButton("Quick Calculation", modes);
  // The modes stay disabled until an isotope is set, since enable_modes is called only from the
  // two methods behind the "Set Isotope" buttons.
  for (QRadioButton* mode : {angular_mode_button, energy_mode_button, quick_mode_button}) {
    mode->setEnabled(false);
    column->addWidget(mode);
  }
  row->addWidget(modes);
  return panel;
}

QGroupBox* Window::create_setup_panel() {
  auto* panel = new QGroupBox("Experimental Setup", this);
  panel->setMaximumSize(600, 200);
  auto* layout = new QVBoxLayout(panel);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);

  const QString keV = " (keV)", degrees = " (degrees)";
  angular_energy_caption = Caption("Beam Energy", panel);
  initial_angle_caption = Caption("Initial Detection Angle", panel);
  final_angle_caption = Caption("Final Detection Angle", panel);
  angle_step_caption = Caption("step", panel);
  angular_energy_box = Box(0.1, 1e9, 1, 120, 30, panel, keV, "99999.9" + keV);
  // The limits keep the angle away from 0 and 90 degrees, where the sine or the cosine vanishes
  // and the Rutherford terms 1 / S^4 and 1 / C^4 have no finite value. The other detection angle
  // boxes have the same limits for the same reason.
  initial_angle_box = Box(0.1, 89.9, 1, 130, 30, panel, degrees, "89.9" + degrees);
  final_angle_box = Box(0.1, 89.9, 1, 130, 30, panel, degrees, "89.9" + degrees);
  angle_step_box = Box(0.1, 89.9, 1, 120, 30, panel, degrees, "89.9" + degrees);
  AddColumn(grid, 0, 0, angular_energy_caption, angular_energy_box);
  AddColumn(grid, 0, 1, initial_angle_caption, initial_angle_box);
  AddColumn(grid, 0, 2, final_angle_caption, final_angle_box);
  AddColumn(grid, 0, 3, angle_step_caption, angle_step_box);

  energy_angle_caption = Caption("Detection Angle", panel);
  initial_energy_caption = Caption("Initial Beam Energy", panel);
  final_energy_caption = Caption("Final Beam Energy", panel);
  energy_step_caption = Caption("step", panel);
  energy_angle_box = Box(0.1, 89.9, 1, 120, 30, panel, degrees, "89.9" + degrees);
  initial_energy_box = Box(0.1, 1e9, 1, 130, 30, panel, keV, "99999.9" + keV);
  final_energy_box = Box(0.1, 1e9, 1, 130, 30, panel, keV, "99999.9" + keV);
  energy_step_box = Box(0.1, 1e9, 1, 120, 30, panel, keV, "99999.9" + keV);
  // These widgets go into the same grid cells as the angular set above, and the quick inputs below
  // reuse columns 1 and 3. This works only while at most one set is visible, which the three setup
  // methods see to by showing their own set and hiding the others.
  AddColumn(grid, 0, 0, energy_angle_caption, energy_angle_box);
  AddColumn(grid, 0, 1, initial_energy_caption, initial_energy_box);
  AddColumn(grid, 0, 2, final_energy_caption, final_energy_box);
  AddColumn(grid, 0, 3, energy_step_caption, energy_step_box);

  quick_energy_caption = Caption("Beam Energy", panel);
  quick_angle_caption = Caption("Detection Angle", panel);
  result_caption = Caption("Mott Scattering Cross Section", panel);
  quick_energy_box = Box(0.1, 1e12, 1, 100, 30, panel, keV, "99999.9" + keV);
  quick_angle_box = Box(0.1, 89.9, 1, 100, 30, panel, degrees, "89.9" + degrees);
  // Serves as a display for the quick calculation. It sits in row 3 below its caption in row 2,
  // clear of the shared input rows, and stays hidden until a result exists.
  result_box = Box(0.1, 1e12, 3, 200, 30, panel, " (mb/sr)", "99999999.999 (mb/sr)");
  result_box->setValue(10000);
  AddColumn(grid, 0, 1, quick_energy_caption, quick_energy_box);
  AddColumn(grid, 0, 3, quick_angle_caption, quick_angle_box);
  AddColumn(grid, 2, 2, result_caption, result_box);

  // The three run buttons share one cell; only the current mode's is shown.
  auto* buttons = new QHBoxLayout;
  angular_run_button = Button("Get Distribution", 100, 30, panel);
  energy_run_button = Button("Get Distribution", 100, 30, panel);
  quick_run_button = Button("Calculate Cross Section", 200, 30, panel);
  for (QPushButton* run : {angular_run_button, energy_run_button, quick_run_button})
    buttons->addWidget(run, 0, Qt::AlignCenter);
  layout->addLayout(buttons);

  // No mode is selected at the start, so the panel begins empty. A widget added to this panel for
  // one mode belongs in this list as well as in the show and hide lists of the setup methods;
  // otherwise it would be visible before a mode is chosen.
  for (QWidget* w : std::initializer_list<QWidget*>{angular_energy_caption, initial_angle_caption,
                                                    final_angle_caption,    angle_step_caption,
                                                    angular_energy_box,     initial_angle_box,
                                                    final_angle_box,        angle_step_box,
                                                    energy_angle_caption,   initial_energy_caption,
                                                    final_energy_caption,   energy_step_caption,
                                                    energy_angle_box,       initial_energy_box,
                                                    final_energy_box,       energy_step_box,
                                                    quick_energy_caption,   quick_angle_caption,
                                                    quick_energy_box,       quick_angle_box,
                                                    result_caption,         result_box,
                                                    angular_run_button,     energy_run_button,
                                                    quick_run_button})
    w->hide();
  return panel;
}

QGroupBox* Window::create_graph_panel() {
  auto* panel = new QGroupBox("Graph", this);
  panel->setMaximumSize(600, 300);
  auto* layout = new QVBoxLayout(panel);
  auto* chart = new QChart;
  chart->setMargins(QMargins(2, 2, 2, 2));
  QFont title = chart->titleFont();
  title.setPointSize(9);
  chart->setTitleFont(title);
  // The view takes ownership of the chart, so the chart needs no parent of its own and is reached
  // later through chart_view->chart().
  chart_view = new QChartView(chart, panel);
  layout->addWidget(chart_view);
  save_button = Button("Save as R33 file", 100, 30, panel);
  layout->addWidget(save_button, 0, Qt::AlignCenter);
  auto* bottom = new QHBoxLayout;
  auto* credit = new QLabel("Zorvik project, Institute of Applied Ion Physics", panel);
  QFont font = credit->font();
  font.setPointSize(7);
  font.setItalic(true);
  credit->setFont(font);
  // The two empty labels share the stretch and so push the credit line to the right edge.
  bottom->addWidget(new QLabel(panel), 1);
  bottom->addWidget(new QLabel(panel), 1);
  bottom->addWidget(credit, 0, Qt::AlignRight);
  layout->addLayout(bottom);
  return panel;
}

void Window::show_message(const QString& Text) {
  // An installed handler replaces the dialog completely, so messages can be received without a
  // window waiting for a click.
  if (message_handler) {
    message_handler(Text);
    return;
  }
  QMessageBox box(this);
  box.setText(Text);
  // exec() returns only when the user has closed the box, so the caller's remaining steps wait
  // until then.
  box.exec();
}

void Window::clear_chart() {
  QChart* chart = chart_view->chart();
  // The chart owns the series added to it and deletes them here, so the pointer is reset at once.
  // A new series must therefore be assigned to the member after this call, not before, or its
  // pointer would be lost.
  chart->removeAllSeries();  // frees the series
  series = nullptr;
  chart->setTitle(QString());
  // removeAxis hands ownership back to the caller, so the axes have to be deleted here. The flag
  // is set only at the end of dress_chart, which lets this method run before the first plot or
  // twice in a row without touching axes that do not exist.
  if (axes_attached) {
    chart->removeAxis(x_axis);
    chart->removeAxis(y_axis);
    delete x_axis;
    delete y_axis;
    x_axis = nullptr;
    y_axis = nullptr;
    axes_attached = false;
  }
}

void Window::dress_chart(const QString& Title, const QString& XTitle) {
  QChart* chart = chart_view->chart();
  // Expects clear_chart to have run and series to hold its points already. The series has to be in
  // the chart before an axis can be attached to it, and each axis has to be added to the chart
  // before it is attached.
  chart->addSeries(series);
  chart->setTitle(Title);
  chart->setDropShadowEnabled(false);
  chart->legend()->hide();
  chart_view->setRenderHint(QPainter::Antialiasing);
  x_axis = new QValueAxis;
  x_axis->setTitleText(XTitle);
  x_axis->setLabelFormat("%i");
  UseSmallChartFonts(chart, x_axis);
  chart->addAxis(x_axis, Qt::AlignBottom);
  series->attachAxis(x_axis);
  // Rounds the current range of the axis to even tick values, so it has to follow the attachment
  // to the filled series; on a fresh axis it would round a range unrelated to the data.
  x_axis->applyNiceNumbers();
  // A logarithmic axis, because the cross-section spans orders of magnitude: the term 1 / S^4
  // alone is about 1100 at 10 degrees and 4 at 45 degrees. It can show only values above zero.
  y_axis = new QLogValueAxis;
  y_axis->setBase(10);
  y_axis->setTitleText("C.S. (mb/sr)");
  y_axis->setLabelFormat("%g");
  UseSmallChartFonts(chart, y_axis);
  chart->addAxis(y_axis, Qt::AlignLeft);
  series->attachAxis(y_axis);
  chart_view->show();
  axes_attached = true;
  // At this point the runs have already stored the plotted points in distribution, so there is
  // something to write.
  save_button->setEnabled(true);
}

void Window::enable_modes() {
  for (QRadioButton* mode : {angular_mode_button, energy_mode_button, quick_mode_button})
    mode->setEnabled(true);
}

void Window::set_setup_defaults(int A) {
  // In keV, like the boxes: A = 12 gives 6000, so the energy grid is preset to 100 to 6000 keV in
  // steps of 100. Setting an isotope again overwrites whatever was typed into these boxes.
  const double E0 = DefaultBeamEnergy(A);
  angular_energy_box->setValue(E0);
  initial_angle_box->setValue(10);
  final_angle_box->setValue(80);
  angle_step_box->setValue(1);
  energy_angle_box->setValue(45);
  initial_energy_box->setValue(100);
  final_energy_box->setValue(E0);
  energy_step_box->setValue(100);
  quick_energy_box->setValue(E0);
  quick_angle_box->setValue(45);
}

std::string Window::tables_folder() const {
  // An empty table_folder means the folder of the executable, not the current working directory.
  return (table_folder.isEmpty() ? QCoreApplication::applicationDirPath() : table_folder)
      .toStdString();
}

bool Window::usable_nucleus() {
  // A failed library lookup leaves a nucleus of mass 0 while the modes are enabled all the same,
  // so each run asks here before it computes. The limit also turns away a custom mass that is too
  // small: the box accepts 0.5, but this check does not.
  if (nucleus.get_mass() >= kLightestMass) return true;
  show_message(kNoIsotope);
  return false;
}

void Window::angular_distribution_setup() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           angular_energy_caption, initial_angle_caption, final_angle_caption, angle_step_caption,
           angular_energy_box, initial_angle_box, final_angle_box, angle_step_box,
           angular_run_button})
    w->show();
  clear_chart();
  // The plot has just been removed, so saving stays off until the next run. The stored
  // distribution itself is not cleared.
  save_button->setEnabled(false);
  // Together with the list above this covers the whole setup panel, including the quick result.
  // The widgets of the modes share grid cells, so one missing from both lists could stay visible
  // on top of this mode's inputs.
  for (QWidget* w : std::initializer_list<QWidget*>{
           energy_angle_caption, initial_energy_caption, final_energy_caption, energy_step_caption,
           energy_angle_box, initial_energy_box, final_energy_box, energy_step_box,
           energy_run_button, quick_energy_caption, quick_angle_caption, quick_energy_box,
           quick_angle_box, quick_run_button, result_caption, result_box})
    w->hide();
}

void Window::energy_distribution_setup() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           energy_angle_caption, initial_energy_caption, final_energy_caption, energy_step_caption,
           energy_angle_box, initial_energy_box, final_energy_box, energy_step_box,
           energy_run_button})
    w->show();
  // The plot of the former mode goes away together with its inputs, so the graph never shows
  // angles beside the energy boxes.
  clear_chart();
  save_button->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{
           angular_energy_caption, initial_angle_caption, final_angle_caption, angle_step_caption,
           angular_energy_box, initial_angle_box, final_angle_box, angle_step_box,
           angular_run_button, quick_energy_caption, quick_angle_caption, quick_energy_box,
           quick_angle_box, quick_run_button, result_caption, result_box})
    w->hide();
}

void Window::quick_calculation_setup() {
  for (QWidget* w :
       std::initializer_list<QWidget*>{quick_energy_caption, quick_angle_caption, quick_energy_box,
                                       quick_angle_box, quick_run_button})
    w->show();
  // The result caption and box are in neither list. The other two setups hide them and
  // quick_Calculation shows them, so a second click on this mode leaves an earlier result in view.
  for (QWidget* w : std::initializer_list<QWidget*>{
           angular_energy_caption, initial_angle_caption, final_angle_caption, angle_step_caption,
           angular_energy_box, initial_angle_box, final_angle_box, angle_step_box,
           angular_run_button, energy_angle_caption, initial_energy_caption, final_energy_caption,
           energy_step_caption, energy_angle_box, initial_energy_box, final_energy_box,
           energy_step_box, energy_run_button})
    w->hide();
  clear_chart();
  // This mode yields a single number and fills no distribution, so the button stays disabled for
  // as long as the mode is active.
  save_button->setEnabled(false);
}

void Window::create_Nucleus() {
  // The box has no decimals, so the conversion to int loses nothing.
  const int Z = static_cast<int>(library_z_box->value());
  const int A = static_cast<int>(library_a_box->value());
  nucleus.set_Z(Z);
  nucleus.set_A(A);
  const std::string folder = tables_folder();
  const TIsotopeRecord record = FindIsotope(folder, Z, A);
  // Uses the Z of the matched record, not the typed one: after a miss FoundZ is 0, so an isotope
  // that is not in the table does not take the element name of the typed Z.
  nucleus.set_name(FindElementName(folder, record.FoundZ));
  nucleus.set_spin(record.Spin);
  nucleus.set_mass(record.Mass);
  library_spin_caption->show();
  library_mass_caption->show();
  library_spin_box->setValue(record.Spin);
  // After a miss the record's mass is 0, which the box raises to its minimum of 0.01. The nucleus
  // keeps the 0, and that is the value usable_nucleus tests.
  library_mass_box->setValue(record.Mass);
  library_spin_box->show();
  library_mass_box->show();
  enable_modes();
  set_setup_defaults(A);
  // A miss is reported but does not undo the steps above; the runs refuse the nucleus later
  // through usable_nucleus.
  if (record.Mass < kLightestMass)
    show_message("The specified nucleus is not included in the library.");
}

void Window::set_Custom_Nucleus() {
  const double spin = custom_spin_box->value();
  // Checked before anything is stored, so a refused spin leaves the previous nucleus in place. The
  // interference term raises -1 to the power 2s: a spin of 0.7 would give the exponent 1.4 and a
  // result that is not a number.
  if (!IsHalfIntegerSpin(spin)) {
    show_message("The spin must be a whole multiple of 1/2 (0, 0.5, 1, 1.5, ...).");
    return;
  }
  const int Z = static_cast<int>(custom_z_box->value());
  const int A = static_cast<int>(custom_a_box->value());
  nucleus.set_Z(Z);
  nucleus.set_A(A);
  nucleus.set_spin(spin);
  nucleus.set_mass(custom_mass_box->value());
  const std::string folder = tables_folder();
  // The isotope table is not consulted here, so the name is looked up with the typed Z; it stays
  // empty when the name table has no such key.
  nucleus.set_name(FindElementName(folder, Z));
  for (QWidget* w : std::initializer_list<QWidget*>{custom_spin_caption, custom_mass_caption,
                                                    custom_spin_box, custom_mass_box})
    w->show();
  enable_modes();
  set_setup_defaults(A);
  // Shown after each accepted custom isotope, since mass and spin are taken as typed without
  // comparison with the library.
  show_message("Warning: The program cannot determine the existence of the custom isotopes.");
}

void Window::angular_Distribution() {
  const int Z = nucleus.get_Z(), A = nucleus.get_A();
  const double s = nucleus.get_spin(), M = nucleus.get_mass();
  // From keV to MeV: 6000 in the box becomes 6.
  const double E = angular_energy_box->value() * 0.001;
  const double first = initial_angle_box->value(), last = final_angle_box->value();
  const double step = angle_step_box->value();
  // This check and the grid check come before any change, so a refused run leaves the former chart
  // and distribution as they were.
  if (!usable_nucleus()) return;
  const std::string problem = GridProblem(first, last, step, "detection angle");
  // An empty text means that the grid can be used; otherwise the text is the message for the user.
  if (!problem.empty()) {
    show_message(QString::fromStdString(problem));
    return;
  }
  const std::vector<double> angles = AngularGridAngles(first, last, step);
  const std::vector<double> sigma = AngularCrossSections(Z, s, M, E, angles);
  const int n = static_cast<int>(angles.size());
  distribution.set_mode(Distribution::Angular);
  distribution.set_energy(E);
  // Both lists get the same length n, because the file output takes its number of points from the
  // cross-sections and reads the angle at the same index.
  distribution.resize_angles(n);
  distribution.resize_cross_sections(n);
  QVector<QPointF> points(n);
  for (int i = 0; i < n; ++i) {
    distribution.set_angle(i, angles[i]);
    distribution.set_cross_section(i, sigma[i]);
    points[i] = QPointF(angles[i], sigma[i]);
  }
  auto* line = new QLineSeries;
  line->setName("Mott Cross Section Angular Distribution");
  // Has to come before the assignment below: it deletes the old series and sets the member to
  // null. The new line is not in the chart yet, so it is not affected.
  clear_chart();
  series = line;
  series->replace(points);
  // Only a warning; the result is kept and drawn. For Z = 6 and A = 12 the barrier is about 36.2
  // MeV, so the preset 6 MeV stays below it. The chart remains empty while the message is open,
  // since it is dressed afterwards.
  if (E > coulomb_barrier(Z, A)) show_message(kBeamAboveBarrier);
  dress_chart("Angular Distribution (LAB frame)", "Detection Angle ");
}

void Window::energy_Distribution() {
  const int Z = nucleus.get_Z(), A = nucleus.get_A();
  const double s = nucleus.get_spin(), M = nucleus.get_mass();
  const double theta = energy_angle_box->value();
  // The three grid values are converted together, so that the grid, the cross-sections and the
  // barrier comparison are in MeV throughout.
  const double first = initial_energy_box->value() * 0.001;
  const double last = final_energy_box->value() * 0.001;
  const double step = energy_step_box->value() * 0.001;
  if (!usable_nucleus()) return;
  const std::string problem = GridProblem(first, last, step, "beam energy");
  if (!problem.empty()) {
    show_message(QString::fromStdString(problem));
    return;
  }
  const std::vector<double> energies = EnergyGridEnergies(first, last, step);
  const std::vector<double> sigma = EnergyCrossSections(Z, s, M, theta, energies);
  // Counted over the whole grid, so that one message covers the run however many energies lie
  // above the barrier.
  const int above = CountAboveBarrier(energies, coulomb_barrier(Z, A));
  const int n = static_cast<int>(energies.size());
  distribution.set_mode(Distribution::Energy);
  // The fixed angle of this run, which the file header gives as "Theta:".
  distribution.set_angle(theta);
  distribution.resize_energies(n);
  distribution.resize_cross_sections(n);
  QVector<QPointF> points(n);
  for (int i = 0; i < n; ++i) {
    distribution.set_energy(i, energies[i]);
    distribution.set_cross_section(i, sigma[i]);
    // Only the plotted point goes back to keV. The distribution keeps MeV, and R33FileText does
    // its own conversion when the file is written.
    points[i] = QPointF(energies[i] * 1000, sigma[i]);
  }
  auto* line = new QLineSeries;
  line->setName("Mott Cross Section Energy Distirbution");
  clear_chart();
  series = line;
  series->replace(points);
  if (above != 0) show_message("Waring: Some energies exceed the Coulomb barrier of the reaction.");
  // The energies are drawn in keV, the unit of the boxes.
  dress_chart("Energy Distribution (LAB frame)", "Beam Energy (keV) ");
}

void Window::quick_Calculation() {
  const int Z = nucleus.get_Z(), A = nucleus.get_A();
  const double s = nucleus.get_spin(), M = nucleus.get_mass();
  const double theta = quick_angle_box->value();
  const double E = quick_energy_box->value() * 0.001;
  if (!usable_nucleus()) return;
  // Computes the single point directly, without a grid, and leaves the distribution and the chart
  // alone.
  const double sigma = mott_cross_section_lab(Z, s, M, E, theta);
  if (E > coulomb_barrier(Z, A)) show_message(kBeamAboveBarrier);
  // The setup of this mode does not show these two; they appear with the first result, after a
  // barrier warning has been closed.
  result_caption->show();
  result_box->show();
  result_box->setValue(sigma);
}

void Window::save_r33_file() {
  // An installed provider stands in for the file dialog; in both cases an empty name means that
  // the user cancelled, and nothing is written.
  const QString name = save_file_name_provider
                           ? save_file_name_provider()
                           : QFileDialog::getSaveFileName(nullptr, tr("Save result file"), ".",
                                                          tr("r33 file (*.r33)"));
  if (name.isEmpty()) return;
  const std::string text = R33FileText(nucleus, distribution);
  // Empty when no distribution has been computed, so no empty file is created.
  if (text.empty()) return;
  const std::string fileName = name.toStdString();
  int error = 0;
  // Success ends silently; on failure the error code filled in by the call is turned into the text
  // of the message below.
  if (zorvik::platform::WriteFileAtomically(fileName, text, &error)) return;
  show_message(QString::fromStdString(ConcatWords(
      "The result file", QuotedFileName(fileName),
      "could not be written:", zorvik::platform::AtomicWriteErrorText(fileName, error))));
}
