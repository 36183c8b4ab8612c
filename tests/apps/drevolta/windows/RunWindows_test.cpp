// The run dialogs, the selection dialog and the result windows as a user
// drives them, against a scripted main program: the values and decimals
// shown, edits going to the setup at once and back on Cancel or the close
// box, the Calculate menu's commands with their result windows, and the
// abort.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "apps/drevolta/Calculations.h"
#include "apps/drevolta/ResolData.h"
#include "apps/drevolta/dialogs/DataSelectForm.h"
#include "apps/drevolta/dialogs/RunForm.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "platform/MessagePresenter.h"
#include "tests/apps/drevolta/ScriptedRun.h"
#include "tests/gui/Screenshot.h"

namespace {

using namespace zorvik::drevolta;
using zorvik::test::FinalTitle;
using zorvik::test::ScriptedResolution;
using zorvik::test::TScriptedRun;
namespace pf = zorvik::platform;

// The result lists of a main window.
class TWindowList : public IResultWindows {
 public:
  // Owns the windows; the code under test gets plain pointers. A freed window leaves a null entry,
  // so the positions of the others stay valid.
  std::vector<std::unique_ptr<TDataWindow>> Data;
  std::vector<std::unique_ptr<TContourDataWindow>> Contour;
  int Freed = 0;

  TDataWindow* CreateDataWindow(TDataType DataType) override {
    Data.push_back(std::make_unique<TDataWindow>(nullptr));
    Data.back()->DataType = DataType;
    return Data.back().get();
  }
  TContourDataWindow* CreateContourDataWindow(TDataType DataType) override {
    Contour.push_back(std::make_unique<TContourDataWindow>(nullptr));
    Contour.back()->DataType = DataType;
    return Contour.back().get();
  }
  void FreeDataWindow(TDataWindow* W) override {
    for (auto& d : Data)
      if (d.get() == W) {
        // Resetting the entry instead of erasing it keeps the loop's iterators valid. Freed lets a
        // test tell a window that was made and dropped from one never made.
        d.reset();
        ++Freed;
      }
  }
  // Counts the entries not yet freed; Data.size() would include the null ones.
  int Live() const {
    int n = 0;
    for (const auto& d : Data) n += d != nullptr;
    return n;
  }
};

class RunWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    // Message boxes are recorded instead of shown, so no test waits for a user to close one.
    pf::InstallMessagePresenter(&Boxes);
    // Fixes the decimal point, since the tests compare texts such as "2000.00" and type "1234.5".
    SetUserDecimalSeparator(".");
  }
  void TearDown() override {
    SetUserDecimalSeparator("");
    // Boxes is a member of the fixture, so the presenter has to be withdrawn before the fixture is
    // destroyed.
    pf::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // Acts on the next modal form, then ends it with Result (mrNone: the close box).
  template <class TForm>
  static void AnswerNext(std::function<void(TForm&)> Act, int Result = pf::mrOk) {
    // The timer fires only once an event loop runs, which is the one of the modal form. AnswerNext
    // must therefore be called before the command that opens the form, and once for each form.
    QTimer::singleShot(0, [Act, Result] {
      auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      Act(*form);
      if (Result == pf::mrNone)
        form->close();
      else
        form->SetModalResult(Result);
    });
  }
  // Types Text into Edit and leaves it.
  static void Type(zorvik::gui::TNumEdit* Edit, const char* Text) {
    Edit->setText(Text);
    // setText moves no focus, so the leaving of the field, where the number is checked and taken
    // over, has to be called explicitly.
    Edit->DoExit();
  }
  static std::string Text(const QLineEdit* E) { return E->text().toStdString(); }

  pf::RecordingMessagePresenter Boxes;
  TScriptedRun Run;
  TWindowList Windows;
};

TEST_F(RunWindows, EachDialogShowsItsValuesWithItsDecimals) {
  Run.Energy = 2000;
  Run.Alpha = 10;
  // Neither Cornell nor IBM gives 33 for an entrance angle of 10, so the exit angles expected
  // below can't be this value left over.
  Run.Beta = 33;
  {
    TDepthForm f;
    f.SetSetup(&Run);
    f.SetGeometry(Geometry_Cornell);
    f.show();
    EXPECT_EQ(f.windowTitle().toStdString(), "Function of Depth");
    EXPECT_EQ(Text(f.EnergyEdit), "2000.00");
    EXPECT_EQ(Text(f.AlphaEdit), "10.00");
    EXPECT_EQ(Text(f.BetaEdit), "160.00");  // Cornell, computed by the setup
    EXPECT_FALSE(f.BetaEdit->isEnabled());
    zorvik::test::SaveScreenshot(f, "drevolta-depth-dialog");
  }
  {
    TAngleForm f;
    f.SetSetup(&Run);
    f.show();
    EXPECT_EQ(f.windowTitle().toStdString(), "Function of Angle");
    EXPECT_EQ(Text(f.EnergyEdit), "2000.00");
    EXPECT_EQ(Text(f.AlphaMinEdit), "0.00");
    EXPECT_EQ(Text(f.AlphaMaxEdit), "90.00");
    // Step counts are whole numbers without decimals, angles have two and the depth three.
    EXPECT_EQ(Text(f.AlphaStepEdit), "20");
    EXPECT_EQ(Text(f.DepthEdit), "0.000");
    // General is not offered here; the angle command below shows such a geometry as Cornell.
    EXPECT_EQ(f.GeometryButtons->buttons().size(), 2);
    zorvik::test::SaveScreenshot(f, "drevolta-angle-dialog");
  }
  {
    TEnergyForm f;
    f.SetSetup(&Run);
    f.SetGeometry(Geometry_IBM);
    f.show();
    EXPECT_EQ(Text(f.EMinEdit), "500.00");
    EXPECT_EQ(Text(f.EMaxEdit), "5000.00");
    EXPECT_EQ(Text(f.EStepEdit), "20");
    EXPECT_EQ(Text(f.AlphaEdit), "10.00");
    // The same Run has passed through the Cornell dialog with 160, so 10 shows that choosing IBM
    // computes the exit angle anew.
    EXPECT_EQ(Text(f.BetaEdit), "10.00");  // IBM
    EXPECT_EQ(Text(f.DepthEdit), "0.000");
    zorvik::test::SaveScreenshot(f, "drevolta-energy-dialog");
  }
  {
    TAngleEnergyForm f;
    f.SetSetup(&Run);
    f.show();
    EXPECT_EQ(f.windowTitle().toStdString(), "Function of Energy and Angle");
    EXPECT_EQ(Text(f.EStepEdit), "19");
    EXPECT_EQ(Text(f.AlphaStepEdit), "31");
    EXPECT_EQ(Text(f.AlphaMaxEdit), "90.00");
    EXPECT_EQ(Text(f.DepthEdit), "0.000");
    zorvik::test::SaveScreenshot(f, "drevolta-angle-energy-dialog");
  }
}

TEST_F(RunWindows, InvalidNumberKeepsTheLastValidValue) {
  TAngleForm f;
  f.SetSetup(&Run);
  f.show();
  Type(f.DepthEdit, "250");
  EXPECT_EQ(f.D, 250);
  Type(f.DepthEdit, "abc");
  // Asserted, not expected, because back() on an empty list is undefined.
  ASSERT_FALSE(Boxes.Boxes().empty());
  EXPECT_EQ(Boxes.Boxes().back().Text, "The input is not valid: A number is required");
  EXPECT_EQ(f.D, 250);
  // The field's text goes back too: "abc" is replaced by the last valid 250, with the depth's
  // three decimals.
  EXPECT_EQ(Text(f.DepthEdit), "250.000");
}

TEST_F(RunWindows, GeneralEnablesTheExitAngleAndEditsGoToTheSetup) {
  TDepthForm f;
  f.SetSetup(&Run);
  f.SetGeometry(Geometry_IBM);
  f.show();
  EXPECT_FALSE(f.BetaEdit->isEnabled());
  // The buttons' ids are the geometry constants, and click() runs the same handlers as a user's
  // click.
  f.GeometryButtons->button(Geometry_General)->click();
  EXPECT_TRUE(f.BetaEdit->isEnabled());
  Type(f.BetaEdit, "45");
  // The dialog is still open and nothing was confirmed: the edit reaches the setup when the field
  // is left.
  EXPECT_EQ(Run.Beta, 45);
  Type(f.EnergyEdit, "1234.5");
  EXPECT_EQ(Run.Energy, 1234.5);
  EXPECT_EQ(Text(f.EnergyEdit), "1234.50");
}

TEST_F(RunWindows, CancelAndTheCloseBoxPutTheSetupBack) {
  // Both ways out must behave alike; mrNone makes AnswerNext use the close box.
  for (int result : {pf::mrCancel, pf::mrNone}) {
    Run.Energy = 1500;
    Run.Alpha = 7;
    Run.Beta = 11;
    TEnergyForm f;
    f.SetSetup(&Run);
    f.SetGeometry(Geometry_General);
    AnswerNext<TEnergyForm>(
        [&](TEnergyForm& form) {
          Type(form.AlphaEdit, "40");
          Type(form.BetaEdit, "50");
          // Shows that the edit had really reached the setup; without it the checks after the
          // dialog would pass even if nothing had ever changed.
          EXPECT_EQ(Run.Alpha, 40);
          if (result == pf::mrCancel) form.CancelButton->click();
        },
        result == pf::mrCancel ? pf::mrCancel : pf::mrNone);
    // The close box reports mrCancel as well, not mrNone.
    EXPECT_EQ(f.ShowModal(), pf::mrCancel);
    EXPECT_EQ(Run.Energy, 1500) << result;
    EXPECT_EQ(Run.Alpha, 7) << result;
    EXPECT_EQ(Run.Beta, 11) << result;
  }
}

TEST_F(RunWindows, NoDataFileNoDialog) {
  Run.FileName.clear();
  TCalculations calc(&Run, Windows, nullptr);
  // No answer is prepared, because no dialog may open: the command has to stop at the message box.
  calc.CalculateAngleDistributionClick();
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, NoFileTitle);
  EXPECT_EQ(Boxes.Boxes()[0].Text, NoFileText);
  EXPECT_TRUE(Windows.Data.empty());
  EXPECT_EQ(Run.RunsCalled, 0);
}

TEST_F(RunWindows, AngleCommandMakesACurveAndRestoresTheSetup) {
  Run.Energy = 2000;
  Run.Alpha = 10;
  Run.Beta = 20;
  Run.Abort = true;  // left from an earlier command: cleared by this one
  TCalculations calc(&Run, Windows, nullptr);
  calc.Geometry = Geometry_General;  // shown as Cornell in the angle dialog
  AnswerNext<TAngleForm>([](TAngleForm& f) {
    EXPECT_TRUE(f.GeometryButtons->button(Geometry_Cornell)->isChecked());
    Type(f.AlphaMinEdit, "0");
    Type(f.AlphaMaxEdit, "60");
    // Three points from 0 to 60 give steps of 30, hence the angles 0, 30 and 60 checked below.
    Type(f.AlphaStepEdit, "3");
    Type(f.DepthEdit, "200");
  });
  calc.CalculateAngleDistributionClick();
  EXPECT_EQ(calc.Geometry, Geometry_Cornell);
  ASSERT_EQ(Windows.Live(), 1);
  TDataWindow& w = *Windows.Data[0];
  EXPECT_EQ(w.DataType, Type_Angle);
  ASSERT_EQ(w.Window()->Data().Count(), 1);  // the final resolution of Au only
  const auto& set = w.Window()->Data().Sets[0];
  EXPECT_EQ(set.Title, FinalTitle("Au"));
  ASSERT_EQ(set.NumPoints(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(set.x[i], 30.0 * i);
    EXPECT_NEAR(set.y[i], ScriptedResolution(2000, 30.0 * i, 200), 1e-9);
  }
  // The varying quantity is passed as -1, here the angle; the energy of 2000 and the depth of 200
  // are fixed.
  EXPECT_EQ(w.Window()->windowTitle().toStdString(), DataTypeCaption(Type_Angle, 2000, -1, 200));
  EXPECT_EQ(w.Window()->GetXAxisTitle(), DataTypeXAxisTitle(Type_Angle));
  // Once for each of the three angles: the exit angle has to follow the entrance angle along the
  // series.
  EXPECT_EQ(std::count(Run.Calls.begin(), Run.Calls.end(), std::string("SetBeta(1)")), 3);
  // The setup from before the dialog.
  EXPECT_EQ(Run.Energy, 2000);
  EXPECT_EQ(Run.Alpha, 10);
  EXPECT_EQ(Run.Beta, 20);
  // The grid is kept for the next use.
  EXPECT_EQ(calc.AngleForm().AlphaInterval.FNumSteps, 3);
}

TEST_F(RunWindows, DepthCommandShowsTheFinalResolutions) {
  // Gives Si a reaction as well as Au, so two elements with two quantities each make the four
  // columns, and two final curves are shown.
  Run.HasReaction = [](const std::string&, double, double) { return true; };
  TCalculations calc(&Run, Windows, nullptr);
  AnswerNext<TDepthForm>([](TDepthForm&) {});
  calc.CalculateDepthResolutionClick();
  ASSERT_EQ(Windows.Live(), 1);
  const TDataWindow& w = *Windows.Data[0];
  EXPECT_EQ(w.Data.NumberOfColums(), 4);
  ASSERT_EQ(w.Window()->Data().Count(), 2);
  EXPECT_EQ(w.Window()->Data().Sets[1].Title, FinalTitle("Si"));
  // Putting the exit angle back is the last thing the command does with the run.
  EXPECT_EQ(Run.Calls.back(), "Beta=20");
  // A failed run makes no window.
  Run.FailingRuns = {2};
  AnswerNext<TDepthForm>([](TDepthForm&) {});
  calc.CalculateDepthResolutionClick();
  EXPECT_EQ(Windows.Live(), 1);
  // The window of the failed run was made first and then freed; the one left alive belongs to the
  // first command.
  EXPECT_EQ(Windows.Freed, 1);
}

TEST_F(RunWindows, AbortedSeriesKeepNoWindow) {
  TCalculations calc(&Run, Windows, nullptr);
  Run.AbortAfterRun = 2;
  // Set on the form beforehand, so the dialog can be accepted untouched. Of the five angles only
  // two are run before the abort.
  calc.AngleForm().AlphaInterval.SetValues(0, 90, 5);
  AnswerNext<TAngleForm>([](TAngleForm&) {});
  calc.CalculateAngleDistributionClick();
  EXPECT_EQ(Windows.Live(), 0);
  EXPECT_EQ(Windows.Freed, 1);
  EXPECT_EQ(Run.RunsCalled, 2);

  // Starts the count again so that the abort falls after the second of the 2 x 2 = 4 runs. The
  // flag left by the first series is cleared by the new command.
  Run.RunsCalled = 0;
  AnswerNext<TAngleEnergyForm>([](TAngleEnergyForm& f) {
    Type(f.EStepEdit, "2");
    Type(f.AlphaStepEdit, "2");
  });
  calc.CalculateAngleEnergyDistributionClick();
  EXPECT_EQ(Run.RunsCalled, 2);
  // Here no window is made at all, unlike the angle series, whose window is made and then freed.
  EXPECT_TRUE(Windows.Contour.empty());
}

TEST_F(RunWindows, OneContourWindowPerReactionAndAtLeastOne) {
  Run.HasReaction = [](const std::string&, double, double) { return true; };
  TCalculations calc(&Run, Windows, nullptr);
  TIntervalStep e, a;
  // Five energies in steps of 500 and seven angles in steps of 10 make 35 runs.
  e.SetValues(1000, 3000, 5);
  a.SetValues(0, 60, 7);
  calc.CalculateFunctionOfAngleAndEnergy(e, a, Geometry_Cornell, 200);
  ASSERT_EQ(Windows.Contour.size(), 2u);
  TContourDataWindow& au = *Windows.Contour[0];
  EXPECT_EQ(au.Data.Count(), 2);
  EXPECT_EQ(au.Window()->Title(), FinalTitle("Au"));
  EXPECT_EQ(au.Window()->NumContours, FinalResolutionContours);
  EXPECT_EQ(au.Data.Depth, 200);
  EXPECT_EQ(au.Window()->windowTitle().toStdString(),
            DataTypeCaption(Type_Angle_Energy, FinalTitle("Au"), -1, -1, 200));
  EXPECT_EQ(Windows.Contour[1]->Window()->Title(), FinalTitle("Si"));
  au.Window()->resize(700, 500);
  au.Window()->show();
  zorvik::test::SaveScreenshot(*au.Window(), "drevolta-contour-result");

  // Every run failed: one empty window.
  Windows.Contour.clear();
  // The 35 runs before are followed by a grid of 2 x 2, so numbers 36 to 39 are all of its runs.
  // The reference au is no longer valid, its window having been destroyed by the clear above.
  Run.FailingRuns = {36, 37, 38, 39};
  Run.RunsCalled = 35;
  e.SetValues(1000, 2000, 2);
  a.SetValues(0, 10, 2);
  calc.CalculateFunctionOfAngleAndEnergy(e, a, Geometry_Cornell, 200);
  ASSERT_EQ(Windows.Contour.size(), 1u);
  EXPECT_EQ(Windows.Contour[0]->Data.Count(), 0);
  // With no data there are no contour levels either, and the empty window must cope with that.
  EXPECT_TRUE(Windows.Contour[0]->Window()->Levels().empty());
}

TEST_F(RunWindows, SelectionDialogCloseBoxReturnsTheList) {
  TDataWindow w(nullptr);
  Run.HasReaction = [](const std::string&, double, double) { return true; };
  Run.CalculateDepthResolution(w.Data, 1e300);
  w.PutFinalToWindow();
  ASSERT_EQ(w.Window()->Data().Count(), 2);
  // Si's final resolution removed, Au's second quantity added by its leaf,
  // then the close box.
  AnswerNext<TDataSelectResolutionForm>(
      [](TDataSelectResolutionForm& f) {
        ASSERT_EQ(f.SelectedTreeView->topLevelItemCount(), 2);
        // Item 1 is Si, in the order of the curves in the window; Au's final resolution stays
        // selected.
        f.SelectedTreeView->topLevelItem(1)->setSelected(true);
        f.DelButton->click();
        QTreeWidgetItem* au = f.AvailableTreeView->topLevelItem(0);
        ASSERT_EQ(au->childCount(), 2);
        au->child(1)->setSelected(true);
        f.AddButton->click();
        // One entry removed and one added make two again, so the titles checked after the dialog
        // are what tells the change.
        EXPECT_EQ(f.SelectedTreeView->topLevelItemCount(), 2);
        zorvik::test::SaveScreenshot(f, "drevolta-select-data");
      },
      pf::mrNone);
  // Unlike the run dialogs, this one keeps the changes when it ends by its close box.
  w.SelectDataToWindow();
  ASSERT_EQ(w.Window()->Data().Count(), 2);
  EXPECT_EQ(w.Window()->Data().Sets[0].Title, FinalTitle("Au"));
  EXPECT_EQ(w.Window()->Data().Sets[1].Title,
            "Au : Depth resolution due to energy straggling [1E15 at./cm2]");
}

TEST_F(RunWindows, NoDataToSelectAndDuplicates) {
  TDataWindow empty(nullptr);
  // Must return after the message without a dialog; none is answered here, so an open one would
  // block the test.
  empty.SelectDataToWindow();
  ASSERT_EQ(Boxes.Boxes().size(), 1u);
  EXPECT_EQ(Boxes.Boxes()[0].Title, "No data available.");
  EXPECT_EQ(Boxes.Boxes()[0].Text, "No data available.");

  TDataWindow w(nullptr);
  w.DataType = Type_Energy;
  // HasReaction is left as it is, so only Au yields a result: two columns, of which the final
  // resolution is shown.
  Run.CalculateDepthResolution(w.Data, 1e300);
  w.PutFinalToWindow();
  w.SetWindowCaption();
  TDataWindow copy(nullptr);
  copy.SetEqual(w);
  EXPECT_EQ(copy.DataType, Type_Energy);
  EXPECT_EQ(copy.Data.NumberOfColums(), w.Data.NumberOfColums());
  EXPECT_EQ(copy.Window()->windowTitle(), w.Window()->windowTitle());
  EXPECT_EQ(copy.Window()->GetXAxisTitle(), DataTypeXAxisTitle(Type_Energy));
  ASSERT_EQ(copy.Window()->Data().Count(), 1);
  EXPECT_EQ(copy.Window()->Data().Sets[0].x, w.Window()->Data().Sets[0].x);
  // The copy's marks match the one curve it shows: the final resolution is selected, the second
  // quantity is not.
  EXPECT_EQ(copy.MarkSelected(), (std::vector<bool>{true, false}));
}

}  // namespace
