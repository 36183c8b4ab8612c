// Random valid setups through the engine: each setup is drawn from its own
// seed over what a physicist can enter (projectile, energy, RBS or recoil
// geometry up to grazing exit, one to six layers of elements and compounds,
// the calculation's models and options), run on an engine of its own model
// on a worker with a time limit, and reported with its time, its total
// counts and its lowest channel. A summary names the classes of setups
// (their features) that are slow, do not end, fail or give negative counts.
//
//   bench_random_setups [--count N] [--first K] [--seed S] [--jobs J] [--slow SECONDS]
//                       [--limit SECONDS] [--grace SECONDS] [--describe] [--quiet]
//                       [--log FOLDER] [--stopping MODEL] [--straggling MODEL]
//
// Setup i is the same for every count, first and jobs: "--first 17 --count
// 1 --describe" repeats setup 17 and prints what it is. Every setup runs in
// a process of its own (forked after the start-up), so that one that never
// ends is stopped without touching the others: at the limit its abort flag
// is set, and a run that does not end within the grace after that is
// reported as never ending and its process stopped.

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Calc.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/ScreeningRoughnessModes.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/transport/Target.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/Spectrum.h"
#include "simulation/Startup.h"
#include "simulation/ValidateSetup.h"

namespace {

// Angles are drawn, stored and printed in degrees; the validation and the model get them
// multiplied by this, in radians.
constexpr double kDeg = 3.141592653589793 / 180;

// Uniform numbers of one setup's own generator.
class TDraw {
 public:
  explicit TDraw(std::uint64_t Seed) : FGen(Seed) {}
  // The upper 53 bits of a draw, scaled by 2^-53, give a number from 0 to just below 1. The
  // standard fixes the sequence of mt19937_64 but not the results of its distributions, so the
  // conversion is done here and a seed gives the same numbers with any library.
  double Uniform(double Lo, double Hi) {
    return Lo + (Hi - Lo) * static_cast<double>(FGen() >> 11) * 0x1.0p-53;
  }
  // Equal chance for equal ratios: between 1 and 1e5 every decade gets a fifth of the draws. Lo
  // must be above zero because of the logarithm.
  double LogUniform(double Lo, double Hi) { return std::exp(Uniform(std::log(Lo), std::log(Hi))); }
  // Both ends are included: Int(0, 3) takes the remainder by 4. Hi must not be below Lo, or the
  // divisor becomes zero or wraps round.
  int Int(int Lo, int Hi) {  // Lo .. Hi
    return Lo + static_cast<int>(FGen() % static_cast<std::uint64_t>(Hi - Lo + 1));
  }
  bool Chance(double P) { return Uniform(0, 1) < P; }

 private:
  std::mt19937_64 FGen;
};

struct TProjectileKind {
  const char* Name;
  int Z;
  double M;  // u
};
constexpr TProjectileKind kProjectiles[] = {{"H", 1, 1.00782503},
                                            {"He", 2, 4.00260325},
                                            {"Li", 3, 7.01600344},
                                            {"C", 6, 12.0},
                                            {"O", 8, 15.99491462}};

// Atomic numbers a layer is composed from. DrawLayer needs at least as many different entries as a
// layer can have elements, as it draws until it finds an unused one.
constexpr int kElements[] = {1,  3,  5,  6,  7,  8,  9,  11, 13, 14, 22, 26,
                             28, 29, 31, 33, 47, 50, 72, 73, 74, 78, 79, 82};

// One layer as drawn. The fractions in Elements add up to 1 once DrawLayer has returned; the pore
// values count only if Porous is set.
struct TDrawnLayer {
  double D = 0;                                  // 1e15 atoms/cm^2
  std::vector<std::pair<int, double>> Elements;  // Z, atomic fraction
  bool Porous = false;
  double PoreFraction = 0, PoreDiameter = 0;
  int PoreShape = 0;
  double ThicknessSpread = 0;  // relative standard deviation of D, 0: none
};

// Everything a setup sets besides the program's defaults.
struct TDrawnSetup {
  // The number of the setup counted from zero over all runs, not its position in the list: with
  // --first 17 the first one drawn has Index 17.
  int Index = 0;
  TProjectileKind Projectile{};
  double E0 = 0;                          // keV
  double Alpha = 0, Beta = 0, Theta = 0;  // degrees
  bool Recoils = false;                   // recoil detection behind a foil
  double FoilD = 0;                       // 1e15 atoms/cm^2 of Mylar
  std::vector<TDrawnLayer> Layers;
  double EnergyPerChannel = 1, Resolution = 15, NdO = 1e12;
  bool Isotopes = true;
  bool Straggling = true;
  // These model numbers are cast to the enumerations of the calculation in MakeModel, so their
  // meaning follows the order of the enumerators there.
  int StragglingModel = 2, StragglingShape = 1, ScreeningModel = 1;
  int StoppingModel = 1, NuclearStopping = 1;
  bool MultipleScattering = false, GeometricalStraggling = false, DualScattering = false;
  int MSModel = 1;
  double Distance = 100, ApertureWidth = 3, BeamWidth = 1;  // mm
  double SubstrateTiltFWHM = 0;                             // degrees, 0: smooth substrate
  int SubstrateRoughnessKind = 1, SubstrateDim = 1, NumAlpha = 20, NumD = 10;
  int DSRoughness = 1;
  bool Pileup = false, LiveTime = false;
  int PUModel = 1;
  double TReal = 0, TLive = 0, RiseTime = 0;
  bool PUROn = false;
  int Accuracy = 0;
  // Zero stands for the automatic step width; a positive value switches it off for that direction
  // in MakeModel.
  double StepIn = 0, StepOut = 0;  // keV, 0: automatic
  double EMin = 10;                // keV

  // The classes a setup belongs to, for the summary.
  std::vector<std::string> Features() const {
    // Report uses these texts as keys of its table, so a setup is counted in one row per feature.
    // Texts that differ in a single character make separate classes.
    std::vector<std::string> f;
    f.push_back(std::string("projectile ") + Projectile.Name);
    // The bounds belong to the higher class: 1000 keV counts as 1-4 MeV and 4000 keV as above 4
    // MeV.
    f.push_back(E0 < 1000 ? "E0 < 1 MeV" : E0 < 4000 ? "E0 1-4 MeV" : "E0 > 4 MeV");
    f.push_back(Recoils ? "recoils" : "backscattering");
    // The two exit classes overlap: a beta of 92 is in both, 85 only in the first.
    if (Beta >= 80 && Beta <= 95) f.push_back("exit 80-95");
    if (Beta > 90) f.push_back("exit beyond 90");
    // Only the grazing branch of DrawSetup can give this class; the ordinary backscattering branch
    // draws theta from 100 degrees upwards.
    if (Theta < 90 && !Recoils) f.push_back("forward scattering");
    f.push_back(std::to_string(Layers.size()) + " layers");
    double total = 0, thickest = 0;
    bool compound = false, porous = false, spread = false;
    for (const TDrawnLayer& l : Layers) {
      total += l.D;
      thickest = std::max(thickest, l.D);
      compound = compound || l.Elements.size() > 1;
      porous = porous || l.Porous;
      spread = spread || l.ThicknessSpread > 0;
    }
    // Both thickness classes go by the thickest layer, so the second one means that no layer
    // reaches 30. Setups in between get neither.
    if (thickest >= 1e4) f.push_back("layer >= 1e4");
    if (thickest < 30) f.push_back("all layers < 30");
    if (compound) f.push_back("compounds");
    if (porous) f.push_back("porous");
    if (spread) f.push_back("thickness distribution");
    if (!Straggling) f.push_back("straggling off");
    f.push_back("straggling model " + std::to_string(StragglingModel));
    if (StragglingShape == 0) f.push_back("Gaussian shape");
    f.push_back("stopping model " + std::to_string(StoppingModel));
    if (MultipleScattering) f.push_back("multiple scattering");
    if (GeometricalStraggling) f.push_back("geometrical straggling");
    if (DualScattering) f.push_back("dual scattering");
    if (SubstrateTiltFWHM > 0) f.push_back("substrate roughness");
    if (Pileup) f.push_back("pile-up");
    if (LiveTime) f.push_back("live time");
    if (Accuracy == 1) f.push_back("low accuracy");
    if (StepIn > 0) f.push_back("fixed step in");
    if (StepOut > 0) f.push_back("fixed step out");
    // These come on top of the plain fixed-step classes: a step of 0.05 keV is counted in both, so
    // the cost of very fine steps can be told from that of fixed steps as such.
    if (StepIn > 0 && StepIn < 0.1) f.push_back("fixed step in < 0.1");
    if (StepOut > 0 && StepOut < 0.1) f.push_back("fixed step out < 0.1");
    if (EMin >= 100) f.push_back("E_min >= 100");
    if (EMin < 3) f.push_back("E_min < 3");
    if (EnergyPerChannel < 1) f.push_back("keV/channel < 1");
    if (!Isotopes) f.push_back("mean masses");
    return f;
  }

  // Prints values also where they have no effect, such as the substrate settings at a tilt of 0,
  // so that the text shows the whole drawn state.
  std::string Describe() const {
    std::ostringstream s;
    s << "setup " << Index << ": " << Projectile.Name << " (Z " << Projectile.Z << ", M "
      << Projectile.M << ") at " << E0 << " keV; alpha " << Alpha << ", beta " << Beta << ", theta "
      << Theta << (Recoils ? "; recoils behind " : "; backscattering");
    if (Recoils) s << FoilD << "e15 of Mylar";
    s << "\n";
    for (std::size_t i = 0; i < Layers.size(); ++i) {
      const TDrawnLayer& l = Layers[i];
      s << "  layer " << i + 1 << ": " << l.D << "e15 at/cm2 of";
      for (const auto& [Z, c] : l.Elements) s << " Z" << Z << ":" << c;
      if (l.Porous)
        s << "; pores " << l.PoreFraction << " of the volume, diameter " << l.PoreDiameter
          << ", shape " << l.PoreShape;
      if (l.ThicknessSpread > 0) s << "; gamma thickness distribution of " << l.ThicknessSpread;
      s << "\n";
    }
    s << "  " << EnergyPerChannel << " keV/channel, resolution " << Resolution << " keV, NdO "
      << NdO << ", isotopes " << Isotopes << "\n";
    s << "  straggling " << Straggling << " model " << StragglingModel << " shape "
      << StragglingShape << ", screening " << ScreeningModel << ", stopping " << StoppingModel
      << "/" << NuclearStopping << "\n";
    s << "  multiple scattering " << MultipleScattering << " (model " << MSModel
      << "), geometrical straggling " << GeometricalStraggling << " (distance " << Distance
      << " mm, aperture " << ApertureWidth << " mm, beam " << BeamWidth << " mm), dual scattering "
      << DualScattering << " (roughness " << DSRoughness << ")\n";
    s << "  substrate tilt FWHM " << SubstrateTiltFWHM << " deg (kind " << SubstrateRoughnessKind
      << ", dim " << SubstrateDim << ", " << NumAlpha << " angles), " << NumD
      << " thicknesses per distribution\n";
    s << "  pile-up " << Pileup << " (model " << PUModel << ", real " << TReal << " s, live "
      << TLive << " s, rise " << RiseTime << " s, rejector " << PUROn << "), live time " << LiveTime
      << "\n";
    s << "  accuracy " << Accuracy << ", step in " << StepIn << ", step out " << StepOut
      << " keV (0 automatic), E_min " << EMin << " keV\n";
    return s.str();
  }
};

// Draws one layer. Every call on r moves the generator on, so an added, removed or reordered draw
// changes all that follows in the setup, and old seeds no longer repeat old setups.
TDrawnLayer DrawLayer(TDraw& r, bool Substrate) {
  TDrawnLayer l;
  // The substrate is thick more often: 0.6 of them come from 1e4 to 1e5 directly, and a fifth of
  // the other 0.4 land there too, 0.68 in all. For other layers the chance is not even drawn, as
  // && stops at Substrate.
  l.D = Substrate && r.Chance(0.6) ? r.LogUniform(1e4, 1e5) : r.LogUniform(1, 1e5);
  const int n = r.Chance(0.5) ? 1 : r.Int(2, 3);
  std::vector<int> used;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    int Z = 0;
    // Draws again until the element is new to this layer. This ends because a layer has at most 3
    // elements and the list holds 24.
    do Z = kElements[r.Int(0, std::size(kElements) - 1)];
    while (std::find(used.begin(), used.end(), Z) != used.end());
    used.push_back(Z);
    // The weight is at least 0.05, so the sum is never zero and no element vanishes: with three
    // elements the smallest possible fraction is 0.05 / 2.05, about 0.024.
    const double c = r.Uniform(0.05, 1);
    l.Elements.emplace_back(Z, c);
    sum += c;
  }
  // Turns the weights into atomic fractions: 0.2 and 0.6 become 0.25 and 0.75.
  for (auto& e : l.Elements) e.second /= sum;
  if (r.Chance(0.08)) {
    l.Porous = true;
    l.PoreFraction = r.Uniform(0.01, 0.5);
    l.PoreDiameter = r.LogUniform(1, 1000);
    l.PoreShape = r.Int(0, 2);
  }
  if (r.Chance(0.05)) l.ThicknessSpread = r.Uniform(0.02, 0.5);
  return l;
}

// Draws a whole setup from nothing but the seed and the index, which is why the count, the start
// and the number of jobs do not change it. The order of the draws is part of the result, as in
// DrawLayer.
TDrawnSetup DrawSetup(std::uint64_t Seed, int Index) {
  // A plain sum would start seed 1, index 1 and seed 2, index 0 on the same generator. The
  // multiplication, which wraps at 64 bits, moves the seeds far apart.
  TDraw r(Seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(Index));
  TDrawnSetup s;
  s.Index = Index;
  s.Projectile = kProjectiles[r.Int(0, std::size(kProjectiles) - 1)];
  s.E0 = r.LogUniform(300, 10000);
  // Hydrogen projectiles never get recoil setups, and for them the chance is not drawn.
  s.Recoils = s.Projectile.Z >= 2 && r.Chance(0.15);
  // Repeats until the checks at the end accept the angles. The choice of recoils stays fixed, but
  // each attempt picks anew between grazing and ordinary exit, so the final share of grazing
  // setups need not be 0.2.
  for (;;) {
    if (s.Recoils) {
      s.Alpha = r.Uniform(60, 80);
      s.Theta = r.Uniform(20, 45);
      // The three angles add up to 180 degrees: alpha 70 and theta 30 give beta 80. The ranges
      // allow 55 to 100, and the checks below decide about the upper end.
      s.Beta = 180 - s.Alpha - s.Theta;
    } else if (r.Chance(0.2)) {  // grazing exit
      s.Beta = r.Uniform(80, 95);
      s.Alpha = r.Uniform(0, 80);
      // Again a sum of 180: alpha 30 and beta 85 give theta 65. In three of ten cases the next
      // line replaces theta by an independent draw, which frees it from this sum.
      s.Theta = 180 - s.Alpha - s.Beta;
      if (r.Chance(0.3)) s.Theta = r.Uniform(std::abs(s.Alpha - s.Beta) + 1, 175);
    } else {
      s.Alpha = r.Chance(0.4) ? 0 : r.Uniform(0, 75);
      s.Theta = r.Uniform(100, 175);
      // In seven of ten cases beta follows from the other two and may come out negative: alpha 60
      // and theta 150 give -30, which the absolute value below turns into 30. Otherwise beta is
      // drawn between that same amount and 79.
      s.Beta = r.Chance(0.7) ? 180 - s.Alpha - s.Theta
                             : r.Uniform(std::abs(180 - s.Theta - s.Alpha), 79);
      s.Beta = std::abs(s.Beta);
    }
    // The conditions are tested from left to right, so the validators see only angles of theta
    // inside 0.5 to 179.5 degrees. A single refusal starts a new attempt.
    if (s.Theta > 0.5 && s.Theta < 179.5 &&
        TValidateSetup::IsValidGeometry(s.Alpha * kDeg, s.Beta * kDeg, s.Theta * kDeg) &&
        TValidateSetup::IsValidAlpha(s.Alpha * kDeg) &&
        TValidateSetup::IsValidBeta(s.Beta * kDeg) &&
        TValidateSetup::IsValidTheta(s.Projectile.Z, s.Theta * kDeg))
      break;
  }
  if (s.Recoils) s.FoilD = r.LogUniform(500, 1e4);
  const int layers = r.Int(1, 6);
  // The last layer drawn is the substrate; a setup with one layer consists of the substrate alone.
  for (int i = 0; i < layers; ++i) s.Layers.push_back(DrawLayer(r, i == layers - 1));
  s.EnergyPerChannel = r.LogUniform(0.3, 10);
  s.Resolution = r.Uniform(5, 40);
  s.NdO = r.LogUniform(1e10, 1e14);
  s.Isotopes = r.Chance(0.8);
  s.Straggling = r.Chance(0.9);
  // The upper ends of these Int draws have to match the enumerations MakeModel casts to; a new
  // model is not reached until its range is widened here.
  s.StragglingModel = r.Int(0, 3);
  s.StragglingShape = r.Int(0, 1);
  s.ScreeningModel = r.Int(0, 3);
  s.StoppingModel = r.Int(0, 1);
  s.NuclearStopping = r.Int(0, 1);
  s.MultipleScattering = r.Chance(0.3);
  s.MSModel = r.Int(0, 1);
  s.GeometricalStraggling = r.Chance(0.15);
  s.Distance = r.Uniform(30, 200);
  s.ApertureWidth = r.Uniform(1, 8);
  s.BeamWidth = r.Uniform(0.5, 3);
  s.DualScattering = r.Chance(0.05);
  s.DSRoughness = r.Int(0, 1);
  // Without this draw the tilt stays 0, which MakeModel takes as a smooth substrate, and the other
  // substrate values keep their defaults.
  if (r.Chance(0.06)) {
    s.SubstrateTiltFWHM = r.Uniform(1, 40);
    s.SubstrateRoughnessKind = r.Int(1, 2);
    s.SubstrateDim = r.Int(0, 2);
    s.NumAlpha = r.Int(5, 40);
  }
  s.NumD = r.Int(4, 20);
  s.Pileup = r.Chance(0.12);
  s.LiveTime = r.Chance(0.1);
  // Counting times matter only for these two corrections. The live time is half to all of the real
  // time, never longer.
  if (s.Pileup || s.LiveTime) {
    s.TReal = r.LogUniform(1, 3000);
    s.TLive = s.TReal * r.Uniform(0.5, 1);
    s.PUModel = r.Int(0, 1);
    s.RiseTime = r.LogUniform(1e-7, 5e-6);
    s.PUROn = r.Chance(0.5);
  }
  s.Accuracy = r.Chance(0.3) ? 1 : 0;
  s.StepIn = r.Chance(0.15) ? r.LogUniform(0.001, 100) : 0;
  s.StepOut = r.Chance(0.15) ? r.LogUniform(0.001, 500) : 0;
  // The upper end is half the beam energy. As E0 is at least 300 keV it is at least 150 keV, so it
  // stays above the lower end of 1.
  s.EMin = r.Chance(0.2) ? r.LogUniform(1, 0.5 * s.E0) : 10;
  return s;
}

// An engine's model of its own, from the program's defaults and a drawn setup.
struct TOwnModel {
  TElement Projectile;
  TSetup Setup;
  TCalc Calc;
  TTarget Target{ttTarget}, Foil{ttFoil}, Window{ttWindow};
  TListOfCrSecs CrSecs;

  // Hands out addresses of the members, so the object must stay where it is and live as long as an
  // engine uses it. RunSetup ensures this with a shared pointer that its worker holds too.
  TRunModel Model() {
    return {&Projectile, &Setup,  &Calc,
            &Target,     &Target, &Foil,
            &Window,     &CrSecs, TSimulationMode::Particles};
  }
};

void AddLayer(TTarget& T, const TDrawnLayer& L) {
  TLayer layer;
  for (const auto& [Z, c] : L.Elements) {
    TElement e(Z, true);
    e.c = c;
    layer.AddElement(&e);
  }
  layer.D = L.D;
  if (L.Porous) {
    layer.Porosity.HasPorosity = true;
    layer.Porosity.Set_PoreShape(L.PoreShape);
    layer.Porosity.Set_D(L.PoreDiameter);
    layer.Porosity.Set_cV(L.PoreFraction);
  }
  if (L.ThicknessSpread > 0) {
    layer.LayerRoughness.RoughnessType = RoughnessGamma;
    // The spread is relative, while s2 takes the square of the absolute deviation: 0.1 of a layer
    // of 1000 gives 100 squared, 10000.
    layer.s2 = std::pow(L.ThicknessSpread * L.D, 2);
  }
  T.AddLayer(&layer);
}

// Fills m from the program's global defaults and then overwrites what the setup draws, so that a
// setting not named here stays at the program's value. The globals are only read.
void MakeModel(const TDrawnSetup& s, TOwnModel& m) {
  m.Projectile.SetEqual(::Projectile, false);
  m.Projectile.Name = s.Projectile.Name;
  m.Projectile.Z = s.Projectile.Z;
  m.Projectile.M = s.Projectile.M;
  m.Setup.SetEqual(::Setup);
  m.Calc.SetEqual(::Calc);
  TSetup& u = m.Setup;
  u.E0 = s.E0;
  u.SetAlpha(s.Alpha * kDeg);
  u.SetBeta(s.Beta * kDeg);
  u.SetTheta(s.Theta * kDeg);
  u.Calibration.Seta(s.EnergyPerChannel);
  u.Calibration.Setb(0);
  u.SSDEnergyResolution.SetFWHM(s.Resolution);
  u.NdO = s.NdO;
  u.DetectorGeometry.Distance = s.Distance;
  u.DetectorGeometry.ApertureWidth = s.ApertureWidth;
  u.DetectorGeometry.BeamWidth = s.BeamWidth;
  u.CalculatePileup = s.Pileup;
  u.CalculateLiveTimeCorrection = s.LiveTime;
  // Without pile-up or live-time correction the times stay at the program's defaults, not at the
  // zeros of the drawn setup.
  if (s.Pileup || s.LiveTime) {
    u.TReal = s.TReal;
    u.TLive = s.TLive;
    u.PulseRiseTime = s.RiseTime;
    u.FastTime = s.RiseTime;
    u.PUROn = s.PUROn;
  }
  TCalc& c = m.Calc;
  c.Isotopes = s.Isotopes;
  c.Straggling = s.Straggling;
  c.ElectronicStragglingModel = static_cast<TElectronicStragglingModel>(s.StragglingModel);
  c.StragglingShape = static_cast<TStragglingShape>(s.StragglingShape);
  c.ScreeningModel = static_cast<TScreeningModel>(s.ScreeningModel);
  c.ElectronicStoppingModel = static_cast<TElectronicStoppingModel>(s.StoppingModel);
  c.NuclearStoppingModel = static_cast<TNuclearStoppingModel>(s.NuclearStopping);
  c.MultipleScattering = s.MultipleScattering;
  // The model numbers of multiple scattering and pile-up are mapped by name, not cast: 0 is
  // Szilagyi here and Accurate below, any other value the second choice.
  c.MSModel = s.MSModel == 0 ? TMSModel::Szilagyi : TMSModel::Amsel;
  c.GeometricalStraggling = s.GeometricalStraggling;
  c.DualScattering = s.DualScattering;
  c.DualScatteringRoughness = static_cast<TDualScatteringRoughness>(s.DSRoughness);
  c.NumAlphaVariation = s.NumAlpha;
  c.NumDVariation = s.NumD;
  c.SubstrateRoughnessDim = static_cast<TSubstrateRoughnessDim>(s.SubstrateDim);
  c.PUModel = s.PUModel == 0 ? TPileupModel::Accurate : TPileupModel::Fast;
  c.Accuracy = s.Accuracy;
  // The automatic width is switched off only for a positive step, and only then is a width set; a
  // drawn 0 thus never becomes a step width of zero.
  c.SetAutoStepWidth(IonMove_In, s.StepIn <= 0);
  if (s.StepIn > 0) c.SetStepWidth(IonMove_In, s.StepIn);
  c.SetAutoStepWidth(IonMove_Out, s.StepOut <= 0);
  if (s.StepOut > 0) c.SetStepWidth(IonMove_Out, s.StepOut);
  c.EMin = s.EMin;
  // RunSetup evaluates the total spectrum alone, so the spectra per element and isotope are
  // switched off.
  c.ElementSpectrum = false;
  c.IsotopeSpectrum = false;
  for (const TDrawnLayer& l : s.Layers) AddLayer(m.Target, l);
  if (s.SubstrateTiltFWHM > 0) {
    m.Target.SubstrateRoughness = s.SubstrateRoughnessKind == 1 ? TSubstrateRoughness::Lorentz
                                                                : TSubstrateRoughness::Gaussian;
    m.Target.RoughnessFWHM = s.SubstrateTiltFWHM * kDeg;
  }
  if (s.Recoils) {
    // Mylar is C10H8O4, 22 atoms per unit, which gives the fractions 10/22, 8/22 and 4/22; they
    // add up to 1 as those of a drawn layer do.
    AddLayer(m.Foil, {s.FoilD, {{6, 10.0 / 22}, {1, 8.0 / 22}, {8, 4.0 / 22}}});
    m.Target.AddERDRutherford(m.Projectile.Z, m.Projectile.M, m.CrSecs);
  }
  // Every setup gets the backscattering cross-sections; a recoil setup has them in addition to the
  // recoil ones added before.
  m.Target.AddRBSRutherford(m.Projectile.Z, m.Projectile.M, TCrSecKind::RBS, m.CrSecs);
}

// What one run gave.
struct TOutcome {
  // Report and main compare these words literally, and OutcomeLine sends them between bars, so a
  // new status must not contain a bar.
  std::string Status = "ok";  // ok, failed, aborted, never ends, crashed
  double Seconds = 0;         // wall time of the run
  double AbortSeconds = 0;    // wall time from the abort to the end of an aborted run
  double CpuSeconds = 0;      // processor time of the worker
  // Lowest starts at 0 and therefore stays 0 for a spectrum without negative channels, whatever
  // its smallest positive count is.
  double Counts = 0, Lowest = 0;
  int LowestChannel = 0, HighChannel = 0;
  long Records = 0;  // slab records of the last slab calculation
  std::string Message;
};

// A worker that has had less than a core for this long is stopped all the same.
constexpr double kWallPerCpu = 5;

// Measures the calling thread only, so it must be called on the worker itself. The waiting thread
// reads the worker's clock in another way.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One setup on a worker of this process; past Limit its abort flag is set,
// and a run that still has not ended Grace seconds later is left running.
TOutcome RunSetup(const TDrawnSetup& s, double Limit, double Grace) {
  // Model, engine, result and signal are shared pointers which the worker copies. A worker that
  // never ends is left behind when this function returns, and with references to local variables
  // it would go on in destroyed memory.
  auto m = std::make_shared<TOwnModel>();
  MakeModel(s, *m);
  auto engine = std::make_shared<TSimulate>(m->Model());
  auto outcome = std::make_shared<TOutcome>();
  auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  auto finished = std::make_shared<bool>(false);
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([=] {
    // The result is collected in a local object without holding the lock, so the waiting thread
    // can check the limit at any time during the run.
    TOutcome o;
    const double cpu0 = ThreadCpuSeconds();
    try {
      engine->OpenLogFile();
      engine->RunSpectrum();
      const TSpectrum& total = *engine->SimulatedSpectrum();
      o.Counts = total.Sum();
      o.HighChannel = total.HighChannel();
      for (int i = 0; i <= total.HighChannel(); ++i) {
        const double v = total.Get_Data(i);
        if (!(v >= o.Lowest)) {  // a number not a number counts as the lowest
          o.Lowest = v;
          o.LowestChannel = i;
        }
      }
      o.Records = static_cast<long>(engine->Workspace().SlabRecords.size());
      if (engine->Workspace().SimulationAborted) o.Status = "aborted";
      engine->DoneSpectrum();
    } catch (const std::exception& e) {
      o.Status = "failed";
      o.Message = e.what();
    }
    o.CpuSeconds = ThreadCpuSeconds() - cpu0;
    o.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Result and flag change under the same lock under which the waiting thread tests the flag, so
    // a set flag guarantees a complete result.
    const std::lock_guard<std::mutex> lock(done->first);
    *outcome = o;
    *finished = true;
    done->second.notify_all();
  });
  // The limit is on the worker's processor time, so that a loaded machine
  // does not make a setup slow; the wall clock stops a worker that waits.
  clockid_t clock{};
  // Gives the waiting thread a clock that counts the worker's processor time. If there is none,
  // the limit applies to the wall time.
  const bool cpuClock = pthread_getcpuclockid(worker.native_handle(), &clock) == 0;
  // The larger of processor time and a fifth of the wall time: a worker that computed 2 s in 300 s
  // counts as 60 s, so one that only waits reaches the limit as well.
  const auto used = [&] {
    timespec t{};
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!cpuClock || clock_gettime(clock, &t) != 0) return wall;
    return std::max(static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec),
                    wall / kWallPerCpu);
  };
  std::unique_lock<std::mutex> lock(done->first);
  bool aborted = false;
  auto abortedAt = start;
  // Waiting releases the lock, without which the worker could not deliver its result. It returns
  // at once when the flag is set and otherwise lets the limit be checked every 100 ms.
  while (!done->second.wait_for(lock, std::chrono::milliseconds(100), [&] { return *finished; })) {
    const double t = used();
    // The abort is requested once, so that abortedAt keeps the time of the request. The loop then
    // goes on waiting, as the engine needs time to notice the flag.
    if (!aborted && t > Limit) {
      engine->Abort = true;
      aborted = true;
      abortedAt = std::chrono::steady_clock::now();
    }
    // The grace is counted in the same measure as the limit: with 60 and 30 the worker is given up
    // at 90 s of used time, which can be up to 450 s on the clock.
    if (t > Limit + Grace) {
      // Destroying a thread object that is neither joined nor detached ends the program. The
      // worker goes on until the process exits, which is why a setup needs a process of its own.
      worker.detach();
      TOutcome o;
      o.Status = "never ends";
      o.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      o.CpuSeconds = t;
      o.AbortSeconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - abortedAt).count();
      return o;
    }
  }
  // The lock is still held here, so the result can be changed. A run that ended after the request
  // counts as aborted even if it reported something else, a failure for instance.
  if (aborted) {
    outcome->Status = "aborted";
    outcome->AbortSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - abortedAt).count();
  }
  lock.unlock();
  worker.join();
  return *outcome;
}

// Writes nine fields, each closed by a bar, and the message after them. ParseOutcome reads them by
// position, so both must change together.
std::string OutcomeLine(const TOutcome& o) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s|%.4f|%.4f|%.6g|%.6g|%d|%d|%ld|%.4f|", o.Status.c_str(),
                o.Seconds, o.CpuSeconds, o.Counts, o.Lowest, o.LowestChannel, o.HighChannel,
                o.Records, o.AbortSeconds);
  // The message is appended outside the fixed buffer, so its length is not limited by it. As the
  // last part it may contain bars; its line breaks become blanks to keep the report on one line.
  std::string line = buf + o.Message;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line + "\n";
}

// The reverse of OutcomeLine. Text with fewer than nine bars, such as the empty output of a
// process that died early, gives the status crashed with all numbers at zero.
TOutcome ParseOutcome(const std::string& Line) {
  TOutcome o;
  std::vector<std::string> f;
  std::size_t p = 0;
  for (int i = 0; i < 9; ++i) {
    const std::size_t e = Line.find('|', p);
    if (e == std::string::npos) {
      o.Status = "crashed";
      return o;
    }
    f.push_back(Line.substr(p, e - p));
    p = e + 1;
  }
  o.Status = f[0];
  o.Seconds = std::atof(f[1].c_str());
  o.CpuSeconds = std::atof(f[2].c_str());
  o.Counts = std::atof(f[3].c_str());
  o.Lowest = std::atof(f[4].c_str());
  o.LowestChannel = std::atoi(f[5].c_str());
  o.HighChannel = std::atoi(f[6].c_str());
  o.Records = std::atol(f[7].c_str());
  o.AbortSeconds = std::atof(f[8].c_str());
  o.Message = Line.substr(p);
  while (!o.Message.empty() && o.Message.back() == '\n') o.Message.pop_back();
  return o;
}

// A running process as the parent sees it. Fd is the reading end of its pipe, and Index is the
// position in the lists of setups and outcomes, not the number of the setup.
struct TChild {
  pid_t Pid = 0;
  int Fd = -1;
  int Index = 0;
  // Collects what arrives in several reads; it is parsed only after the pipe has closed.
  std::string Output;
  std::chrono::steady_clock::time_point Start;
  bool Killed = false;  // stopped from here: its worker never saw the abort
};

struct TOptions {
  int Count = 200, First = 0, Jobs = 1;
  std::uint64_t Seed = 1;
  double Limit = 60, Grace = 30;
  bool Describe = false, Quiet = false;
  std::string LogFolder;  // the calculation log of every setup goes here
  // Models that replace the drawn ones (-1: as drawn), to see what a class owes to them.
  int StoppingModel = -1, StragglingModel = -1;
  double Slow = 10;  // seconds above which a setup counts as slow
};

// Per class: setups, slow, over the limit, negative, failed.
struct TClassCount {
  int Setups = 0, Slow = 0, OverLimit = 0, Negative = 0, Failed = 0;
  double Seconds = 0;
};

std::string FeatureList(const TDrawnSetup& s) {
  std::string list;
  for (const std::string& f : s.Features()) list += (list.empty() ? "" : "; ") + f;
  return list;
}

// Setup and outcome belong together by position, so both lists must have the same length and
// order.
void Report(const TOptions& opt, const std::vector<TDrawnSetup>& setups,
            const std::vector<TOutcome>& outcomes) {
  std::map<std::string, TClassCount> classes;
  TClassCount all;
  std::vector<int> order;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    const TOutcome& o = outcomes[i];
    const bool over = o.Status == "aborted" || o.Status == "never ends";
    // A run over the limit is slow in any case, even if its processor time stayed below the
    // threshold because it mostly waited.
    const bool slow = over || o.CpuSeconds > opt.Slow;
    // The separate test is needed because a comparison of not-a-number with 0 is false.
    const bool negative = o.Lowest < 0 || std::isnan(o.Lowest);
    const bool failed = o.Status == "failed" || o.Status == "crashed";
    for (TClassCount* c : {&all}) {
      ++c->Setups, c->Slow += slow, c->OverLimit += over, c->Negative += negative;
      c->Failed += failed, c->Seconds += o.CpuSeconds;
    }
    // A setup adds its whole time to each of its classes, so the rows of the table add up to more
    // than the total.
    for (const std::string& f : setups[i].Features()) {
      TClassCount& c = classes[f];
      ++c.Setups, c.Slow += slow, c.OverLimit += over, c.Negative += negative;
      c.Failed += failed, c.Seconds += o.CpuSeconds;
    }
    order.push_back(static_cast<int>(i));
  }
  std::printf(
      "\n%d setups: %d slow (over %g s of processor time), %d over the limit of %g s, %d "
      "negative, %d "
      "failed; %.1f s in all\n",
      all.Setups, all.Slow, opt.Slow, all.OverLimit, opt.Limit, all.Negative, all.Failed,
      all.Seconds);
  std::printf("\n%-28s %7s %6s %6s %6s %6s %9s\n", "class", "setups", "slow", "limit", "neg",
              "failed", "mean s");
  // A class exists only once a setup has been counted in it, so the division for the mean never
  // meets a zero.
  for (const auto& [name, c] : classes)
    std::printf("%-28s %7d %6d %6d %6d %6d %9.3f\n", name.c_str(), c.Setups, c.Slow, c.OverLimit,
                c.Negative, c.Failed, c.Seconds / c.Setups);
  // Sorts positions and leaves the two lists alone, which would otherwise no longer match.
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return outcomes[a].CpuSeconds > outcomes[b].CpuSeconds; });
  std::printf("\nslowest setups:\n");
  for (std::size_t k = 0; k < std::min<std::size_t>(order.size(), 15); ++k) {
    const int i = order[k];
    std::printf("  %6d %10.3f s %-10s %s\n", setups[i].Index, outcomes[i].CpuSeconds,
                outcomes[i].Status.c_str(), FeatureList(setups[i]).c_str());
  }
  // Stays -1 if no run went over the limit, and the line is then left out.
  int latest = -1;
  for (std::size_t i = 0; i < setups.size(); ++i)
    if ((outcomes[i].Status == "aborted" || outcomes[i].Status == "never ends") &&
        (latest < 0 || outcomes[i].AbortSeconds > outcomes[latest].AbortSeconds))
      latest = static_cast<int>(i);
  if (latest >= 0)
    std::printf("\nlongest time from the abort to the end: %.3f s (setup %d, %s)\n",
                outcomes[latest].AbortSeconds, setups[latest].Index,
                outcomes[latest].Status.c_str());
  std::printf("\nnegative setups:\n");
  for (std::size_t i = 0; i < setups.size(); ++i)
    if (outcomes[i].Lowest < 0 || std::isnan(outcomes[i].Lowest))
      std::printf("  %6d lowest %g in channel %d of %g counts\n", setups[i].Index,
                  outcomes[i].Lowest, outcomes[i].LowestChannel, outcomes[i].Counts);
}

bool ParseOptions(int argc, char** argv, TOptions& opt) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option. At
    // the end of the line it gives "0": a final --count asks for no setups, while a final --jobs
    // is raised to 1.
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : "0"; };
    if (a == "--count")
      opt.Count = std::atoi(value());
    else if (a == "--first")
      opt.First = std::atoi(value());
    else if (a == "--seed")
      opt.Seed = std::strtoull(value(), nullptr, 10);
    else if (a == "--jobs")
      opt.Jobs = std::max(1, std::atoi(value()));
    else if (a == "--limit")
      opt.Limit = std::atof(value());
    else if (a == "--grace")
      opt.Grace = std::atof(value());
    else if (a == "--slow")
      opt.Slow = std::atof(value());
    else if (a == "--describe")
      opt.Describe = true;
    else if (a == "--quiet")
      opt.Quiet = true;
    else if (a == "--log")
      opt.LogFolder = value();
    else if (a == "--stopping")
      opt.StoppingModel = std::atoi(value());
    else if (a == "--straggling")
      opt.StragglingModel = std::atoi(value());
    else {
      std::fprintf(stderr, "bench_random_setups: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

// Returns 2 for a wrong argument and 1 if no pipe can be made; setups that fail show in the
// report, not in the exit code.
int main(int argc, char** argv) {
  TOptions opt;
  if (!ParseOptions(argc, argv, opt)) return 2;
  zorvik::platform::SetProgramArguments(argc, argv);
  // Runs once before the first fork, so each process starts with a copy of the finished state and
  // does not repeat the start-up.
  SimulationStartup();
  MessageDlgX->ShowMessage = false;
  if (!opt.LogFolder.empty()) {
    // The folder is given without its closing slash, which is added here.
    Path->LogFilePath = opt.LogFolder + "/";
    // Has to be set before the setups run, because MakeModel starts every calculation from this
    // global object.
    Calc->LogFile = true;
  }
  std::vector<TDrawnSetup> setups;
  for (int i = 0; i < opt.Count; ++i) {
    TDrawnSetup s = DrawSetup(opt.Seed, opt.First + i);
    // Replaced only after drawing, so everything else in the setup stays the same and runs with
    // different models can be compared setup by setup.
    if (opt.StoppingModel >= 0) s.StoppingModel = opt.StoppingModel;
    if (opt.StragglingModel >= 0) s.StragglingModel = opt.StragglingModel;
    setups.push_back(std::move(s));
  }
  // Sized in advance and filled by position, because the processes finish in any order.
  std::vector<TOutcome> outcomes(setups.size());
  std::vector<TChild> running;
  std::size_t next = 0;
  std::fflush(stdout);
  // Each round fills the free places with new processes, waits for output, and then collects the
  // processes whose pipe has closed.
  while (next < setups.size() || !running.empty()) {
    while (next < setups.size() && static_cast<int>(running.size()) < opt.Jobs) {
      int fds[2];
      if (pipe(fds) != 0) return 1;
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        // The new process has inherited the reading ends of its siblings' pipes, which belong to
        // the parent alone.
        for (const TChild& c : running) close(c.Fd);
        const std::string line = OutcomeLine(RunSetup(setups[next], opt.Limit, opt.Grace));
        if (write(fds[1], line.data(), line.size()) < 0) _exit(1);
        // Leaves without destructors, exit handlers or flushing of inherited output, all of which
        // are the parent's business. It also ends a worker that was left running.
        _exit(0);
      }
      // As long as the parent kept this end open, reading would never report the end of the pipe.
      // Closing it before the next fork also keeps later processes from inheriting it.
      close(fds[1]);
      running.push_back(
          {pid, fds[0], static_cast<int>(next), {}, std::chrono::steady_clock::now(), false});
      ++next;
    }
    std::vector<pollfd> polls;
    for (const TChild& c : running) polls.push_back({c.Fd, POLLIN, 0});
    // The wait ends after a second even without output, so that the age of silent processes is
    // checked.
    poll(polls.data(), polls.size(), 1000);
    std::vector<TChild> still;
    for (std::size_t k = 0; k < running.size(); ++k) {
      TChild& c = running[k];
      char buf[4096];
      bool closed = false;
      // The entries of polls are in the order of running, which does not change before the loop is
      // over. Any event leads to a read, also a mere hang-up, where the read returns 0 and marks
      // the end.
      if (polls[k].revents != 0) {
        const ssize_t n = read(c.Fd, buf, sizeof buf);
        if (n > 0)
          c.Output.append(buf, static_cast<std::size_t>(n));
        else
          closed = true;
      }
      const double age =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - c.Start).count();
      // A second guard for a process whose own time check does not work. With 60 and 30 s that
      // check gives up after 450 s of wall time at the latest, and this one steps in after 6 * 90
      // = 540 s.
      if (!closed && !c.Killed && age > (kWallPerCpu + 1) * (opt.Limit + opt.Grace)) {
        // Killing closes the writing end, so a later read finds the end of the pipe and the
        // process is collected on the usual path. The flag prevents a second signal.
        kill(c.Pid, SIGKILL);
        c.Killed = true;
      }
      if (!closed) {
        still.push_back(std::move(c));
        continue;
      }
      int status = 0;
      // The process has closed its pipe and is ending, so this wait is short; it also removes the
      // process from the system's table.
      waitpid(c.Pid, &status, 0);
      close(c.Fd);
      TOutcome o = ParseOutcome(c.Output);
      // A process ended by a signal may have left no usable line. Killed tells a run stopped from
      // here from a crash, and the time is the age seen by the parent, as the process could not
      // report its own.
      if (!WIFEXITED(status) && o.Status != "never ends") {
        o.Status = c.Killed ? "never ends" : "crashed";
        o.Seconds = age;
      }
      outcomes[static_cast<std::size_t>(c.Index)] = o;
      const TDrawnSetup& s = setups[static_cast<std::size_t>(c.Index)];
      // With --quiet only setups with a status other than ok, negative counts or a long processor
      // time are printed.
      if (!opt.Quiet || o.Status != "ok" || o.Lowest < 0 || o.CpuSeconds > opt.Slow) {
        std::printf(
            "%6d %-10s %9.3f s cpu %9.3f counts %-12.6g lowest %-12.6g ch %5d/%5d records %7ld "
            "%s\n",
            s.Index, o.Status.c_str(), o.Seconds, o.CpuSeconds, o.Counts, o.Lowest, o.LowestChannel,
            o.HighChannel, o.Records, o.Message.c_str());
        if (o.Status == "aborted" || o.Status == "never ends")
          std::printf("       %.3f s from the abort to the end\n", o.AbortSeconds);
        std::printf("       %s\n", FeatureList(s).c_str());
        if (opt.Describe) std::printf("%s", s.Describe().c_str());
        std::fflush(stdout);
      }
    }
    running = std::move(still);
  }
  Report(opt, setups, outcomes);
  SimulationShutdown();
  return 0;
}
