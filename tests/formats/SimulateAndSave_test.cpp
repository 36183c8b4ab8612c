// A data file opened, simulated and saved, with the installed data and the
// program's start-up (as the main window's open, simulate and save commands
// run them).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/CrSecIO.h"
#include "formats/Startup.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFFile.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/common/TestEnvironment.h"
#include "tests/formats/IDFFileTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::TDoc;
using zorvik::test::TModel;
using zorvik::test::TTestFolder;
using zorvik::test::Walk;

namespace {

class SimulateAndSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ZorvikStartup();
    MessageDlgX->ShowMessage = false;
    // The first start of a fresh build writes the default files and warns;
    // what this test checks begins after the start.
    MessageDlgX->GetLastMessage();
    Path->LogFilePath = Folder.Dir();
    P.Setup = ::Setup;
    P.Calc = Calc;
    P.Projectile = Projectile;
    P.Target = Target;
    P.Foil = Foil;
    P.Window = Window;
    P.ListOfCrSecs = ListOfCrSecs;
    P.Spectra = &Spectra;
    P.PIGEList = PIGEList;
    P.Graphic = &Graphic;
    P.Regions = Regions;
  }
  void TearDown() override {
    Spectra.DeleteSpectra();
    ZorvikShutdown();
  }

  // The simulate command: the total, pile-up and element spectra of one run
  // copied into the list of the data file.
  void SimulateIntoList() {
    Calc->ElementSpectrum = true;
    Simulate->RunSpectrum();
    Spectra.SimSpectrum = std::make_unique<TSpectrum>(Spectrum);
    ASSERT_NE(PileupSpectrum, nullptr);
    Spectra.PileupSpectrum = std::make_unique<TSpectrum>(PileupSpectrum);
    Spectra.PileupSpectrum->Name = "Pile-up";
    Spectra.Spectrum.clear();
    for (int Z = 1; Z <= MaxSpectrumZ; ++Z)
      if (TSpectrum* e = SpectrumElements[Z][0]) {
        TSpectrum* copy = Spectra.AddSpectrum(e);
        copy->Name = Trim(copy->Name);
      }
    Simulate->DoneSpectrum();
  }

  TTestFolder Folder{"simulate"};
  TListOfSpectra Spectra;
  TSpectrumGraphic Graphic;
  TIDFParameters P;
};

TEST_F(SimulateAndSave, OpenSimulateSaveAndReadBack) {
  // A measurement: 2 MeV helium-4 at 165 degrees on 100 nm gold on silicon,
  // through a thin carbon window, with a carbon foil before the detector.
  TElement gold(79, true), silicon(14, true), carbon(6, true);
  gold.c = silicon.c = carbon.c = 1;
  TLayer layer;
  layer.AddElement(&gold);
  layer.D = 590;
  Target->DeleteAllLayers();
  Target->AddLayer(&layer);
  layer.DeleteAllElements();
  layer.AddElement(&silicon);
  layer.D = 1e6;
  Target->AddLayer(&layer);
  layer.DeleteAllElements();
  layer.AddElement(&carbon);
  layer.D = 20;
  Window->AddLayer(&layer);
  layer.D = 50;
  Foil->AddLayer(&layer);
  ::Setup->NdO = 5e10;
  ::Setup->TReal = 300;
  ::Setup->TLive = 290;
  ::Setup->CalculatePileup = true;
  ::Setup->PulseRiseTime = 1e-6;
  int n = 0;
  TZandMList isotopes;
  Target->MakeListOfIsotopes(n, isotopes, 0);
  MakeListOfCrSecs(*Projectile, isotopes, n, ::Setup->Theta(), Calc->Isotopes, 0, *ListOfCrSecs);
  ASSERT_GT(ListOfCrSecs->NumberOfCrSecs, 0);
  Spectra.CreateEmptySpectra();
  Spectra.ExpSpectrum = zorvik::test::MakeSpectrum("Au on Si, run 7", 1800, 50);
  Graphic.ExpColor = 2;
  Graphic.SimColor = 1;
  Graphic.PileupColor = 7;
  Regions->SetNumRegions(1);
  Regions->Region[1].SetMinChannel(300);
  Regions->Region[1].SetMaxChannel(1900);
  const std::string measured = Folder.Dir() + "measured.xzvk";
  ASSERT_TRUE(WriteIDFToFile(Path->IDFTemplateFileName(), measured, P, false));

  // Open: a new document, then the file.
  Target->DeleteAllLayers();
  Foil->DeleteAllLayers();
  Window->DeleteAllLayers();
  ListOfCrSecs->Reset();
  Spectra.DeleteSpectra();
  ASSERT_TRUE(ReadIDFFromFile(measured, P));
  ASSERT_EQ(Target->NumLayers, 2);
  ASSERT_EQ(Foil->NumLayers, 1);
  ASSERT_EQ(Window->NumLayers, 1);
  EXPECT_EQ(Spectra.ExpSpectrum->Name, "Au on Si, run 7");

  SimulateIntoList();
  ASSERT_GT(Spectra.SimSpectrum->Sum(), 0);
  ASSERT_EQ(Spectra.Spectrum.size(), 2u);
  EXPECT_EQ(Spectra.Spectrum[0]->Name, "Si");
  EXPECT_EQ(Spectra.Spectrum[1]->Name, "Au");
  // Gold above the silicon edge (K 0.566, about channel 1130), silicon not.
  EXPECT_GT(Spectra.Spectrum[1]->Get_Data(1700), 0);
  EXPECT_EQ(Spectra.Spectrum[0]->Get_Data(1400), 0);
  EXPECT_GT(Spectra.Spectrum[0]->Get_Data(1000), 0);
  const std::vector<double> exp = Spectra.ExpSpectrum->GetVarArray();
  const std::vector<double> sim = Spectra.SimSpectrum->GetVarArray();
  int channels = 0;
  Regions->GetChi2(exp, sim, Regions->Chi2, channels);
  Regions->Chi2Red = channels > 0 ? Regions->Chi2 / channels : 0;

  const std::string saved = Folder.Dir() + "simulated.xzvk";
  ASSERT_TRUE(WriteIDFToFile(Path->IDFTemplateFileName(), saved, P, false));
  {
    TDoc doc = TDoc::FromFile(saved);
    xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
    const char* const types[] = {"total", "pileup", "partialelement", "partialelement"};
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(IDFGetContent(Walk(IDFSimulationPtr(doc.get(), spectrum, k), "i:simulationtype")),
                types[k - 1]);
    EXPECT_EQ(IDFSimulationPtr(doc.get(), spectrum, 5), nullptr);
    EXPECT_EQ(
        IDFGetContent(Walk(IDFSimulationPtr(doc.get(), spectrum, 4), "i:initialtargetparticle")),
        "Au");
  }

  TModel read;
  ASSERT_TRUE(ReadIDFFromFile(saved, read.P));
  zorvik::test::ExpectSameSetup(read.Setup, *::Setup);
  zorvik::test::ExpectSameFileSettings(read.Calc, *Calc);
  zorvik::test::ExpectSameElement(read.Projectile, *Projectile);
  zorvik::test::ExpectSameStack(read.Target, *Target);
  zorvik::test::ExpectSameStack(read.Foil, *Foil);
  zorvik::test::ExpectSameStack(read.Window, *Window);
  zorvik::test::ExpectSameCrossSections(read.ListOfCrSecs, *ListOfCrSecs);
  zorvik::test::ExpectSameRegions(read.Regions, *Regions);
  zorvik::test::ExpectSameStyles(read.Graphic, Graphic);
  zorvik::test::ExpectSameChartState(read.P, P);
  zorvik::test::ExpectSameSpectrum(*read.Spectra.ExpSpectrum, *Spectra.ExpSpectrum);
  // The total simulation carries the acquisition times of the measurement.
  Spectra.SimSpectrum->StartAcquisition = Spectra.ExpSpectrum->StartAcquisition;
  Spectra.SimSpectrum->EndAcquisition = Spectra.ExpSpectrum->EndAcquisition;
  zorvik::test::ExpectSameSpectrum(*read.Spectra.SimSpectrum, *Spectra.SimSpectrum);
  zorvik::test::ExpectSameSpectrum(*read.Spectra.PileupSpectrum, *Spectra.PileupSpectrum);
  ASSERT_EQ(read.Spectra.Spectrum.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k)
    zorvik::test::ExpectSameSpectrum(*read.Spectra.Spectrum[k], *Spectra.Spectrum[k]);
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

// The example of the README: a measured spectrum that is the program's own
// simulation with Poisson noise. When the physics changes so much that this
// fails, the example is made again (see the README).
TEST_F(SimulateAndSave, TheShippedExampleMatchesItsSimulation) {
  const std::string example = std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk";
  ASSERT_TRUE(ReadIDFFromFile(example, P));
  EXPECT_EQ(Projectile->Z, 2);
  EXPECT_EQ(::Setup->E0, 2000);
  EXPECT_NEAR(::Setup->Theta(), 165 * 0.017453292519943295, 1e-12);
  ASSERT_EQ(Target->NumLayers, 2);
  EXPECT_EQ(Target->Layer[1]->Element[1]->Z, 79);
  EXPECT_EQ(Target->Layer[1]->D, 590);
  ASSERT_NE(Spectra.ExpSpectrum, nullptr);
  ASSERT_GT(Spectra.ExpSpectrum->HighChannel(), 1800);

  ::Setup->CalculatePileup = false;
  Calc->ElementSpectrum = true;
  Simulate->CreateSpectrum(0, TElementZList{});
  Simulate->StartCalculateSpectrum();
  // Chi-square per channel over the channels with more than 20 expected
  // counts: about 1 for Poisson noise.
  double chi2 = 0;
  int channels = 0;
  for (int i = 0; i <= Spectrum->HighChannel(); ++i) {
    const double expected = Spectrum->Get_Data(i);
    if (expected <= 20) continue;
    const double d = Spectra.ExpSpectrum->Get_Data(i) - expected;
    chi2 += d * d / expected;
    ++channels;
  }
  Simulate->DoneSpectrum();
  ASSERT_GT(channels, 500);
  EXPECT_LT(chi2 / channels, 1.5);
  EXPECT_GT(chi2 / channels, 0.6);
}

// The shipped example with one field damaged: a number too large for its
// unit, no number, or text. Each file is read (a refused value named with
// its field, the value kept as the reader's default) and simulated; no run
// hangs (the depth is bounded) or gives counts that are no number.
TEST_F(SimulateAndSave, DamagedFieldsOfTheExampleAreRefusedOrReadAndNeverGiveNoNumbers) {
  const std::string example = std::string(ZORVIK_FIXTURES_DIR) + "/../../examples/AuOnSi.xzvk";
  std::ifstream in(example, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const char* fields[] = {"<beamenergy units=\"keV\">",
                          "<beamfluence units=\"#particles\">",
                          "<incidenceangle units=\"degree\">",
                          "<exitangle units=\"degree\">",
                          "<scatteringangle units=\"degree\">",
                          "<solidangle units=\"msr\">",
                          "<calibrationparameter units=\"keV/channel\">",
                          "<resolutionparameter units=\"keV\" mode=\"FWHM\">",
                          "<layerthickness units=\"1e15at/cm2\">"};
  const char* values[] = {"1e308", "-1e308", "nan", "inf", "text"};
  const std::string damaged = Folder.Dir() + "damaged.xzvk";
  int runsWithCounts = 0, refused = 0;
  for (const char* field : fields) {
    const std::size_t start = text.find(field);
    ASSERT_NE(start, std::string::npos) << field;
    const std::size_t from = start + std::string(field).size();
    const std::size_t to = text.find('<', from);
    const std::string name = std::string(field).substr(1, std::string(field).find(' ') - 1);
    for (const char* value : values) {
      SCOPED_TRACE(std::string(field) + value);
      std::ofstream(damaged, std::ios::binary) << text.substr(0, from) << value << text.substr(to);
      MessageDlgX->GetLastMessage();
      const bool read = ReadIDFFromFile(damaged, P);
      const std::string message = MessageDlgX->GetLastMessage();
      if (!message.empty()) {
        EXPECT_NE(message.find("damaged.xzvk"), std::string::npos) << message;
        EXPECT_NE(message.find(name + "'"), std::string::npos) << message;
        ++refused;
      }
      if (!read) continue;
      ::Setup->CalculatePileup = false;
      Calc->MaxDepth = 3000;
      Simulate->CreateSpectrum(0, TElementZList{});
      try {
        Simulate->StartCalculateSpectrum();
      } catch (const std::exception&) {
        // A computation problem is the command's failure, reported by it.
      }
      for (int ch = 0; ch <= Spectrum->HighChannel(); ++ch)
        ASSERT_TRUE(std::isfinite(Spectrum->Get_Data(ch))) << ch;
      if (Spectrum->Sum() > 0) ++runsWithCounts;
      Simulate->DoneSpectrum();
    }
  }
  // Most damaged values leave a sample that gives a spectrum.
  EXPECT_GT(runsWithCounts, 20);
  EXPECT_GT(refused, 5);
  RecordProperty("RunsWithCounts", runsWithCounts);
}

}  // namespace
