// Checks of the experimental setup: every check family as a table of value,
// validity, level, item texts and replacement; the setup checks collected
// in the order of the hints window with their disregard rules.

#include "simulation/ValidateSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/Calc.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "simulation/Setup.h"

namespace {

// Factor from degrees to radians. The checks take their angles in radians while the expected texts
// quote degrees, so table values are written as degrees times kDeg: 165 * kDeg is about 2.8798.
constexpr double kDeg = std::numbers::pi / 180;
// The menu texts are held as std::string so that they can be joined with literals by +, as in
// "Click " + kSpread + "...". The same constant serves as the expected Link, so a row ties the
// menu named in the advice to the link target.
const std::string kExp(MenuSetupExperiment);
const std::string kSpread(MenuBeamSpread);
const std::string kTimes(MenuLiveTimePileup);
const std::string kType(MenuDetectorType);
const std::string kGeom(MenuDetectorGeometry);

// One check: the call, what it must answer and leave in the shared item,
// and optionally the GetValid partner with its replacement.
struct TCheckCase {
  // Goes into SCOPED_TRACE, so a failed comparison names the row it came from; all rows of a table
  // share the same source lines in Run.
  const char* Label;
  // Held as a callable and not as a result, because the check has to run after Run has put the
  // stale values into the shared item.
  std::function<bool()> IsValid;
  bool Valid;
  // Independent of Valid: a check may answer true and still leave wlWarning, wlHint or
  // wlDisregard, as the live-time and pile-up tables show, or answer false with wlDisregard. Both
  // have to be stated in each row.
  TWarningLevel Level;
  std::string Title;
  std::string Details;
  // Expected empty in the rows that pass without advice. Since Run fills the item with other text
  // first, an empty expectation means that the check has to clear the field itself.
  std::string Action;
  std::string Link;
  // Left out in rows whose check has no replacement partner or where the replacement is not of
  // interest; the null default makes Run skip the comparison and ignore Replacement.
  std::function<double()> GetValid = nullptr;
  double Replacement = 0;
};

// Shared base of the tables. The expected texts contain formatted numbers such as "1.000 keV" and
// are compared character by character, so the decimal separator is fixed to a point before each
// test instead of depending on the settings of the machine.
class ValidateSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUserDecimalSeparator("."); }
  // GoogleTest calls this even after a fatal failure in the test body, so the separator chosen in
  // SetUp is replaced before the next test starts.
  void TearDown() override { SetUserDecimalSeparator(""); }

  // Works through the rows in order. It uses EXPECT and not ASSERT, so that one wrong row does not
  // hide the results of the later ones. The rows do not depend on each other, because the shared
  // item is overwritten before each call.
  static void Run(const std::vector<TCheckCase>& Cases) {
    for (const TCheckCase& c : Cases) {
      SCOPED_TRACE(c.Label);
      // TValidate::WarningItem is static and keeps the result of the previous row. The planted
      // texts match no expected text, so a check that forgets to write Title, Details, Action or
      // Link fails here and does not pass with leftovers from the row before.
      TValidate::WarningItem = TWarningItem{wlError, "stale", "stale", "stale", "stale"};
      EXPECT_EQ(c.IsValid(), c.Valid);
      // A reference to the shared item, not a copy. All its fields are compared before GetValid is
      // called below, so whatever the replacement function does to the item cannot disturb the
      // comparison.
      const TWarningItem& item = TValidate::WarningItem;
      EXPECT_EQ(item.WarningLevel, c.Level);
      EXPECT_EQ(item.Title, c.Title);
      EXPECT_EQ(item.Details, c.Details);
      EXPECT_EQ(item.Action, c.Action);
      EXPECT_EQ(item.Link, c.Link);
      if (c.GetValid) {
        // Compares to within 4 units in the last place, which absorbs rounding in bounds that are
        // computed from degrees but still tells a clamped value from an unchanged one.
        EXPECT_DOUBLE_EQ(c.GetValid(), c.Replacement);
      }
    }
  }
};

using V = TValidateSetup;

// The second argument is the atomic number, and it selects the lower limit: 1 keV for helium, 1e-7
// keV for Z = 0. The limits differ at the bound itself: 1 keV passes for helium, while 1e-7 keV
// fails for the neutron. The value 0.5 keV is used with both, so it shows the switch: rejected and
// raised to 1 for Z = 2, accepted unchanged for Z = 0.
TEST_F(ValidateSetupTest, IncidentEnergy) {
  const std::string title = "Experimental setup: Incident energy";
  const std::string action = "Click Setup > Experiment and enter a valid 'Incident energy'.";
  Run({
      {"He at 1 keV", [] { return V::IsValidE0(1, 2); }, true, wlOk, title,
       "Incident energy of 1.000 keV is valid.", "", "", [] { return V::GetValidE0(1, 2); }, 1},
      {"He at 2 MeV", [] { return V::IsValidE0(2000, 2); }, true, wlOk, title,
       "Incident energy of 2000.000 keV is valid.", "", "", [] { return V::GetValidE0(2000, 2); },
       2000},
      // Below 1 the formatter adds a decimal.
      {"He at 0.5 keV", [] { return V::IsValidE0(0.5, 2); }, false, wlError, title,
       "Incident energy of 0.5000 keV is not valid. It must be larger than 1.0 keV.", action, kExp,
       [] { return V::GetValidE0(0.5, 2); }, 1},
      {"neutron at 1e-8 keV", [] { return V::IsValidE0(1e-8, 0); }, false, wlError, title,
       "Incident energy of 1.000E-08 keV is not valid. It must be larger than 1.0E-07 keV.", action,
       kExp, [] { return V::GetValidE0(1e-8, 0); }, 1e-7},
      {"neutron at 1e-7 keV", [] { return V::IsValidE0(1e-7, 0); }, false, wlError, title,
       "Incident energy of 1.000E-07 keV is not valid. It must be larger than 1.0E-07 keV.", action,
       kExp, [] { return V::GetValidE0(1e-7, 0); }, 1e-7},
      {"neutron at 0.5 keV", [] { return V::IsValidE0(0.5, 0); }, true, wlOk, title,
       "Incident energy of 0.5000 keV is valid.", "", "", [] { return V::GetValidE0(0.5, 0); },
       0.5},
  });
}

// Values go in as radians and appear as degrees in the texts. An angle outside its range is moved
// to the nearer bound: alpha 90° becomes 89.99°, which is 1.5706217938696971 rad, and alpha -2°
// becomes 0. Beta and theta include 180°, alpha stops short of 90°.
TEST_F(ValidateSetupTest, Angles) {
  const std::string a = "Experimental setup: Incident angle α";
  const std::string b = "Experimental setup: Exit angle β";
  const std::string t = "Experimental setup: Scattering angle θ";
  // For theta the lower bound depends on the atomic number in the first argument: 0 is accepted
  // for Z = 0, but for Z = 2 it is replaced by 0.00017453278 rad. That is a hair below 0.01°, and
  // rounds to the 0.01000° of the message. Without this distinction one of the two "theta 0" rows
  // would fail.
  Run({
      {"alpha 89.99", [] { return V::IsValidAlpha(1.5706217938696971); }, true, wlOk, a,
       "Incident angle α of 89.99° is valid.", "", "",
       [] { return V::GetValidAlpha(1.5706217938696971); }, 1.5706217938696971},
      {"alpha 90", [] { return V::IsValidAlpha(90 * kDeg); }, false, wlError, a,
       "Incident angle α of 90.00° is not valid. It must be in the range 0° to 89.99°.",
       "Click Setup > Experiment and enter a valid 'Incident angle α'.", kExp,
       [] { return V::GetValidAlpha(90 * kDeg); }, 1.5706217938696971},
      {"alpha -2", [] { return V::IsValidAlpha(-2 * kDeg); }, false, wlError, a,
       "Incident angle α of -2.00° is not valid. It must be in the range 0° to 89.99°.",
       "Click Setup > Experiment and enter a valid 'Incident angle α'.", kExp,
       [] { return V::GetValidAlpha(-2 * kDeg); }, 0},
      {"beta 180", [] { return V::IsValidBeta(std::numbers::pi); }, true, wlOk, b,
       "Exit angle β of 180.00° is valid.", "", "",
       [] { return V::GetValidBeta(std::numbers::pi); }, std::numbers::pi},
      {"beta 181", [] { return V::IsValidBeta(181 * kDeg); }, false, wlError, b,
       "Exit angle β of 181.00° is not valid. It must be in the range 0° to 180.00°.",
       "Click Setup > Experiment and enter a valid 'Exit angle β'.", kExp,
       [] { return V::GetValidBeta(181 * kDeg); }, std::numbers::pi},
      {"theta 0 for Z 0", [] { return V::IsValidTheta(0, 0); }, true, wlOk, t,
       "Scattering angle θ of 0.00° is valid.", "", "", [] { return V::GetValidTheta(0, 0); }, 0},
      {"theta 0 for Z 2", [] { return V::IsValidTheta(2, 0); }, false, wlError, t,
       "Scattering angle θ of 0.00° is not valid. It must be in the range 0.01000° to 180.00°.",
       "Click Setup > Experiment and enter a valid 'Scattering angle θ'.", kExp,
       [] { return V::GetValidTheta(2, 0); }, 0.00017453278},
      {"theta 200 for Z 0", [] { return V::IsValidTheta(0, 200 * kDeg); }, false, wlError, t,
       "Scattering angle θ of 200.00° is not valid. It must be in the range 0.00° to 180.00°.",
       "Click Setup > Experiment and enter a valid 'Scattering angle θ'.", kExp,
       [] { return V::GetValidTheta(0, 200 * kDeg); }, std::numbers::pi},
  });
  // A value that is no number is replaced by the lower bound.
  EXPECT_EQ(V::GetValidAlpha(std::nan("")), 0);
}

// The exit direction lies on a cone of half-angle 180° - θ around the reversed beam, which itself
// is tilted by α from the surface normal. Hence β can run from |α - (180° - θ)| to α + (180° - θ).
// At α = 0 the window shrinks to one value, 15° for θ = 165°, and the rows then probe the
// tolerance: 0.09° off passes, 0.2° off fails. For α = 60° and θ = 120° it spans 0° to 120°.
TEST_F(ValidateSetupTest, GeometryWindowOfTheExitAngle) {
  struct {
    double Alpha, Beta, Theta;  // degrees
    bool Valid;
  } cases[] = {
      {0, 15, 165, true},
      {0, 15.09, 165, true},
      {0, 14.91, 165, true},
      {0, 15.2, 165, false},
      {0, 14.8, 165, false},
      {0, 150, 30, true},
      {0, 150.09, 30, true},
      {0, 150.2, 30, false},
      {0, 149.8, 30, false},
      {60, 0, 120, true},
      {60, 120, 120, true},
      {60, 121, 120, false},
      // 80° + (180° - 30°) = 230° folds back to 130°: beta from 70° to 130°.
      {80, 130, 30, true},
      {80, 131, 30, false},
      {80, 69, 30, false},
      {0, 0, 180, true},
  };
  // Only the answer and the level are compared here, with the angles converted to radians on the
  // way in. The texts do not depend on the angles, so the short table after the loop covers them
  // with one valid and one invalid case.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Alpha << " " << c.Beta << " " << c.Theta);
    EXPECT_EQ(V::IsValidGeometry(c.Alpha * kDeg, c.Beta * kDeg, c.Theta * kDeg), c.Valid);
    EXPECT_EQ(TValidate::WarningItem.WarningLevel, c.Valid ? wlOk : wlError);
  }

  // These rows have no GetValid partner: the check judges three angles together, so there is no
  // single value to be replaced.
  Run({
      {"valid", [] { return V::IsValidGeometry(0, 15 * kDeg, 165 * kDeg); }, true, wlOk,
       "Experimental setup: Geometry",
       "Geometry defined by incident angle α, exit angle β and scattering angle θ is valid.", "",
       ""},
      {"impossible", [] { return V::IsValidGeometry(0, 15.2 * kDeg, 165 * kDeg); }, false, wlError,
       "Experimental setup: Geometry",
       "Geometry defined by incident angle α, exit angle β and scattering angle θ is not valid. "
       "This geometry is not possible.",
       "Check the 'ZORVIK Users Guide' for a schematic representation of the angles. Click "
       "'Setup > Experiment' and enter a valid 'Geometry'.",
       kExp},
  });
}

// Three kinds of bounds meet here. Offset and quadratic term may be negative and come back
// unchanged. Particles*sr, detector resolution and the beam spreads may be zero, so negative input
// is raised to 0. Energy per channel has to be larger than zero; the bound itself would not be a
// valid replacement, so 0 becomes 1e-4.
TEST_F(ValidateSetupTest, CalibrationParticlesResolutionAndBeamSpread) {
  // The asymmetric spreads link to the beam spread menu and name it in the advice, while the other
  // failing rows point to the experiment menu. A check moved to another dialog needs both its
  // Action and its Link changed.
  Run({
      {"offset", [] { return V::IsValidOffset(-5); }, true, wlOk,
       "Experimental setup: Calibration offset", "Calibration offset of -5.000 keV is valid.", "",
       "", [] { return V::GetValidOffset(-5); }, -5},
      {"energy per channel 0", [] { return V::IsValidEnergyPerChannel(0); }, false, wlError,
       "Experimental setup: Energy per channel",
       "Energy per channel of 0.00000 keV/channel is not valid. It must be larger than 0.0.",
       "Click Setup > Experiment and enter a valid 'Energy per channel'.", kExp,
       [] { return V::GetValidEnergyPerChannel(0); }, 1e-4},
      {"energy per channel 2", [] { return V::IsValidEnergyPerChannel(2); }, true, wlOk,
       "Experimental setup: Energy per channel",
       "Energy per channel of 2.00000 keV/channel is valid.", "", "",
       [] { return V::GetValidEnergyPerChannel(2); }, 2},
      {"quadratic term", [] { return V::IsValidQuadraticTerm(-1e-4); }, true, wlOk,
       "Experimental setup: Quadratic term",
       "Quadratic term of -1.00000E-04 keV/channel² is valid.", "", "",
       [] { return V::GetValidQuadraticTerm(-1e-4); }, -1e-4},
      {"particles*sr 1e12", [] { return V::IsValidNdO(1e12); }, true, wlOk,
       "Experimental setup: Particles*sr", "Particles*sr of 1.000E+12 is valid.", "", "",
       [] { return V::GetValidNdO(1e12); }, 1e12},
      {"particles*sr -1", [] { return V::IsValidNdO(-1); }, false, wlError,
       "Experimental setup: Particles*sr",
       "Particles*sr of -1.000 is not valid. It must be larger or equal than 0.0.",
       "Click Setup > Experiment and enter a valid 'Particles*sr'.", kExp,
       [] { return V::GetValidNdO(-1); }, 0},
      {"detector resolution -2", [] { return V::IsValidSSDResolution(-2); }, false, wlError,
       "Experimental setup: Detector resolution",
       "Detector resolution of -2.000 keV is not valid. It must be larger or equal than 0.0.",
       "Click Setup > Experiment and enter a valid 'Detector resolution'.", kExp,
       [] { return V::GetValidSSDResolution(-2); }, 0},
      {"beam spread 0", [] { return V::IsValidBeamSpread(0); }, true, wlOk,
       "Experimental setup: Energy spread of incident beam",
       "Energy spread of incident beam of 0.000 keV is valid.", "", "",
       [] { return V::GetValidBeamSpread(0); }, 0},
      {"beam spread low -1", [] { return V::IsValidBeamSpreadLow(-1); }, false, wlError,
       "Experimental setup: Energy spread of incident beam to low energy",
       "Energy spread of incident beam to low energy of -1.000 keV is not valid. It must be "
       "larger or equal than 0.0.",
       "Click " + kSpread + " and enter a valid 'Energy spread of incident beam to low energy'.",
       kSpread, [] { return V::GetValidBeamSpreadLow(-1); }, 0},
      {"beam spread up 3", [] { return V::IsValidBeamSpreadUp(3); }, true, wlOk,
       "Experimental setup: Energy spread of incident beam to high energy",
       "Energy spread of incident beam to high energy of 3.000 keV is valid.", "", "",
       [] { return V::GetValidBeamSpreadUp(3); }, 3},
  });
}

// Quantities that must be larger than zero are replaced by a usable default, 100 µm for the
// thickness and 1 m for the flight path, while those that may be zero are raised to 0. The
// detector type is tested on both sides of its range, 5 and -1, so that a negative index is also
// caught before a name is looked up.
TEST_F(ValidateSetupTest, DetectorValues) {
  // Times are passed in seconds and shown in picoseconds: 3e-10 s reads "300.000 ps". The
  // replacement stays in seconds, so the row expects 3e-10 back and not 300.
  Run({
      {"type 5", [] { return V::IsValidDetectorType(5); }, false, wlError,
       "Experimental setup: Detector type", "Detector type Unknown detector type is not valid.",
       "Click " + kType + " and select a valid 'Detector type'.", kType},
      {"type -1", [] { return V::IsValidDetectorType(-1); }, false, wlError,
       "Experimental setup: Detector type", "Detector type Unknown detector type is not valid.",
       "Click " + kType + " and select a valid 'Detector type'.", kType},
      {"type 1", [] { return V::IsValidDetectorType(1); }, true, wlOk,
       "Experimental setup: Detector type", "Detector type Time-of-flight detector is valid.", "",
       ""},
      {"thickness 0", [] { return V::IsValidDetectorThickness(0); }, false, wlError,
       "Experimental setup: Detector thickness",
       "Detector thickness of 0.000 µm is not valid. It must be larger than 0.0.",
       "Click " + kType + " and select a valid 'Detector thickness'.", kType,
       [] { return V::GetValidDetectorThickness(0); }, 100},
      {"flight path 0", [] { return V::IsValidTOFLength(0); }, false, wlError,
       "Experimental setup: Time-of-flight detector: Free flight path",
       "Free flight path of 0.000 m is not valid. It must be larger than 0.0.",
       "Click " + kType + " and enter a valid 'Free flight path'.", kType,
       [] { return V::GetValidTOFLength(0); }, 1},
      {"time resolution 300 ps", [] { return V::IsValidTOFTimeResolution(3e-10); }, true, wlOk,
       "Experimental setup: Time-of-flight detector: Time resolution",
       "Time resolution of 300.000 ps is valid.", "", "",
       [] { return V::GetValidTOFTimeResolution(3e-10); }, 3e-10},
      {"time resolution -1 ps", [] { return V::IsValidTOFTimeResolution(-1e-12); }, false, wlError,
       "Experimental setup: Time-of-flight detector: Time resolution",
       "Time resolution of -1.000 ps is not valid. It must be larger or equal than 0.0.",
       "Click " + kType + " and enter a valid 'Time resolution'.", kType,
       [] { return V::GetValidTOFTimeResolution(-1e-12); }, 0},
      {"ratio -0.01", [] { return V::IsValidESDRatio(-0.01); }, false, wlError,
       "Experimental setup: Electrostatic detector: Ratio ΔE/E",
       "Ratio ΔE/E of -0.0100000 is not valid. It must be larger or equal than 0.0.",
       "Click " + kType + " and enter a valid 'Ratio ΔE/E'.", kType,
       [] { return V::GetValidESDRatio(-0.01); }, 0},
  });
}

// A projectile needs a known name and a mass other than zero; Z = 2 and a plausible mass do not
// rescue the name "Xyz", and "He" with mass 0 is reported as not existing. The neutron with Z = 0
// is accepted. A blank after the name, as in "H ", is tolerated and left out of the message.
TEST_F(ValidateSetupTest, IncidentParticleAndSensitivity) {
  // Returns a callable that builds the element only when Run invokes it. By then the arguments of
  // this lambda are gone, so the inner one captures by copy; capturing by reference would leave it
  // with dangling references. The copied Name is just a pointer, which is fine for the string
  // literals used below.
  const auto particle = [](const char* Name, int Z, double M) {
    return [=] {
      TElement e;
      e.Name = Name;
      e.Z = Z;
      e.M = M;
      return V::IsValidProjectile(e);
    };
  };
  const std::string p = "Experimental setup: Incident particle";
  const std::string select = "Click Setup > Experiment and select a valid 'Incident particle'.";
  // The sensitivity check takes a file name and a number of data points. No file means unity and
  // is valid. A named file with 0 points yields a warning, because the calculation then goes on
  // with unity although the user asked for something else.
  const std::string s = "Experimental setup: Detector sensitivity";
  Run({
      {"He", particle("He", 2, 4.0026), true, wlOk, p, "Incident particle 'He' is valid.", "", ""},
      {"H with blank", particle("H ", 1, 1.008), true, wlOk, p, "Incident particle 'H' is valid.",
       "", ""},
      {"neutron", particle("nn", 0, 1.0087), true, wlOk, p, "Incident particle 'nn' is valid.", "",
       ""},
      {"unknown name", particle("Xyz", 2, 4), false, wlError, p,
       "Incident particle 'Xyz' is not valid. This element does not exist.", select, kExp},
      {"no mass", particle("He", 2, 0), false, wlError, p,
       "Incident particle 'He' is not valid. This element does not exist.", select, kExp},
      {"no name", particle("", 2, 4), false, wlError, p,
       "Incident particle is not valid. This element does not exist.", select, kExp},
      {"unity", [] { return V::IsValidSensitivity("", 0); }, true, wlOk, s,
       "Detector sensitivity is valid. The detector sensitivity is unity.", "", ""},
      {"empty file", [] { return V::IsValidSensitivity("/data/eff.dat", 0); }, false, wlWarning, s,
       "The detector sensitivity may be not valid. The detector sensitivity data have been read "
       "from file /data/eff.dat, but the file contains 0 data points. A detector sensitivity "
       "equal to unity is assumed.",
       "Click " + kType + " and enter a valid file with detector sensitivity data.", kType},
      {"100 points", [] { return V::IsValidSensitivity("/data/eff.dat", 100); }, true, wlOk, s,
       "Detector sensitivity is valid. The detector sensitivity data have been read from file "
       "/data/eff.dat. The file contains 100 data points.",
       "", ""},
  });
}

// Failures in this family are warnings, not errors as for energy and angles. The shape argument of
// the width checks only selects the wording: shape 0 is described by a "Diameter", whereas the
// unknown shape 5 falls back to "Width" and the value is still checked.
TEST_F(ValidateSetupTest, BeamAndApertureGeometry) {
  // For the distance, the flag says whether geometrical straggling is calculated: 0 passes without
  // it and fails with it, and the call with one argument behaves like the strict case.
  // GetValidDistance takes no flag and leaves 0 as it is, so the rows in which 0 is rejected name
  // no replacement.
  Run({
      {"beam shape 0", [] { return V::IsValidBeamShape(0); }, true, wlOk,
       "Experimental setup: Shape of incident beam", "Shape of incident beam Circular is valid.",
       "", ""},
      {"beam shape 5", [] { return V::IsValidBeamShape(5); }, false, wlWarning,
       "Experimental setup: Shape of incident beam",
       "Shape of incident beam Unknown shape is not valid.",
       "Click " + kGeom + " and enter a valid 'Shape of incident beam'.", kGeom},
      {"aperture shape 1", [] { return V::IsValidApertureShape(1); }, true, wlOk,
       "Experimental setup: Shape of detector aperture",
       "Shape of detector aperture Rectangular is valid.", "", ""},
      {"beam diameter", [] { return V::IsValidBeamWidth(0, 1.5); }, true, wlOk,
       "Experimental setup: Diameter of incident beam",
       "Diameter of incident beam of 1.50 mm is valid.", "", "",
       [] { return V::GetValidBeamWidth(1.5); }, 1.5},
      {"beam width of shape 5", [] { return V::IsValidBeamWidth(5, -1); }, false, wlWarning,
       "Experimental setup: Width of incident beam",
       "Width of incident beam of -1.00 mm is not valid. It must be larger or equal than 0.0.",
       "Click " + kGeom + " and enter a valid 'Width of incident beam'.", kGeom,
       [] { return V::GetValidBeamWidth(-1); }, 0},
      {"beam height", [] { return V::IsValidBeamHeight(-2); }, false, wlWarning,
       "Experimental setup: Height of incident beam",
       "Height of incident beam of -2.00 mm is not valid. It must be larger or equal than 0.0.",
       "Click " + kGeom + " and enter a valid 'Height of incident beam'.", kGeom,
       [] { return V::GetValidBeamHeight(-2); }, 0},
      {"aperture diameter", [] { return V::IsValidApertureWidth(0, 5); }, true, wlOk,
       "Experimental setup: Diameter of detector aperture",
       "Diameter of detector aperture of 5.00 mm is valid.", "", "",
       [] { return V::GetValidApertureWidth(5); }, 5},
      {"aperture height", [] { return V::IsValidApertureHeight(-1); }, false, wlWarning,
       "Experimental setup: Height of detector aperture",
       "Height of detector aperture of -1.00 mm is not valid. It must be larger or equal than "
       "0.0.",
       "Click " + kGeom + " and enter a valid 'Height of detector aperture'.", kGeom,
       [] { return V::GetValidApertureHeight(-1); }, 0},
      {"distance 0 without straggling", [] { return V::IsValidDistance(false, 0); }, true, wlOk,
       "Experimental setup: Distance sample - detector aperture",
       "Distance sample - detector aperture of 0.000 mm is valid.", "", "",
       [] { return V::GetValidDistance(0); }, 0},
      {"distance 0 with straggling", [] { return V::IsValidDistance(true, 0); }, false, wlWarning,
       "Experimental setup: Distance sample - detector aperture",
       "Distance sample - detector aperture of 0.000 mm is not valid. It must be larger than 0.0.",
       "Click " + kGeom + " and enter a valid 'Distance sample - detector aperture'.", kGeom},
      {"distance 0, one argument", [] { return V::IsValidDistance(0); }, false, wlWarning,
       "Experimental setup: Distance sample - detector aperture",
       "Distance sample - detector aperture of 0.000 mm is not valid. It must be larger than 0.0.",
       "Click " + kGeom + " and enter a valid 'Distance sample - detector aperture'.", kGeom},
      {"distance -1 without straggling", [] { return V::IsValidDistance(false, -1); }, false,
       wlWarning, "Experimental setup: Distance sample - detector aperture",
       "Distance sample - detector aperture of -1.000 mm is not valid. It must be larger than "
       "0.0.",
       "Click " + kGeom + " and enter a valid 'Distance sample - detector aperture'.", kGeom,
       [] { return V::GetValidDistance(-1); }, 0},
  });
}

// --- Times, live-time correction and pile-up ------------------------------

TEST_F(ValidateSetupTest, RealAndLiveTime) {
  // The flag tells whether there is a spectrum. Without one a time of 0 is acceptable and just
  // negative values fail; with one the time has to be larger than zero. The calls with one
  // argument follow the lenient rule, in contrast to IsValidDistance, whose short form is the
  // strict one.
  const std::string r = "Experimental setup: Real time";
  const std::string l = "Experimental setup: Live time";
  const std::string enterReal = "Click " + kTimes + " and enter a valid 'Real time'.";
  // With a spectrum even 1e-6 s is rejected, so the strict rule is not a plain comparison with
  // zero. GetValidRealTime knows nothing of the spectrum and applies the lenient bound: it returns
  // 1e-6 unchanged and raises -1 to 0.
  Run({
      {"0 without spectrum", [] { return V::IsValidRealTime(false, 0); }, true, wlOk, r,
       "Real time of 0.000 s is valid.", "", "", [] { return V::GetValidRealTime(0); }, 0},
      {"0, one argument", [] { return V::IsValidRealTime(0); }, true, wlOk, r,
       "Real time of 0.000 s is valid.", "", ""},
      {"0 with spectrum", [] { return V::IsValidRealTime(true, 0); }, false, wlWarning, r,
       "Real time of 0.000 s is not valid. It must be larger than 0.0.", enterReal, kTimes},
      {"1e-6 with spectrum", [] { return V::IsValidRealTime(true, 1e-6); }, false, wlWarning, r,
       "Real time of 1.000E-06 s is not valid. It must be larger than 0.0.", enterReal, kTimes,
       [] { return V::GetValidRealTime(1e-6); }, 1e-6},
      {"-1 without spectrum", [] { return V::IsValidRealTime(false, -1); }, false, wlWarning, r,
       "Real time of -1.000 s is not valid. It must be larger or equal than 0.0.", enterReal,
       kTimes, [] { return V::GetValidRealTime(-1); }, 0},
      {"live 100 with spectrum", [] { return V::IsValidLiveTime(true, 100); }, true, wlOk, l,
       "Live time of 100.000 s is valid.", "", "", [] { return V::GetValidLiveTime(100); }, 100},
      {"live -2, one argument", [] { return V::IsValidLiveTime(-2); }, false, wlWarning, l,
       "Live time of -2.000 s is not valid. It must be larger or equal than 0.0.",
       "Click " + kTimes + " and enter a valid 'Live time'.", kTimes,
       [] { return V::GetValidLiveTime(-2); }, 0},
  });
}

// Dead time is real time minus live time, so 100 and 90 give 10 s. A live time slightly above the
// real time is tolerated: 0.5 ms passes and shows a dead time of -5.000E-04 s, 2 ms fails with a
// warning.
TEST_F(ValidateSetupTest, DeadTime) {
  const std::string t = "Experimental setup: Relation of real and live time";
  // The two times are judged before their relation. With -1 and 5 the live time is also the larger
  // one, yet the answer is wlDisregard and not the warning about a too large live time, since the
  // dead time means nothing while one of the times is invalid. Both 0 is disregarded with a
  // spectrum and valid without.
  Run({
      {"live time 0.5 ms above", [] { return V::IsValidDeadTime(true, 100, 100.0005); }, true, wlOk,
       t, "Dead time of -5.000E-04 s is valid.", "", ""},
      {"two arguments", [] { return V::IsValidDeadTime(100, 90); }, true, wlOk, t,
       "Dead time of 10.000 s is valid.", "", ""},
      {"live time 2 ms above", [] { return V::IsValidDeadTime(true, 100, 100.002); }, false,
       wlWarning, t,
       "Real time of 100.000 s and live time of 100.002 s are both valid, but the dead time is "
       "not valid because the live time value is larger than the real time value.",
       "Click " + kTimes + " and enter valid values for real and live times.", kTimes},
      {"both 0 with spectrum", [] { return V::IsValidDeadTime(true, 0, 0); }, false, wlDisregard, t,
       "Either the real time value of 0.000 s or the live time value of 0.000 s (or both) are "
       "not valid. Real and live time must be larger than zero. The dead time is disregarded.",
       "", ""},
      {"both 0 without spectrum", [] { return V::IsValidDeadTime(false, 0, 0); }, true, wlOk, t,
       "Dead time of 0.000 s is valid.", "", ""},
      {"negative real time, live above", [] { return V::IsValidDeadTime(false, -1, 5); }, false,
       wlDisregard, t,
       "Either the real time value of -1.000 s or the live time value of 5.000 s (or both) are "
       "not valid. Real and live time must be larger or equal to zero. The dead time is invalid "
       "but disregarded.",
       "", ""},
  });
}

// The answer is false only for a correction that is selected but cannot be done. With the
// correction off the answer stays true, and the level tells how much is lost by leaving it off: a
// dead time of 10 % gives a warning, 0.1 % a hint, 0.05 % wlOk. If the times do not permit a
// correction anyway, the item is disregarded.
TEST_F(ValidateSetupTest, LiveTimeCorrection) {
  const std::string t = "Experimental setup: Live time correction";
  // Common start of three messages that differ in the size of the expected effect. The row with
  // the smallest effect keeps this text, the advice and the link although its level is wlOk, so
  // wlOk does not imply empty fields here.
  const std::string notSelected =
      "'Real time' and 'Live time' values are given, but 'Live time correction' is not "
      "selected: This may yield inaccurate results.";
  const std::string check = "Click " + kTimes + " and check 'Apply live time correction'.";
  Run({
      {"switch on", [] { return V::IsValidCalculateLiveTimeCorrection(true); }, true, wlOk, t,
       "Live time correction 'On' is valid.", "", ""},
      {"on and possible", [] { return V::IsValidCalculateLiveTimeCorrection(100, 90, true); }, true,
       wlOk, t,
       "Live time correction is selected and possible: 'Real time' and 'Live time' values are "
       "both valid.",
       "", ""},
      {"off, 10 % dead time", [] { return V::IsValidCalculateLiveTimeCorrection(100, 90, false); },
       true, wlWarning, t, notSelected + " The expected effect is larger than 2.0%.", check,
       kTimes},
      {"off, 0.1 % dead time",
       [] { return V::IsValidCalculateLiveTimeCorrection(100, 99.9, false); }, true, wlHint, t,
       notSelected + " The expected effect is in the range 0.10 to 2.0%.", check, kTimes},
      {"off, 0.05 % dead time",
       [] { return V::IsValidCalculateLiveTimeCorrection(100, 99.95, false); }, true, wlOk, t,
       notSelected + " The expected effect is smaller than 0.10%.", check, kTimes},
      {"on, live time 2 ms above",
       [] { return V::IsValidCalculateLiveTimeCorrection(100, 100.002, true); }, false, wlWarning,
       t,
       "Live time correction is selected but not possible: Real and live time values must be "
       "both larger than zero and the live time must be smaller or equal to the real time.",
       "Click " + kTimes + " and enter valid values for 'Real time' and 'Live time'.", kTimes},
      {"off and impossible", [] { return V::IsValidCalculateLiveTimeCorrection(0, 0, false); },
       true, wlDisregard, t, "Live time correction is not selected.",
       "Click " + kTimes +
           " and enter valid values for 'Real time' and 'Live time' and check 'Live time "
           "correction'.",
       kTimes},
  });
}

// Times go in as seconds and are shown in microseconds: 5e-7 s reads "0.5000 µs", with the extra
// decimal for values below 1. Each advice also names the pile-up model for which the field can be
// edited, "Accurate" for the rise time and the rejector time, "Fast" for the fudge time.
TEST_F(ValidateSetupTest, PileupTimesAndSwitches) {
  // The switches at the end of the table accept both positions; these rows pin the 'On' and 'Off'
  // wording and that the item is filled even though nothing can fail.
  Run({
      {"rise time -1 µs", [] { return V::IsValidPulseRiseTime(-1e-6); }, false, wlWarning,
       "Experimental setup: Pulse rise time",
       "Pulse rise time of -1.000 µs is not valid. It must be larger or equal than 0.0.",
       "Click " + kTimes +
           " and enter a valid 'Pulse rise time'. 'Pulse rise time' is only available if 'Setup "
           "> Calculation : Pile-up : Pile-up model' is 'Accurate'.",
       kTimes, [] { return V::GetValidPulseRiseTime(-1e-6); }, 0},
      {"rise time 0.5 µs", [] { return V::IsValidPulseRiseTime(5e-7); }, true, wlOk,
       "Experimental setup: Pulse rise time", "Pulse rise time of 0.5000 µs is valid.", "", "",
       [] { return V::GetValidPulseRiseTime(5e-7); }, 5e-7},
      {"fudge time -2 µs", [] { return V::IsValidFastTime(-2e-6); }, false, wlWarning,
       "Experimental setup: Fudge time parameter",
       "Fudge time parameter of -2.000 µs is not valid. It must be larger or equal than 0.0.",
       "Click " + kTimes +
           " and enter a valid 'Fudge time parameter'. 'Fudge time parameter' is only available "
           "if 'Setup > Calculation : Pile-up : Pile-up model' is 'Fast'.",
       kTimes, [] { return V::GetValidFastTime(-2e-6); }, 0},
      {"rejector time -1 µs", [] { return V::IsValidPURTime(-1e-6); }, false, wlWarning,
       "Experimental setup: Pile-up rejector pair resolution time",
       "Pile-up rejector pair resolution time of -1.000 µs is not valid. It must be larger or "
       "equal than 0.0.",
       "Click " + kTimes +
           " and enter a valid 'Pile-up rejector pair resolution time'. 'Pile-up rejector pair "
           "resolution time' is only available if 'Setup > Calculation : Pile-up : Pile-up "
           "model' is 'Accurate'.",
       kTimes, [] { return V::GetValidPURTime(-1e-6); }, 0},
      {"rejector off", [] { return V::IsValidPUROn(false); }, true, wlOk,
       "Experimental setup: Pile-up rejector setting", "Pile-up rejector setting 'Off' is valid.",
       "", ""},
      {"rejector on", [] { return V::IsValidPUROn(true); }, true, wlOk,
       "Experimental setup: Pile-up rejector setting", "Pile-up rejector setting 'On' is valid.",
       "", ""},
      {"calculation off", [] { return V::IsValidCalculatePileUp(false); }, true, wlOk,
       "Experimental setup: Pile-up calculation", "Pile-up calculation 'Off' is valid.", "", ""},
  });
}

// Arguments are real time, live time, model, rise time, fudge time, rejector switch and rejector
// time. Times and model parameters are judged separately, which gives four outcomes: all valid,
// parameters wrong, times wrong, or both wrong, each with its own text. Only the parameters that
// the chosen model uses count: the fast model passes with a rise time and a rejector time of -1.
TEST_F(ValidateSetupTest, PileupParameters) {
  const std::string t = "Experimental setup: Pile-up model parameters";
  // Used by the last two rows, where it is followed by a second sentence on the parameters. In the
  // "neither" row the live time exceeds the real time by 10 ms, more than the 2 ms that the
  // dead-time check already refuses, and the fudge time is -1.
  const std::string timesInvalid =
      "'Real time' or 'Live time' (or both) are not valid. Both values must be larger than zero "
      "and 'Live time' must be smaller or equal to 'Real time'.";
  Run({
      {"accurate, all valid",
       [] { return V::IsValidPileUpParams(100, 90, TPileupModel::Accurate, 1e-6, 0, true, 4e-7); },
       true, wlOk, t, "Pile-up model Accurate parameters are all valid.", "", ""},
      {"fast, negative rise time ignored",
       [] { return V::IsValidPileUpParams(100, 90, TPileupModel::Fast, -1, 4e-7, false, -1); },
       true, wlOk, t, "Pile-up model Fast parameters are all valid.", "", ""},
      {"model 2",
       [] {
         // The cast produces a model that is neither Fast nor Accurate. All numbers in the call
         // are valid, so the failure comes from the model alone, and the message has to fall back
         // to the name "Unknown".
         return V::IsValidPileUpParams(100, 90, static_cast<TPileupModel>(2), 1e-6, 4e-7, false,
                                       4e-7);
       },
       false, wlWarning, t,
       "Some (or all) parameters of the pile-up model Unknown are not valid. All numerical "
       "values must be larger or equal than zero.",
       "Click, '" + kTimes + "' and enter valid values for all pile-up parameters.", kTimes},
      {"accurate, negative rejector time",
       [] { return V::IsValidPileUpParams(100, 90, TPileupModel::Accurate, 1e-6, 0, true, -1e-7); },
       false, wlWarning, t,
       "Some (or all) parameters of the pile-up model Accurate are not valid. All numerical "
       "values must be larger or equal than zero.",
       "Click, '" + kTimes + "' and enter valid values for all pile-up parameters.", kTimes},
      {"times invalid",
       [] { return V::IsValidPileUpParams(0, 0, TPileupModel::Fast, 0, 4e-7, false, 0); }, false,
       wlWarning, t, timesInvalid + " All other pile-up model Fast parameters are valid.",
       "Click " + kTimes + " and enter valid values for 'Real time' and 'Live time'.", kTimes},
      {"neither",
       [] { return V::IsValidPileUpParams(100, 100.01, TPileupModel::Fast, 0, -1, false, 0); },
       false, wlWarning, t,
       timesInvalid +
           " Some (or all) parameters of the pile-up model Fast are not valid. All numerical "
           "values must be larger or equal to zero.",
       "Click " + kTimes +
           " and enter valid values for real and live time and for all pile-up parameters.",
       kTimes},
  });
}

// Adds the number of counts in front and the calculation switch at the end of the pile-up
// parameters. As for the live-time correction, false is answered only if the calculation is
// selected but impossible; with the switch off the level reflects how much the spectrum would
// suffer.
TEST_F(ValidateSetupTest, PileupCalculation) {
  const std::string t = "Experimental setup: Pile-up model parameters";
  const std::string notSelected =
      "Pile-up calculation is not selected although all pile-up parameters are given. This may "
      "yield inaccurate results.";
  const std::string check = "Click " + kTimes + " and check 'Calculate pile-up'.";
  Run({
      {"on and possible",
       [] {
         // Calculation selected and parameters valid: the counts do not matter for this outcome,
         // since the estimated loss is of interest only while the calculation is off.
         return V::IsValidCalculatePileUp(1e5, 100, 90, TPileupModel::Fast, 0, 4e-7, false, 4e-7,
                                          true);
       },
       true, wlOk, t,
       "Pile-up calculation is selected and possible: All pile-up parameters are valid.", "", ""},
      // No counts, no loss: still a hint.
      {"off, no counts",
       [] {
         // With N = 0 there is no loss to estimate. The row fixes that this case ends in an
         // ordinary hint and neither in a warning nor in wlOk.
         return V::IsValidCalculatePileUp(0, 100, 90, TPileupModel::Fast, 0, 4e-7, false, 4e-7,
                                          false);
       },
       true, wlHint, t, notSelected, check, kTimes},
      // Loss 2 N² TReal PURTime / TLive² of N = 1e5 counts: 0.01 %, raised to a hint.
      {"off, 0.01 % loss",
       [] {
         // Traced: 2 * (1e5)² * 100 * 5e-8 / 100² = 10 counts lost, which is 1e-4 of the 1e5
         // counts. Unlike the live-time correction, where a small effect is reported as wlOk, the
         // lowest level here is a hint.
         return V::IsValidCalculatePileUp(1e5, 100, 100, TPileupModel::Fast, 0, 4e-7, false, 5e-8,
                                          false);
       },
       true, wlHint, t, notSelected, check, kTimes},
      {"off, 0.4 % loss",
       [] {
         // A rejector time 40 times longer loses 400 of 1e5 counts, 0.4 %, which is still a hint.
         // The rejector switch is false in these rows, yet the rejector time alone changes the
         // estimate.
         return V::IsValidCalculatePileUp(1e5, 100, 100, TPileupModel::Fast, 0, 4e-7, false, 2e-6,
                                          false);
       },
       true, wlHint, t, notSelected, check, kTimes},
      {"off, 4 % loss",
       [] {
         // Now 4000 of 1e5 counts are lost, 4 %, and the level rises to a warning. Together with
         // the row before, this places the limit somewhere between 0.4 % and 4 %.
         return V::IsValidCalculatePileUp(1e5, 100, 100, TPileupModel::Fast, 0, 4e-7, false, 2e-5,
                                          false);
       },
       true, wlWarning, t, notSelected, check, kTimes},
      {"on, model 2",
       [] {
         // The same unknown model as in the parameter table, but this message speaks of "the
         // pile-up model" without a name, so the text cannot be shared with IsValidPileUpParams.
         return V::IsValidCalculatePileUp(1e5, 100, 90, static_cast<TPileupModel>(2), 0, 4e-7,
                                          false, 4e-7, true);
       },
       false, wlWarning, t,
       "Pile-up calculation is selected but not possible: Some (or all) parameters of the "
       "pile-up model are not valid. All numerical values must be larger or equal than zero.",
       "Click " + kTimes + " and enter valid values for all pile-up parameters.", kTimes},
      {"off and impossible",
       [] {
         // Both times are 0, so pile-up could not be calculated at all. Because it is not selected
         // either, the answer is true and the item is disregarded, but the advice still tells how
         // to make it possible.
         return V::IsValidCalculatePileUp(1e5, 0, 0, TPileupModel::Fast, 0, 4e-7, false, 4e-7,
                                          false);
       },
       true, wlDisregard, t, "Pile-up calculation is not selected.",
       "Click " + kTimes +
           " and enter valid values for all pile-up parameters. Check 'Calculate "
           "pile-up'.",
       kTimes},
  });
}

// Runs the collected checks three times with changed options and looks at the order and the levels
// of the items, not at the single texts, which the tables above cover. The three runs share one
// setup and one calc, so each block builds on the changes of the previous one.
TEST_F(ValidateSetupTest, SetupChecksInHintsOrderWithDisregardRules) {
  TElement he;
  // Name, Z and M are all filled in because the particle check rejects an element without a name
  // or with zero mass.
  he.Name = "He";
  he.Z = 2;
  he.M = 4.0026;
  TSetup setup;
  setup.E0 = 2000;
  // A pair of angles that fits together: for normal incidence θ = 165° requires β = 180° - 165° =
  // 15°, otherwise the geometry item would report an error.
  setup.SetTheta(165 * kDeg);
  setup.SetBeta(15 * kDeg);
  TCalc calc;

  // Collects into a fresh list at each call, so the number of items is that of a single run. The
  // items and their levels are returned as two parallel lists; the second one keeps the assertions
  // on levels short.
  const auto levels = [&](const TSetup& s, const TCalc& c) {
    TWarningItems items;
    TValidateSetup::CheckSetup(items, he, s, c, true, 1e4);
    std::vector<TWarningLevel> result;
    for (const TWarningItem& item : items) result.push_back(item.WarningLevel);
    return std::pair(items, result);
  };

  // Solid-state detector, live-time correction and pile-up off, no
  // geometrical straggling.
  auto [items, lv] = levels(setup, calc);
  // Fatal on purpose: the lines below index up to 36 without a bounds check, so with a shorter
  // list the test has to stop here. A check added to or removed from CheckSetup changes this
  // number and shifts the rows used below.
  ASSERT_EQ(items.size(), 37u);
  // The first six items are fixed one by one; later only landmarks are compared, which is enough
  // to notice a shift of the rows in between.
  const char* titles[] = {"Incident particle", "Incident energy",    "Incident angle α",
                          "Exit angle β",      "Scattering angle θ", "Geometry"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(items[i].Title, ConcatWords("Experimental setup:", titles[i])) << i;
  // Indices start at 0, while the row numbers in the loops below start at 1 and are used as lv[row
  // - 1]. Real time at index 14 is thus row 15, the pile-up parameters are row 24, the detector
  // type row 25 and the distance row 37.
  EXPECT_EQ(items[14].Title, "Experimental setup: Real time");
  EXPECT_EQ(items[23].Title, "Experimental setup: Pile-up model parameters");
  EXPECT_EQ(items[24].Title, "Experimental setup: Detector type");
  EXPECT_EQ(items[36].Title, "Experimental setup: Distance sample - detector aperture");
  // Rows 1 to 14 come before the times and stay relevant although the optional calculations are
  // off.
  for (int i = 0; i < 14; ++i) EXPECT_NE(lv[i], wlDisregard) << i;
  // Expected to be disregarded, since live-time correction, pile-up and geometrical straggling are
  // off and the detector is a solid-state one. Rows 18, 24, 25 and 30 are left open here; row 26
  // is tested on its own below.
  for (int row : {15, 16, 17, 19, 20, 21, 22, 23, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37})
    EXPECT_EQ(lv[row - 1], wlDisregard) << row;
  EXPECT_NE(lv[26 - 1], wlDisregard);  // detector thickness of the solid-state detector

  // Time-of-flight detector, live-time correction, accurate pile-up model,
  // geometrical straggling with a circular beam.
  setup.DetectorType = Detector_TOF;
  // Switching both corrections on makes the time rows relevant again. They also need the valid
  // pair of 100 s and 90 s set below, for which rows 18 and 24 then report wlOk.
  setup.CalculateLiveTimeCorrection = true;
  setup.CalculatePileup = true;
  setup.TReal = 100;
  setup.TLive = 90;
  setup.PulseRiseTime = 1e-6;
  setup.DetectorGeometry.BeamShape = 0;
  // Has to be larger than zero, because a distance of 0 is not valid once geometrical straggling
  // is calculated.
  setup.DetectorGeometry.Distance = 100;
  calc.PUModel = TPileupModel::Accurate;
  calc.GeometricalStraggling = true;
  // Overwrites the two existing bindings in place, since a structured binding cannot be declared
  // again under the same names. The assertions below therefore see the new run and not the first
  // one.
  std::tie(items, lv) = levels(setup, calc);
  for (int row : {15, 16, 17, 19, 21, 22, 23, 24, 27, 28, 31, 32, 34, 35, 36, 37})
    EXPECT_NE(lv[row - 1], wlDisregard) << row;
  // What remains disregarded: row 20, the fudge time, which belongs to the fast model; row 26, the
  // thickness of the solid-state detector; and rows 29 and 33, which do not apply to this
  // combination of detector and circular beam.
  for (int row : {20, 26, 29, 33}) EXPECT_EQ(lv[row - 1], wlDisregard) << row;
  EXPECT_EQ(lv[24 - 1], wlOk);  // pile-up selected and possible
  EXPECT_EQ(lv[18 - 1], wlOk);  // live-time correction selected and possible

  // Fast model: only the fudge time applies.
  calc.PUModel = TPileupModel::Fast;
  // Nothing but the model has changed, so the swap is isolated: rows 19, 21 and 22, relevant with
  // the accurate model, drop out, and row 20 comes in.
  std::tie(items, lv) = levels(setup, calc);
  for (int row : {19, 21, 22}) EXPECT_EQ(lv[row - 1], wlDisregard) << row;
  EXPECT_NE(lv[20 - 1], wlDisregard);
}

}  // namespace

namespace {

// No number and infinity are invalid for every numeric check, and each
// GetValid partner gives a finite replacement.
TEST_F(ValidateSetupTest, NoNumberAndInfinityAreNeverValid) {
  // One numeric check reduced to a function of a single double, so that checks with different
  // argument lists can go through the same loop.
  struct TPair {
    // Not just a label: the loop recognises the detector thickness by this text in order to skip
    // positive infinity. Renaming that entry without changing the comparison would make the test
    // demand that an infinite thickness fails.
    const char* Name;
    std::function<bool(double)> IsValid;
    std::function<double(double)> GetValid;  // null: no partner
  };
  // Plain functions are named directly; a lambda is used where a further argument has to be fixed
  // or an overload chosen, as for distance, real time and live time. The three geometry entries
  // vary one angle each and hold the others at 0°, 15° and 165°, a valid combination, so a failure
  // can be due only to the varied angle.
  const std::vector<TPair> pairs = {
      {"E0", [](double v) { return V::IsValidE0(v, 2); },
       [](double v) { return V::GetValidE0(v, 2); }},
      {"E0 neutral", [](double v) { return V::IsValidE0(v, 0); },
       [](double v) { return V::GetValidE0(v, 0); }},
      {"alpha", V::IsValidAlpha, V::GetValidAlpha},
      {"beta", V::IsValidBeta, V::GetValidBeta},
      {"theta", [](double v) { return V::IsValidTheta(2, v); },
       [](double v) { return V::GetValidTheta(2, v); }},
      {"geometry alpha", [](double v) { return V::IsValidGeometry(v, 15 * kDeg, 165 * kDeg); },
       nullptr},
      {"geometry beta", [](double v) { return V::IsValidGeometry(0, v, 165 * kDeg); }, nullptr},
      {"geometry theta", [](double v) { return V::IsValidGeometry(0, 15 * kDeg, v); }, nullptr},
      {"offset", V::IsValidOffset, V::GetValidOffset},
      {"energy per channel", V::IsValidEnergyPerChannel, V::GetValidEnergyPerChannel},
      {"quadratic term", V::IsValidQuadraticTerm, V::GetValidQuadraticTerm},
      {"NdO", V::IsValidNdO, V::GetValidNdO},
      {"resolution", V::IsValidSSDResolution, V::GetValidSSDResolution},
      {"beam spread", V::IsValidBeamSpread, V::GetValidBeamSpread},
      {"beam spread low", V::IsValidBeamSpreadLow, V::GetValidBeamSpreadLow},
      {"beam spread up", V::IsValidBeamSpreadUp, V::GetValidBeamSpreadUp},
      {"detector thickness", V::IsValidDetectorThickness, V::GetValidDetectorThickness},
      {"TOF length", V::IsValidTOFLength, V::GetValidTOFLength},
      {"TOF resolution", V::IsValidTOFTimeResolution, V::GetValidTOFTimeResolution},
      {"ESD ratio", V::IsValidESDRatio, V::GetValidESDRatio},
      {"beam width", [](double v) { return V::IsValidBeamWidth(1, v); }, V::GetValidBeamWidth},
      {"beam height", V::IsValidBeamHeight, V::GetValidBeamHeight},
      {"aperture width", [](double v) { return V::IsValidApertureWidth(1, v); },
       V::GetValidApertureWidth},
      {"aperture height", V::IsValidApertureHeight, V::GetValidApertureHeight},
      {"distance", [](double v) { return V::IsValidDistance(false, v); }, V::GetValidDistance},
      {"real time", [](double v) { return V::IsValidRealTime(true, v); }, V::GetValidRealTime},
      {"live time", [](double v) { return V::IsValidLiveTime(true, v); }, V::GetValidLiveTime},
      {"pulse rise time", V::IsValidPulseRiseTime, V::GetValidPulseRiseTime},
      {"fast-model time", V::IsValidFastTime, V::GetValidFastTime},
      {"PUR time", V::IsValidPURTime, V::GetValidPURTime},
  };
  // Each value gets past a different kind of careless test: comparisons with NaN are false, so "v
  // < minimum" does not catch it; positive infinity satisfies any lower bound; negative infinity
  // satisfies any upper bound.
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const TPair& p : pairs) {
    for (double v : values) {
      // An infinitely thick detector is the default detector.
      if (std::string(p.Name) == "detector thickness" && v > 0) continue;
      SCOPED_TRACE(std::string(p.Name) + " " + std::to_string(v));
      // Reset before each call, so that the level and the link examined below were written by this
      // check and not by the previous entry.
      TValidate::WarningItem = TWarningItem{};
      EXPECT_FALSE(p.IsValid(v));
      // The check families differ in their failure level, wlError for energies and angles,
      // wlWarning for times and beam sizes, so only the absence of wlOk is demanded here. The
      // exact levels are in the tables above.
      EXPECT_NE(TValidate::WarningItem.WarningLevel, wlOk);
      EXPECT_FALSE(TValidate::WarningItem.Link.empty());
      // Null for the geometry entries; calling an empty std::function would throw
      // std::bad_function_call.
      if (p.GetValid) {
        // The replacement must be finite also for quantities without a natural bound, such as the
        // offset, where clamping to a range would have nothing to clamp to.
        EXPECT_TRUE(std::isfinite(p.GetValid(v)));
      }
    }
  }
  // A finite offset stays valid and unchanged.
  EXPECT_TRUE(V::IsValidOffset(-5));
  EXPECT_EQ(V::GetValidOffset(-5), -5);
}

// The bounds at the far ends: an infinitely thick detector is valid and kept,
// an incident energy above the top of the stopping data fails and is
// replaced by that top.
TEST_F(ValidateSetupTest, FarEndsOfDetectorThicknessAndIncidentEnergy) {
  // Infinity is treated in opposite ways by the two checks: as a thickness it is valid and
  // returned as it is, as an energy it is cut to E0Max. Negative infinity gets the same default
  // thickness of 100 as the value 0 in the detector table.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(V::IsValidDetectorThickness(inf));
  EXPECT_EQ(TValidate::WarningItem.WarningLevel, wlOk);
  EXPECT_EQ(V::GetValidDetectorThickness(inf), inf);
  EXPECT_FALSE(V::IsValidDetectorThickness(0));
  EXPECT_EQ(V::GetValidDetectorThickness(-inf), 100);

  struct TCase {
    double E;
    bool Valid;
    double Replacement;
  };
  // E0Max itself is still valid, so the upper bound is inclusive. The value 1e308 is finite, hence
  // a mere test for infinity would let it through; it has to be compared with the limit. The 2000
  // keV case shows that ordinary values are not touched.
  for (const TCase& c : {TCase{V::E0Max, true, V::E0Max}, TCase{1e308, false, V::E0Max},
                         TCase{inf, false, V::E0Max}, TCase{2000, true, 2000}}) {
    SCOPED_TRACE(c.E);
    EXPECT_EQ(V::IsValidE0(c.E, 2), c.Valid);
    EXPECT_EQ(V::GetValidE0(c.E, 2), c.Replacement);
  }
  // Called again for its message: the loop ended with the valid 2000 keV, so the shared item no
  // longer holds the text of a failure. The answer has already been checked in the loop.
  V::IsValidE0(1e308, 2);
  // Searches for a part of the text only, so the test does not depend on how the limit is
  // formatted. The wording must differ from the message for too low energies, which says "It must
  // be larger than".
  EXPECT_NE(TValidate::WarningItem.Details.find("It must not be larger than"), std::string::npos)
      << TValidate::WarningItem.Details;
}

}  // namespace
