// "Zorvik.Calc", "Zorvik.Stopping", "Zorvik.Projectile", "Zorvik.PIGE" and
// "Zorvik.Forms" through the client: the calculation settings and their
// lists, the files and texts of the calculation dialog, stopping and
// straggling against the textbook formulas, the incident particle, the
// gamma lines and the windows of the menus.
#include <QAction>
#include <QLineEdit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/Calc.h"
#include "core/Path.h"
#include "gui/dialogs/SetupCalculationForm.h"
#include "gui/dialogs/CalcWindows.h"
#include "gui/main/Edits.h"
#include "gui/main/MainFormLogic.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/PIGEList.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Simulate.h"
#include "tests/automation/ModelServerFixture.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;
using pa::TAutoObject;
using pa::TVariant;

// Fixture for tests that call the automation members through the client and then read the
// program's own globals, such as Calc, Target and Projectile. That comparison works only while the
// called object is served by this test process; an object of a second server process changes its
// own globals, not these.
class CalcObjects : public TModelServerTest {
 protected:
  // The calculation settings as the dialog writes them.
  static std::string CalcText() {
    std::string text;
    EXPECT_TRUE(gui::GetSetupCalculationForm().SaveCalcString(text));
    // The time of writing is no part of the settings: two texts written a
    // second apart are the same settings.
    const auto from = text.find("<createtime>"), to = text.find("</createtime>");
    // The 13 is the length of "</createtime>", so the closing tag goes too: with the tags found at
    // 100 and 130, 43 characters from 100 on are erased. When either tag is missing the text stays
    // whole.
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to + 13 - from);
    return text;
  }
  // Adds a layer of the single element Z to the stack. It returns void because ASSERT_TRUE needs
  // that; a failed assertion leaves only this helper, and the calling test goes on.
  static void AddLayer(TTarget& Stack, int Z, double D) {
    TLayer layer;
    TElement e(Z, true);
    e.c = 1;
    ASSERT_TRUE(layer.AddElement(&e));
    layer.D = D;
    ASSERT_TRUE(Stack.AddLayer(&layer));
  }
};

TEST_F(CalcObjects, EachSettingReachesCalc) {
  TAutoObject calc = Create("Zorvik.Calc");
  ASSERT_FALSE(calc.Empty());
  // The closures below read Calc of this process, so they see the puts only if the object is
  // served here.
  ASSERT_TRUE(Local(calc));
  TCalc& c = *Calc;
  // One member with the value to put and a closure that reads the same setting straight from the
  // model. Comparing the two shows that the put reached Calc, which a get through the same member
  // alone could not prove.
  struct TCase {
    const char* Member;
    std::function<double()> Model;
    double Value;  // for the flags: 0 or 1, the opposite of the present state
  };
  // The closure holds a reference to the field of Calc, not a copy, so it sees the state after the
  // put. The value is fixed while the table is built: a flag that is true gets 0.0, and its put
  // must turn it false. Member stays null until named() fills it.
  const auto flag = [](bool& Field) {
    return TCase{nullptr, [&Field] { return Field ? 1.0 : 0.0; }, Field ? 0.0 : 1.0};
  };
  const auto code = [](int& Field, int Value) {
    return TCase{nullptr, [&Field] { return double(Field); }, double(Value)};
  };
  // For settings held as enumerations: ModeNumber turns the field into the number that clients
  // use, so the number sent can be compared with the model directly.
  const auto mode = []<typename TMode>(TMode& Field, int Value) {
    return TCase{nullptr, [&Field] { return double(ModeNumber(Field)); }, double(Value)};
  };
  // Takes the case by value and returns it with its member name, so that the helpers above need
  // not know the name.
  const auto named = [](const char* Member, TCase Case) {
    Case.Member = Member;
    return Case;
  };
  // The two step widths differ (12.5 and 17.5), so a mix-up of the way in and the way out would
  // show. Emin 22 and NumberOfDVariations 7 are looked for again in the dialog at the end of this
  // test; change them in both places.
  const TCase cases[] = {
      {"dEin", [&] { return c.GetStepWidth(IonMove_In); }, 12.5},
      {"dEout", [&] { return c.GetStepWidth(IonMove_Out); }, 17.5},
      {"Emin", [&] { return c.EMin; }, 22},
      named("Straggling", flag(c.Straggling)),
      named("Isotopes", flag(c.Isotopes)),
      named("DualScattering", flag(c.DualScattering)),
      named("MultipleScattering", flag(c.MultipleScattering)),
      {"AutoStepwidthIn", [&] { return c.GetAutoStepWidth(IonMove_In) ? 1.0 : 0.0; },
       c.GetAutoStepWidth(IonMove_In) ? 0.0 : 1.0},
      {"AutoStepwidthOut", [&] { return c.GetAutoStepWidth(IonMove_Out) ? 1.0 : 0.0; },
       c.GetAutoStepWidth(IonMove_Out) ? 0.0 : 1.0},
      named("NumberOfDVariations", code(c.NumDVariation, 7)),
      named("NumberOfAngleVariations", code(c.NumAlphaVariation, 9)),
      named("HighEnergyStopping", flag(c.HighEStopping)),
      named("SubstrateRoughnessDimension", mode(c.SubstrateRoughnessDim, 2)),
      named("StragglingModel", mode(c.ElectronicStragglingModel, 3)),
      named("ScreeningModel", mode(c.ScreeningModel, 2)),
      named("PUModel", mode(c.PUModel, 0)),
      named("LogFile", flag(c.LogFile)),
      named("CreateSpectrum", flag(c.CreateSpectrum)),
      named("CrossSecStraggling", code(c.AccuracyCrSecStragg, 2)),
      named("StragglingShape", mode(c.StragglingShape, 1)),
      named("DualScatteringRoughness", mode(c.DualScatteringRoughness, 1)),
      named("StoppingModel", mode(c.ElectronicStoppingModel, 4)),
      named("NuclearStoppingModel", mode(c.NuclearStoppingModel, 1)),
      named("CreateSpectrumFromLayerNr", code(c.CreateSpectrumFromLayerNr, 3)),
      named("CalculateToEMin", flag(c.CalculateToEMin)),
      named("GeometricalStraggling", flag(c.GeometricalStraggling)),
      named("MultipleScatteringModel", mode(c.MSModel, 0)),
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Member);
    // The value goes out as a double even for flags and modes, so this also covers the member's
    // conversion: 1.0 has to arrive as true, and 3.0 as mode number 3.
    Put(calc, k.Member, {TVariant(k.Value)});
    EXPECT_EQ(k.Model(), k.Value);
    const TVariant got = Get(calc, k.Member);
    // Flags that come back as Booleans are compared by truth value, the other results as numbers.
    if (got.Type() == pa::TVarType::Bool)
      EXPECT_EQ(got.AsBool(), k.Value != 0);
    else
      EXPECT_EQ(got.AsDouble(), k.Value);
  }
  // A number that names no model is refused and leaves the settings.
  const struct {
    const char* Member;
    int Number;
  } refused[] = {{"PUModel", 2},
                 {"MultipleScatteringModel", 2},
                 {"ScreeningModel", 5},
                 {"ScreeningModel", -1},
                 {"SubstrateRoughnessDimension", 3},
                 {"DualScatteringRoughness", 2},
                 {"StragglingModel", 4},
                 {"StragglingShape", 2},
                 {"StoppingModel", 8},
                 {"StoppingModel", -1},
                 {"NuclearStoppingModel", 2}};
  // The put goes to the object directly because its failure is the expected result and Ok has to
  // be read. ScreeningModel, for example, was put to 2 by the table and must still give that after
  // 5 and -1 are refused.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Member);
    const int before = Get(calc, r.Member).AsInteger();
    EXPECT_FALSE(calc.Put(r.Member, {TVariant(r.Number)}).Ok);
    EXPECT_EQ(Get(calc, r.Member).AsInteger(), before);
  }
  // Set in the model itself, since clients can read the accuracy but not put it.
  c.Accuracy = 1;
  EXPECT_EQ(Get(calc, "Accuracy").AsInteger(), 1);
  EXPECT_FALSE(calc.Put("Accuracy", {TVariant(0)}).Ok) << "no put";
  EXPECT_EQ(LastMessage(), "");

  // The calculation dialog, opened as from the menu, shows the settings.
  TAutoObject forms = Create("Zorvik.Forms");
  Call(forms, "ShowSetupCalculation");
  // The global pointer is read after the call, because the form may be made only when it is first
  // asked for.
  gui::TSetupCalculationForm* dialog = gui::SetupCalculationForm;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_DOUBLE_EQ(dialog->EminEdit->text().toDouble(), 22);
  EXPECT_DOUBLE_EQ(dialog->NumDVariationEdit->text().toDouble(), 7);
}

TEST_F(CalcObjects, StoppingModelsCacheAndTheSpectraMarks) {
  TAutoObject calc = Create("Zorvik.Calc");
  TAutoObject stopping = Create("Zorvik.Stopping");
  ASSERT_FALSE(calc.Empty());
  ASSERT_FALSE(stopping.Empty());
  ASSERT_TRUE(ListOfStops->AddData(2, 4.0026, 14, *Calc));
  // The list must hold something first, or the 0 after the put would prove nothing.
  ASSERT_GT(ListOfStops->NumberOfStops(), 0);
  Put(calc, "StoppingModel", {TVariant(1)});
  EXPECT_EQ(ListOfStops->NumberOfStops(), 0) << "the model's put empties the list";
  EXPECT_TRUE(Get(calc, "ZBStopping").AsBool());

  // Filled again because the put of StoppingModel has just emptied it. Both members write the same
  // setting, but only StoppingModel drops the list: ZBStopping false selects number 0,
  // Andersen-Ziegler, and true selects Ziegler-Biersack, with the stored data kept both times.
  ASSERT_TRUE(ListOfStops->AddData(2, 4.0026, 14, *Calc));
  Put(calc, "ZBStopping", {TVariant(false)});
  EXPECT_EQ(Calc->ElectronicStoppingModel, TElectronicStoppingModel::AndersenZiegler);
  EXPECT_EQ(Get(calc, "StoppingModel").AsInteger(), 0);
  EXPECT_GT(ListOfStops->NumberOfStops(), 0) << "ZBStopping keeps the list";
  Put(calc, "ZBStopping", {TVariant(true)});
  EXPECT_EQ(Calc->ElectronicStoppingModel, TElectronicStoppingModel::ZieglerBiersack);
  EXPECT_GT(ListOfStops->NumberOfStops(), 0);
  // With the list kept by ZBStopping, this call is the explicit way to empty it.
  Call(stopping, "ClearCache");
  EXPECT_EQ(ListOfStops->NumberOfStops(), 0);

  // The straggling data have a list of their own, and the put of their model empties it in the
  // same way.
  ASSERT_TRUE(ListOfStraggs->AddData(14));
  ASSERT_GT(ListOfStraggs->NumberOfStraggs(), 0);
  Put(calc, "StragglingModel", {TVariant(1)});
  EXPECT_EQ(ListOfStraggs->NumberOfStraggs(), 0);

  // The spectra marks are the menu's check marks only.
  const std::string before = CalcText();
  struct TMark {
    const char* Member;
    QAction* Item;
  };
  for (const TMark& m : {TMark{"ElementSpectra", FForm->ShowElementSpectraItem},
                         TMark{"IsotopeSpectra", FForm->ShowIsotopeSpectraItem}}) {
    // On comes before off, so at least one of the two puts is a real change whatever state the
    // menu item starts in.
    for (bool on : {true, false}) {
      SCOPED_TRACE(std::string(m.Member) + (on ? " on" : " off"));
      Put(calc, m.Member, {TVariant(on)});
      EXPECT_EQ(m.Item->isChecked(), on);
      EXPECT_EQ(Get(calc, m.Member).AsBool(), on);
    }
  }
  // The comparison relies on CalcText cutting out the time of writing; otherwise a second passing
  // during the loop would make the texts differ.
  EXPECT_EQ(CalcText(), before);
}

TEST_F(CalcObjects, TheCalculateMembersSetTheAccuracy) {
  TAutoObject app = Create("Zorvik.App");
  TAutoObject calc = Create("Zorvik.Calc");
  ASSERT_FALSE(app.Empty());
  ASSERT_TRUE(Call(app, "OpenAs", {TVariant(ZORVIK_EXAMPLE)}).Value.AsBool()) << LastMessage();
  // Marked by hand, since this test does not go through the Reactions dialog.
  gui::ReactionsChoosen = true;
  // The fast calculation runs first: it sets the accuracy to 1, so the 0 after the normal one is a
  // change made by that call and not a value left from before.
  Call(app, "CalculateSpectrumFast");
  EXPECT_EQ(Get(calc, "Accuracy").AsInteger(), 1) << LastMessage();
  Call(app, "CalculateSpectrum");
  EXPECT_EQ(Get(calc, "Accuracy").AsInteger(), 0) << LastMessage();
}

TEST_F(CalcObjects, FilesAndTextsGoThroughTheCalculationDialog) {
  TAutoObject calc = Create("Zorvik.Calc");
  ASSERT_FALSE(calc.Empty());
  Put(calc, "dEin", {TVariant(33.0)});
  const std::string file = FWork.Dir() + "a.xcalc";
  ASSERT_TRUE(Call(calc, "SaveAs", {TVariant(file)}).Value.AsBool()) << LastMessage();
  ASSERT_NE(gui::SetupCalculationForm, nullptr) << "made for the file members";
  EXPECT_FALSE(gui::SetupCalculationForm->isVisible());
  // The setting is moved away from the saved 33, so finding 33 after the open shows that it came
  // from the file.
  Put(calc, "dEin", {TVariant(44.0)});
  // Set to true so that the clearing by the open can be seen.
  gui::ReactionsChoosen = true;
  EXPECT_TRUE(Call(calc, "Open", {TVariant(file)}).Value.AsBool()) << LastMessage();
  EXPECT_EQ(Calc->GetStepWidth(IonMove_In), 33);
  // The open clears the reaction choice by way of a change message, so the waiting messages are
  // delivered before the flag is checked.
  DeliverMessages();
  EXPECT_FALSE(gui::ReactionsChoosen);

  // A missing file: false, the read error, and the reaction choice is
  // cleared all the same. The file type may be left out.
  gui::ReactionsChoosen = true;
  const std::string missing = FWork.Dir() + "missing.xcalc";
  EXPECT_FALSE(Call(calc, "OpenAs", {TVariant(missing)}).Value.AsBool());
  const std::string message = LastMessage();
  EXPECT_NE(
      message.find("The file does not exist, or it is not a valid calculation description file."),
      std::string::npos)
      << message;
  EXPECT_EQ(Calc->GetStepWidth(IonMove_In), 33);
  DeliverMessages();
  EXPECT_FALSE(gui::ReactionsChoosen);

  // The text round trip, without a change message.
  const pa::TCallResult saved = Call(calc, "SaveMemory", {TVariant()});
  ASSERT_TRUE(saved.Value.AsBool());
  // SaveMemory returns success as its value and the text through its argument. The size is
  // asserted because Args[0] is handed to OpenMemory below.
  ASSERT_EQ(saved.Args.size(), 1u);
  Put(calc, "dEin", {TVariant(55.0)});
  gui::ReactionsChoosen = true;
  EXPECT_TRUE(Call(calc, "OpenMemory", {saved.Args[0]}).Value.AsBool());
  EXPECT_EQ(Calc->GetStepWidth(IonMove_In), 33);
  // Messages are delivered here too, so that a change message sent by mistake would have its
  // effect before the check; the choice has to stay true.
  DeliverMessages();
  EXPECT_TRUE(gui::ReactionsChoosen);

  // A source whose text cannot be made (no template here) changes nothing.
  const std::string xmlPath = Path->XMLPath;
  Path->XMLPath = FWork.Dir() + "missing/";
  Calc->SetStepWidth(IonMove_In, 66);
  EXPECT_FALSE(Call(calc, "Copy", {calc.AsVariant()}).Value.AsBool());
  // Put back before the checks, since Path is shared and the save of the defaults below comes
  // after it.
  Path->XMLPath = xmlPath;
  EXPECT_EQ(Calc->GetStepWidth(IonMove_In), 66);
  LastMessage();

  // The default settings.
  Path->DefaultPath = FWork.Dir();
  EXPECT_TRUE(Call(calc, "SaveAsDefault").Value.AsBool());
  EXPECT_EQ(LastMessage(), " The current setup was saved as default setup for calculations.");
  EXPECT_TRUE(fs::exists(FWork.Dir() + "calc.xcalc"));
  ASSERT_NE(CalcPreset, nullptr);
  EXPECT_EQ(CalcPreset->GetStepWidth(IonMove_In), 66);
}

TEST_F(CalcObjects, StoppingAndStragglingWithTheCurrentSettings) {
  TAutoObject calc = Create("Zorvik.Calc");
  TAutoObject stopping = Create("Zorvik.Stopping");
  ASSERT_FALSE(stopping.Empty());
  // The members read the global stacks, so the target is built anew: layer 1 is silicon (14) and
  // layer 2 is gold (79).
  Target->Reset();
  AddLayer(*Target, 14, 1000);
  AddLayer(*Target, 79, 10);
  Put(calc, "Straggling", {TVariant(true)});
  Put(calc, "StragglingModel", {TVariant(1)});
  // Calls a member for the same ion and energy each time; only the stack and the layer vary. Id 1
  // means the target and 2 the foil, and layers count from 1.
  const auto layerCall = [&](const char* Member, int Id, int Layer) {
    return Call(stopping, Member,
                {TVariant(2), TVariant(4.0026), TVariant(2000.0), TVariant(Id), TVariant(Layer)})
        .Value.AsDouble();
  };
  // Bohr's straggling of helium in 1000e15 silicon atoms/cm2.
  const double bohr = 2.3548 * std::sqrt(0.26058 * 2 * 2 * 14);
  // Checks the reference value before it is used: 0.26058 * 2 * 2 * 14 is 14.592, its root 3.820,
  // and times 2.3548 that gives 8.995. The member may differ from it by 5 percent, about 0.45.
  EXPECT_NEAR(bohr, 8.995, 1e-3);
  const double straggling = layerCall("StragglingInLayer", 1, 1);
  EXPECT_NEAR(straggling, bohr, 0.05 * bohr);

  // In a pure layer the layer's stopping is the element's.
  const double inSi = Call(stopping, "StoppingInElement",
                           {TVariant(2), TVariant(4.0026), TVariant(2000.0), TVariant(14)})
                          .Value.AsDouble();
  EXPECT_GT(inSi, 0);
  EXPECT_NEAR(layerCall("StoppingInLayer", 1, 1), inSi, 1e-9 * inSi);
  // A thin gold layer: the loss is the stopping times the areal density.
  const double inAu = layerCall("StoppingInLayer", 1, 2);
  EXPECT_GT(inAu, 0);
  // The half percent leaves room for the stopping to change as the ion slows down in the layer.
  // With a stopping of 100 the loss would have to lie within 5 of 1000.
  EXPECT_NEAR(layerCall("EnergylossInLayer", 1, 2), inAu * 10, 0.005 * inAu * 10);

  // Another stack, an unknown id and a layer out of range give 0.
  Foil->Reset();
  AddLayer(*Foil, 79, 10);
  // The foil's first layer is gold while the target's is silicon, so a call that took the wrong
  // stack would give the silicon value.
  EXPECT_NEAR(layerCall("StoppingInLayer", 2, 1), inAu, 1e-9 * inAu);
  // Ids 0 and 4 name no stack with a result here, and layers 0 and 3 lie just outside the two
  // layers of the target.
  for (const char* member : {"StoppingInLayer", "StragglingInLayer", "EnergylossInLayer"}) {
    SCOPED_TRACE(member);
    EXPECT_EQ(layerCall(member, 4, 1), 0);
    EXPECT_EQ(layerCall(member, 0, 1), 0);
    EXPECT_EQ(layerCall(member, 1, 0), 0);
    EXPECT_EQ(layerCall(member, 1, 3), 0);
  }
}

TEST_F(CalcObjects, TheProjectileIsAnIsotopeOfTheTable) {
  TAutoObject projectile = Create("Zorvik.Projectile");
  ASSERT_FALSE(projectile.Empty());
  ASSERT_NE(ListOfElements, nullptr);
  Put(projectile, "Charge", {TVariant(2)});
  EXPECT_EQ(Get(projectile, "Name").AsString(), "He");
  EXPECT_EQ(Projectile->Z, 2);
  // The projectile is a single isotope and not the natural mixture; putting the charge alone picks
  // mass number 4 for helium.
  EXPECT_EQ(Projectile->NumIsotopes, 1);
  EXPECT_EQ(std::lround(Projectile->M), 4);
  EXPECT_EQ(Get(projectile, "Mass").AsDouble(), ListOfElements->IsotopeM(2, 4));
  struct TMass {
    double Put;
    int MassNumber;  // 0: no natural isotope
  };
  // The mass put is rounded to a mass number, and the expected values fit halves going to the even
  // number: 3.5 gives 4, but 2.5 gives 2, which is no natural helium isotope, so the mass becomes
  // 0. Rounding halves up would find helium 3 instead. The charge stays 2 even when no isotope is
  // found.
  for (const TMass& m : {TMass{3, 3}, TMass{4.4, 4}, TMass{3.5, 4}, TMass{2.5, 0}, TMass{5, 0}}) {
    SCOPED_TRACE(m.Put);
    Put(projectile, "Mass", {TVariant(m.Put)});
    EXPECT_EQ(Projectile->Z, 2);
    EXPECT_EQ(Get(projectile, "Mass").AsDouble(),
              m.MassNumber ? ListOfElements->IsotopeM(2, m.MassNumber) : 0.0);
  }
  Put(projectile, "Name", {TVariant("Li")});
  EXPECT_EQ(Get(projectile, "Charge").AsInteger(), 3);
  EXPECT_EQ(Get(projectile, "Mass").AsDouble(), ListOfElements->IsotopeM(3, 7));
  // An unknown symbol raises no error: the name reads back as "XX" and the charge as -1.
  Put(projectile, "Name", {TVariant("Xy")});
  EXPECT_EQ(Get(projectile, "Name").AsString(), "XX");
  EXPECT_EQ(Get(projectile, "Charge").AsInteger(), -1);

  // From a second server process: the same isotope here.
  TAutoObject other = Create("Zorvik.Projectile");
  ASSERT_FALSE(other.Empty());
  // The copy is meant to cross a process boundary, so this second object must not be served here.
  ASSERT_FALSE(Local(other));
  Put(other, "Charge", {TVariant(3)});
  // The mass follows the charge because putting the charge picks an isotope of its own, which
  // would replace a mass put earlier.
  Put(other, "Mass", {TVariant(6.0)});
  EXPECT_TRUE(Call(projectile, "Copy", {other.AsVariant()}).Value.AsBool());
  EXPECT_EQ(Projectile->Z, 3);
  EXPECT_EQ(Projectile->M, ListOfElements->IsotopeM(3, 6));
  EXPECT_EQ(Get(projectile, "Name").AsString(), Get(other, "Name").AsString());
}

TEST_F(CalcObjects, GammaLinesByOneBasedIndex) {
  TAutoObject pige = Create("Zorvik.PIGE");
  ASSERT_FALSE(pige.Empty());
  // The list is global, so it is emptied first; the counts and positions below depend on that.
  PIGEList->Reset();
  EXPECT_EQ(Get(pige, "NumberOfGammas").AsInteger(), 0);
  EXPECT_EQ(Call(pige, "E", {TVariant(1)}).Value.AsDouble(), 0);
  PIGEList->AddCounts(440, 125);
  PIGEList->AddCounts(1634, 40);
  ASSERT_EQ(Get(pige, "NumberOfGammas").AsInteger(), 2);
  struct TLine {
    int n;
    double E, Counts;
  };
  // Index 1 must give the line added first, 440 with 125 counts; a member counting from 0 would
  // give 1634 there. The indexes -1, 0 and 3 lie outside the two lines and give 0.
  for (const TLine& l :
       {TLine{0, 0, 0}, TLine{1, 440, 125}, TLine{2, 1634, 40}, TLine{3, 0, 0}, TLine{-1, 0, 0}}) {
    SCOPED_TRACE(l.n);
    EXPECT_EQ(Call(pige, "E", {TVariant(l.n)}).Value.AsDouble(), l.E);
    EXPECT_EQ(Call(pige, "Counts", {TVariant(l.n)}).Value.AsDouble(), l.Counts);
  }
}

TEST_F(CalcObjects, EachFormsMemberShowsItsWindow) {
  TAutoObject forms = Create("Zorvik.Forms");
  ASSERT_FALSE(forms.Empty());
  struct TForm {
    const char* Member;
    const char* Caption;
  };
  const TForm windows[] = {
      {"ShowSetupExperiment", "Setup: Experiment"},
      {"ShowSetupCalculation", "Setup: Calculation"},
      {"ShowSetupGeometry", "Detector Geometry"},
      {"ShowSetupDetector", "Detector Type"},
      {"ShowSetupPileup", "Live Time and Pile-up"},
      {"ShowTargetFoil", "Foil"},
      {"ShowTargetWindow", "Window"},
      {"ShowTargetTarget", "Creation of a Target"},
      {"ShowToolsDataReader", "Data Reader"},
      {"ShowToolsIntegrateSpectrum", "Integrate Spectrum"},
      {"ShowToolsNearestElements", "Nearest Elements"},
      {"ShowToolsSmoothed", "Smoothing of Experimental Data"},
  };
  for (const TForm& w : windows) {
    SCOPED_TRACE(w.Member);
    // The window must not be visible yet, or the check after the call would pass without the call
    // doing anything. It also shows that no earlier row opened this window.
    EXPECT_EQ(VisibleWindow(w.Caption), nullptr);
    Call(forms, w.Member);
    EXPECT_NE(VisibleWindow(w.Caption), nullptr);
  }
  // The Reactions dialog is modal: where nobody could see it, it is not
  // shown and the call returns with the reason recorded.
  Target->Reset();
  AddLayer(*Target, 14, 1000);
  Call(forms, "ShowReactions");
  const std::string message = LastMessage();
  EXPECT_NE(message.find("The Reactions dialog cannot be shown without a display."),
            std::string::npos)
      << message;
}

}  // namespace
}  // namespace zorvik::test
