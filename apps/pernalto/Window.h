#pragma once
// The calculator's window: the isotope panel (library or custom nucleus,
// mode selection), the setup panel of the chosen mode and the graph panel
// with the chart and the save button. Every command is a slot run by a
// button's released signal; every message is a modal box with the text only.

#include <QString>
#include <QWidget>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <functional>

#include "apps/pernalto/Distribution.h"
#include "apps/pernalto/Nucleus.h"

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

class Window : public QWidget {
  Q_OBJECT

 public:
  explicit Window(QWidget* parent = nullptr);

  // Where the two isotope tables are read from; the program's folder unless set.
  void set_table_folder(const QString& Folder) { table_folder = Folder; }
  // In place of the modal box and the save dialog (unattended runs).
  void set_message_handler(std::function<void(const QString&)> Handler) {
    message_handler = std::move(Handler);
  }
  void set_save_file_name_provider(std::function<QString()> Provider) {
    save_file_name_provider = std::move(Provider);
  }

  const Nucleus& get_nucleus() const { return nucleus; }
  const Distribution& get_distribution() const { return distribution; }

 private slots:
  void angular_distribution_setup();
  void energy_distribution_setup();
  void quick_calculation_setup();
  void create_Nucleus();
  void set_Custom_Nucleus();
  void angular_Distribution();
  void energy_Distribution();
  void quick_Calculation();
  void save_r33_file();

 private:
  QGroupBox* create_isotope_panel();
  QGroupBox* create_setup_panel();
  QGroupBox* create_graph_panel();
  void set_setup_defaults(int A);
  void enable_modes();
  void clear_chart();
  void dress_chart(const QString& Title, const QString& XTitle);
  void show_message(const QString& Text);
  // Whether the nucleus can be computed; the message otherwise.
  bool usable_nucleus();
  std::string tables_folder() const;

  Nucleus nucleus;
  Distribution distribution;
  QString table_folder;
  std::function<void(const QString&)> message_handler;
  std::function<QString()> save_file_name_provider;

 public:
  // The controls, named as in the program's description; public for the
  // window's tests.
  QTabWidget* isotope_tabs = nullptr;
  QDoubleSpinBox *library_a_box = nullptr, *library_z_box = nullptr;
  QDoubleSpinBox *library_mass_box = nullptr, *library_spin_box = nullptr;
  QLabel *library_mass_caption = nullptr, *library_spin_caption = nullptr;
  QPushButton* library_set_button = nullptr;
  QDoubleSpinBox *custom_a_box = nullptr, *custom_z_box = nullptr;
  QDoubleSpinBox *custom_mass_box = nullptr, *custom_spin_box = nullptr;
  QLabel *custom_mass_caption = nullptr, *custom_spin_caption = nullptr;
  QPushButton* custom_set_button = nullptr;
  QRadioButton *angular_mode_button = nullptr, *energy_mode_button = nullptr,
               *quick_mode_button = nullptr;

  QLabel *angular_energy_caption = nullptr, *initial_angle_caption = nullptr,
         *final_angle_caption = nullptr, *angle_step_caption = nullptr;
  QDoubleSpinBox *angular_energy_box = nullptr, *initial_angle_box = nullptr,
                 *final_angle_box = nullptr, *angle_step_box = nullptr;
  QLabel *energy_angle_caption = nullptr, *initial_energy_caption = nullptr,
         *final_energy_caption = nullptr, *energy_step_caption = nullptr;
  QDoubleSpinBox *energy_angle_box = nullptr, *initial_energy_box = nullptr,
                 *final_energy_box = nullptr, *energy_step_box = nullptr;
  QLabel *quick_energy_caption = nullptr, *quick_angle_caption = nullptr, *result_caption = nullptr;
  QDoubleSpinBox *quick_energy_box = nullptr, *quick_angle_box = nullptr, *result_box = nullptr;
  QPushButton *angular_run_button = nullptr, *energy_run_button = nullptr,
              *quick_run_button = nullptr;

  QtCharts::QChartView* chart_view = nullptr;
  QtCharts::QLineSeries* series = nullptr;
  QtCharts::QValueAxis* x_axis = nullptr;
  QtCharts::QLogValueAxis* y_axis = nullptr;
  bool axes_attached = false;
  QPushButton* save_button = nullptr;
};
