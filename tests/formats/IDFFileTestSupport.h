/*
 * Builds a fully populated model and compares two models, so that a test can write one, read it
 * back and notice a value lost on the way. FillModel takes an empty model and sets beam, setup and
 * calculation options first, then the layer stacks, then the cross-section list derived from them,
 * and last the spectra, chart state and regions. ExpectSameModel hands most parts to smaller
 * comparisons and walks the spectra and gamma lines itself. List lengths are asserted before
 * anything is indexed; a failed ASSERT ends just the helper it stands in, so the caller goes on
 * with the next part.
 */
#pragma once
// A complete model for whole-file tests: every object a data file carries,
// the parameters pointing at them, a filling with values away from the
// defaults, and the field-by-field comparison of two models.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Calc.h"
#include "core/Modes.h"
#include "formats/CrSecIO.h"
#include "formats/idf/IDFFile.h"
#include "formats/idf/IDFTarget.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/PIGEList.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"
#include "simulation/SpectrumGraphic.h"
#include "tests/formats/IDFCompareTestSupport.h"

namespace zorvik::test {

using TModel = TIDFObjects;

// A normalised layer of natural elements with mean masses, as a layer comes
// back from a file.
inline std::unique_ptr<TLayer> NaturalLayer(double D,
                                            std::initializer_list<std::pair<int, double>> Z) {
  auto layer = std::make_unique<TLayer>();
  for (const auto& [z, c] : Z) {
    // The element is destroyed at the end of each pass, so this relies on AddElement not holding
    // on to the address it is given.
    TElement e(z, true);
    e.c = c;
    layer->AddElement(&e);
  }
  layer->Normalise();
  // Elements are numbered from 1 to NumElements. The masses are set on the layer's own entries,
  // not on the temporary elements above.
  for (int i = 1; i <= layer->NumElements; ++i) layer->Element[i]->M = layer->Element[i]->MeanM();
  layer->D = D;
  return layer;
}

// A spectrum of HighChannel High with smooth, non-integer counts.
inline std::unique_ptr<TSpectrum> MakeSpectrum(const std::string& Name, int High, double Scale) {
  auto s = std::make_unique<TSpectrum>(Name);
  s->Set_HighChannel(High);
  // 37 and 101 share no factor, so the counts run through 101 different values before they repeat,
  // and none is zero. With Scale 100, channel 0 holds 100 / 7 = 14.29, channel 1 holds 100 * 38 /
  // 7 = 542.86 and channel 3, where 111 % 101 = 10, holds 100 * 11 / 7 = 157.14.
  for (int i = 0; i <= High; ++i) s->Set_Data(i, Scale * (1 + (i * 37) % 101) / 7.0);
  return s;
}

// Helium-4 at 1500 keV on SiO2 over carbon through a carbon window, a
// Mylar-like foil in front of the detector, the Rutherford reactions with one
// isotope switched off, a measured, smoothed, simulated and pile-up spectrum
// and per-element spectra of O and Si, and a chart state away from the
// defaults. Mode 1 carries gamma lines instead of the simulated spectra.
inline void FillModel(TModel& M, TSimulationMode SimulationMode = TSimulationMode::Particles) {
  M.P.SimulationMode = SimulationMode;
  IDFGetElement("4He", M.Projectile);
  TSetup& S = M.Setup;
  S.E0 = 1500;
  S.SetAlpha(0.1);
  S.SetBeta(0.3);
  S.SetTheta(2.7);
  // Taken after the three angles are set, so that the forced geometry belongs to this setup and
  // not to the default angles.
  S.ForcedGeometry = S.Geometry();
  S.Calibration.Seta(1.9);
  S.Calibration.Setb(35);
  S.SSDEnergyResolution.SetFWHM(13);
  S.NdO = 2e11;
  S.DetectorGeometry.ApertureWidth = 3;
  S.DetectorGeometry.ApertureHeight = 3;
  S.DetectorGeometry.Distance = 60;
  S.TReal = 600;
  S.TLive = 540;
  S.CalculateLiveTimeCorrection = true;
  S.CalculatePileup = true;
  S.PulseRiseTime = 1e-6;
  M.Calc.ElectronicStoppingModel = TElectronicStoppingModel::KKKNS;
  M.Calc.StragglingShape = TStragglingShape::Gaussian;
  M.Calc.EMin = 50;
  M.Calc.Isotopes = true;

  auto oxide = NaturalLayer(800, {{14, 1.0 / 3}, {8, 2.0 / 3}});
  // The local unique_ptr keeps ownership and deletes the layer when FillModel returns, so AddLayer
  // must not keep the raw pointer. The same holds for the other stacks below.
  M.Target.AddLayer(oxide.get());
  auto carbon = NaturalLayer(1e5, {{6, 1}});
  M.Target.AddLayer(carbon.get());
  M.Target.Description = "SiO2 on glassy carbon";
  auto foil = NaturalLayer(2000, {{6, 0.625}, {1, 0.25}, {8, 0.125}});
  M.Foil.AddLayer(foil.get());
  auto window = NaturalLayer(15, {{6, 1}});
  M.Window.AddLayer(window.get());

  int n = 0;
  TZandMList isotopes;
  // The isotopes come from the target layers, and the cross sections from those isotopes, the
  // projectile, theta and the isotope switch. All of these must be set before this point, or the
  // list would describe a different measurement.
  M.Target.MakeListOfIsotopes(n, isotopes, 0);
  MakeListOfCrSecs(M.Projectile, isotopes, n, S.Theta(), M.Calc.Isotopes, SimulationMode,
                   M.ListOfCrSecs);
  // One deselected entry makes the Choose flags differ from each other, so a reader that just
  // selects everything is noticed by the comparison.
  if (M.ListOfCrSecs.NumberOfCrSecs > 1) M.ListOfCrSecs.UnselectRBSRutherford(8, 17);

  M.Spectra.CreateEmptySpectra();
  // The four named spectra share one pattern and differ in scale (100, 99, 98 and 0.01), so a
  // reader that swaps two of them fails the comparison.
  M.Spectra.ExpSpectrum = MakeSpectrum("Run 42", 1023, 100);
  M.Spectra.ExpSpectrum->StartAcquisition = 45000.25;
  // Times are in days: 600 s is 600 / 86400 = 0.00694 of a day, which agrees with the real time of
  // 600 set above.
  M.Spectra.ExpSpectrum->EndAcquisition = 45000.25 + 600.0 / 86400;
  M.Spectra.ExpSmoothSpectrum = MakeSpectrum("Run 42 (Smoothed)", 1023, 99);
  M.Spectra.SimSpectrum = MakeSpectrum("Simulated", 1023, 98);
  // The total simulation carries the acquisition times of its spectrum.
  M.Spectra.SimSpectrum->StartAcquisition = M.Spectra.ExpSpectrum->StartAcquisition;
  M.Spectra.SimSpectrum->EndAcquisition = M.Spectra.ExpSpectrum->EndAcquisition;
  M.Spectra.PileupSpectrum = MakeSpectrum("Pile-up", 1023, 0.01);
  // The temporary spectrum dies at the end of this statement. Z is therefore set through the
  // pointer that AddSpectrum returns, which has to refer to the entry in the list.
  TSpectrum* o = M.Spectra.AddSpectrum(MakeSpectrum("O", 700, 40).get());
  o->Z = 8;
  TSpectrum* si = M.Spectra.AddSpectrum(MakeSpectrum("Si", 900, 60).get());
  si->Z = 14;
  if (SimulationMode == TSimulationMode::GammaLines) {
    // The lines are added on top of the spectra above, which are filled in this mode as well. That
    // lets the gamma test check that the writer leaves them out. The higher energy goes first, so
    // the test also sees that the order of entry is kept.
    M.PIGEList.AddCounts(1778.969, 1200);
    M.PIGEList.AddCounts(843.76, 35.5);
  }

  TSpectrumGraphic& G = M.Graphic;
  G.ExpColor = 14;
  G.ExpSymbol = 4;
  G.ExpSymbolVisible = true;
  G.ExpActive = true;
  G.SmoothColor = 3;
  G.SmoothSymbol = 2;
  G.SmoothActive = false;
  G.SimColor = 1;
  G.SimSymbol = 1;
  G.SimSymbolVisible = false;
  G.PileupColor = 9;
  G.PileupSymbol = 8;
  G.PileupSymbolVisible = true;
  G.PileupActive = false;
  // A single style entry is added although there are two element spectra. It belongs to O, the
  // first one, and Si has to make do with the defaults.
  G.AddElementColor(5);
  G.AddElementSymbol(6);
  G.AddElementSymbolVisible(true);
  G.AddElementActive(false);
  M.P.XMin = 100;
  M.P.XMax = 1600;
  M.P.XLog = false;
  M.P.YMin = 1;
  M.P.YMax = 5e4;
  M.P.YLog = true;
  M.P.AutoScaling = true;
  M.P.LegendOutside = false;
  M.P.ElementSpectra = true;
  M.P.IsotopeSpectra = true;
  M.P.SmoothingMethod = "(N-1)2N3Htwice";
  M.P.SmoothingWindow = 9;
  M.Regions.SetNumRegions(2);
  // Regions are numbered from 1, and their number is set before they are accessed.
  M.Regions.Region[1].SetMinChannel(200);
  M.Regions.Region[1].SetMaxChannel(700);
  M.Regions.Region[2].SetMinChannel(750);
  M.Regions.Region[2].SetMaxChannel(1000);
  M.Regions.Chi2Evaluation = Chi2Evaluation_Integrals;
  M.Regions.Chi2 = 812.25;
  M.Regions.Chi2Red = 1.0625;
}

// Compares the reaction names and the selection flags position by position, so the order counts;
// the cross-section values themselves are not looked at.
inline void ExpectSameCrossSections(const TListOfCrSecs& A, const TListOfCrSecs& B) {
  ASSERT_EQ(A.NumberOfCrSecs, B.NumberOfCrSecs);
  for (int i = 1; i <= A.NumberOfCrSecs; ++i) {
    SCOPED_TRACE(B.CrSecData[i]->Reaction);
    EXPECT_EQ(A.CrSecData[i]->Reaction, B.CrSecData[i]->Reaction);
    EXPECT_EQ(A.Choose[i], B.Choose[i]);
  }
}

// SmoothSymbolVisible and SimActive are compared too, although FillModel does not set them: their
// defaults have to survive the round trip as well.
inline void ExpectSameStyles(const TSpectrumGraphic& A, const TSpectrumGraphic& B) {
  EXPECT_EQ(A.ExpColor, B.ExpColor);
  EXPECT_EQ(A.ExpSymbol, B.ExpSymbol);
  EXPECT_EQ(A.ExpSymbolVisible, B.ExpSymbolVisible);
  EXPECT_EQ(A.ExpActive, B.ExpActive);
  EXPECT_EQ(A.SmoothColor, B.SmoothColor);
  EXPECT_EQ(A.SmoothSymbol, B.SmoothSymbol);
  EXPECT_EQ(A.SmoothSymbolVisible, B.SmoothSymbolVisible);
  EXPECT_EQ(A.SmoothActive, B.SmoothActive);
  EXPECT_EQ(A.SimColor, B.SimColor);
  EXPECT_EQ(A.SimSymbol, B.SimSymbol);
  EXPECT_EQ(A.SimSymbolVisible, B.SimSymbolVisible);
  EXPECT_EQ(A.SimActive, B.SimActive);
  EXPECT_EQ(A.PileupColor, B.PileupColor);
  EXPECT_EQ(A.PileupSymbol, B.PileupSymbol);
  EXPECT_EQ(A.PileupSymbolVisible, B.PileupSymbolVisible);
  EXPECT_EQ(A.PileupActive, B.PileupActive);
}

// Axis limits are compared exactly, without a tolerance. FillModel gives them whole numbers, which
// survive being written as text.
inline void ExpectSameChartState(const TIDFParameters& A, const TIDFParameters& B) {
  EXPECT_EQ(A.SimulationMode, B.SimulationMode);
  EXPECT_EQ(A.XMin, B.XMin);
  EXPECT_EQ(A.XMax, B.XMax);
  EXPECT_EQ(A.XLog, B.XLog);
  EXPECT_EQ(A.YMin, B.YMin);
  EXPECT_EQ(A.YMax, B.YMax);
  EXPECT_EQ(A.YLog, B.YLog);
  EXPECT_EQ(A.AutoScaling, B.AutoScaling);
  EXPECT_EQ(A.LegendOutside, B.LegendOutside);
  EXPECT_EQ(A.ElementSpectra, B.ElementSpectra);
  EXPECT_EQ(A.IsotopeSpectra, B.IsotopeSpectra);
  EXPECT_EQ(A.SmoothingMethod, B.SmoothingMethod);
  EXPECT_EQ(A.SmoothingWindow, B.SmoothingWindow);
}

// Model, spectra, regions and the graphics of the four named spectra. The
// styles of element spectra are not read back from a file.
inline void ExpectSameModel(const TModel& A, const TModel& B) {
  {
    SCOPED_TRACE("setup");
    ExpectSameSetup(A.Setup, B.Setup);
  }
  ExpectSameFileSettings(A.Calc, B.Calc);
  ExpectSameElement(A.Projectile, B.Projectile);
  {
    SCOPED_TRACE("target");
    ExpectSameStack(A.Target, B.Target);
  }
  {
    SCOPED_TRACE("foil");
    ExpectSameStack(A.Foil, B.Foil);
  }
  {
    SCOPED_TRACE("window");
    ExpectSameStack(A.Window, B.Window);
  }
  ExpectSameCrossSections(A.ListOfCrSecs, B.ListOfCrSecs);
  ExpectSameRegions(A.Regions, B.Regions);
  ExpectSameStyles(A.Graphic, B.Graphic);
  ExpectSameChartState(A.P, B.P);
  const TListOfSpectra& a = A.Spectra;
  const TListOfSpectra& b = B.Spectra;
  ASSERT_EQ(a.NumberOfSpectra(), b.NumberOfSpectra());
  // The first pair spells out its type so that the list type can be deduced; the others can then
  // be plain braces.
  for (const auto& [x, y] : {std::pair{a.ExpSpectrum.get(), b.ExpSpectrum.get()},
                             {a.ExpSmoothSpectrum.get(), b.ExpSmoothSpectrum.get()},
                             {a.SimSpectrum.get(), b.SimSpectrum.get()},
                             {a.PileupSpectrum.get(), b.PileupSpectrum.get()}}) {
    // All four spectra must exist on both sides. A null one ends the whole comparison here, before
    // it would be dereferenced.
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    ExpectSameSpectrum(*x, *y);
  }
  ASSERT_EQ(a.Spectrum.size(), b.Spectrum.size());
  for (std::size_t k = 0; k < a.Spectrum.size(); ++k)
    ExpectSameSpectrum(*a.Spectrum[k], *b.Spectrum[k]);
  ASSERT_EQ(A.PIGEList.NumGammas, B.PIGEList.NumGammas);
  // Gamma lines are stored from index 1, unlike the element spectra above, which start at 0.
  for (int i = 1; i <= A.PIGEList.NumGammas; ++i) {
    ExpectClose(A.PIGEList.EGamma[i], B.PIGEList.EGamma[i], "gamma energy");
    ExpectClose(A.PIGEList.CountsGamma[i], B.PIGEList.CountsGamma[i], "gamma counts");
  }
}

}  // namespace zorvik::test
