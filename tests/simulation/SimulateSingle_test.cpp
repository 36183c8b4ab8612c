// The slab-by-slab calculation end to end with the installed data and the
// program defaults: 2000 keV helium-4 at normal incidence, scattering angle
// 165 degrees (exit angle 15 degrees), 1 keV per channel from 0, 15 keV
// detector resolution, 1e12 particles*sr, Rutherford backscattering with
// Andersen screening. Runs go through the simulate command's order:
// CreateSpectrum, OpenLogFile, StartCalculateSpectrum.

#include "simulation/SimulateSingle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ios>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/IonState.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/ProgVer.h"
#include "core/Status.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Target.h"
#include "platform/ProgramIdentity.h"
#include "platform/StatusSink.h"
#include "simulation/CalcLog.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/Startup.h"
#include "tests/common/TestEnvironment.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

constexpr double Deg = 3.141592653589793 / 180;

using zorvik::test::TComposition;

class SlabSimulation : public zorvik::test::SlabRunTest {};

TEST_F(SlabSimulation, MoveParticleOneStepStaysInItsLayerAndPlacesOutsideIonsOnTheSurface) {
  AddLayer(*Target, 100, {{14, 1}});
  AddLayer(*Target, 50, {{79, 1}});
  ChooseRutherford();
  ASSERT_TRUE(Target->Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
  struct Case {
    double x, dx, xEnd;
    bool Boundary, Moves;
  } cases[] = {
      {-5, 10, 0, false, false},  // only placed on the front surface
      {-5, -10, 0, false, false},         {150, 10, 150, false, false},  // at the back: stays there
      {160, -20, 150, false, false},      {20, 30, 50, false, true},     // inside layer 1
      {90, 30, 100, true, true},           // cut at the back of layer 1
      {100, 1e6, 150, true, true},         // layer 2 ends at the back surface
      {120, -30, 100 - 1e-6, true, true},  // cut just in front of layer 2
  };
  for (const Case& c : cases) {
    TIonState ion(2, Projectile->M);
    ion.x = c.x;
    ion.EInitial = 2000;
    ion.ElStraggling.SetDelta(2000);
    bool boundary = !c.Boundary;
    MoveParticleOneStep(ion, c.dx, 1, *Target, *Calc, boundary, false);
    EXPECT_EQ(ion.x, c.xEnd) << "from " << c.x << " by " << c.dx;
    EXPECT_EQ(boundary, c.Boundary) << "from " << c.x << " by " << c.dx;
    if (c.Moves)
      EXPECT_LT(ion.ElStraggling.Mean(), 2000) << "from " << c.x << " by " << c.dx;
    else
      EXPECT_EQ(ion.ElStraggling.Mean(), 2000) << "from " << c.x << " by " << c.dx;
  }
}

// The half-height of each front edge lies at K E0: 1846.40 keV for gold,
// 1135.05 keV for 28Si and 731.64 keV for 16O, the last two from one thick
// SiO2 sample through the isotope spectra.
TEST_F(SlabSimulation, FrontEdgesLieAtTheKinematicEnergies) {
  struct Case {
    TComposition Sample;
    int Z, Iso;
    double KE0;
  } cases[] = {
      {{{79, 1}}, 79, 1, 1846.40},
      {{{14, 1.0 / 3}, {8, 2.0 / 3}}, 14, 1, 1135.05},
      {{{14, 1.0 / 3}, {8, 2.0 / 3}}, 8, 1, 731.64},
  };
  for (const Case& c : cases) {
    Target->DeleteAllLayers();
    AddLayer(*Target, 3000, c.Sample);
    ChooseRutherford();
    Run();
    const TSpectrum* s = SpectrumElements[c.Z][c.Iso];
    ASSERT_NE(s, nullptr);
    const TElement& e = *Target->Layer[1]->Element[c.Z == 8 ? 2 : 1];
    ASSERT_EQ(e.Z, c.Z);
    const double K = e.Isotope[c.Iso]->K_Projectile1(Projectile->M, ::Setup->Theta());
    EXPECT_NEAR(K * ::Setup->E0, c.KE0, 0.05);
    EXPECT_NEAR(HalfHeightEnergy(*s, K * ::Setup->E0), K * ::Setup->E0, 1) << "Z " << c.Z;
  }
}

// An absorber foil in front of the detector moves the gold edge down by the
// energy that particles of K E0 lose in it.
TEST_F(SlabSimulation, AFoilMovesTheEdgeDownByItsEnergyLoss) {
  AddLayer(*Target, 1000, {{79, 1}});
  AddLayer(*Foil, 1000, {{6, 1}});
  ChooseRutherford();
  Run();
  // The run bound copies of the stacks; the reference carries the ion
  // through the program's foil, bound here.
  ASSERT_TRUE(Foil->Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
  const double KE0 =
      IsotopeOf(1, 1, 1).K_Projectile1(Projectile->M, ::Setup->Theta()) * ::Setup->E0;
  TIonState ion(Projectile->Z, Projectile->M);
  ion.x = Foil->D;
  ion.EInitial = KE0;
  ion.ElStraggling.SetDelta(KE0);
  Foil->EnergyAtSurface(ion, 1, *Calc, false);
  const double Edge = ion.ElStraggling.Mean();
  EXPECT_GT(KE0 - Edge, 25) << "1000e15 carbon atoms/cm^2 take some 30 keV";
  EXPECT_NEAR(HalfHeightEnergy(*Spectrum, Edge), Edge, 1);
}

// A film so thin that the cross-section hardly changes across it gives
// 1e-12 NdO (dx/cos alpha) sigma counts, sigma averaged over the energies
// of the incident ion in the film.
TEST_F(SlabSimulation, AThinFilmGivesTheCountsOfItsAreaDensity) {
  Calc->AccuracyCrSecStragg = 1;
  AddLayer(*Target, 10, {{79, 1}});
  ChooseRutherford();
  Run();
  ASSERT_TRUE(Target->Init(*ListOfCrSecs, *ListOfStops, *ListOfStraggs, *Calc));
  TIonState ion(Projectile->Z, Projectile->M);
  ion.EInitial = ::Setup->E0;
  ion.ElStraggling.SetDelta(::Setup->E0);
  bool boundary = false;
  MoveParticleOneStep(ion, 10, ::Setup->cosAlpha, *Target, *Calc, boundary, false);
  ASSERT_TRUE(boundary);
  const double Eout = ion.ElStraggling.Mean();
  ASSERT_LT(Eout, ::Setup->E0 - 0.5);
  const double sigma = IsotopeOf(1, 1, 1).CrossSec_Integral(Eout, ::Setup->E0, ::Setup->Theta(), 1,
                                                            Calc->ScreeningModel) /
                       (::Setup->E0 - Eout);
  const double expected = 1e-12 * ::Setup->NdO * (10 / ::Setup->cosAlpha) * sigma;
  EXPECT_NEAR(Spectrum->Sum(), expected, 1e-3 * expected);
  EXPECT_NEAR(SpectrumElements[79][0]->Sum(), expected, 1e-3 * expected);
}

// Surface height of a thick sample:
// H = 1e-12 NdO sigma(E0) a / (K S(E0) + S(K E0) cos(alpha)/|cos(beta)|),
// here for the 28Si isotope spectrum with its abundance.
TEST_F(SlabSimulation, ThickSiliconHasTheSurfaceHeightOfItsStoppingCrossSection) {
  AddLayer(*Target, 3000, {{14, 1}});
  ChooseRutherford();
  Run();
  const TIsotope& si28 = IsotopeOf(1, 1, 1);
  const double E0 = ::Setup->E0, theta = ::Setup->Theta();
  const double K = si28.K_Projectile1(Projectile->M, theta);
  const auto S = [&](double E) {
    return Target->Stopping(0, Projectile->Z, Projectile->M, E, *Calc);
  };
  const double a = ::Setup->Calibration.Geta();
  const double H = si28.c * 1e-12 * ::Setup->NdO *
                   si28.CrossSec(E0, theta, 1, Calc->ScreeningModel) * a /
                   (K * S(E0) + S(K * E0) * ::Setup->cosAlpha / std::fabs(::Setup->cosBeta));
  const TSpectrum& s = *SpectrumElements[14][1];
  const double measured =
      2 * s.Get_Data(static_cast<int>(K * E0 - 45)) - s.Get_Data(static_cast<int>(K * E0 - 90));
  EXPECT_NEAR(measured, H, 0.02 * H);
}

TEST_F(SlabSimulation, NoParticlesGiveNoCountsAndNoLogRows) {
  AddLayer(*Target, 100, {{79, 1}});
  ChooseRutherford();
  Calc->LogFile = true;
  for (double NdO : {0.0, -1e12}) {
    ::Setup->NdO = NdO;
    Run();
    EXPECT_EQ(Spectrum->Sum(), 0);
    EXPECT_EQ(Spectrum->HighChannel(), 0);
    const std::string text = LogText();
    EXPECT_EQ(text.rfind("ZORVIK ", 0), 0u);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "only the first line, not even ended";
  }
}

// Layer 2 alone counts; the calculation ends after the first slab of layer 3.
TEST_F(SlabSimulation, ASpectrumFromOneLayerCountsOnlyThatLayer) {
  AddLayer(*Target, 200, {{6, 1}});
  AddLayer(*Target, 200, {{14, 1}});
  AddLayer(*Target, 200, {{79, 1}});
  ChooseRutherford();
  Calc->CreateSpectrumFromLayerNr = 2;
  Calc->LogFile = true;
  Run();
  EXPECT_EQ(SpectrumElements[6][0]->Sum(), 0);
  EXPECT_EQ(SpectrumElements[79][0]->Sum(), 0);
  EXPECT_GT(SpectrumElements[14][0]->Sum(), 0);
  EXPECT_DOUBLE_EQ(Spectrum->Sum(), SpectrumElements[14][0]->Sum());
  const std::vector<int> rows = RowsPerLayerBlock();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], 2) << "the front row and the first slab of layer 3";
}

// Protons on hydrogen entered with mass 2: the counts go into the isotope
// spectrum of deuterium, not of the element's first isotope.
TEST_F(SlabSimulation, HydrogenOfMassTwoCountsIntoIsotopeSpectrumTwo) {
  Projectile->Name = "H";
  Projectile->Z = 1;
  Projectile->M = ListOfElements->IsotopeM(1, 1);
  ::Setup->E0 = 1000;
  TLayer layer;
  TElement d(1, true);
  d.SetToIsotope(2);
  d.c = 0.5;
  ASSERT_TRUE(layer.AddElement(&d));
  TElement c(6, true);
  c.c = 0.5;
  ASSERT_TRUE(layer.AddElement(&c));
  layer.D = 500;
  ASSERT_TRUE(Target->AddLayer(&layer));
  ChooseRutherford();
  Run();
  ASSERT_NE(SpectrumElements[1][2], nullptr);
  ASSERT_NE(SpectrumElements[1][1], nullptr);
  EXPECT_GT(SpectrumElements[1][2]->Sum(), 0);
  EXPECT_EQ(SpectrumElements[1][1]->Sum(), 0);
  EXPECT_DOUBLE_EQ(SpectrumElements[1][2]->Sum(), SpectrumElements[1][0]->Sum());
}

// The abort command is seen at a hand-over: at the first slab, then at every
// 50th. The slab of the hand-over is finished and the run ends.
TEST_F(SlabSimulation, AnAbortSeenAtAHandOverFinishesTheCurrentSlab) {
  AddLayer(*Target, 20000, {{14, 1}});
  ChooseRutherford();
  Calc->LogFile = true;
  zorvik::platform::RecordingEventPump pump;
  zorvik::platform::InstallEventPump(&pump);
  for (int abortAt : {1, 2}) {
    // The progress text of each hand-over goes into the panel; the pump then
    // stands in for the abort command.
    zorvik::platform::RecordingStatusPanel panel;
    Status->StatusMinorPanel = &panel;
    pump.OnProcessMessages = [&] {
      if (static_cast<int>(panel.History().size()) >= abortAt) Status->AbortCalculation = true;
    };
    Run();
    Status->StatusMinorPanel = nullptr;
    EXPECT_TRUE(Simulate->Workspace().SimulationAborted);
    EXPECT_GT(Spectrum->Sum(), 0) << "the finished slabs keep their counts";
    EXPECT_EQ(RowsPerLayerBlock(), std::vector<int>{2 + SlabsPerHandOver * (abortAt - 1)})
        << "the front row and one row per slab";
    ASSERT_EQ(static_cast<int>(panel.History().size()), abortAt);
    EXPECT_EQ(panel.History()[0].rfind("Incident ion: 2000 keV", 0), 0u) << panel.History()[0];
  }
}

// Carbon's backscattered helium (K E0 about 500 keV) lies so far below a
// cut-off of 700 keV that not even the tail of its spread reaches it:
// nothing can be counted, so the run ends after its first slab, unless it is
// asked to go on down to the cut-off. (At 600 keV the far tail of the
// surface slabs' spread still puts 7e-5 counts above the cut-off.)
TEST_F(SlabSimulation, NothingDetectableEndsTheRunEarlyUnlessAskedToGoOn) {
  AddLayer(*Target, 1e5, {{6, 1}});
  ChooseRutherford();
  Calc->EMin = 700;
  Calc->LogFile = true;
  Run();
  EXPECT_EQ(Spectrum->Sum(), 0);
  EXPECT_EQ(RowsPerLayerBlock(), std::vector<int>{2});
  EXPECT_FALSE(Simulate->Workspace().IncidentIonEnergyIsZero);

  Calc->CalculateToEMin = true;
  Run();
  const std::vector<int> rows = RowsPerLayerBlock();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(rows[0], 20);
  EXPECT_TRUE(Simulate->Workspace().IncidentIonEnergyIsZero)
      << "the ion fell below 700 keV in the carbon";
}

// The log of a gold film on silicon: the first line, the run header, the
// block of layer 1 with its one reaction (columns 1 to 113), the block of
// layer 2 beginning with "End data", rows of 113 and 35 + 3 x 78 values,
// the time lines; every line ends with CR LF.
TEST_F(SlabSimulation, TheLogRecordsHeaderLayerBlocksAndRows) {
  AddLayer(*Target, 50, {{79, 1}});
  AddLayer(*Target, 100, {{14, 1}});
  ChooseRutherford();
  Calc->LogFile = true;
  zorvik::platform::DeclareMainProgram(true);
  const std::string version = ProgramVersion(zorvik::platform::ExecutablePath());
  Run();
  zorvik::platform::DeclareMainProgram(false);
  EXPECT_NE(version, ".") << "the version of the main program's record";

  const std::vector<std::string> lines = LogLines();
  ASSERT_GT(lines.size(), 400u);
  EXPECT_EQ(lines[0], "ZORVIK " + version + " ") << "completed by the run header";
  EXPECT_EQ(lines[1], "Generation: 1");
  EXPECT_EQ(lines[2], "Number of projectiles *solid angle [particles*sr]:  1000000000000.000");
  EXPECT_EQ(lines[3], "Initial depth [1e15 atoms/cm^2]:        0.000");
  EXPECT_EQ(lines[10], "IBM1 geometry detected");
  EXPECT_EQ(lines[13].rfind("Initial stepwidth for projectile [keV]: ", 0), 0u);
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15], "Layer 1");
  EXPECT_EQ(lines[16], "Projectile data");
  for (int k = 1; k <= 35; ++k)
    EXPECT_EQ(lines[16 + k], std::string("Column ") + std::to_string(k) + LogIonCaption(k));
  EXPECT_EQ(lines[52], "");
  EXPECT_EQ(lines[53], "") << "the reaction text of a Rutherford set is empty";
  for (int j = 1; j <= 78; ++j)
    EXPECT_EQ(lines[53 + j],
              std::string("Column ") + std::to_string(35 + j) + LogReactionCaption(j));
  EXPECT_EQ(lines[132], "");
  EXPECT_EQ(lines[133], "Begin data");
  const std::string& numbers = lines[134];
  EXPECT_EQ(numbers.substr(numbers.size() - 12), "    113     ");

  // Rows of layer 1: 113 values each, NdO in column 35.
  std::size_t i = 135;
  int rows1 = 0;
  for (; i < lines.size() && lines[i] != "End data"; ++i, ++rows1) {
    std::istringstream words(lines[i]);
    std::vector<std::string> values;
    for (std::string w; words >> w;) values.push_back(w);
    ASSERT_EQ(values.size(), 113u) << lines[i];
    EXPECT_EQ(values[34], "1.0E+0012");
    EXPECT_EQ(lines[i].back(), ' ');
  }
  EXPECT_GE(rows1, 2);
  ASSERT_LT(i + 3, lines.size());
  EXPECT_EQ(lines[i + 1], "");
  EXPECT_EQ(lines[i + 2], "Layer 2");

  const std::size_t n = lines.size();
  EXPECT_EQ(lines[n - 3].rfind("Time needed for calculation (Sim): ", 0), 0u);
  EXPECT_EQ(lines[n - 2].rfind("Time needed for writing log file: ", 0), 0u);
  EXPECT_EQ(lines[n - 1].rfind("Time needed for progress window: ", 0), 0u);
  std::istringstream lastRow(lines[n - 4]);
  int values = 0;
  for (std::string w; lastRow >> w;) ++values;
  EXPECT_EQ(values, 35 + 3 * 78) << "the last row of silicon's three isotopes";
}

// No slab starts deeper than Calc.MaxDepth; the last one may end beyond it.
TEST_F(SlabSimulation, NoSlabStartsBeyondTheDepthLimit) {
  AddLayer(*Target, 3000, {{14, 1}});
  ChooseRutherford();
  Calc->MaxDepth = 100;
  Calc->LogFile = true;
  Run();
  const auto blocks = DataRows();
  ASSERT_EQ(blocks.size(), 1u);
  const std::vector<std::string>& rows = blocks[0];
  ASSERT_GE(rows.size(), 3u);
  const auto depth = [](const std::string& row) { return std::stod(row); };
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_LE(depth(rows[i]), 100) << rows[i];
  EXPECT_GT(depth(rows.back()), 100);
  EXPECT_LT(depth(rows.back()), 200);
}

// A log that cannot be written ends the run with an input/output error; the
// particles*sr of the setup are those of the start.
TEST_F(SlabSimulation, ALogThatCannotBeWrittenEndsTheRun) {
  AddLayer(*Target, 100, {{79, 1}});
  ChooseRutherford();
  Calc->LogFile = true;
  Path->LogFilePath = Folder.Dir() + "no-such-folder/";
  EXPECT_THROW(Run(), std::ios_base::failure);
  EXPECT_EQ(::Setup->NdO, 1e12);
  EXPECT_FALSE(std::filesystem::exists(Path->LogFilePath));
}

TEST_F(SlabSimulation, WithoutTheLogNoFileIsWritten) {
  AddLayer(*Target, 50, {{79, 1}});
  ChooseRutherford();
  Calc->LogFile = false;
  Run();
  EXPECT_GT(Spectrum->Sum(), 0);
  EXPECT_FALSE(std::filesystem::exists(LogName()));
}

}  // namespace

// ---------------------------------------------------------------------------
// The rules of one slab, without a run

TEST(SlabRules, EnergyStepFollowsTheStepControlRules) {
  TStepControl base;
  base.EnergyStep = 10;
  base.AutoStep = true;
  base.StepFactor = NoStepFactor;
  base.FWHM = 20;
  base.E0 = 2000;
  base.E = 1500;
  base.NearestBreak = 1e9;
  base.Charged = true;
  base.EMin = 10;
  struct Case {
    const char* Name;
    void (*Change)(TStepControl&);
    double Step;
  } const cases[] = {
      {"width of the incident ion", [](TStepControl&) {}, 20},
      {"step factor of the last slab", [](TStepControl& c) { c.StepFactor = 0.5; }, 5},
      {"first slab keeps its step", [](TStepControl& c) { c.FirstSlab = true; }, 10},
      {"after a boundary", [](TStepControl& c) { c.AfterBoundary = true; }, 10},
      {"fixed steps", [](TStepControl& c) { c.AutoStep = false; }, 10},
      {"gamma yields take the width",
       [](TStepControl& c) {
         c.SimulationMode = TSimulationMode::GammaLines;
         c.StepFactor = 0.5;
       },
       20},
      {"at least 0.1 keV", [](TStepControl& c) { c.FWHM = 0.01; }, 0.1},
      {"at most a tenth of E0", [](TStepControl& c) { c.FWHM = 500; }, 200},
      {"finer near a break energy", [](TStepControl& c) { c.NearestBreak = 1530; }, 1},
      {"not below 0.1 keV near a break",
       [](TStepControl& c) {
         c.NearestBreak = 1500;
         c.FWHM = 1;
       },
       0.1},
      {"low accuracy widens the width", [](TStepControl& c) { c.Widen = 3; }, 60},
      {"low accuracy widens the step factor's step",
       [](TStepControl& c) {
         c.Widen = 3;
         c.StepFactor = 0.5;
       },
       15},
      {"low accuracy still at most a tenth of E0",
       [](TStepControl& c) {
         c.Widen = 3;
         c.FWHM = 100;
       },
       200},
      {"the first slab is not widened",
       [](TStepControl& c) {
         c.Widen = 3;
         c.FirstSlab = true;
       },
       10},
      {"ends on the cut-off", [](TStepControl& c) { c.EMin = 1495; }, 5},
      {"neutral particles ignore the cut-off",
       [](TStepControl& c) {
         c.EMin = 1495;
         c.Charged = false;
       },
       20},
  };
  for (const Case& c : cases) {
    TStepControl control = base;
    c.Change(control);
    EXPECT_DOUBLE_EQ(SlabEnergyStep(control), c.Step) << c.Name;
  }
}

TEST(SlabRules, SlotStepFactorIsTheNarrowestWidthOverTheInterval) {
  const auto gauss = [](double E0, double slow, double sup) {
    TaGauss g;
    g.SetEqual(E0, slow, sup);
    return g;
  };
  const TaGauss front = gauss(1000, 4, 4);
  struct Case {
    const char* Name;
    TaGauss Back;
    double Widening;  // against the plain ratio
  } const cases[] = {
      {"symmetric: doubled", gauss(1100, 5, 5), 2},
      {"asymmetry 0.03: raised 1.6 times", gauss(1100, 4 / 1.03 * 0.97, 4), 1.6},
      {"asymmetry 0.1: plain ratio", gauss(1100, 4 / 1.1 * 0.9, 4), 1},
  };
  for (const Case& c : cases) {
    const double plain =
        std::min({c.Back.slow, c.Back.sup, 4.0}) / std::fabs(c.Back.Mean() - front.Mean());
    EXPECT_NEAR(SlotStepFactor(c.Back, front), c.Widening * plain, 1e-12 * plain) << c.Name;
  }
  EXPECT_EQ(SlotStepFactor(front, front), NoStepFactor);
}

TEST(SlabRules, EndCountsHoldTheSlabsCountsAndFollowTheMiddleProduct) {
  struct Case {
    const char* Name;
    double CrSecFront, CrSecBack, Ef, Eb, Em;
    double Ratio;  // front over back counts per keV
  } const cases[] = {
      {"middle halfway: ratio of the cross-sections", 2, 1, 1000, 900, 950, 2},
      {"middle nearer the back: the back denser", 1, 1, 1000, 900, 930, (30.0 / 70) * (30.0 / 70)},
      {"ends within 0.1 keV of the middle: not scaled", 3, 1, 1000, 999.9, 999.95, 3},
  };
  constexpr double W = 0.7, N = 50;
  for (const Case& c : cases) {
    const TSlabCounts n = SlabEndCounts(W, c.CrSecFront, c.CrSecBack, c.Ef, c.Eb, c.Em, N);
    // The trapezoid over the detected interval holds N counts per keV of the interval.
    EXPECT_NEAR((n.Front + n.Back) / 2, N, 1e-12 * N) << c.Name;
    EXPECT_NEAR(n.Front / n.Back, c.Ratio, 1e-12 * c.Ratio) << c.Name;
  }
  // An empty interval keeps the plain end weights.
  const TSlabCounts empty = SlabEndCounts(W, 2, 1, 1000, 1000, 1000, N);
  EXPECT_DOUBLE_EQ(empty.Front, W * 2);
  EXPECT_DOUBLE_EQ(empty.Back, W * 1);
}
