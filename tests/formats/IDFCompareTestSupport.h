/*
 * Compares settings, layers, stacks, setups, spectra and regions and reports differences as test
 * failures instead of returning a result. Larger objects are taken apart by the helpers for their
 * parts: a stack goes to its layers and these to their elements, and a setup uses the layer
 * comparison for its detector layer. The second argument is the reference, because the tolerances
 * for reals are scaled by it. Sizes are checked with ASSERT before the loops that index by them,
 * and such a failure leaves just the helper it occurs in, so the calling helper or test goes on
 * with its next comparison.
 */
#pragma once
// Field-by-field comparisons of model objects after a trip through a data
// file. Reals that the file carries as 23-character numbers (15 significant
// digits) come back to within a few parts in 1e14.

#include <gtest/gtest.h>

#include <cmath>

#include "core/Calc.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "simulation/Regions.h"
#include "simulation/Setup.h"
#include "simulation/Spectrum.h"

namespace zorvik::test {

// The tolerance is relative for references above 1 in size and absolute below. With the default, B
// = 2000 allows a difference of 2e-10, while B = 0.5 and B = 0 both allow 1e-13, so a tiny value
// that comes back as 0 still passes.
inline void ExpectClose(double A, double B, const char* What, double Relative = 1e-13) {
  // The difference of two equal infinities is NaN, which is within no tolerance, so infinite
  // values are compared for equality instead. An infinity on one side alone fails.
  if (std::isinf(A) || std::isinf(B)) {
    EXPECT_EQ(A, B) << What;
    return;
  }
  EXPECT_NEAR(A, B, Relative * std::max(1.0, std::fabs(B))) << What;
}

// Every setting of the calculation that the data file carries.
inline void ExpectSameFileSettings(const TCalc& A, const TCalc& B) {
  EXPECT_EQ(A.Isotopes, B.Isotopes);
  EXPECT_EQ(A.Straggling, B.Straggling);
  EXPECT_EQ(A.MultipleScattering, B.MultipleScattering);
  EXPECT_EQ(A.DualScattering, B.DualScattering);
  EXPECT_EQ(A.ElectronicStoppingModel, B.ElectronicStoppingModel);
  EXPECT_EQ(A.HighEStopping, B.HighEStopping);
  EXPECT_EQ(A.NuclearStoppingModel, B.NuclearStoppingModel);
  EXPECT_EQ(A.StragglingShape, B.StragglingShape);
  EXPECT_EQ(A.ElectronicStragglingModel, B.ElectronicStragglingModel);
  EXPECT_EQ(A.MSModel, B.MSModel);
  EXPECT_EQ(A.AccuracyCrSecStragg, B.AccuracyCrSecStragg);
  EXPECT_EQ(A.ScreeningModel, B.ScreeningModel);
  // EXPECT_DOUBLE_EQ allows 4 units in the last place, much tighter than ExpectClose, so settings
  // used with this helper have to come back almost bit for bit.
  EXPECT_DOUBLE_EQ(A.EMin, B.EMin);
  EXPECT_EQ(A.PUModel, B.PUModel);
  EXPECT_EQ(A.NumDVariation, B.NumDVariation);
  EXPECT_EQ(A.NumAlphaVariation, B.NumAlphaVariation);
  EXPECT_EQ(A.SubstrateRoughnessDim, B.SubstrateRoughnessDim);
  EXPECT_EQ(A.DualScatteringRoughness, B.DualScatteringRoughness);
  EXPECT_EQ(A.GeometricalStraggling, B.GeometricalStraggling);
  EXPECT_EQ(A.Accuracy, B.Accuracy);
  EXPECT_DOUBLE_EQ(A.AccuracyRK, B.AccuracyRK);
  EXPECT_DOUBLE_EQ(A.AccuracyStragg2, B.AccuracyStragg2);
  EXPECT_EQ(A.NumberofPUIterations, B.NumberofPUIterations);
  // Flag and width are compared independently, so a width has to match even where the step is
  // automatic.
  for (const TIonMovement im : {IonMove_In, IonMove_Out}) {
    EXPECT_EQ(A.GetAutoStepWidth(im), B.GetAutoStepWidth(im));
    EXPECT_DOUBLE_EQ(A.GetStepWidth(im), B.GetStepWidth(im));
  }
}

// Compares the isotopes in their stored order; the same isotopes in another order count as
// different.
inline void ExpectSameElement(const TElement& A, const TElement& B) {
  EXPECT_EQ(A.Name, B.Name);
  EXPECT_EQ(A.Z, B.Z);
  ExpectClose(A.c, B.c, "c");
  EXPECT_NEAR(A.M, B.M, 1e-9);
  // Without this check the loop could read isotopes that B does not have.
  ASSERT_EQ(A.NumIsotopes, B.NumIsotopes);
  // Isotopes, elements, layers and regions are all counted from 1, so the last index equals the
  // number of entries.
  for (int j = 1; j <= A.NumIsotopes; ++j) {
    EXPECT_DOUBLE_EQ(A.Isotope[j]->M(), B.Isotope[j]->M());
    EXPECT_NEAR(A.Isotope[j]->c, B.Isotope[j]->c, 1e-13);
  }
}

inline void ExpectSameLayerContent(const TLayer& A, const TLayer& B) {
  ExpectClose(A.D, B.D, "D");
  ExpectClose(A.s2, B.s2, "s2");
  ASSERT_EQ(A.NumElements, B.NumElements);
  for (int i = 1; i <= A.NumElements; ++i) {
    // Adds the element index to failure messages, which otherwise name just a field such as "c".
    // Nested inside the trace of a layer, it gives the full position.
    SCOPED_TRACE(i);
    // A different isotope count ends the comparison of this element, and the loop still goes on to
    // the next one.
    ExpectSameElement(*A.Element[i], *B.Element[i]);
  }
  // Stopping factors are compared exactly and for each Z, also for elements that the layer does
  // not contain, so a factor attached to the wrong Z is found.
  for (int Z = 0; Z <= 100; ++Z) EXPECT_EQ(A.StopFactor.GetFactor(Z), B.StopFactor.GetFactor(Z));
  EXPECT_EQ(A.LayerRoughness.RoughnessType, B.LayerRoughness.RoughnessType);
  EXPECT_EQ(A.LayerRoughness.FileName, B.LayerRoughness.FileName);
  EXPECT_EQ(A.Porosity.HasPorosity, B.Porosity.HasPorosity);
  ExpectClose(A.Porosity.cV(), B.Porosity.cV(), "cV");
  ExpectClose(A.Porosity.d(), B.Porosity.d(), "pore size");
}

// The positions x0 and x1 are compared here and not in the layer helper, since they depend on the
// place in the stack. The detector layer, which stands alone, therefore is not checked for them.
inline void ExpectSameStack(const TTarget& A, const TTarget& B) {
  EXPECT_EQ(A.Description, B.Description);
  EXPECT_EQ(A.SubstrateRoughness, B.SubstrateRoughness);
  ExpectClose(A.RoughnessFWHM, B.RoughnessFWHM, "RoughnessFWHM");
  ASSERT_EQ(A.NumLayers, B.NumLayers);
  for (int i = 1; i <= A.NumLayers; ++i) {
    SCOPED_TRACE(i);
    ExpectSameLayerContent(*A.Layer[i], *B.Layer[i]);
    ExpectClose(A.Layer[i]->x0, B.Layer[i]->x0, "x0");
    ExpectClose(A.Layer[i]->x1, B.Layer[i]->x1, "x1");
  }
}

// Reals go through ExpectClose, while flags, shapes and counts have to be equal. Most checks are
// independent of each other, so one run can report several wrong fields.
inline void ExpectSameSetup(const TSetup& A, const TSetup& B) {
  ExpectClose(A.Alpha(), B.Alpha(), "Alpha");
  ExpectClose(A.Beta(), B.Beta(), "Beta");
  ExpectClose(A.Theta(), B.Theta(), "Theta");
  ExpectClose(A.Phi(), B.Phi(), "Phi");
  EXPECT_EQ(A.Geometry(), B.Geometry());
  EXPECT_EQ(A.ForcedGeometry, B.ForcedGeometry);
  ExpectClose(A.E0, B.E0, "E0");
  ExpectClose(A.NdO, B.NdO, "NdO");
  // The file's FWHM and the reader's half-width conversion are rounded
  // constants whose product is 1 to within 5e-12.
  ExpectClose(A.BeamSpread.slow, B.BeamSpread.slow, "slow", 1e-11);
  ExpectClose(A.BeamSpread.sup, B.BeamSpread.sup, "sup", 1e-11);
  ExpectClose(A.Calibration.Geta(), B.Calibration.Geta(), "a");
  ExpectClose(A.Calibration.Getb(), B.Calibration.Getb(), "b");
  ExpectClose(A.Calibration.Getc(), B.Calibration.Getc(), "c");
  for (int Z = 0; Z <= MaxCalibrationZ; ++Z) {
    SCOPED_TRACE(Z);
    // The calibration data below are compared even when this flag is off, so entries that are not
    // in use have to match as well.
    EXPECT_EQ(A.Calibration.UseElementCalibration[Z], B.Calibration.UseElementCalibration[Z]);
    const TCalibrationData& a = A.Calibration.ElementCalibration[Z];
    const TCalibrationData& b = B.Calibration.ElementCalibration[Z];
    ExpectClose(a.a, b.a, "element a");
    ExpectClose(a.b, b.b, "element b");
    ExpectClose(a.c, b.c, "element c");
    ExpectClose(a.a_1, b.a_1, "element a_1");
    EXPECT_EQ(A.SSDEnergyResolution.UseElementResolution[Z],
              B.SSDEnergyResolution.UseElementResolution[Z]);
    ExpectClose(A.SSDEnergyResolution.ElementResolution[Z].FWHM(),
                B.SSDEnergyResolution.ElementResolution[Z].FWHM(), "element FWHM");
  }
  ExpectClose(A.SSDEnergyResolution.GetFWHM(), B.SSDEnergyResolution.GetFWHM(), "FWHM");
  EXPECT_EQ(A.DetectorType, B.DetectorType);
  ExpectClose(A.TOFLength, B.TOFLength, "TOFLength");
  ExpectClose(A.TOFTimeResolution.FWHM(), B.TOFTimeResolution.FWHM(), "TOF FWHM");
  ExpectClose(A.ESDRatio, B.ESDRatio, "ESDRatio");
  const TDetectorGeometry& ga = A.DetectorGeometry;
  const TDetectorGeometry& gb = B.DetectorGeometry;
  EXPECT_EQ(ga.BeamShape, gb.BeamShape);
  EXPECT_EQ(ga.ApertureShape, gb.ApertureShape);
  ExpectClose(ga.BeamWidth, gb.BeamWidth, "BeamWidth");
  ExpectClose(ga.BeamHeight, gb.BeamHeight, "BeamHeight");
  ExpectClose(ga.ApertureWidth, gb.ApertureWidth, "ApertureWidth");
  ExpectClose(ga.ApertureHeight, gb.ApertureHeight, "ApertureHeight");
  ExpectClose(ga.Distance, gb.Distance, "Distance");
  {
    // The braces end this trace after the call, so later failures are not labelled as belonging to
    // the detector layer.
    SCOPED_TRACE("detector layer");
    ExpectSameLayerContent(A.DetectorLayer, B.DetectorLayer);
  }
  // A different number of points ends the function here, and the fields after the sensitivity
  // curve are then not compared.
  ASSERT_EQ(A.DetectorSensitivity.NumPoints(), B.DetectorSensitivity.NumPoints());
  for (int i = 1; i <= A.DetectorSensitivity.NumPoints(); ++i) {
    ExpectClose(A.DetectorSensitivity.E[i], B.DetectorSensitivity.E[i], "sensitivity E");
    ExpectClose(A.DetectorSensitivity.S[i], B.DetectorSensitivity.S[i], "sensitivity S");
  }
  EXPECT_EQ(A.CalculateLiveTimeCorrection, B.CalculateLiveTimeCorrection);
  EXPECT_EQ(A.CalculatePileup, B.CalculatePileup);
  ExpectClose(A.TReal, B.TReal, "TReal");
  ExpectClose(A.TLive, B.TLive, "TLive");
  ExpectClose(A.PulseRiseTime, B.PulseRiseTime, "PulseRiseTime");
  EXPECT_EQ(A.PUROn, B.PUROn);
  ExpectClose(A.PURTime, B.PURTime, "PURTime");
  ExpectClose(A.FastTime, B.FastTime, "FastTime");
  EXPECT_EQ(A.DS_PsiIntervals, B.DS_PsiIntervals);
  EXPECT_EQ(A.DS_PhiIntervals, B.DS_PhiIntervals);
  ExpectClose(A.DS_ThetaCutOffLength, B.DS_ThetaCutOffLength, "cut-off length");
  ExpectClose(A.DS_ThetaCutOffMin, B.DS_ThetaCutOffMin, "cut-off min");
  ExpectClose(A.DS_ThetaCutOffMax, B.DS_ThetaCutOffMax, "cut-off max");
}

// Name, times, element, isotope and every channel up to HighChannel.
inline void ExpectSameSpectrum(const TSpectrum& A, const TSpectrum& B) {
  EXPECT_EQ(A.Name, B.Name);
  EXPECT_EQ(A.Z, B.Z);
  EXPECT_EQ(A.iso, B.iso);
  // One second as a fraction of a day: times may lose their fractions of a second on the way
  // through the file.
  EXPECT_NEAR(A.StartAcquisition, B.StartAcquisition, 1.0 / 86400);
  EXPECT_NEAR(A.EndAcquisition, B.EndAcquisition, 1.0 / 86400);
  // The loop reads both spectra up to the last channel of A, so the ranges have to agree first.
  ASSERT_EQ(A.HighChannel(), B.HighChannel()) << A.Name;
  // Runs from channel 0 to HighChannel inclusive. The ASSERT stops at the first channel that
  // differs, which gives one message instead of one for each channel of a shifted spectrum.
  for (int i = 0; i <= A.HighChannel(); ++i)
    ASSERT_NEAR(A.Get_Data(i), B.Get_Data(i), 1e-13 * std::max(1.0, std::fabs(B.Get_Data(i))))
        << A.Name << " channel " << i;
}

inline void ExpectSameRegions(const TRegions& A, const TRegions& B) {
  ASSERT_EQ(A.NumRegions(), B.NumRegions());
  for (int i = 1; i <= A.NumRegions(); ++i) {
    EXPECT_EQ(A.Region[i].MinChannel(), B.Region[i].MinChannel());
    EXPECT_EQ(A.Region[i].MaxChannel(), B.Region[i].MaxChannel());
  }
  EXPECT_EQ(A.Chi2Evaluation, B.Chi2Evaluation);
  // ExpectClose also accepts equal infinities here, which a plain tolerance comparison would not
  // be sure to do.
  ExpectClose(A.Chi2, B.Chi2, "Chi2");
  ExpectClose(A.Chi2Red, B.Chi2Red, "Chi2Red");
}

}  // namespace zorvik::test
