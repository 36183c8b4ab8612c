// The calculator's real window on Qt's offscreen platform: start state,
// nucleus, the three modes with their chart and save states, the messages,
// the saved file; grabs of the three modes for review.

#include "apps/pernalto/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtCharts/QChart>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/CommaLocale.h"
#include "tests/common/TestEnvironment.h"
#include "tests/gui/Screenshot.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Binary mode keeps the line ends as written. A file that cannot be opened gives an empty string,
// which then fails the HasSubstr checks.
std::string ReadFile(const std::filesystem::path& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Drives the window through its own widgets and looks at its members directly. The handlers set
// here take the place of message boxes and the file dialog, so nothing waits for a user; messages
// collect in Messages until a test clears them.
class PernaltoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    W.set_table_folder(QString::fromStdString(std::string(ZORVIK_PROGRAM_DIR) + "/Pernalto"));
    W.set_message_handler([this](const QString& Text) { Messages.push_back(Text.toStdString()); });
    // SaveName is read at the moment of the click, so a test sets it before it presses Save. An
    // empty name stands for a cancelled dialog.
    W.set_save_file_name_provider([this] { return QString::fromStdString(SaveName); });
    // Without this isVisible() would be false for all child widgets, and the visibility checks
    // would say nothing about the modes.
    W.show();
  }
  void Click(QAbstractButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }
  // The chart frees the drawings of removed axes by deferred deletion, which
  // the event loop serves between two commands; served here before the grab.
  void Grab(const char* Name) {
    // processEvents() alone leaves deferred deletions pending, so they are sent by their type
    // first. What follows handles the remaining events before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    zorvik::test::SaveScreenshot(W, Name);
  }
  // Values in the boxes do not change the nucleus by themselves; the set button takes them over.
  // The same holds for SetCustom.
  void SetLibrary(int Z, int A) {
    W.library_z_box->setValue(Z);
    W.library_a_box->setValue(A);
    Click(W.library_set_button);
  }
  void SetCustom(int Z, int A, double Mass, double Spin) {
    W.custom_z_box->setValue(Z);
    W.custom_a_box->setValue(A);
    W.custom_mass_box->setValue(Mass);
    W.custom_spin_box->setValue(Spin);
    Click(W.custom_set_button);
  }
  // A chart without a series counts as 0 points. Only the first series is looked at, and the cast
  // relies on it being a line series.
  int ChartPoints() const {
    const auto all = W.chart_view->chart()->series();
    return all.isEmpty() ? 0 : static_cast<QtCharts::QLineSeries*>(all.first())->count();
  }
  // Captions, boxes and run buttons of all three modes, for the check that none of them shows at
  // the start. A control added to a mode must be added here too, or that check passes it over.
  std::vector<QWidget*> SetupControls() const {
    return {W.angular_energy_caption, W.initial_angle_caption,
            W.final_angle_caption,    W.angle_step_caption,
            W.angular_energy_box,     W.initial_angle_box,
            W.final_angle_box,        W.angle_step_box,
            W.energy_angle_caption,   W.initial_energy_caption,
            W.final_energy_caption,   W.energy_step_caption,
            W.energy_angle_box,       W.initial_energy_box,
            W.final_energy_box,       W.energy_step_box,
            W.quick_energy_caption,   W.quick_angle_caption,
            W.quick_energy_box,       W.quick_angle_box,
            W.result_caption,         W.result_box,
            W.angular_run_button,     W.energy_run_button,
            W.quick_run_button};
  }

  Window W;
  std::vector<std::string> Messages;
  std::string SaveName;
  zorvik::test::TTestFolder Folder{"pernalto"};
};

TEST_F(PernaltoWindow, StartState) {
  EXPECT_EQ(W.windowTitle(), "Pernalto");
  EXPECT_EQ(W.size(), QSize(700, 690));
  for (QRadioButton* mode : {W.angular_mode_button, W.energy_mode_button, W.quick_mode_button})
    EXPECT_FALSE(mode->isEnabled());
  EXPECT_EQ(W.angular_mode_button->text(), "Angular Distirbution");
  EXPECT_FALSE(W.save_button->isEnabled());
  for (QWidget* w : SetupControls()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
  EXPECT_TRUE(W.chart_view->isVisible());
  EXPECT_EQ(ChartPoints(), 0);
  EXPECT_FALSE(W.axes_attached);
  // The result box starts at 10000, a value that the Messages test uses again to see that a
  // refused quick run has not written a result.
  EXPECT_EQ(W.result_box->value(), 10000);
  EXPECT_EQ(W.library_mass_box->isEnabled(), false);
}

TEST_F(PernaltoWindow, ModesChartsAndSaving) {
  SetLibrary(6, 12);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(W.get_nucleus().get_name(), "C");
  EXPECT_EQ(W.get_nucleus().get_mass(), 12.0);
  EXPECT_EQ(W.library_mass_box->value(), 12.0);
  for (QRadioButton* mode : {W.angular_mode_button, W.energy_mode_button, W.quick_mode_button})
    EXPECT_TRUE(mode->isEnabled());
  // 6000 keV is the default beam energy for A = 12. Setting the nucleus puts it into the box of
  // each mode, while the initial energy of the energy grid keeps its 100.
  EXPECT_EQ(W.angular_energy_box->value(), 6000);
  EXPECT_EQ(W.final_energy_box->value(), 6000);
  EXPECT_EQ(W.quick_energy_box->value(), 6000);
  EXPECT_EQ(W.initial_energy_box->value(), 100);

  Click(W.angular_mode_button);
  EXPECT_TRUE(W.angular_run_button->isVisible());
  EXPECT_FALSE(W.energy_run_button->isVisible());
  Click(W.angular_run_button);
  EXPECT_TRUE(Messages.empty());
  // The angle boxes start at 10, 80 and 1, which makes 71 points.
  EXPECT_EQ(ChartPoints(), 71);
  EXPECT_EQ(W.get_distribution().size(), 71);
  EXPECT_TRUE(W.axes_attached);
  EXPECT_EQ(W.y_axis->base(), 10);
  EXPECT_EQ(W.chart_view->chart()->title(), "Angular Distribution (LAB frame)");
  EXPECT_TRUE(W.save_button->isEnabled());
  Grab("pernalto-angular");
  SaveName = (Folder.Path() / "angular.r33").string();
  Click(W.save_button);
  const std::string angular = ReadFile(SaveName);
  EXPECT_THAT(angular, HasSubstr("\nEnergy: 6000.0\n"));
  EXPECT_THAT(angular, HasSubstr("\nData:\n10.0 0.0 "));

  // Choosing the mode again empties the chart; the record stays.
  Click(W.angular_mode_button);
  EXPECT_EQ(ChartPoints(), 0);
  EXPECT_FALSE(W.axes_attached);
  // Saving is tied to the chart, not to the record: the distribution still has its 71 points, but
  // with an empty chart the button is off.
  EXPECT_FALSE(W.save_button->isEnabled());
  EXPECT_EQ(W.get_distribution().size(), 71);

  Click(W.energy_mode_button);
  EXPECT_FALSE(W.angular_run_button->isVisible());
  EXPECT_TRUE(W.energy_run_button->isVisible());
  Click(W.energy_run_button);
  // 100 to 6000 keV in steps of 100.
  EXPECT_EQ(ChartPoints(), 60);
  EXPECT_EQ(W.chart_view->chart()->title(), "Energy Distribution (LAB frame)");
  Grab("pernalto-energy");

  Click(W.quick_mode_button);
  EXPECT_EQ(ChartPoints(), 0);
  EXPECT_FALSE(W.save_button->isEnabled());
  EXPECT_FALSE(W.result_box->isVisible());
  Click(W.quick_run_button);
  // The same reference value as in the formula test, for 6 MeV and 45 degrees, now reached from
  // the window's own start values and its conversion from keV.
  EXPECT_NEAR(W.result_box->value(), 8433, 1);
  EXPECT_TRUE(W.result_box->isVisible());
  EXPECT_TRUE(W.result_caption->isVisible());
  // A quick run gives a single number and no distribution, so there is nothing to save.
  EXPECT_FALSE(W.save_button->isEnabled());
  Grab("pernalto-quick");
  Click(W.quick_mode_button);
  EXPECT_TRUE(W.result_box->isVisible()) << "a quick result stays in quick mode";
  Click(W.energy_mode_button);
  EXPECT_FALSE(W.result_box->isVisible());
  EXPECT_TRUE(Messages.empty());
}

TEST_F(PernaltoWindow, Messages) {
  // A nucleus that is not in the library becomes current but cannot be computed.
  SetLibrary(6, 40);
  EXPECT_THAT(Messages, ElementsAre("The specified nucleus is not included in the library."));
  // The modes open for an unknown nucleus as well; it is the run commands that refuse it.
  EXPECT_TRUE(W.angular_mode_button->isEnabled());
  Messages.clear();
  Click(W.angular_mode_button);
  // The energy button is hidden in angular mode, but a click sent straight to the widget still
  // arrives. So each command has to check the nucleus itself and cannot rely on its button being
  // out of reach.
  for (QPushButton* run : {W.angular_run_button, W.energy_run_button, W.quick_run_button})
    Click(run);
  EXPECT_THAT(Messages,
              ElementsAre("You must first enter an Isotope", "You must first enter an Isotope",
                          "You must first enter an Isotope"));
  EXPECT_EQ(ChartPoints(), 0);
  EXPECT_EQ(W.result_box->value(), 10000);

  // A custom nucleus is warned about every time; one of mass 1 u is refused
  // by the commands; A = 1 holds the energy boxes at their lowest value.
  Messages.clear();
  const char* custom =
      "Warning: The program cannot determine the existence of the custom isotopes.";
  SetCustom(1, 1, 1.0, 0.5);
  SetCustom(1, 1, 1.0, 0.5);
  EXPECT_THAT(Messages, ElementsAre(custom, custom));
  // The default energy for A = 1 is 0, and the box raises it to its minimum of 0.1.
  EXPECT_EQ(W.angular_energy_box->value(), 0.1);
  Messages.clear();
  Click(W.quick_run_button);
  EXPECT_THAT(Messages, ElementsAre("You must first enter an Isotope"));

  // A spin that is no multiple of 1/2 is refused and changes nothing.
  Messages.clear();
  SetCustom(6, 12, 12.0, 0.3);
  // Exactly one message: the spin is checked before the usual warning about custom isotopes, and
  // the nucleus from the calls before, with A = 1, stays current.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_THAT(Messages[0], HasSubstr("multiple of 1/2"));
  EXPECT_EQ(W.get_nucleus().get_A(), 1);

  // Above the Coulomb barrier of C-12 (36.2 MeV): once per command; the
  // first energy of the energy grid counts.
  SetLibrary(6, 12);
  Messages.clear();
  Click(W.energy_mode_button);
  // Equal ends give a grid of one point, 36.3 MeV, just above the barrier of 36.22. A count that
  // left out the first energy would give no warning here.
  W.initial_energy_box->setValue(36300);
  W.final_energy_box->setValue(36300);
  Click(W.energy_run_button);
  // Starts below the barrier and passes it: 238 of the 301 energies, from 36300 keV up, lie above
  // it, yet the run adds a single message.
  W.initial_energy_box->setValue(30000);
  W.final_energy_box->setValue(60000);
  Click(W.energy_run_button);
  EXPECT_THAT(Messages,
              ElementsAre("Waring: Some energies exceed the Coulomb barrier of the reaction.",
                          "Waring: Some energies exceed the Coulomb barrier of the reaction."));
  EXPECT_EQ(ChartPoints(), 301);
  Messages.clear();
  Click(W.angular_mode_button);
  W.angular_energy_box->setValue(40000);
  Click(W.angular_run_button);
  EXPECT_THAT(Messages,
              ElementsAre("Warning: The beam energy exceeds the Coulomb Barrier of the reaction."));
  EXPECT_EQ(ChartPoints(), 71) << "the result stands";

  // Grids that cannot be computed change nothing.
  Messages.clear();
  W.initial_angle_box->setValue(50);
  W.final_angle_box->setValue(40);
  Click(W.angular_run_button);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_THAT(Messages[0], HasSubstr("must not be below"));
  // The 71 points are those of the run before; a refused grid leaves the chart alone.
  EXPECT_EQ(ChartPoints(), 71);
  W.initial_angle_box->setValue(50);
  W.final_angle_box->setValue(50.05);
  // Back below the barrier, or the run would bring the warning of the 40000 keV run and Messages
  // would not stay empty.
  W.angular_energy_box->setValue(6000);
  Messages.clear();
  Click(W.angular_run_button);
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(ChartPoints(), 1) << "a final angle less than a step above gives one point";
}

TEST_F(PernaltoWindow, SavingFailureAndNamelessNucleus) {
  // A table folder without tables: no name for the custom nucleus.
  W.set_table_folder(QString::fromStdString(Folder.Str()));
  SetCustom(6, 12, 12.0, 0);
  // Drops the warning that a custom nucleus brings, so that the later check sees only what
  // computing and saving say.
  Messages.clear();
  Click(W.energy_mode_button);
  Click(W.energy_run_button);
  SaveName = (Folder.Path() / "nameless.r33").string();
  Click(W.save_button);
  EXPECT_THAT(ReadFile(SaveName), HasSubstr("\nReaction: 12(12,12)12\n"));
  EXPECT_TRUE(Messages.empty());

  // A file that cannot be written is reported by name.
  SaveName = (Folder.Path() / "no-such-folder" / "x.r33").string();
  Click(W.save_button);
  // The save button still works after the first save, so the same distribution is tried again. The
  // folder in the path does not exist, and the file cannot be created.
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_THAT(Messages[0], HasSubstr("x.r33"));
  // Cancelling the dialog writes nothing and says nothing.
  SaveName.clear();
  Click(W.save_button);
  // Still the one message from the failed save above; the cancelled dialog added none.
  EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(PernaltoWindow, PointsWhateverTheLocale) {
  zorvik::test::TCommaLocale locale;
  if (!locale.Built()) GTEST_SKIP() << "no decimal-comma locale could be built";
  // setlocale() looks for the built locale in the folder that LOCPATH names, so the variable must
  // be set before the call below.
  zorvik::test::TScopedEnv path("LOCPATH", locale.Dir());
  ASSERT_NE(std::setlocale(LC_ALL, zorvik::test::TCommaLocale::Name), nullptr);
  // Qt keeps a default locale of its own apart from the C library's, so both are switched to the
  // decimal comma to catch number formatting by either.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  SetLibrary(6, 12);
  Click(W.energy_mode_button);
  Click(W.energy_run_button);
  SaveName = (Folder.Path() / "comma.r33").string();
  Click(W.save_button);
  // Both locales are set back before the checks, so the comma does not reach the tests that run
  // later in this process.
  std::setlocale(LC_ALL, "C");
  QLocale::setDefault(QLocale::c());
  const std::string text = ReadFile(SaveName);
  EXPECT_THAT(text, HasSubstr("\nTheta: 45.0\n"));
  EXPECT_THAT(text, HasSubstr("\nData:\n100.0 0.0 "));
  // Commas separate the fields of this line, so a mass written as 12,0000 would read as two
  // fields.
  EXPECT_THAT(text, HasSubstr("Masses:    12.0000,"));
}

}  // namespace
