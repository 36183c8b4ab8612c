/*
 * Supplies barriers, stopping powers, energy losses and kinematic factors without running a
 * simulation. Barrier lookups go through the table owned by CBData and fall back to the linear
 * fit, while stopping maxima come from two files with constant defaults. The loss estimates share
 * one path: prepare the layers from temporary lists, send a single ion through, then compare its
 * energy distribution with the starting energy. Those lists must outlive the transport and be
 * detached from the layers before they are freed, which TTemporaryStoppingLists takes care of.
 */
#include "validation/Estimates.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "core/Calc.h"
#include "core/FileUtils.h"
#include "core/IonState.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "validation/ValidateCalc.h"

// The zero row must stay first: CBFit starts from it when no projectile matches, and
// WriteCoulombBarrierTable skips it by its Z1 of 0.
const std::array<TCBFitCoefficients, 14> CBFitTable = {{
    {0, 0, 0, 0},
    {1, 1, 0.116, -0.152},
    {1, 2, 0.097, -0.296},
    {1, 3, 0.099, 0.153},
    {2, 3, 0.217, 0.151},
    {2, 4, 0.249, -0.08},
    {3, 6, 0.332, 0.301},
    {3, 7, 0.331, 0.339},
    {4, 9, 0.434, 0.455},
    {5, 10, 0.529, 0.97},
    {5, 11, 0.533, 0.88},
    {6, 12, 0.69, 1.18},
    {7, 14, 0.911, -0.269},
    {8, 16, 1.02, 0.388},
}};

namespace {

TCBData* CBData = nullptr;

int MassNumber(double M) { return static_cast<int>(std::nearbyint(M)); }

// A whole number that fits an int.
bool IsIntegral(double V) {
  // The 1e9 limit keeps the later cast to int within range; the finite test rejects NaN and
  // infinity first.
  return std::isfinite(V) && std::fabs(V) < 1e9 && V == std::nearbyint(V);
}

// Temporary stopping and straggling lists for the elements of some layers.
// When the lists are freed, the layers' references into them are cleared,
// so that no element keeps pointing into freed lists.
class TTemporaryStoppingLists {
 public:
  TTemporaryStoppingLists()
      : Stops(std::make_unique<TListOfStops>()), Straggs(std::make_unique<TListOfStraggs>()) {}
  // The destructor body runs before the members are destroyed, so the references are cleared while
  // both lists still exist. The attached layers are held as plain pointers and must outlive this
  // object.
  ~TTemporaryStoppingLists() {
    for (TLayer* layer : FLayers)
      for (int el = 1; el <= layer->NumElements; ++el) {
        TElement& e = *layer->Element[el];
        e.NumStops = 0;
        e.StopData.Items.fill(nullptr);
        e.StraggData = nullptr;
      }
  }
  TTemporaryStoppingLists(const TTemporaryStoppingLists&) = delete;
  TTemporaryStoppingLists& operator=(const TTemporaryStoppingLists&) = delete;

  void Attach(TLayer& Layer) { FLayers.push_back(&Layer); }
  void Attach(TTarget& Target) {
    for (int lay = 1; lay <= Target.NumLayers; ++lay) Attach(*Target.Layer[lay]);
  }

  std::unique_ptr<TListOfStops> Stops;
  std::unique_ptr<TListOfStraggs> Straggs;

 private:
  std::vector<TLayer*> FLayers;
};

// The one projectile of an estimate.
std::unique_ptr<TZandMList> Projectile(int Z1, double M1) {
  // Entries count from 1, which is why callers pass this list together with a count of 1.
  auto list = std::make_unique<TZandMList>();
  (*list)[1] = TZandM(Z1, M1);
  return list;
}

// Mean energy loss and variance from the particle's energy distribution.
void LossOf(const TIonState& Ion, double E, double& ELoss, double& ELossVariance) {
  TaGauss g;
  Ion.EParameters(g.E0, g.slow, g.sup);
  // The loss is taken to the mean of the distribution, not to its E0.
  ELoss = E - g.Mean();
  ELossVariance = g.Variance();
}

}  // namespace

// --- Coulomb barrier -----------------------------------------------------------

TCBData::TCBData() { ReadTable(); }

bool TCBData::ReadTable() {
  // Clearing before the open means a failed read leaves no old records, and every lookup then uses
  // the fit.
  CBTable.clear();
  const std::string fileName = Path->AtomDataPath + "CoulombBarriers.dat";
  TFreeFormatReader f;
  if (!f.Open(fileName)) {
    MessageDlgX->ShowReadFileError(
        fileName, "The file could not be opened.\r\n" +
                      ConcatWords("Please check the path in", MenuPreferencesDirectories, "."));
    return false;
  }
  f.ReadLn();
  f.ReadLn();
  std::string line;
  while (f.ReadLine(line)) {
    double z1 = 0, m1 = 0, z2 = 0, b = 0, rest = 0;
    int count = 0;
    StrToVal(line, z1, m1, z2, b, rest, count);
    // A fifth number lands in rest and raises count to 5, so the test asks for at least four
    // values, not exactly four.
    if (count < 4 || !IsIntegral(z1) || !IsIntegral(m1) || !IsIntegral(z2) || !std::isfinite(b))
      continue;
    // emplace does not overwrite an existing key, which is what lets the first record win. The
    // factor 1000 turns MeV into keV.
    CBTable.emplace(TZMZ{static_cast<int>(z1), static_cast<int>(m1), static_cast<int>(z2)},
                    b * 1000);
  }
  return true;
}

double TCBData::CoulombBarrier(const TZMZ& ZMZ) const {
  const auto it = CBTable.find(ZMZ);
  return it != CBTable.end() ? it->second : CBFit(ZMZ);
}

double TCBData::CBFit(const TZMZ& ZMZ) {
  const TCBFitCoefficients* row = &CBFitTable[0];
  for (const TCBFitCoefficients& c : CBFitTable)
    if (c.Z1 == ZMZ.Z1 && c.M1 == ZMZ.M1 && c.Z1 > 0) row = &c;
  // For helium-4 on Z2 14 this gives (0.249 * 14 - 0.08) * 1000 = 3406 keV. The zero row gives 0.
  return (row->Slope * ZMZ.Z2 + row->Intercept) * 1000;
}

double CoulombBarrier(int Z1, double M1, int Z2, double M2) {
  if (std::fabs(M2) <= 1e-20) return 0;
  // The table is keyed by mass number, so an exact mass such as 4.0026 is rounded to 4 for the
  // lookup, while the frame conversion below uses the unrounded masses. With masses 4 and 28, 3406
  // keV becomes 3406 * 32 / 28 = 3893 keV.
  const TZMZ key{Z1, MassNumber(M1), Z2};
  const double barrier = CBData ? CBData->CoulombBarrier(key) : TCBData::CBFit(key);
  return barrier * (M1 + M2) / M2;
}

// --- Stopping maxima -------------------------------------------------------------

bool TStoppingMaximum::ReadStoppingMaximum(int Z) {
  ZProjectile = Z;
  if (Z != 1 && Z != 2) return false;
  const std::string fileName = Path->StopDataPath + (Z == 1 ? "StopMax_H.dat" : "StopMax_He.dat");
  std::array<double, MaxZ2> x{}, y{};
  int numPoints = 0;
  if (!ReadASCIIFileXY(fileName, x, y, numPoints)) {
    std::fill(FStoppingMaximum.begin() + 1, FStoppingMaximum.end(), Z == 1 ? 150.0 : 250.0);
    return false;
  }
  for (int i = 0; i < numPoints; ++i) {
    const double z2 = x[static_cast<std::size_t>(i)];
    // Written as a negated range so that NaN is skipped too. The bounds keep the rounded index
    // within the array, and a later row for the same element replaces an earlier one.
    if (!(z2 >= 0.5 && z2 < MaxZ2 + 0.5)) continue;
    FStoppingMaximum[static_cast<std::size_t>(std::nearbyint(z2))] = y[static_cast<std::size_t>(i)];
  }
  return true;
}

double TStoppingMaximum::StoppingMaximum(int Z1, double M1, int Z2) const {
  if (Z1 != ZProjectile || (Z1 != 1 && Z1 != 2)) return 0;
  // Targets beyond the table take its end value, so Z2 95 uses the entry of 92. Multiplying by M1
  // turns keV/amu into keV.
  const int z2 = std::clamp(Z2, 1, MaxZ2);
  return FStoppingMaximum[static_cast<std::size_t>(z2)] * M1;
}

TStoppingMaxima::TStoppingMaxima() {
  for (int z = 1; z <= 2; ++z) {
    Maximum[static_cast<std::size_t>(z)] = std::make_unique<TStoppingMaximum>();
    Maximum[static_cast<std::size_t>(z)]->ReadStoppingMaximum(z);
  }
}

double TStoppingMaxima::StoppingMaximum(int Z1, double M1, int Z2) const {
  // Checked before indexing, because entry 0 of Maximum is never created and the array ends at 2.
  if (Z1 != 1 && Z1 != 2) return 0;
  return Maximum[static_cast<std::size_t>(Z1)]->StoppingMaximum(Z1, M1, Z2);
}

// --- Stopping and energy loss ------------------------------------------------------

double StoppingInElement(int Z1, double M1, double E, int Z2, const TCalc& Calc) {
  auto element = std::make_unique<TElement>(Z2, Calc.Isotopes);
  auto stops = std::make_unique<TListOfStops>();
  element->InitStop(*Projectile(Z1, M1), 1, *stops, Calc);
  if (E <= 0) return 0;
  const TStopData* data = nullptr;
  // InitStop may leave several data sets on the element; the first one that fits this projectile
  // is used.
  for (int i = 1; i <= element->NumStops && data == nullptr; ++i)
    if (element->StopData[i] != nullptr && element->StopData[i]->IsDataForProjectile(Z1, M1))
      data = element->StopData[i];
  if (data == nullptr) return 0;
  if (Z1 == 0 && (MassNumber(M1) == 0 || MassNumber(M1) == 1)) return 0;
  switch (Calc.ElectronicStoppingModel) {
    case TElectronicStoppingModel::AndersenZiegler: {
      // The helium formulas hold for helium-4 at the same velocity.
      double mHe = ListOfElements ? ListOfElements->IsotopeM(2, 4) : 0;
      // Without an isotope mass the energy stays unscaled. Otherwise helium-3 of mass 3.016 at
      // 3000 keV is looked up at 3000 * 4.0026 / 3.016, about 3981 keV.
      if (mHe <= 0) mHe = M1;
      double s = 0;
      try {
        if (Z1 == 1)
          s = element->Stopping_H_AZ(*data, E / M1, Calc.HighEStopping);
        else if (Z1 == 2)
          s = element->Stopping_He_AZ(*data, E * mHe / M1, M1);
        else
          s = element->Stopping_HI_AZ(*data, E, M1, Calc.HighEStopping);
        // Nuclear stopping takes the unscaled E and is added only in this branch; the tabulated
        // models return their value directly.
        if (Calc.NuclearStoppingModel == TNuclearStoppingModel::Universal)
          s += element->Stopping_Nuclear(E, Z1, M1);
      } catch (const std::exception&) {
        return 0;
      }
      return std::isfinite(s) ? s : 0;
    }
    case TElectronicStoppingModel::ZieglerBiersack:
    case TElectronicStoppingModel::KKKNS:
    case TElectronicStoppingModel::XY:
    case TElectronicStoppingModel::SRIM:
    case TElectronicStoppingModel::DPASS:
      return element->Stopping_All_XY(*data, E);
    default:
      return 0;
  }
}

double StoppingInLayer(int Z1, double M1, double E, TTarget& Target, int LayerNr,
                       const TCalc& Calc) {
  if (LayerNr < 1 || LayerNr > Target.NumLayers) return 0;
  TLayer& layer = *Target.Layer[LayerNr];
  // Declared before InitStop so that the references are cleared on every way out, after the return
  // value has been computed.
  TTemporaryStoppingLists lists;
  lists.Attach(layer);
  layer.InitStop(*Projectile(Z1, M1), 1, *lists.Stops, Calc);
  return layer.Stopping(Z1, M1, E, Calc);
}

void EnergyLossInLayer(int Z1, double M1, double E, TTarget& Target, int LayerNr, const TCalc& Calc,
                       double& ELoss, double& ELossVariance) {
  ELoss = 0;
  ELossVariance = 0;
  if (LayerNr < 1 || LayerNr > Target.NumLayers) return;
  TLayer& layer = *Target.Layer[LayerNr];
  TTemporaryStoppingLists lists;
  auto ion = std::make_unique<TIonState>(Z1, M1);
  // Boundaries have to be set before layer.x0 is used as the ion's starting depth below.
  Target.SetLayerBoundary();
  lists.Attach(layer);
  const auto projectile = Projectile(Z1, M1);
  layer.InitStop(*projectile, 1, *lists.Stops, Calc);
  layer.InitStragg(*projectile, 1, *lists.Straggs);
  ion->x = layer.x0;
  ion->EInitial = E;
  ion->ElStraggling.E0 = E;
  layer.EnergyAtSurface(*ion, -1, Calc, false);
  LossOf(*ion, E, ELoss, ELossVariance);
}

void EnergyLossInTarget(int Z1, double M1, double E, TTarget& Target, const TCalc& Calc,
                        double& ELoss, double& ELossVariance) {
  ELoss = 0;
  ELossVariance = 0;
  if (Target.NumLayers < 1) return;
  auto crSecs = std::make_unique<TListOfCrSecs>();
  // Target.Init receives the projectile through a cross-section list, so a dummy entry stands in
  // for a real one.
  crSecs->AddDummy(Z1, M1);
  TTemporaryStoppingLists lists;
  auto ion = std::make_unique<TIonState>(Z1, M1);
  // Attached before Init so that a failed Init, which returns with both results 0, also leaves no
  // references behind.
  lists.Attach(Target);
  if (!Target.Init(*crSecs, *lists.Stops, *lists.Straggs, Calc)) return;
  const bool foil = Target.TargetType() == ttFoil;
  // Start point and direction belong together: a foil is entered at the far side of its last layer
  // with direction 1, other targets at the near side of the first with -1.
  ion->x = foil ? Target.Layer[Target.NumLayers]->x1 : Target.Layer[1]->x0;
  ion->EInitial = E;
  ion->ElStraggling.E0 = E;
  Target.EnergyAtSurface(*ion, foil ? 1 : -1, Calc, false);
  LossOf(*ion, E, ELoss, ELossVariance);
}

void EnergyLossInTargetHeavy(int Z1, double M1, double E, const TTarget& Target, const TCalc& Calc,
                             double cmin, int Zmin, double& ELoss, double& ELossVariance) {
  auto heavy = std::make_unique<TTarget>(&Target);
  for (int lay = 1; lay <= heavy->NumLayers; ++lay) {
    TLayer& layer = *heavy->Layer[lay];
    // Going from the last element down keeps the numbers of those still to be checked valid after
    // a deletion.
    for (int el = layer.NumElements; el >= 1; --el)
      if (layer.Element[el]->c < cmin || layer.Element[el]->Z < Zmin) layer.DeleteElement(el);
    layer.AdjustElementConcentrations();
  }
  EnergyLossInTarget(Z1, M1, E, *heavy, Calc, ELoss, ELossVariance);
}

double EnergySpreadByMSInTarget(int Z1, double M1, double E, TTarget& Target, const TCalc& Calc) {
  // Works on a copy because the multiple-scattering switch is changed between two otherwise equal
  // runs. The result is the difference of the two widths, not the width of the variance
  // difference.
  auto calc = std::make_unique<TCalc>(Calc);
  double loss = 0, v0 = 0, v1 = 0;
  calc->MultipleScattering = false;
  EnergyLossInTarget(Z1, M1, E, Target, *calc, loss, v0);
  calc->MultipleScattering = true;
  EnergyLossInTarget(Z1, M1, E, Target, *calc, loss, v1);
  return std::fabs(FWHM(std::max(v1, 0.0)) - FWHM(std::max(v0, 0.0)));
}

// --- Kinematic factors ---------------------------------------------------------------

namespace {

// Largest scattering angle of a projectile heavier than the target atom.
double ThetaMax(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

double Kinematic(double x, double Theta, double Sign) {
  const double s = std::sin(Theta);
  // Close to the largest angle, rounding can push x * x - s * s slightly below 0, which would make
  // the root NaN.
  const double root = std::sqrt(std::max(x * x - s * s, 0.0));
  // For masses 4 on 28 at 90 degrees, x is 7, k is sqrt(48) / 8 = 0.866 and the factor 0.75.
  const double k = (std::cos(Theta) + Sign * root) / (1 + x);
  return k * k;
}

}  // namespace

double ElasticKinematicFactor(double M1, double M2, double Theta) {
  const double x = M2 / M1;
  // A heavier projectile cannot be scattered beyond asin(M2 / M1), about 19.5 degrees for 12 on 4.
  // The cut lies just inside that limit. Equal masses need none, since beyond 90 degrees the root
  // cancels the cosine and the factor becomes 0.
  if (M2 < M1 && Theta >= 0.999999 * ThetaMax(x)) return 0;
  return Kinematic(x, Theta, 1);
}

double SecondKinematicFactor(double M1, double M2, double Theta) {
  if (M2 >= M1) return 0;
  const double x = M2 / M1;
  if (Theta >= 0.999999 * ThetaMax(x)) return 0;
  // The negative root is the branch with the lower energy: for 12 on 4 at angle 0 it gives 0.25,
  // where the first solution gives 1.
  return Kinematic(x, Theta, -1);
}

double RecoilKinematicFactor(double M1, double M2, double Theta) {
  // Recoils only go forward. Without this cut, just below pi / 2, the squared cosine would give a
  // positive factor for backward angles as well.
  if (Theta > 1.570795) return 0;
  const double c = std::cos(Theta);
  return 4 * M1 * M2 * c * c / ((M1 + M2) * (M1 + M2));
}

// --- Start-up -------------------------------------------------------------------------

void EstimatesInitialization() {
  // Deleting first lets a repeated call reload the file without leaking the old table. Path and
  // MessageDlgX must be ready, since the constructor reads the file at once.
  delete CBData;
  CBData = new TCBData();
}

void EstimatesFinalization() {
  delete CBData;
  // The null pointer sends later CoulombBarrier calls to the fit and makes a second call here
  // harmless.
  CBData = nullptr;
}
