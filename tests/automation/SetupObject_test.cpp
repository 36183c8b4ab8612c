// "Zorvik.Setup" through the client: every member reaches the global setup
// with its unit, the energy check, the exit-angle rules and the detector
// position, the setup files and texts with their messages, and the copy
// from a second server process.
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPixmap>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "core/Constants.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "gui/dialogs/BetaForm.h"
#include "gui/dialogs/SetupExperimentForm.h"
#include "gui/main/Edits.h"
#include "gui/main/MainFormLogic.h"
#include "physics/nuclear/Element.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/ValidateSetup.h"
#include "tests/automation/ModelServerFixture.h"
#include "tests/common/Unprivileged.h"

namespace zorvik::test {
namespace {

namespace fs = std::filesystem;
using pa::TAutoObject;
using pa::TVariant;

std::string FileText(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SetupObject : public TModelServerTest {};

TEST_F(SetupObject, EachMemberReachesTheSetupWithItsUnit) {
  TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_FALSE(setup.Empty());
  ASSERT_TRUE(Local(setup));
  Projectile->GetAtomData(2, false);
  Projectile->SetToAbundantIsotope();
  TSetup& s = *::Setup;
  struct TCase {
    const char* Member;
    TVariant Value;
    std::function<double()> Model;  // the model's field, in its own unit
    double Stored;
  };
  const TCase cases[] = {
      {"Energy", TVariant(2500.0), [&] { return s.E0; }, 2500},
      {"Alpha", TVariant(10.0), [&] { return s.Alpha(); }, 10 * kDegToRad},
      {"Theta", TVariant(170.0), [&] { return s.Theta(); }, 170 * kDegToRad},
      {"Beta", TVariant(20.0), [&] { return s.Beta(); }, 20 * kDegToRad},
      {"ParticlesSr", TVariant(3.5e10), [&] { return s.NdO; }, 3.5e10},
      {"CalibrationOffset", TVariant(12.5), [&] { return s.Calibration.Getb(); }, 12.5},
      {"CalibrationLinear", TVariant(2.25), [&] { return s.Calibration.Geta(); }, 2.25},
      {"CalibrationQuadratic", TVariant(1e-4), [&] { return s.Calibration.Getc(); }, 1e-4},
      {"DetectorResolution", TVariant(14.0), [&] { return s.SSDEnergyResolution.GetFWHM(); }, 14},
      {"Beamspread", TVariant(12.0), [&] { return s.BeamSpread.FWHM(); }, 12},
      {"RealTime", TVariant(120.0), [&] { return s.TReal; }, 120},
      {"LifeTime", TVariant(110.0), [&] { return s.TLive; }, 110},
      {"LiveTime", TVariant(100.0), [&] { return s.TLive; }, 100},
      {"RiseTime", TVariant(1.0), [&] { return s.PulseRiseTime; }, 1e-6},
      {"PURResolution", TVariant(1.0), [&] { return s.PURTime; }, 1},
      {"PUROn", TVariant(true), [&] { return s.PUROn ? 1.0 : 0.0; }, 1},
      {"LTCorrection", TVariant(true), [&] { return s.CalculateLiveTimeCorrection ? 1.0 : 0.0; },
       1},
      {"PUCalculation", TVariant(true), [&] { return s.CalculatePileup ? 1.0 : 0.0; }, 1},
      {"DetectorType", TVariant(7), [&] { return double(s.DetectorType); }, 7},
      {"TOFLength", TVariant(1.25), [&] { return s.TOFLength; }, 1.25},
      {"TOFTimeResolution", TVariant(2e-10), [&] { return s.TOFTimeResolution.FWHM(); }, 2e-10},
      {"BeamShape", TVariant(0), [&] { return double(s.DetectorGeometry.BeamShape); }, 0},
      {"BeamWidth", TVariant(1.5), [&] { return s.DetectorGeometry.BeamWidth; }, 1.5},
      {"BeamHeight", TVariant(2.5), [&] { return s.DetectorGeometry.BeamHeight; }, 2.5},
      {"ApertureShape", TVariant(0), [&] { return double(s.DetectorGeometry.ApertureShape); }, 0},
      {"ApertureWidth", TVariant(3.0), [&] { return s.DetectorGeometry.ApertureWidth; }, 3},
      {"ApertureHeight", TVariant(4.0), [&] { return s.DetectorGeometry.ApertureHeight; }, 4},
      {"ApertureDistance", TVariant(95.0), [&] { return s.DetectorGeometry.Distance; }, 95},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Member);
    Put(setup, c.Member, {c.Value});
    // The beam spread goes through the half width's standard deviation and back.
    const double tolerance = std::string(c.Member) == "Beamspread" ? 1e-9 : 1e-12;
    EXPECT_NEAR(c.Model(), c.Stored, tolerance * std::fabs(c.Stored));
    EXPECT_NEAR(Get(setup, c.Member).AsDouble(), c.Value.AsDouble(),
                tolerance * std::fabs(c.Value.AsDouble()));
  }
  // No put sent a change message or ran a check.
  EXPECT_EQ(LastMessage(), "");
  // The two names of the live time, the symmetric beam spread, the
  // defaults handed to the elements, the renewed time-of-flight variance.
  EXPECT_DOUBLE_EQ(Get(setup, "LifeTime").AsDouble(), 100);
  EXPECT_DOUBLE_EQ(s.BeamSpread.slow, Sigma(6));
  EXPECT_DOUBLE_EQ(s.BeamSpread.sup, Sigma(6));
  EXPECT_DOUBLE_EQ(s.SSDEnergyResolution.ElementResolution[14].FWHM(), 14);
  EXPECT_DOUBLE_EQ(s.Calibration.ElementCalibration[14].a, 2.25);
  EXPECT_DOUBLE_EQ(s.Calibration.ElementCalibration[14].b, 12.5);
  EXPECT_NEAR(s.TOFTimeResolution.Sigma2(), Variance(2e-10), 1e-9 * Variance(2e-10));

  // The experiment dialog, opened as from the menu, shows the new values.
  TAutoObject forms = Create("Zorvik.Forms");
  Call(forms, "ShowSetupExperiment");
  gui::TSetupExperimentForm* dialog = gui::SetupExperimentForm;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  const std::pair<QLineEdit*, double> shown[] = {
      {dialog->EnergyEdit, 2500}, {dialog->AlphaEdit, 10},      {dialog->ThetaEdit, 170},
      {dialog->BetaEdit, 20},     {dialog->EpChEdit, 2.25},     {dialog->OffsetEdit, 12.5},
      {dialog->ESpreadEdit, 12},  {dialog->ResolutionEdit, 14},
  };
  for (const auto& [edit, value] : shown)
    EXPECT_NEAR(edit->text().toDouble(), value, 1e-9 * value) << edit->objectName().toStdString();
}

TEST_F(SetupObject, EnergyCheckExitAngleAndDetectorPosition) {
  TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_FALSE(setup.Empty());
  // Protons: an energy that fails its check is refused with an error naming
  // Energy and the validator's details; E0 keeps its value.
  Projectile->GetAtomData(1, false);
  Projectile->SetToAbundantIsotope();
  Put(setup, "Energy", {TVariant(1500.0)});
  EXPECT_EQ(::Setup->E0, 1500);
  for (const double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), 1e308,
                           std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    TValidateSetup::IsValidE0(bad, 1);
    const std::string details = TValidate::WarningItem.Details;
    ASSERT_NE(details, "");
    const pa::TCallResult r = setup.Put("Energy", {TVariant(bad)});
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error.Description, "Energy: " + details);
    EXPECT_EQ(::Setup->E0, 1500);
  }
  EXPECT_EQ(Get(setup, "Energy").AsDouble(), 1500);
  // No number and infinity are refused by every double put, the value kept.
  ::Setup->TReal = 100;
  for (const char* member : {"Theta", "RealTime", "CalibrationLinear", "ParticlesSr"}) {
    SCOPED_TRACE(member);
    const double before = Get(setup, member).AsDouble();
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::infinity()}) {
      const pa::TCallResult r = setup.Put(member, {TVariant(bad)});
      EXPECT_FALSE(r.Ok);
      EXPECT_NE(r.Error.Description.find(member), std::string::npos) << r.Error.Description;
      EXPECT_EQ(Get(setup, member).AsDouble(), before);
    }
  }

  // The exit angle by the calculator's rule for each code.
  Put(setup, "Alpha", {TVariant(10.0)});
  Put(setup, "Theta", {TVariant(165.0)});
  const double cornell =
      std::acos(-std::cos(10 * kDegToRad) * std::cos(165 * kDegToRad)) * kRadToDeg;
  EXPECT_NEAR(cornell, 17.9639, 1e-4);
  struct TRule {
    int Geometry;
    double Beta;
  };
  for (const TRule& r :
       {TRule{0, 5}, TRule{1, cornell}, TRule{4, 25}, TRule{2, -90}, TRule{9, -90}}) {
    SCOPED_TRACE(r.Geometry);
    EXPECT_NEAR(Call(setup, "SetBeta", {TVariant(r.Geometry)}).Value.AsDouble(), r.Beta, 1e-9);
    EXPECT_NEAR(::Setup->Beta(), r.Beta * kDegToRad, 1e-12);
    EXPECT_NEAR(Get(setup, "Beta").AsDouble(), r.Beta, 1e-9);
    EXPECT_EQ(::Setup->ForcedGeometry, r.Geometry);
  }
  // The calculator exists, hidden, and stays.
  ASSERT_NE(gui::BetaForm, nullptr);
  EXPECT_FALSE(gui::BetaForm->isVisible());

  // DetectorPosition: every IBM variant reads 0; a put of 0 takes the
  // variant the angles satisfy.
  Put(setup, "Alpha", {TVariant(30.0)});
  Put(setup, "Beta", {TVariant(40.0)});
  Put(setup, "Theta", {TVariant(170.0)});
  ASSERT_TRUE(::Setup->IsIBM3Geometry());
  ::Setup->ForcedGeometry = 1;
  Put(setup, "DetectorPosition", {TVariant(0)});
  EXPECT_EQ(::Setup->ForcedGeometry, 4);
  EXPECT_EQ(Get(setup, "DetectorPosition").AsInteger(), 0);
  struct TPosition {
    int Put, Forced, Read;
  };
  for (const TPosition& p : {TPosition{1, 1, 1}, TPosition{2, 2, 2}, TPosition{3, 3, 0},
                             TPosition{5, 5, 0}, TPosition{7, 7, 7}}) {
    Put(setup, "DetectorPosition", {TVariant(p.Put)});
    EXPECT_EQ(::Setup->ForcedGeometry, p.Forced) << p.Put;
    EXPECT_EQ(Get(setup, "DetectorPosition").AsInteger(), p.Read) << p.Put;
  }
  // Angles of no IBM kind keep the forced code.
  Put(setup, "Beta", {TVariant(55.0)});
  ASSERT_FALSE(::Setup->IsIBMGeometry());
  Put(setup, "DetectorPosition", {TVariant(0)});
  EXPECT_EQ(::Setup->ForcedGeometry, 7);
}

TEST_F(SetupObject, SensitivityIsReadAndReset) {
  TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_FALSE(setup.Empty());
  EXPECT_EQ(Get(setup, "DetectorSensitivity").AsInteger(), 1);
  EXPECT_EQ(Get(setup, "DetectorSensitivityFileName").AsString(), "");
  const std::string table = FWork.Dir() + "sensitivity.dat";
  std::ofstream(table) << "100 0.90\n1000 0.95\n3000 1.00\n";
  ASSERT_TRUE(Call(setup, "ReadDetectorSensitivity", {TVariant(table), TVariant(3)}).Value.AsBool())
      << LastMessage();
  EXPECT_EQ(::Setup->DetectorSensitivity.NumPoints(), 3);
  EXPECT_EQ(Get(setup, "DetectorSensitivity").AsInteger(), 2);
  EXPECT_EQ(Get(setup, "DetectorSensitivityFileName").AsString(), table);
  // Put 2 changes nothing; put 1 goes back to no sensitivity.
  Put(setup, "DetectorSensitivity", {TVariant(2)});
  EXPECT_EQ(::Setup->DetectorSensitivity.NumPoints(), 3);
  EXPECT_EQ(Get(setup, "DetectorSensitivityFileName").AsString(), table);
  Put(setup, "DetectorSensitivity", {TVariant(1)});
  EXPECT_EQ(::Setup->DetectorSensitivity.NumPoints(), 0);
  EXPECT_EQ(Get(setup, "DetectorSensitivity").AsInteger(), 1);
  EXPECT_EQ(Get(setup, "DetectorSensitivityFileName").AsString(), "");

  // A missing file: false, with the reader's message.
  const std::string bad = FWork.Dir() + "missing.dat";
  EXPECT_FALSE(Call(setup, "ReadDetectorSensitivity", {TVariant(bad), TVariant(3)}).Value.AsBool());
  EXPECT_NE(LastMessage().find("not a valid sensitivity file"), std::string::npos);
  EXPECT_EQ(::Setup->DetectorSensitivity.NumPoints(), 0);
}

TEST_F(SetupObject, FilesAndTextsGoThroughTheExperimentDialog) {
  TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_FALSE(setup.Empty());
  Put(setup, "Energy", {TVariant(1800.0)});
  Put(setup, "Theta", {TVariant(160.0)});
  const std::string file = FWork.Dir() + "a.xsetup";
  ASSERT_TRUE(Call(setup, "SaveAs", {TVariant(file)}).Value.AsBool()) << LastMessage();
  ASSERT_NE(gui::SetupExperimentForm, nullptr) << "made for the file members";
  EXPECT_FALSE(gui::SetupExperimentForm->isVisible());
  EXPECT_TRUE(fs::exists(file));

  // Open reads the file back and tells the main window, which marks the
  // chosen reactions stale.
  Put(setup, "Energy", {TVariant(900.0)});
  gui::ReactionsChoosen = true;
  EXPECT_TRUE(Call(setup, "Open", {TVariant(file)}).Value.AsBool()) << LastMessage();
  EXPECT_EQ(::Setup->E0, 1800);
  EXPECT_NEAR(::Setup->Theta(), 160 * kDegToRad, 1e-12);
  DeliverMessages();
  EXPECT_FALSE(gui::ReactionsChoosen);

  // A file that is no setup file: false, the read error, and the change
  // message all the same; the setup stays.
  const std::string bad = FWork.Dir() + "bad.xsetup";
  std::ofstream(bad) << "not a setup\n";
  gui::ReactionsChoosen = true;
  EXPECT_FALSE(Call(setup, "OpenAs", {TVariant(bad), TVariant(-1)}).Value.AsBool());
  EXPECT_NE(
      LastMessage().find("The file does not exist, or it is not a valid setup description file."),
      std::string::npos);
  EXPECT_EQ(::Setup->E0, 1800);
  DeliverMessages();
  EXPECT_FALSE(gui::ReactionsChoosen);
  // A type that names no reader reads nothing.
  EXPECT_FALSE(Call(setup, "OpenAs", {TVariant(file), TVariant(7)}).Value.AsBool());
  LastMessage();
  DeliverMessages();

  // The text round trip, without a change message.
  const pa::TCallResult saved = Call(setup, "SaveMemory", {TVariant()});
  ASSERT_TRUE(saved.Value.AsBool());
  ASSERT_EQ(saved.Args.size(), 1u);
  const std::string text = saved.Args[0].AsString();
  EXPECT_NE(text.find("<"), std::string::npos);
  Put(setup, "Energy", {TVariant(700.0)});
  gui::ReactionsChoosen = true;
  EXPECT_TRUE(Call(setup, "OpenMemory", {TVariant(text)}).Value.AsBool());
  EXPECT_EQ(::Setup->E0, 1800);
  DeliverMessages();
  EXPECT_TRUE(gui::ReactionsChoosen);
  EXPECT_FALSE(Call(setup, "OpenMemory", {TVariant("<no setup/>")}).Value.AsBool());
  EXPECT_EQ(::Setup->E0, 1800);
  LastMessage();
}

TEST_F(SetupObject, TheDefaultSetupIsWrittenOrKeptIntact) {
  TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_FALSE(setup.Empty());
  TSharedFolder shared;
  ASSERT_FALSE(shared.Path().empty());
  const fs::path folder = shared.Path() / "defaults";
  fs::create_directory(folder);
  Path->DefaultPath = folder.string() + "/";
  const std::string file = (folder / "setup.xsetup").string();

  Put(setup, "Energy", {TVariant(2222.0)});
  EXPECT_TRUE(Call(setup, "SaveAsDefault").Value.AsBool());
  EXPECT_EQ(LastMessage(), " The current experimental setup was saved as default setup.");
  ASSERT_TRUE(fs::exists(file));
  ASSERT_NE(SetupPreset, nullptr);
  EXPECT_EQ(SetupPreset->E0, 2222);

  // A folder that cannot be written: the write error, the old file intact.
  std::ofstream(file, std::ios::trunc) << "previous default";
  ::chmod(folder.c_str(), 0555);
  // The superuser writes anywhere: the files are reached as an ordinary
  // user (this thread only, which carries out the call).
  const bool root = ::geteuid() == 0;
  if (root) {
    ::setfsgid(65534);
    ::setfsuid(65534);
  }
  Put(setup, "Energy", {TVariant(3333.0)});
  const bool ok = Call(setup, "SaveAsDefault").Value.AsBool();
  if (root) {
    ::setfsuid(0);
    ::setfsgid(0);
  }
  ::chmod(folder.c_str(), 0755);
  EXPECT_FALSE(ok);
  const std::string message = LastMessage();
  EXPECT_NE(message.find("The current experimental setup could not be saved as default."),
            std::string::npos)
      << message;
  EXPECT_NE(message.find(file), std::string::npos) << message;
  EXPECT_EQ(FileText(file), "previous default");
  EXPECT_EQ(SetupPreset->E0, 2222);
}

TEST_F(SetupObject, CopyFromASecondServerProcess) {
  TAutoObject setup = Create("Zorvik.Setup");
  TAutoObject other = Create("Zorvik.Setup");
  ASSERT_FALSE(setup.Empty());
  ASSERT_FALSE(other.Empty());
  ASSERT_TRUE(Local(setup));
  ASSERT_FALSE(Local(other)) << "a class object serves one creation";
  Put(other, "Energy", {TVariant(1234.0)});
  Put(other, "Theta", {TVariant(150.0)});
  Put(other, "Alpha", {TVariant(5.0)});
  Put(other, "DetectorResolution", {TVariant(17.0)});
  Put(other, "ParticlesSr", {TVariant(2e11)});
  Put(other, "BeamWidth", {TVariant(0.75)});

  EXPECT_TRUE(Call(setup, "Copy", {other.AsVariant()}).Value.AsBool()) << LastMessage();
  EXPECT_EQ(::Setup->E0, 1234);
  EXPECT_NEAR(::Setup->Theta(), 150 * kDegToRad, 1e-12);
  EXPECT_NEAR(::Setup->Alpha(), 5 * kDegToRad, 1e-12);
  EXPECT_EQ(::Setup->SSDEnergyResolution.GetFWHM(), 17);
  EXPECT_EQ(::Setup->NdO, 2e11);
  EXPECT_EQ(::Setup->DetectorGeometry.BeamWidth, 0.75);
  // Field by field: both write the same text.
  const pa::TCallResult mine = Call(setup, "SaveMemory", {TVariant()}),
                        theirs = Call(other, "SaveMemory", {TVariant()});
  ASSERT_FALSE(mine.Args.empty());
  ASSERT_FALSE(theirs.Args.empty());
  // The two texts are written at two moments: their creation times may
  // differ by a second.
  const auto withoutTime = [](std::string Text) {
    const std::size_t b = Text.find("<createtime>"), e = Text.find("</createtime>");
    if (b != std::string::npos && e != std::string::npos && e > b) Text.erase(b, e - b);
    return Text;
  };
  EXPECT_EQ(withoutTime(mine.Args[0].AsString()), withoutTime(theirs.Args[0].AsString()));

  // A source whose text cannot be made (no template here) changes nothing.
  const std::string xmlPath = Path->XMLPath;
  Path->XMLPath = FWork.Dir() + "missing/";
  ::Setup->E0 = 999;
  EXPECT_FALSE(Call(setup, "Copy", {setup.AsVariant()}).Value.AsBool());
  Path->XMLPath = xmlPath;
  EXPECT_EQ(::Setup->E0, 999);
  LastMessage();
}

// The puts store any finite value: a calibration of -1 keV/channel reaches
// the chart's energy scale, which must still draw and answer; NaN is refused
// and the -1 stays.
TEST_F(SetupObject, AnUnusableCalibrationStillLetsTheChartDraw) {
  TAutoObject app = Create("Zorvik.App");
  TAutoObject setup = Create("Zorvik.Setup");
  ASSERT_FALSE(setup.Empty());
  ASSERT_TRUE(Call(app, "OpenAs", {TVariant(ZORVIK_EXAMPLE)}).Value.AsBool()) << LastMessage();
  FForm->show();
  for (double a : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(a);
    EXPECT_EQ(setup.Put("CalibrationLinear", {TVariant(a)}).Ok, !std::isnan(a));
    EXPECT_EQ(::Setup->Calibration.Geta(), -1.0);
    FForm->update();
    const QPixmap picture = FForm->grab();
    EXPECT_FALSE(picture.isNull());
    DeliverMessages();
    EXPECT_DOUBLE_EQ(Get(setup, "Energy").AsDouble(), ::Setup->E0) << "the server answers";
  }
}

}  // namespace
}  // namespace zorvik::test
