// App's documents in memory and streams, copies between App objects, the
// spectrum data it reads and writes, the thumbnails, and the commands that
// fit, re-bin and add pile-up to the chart's spectra.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "core/Calc.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/CrSecListIO.h"
#include "gui/dialogs/FitForm.h"
#include "gui/main/RBSChart.h"
#include "physics/transport/Target.h"
#include "platform/StatusSink.h"
#include "simulation/Setup.h"
#include "tests/automation/app/AppFixture.h"

namespace zorvik::test {
namespace {

using pa::TVariant;

class AppDocumentsInProcess : public TAppInProcess {
 protected:
  std::vector<double> Counts(const gui::TSpectrumSeries* Series) const {
    std::vector<double> c;
    for (int i = 0; i < Series->Count(); ++i) c.push_back(Series->Counts(i));
    return c;
  }
  // The document as the program's XML text.
  std::string Memory() const {
    const pa::TCallResult r = App.Call("SaveMemory", {TVariant()});
    EXPECT_TRUE(r.Ok && r.Value.AsBool()) << r.Error.Description;
    return r.Ok ? r.Args.at(0).AsString() : std::string();
  }
  // The same without its time of creation, for comparisons.
  std::string Saved() const {
    std::string text = Memory();
    const std::size_t from = text.find("<createtime>"), to = text.find("</createtime>");
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
    return text;
  }
};

// Another App (of another process, as a client passes one): its
// SaveMemory gives Memory and the result Saves, its FileName Name.
class TOtherApp : public pa::TDispatchObject {
 public:
  TOtherApp(std::string AMemory, bool ASaves) : Memory(std::move(AMemory)), Saves(ASaves) {}
  const pa::TInterfaceInfo& Interface() const override { return automation::AppInterface(); }
  TVariant Invoke(const pa::TMemberInfo& M, pa::TInvokeKind, std::vector<TVariant>& Args) override {
    Calls.push_back(M.Name);
    if (M.Name == "SaveMemory") {
      Args[0] = TVariant(Memory);
      return Saves;
    }
    return Name;
  }
  std::string Memory;
  bool Saves;
  std::string Name = "/elsewhere/other.xzvk";
  std::vector<std::string> Calls;
};

TEST_F(AppDocumentsInProcess, ADocumentTravelsThroughMemoryAndACopy) {
  OpenExample();
  const std::string memory = Memory(), text = Saved();
  EXPECT_EQ(memory.rfind("<?xml", 0), 0u);
  Call(App, "Reset");
  EXPECT_FALSE(Form().RBSChart()->ExpSeriesExists());
  EXPECT_TRUE(Call(App, "OpenMemory", {TVariant(memory), TVariant(2)}).AsBool()) << LastMessage();
  EXPECT_TRUE(Saved() == text);

  // Copy: the other App's document and its file name.
  Call(App, "Reset");
  auto other = std::make_shared<TOtherApp>(memory, true);
  const pa::TAutoObject copied(std::make_shared<pa::TLocalHandle>(other, "", 998, "Zorvik.App"));
  EXPECT_TRUE(Call(App, "Copy", {copied.AsVariant()}).AsBool()) << LastMessage();
  EXPECT_EQ(other->Calls, (std::vector<std::string>{"SaveMemory", "FileName"}));
  EXPECT_EQ(Get(App, "FileName").AsString(), "/elsewhere/other.xzvk");
  EXPECT_TRUE(Saved() == text);

  // A failing SaveMemory of the other ends the copy: nothing changes.
  Call(App, "OpenAs", {TVariant(Document)});
  const std::string before = Saved();
  auto failing = std::make_shared<TOtherApp>("<partial", false);
  const pa::TAutoObject bad(std::make_shared<pa::TLocalHandle>(failing, "", 999, "Zorvik.App"));
  EXPECT_FALSE(Call(App, "Copy", {bad.AsVariant()}).AsBool());
  EXPECT_EQ(failing->Calls, std::vector<std::string>{"SaveMemory"});
  EXPECT_EQ(Get(App, "FileName").AsString(), Document);
  EXPECT_TRUE(Saved() == before);
  // Anything but an object is no App.
  EXPECT_FALSE(App.Call("Copy", {TVariant(3)}).Ok);

  // Memory that holds no document: the reader's box, false, the document kept.
  EXPECT_FALSE(Call(App, "OpenMemory", {TVariant("no document"), TVariant(2)}).AsBool());
  EXPECT_NE(LastMessage(), "");
  EXPECT_TRUE(Saved() == before);
}

TEST_F(AppDocumentsInProcess, OpenStreamTakesStreamsOnly) {
  OpenExample();
  const std::string memory = Memory(), text = Saved();
  const std::string box = "Problem opening stream An unknown problem occured while opening stream.";
  for (const TVariant& notAStream : {TVariant(5), TVariant(memory), App.AsVariant()}) {
    EXPECT_FALSE(Call(App, "OpenStream", {notAStream, TVariant(2)}).AsBool());
    EXPECT_EQ(LastMessage(), box);
    EXPECT_EQ(LastMessage(), "") << "reading empties the record";
  }
  Call(App, "Reset");
  const TVariant stream = TVariant::Stream({memory.begin(), memory.end()});
  EXPECT_TRUE(Call(App, "OpenStream", {stream, TVariant(2)}).AsBool()) << LastMessage();
  EXPECT_TRUE(Saved() == text);
}

TEST_F(AppDocumentsInProcess, ThumbnailsAsBitmapFileAndVariant) {
  CalculateExample();
  const TVariant v = Call(App, "GetThumbnailAsVariant", {TVariant(320)});
  ASSERT_EQ(v.Type(), pa::TVarType::Array);
  const pa::TSafeArray& a = v.Array();
  ASSERT_EQ(a.ElementType(), pa::TVarType::UI1);
  ASSERT_GT(a.Size(), 54u);
  std::string bytes;
  for (const TVariant& b : a.Elements()) bytes.push_back(static_cast<char>(b.IntValue()));
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  const auto le32 = [&bytes](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(le32(2), bytes.size()) << "the file's size";
  EXPECT_EQ(le32(18), 320u) << "the asked width";

  const std::string file = Folder.Dir() + "thumb.bmp";
  Call(App, "SaveThumbnailAs", {TVariant(file), TVariant(320)});
  const std::string saved = FileText(file);
  EXPECT_EQ(saved.size(), bytes.size());
  EXPECT_TRUE(saved.compare(0, 54, bytes, 0, 54) == 0) << "the same header";
  // A folder that does not exist: the window's own box, no file.
  const std::string nowhere = Folder.Dir() + "missing/thumb.bmp";
  Call(App, "SaveThumbnailAs", {TVariant(nowhere), TVariant(320)});
  EXPECT_NE(LastMessage(), "");
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(AppDocumentsInProcess, SpectrumDataWrittenWithAllColumnsAndReadBack) {
  CalculateExample();
  const gui::TRBSChart& chart = *Form().RBSChart();
  const std::string file = Folder.Dir() + "data.dat";
  const pa::TCallResult r = App.Call("WriteSpectrumData", {TVariant(file)});
  ASSERT_TRUE(r.Ok && r.Value.AsBool()) << LastMessage();
  const std::string text = FileText(file);
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  std::istringstream in(text.substr(3));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.rfind("Channel\tMean_Energy_(keV)\tExperimental\tSmoothed\tSimulated\t", 0), 0u)
      << line;
  EXPECT_EQ(line.substr(line.size() - 9), "\tPile-up\r");
  const int n = std::max(chart.ExpSeries->Count(), chart.SimSeries->Count());
  int lines = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    ASSERT_GE(fields.size(), 6u);
    EXPECT_EQ(fields[0], std::to_string(lines));
    EXPECT_EQ(fields[2],
              FormatReal23(lines < chart.ExpSeries->Count() ? chart.ExpSeries->Counts(lines) : 0));
    EXPECT_EQ(fields[4],
              FormatReal23(lines < chart.SimSeries->Count() ? chart.SimSeries->Counts(lines) : 0));
    ++lines;
  }
  EXPECT_EQ(lines, n);
  // A folder that does not exist: the writer's box and false.
  EXPECT_FALSE(Call(App, "WriteSpectrumData", {TVariant(Folder.Dir() + "no/data.dat")}).AsBool());
  EXPECT_NE(LastMessage().find("The file could not be opened."), std::string::npos);

  // Reading a two-column text file replaces the measured spectrum.
  const std::string ascii = Folder.Dir() + "run.dat";
  std::ofstream(ascii) << "0 5\r\n1 7\r\n2 9\r\n";
  EXPECT_TRUE(Call(App, "ReadSpectrumData", {TVariant(ascii), TVariant(1)}).AsBool())
      << LastMessage();
  EXPECT_EQ(Counts(chart.ExpSeries), (std::vector<double>{5, 7, 9}));
  EXPECT_FALSE(Call(App, "ReadSpectrumData", {TVariant(Folder.Dir() + "missing.dat"), TVariant(1)})
                   .AsBool());
  EXPECT_NE(LastMessage(), "");
  EXPECT_EQ(Counts(chart.ExpSeries), (std::vector<double>{5, 7, 9}));
}

TEST_F(AppDocumentsInProcess, ResizeRebinsTheMeasuredSpectrumAndTheCalibration) {
  OpenExample();
  // A measured spectrum of 1024 channels.
  const std::string ascii = Folder.Dir() + "run1024.dat";
  {
    std::ofstream out(ascii);
    for (int i = 0; i < 1024; ++i) out << i << ' ' << (i * 37 % 101) << "\n";
  }
  ASSERT_TRUE(Call(App, "ReadSpectrumData", {TVariant(ascii), TVariant(1)}).AsBool());
  gui::TRBSChart& chart = *Form().RBSChart();
  const std::vector<double> before = Counts(chart.ExpSeries);
  const int n = static_cast<int>(before.size());
  ASSERT_EQ(n, 1024);
  const double a = ::Setup->Calibration.Geta();
  Call(App, "ResizeSpectrum", {TVariant(n / 2), TVariant(true)});
  const std::vector<double> after = Counts(chart.ExpSeries);
  ASSERT_EQ(static_cast<int>(after.size()), n / 2);
  // New edges fall on old ones: each new channel holds two old channels.
  for (int i = 0; i + 1 < n / 2; ++i)
    EXPECT_EQ(after[static_cast<std::size_t>(i)],
              std::nearbyint(before[2 * static_cast<std::size_t>(i)]) +
                  std::nearbyint(before[2 * static_cast<std::size_t>(i) + 1]))
        << i;
  EXPECT_DOUBLE_EQ(::Setup->Calibration.Geta(), 2 * a);
  // Nothing for a channel number that is no number of channels.
  Call(App, "ResizeSpectrum", {TVariant(0), TVariant(true)});
  EXPECT_EQ(Counts(chart.ExpSeries), after);
}

TEST_F(AppDocumentsInProcess, FitClearsTheErrorCheckAndImprovesTheChiSquare) {
  CalculateExample();
  gui::TFitForm& fit = *gui::FitForm;
  fit.ShowErrorCheck->setChecked(true);
  // Only particles * sr: the fit rescales the last simulation.
  Put(Fit, "EnergyCalibration", TVariant(false));
  Put(Fit, "LayerThickness", TVariant(false));
  Put(Fit, "LayerRoughness", TVariant(false));
  Put(Fit, "ParticlesSr", TVariant(true));
  const double ndo = ::Setup->NdO;
  ::Setup->NdO = 0.8 * ndo;
  ASSERT_TRUE(Call(App, "CalculateSpectrumFast").AsBool());
  const double start = Call(Fit, "Chi2").AsDouble();
  Put(App, "SpectrumChanged", TVariant(false));
  EXPECT_TRUE(Call(App, "FitSpectrum").AsBool()) << LastMessage();
  EXPECT_FALSE(fit.ShowErrorCheck->isChecked());
  EXPECT_FALSE(Form().FittingSpectrum);
  EXPECT_TRUE(Get(App, "SpectrumChanged").AsBool()) << "the final simulation";
  EXPECT_NE(::Setup->NdO, 0.8 * ndo);
  EXPECT_LT(Call(Fit, "Chi2").AsDouble(), start);

  // Nothing to fit: the fit's warning, false.
  Put(Fit, "ParticlesSr", TVariant(false));
  EXPECT_FALSE(Call(App, "FitSpectrum").AsBool());
  EXPECT_EQ(LastMessage(), "Fit failed Nothing to fit. All parameters are fixed.");
}

// The fit's chi-square per degree of freedom and the result lines with
// their units of a fit of the calibration and particles * sr with errors
// (a fit through the automation estimates none: the user's fit command).
TEST_F(AppDocumentsInProcess, FitResultsAndChiSquarePerDegreeOfFreedom) {
  CalculateExample();
  Put(Fit, "EnergyCalibration", TVariant(true));
  Put(Fit, "ParticlesSr", TVariant(true));
  Put(Fit, "LayerThickness", TVariant(false));
  Put(Fit, "LayerRoughness", TVariant(false));
  gui::FitForm->ShowErrorCheck->setChecked(true);
  // The example's chi-square falls along a valley of the calibration and
  // particles * sr well past the default 50 iterations.
  Put(Fit, "MaxIterations", TVariant(500));
  ASSERT_TRUE(Form().FitSpectrum()) << LastMessage();

  const double chi2 = Call(Fit, "Chi2").AsDouble();
  const int nu = Call(Fit, "DegreesOfFreedom").AsInteger();
  // The example's channels above its gold edge hold no counts and carry
  // no degree of freedom.
  const std::vector<double> exp = Counts(Form().RBSChart()->ExpSeries);
  EXPECT_GT(nu, 0);
  EXPECT_LT(nu, static_cast<int>(exp.size()) - 3);
  EXPECT_NEAR(Call(Fit, "Chi2Red").AsDouble(), chi2 / nu, 1e-12 * chi2);
  EXPECT_NEAR(Call(Fit, "Chi2Red").AsDouble(), 1, 0.5) << "the example's noise";

  ASSERT_EQ(Get(Fit, "NumResults").AsInteger(), 3);
  const struct {
    int k;
    const char *Prefix, *Unit;
  } lines[] = {{1, "Energy/channel: ", " keV/channel"},
               {2, "Calib. offset: ", " keV"},
               {3, "Particles*sr: ", " particles x sr"}};
  for (const auto& l : lines) {
    const std::string line = Get(Fit, "ResultLine", {TVariant(l.k)}).AsString();
    EXPECT_EQ(line.rfind(l.Prefix, 0), 0u) << line;
    EXPECT_NE(line.find(" +- "), std::string::npos) << line;
    ASSERT_GT(line.size(), std::string(l.Unit).size()) << line;
    EXPECT_EQ(line.substr(line.size() - std::string(l.Unit).size()), l.Unit) << line;
  }
  EXPECT_EQ(Get(Fit, "ResultLine", {TVariant(4)}).AsString(), "");
  EXPECT_EQ(Get(Fit, "ResultLine", {TVariant(0)}).AsString(), "");
  EXPECT_NE(Get(Fit, "ResultChi2Line").AsString().find("Chi\xC2\xB2/dof: "), std::string::npos)
      << Get(Fit, "ResultChi2Line").AsString();
}

TEST_F(AppDocumentsInProcess, AFitThatRaisesGivesTheGuardAfterTheFinalSimulation) {
  CalculateExample();
  Put(Fit, "EnergyCalibration", TVariant(true));
  Put(Fit, "ParticlesSr", TVariant(false));
  Put(Fit, "LayerThickness", TVariant(false));
  Put(Fit, "LayerRoughness", TVariant(false));
  const double a = ::Setup->Calibration.Geta();
  // The first turn of the message loop inside the fit raises.
  platform::RecordingEventPump pump;
  bool raised = false;
  pump.OnProcessMessages = [&] {
    if (raised || !Form().FittingSpectrum) return;
    raised = true;
    throw std::runtime_error("no memory for the simplex");
  };
  platform::InstallEventPump(&pump);
  Put(App, "SpectrumChanged", TVariant(false));
  const bool fitted = Call(App, "FitSpectrum").AsBool();
  platform::InstallEventPump(nullptr);
  ASSERT_TRUE(raised);
  EXPECT_FALSE(fitted);
  EXPECT_EQ(LastMessage(),
            "Problem fitting spectrum An unknown problem occured while fitting the spectrum.");
  EXPECT_FALSE(Form().FittingSpectrum);
  EXPECT_TRUE(Get(App, "SpectrumChanged").AsBool()) << "the final simulation";
  EXPECT_DOUBLE_EQ(::Setup->Calibration.Geta(), a) << "the fit restores the model";
}

TEST_F(AppDocumentsInProcess, PileupAndTargetsArraysThroughTheSimulation) {
  CalculateExample();
  Put(App, "SpectrumChanged", TVariant(false));
  EXPECT_TRUE(Call(App, "CalculatePileup").AsBool()) << LastMessage();
  EXPECT_TRUE(Get(App, "SpectrumChanged").AsBool());
  EXPECT_FALSE(Get(App, "CalculatingSpectrum").AsBool());
  EXPECT_FALSE(Form().PileupRunning);

  // A targets argument that is no 2-D array is refused without a box.
  EXPECT_FALSE(Call(App, "CalculateSpectrumFromTargets", {TVariant(1.0)}).AsBool());
  EXPECT_EQ(LastMessage(), "Targets must be a 2-dimensional array");
  // Column 1 the target, column 2 the outgoing side with the layer the
  // spectrum comes from: one layer of 500E15 gold atoms/cm2 each.
  ASSERT_GT(::Target->NumLayers, 1);
  pa::TSafeArray targets(pa::TVarType::Variant, {{1, 7}, {1, 2}});
  const double target[] = {1, 1, 79, 1, 500, 0, 0};
  const double out[] = {1, 1, 79, 1, 500, 0, 1};
  for (int row = 1; row <= 7; ++row) {
    *targets.At(row, 1) = TVariant(target[row - 1]);
    *targets.At(row, 2) = TVariant(out[row - 1]);
  }
  Put(App, "SpectrumChanged", TVariant(false));
  EXPECT_TRUE(Call(App, "CalculateSpectrumFromTargetsFast", {TVariant(targets)}).AsBool())
      << LastMessage();
  EXPECT_EQ(::Target->NumLayers, 1);
  EXPECT_DOUBLE_EQ(::Target->Layer[1]->D, 500);
  EXPECT_EQ(Calc->Accuracy, 1);
  EXPECT_TRUE(Get(App, "SpectrumChanged").AsBool());
}

TEST_F(AppDocumentsInProcess, CopiedDataAndTheDualScatteringBackground) {
  CalculateExample();
  const gui::TRBSChart& chart = *Form().RBSChart();
  Call(App, "CopySpectrumData");
  const QStringList lines = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
  // Channels 1 .. the highest of both spectra.
  const int high = std::max(chart.ExpSeries->Count(), chart.SimSeries->Count()) - 1;
  ASSERT_EQ(lines.size(), high);
  const std::string separator = UserDecimalSeparator();
  for (int i : {1, high / 2, high}) {
    const std::string expected = std::to_string(i) + "\t" +
                                 FloatToStrGeneral(chart.ExpSeries->Counts(i), separator) + "\t" +
                                 FloatToStrGeneral(chart.SimSeries->Counts(i), separator);
    EXPECT_EQ(lines[i - 1].toStdString(), expected) << i;
  }

  // The background added to the simulated spectrum: the sum of both.
  std::vector<double> simulated = Counts(chart.SimSeries);
  ASSERT_TRUE(Call(App, "CalculateDualScatteringBackground", {TVariant(true)}).AsBool())
      << LastMessage();
  EXPECT_FALSE(Get(App, "CalculatingSpectrum").AsBool());
  const std::vector<double> background = Counts(chart.DSBackgroundSeries);
  ASSERT_GT(background.size(), 1u);
  EXPECT_GT(*std::max_element(background.begin(), background.end()), 0.0);
  const std::vector<double> sum = Counts(chart.SimSeries);
  ASSERT_EQ(sum.size(), std::max(simulated.size(), background.size()));
  simulated.resize(sum.size());
  for (std::size_t i = 0; i < sum.size(); ++i)
    EXPECT_DOUBLE_EQ(sum[i], simulated[i] + (i < background.size() ? background[i] : 0)) << i;
}

TEST_F(AppDocumentsInProcess, TheListOfCrossSectionsIsBuiltFromTheDataFolder) {
  // A data folder of the test's own with one data set of an (alpha, alpha) reaction.
  const std::string data = Folder.Dir() + "Crsec/";
  std::filesystem::create_directories(data);
  std::filesystem::copy_file(std::string(ZORVIK_FIXTURES_DIR) + "/r33/C12aa_165.r33",
                             data + "C12aa_165.r33");
  Path->CrSecDataPath = data;
  Call(App, "CreateListOfCrSecs");
  const std::string list = FileText(data + CrSecListFileName(TSimulationMode::Particles));
  EXPECT_NE(list.find("C12aa_165.r33"), std::string::npos) << list;
  EXPECT_FALSE(CreatingListOfCrossSections);
}

}  // namespace
}  // namespace zorvik::test
