// The calculation setup without a window: the item maps of the radio
// groups both ways, the enable rules, the file dialogs' filters and index
// maps, and the reading of calculation files into a copy.

#include "gui/dialogs/SetupCalculation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFPartial.h"
#include "physics/nuclear/Element.h"
#include "platform/MessagePresenter.h"
#include "tests/common/TestEnvironment.h"

namespace {

using namespace zorvik::gui;

// Each row goes round in full: model value to item index, index to caption, index back to value,
// then into a TCalc and out again. A caption and its number that drift apart in any of these maps
// fail under the row's trace text.
TEST(CalcSetupMaps, ItemsAndValuesBothWays) {
  const struct {
    TCalcGroup group;
    const char* item;
    // The number the model keeps, which is not the position in the list: "None", "L'Ecuyer",
    // "Andersen" and "Universal" carry 0, 2, 1 and 3.
    int value;
  } cases[] = {
      {cgElectronicStopping, "Andersen/Ziegler", 0},
      {cgElectronicStopping, "Ziegler/Biersack", 1},
      {cgElectronicStopping, "ZB+KKK", 2},
      {cgElectronicStopping, "SRIM", 4},
      {cgElectronicStopping, "DPASS", 7},
      {cgElectronicStopping, "User defined", 3},
      {cgScreening, "None", 0},
      {cgScreening, "L'Ecuyer", 2},
      {cgScreening, "Andersen", 1},
      {cgScreening, "Universal", 3},
      {cgStragglingModel, "Bohr", 1},
      {cgStragglingModel, "Chu + Yang", 3},
      {cgResonances, "Fast", 1},
      {cgResonances, "Accurate", 2},
      {cgPileUp, "Fast", 1},
      {cgPileUp, "Accurate", 0},
      {cgIncIonStepWidth, "Automatic", 1},
      {cgOutIonStepWidth, "Fixed (keV)", 0},
      {cgRoughnessDim, "2.5D", 1},
      {cgDSRoughness, "Fast", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CalcGroupInfo(c.group).Name) + " " + c.item);
    const std::vector<std::string>& items = CalcGroupInfo(c.group).Items;
    const int item = CalcGroupItem(c.group, c.value);
    // Must stop the test here: a missing value gives -1, which the cast to size_t below would turn
    // into a huge index, and at() would throw.
    ASSERT_GE(item, 0);
    EXPECT_EQ(items.at(static_cast<size_t>(item)), c.item);
    // No row uses -99, so a lookup that returns true without filling the output still fails the
    // comparison.
    int value = -99;
    ASSERT_TRUE(CalcGroupValue(c.group, item, value));
    EXPECT_EQ(value, c.value);
    // Through the model field.
    TCalc calc;
    SetCalcGroupValue(calc, c.group, value);
    EXPECT_EQ(GetCalcGroupValue(calc, c.group), c.value);
  }
  // The screening test model is the appended fifth item.
  EXPECT_EQ(CalcGroupItem(cgScreening, ScreeningTestValue), 4);
  // Starts at 0 so that the test value can only come from the lookup of index 4, the fifth item
  // counted from 0.
  int value = 0;
  EXPECT_TRUE(CalcGroupValue(cgScreening, 4, value));
  EXPECT_EQ(value, ScreeningTestValue);
  // Values and items outside the maps.
  EXPECT_EQ(CalcGroupItem(cgElectronicStopping, 5), -1);
  EXPECT_EQ(CalcGroupItem(cgStragglingModel, 0), -1);
  EXPECT_EQ(CalcGroupItem(cgPileUp, 2), -1);
  // A failed lookup has to leave its output alone; 42 must survive both an index past the end and
  // a negative one.
  value = 42;
  EXPECT_FALSE(CalcGroupValue(cgMSModel, 2, value));
  EXPECT_FALSE(CalcGroupValue(cgPileUp, -1, value));
  EXPECT_EQ(value, 42);
}

// The item index goes straight into the flag: 0 ("Fixed") clears it, 1 ("Automatic") sets it. The
// two directions get opposite values, so a mix-up of incident and outgoing ion would show.
TEST(CalcSetupMaps, StepWidthGroupsEditTheAutomaticFlags) {
  TCalc calc;
  SetCalcGroupValue(calc, cgIncIonStepWidth, 0);
  SetCalcGroupValue(calc, cgOutIonStepWidth, 1);
  EXPECT_FALSE(calc.GetAutoStepWidth(IonMove_In));
  EXPECT_TRUE(calc.GetAutoStepWidth(IonMove_Out));
}

TEST(CalcSetupChecks, DualScatteringSwitchesStragglingOn) {
  TCalc calc;
  // Cleared first, so that the true found afterwards can only come from switching dual scattering
  // on.
  calc.Straggling = false;
  SetCalcCheck(calc, ccDualScattering, true);
  EXPECT_TRUE(calc.DualScattering);
  EXPECT_TRUE(calc.Straggling);
  // Switching it off leaves straggling alone.
  SetCalcCheck(calc, ccDualScattering, false);
  EXPECT_FALSE(calc.DualScattering);
  EXPECT_TRUE(calc.Straggling);
  // What is the change code of a check box: isotopes announce 1, while dual scattering and the log
  // file carry NoPost.
  EXPECT_EQ(CalcCheckInfo(ccDualScattering).What, NoPost);
  EXPECT_EQ(CalcCheckInfo(ccLogFile).What, NoPost);
  EXPECT_EQ(CalcCheckInfo(ccIsotopes).What, 1);
}

// Starts from a state in which most controls are enabled and then changes the model, ion or mode
// step by step. The second argument of CalcSetupEnables is the atomic number of the ion: 1
// hydrogen, 2 helium, 0 the neutron.
TEST(CalcSetupEnables, RulesOfTheControls) {
  TCalc calc;
  calc.ElectronicStoppingModel = TElectronicStoppingModel::AndersenZiegler;
  calc.Straggling = true;
  calc.MultipleScattering = true;
  calc.DualScattering = false;
  // Opposite flags for the two directions: the width of the incident ion is set by hand, so dEin
  // is enabled, while the automatic one keeps dEout disabled.
  calc.SetAutoStepWidth(IonMove_In, false);
  calc.SetAutoStepWidth(IonMove_Out, true);

  TCalcSetupEnables e = CalcSetupEnables(calc, 1, TSimulationMode::Particles);
  EXPECT_TRUE(e.HighE);
  EXPECT_TRUE(e.MSModel);
  EXPECT_TRUE(e.dEin);
  EXPECT_FALSE(e.dEout);
  EXPECT_TRUE(e.Straggling);
  EXPECT_TRUE(e.IncIonStepWidth);

  // Helium, or another stopping model: no high-energy stopping.
  EXPECT_FALSE(CalcSetupEnables(calc, 2, TSimulationMode::Particles).HighE);
  calc.ElectronicStoppingModel = TElectronicStoppingModel::ZieglerBiersack;
  EXPECT_FALSE(CalcSetupEnables(calc, 1, TSimulationMode::Particles).HighE);

  // Dual scattering fixes straggling; without straggling its dependents and
  // the multiple-scattering model are off.
  calc.DualScattering = true;
  EXPECT_FALSE(CalcSetupEnables(calc, 1, TSimulationMode::Particles).Straggling);
  calc.DualScattering = false;
  calc.Straggling = false;
  // The enables are a snapshot returned by value, so they have to be computed again after each
  // change of the model.
  e = CalcSetupEnables(calc, 1, TSimulationMode::Particles);
  EXPECT_FALSE(e.StragglingDependents);
  // MultipleScattering is still true here; the missing straggling alone disables its model.
  EXPECT_FALSE(e.MSModel);

  // Gamma lines; the neutron.
  e = CalcSetupEnables(calc, 1, TSimulationMode::GammaLines);
  EXPECT_FALSE(e.DualScattering);
  EXPECT_FALSE(e.Screening);
  EXPECT_FALSE(e.PileUp);
  e = CalcSetupEnables(calc, 0, TSimulationMode::Particles);
  EXPECT_FALSE(e.IncIonStepWidth);
  // The automatic flag of the incident ion is still off, which enabled dEin for hydrogen above;
  // the neutron overrides it.
  EXPECT_FALSE(e.dEin);
}

TEST(CalcSetupTexts, LogStragglingHintQuotesFilesAndMenuPath) {
  EXPECT_EQ(LogStragglingHint(),
            "Check to create the logfiles 'Zorvik_Layer_ElectronicStraggling.log' and "
            "'Zorvik_Target_ElectronicStraggling.log' with detailed information about the "
            "straggling calculation.\r\nThe logfiles are created by clicking 'Calculate > "
            "Stopping'.");
}

TEST(CalcSetupFiles, FilterIndexMaps) {
  const struct {
    // Counted from 1. The same index names different filters when saving and reading: 3 is the IBA
    // data format for saving, but the *.xzvk data files for reading. Hence one row holds "xml"
    // next to read type 2.
    int index;
    const char* extension;
    // Type 2 reads as XML, 0 takes the legacy reader and -1 decides by the extension. Index 4, the
    // *.zvk filter, is the one row with 0.
    int readType;
  } cases[] = {{1, "xcalc", 2}, {2, "xzvk", -1}, {3, "xml", 2}, {4, "xcalc", 0}, {5, "xcalc", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(CalcSaveExtension(c.index), c.extension);
    EXPECT_EQ(CalcReadFileType(c.index), c.readType);
  }
}

TEST(CalcSetupFiles, FiltersForTheFileDialogs) {
  // Qt separates the filters of a file dialog with two semicolons and takes the patterns of one
  // filter from its parentheses, separated by spaces.
  const std::string read = QtFileFilter(CalcReadFilter);
  EXPECT_EQ(read,
            "Calculation setup files (*.xcalc);;All Zorvik data files (*.xzvk *.zvk);;Zorvik data "
            "files (*.xzvk);;Zorvik data files version 6 and earlier (*.zvk);;All files (*.*)");
  EXPECT_EQ(QtFilterIndex(CalcReadFilter, "Zorvik data files version 6 and earlier (*.zvk)"), 4);
  EXPECT_EQ(QtFilterIndex(CalcReadFilter, "All Zorvik data files (*.xzvk *.zvk)"), 2);
  EXPECT_EQ(QtFilterIndex(CalcSaveFilter, "IBA data format files (*.xml)"), 3);
  // A text that matches no filter falls back to the first one, not to 0 or -1.
  EXPECT_EQ(QtFilterIndex(CalcSaveFilter, "something else"), 1);
}

// Gives the readers what they need: message boxes that are recorded instead of shown, the IDF
// access and a loaded element table. TearDown undoes the steps of SetUp in reverse order.
class CalcSetupRead : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    zorvik::platform::InstallMessagePresenter(&Boxes);
    IDFAccessInitialization();
    // The readers of data files look elements up in the table.
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_FIXTURES_DIR) + "/layer/ATOMDATA.DAT"));
    // The global pointer is borrowed: it points into this fixture until TearDown puts the old
    // table back, otherwise it would dangle after the test.
    OldTable = ListOfElements;
    ListOfElements = &Table;
  }
  void TearDown() override {
    ListOfElements = OldTable;
    IDFAccessFinalization();
    zorvik::platform::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  // The settings as XML text, without the time of writing.
  static std::string Text(const TCalc& Calc) {
    std::string text;
    EXPECT_TRUE(WriteIDFCalcToMemory(Template(), text, Calc));
    const std::size_t begin = text.find("<createtime>");
    const std::size_t end = text.find("</createtime>");
    // Both tags must be found before erasing, since erase throws for a start of npos. The cut runs
    // through the closing tag.
    if (begin != std::string::npos && end != std::string::npos)
      text.erase(begin, end + std::string("</createtime>").size() - begin);
    return text;
  }
  static std::string Template() {
    return std::string(ZORVIK_FIXTURES_DIR) + "/../../data/xml/IDF_Template.xml";
  }

  zorvik::platform::RecordingMessagePresenter Boxes;
  zorvik::test::TTestFolder Folder{"calc"};
  TListOfElements Table;
  TListOfElements* OldTable = nullptr;
};

TEST_F(CalcSetupRead, FileTypesAndFailedReadsKeepTheSettings) {
  TCalc saved;
  saved.EMin = 77;
  saved.ElectronicStoppingModel = TElectronicStoppingModel::SRIM;
  const std::string file = Folder.Dir() + "saved.xcalc";
  ASSERT_TRUE(WriteIDFCalcToFile(Template(), file, saved));

  // By the extension and as the XML types.
  for (int type : {-1, 1, 2}) {
    // A fresh object for each type, so that values read in an earlier pass cannot satisfy the
    // checks.
    TCalc calc;
    ASSERT_TRUE(ReadCalcFileInto(file, type, calc)) << type;
    EXPECT_EQ(calc.EMin, 77);
    EXPECT_EQ(calc.ElectronicStoppingModel, TElectronicStoppingModel::SRIM);
  }
  // The legacy reader takes an old data file.
  TCalc legacy;
  ASSERT_TRUE(ReadCalcFileInto(std::string(ZORVIK_FIXTURES_DIR) + "/zvk/v684_full.zvk", 0, legacy));
  EXPECT_EQ(legacy.EMin, 50);

  // Unknown codes, missing and damaged files leave the settings as they were.
  TCalc calc;
  // Differs from the 77 and 50 stored in the two good files, so a read that got through would
  // change the text compared at the end.
  calc.EMin = 12;
  const std::string before = Text(calc);
  // The file itself is good here; only the type code 3 is unknown.
  EXPECT_FALSE(ReadCalcFileInto(file, 3, calc));
  EXPECT_FALSE(ReadCalcFileInto(Folder.Dir() + "missing.xcalc", -1, calc));
  std::string damaged = Text(saved);
  // Half the text loses its closing tags, so it is no longer well-formed XML.
  damaged.resize(damaged.size() / 2);
  std::ofstream(Folder.Dir() + "damaged.xcalc") << damaged;
  EXPECT_FALSE(ReadCalcFileInto(Folder.Dir() + "damaged.xcalc", -1, calc));
  // The legacy file that was read with type 0 above has to fail as XML.
  EXPECT_FALSE(ReadCalcFileInto(std::string(ZORVIK_FIXTURES_DIR) + "/zvk/v684_full.zvk", 2, calc));
  EXPECT_EQ(Text(calc), before);

  // Texts.
  EXPECT_TRUE(ReadCalcStringInto(Text(saved), calc));
  EXPECT_EQ(calc.EMin, 77);
  // The broken text comes after a good one, so 77 must stay, not the earlier 12.
  EXPECT_FALSE(ReadCalcStringInto("<idf", calc));
  EXPECT_EQ(calc.EMin, 77);
}

}  // namespace
