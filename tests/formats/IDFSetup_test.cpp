/*
 * Checks the mapping between TSetup and IDF XML in both directions. RoundTrip writes a setup into
 * a template, saves it as text, parses that text and reads a second setup, so what the tests
 * compare has really passed through the file format. ReadForeign feeds hand-written XML to the
 * same reader to pin down its unit conversions, defaults and fallbacks. Values written for a
 * spectrum are read through its data element; reading through a simulation element lays that
 * simulation's overrides on top. Larger tests are tables whose rows carry an XML body and the
 * check to run on the setup read from it.
 */
#include "formats/idf/IDFSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "formats/idf/IDFAccess.h"
#include "formats/idf/IDFNodes.h"
#include "formats/idf/IDFQuantities.h"
#include "formats/idf/IDFSections.h"
#include "formats/idf/IDFTarget.h"
#include "simulation/ValidateSetup.h"
#include "tests/formats/IDFCompareTestSupport.h"
#include "tests/formats/IDFModelTestSupport.h"
#include "tests/formats/IDFTestSupport.h"

using zorvik::test::ExpectSameSetup;
using zorvik::test::IDFText;
using zorvik::test::Reparsed;
using zorvik::test::TDoc;
using zorvik::test::TemplateForWriting;
using zorvik::test::Walk;

namespace {

// Radians per degree, pi / 180. The angle setters take radians, so 10 * kDegree passes about
// 0.1745.
constexpr double kDegree = 0.017453292519943295;

// Groups the static helpers that the tests share: FillSetup supplies the input, RoundTrip and
// ReadForeign run the reader. They keep no state, so each test works on its own setups and
// documents.
class IDFSetupMapping : public zorvik::test::TIDFModelTest {
 protected:
  // A setup with every value away from its reset value; the values that
  // only a detector type carries are set for that type only.
  static void FillSetup(TSetup& S, int DetectorType) {
    // The angles fit no special geometry. With alpha 10 and theta 150 degrees the exit angle would
    // be 20 in the IBM relation and about 31.5 in the Cornell one, so 35 has to survive as a value
    // of its own and cannot be recomputed from the other two.
    S.SetAlpha(10 * kDegree);
    S.SetBeta(35 * kDegree);
    S.SetTheta(150 * kDegree);
    // Must follow the three angle setters, because Geometry() judges the angles held at the time
    // of the call.
    S.ForcedGeometry = S.Geometry();
    S.E0 = 2345.5;
    S.BeamSpread.slow = 3.25;
    S.BeamSpread.sup = 4.5;
    // Shape codes as the tests below use them: for the beam 0 is elliptical and 1 square, for the
    // aperture 0 is circular and 1 rectangular.
    S.DetectorGeometry.BeamShape = 0;
    S.DetectorGeometry.BeamWidth = 1.5;
    S.DetectorGeometry.BeamHeight = 0.75;
    S.DetectorGeometry.ApertureShape = 1;
    S.DetectorGeometry.ApertureWidth = 4;
    S.DetectorGeometry.ApertureHeight = 6;
    // Distance and aperture together fix the solid angle: 4 * 6 / 87.5^2 is about 3.13 msr. The
    // distance comes back from that angle, so changing the aperture here also changes what the
    // reader has to reconstruct.
    S.DetectorGeometry.Distance = 87.5;
    // NdO is carried as fluence times solid angle of the aperture.
    S.NdO = 3.5e11;
    S.DetectorType = DetectorType;
    // These two values are set for the time-of-flight detector alone. Set for another type they
    // would make the final comparison fail, as the file carries them for their own type only.
    if (DetectorType == Detector_TOF) {
      S.TOFLength = 0.85;
      S.TOFTimeResolution.SetFWHM(2.5e-10);
    }
    if (DetectorType == Detector_ESD) S.ESDRatio = 0.012;
    S.Calibration.Seta(1.875);
    S.Calibration.Setb(-12.5);
    S.Calibration.Setc(1.5e-6);
    // The index is the atomic number, so 14 is silicon and 2 is helium. The flag and the data
    // entry belong together; both are compared after reading.
    S.Calibration.UseElementCalibration[14] = true;
    // The last member is the reciprocal of the first. The reader derives it from the slope, so it
    // has to be consistent here for the comparison to hold.
    S.Calibration.ElementCalibration[14] = {1.95, 20.25, 2e-6, 1 / 1.95};
    S.Calibration.UseElementCalibration[2] = true;
    // Covers a negative offset and a quadratic term of zero, next to the silicon entry where both
    // are positive.
    S.Calibration.ElementCalibration[2] = {2.05, -3.5, 0, 1 / 2.05};
    S.SSDEnergyResolution.SetFWHM(13.5);
    S.SSDEnergyResolution.UseElementResolution[8] = true;
    S.SSDEnergyResolution.ElementResolution[8].SetFWHM(19.25);
    // A layer read from a file is normalised and carries mean masses.
    S.DetectorLayer.Normalise();
    // Elements are numbered from 1. Each mass is replaced by the element's mean mass, since that
    // is what the reader will put there.
    for (int i = 1; i <= S.DetectorLayer.NumElements; ++i)
      S.DetectorLayer.Element[i]->M = S.DetectorLayer.Element[i]->MeanM();
    // A finite thickness is what gets the layer into the file; the reset value is infinite, and
    // such a layer is left out. x1 is set to the same 12000 as D.
    S.DetectorLayer.D = 12000;
    S.DetectorLayer.x1 = 12000;
    // Both arrays need the same length, one sensitivity for each energy in keV.
    const std::vector<double> E{500, 1000, 2000}, sens{0.8, 0.9, 0.95};
    S.DetectorSensitivity.AddArray(E, sens);
    // Live time below real time makes the pair valid. With TLive above TReal the reader would
    // leave the live-time correction off, and the flag set below would no longer match.
    S.TReal = 120;
    S.TLive = 100;
    S.CalculateLiveTimeCorrection = true;  // the reader turns it on for valid times
    S.CalculatePileup = true;
    S.PulseRiseTime = 1.9e-6;
    S.PUROn = true;
    S.PURTime = 6e-7;
    S.FastTime = 8e-7;
    S.DS_PsiIntervals = 7;
    S.DS_PhiIntervals = 9;
    S.DS_ThetaCutOffLength = 2.5;
    // The cut-off angles are held in radians like the geometry angles, while the cut-off length
    // above is a plain number.
    S.DS_ThetaCutOffMin = 0.5 * kDegree;
    S.DS_ThetaCutOffMax = 25 * kDegree;
  }

  // Written into the template, saved as text, parsed and read from the
  // measured-data element.
  static void RoundTrip(const TSetup& Setup, TSetup& Read, std::string* Text = nullptr) {
    // Both documents own their node trees. The spectrum and data pointers passed on below are
    // borrowed from them and are valid only as long as the document lives.
    TDoc doc = TemplateForWriting();
    IDFWriteSetup(doc.get(), IDFSpectrumPtr(doc.get(), 1), "", Setup);
    // Text is optional. A caller passes it to inspect the raw XML as well as the setup that was
    // read.
    if (Text) IDFGetMemoryFromDoc(doc.get(), *Text);
    // Parsing the saved text again keeps the test honest: a value that existed only in the node
    // tree in memory, or was lost in formatting, would show up as a difference.
    TDoc back = Reparsed(doc);
    IDFGetSetup(back.get(), "", IDFDataPtr(back.get(), IDFSpectrumPtr(back.get(), 1)), Read);
  }

  // A foreign document with one spectrum holding Body and a data element.
  static TDoc Foreign(const std::string& Body) {
    // Body lands before the data element as its sibling, so geometry, beam, detection,
    // calibrations and log are children of the spectrum. The reader starts at the data element and
    // has to find them from there.
    return TDoc::FromText(
        IDFText("<sample><spectra><spectrum>" + Body + "<data/></spectrum></spectra></sample>"));
  }
  // Starts from a setup that is already dirty, so a row expecting the reset energy passes only
  // when the reader clears the setup before it fills in values.
  static void ReadForeign(const std::string& Body, TSetup& Setup) {
    TDoc doc = Foreign(Body);
    EXPECT_TRUE(doc);
    Setup.E0 = 999;  // must be reset
    IDFGetSetup(doc.get(), "", IDFDataPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1)), Setup);
  }
};

// Runs the full setup once for each detector type, because the type decides which extra values are
// carried.
TEST_F(IDFSetupMapping, EverySetupValueRoundTripsForEachDetectorType) {
  for (const int type : {Detector_SolidState, Detector_TOF, Detector_ESD}) {
    SCOPED_TRACE(type);
    TSetup setup;
    // A new setup for each pass matters: FillSetup does not clear the TOF and ESD values, so a
    // reused object would carry those of the type before.
    FillSetup(setup, type);
    TSetup read;
    RoundTrip(setup, read);
    ExpectSameSetup(read, setup);
  }
}

// Shows how angles and the forced code work together. At alpha 0, beta 15, theta 165 both
// relations hold, so the forced code decides; at alpha 20, beta 40, theta 150 neither holds and
// the geometry is general.
TEST_F(IDFSetupMapping, GeometryTypesRoundTripIncludingForcedAmbiguousAngles) {
  struct {
    double alpha, beta, theta;  // degrees
    int forced;
    int geometry;
  } const cases[] = {
      {10, 5, 165, Geometry_IBM1, Geometry_IBM1},
      {0, 15, 165, Geometry_Cornell, Geometry_Cornell},  // ambiguous: the forced code
      {0, 15, 165, Geometry_IBM1, Geometry_IBM1},
      {20, 40, 150, Geometry_General, Geometry_General},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha + c.beta);
    TSetup setup;
    setup.SetAlpha(c.alpha * kDegree);
    setup.SetBeta(c.beta * kDegree);
    setup.SetTheta(c.theta * kDegree);
    setup.ForcedGeometry = c.forced;
    // Checks the expectation on the setup in memory first. A wrong row in the table then stops
    // here and is not mistaken for a fault of writing or reading.
    ASSERT_EQ(setup.Geometry(), c.geometry);
    TSetup read;
    RoundTrip(setup, read);
    EXPECT_EQ(read.Geometry(), c.geometry);
    // Phi is not set by the test; it follows from the other angles and must come out the same
    // after reading.
    EXPECT_NEAR(read.Phi(), setup.Phi(), 1e-12);
  }
}

// NdO has no element of its own. A 5 x 5 mm aperture at 100 mm spans 25 / 100^2 = 0.0025 sr, so
// the writer stores 2.5 msr and a fluence of 1e12 / 0.0025 = 4e14. The reader multiplies the two
// again and gets the distance as sqrt(25 / 0.0025) = 100.
TEST_F(IDFSetupMapping, SolidAngleAndFluenceCarryNdOAndTheDistance) {
  TSetup setup;
  setup.DetectorGeometry.Distance = 100;
  setup.DetectorGeometry.ApertureShape = 1;
  setup.DetectorGeometry.ApertureWidth = 5;
  setup.DetectorGeometry.ApertureHeight = 5;
  setup.NdO = 1e12;
  TSetup read;
  std::string text;
  RoundTrip(setup, read, &text);
  // The raw elements are examined apart from the reader. Otherwise an error made the same way in
  // writing and reading would cancel out and go unseen.
  TDoc doc = TDoc::FromText(text);
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  xmlNodePtr detector = Walk(spectrum, "i:detection/i:detector");
  xmlNodePtr omega = Walk(detector, "i:solidangle");
  EXPECT_DOUBLE_EQ(IDFGetDouble(omega, 0), 2.5);
  EXPECT_EQ(IDFGetUnits(omega), "msr");
  xmlNodePtr fluence = Walk(spectrum, "i:beam/i:beamfluence");
  EXPECT_DOUBLE_EQ(IDFGetDouble(fluence, 0), 4e14);
  EXPECT_EQ(IDFGetUnits(fluence), "#particles");
  EXPECT_DOUBLE_EQ(read.NdO, 1e12);
  EXPECT_DOUBLE_EQ(read.DetectorGeometry.Distance, 100);

  // Without aperture or distance the file carries 1 msr.
  TSetup bare;
  bare.NdO = 2e9;
  RoundTrip(bare, read, &text);
  TDoc bareDoc = TDoc::FromText(text);
  EXPECT_DOUBLE_EQ(
      IDFGetDouble(Walk(IDFSpectrumPtr(bareDoc.get(), 1), "i:detection/i:detector/i:solidangle"),
                   0),
      1);
  EXPECT_DOUBLE_EQ(read.NdO, 2e9);
}

// Pins down which elements the writer leaves out for a setup at its reset values. The reader must
// then arrive at the same values from their absence.
TEST_F(IDFSetupMapping, WhatIsNotWrittenAndKeepsItsResetValue) {
  TSetup setup;  // infinitely thick detector layer, real and live time 0
  setup.DetectorType = Detector_SolidState;
  std::string text;
  TSetup read;
  RoundTrip(setup, read, &text);
  TDoc doc = TDoc::FromText(text);
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  // Walk returns null when a step of the path is missing. The prefixes i: and z: select two
  // different XML namespaces.
  EXPECT_EQ(Walk(spectrum, "i:detection/i:detector/i:detectorlayers"), nullptr);
  EXPECT_EQ(Walk(spectrum, "i:detection/i:detector/i:tof"), nullptr);
  EXPECT_EQ(Walk(spectrum, "i:detection/i:detector/z:elspec"), nullptr);
  EXPECT_EQ(Walk(spectrum, "i:log/i:realtime"), nullptr);
  EXPECT_EQ(Walk(spectrum, "i:log/i:livetime"), nullptr);
  EXPECT_EQ(Walk(spectrum, "i:calibrations/i:detectorefficiencies"), nullptr);
  // The start time is the exception: it is written even for a setup that holds no times.
  EXPECT_NE(Walk(spectrum, "i:log/i:starttime"), nullptr);
  // No layer element means no absorption limit: the thickness stays infinite and the layer keeps
  // its single default element.
  EXPECT_TRUE(std::isinf(read.DetectorLayer.D));
  EXPECT_EQ(read.DetectorLayer.NumElements, 1);
  EXPECT_EQ(read.TReal, 0);
  EXPECT_EQ(read.DetectorSensitivity.NumPoints(), 0);
  ExpectSameSetup(read, setup);
}

// Each row reads one fragment and checks the values it should lead to. In the charge row, states 1
// and 2 of equal weight have a mean of 1.5, so 1 uC is 1e-6 / (1.5 e), about 4.16e12 particles,
// and 2 msr make that an NdO of about 8.3e9.
TEST_F(IDFSetupMapping, ForeignFileCases) {
  // Shared by two rows: an aperture of 4 * 5 = 20 mm^2 and a solid angle of 2 msr, with no
  // distance given.
  const std::string apertureAndOmega =
      "<detection><detector><solidangle units=\"msr\">2</solidangle>"
      "<detectorshape><shape>rectangular</shape><l1 units=\"mm\">4</l1><l2 units=\"mm\">5</l2>"
      "</detectorshape></detector></detection>";
  struct {
    const char* what;
    std::string body;
    // Receives the setup after reading. A row without a solid angle expects NdO 0, since a fluence
    // alone cannot give the product.
    std::function<void(const TSetup&)> check;
  } const cases[] = {
      {"distance from aperture and solid angle",
       apertureAndOmega + "<beam><beamfluence units=\"#particles\">1e14</beamfluence></beam>",
       [](const TSetup& s) {
         // The distance follows from area over solid angle: sqrt(20 / 0.002) = 100 mm. The fluence
         // of 1e14 times 0.002 sr gives the NdO below.
         EXPECT_DOUBLE_EQ(s.DetectorGeometry.Distance, std::sqrt(20 / 0.002));
         EXPECT_DOUBLE_EQ(s.NdO, 2e11);
       }},
      {"no solid angle: no NdO",
       "<beam><beamfluence units=\"#particles\">1e14</beamfluence></beam>",
       [](const TSetup& s) { EXPECT_EQ(s.NdO, 0); }},
      {"fluence as charge with a charge-state distribution",
       "<beam><beamfluence units=\"uC\">1</beamfluence><beamchargestate><x>1 2</x><y>1 1</y>"
       "</beamchargestate></beam>" +
           apertureAndOmega,
       [](const TSetup& s) { EXPECT_NEAR(s.NdO, 1e-6 / (1.5 * kElementaryCharge) * 0.002, 1e-3); }},
      {"square spot",
       "<geometry><spot><shape>square</shape><l1 units=\"mm\">2</l1><l2 units=\"mm\">5</l2>"
       "</spot></geometry>",
       [](const TSetup& s) {
         // A square has one side length, so l1 sets both width and height, and the differing l2 of
         // 5 is ignored.
         EXPECT_EQ(s.DetectorGeometry.BeamShape, 1);
         EXPECT_DOUBLE_EQ(s.DetectorGeometry.BeamWidth, 2);
         EXPECT_DOUBLE_EQ(s.DetectorGeometry.BeamHeight, 2);
       }},
      {"elliptical spot in cm",
       "<geometry><spot><shape>elliptical</shape><l1 units=\"cm\">0.2</l1><l2 units=\"mm\">5</l2>"
       "</spot></geometry>",
       [](const TSetup& s) {
         EXPECT_EQ(s.DetectorGeometry.BeamShape, 0);
         // Each length is converted by its own unit attribute: 0.2 cm becomes 2 mm, while the 5 in
         // mm stays as it is.
         EXPECT_DOUBLE_EQ(s.DetectorGeometry.BeamWidth, 2);
         EXPECT_DOUBLE_EQ(s.DetectorGeometry.BeamHeight, 5);
       }},
      {"IBM word on Cornell angles",
       "<geometry><incidenceangle units=\"degree\">20</incidenceangle>"
       "<exitangle units=\"degree\">35.53</exitangle><scatteringangle units=\"degree\">150"
       "</scatteringangle><geometrytype>IBM</geometrytype></geometry>",
       [](const TSetup& s) {
         // The angles win over the word. cos 20 * cos 30 is about 0.8138, the cosine of 35.53
         // degrees, so the Cornell relation holds and the IBM one does not. The word is still kept
         // as the forced code, which counts when the angles are ambiguous.
         EXPECT_EQ(s.Geometry(), Geometry_Cornell);
         EXPECT_EQ(s.ForcedGeometry, Geometry_IBM1);
       }},
      {"IBM without exit angle: the exit angle of the IBM relation",
       "<geometry><incidenceangle units=\"degree\">10</incidenceangle>"
       "<scatteringangle units=\"degree\">150</scatteringangle>"
       "<geometrytype>IBM</geometrytype></geometry>",
       [](const TSetup& s) {
         // The missing angle is filled in as 180 - 150 - 10 = 20 degrees. The factor is 180 / pi
         // and turns radians into degrees.
         EXPECT_NEAR(s.Beta() * 57.29577951308232, 20, 1e-9);
         EXPECT_TRUE(TValidateSetup::IsValidGeometry(s.Alpha(), s.Beta(), s.Theta()));
         EXPECT_EQ(s.Geometry(), Geometry_IBM1);
       }},
      {"geometry and detector words of any case",
       "<geometry><incidenceangle units=\"degree\">10</incidenceangle>"
       "<scatteringangle units=\"degree\">150</scatteringangle>"
       "<geometrytype>ibm</geometrytype></geometry>"
       "<detection><detector><detectortype>tof</detectortype></detector></detection>",
       [](const TSetup& s) {
         // Had the lower-case word not been recognised, the exit angle would not have been
         // completed to 20 degrees, so this line checks the word as much as the angle.
         EXPECT_NEAR(s.Beta() * 57.29577951308232, 20, 1e-9);
         EXPECT_EQ(s.Geometry(), Geometry_IBM1);
         EXPECT_EQ(s.DetectorType, Detector_TOF);
       }},
      {"Cornell in capitals", "<geometry><geometrytype>CORNELL</geometrytype></geometry>",
       [](const TSetup& s) { EXPECT_EQ(s.ForcedGeometry, Geometry_Cornell); }},
      {"IBM with an empty exit angle, beam and exit on one side of the normal",
       "<geometry><incidenceangle units=\"degree\">40</incidenceangle>"
       "<exitangle units=\"degree\"></exitangle>"
       "<scatteringangle units=\"degree\">170</scatteringangle>"
       "<geometrytype>IBM</geometrytype></geometry>",
       [](const TSetup& s) {
         // An empty element counts as a missing one. Here alpha is larger than 180 - theta = 10
         // degrees, so the exit angle is the difference, 40 - 10 = 30.
         EXPECT_NEAR(s.Beta() * 57.29577951308232, 30, 1e-9);
         EXPECT_TRUE(TValidateSetup::IsValidGeometry(s.Alpha(), s.Beta(), s.Theta()));
       }},
      {"two calibrations, the second for silicon",
       "<calibrations><energycalibrations>"
       "<energycalibration><calibrationparameters>"
       "<calibrationparameter units=\"keV\">10</calibrationparameter>"
       "<calibrationparameter units=\"keV/channel\">2</calibrationparameter>"
       "</calibrationparameters></energycalibration>"
       "<energycalibration><calibrationion>Si</calibrationion><calibrationparameters>"
       "<calibrationparameter units=\"MeV\">0.02</calibrationparameter>"
       "<calibrationparameter units=\"eV/channel\">2500</calibrationparameter>"
       "<calibrationparameter units=\"keV/channel^2\">0.001</calibrationparameter>"
       "</calibrationparameters></energycalibration>"
       "</energycalibrations></calibrations>",
       [](const TSetup& s) {
         // The parameters come in the order offset, slope, quadratic term. The first calibration
         // names no ion and so becomes the global one; its missing third parameter reads as 0.
         EXPECT_DOUBLE_EQ(s.Calibration.Getb(), 10);
         EXPECT_DOUBLE_EQ(s.Calibration.Geta(), 2);
         EXPECT_DOUBLE_EQ(s.Calibration.Getc(), 0);
         // Runs through the whole range of atomic numbers to show that silicon is the one element
         // flagged.
         for (int Z = 0; Z <= 100; ++Z) EXPECT_EQ(s.Calibration.UseElementCalibration[Z], Z == 14);
         const TCalibrationData& si = s.Calibration.ElementCalibration[14];
         // Mixed units all end up in keV: 0.02 MeV is 20 and 2500 eV per channel is 2.5. The
         // reciprocal slope is then 1 / 2.5 = 0.4.
         EXPECT_DOUBLE_EQ(si.b, 20);
         EXPECT_DOUBLE_EQ(si.a, 2.5);
         EXPECT_DOUBLE_EQ(si.c, 0.001);
         EXPECT_DOUBLE_EQ(si.a_1, 0.4);
       }},
      {"first calibration with an ion sets global and element",
       "<calibrations><energycalibrations><energycalibration><calibrationion>O</calibrationion>"
       "<calibrationparameters><calibrationparameter units=\"keV\">5</calibrationparameter>"
       "<calibrationparameter units=\"keV/channel\">3</calibrationparameter>"
       "</calibrationparameters></energycalibration></energycalibrations>"
       "<detectorresolutions><detectorresolution><resolutionparameters>"
       "<resolutionparameter units=\"keV\" mode=\"sigma\">12</resolutionparameter>"
       "</resolutionparameters></detectorresolution><detectorresolution><resolutionion>He"
       "</resolutionion><resolutionparameters><resolutionparameter units=\"keV\">20"
       "</resolutionparameter></resolutionparameters></detectorresolution>"
       "</detectorresolutions></calibrations>",
       [](const TSetup& s) {
         // The first calibration always serves as the global one, so the entry for oxygen fills
         // both the global slope and element 8.
         EXPECT_DOUBLE_EQ(s.Calibration.Geta(), 3);
         EXPECT_TRUE(s.Calibration.UseElementCalibration[8]);
         EXPECT_DOUBLE_EQ(s.Calibration.ElementCalibration[8].b, 5);
         // The mode of a resolution is not examined.
         EXPECT_DOUBLE_EQ(s.SSDEnergyResolution.GetFWHM(), 12);
         // The second resolution names helium and goes to element 2, leaving the global value from
         // the first entry alone.
         EXPECT_TRUE(s.SSDEnergyResolution.UseElementResolution[2]);
         EXPECT_DOUBLE_EQ(s.SSDEnergyResolution.ElementResolution[2].FWHM(), 20);
       }},
      {"efficiency with the mode word in capitals, energies in MeV",
       "<calibrations><detectorefficiencies><detectorefficiency><efficiencymode>ENERGY"
       "</efficiencymode><efficiency><xaxis><axisunit>MeV</axisunit></xaxis>"
       "<x>0.5 1 1.5</x><y>0.7 0.8</y></efficiency></detectorefficiency>"
       "</detectorefficiencies></calibrations>",
       [](const TSetup& s) {
         // Three energies but two efficiencies give two points; the energy without a partner is
         // dropped. ASSERT is used because the next lines index the second point, counted from 1.
         ASSERT_EQ(s.DetectorSensitivity.NumPoints(), 2);
         EXPECT_DOUBLE_EQ(s.DetectorSensitivity.E[2], 1000);
         EXPECT_DOUBLE_EQ(s.DetectorSensitivity.S[2], 0.8);
       }},
      {"efficiency of another mode is ignored",
       "<calibrations><detectorefficiencies><detectorefficiency><efficiencymode>channel"
       "</efficiencymode><efficiency><x>1 2</x><y>0.7 0.8</y></efficiency>"
       "</detectorefficiency></detectorefficiencies></calibrations>",
       [](const TSetup& s) { EXPECT_EQ(s.DetectorSensitivity.NumPoints(), 0); }},
      {"efficiency energies in an unknown unit count as eV",
       "<calibrations><detectorefficiencies><detectorefficiency><efficiencymode>energy"
       "</efficiencymode><efficiency><x>1500</x><y>0.5</y></efficiency>"
       "</detectorefficiency></detectorefficiencies></calibrations>",
       [](const TSetup& s) {
         // No axis unit is given, so 1500 is taken as eV and stored as 1.5 keV.
         ASSERT_EQ(s.DetectorSensitivity.NumPoints(), 1);
         EXPECT_DOUBLE_EQ(s.DetectorSensitivity.E[1], 1.5);
       }},
      {"beam energy and symmetric spread",
       "<beam><beamenergy units=\"MeV\">2.5</beamenergy>"
       "<beamenergyspread units=\"keV\" mode=\"FWHM\">10</beamenergyspread></beam>",
       [](const TSetup& s) {
         EXPECT_DOUBLE_EQ(s.E0, 2500);
         // A full width at half maximum is converted to a standard deviation: 10 keV becomes about
         // 4.247 keV. The file has one spread, which fills the slow and the sup side alike.
         EXPECT_NEAR(s.BeamSpread.slow, 10 * 0.5 * 0.849321800292, 1e-10);
         EXPECT_DOUBLE_EQ(s.BeamSpread.sup, s.BeamSpread.slow);
       }},
      {"trapezoidal pulse",
       "<detection><electronics><amplifier><pulseshape>trapezoidal</pulseshape>"
       "<risetime units=\"us\">1</risetime><flattoptime units=\"us\">2</flattoptime>"
       "<pur>none</pur></amplifier></electronics></detection>",
       [](const TSetup& s) {
         // The stored rise time is an equivalent value, not the number in the file: a rise of 1 us
         // with a flat top of 2 us gives 1.6 us. The word "none" turns pile-up rejection off.
         EXPECT_NEAR(s.PulseRiseTime, 1.6e-6, 1e-18);
         EXPECT_FALSE(s.PUROn);
       }},
      {"triangular pulse",
       "<detection><electronics><amplifier><pulseshape>triangular</pulseshape>"
       "<risetime units=\"ns\">500</risetime><pur>on</pur></amplifier></electronics></detection>",
       [](const TSetup& s) {
         // Without a flat top the factor is 0.8: 500 ns become 400 ns.
         EXPECT_NEAR(s.PulseRiseTime, 4e-7, 1e-18);
         EXPECT_TRUE(s.PUROn);
       }},
      {"detector type words",
       "<detection><detector><detectortype>TOF</detectortype><tof><toflength units=\"cm\">50"
       "</toflength><toftimeresolution units=\"ps\" mode=\"FWHM\">200</toftimeresolution></tof>"
       "</detector></detection>",
       [](const TSetup& s) {
         EXPECT_EQ(s.DetectorType, Detector_TOF);
         // The flight length is held in metres, so 50 cm read as 0.5.
         EXPECT_DOUBLE_EQ(s.TOFLength, 0.5);
       }},
      {"valid real and live time switch the live-time correction on",
       "<log><realtime units=\"s\">100</realtime><livetime units=\"s\">90</livetime></log>",
       [](const TSetup& s) {
         // The correction is switched on by the times themselves, 90 s being within 100 s. The
         // next row has 101 s against 100 s and must leave it off.
         EXPECT_EQ(s.TReal, 100);
         EXPECT_EQ(s.TLive, 90);
         EXPECT_TRUE(s.CalculateLiveTimeCorrection);
       }},
      {"live time above real time: no correction",
       "<log><realtime units=\"s\">100</realtime><livetime units=\"s\">101</livetime></log>",
       [](const TSetup& s) { EXPECT_FALSE(s.CalculateLiveTimeCorrection); }},
      {"nothing at all: the reset setup", "",
       [](const TSetup& s) { ExpectSameSetup(s, TSetup()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row gets its own setup, so nothing read for one fragment can satisfy the check of
    // another.
    TSetup setup;
    ReadForeign(c.body, setup);
    c.check(setup);
  }
}

// A number whose conversion is not finite is refused with the field named;
// text and "nan" are no numbers and keep the default without a word.
TEST_F(IDFSetupMapping, NonFiniteValuesAreRefused) {
  // Supplies the expected defaults, so the table stays right when a reset value changes.
  const TSetup reset;
  struct {
    const char* what;
    std::string body;
    const char* field;  // empty: no message
    // Picks the one number a row is about, which lets a single loop cover energies, slopes and
    // spreads.
    std::function<double(const TSetup&)> value;
    double expected;
  } const cases[] = {
      {"energy overflowing in eV", "<beam><beamenergy units=\"keV\">1e308</beamenergy></beam>",
       "beam/beamenergy", [](const TSetup& s) { return s.E0; }, reset.E0},
      {"negative energy overflowing", "<beam><beamenergy units=\"MeV\">-1e308</beamenergy></beam>",
       "beam/beamenergy", [](const TSetup& s) { return s.E0; }, reset.E0},
      {"nan is no number", "<beam><beamenergy units=\"keV\">nan</beamenergy></beam>", "",
       [](const TSetup& s) { return s.E0; }, reset.E0},
      {"inf is no number", "<beam><beamenergy units=\"keV\">inf</beamenergy></beam>", "",
       [](const TSetup& s) { return s.E0; }, reset.E0},
      {"text is no number", "<beam><beamenergy units=\"keV\">two</beamenergy></beam>", "",
       [](const TSetup& s) { return s.E0; }, reset.E0},
      {"energy per channel overflowing",
       "<calibrations><energycalibrations><energycalibration><calibrationparameters>"
       "<calibrationparameter units=\"keV\">10</calibrationparameter>"
       "<calibrationparameter units=\"keV/channel\">1e308</calibrationparameter>"
       "</calibrationparameters></energycalibration></energycalibrations></calibrations>",
       "calibrationparameters/calibrationparameter",
       [](const TSetup& s) { return s.Calibration.Geta(); }, reset.Calibration.Geta()},
      {"energy spread overflowing",
       "<beam><beamenergyspread units=\"MeV\" mode=\"sigma\">1e306</beamenergyspread></beam>",
       "beam/beamenergyspread", [](const TSetup& s) { return s.BeamSpread.slow; },
       reset.BeamSpread.slow},
      {"a large finite energy is read", "<beam><beamenergy units=\"keV\">1e300</beamenergy></beam>",
       "", [](const TSetup& s) { return s.E0; }, 1e300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSetup setup;
    ReadForeign(c.body, setup);
    // Compared exactly: a refused number must leave the default untouched. 1e308 keV is finite as
    // written but would be 1e311 eV, above the largest double of about 1.8e308; 1e300 keV still
    // fits and is read.
    EXPECT_EQ(c.value(setup), c.expected);
    // Taken once and kept, as several checks use it. Rows that expect silence come after rows that
    // raise a message, so an old message must not linger into the next row.
    const std::string message = MessageDlgX->GetLastMessage();
    if (*c.field) {
      // The path is looked up in its quotes, which ties the message to the refused field.
      EXPECT_NE(message.find(std::string("'") + c.field + "'"), std::string::npos) << message;
      EXPECT_NE(message.find("Unable to read file"), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, "");
    }
  }
}

// Overrides are merged value by value. What a simulation does not state, or states unreadably,
// comes from the setup written for the spectrum.
TEST_F(IDFSetupMapping, OverridesReplaceOnlyWhatTheyHold) {
  TSetup setup;
  setup.DS_PsiIntervals = 5;
  setup.DS_PhiIntervals = 6;
  setup.FastTime = 1e-6;
  TDoc doc = TemplateForWriting();
  xmlNodePtr spectrum = IDFSpectrumPtr(doc.get(), 1);
  // The defaults have to be in the document before the simulation is read, since they are what its
  // missing overrides fall back to.
  IDFWriteSetup(doc.get(), spectrum, "", setup);
  xmlNodePtr simulation = IDFCreateSimulation(IDFSimulationsPtr(doc.get(), spectrum));
  xmlNodePtr physics = IDFGetFirstChild(simulation, "physics");
  xmlNodePtr dual = ZORVIKNewChildNode(physics, "dualscatteringoverride");
  // The number of psi intervals is the one dual-scattering value overridden here; the phi
  // intervals are left out on purpose.
  IDFWriteContent(ZORVIKNewChildNode(dual, "psiintervals"), 17);
  xmlNodePtr pileup = ZORVIKNewChildNode(physics, "pileupcalculationoverride");
  IDFWriteContent(ZORVIKNewChildNode(pileup, "pileup"), std::string("true"));
  // Text that is no number must behave like a missing element and not turn the time into 0.
  IDFWriteContent(ZORVIKNewChildNode(pileup, "fastmodeltime"), std::string("no number"));

  TSetup read;
  IDFGetSetup(doc.get(), "", simulation, read);
  // 17 comes from the override and 6 from the spectrum's setup, although both values belong to the
  // same group.
  EXPECT_EQ(read.DS_PsiIntervals, 17);
  EXPECT_EQ(read.DS_PhiIntervals, 6);
  EXPECT_TRUE(read.CalculatePileup);
  EXPECT_DOUBLE_EQ(read.FastTime, 1e-6);
  // The measured-data element sees the defaults only.
  IDFGetSetup(doc.get(), "", IDFDataPtr(doc.get(), spectrum), read);
  // The same object is read into again, so 5 instead of 17 also shows that the earlier overrides
  // were cleared.
  EXPECT_EQ(read.DS_PsiIntervals, 5);
  EXPECT_FALSE(read.CalculatePileup);
}

// Detection and a calibration kept in the repository are found through
// their references ("id" trimmed); the absorber foil lies in that detection.
TEST_F(IDFSetupMapping, RepositoryReferences) {
  // The fixture keeps parts of its setup outside the spectrum, so the values below are reached
  // only when the references are followed.
  TDoc doc = TDoc::FromFile(zorvik::test::Fixture("model_file.xml"));
  ASSERT_TRUE(doc);
  xmlNodePtr data = IDFDataPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1));
  TSetup setup;
  IDFGetSetup(doc.get(), "", data, setup);
  EXPECT_EQ(setup.DetectorType, Detector_TOF);
  EXPECT_NEAR(setup.TOFLength, 0.8, 1e-15);
  EXPECT_EQ(setup.DetectorGeometry.ApertureShape, 0);
  EXPECT_EQ(setup.DetectorGeometry.ApertureHeight, 8);
  // The aperture is circular with diameter 8 mm: its area 64 * pi / 4 is about 50.3 mm^2, and
  // sqrt(50.3 / 0.0035) puts the detector at about 120 mm.
  EXPECT_NEAR(setup.DetectorGeometry.Distance, std::sqrt(64 * 0.7853981633974483 / 0.0035), 1e-9);
  // Silicon of 2.33 g/cm^3 and 3e-4 m thickness is about 1.5e6 in units of 1e15 atoms/cm^2. The
  // tolerance of 1500 is 0.1 percent of that and leaves room for slightly different constants.
  EXPECT_NEAR(setup.DetectorLayer.D, 2.33 * 6.02214076 / 28.0855 * 1e10 * 3e-4, 1500);
  EXPECT_NEAR(setup.PulseRiseTime, 0.95e-6, 1e-20);
  EXPECT_TRUE(setup.PUROn);
  // The global offset 50 and silicon's own 48 differ, so mixing up the two calibrations would be
  // noticed.
  EXPECT_DOUBLE_EQ(setup.Calibration.Getb(), 50);
  EXPECT_TRUE(setup.Calibration.UseElementCalibration[14]);
  EXPECT_DOUBLE_EQ(setup.Calibration.ElementCalibration[14].b, 48);
  EXPECT_DOUBLE_EQ(setup.Calibration.ElementCalibration[14].a, 2.4);
  EXPECT_EQ(setup.ForcedGeometry, Geometry_Cornell);
  EXPECT_EQ(setup.DetectorSensitivity.NumPoints(), 3);
  // Charge state 1.75: 10 uC are 10e-6 / (1.75 e) particles.
  EXPECT_NEAR(setup.NdO, 10e-6 / (1.75 * kElementaryCharge) * 0.0035, 1e-3 * setup.NdO);
  // The foil is read into a target object of its own, from the same data element as the setup.
  TTarget foil(ttFoil);
  IDFGetFoil(doc.get(), data, foil);
  // Stops the test unless the foil has exactly one layer.
  ASSERT_EQ(foil.NumLayers, 1);
  EXPECT_EQ(foil.D, 1000);
}

// The path handed to IDFGetSetup is recorded as the origin of the efficiency curve.
TEST_F(IDFSetupMapping, EfficiencyTakesTheDocumentsFileName) {
  TSetup setup;
  const std::vector<double> E{100, 200}, S{0.5, 0.6};
  setup.DetectorSensitivity.AddArray(E, S);
  TDoc doc = TemplateForWriting();
  IDFWriteSetup(doc.get(), IDFSpectrumPtr(doc.get(), 1), "", setup);
  TSetup read;
  IDFGetSetup(doc.get(), "/data/run7.xzvk", IDFDataPtr(doc.get(), IDFSpectrumPtr(doc.get(), 1)),
              read);
  // The full path is kept, folder included.
  EXPECT_EQ(read.DetectorSensitivity.FileName, "/data/run7.xzvk");
  EXPECT_EQ(read.DetectorSensitivity.NumPoints(), 2);
}

}  // namespace
