#pragma once
// A homogeneous layer of a sample, foil, window or detector: up to 40
// elements with their concentrations, the areal density, the depth
// boundaries in its stack, the thickness distribution, the porosity and the
// stopping correction factors; the stopping by Bragg's rule, the electronic
// straggling and the energy loss over a path by embedded Runge-Kutta
// integration.
//
// Energies in keV, areal densities and depths in 1e15 atoms/cm^2, stopping
// in keV per 1e15 atoms/cm^2, straggling rates in keV^2 per 1e15 atoms/cm^2,
// masses in u.

#include <memory>
#include <ostream>
#include <vector>

#include "core/Calc.h"
#include "core/IonState.h"
#include "core/TransportKinds.h"
#include "physics/nuclear/CrSecKinds.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"
#include "physics/transport/LayerComponents.h"

class TCalc;
class TListOfCrSecs;
class TListOfStops;
class TListOfStraggs;

constexpr int MaxLayerElements = 40;

// Smallest accuracy of the energy-loss integration (keV per Runge-Kutta
// step); a smaller or non-positive Calc.AccuracyRK is raised to it.
constexpr double MinAccuracyRK = 1e-9;
// Largest number of trial steps of one adaptive integration; after it the
// rest of the path is taken in one step.
constexpr int MaxStepsRK = 10000;

class TLayer {
 public:
  TLayer();
  // Copy of ALayer; with none, an empty layer.
  explicit TLayer(const TLayer* ALayer);
  virtual ~TLayer();

  TLayer(const TLayer&) = delete;
  TLayer& operator=(const TLayer&) = delete;

  void Reset();
  void SetEqual(const TLayer* ALayer);  // null is ignored

  // --- Composition
  // Appends a copy (a default element for null); false at 40 elements.
  bool AddElement(const TElement* AElement);
  // False unless 1 <= el <= NumElements.
  bool DeleteElement(int el);
  void DeleteAllElements();
  // Concentrations scaled to sum 1; equal ones when the sum is not positive.
  void NormaliseElements();
  // Canonical composition: one element per atomic number in ascending Z with
  // the isotopes summed over merged entries, non-natural hydrogen split into
  // single-isotope hydrogen elements at the end. When the split would need
  // more than 40 elements, the layer is left unchanged, an error box is
  // shown and the result is false.
  bool Normalise();
  // Amount (D * c) of element el set to Value; D and the concentrations follow.
  void SetElementAmount(int el, double Value);
  // D := the sum of the amounts, concentrations renormalised.
  void AdjustElementConcentrations();
  // Every element reloaded from the element table by its name.
  void GetAtomData(bool UseIsotopes);
  void SetToMeanIsotope();

  // --- Queries (el, iso 1-based)
  double GetElementAmount(int el) const;
  double GetElementAmountbyZ(int Z) const;
  double GetElementConcentrationByZ(int Z) const;
  double GetIsotopeAmount(int el, int iso) const;
  double GetIsotopeAmountByZAndM(int Z, double M) const;
  bool ContainsElement(int Z) const;
  bool ContainsIsotope(int Z, double M) const;
  bool ContainsUnknownElement() const;
  bool HasDDistribution() const { return LayerRoughness.RoughnessType != RoughnessNone; }
  // Every c in [0, 1.001] and their sum 1 within 0.001, summed in units of 1e-4.
  bool ConcentrationOK() const;
  double MeanM() const;
  // Largest outgoing-particle atomic number of the isotopes' data sets; -1 without any.
  int MaxOutgoingZ() const;
  // Atomic density, atoms/cm^3.
  double ARho() const;
  // Thickness in micrometres from D and the atomic density; 0 without density.
  double Thickness() const;
  void Set_Thickness(double Value);

  // Distinct atomic numbers (at most 100) and nuclides (at most 1000) of the
  // elements with c >= cmin; only the first N entries are written.
  void MakeListOfElements(int& N, TElementZList& ElementList, double cmin) const;
  void MakeListOfIsotopes(int& N, TZandMList& IsotopeList, double cmin) const;

  // --- Initialisation before a calculation
  void InitCrSec(const TListOfCrSecs& ListOfCrSecs);
  // Stops at the first element that fails.
  bool InitStop(const TZandMList& ProjList, int NumProj, TListOfStops& StopList, const TCalc& Calc);
  void InitStragg(const TZandMList& ProjList, int NumProj, TListOfStraggs& StraggList);
  bool Init(const TListOfCrSecs& ListOfCrSecs, TListOfStops& StopList, TListOfStraggs& StraggList,
            const TCalc& Calc);
  // Init in two parts: the elements' data from the shared lists (false at
  // the first element that fails, the layer's summed stopping then gone),
  // and the summed stopping over their grid, which reads only the data
  // bound to this layer's elements. The paths of Earlier's summed stopping
  // (an earlier copy of this layer) serve where its sums are the same;
  // Earlier's summed stopping is gone after the call.
  bool InitData(const TListOfCrSecs& ListOfCrSecs, TListOfStops& StopList,
                TListOfStraggs& StraggList, const TCalc& Calc);
  void BindGrid(const TCalc& RunCalc, TLayer* Earlier = nullptr);
  void AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs);
  void AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs);

  // Report lines of the layer; a failed write throws std::ios_base::failure.
  void WriteFile(std::ostream& F) const;

  // --- Physics
  // Bragg sum over the elements times the stopping factor of Z1.
  double Stopping(int Z1, double M1, double E0, const TCalc& Calc) const;
  // Electronic straggling rate: concentration-weighted sum over the elements.
  double ElStraggling(int Z1, double M1, double E0,
                      TElectronicStragglingModel StragglingModel) const;
  // Variance added over a path step dx between energies E1 and E2 with the
  // stoppings S1 and S2 at its ends.
  double StragglingVariance(int Z1, double M1, double E1, double E2, double S1, double S2,
                            double dx, TStragglingType ST, const TCalc& Calc) const;
  // Third central moment of the electronic straggling over dx (negative);
  // with Calc, the layer's straggling table serves where it may.
  double ElStraggling3Moment(int Z1, double M1, double E,
                             TElectronicStragglingModel StragglingModel, double dx) const;
  double ElStraggling3Moment(int Z1, double M1, double E,
                             TElectronicStragglingModel StragglingModel, double dx,
                             const TCalc& Calc) const;
  double Straggling3Moment(int Z1, double M1, double E1, double E2, double S1, double S2, double dx,
                           TStragglingType ST, const TCalc& Calc) const;
  // Change of energy (<= 0) over the path length dx; -E0 when a charged
  // particle falls below Calc.EMin. Adds the squared error estimates of the
  // integration steps to ErrTotal2.
  double EnergyLoss(int Z1, double M1, double E0, double dx, TIonMovement IM, const TCalc& Calc,
                    double& ErrTotal2) const;
  // Adaptive integration of dE/dx = -S(E) over dx with first trial step h0.
  double EnergyLossRK_Auto(int Z1, double M1, double E, double dx, double h0, const TCalc& Calc,
                           double& ErrTotal2) const;
  // One Cash-Karp step over dx: the fifth-order change, Err the difference
  // to the embedded fourth-order change.
  double EnergyLossRK_Single(int Z1, double M1, double E, double dx, const TCalc& Calc,
                             double& Err) const;

  // --- Passage of a particle state (LayerTransport.cpp)
  // Moves Ion by the depth dy along cosAngle inside this layer: mean energy,
  // straggling parts, multiple scattering and error sums. A path parallel to
  // the surface (|cosAngle| < 1e-6) loses the particle (energy 0).
  void MoveIon(TIonState& Ion, double dy, double cosAngle, TIonMovement IM, const TCalc& Calc,
               bool EnergyLossOnly) const;
  // Moves Ion from its depth to the front boundary x0 (cosAngle > 0) or the
  // back boundary x1 (cosAngle < 0); energy 0 when it cannot get there.
  void EnergyAtSurface(TIonState& Ion, double cosAngle, const TCalc& Calc,
                       bool EnergyLossOnly) const;
  // Distribution of the energy that Ion deposits in this layer on its way
  // out along cosAngle; EDiff is the part of its mean that the porosity and
  // multiple-scattering parts contribute. Ion is not changed.
  void EnergyDeposition(const TIonState& Ion, TStraggling& EDeposition, double& EDiff,
                        double cosAngle, const TCalc& Calc, bool EnergyLossOnly) const;
  // Areal density and weight of sub-layer i of Num of the thickness
  // distribution; both 0 for i outside 1..Num.
  void DDistribution(int i, int Num, double& Thickness, double& Portion) const;

  // --- Straggling propagation and multiple scattering (LayerStraggling.cpp)
  // Whether part ST is propagated: straggling on, and for the porosity part
  // a porous layer.
  bool DoCalculateStraggling(TStragglingType ST, const TCalc& Calc) const;
  // Carries part ST of Ion as a symmetric Gaussian from the mean energy E1
  // to E2 with step control; only its widths and StraggErr2 change.
  void PropagateStraggling_Gaussian(TIonState& Ion, double E1, double E2, TIonMovement IM,
                                    TStragglingType ST, const TCalc& Calc) const;
  // One step: the variance at E2 for the variance V1 at E1; Err compares two
  // half steps with one full step (negative when the stopping rises).
  double PropagateStraggling_Gaussian_Single(int Z1, double M1, double E1, double V1, double E2,
                                             TStragglingType ST, const TCalc& Calc,
                                             double& Err) const;
  // Carries part ST of Ion as an asymmetric Gaussian from E1 to E2.
  void PropagateStraggling_asymGaussian(TIonState& Ion, double E1, double E2, TIonMovement IM,
                                        TStragglingType ST, const TCalc& Calc) const;
  // One step: the widths at E2 of the distribution G, which is transported
  // by its maximum and its two width points; Err of the Gaussian step.
  double PropagateStraggling_asymGaussian_Single(int Z1, double M1, const TaGauss& G, double E2,
                                                 TStragglingType ST, double& slow, double& sup,
                                                 double& Err, const TCalc& Calc) const;
  // Advances the multiple scattering of Ion over the path length dyc and
  // sets the energy spread it causes (EPara, EPerp); E0 is the energy at the
  // start of the path piece.
  void MSStraggling(double E0, double dyc, double cosAngle, TIonState& Ion,
                    const TCalc& Calc) const;
  // Advances AngleMS, Mu_eff and Tau_eff of Ion over the path length d.
  void MultipleScattering(TIonState& Ion, double d, TMSModel MSModel) const;

  double D = 0;   // areal density
  double x0 = 0;  // depth of the front boundary in the stack
  double x1 = 0;  // depth of the back boundary
  int NumElements = 0;
  TArray1<std::unique_ptr<TElement>, MaxLayerElements> Element;
  TStopFactor StopFactor;
  double s2 = 0;  // variance of D for the thickness distribution
  TLayerRoughness LayerRoughness;
  TLayerPorosity Porosity;

 private:
  // Tables of one particle in every element on one energy grid, bound by
  // Init: one interval of the grid serves the whole Bragg sum. Dropped when
  // the elements change; a copy of the layer takes those of the original.
  struct TGridStopping {
    int Z1 = 0;
    double M1 = 0;
    double EFirst = 0, ELast = 0;        // the grid's range
    std::vector<const TElement*> Owner;  // Element[1..n] at binding
    std::vector<const TStopData*> Table;
    std::vector<std::uint64_t> TableSerial;  // the tables' serials at binding
    // The Bragg sum (without the stopping factor) at the grid points, with
    // the concentrations C of the binding, its slope over each interval and
    // the path from the first point to each point; the sum runs linearly
    // over an interval, so the path over a piece of it is a logarithm and
    // the energy after a path follows without integration steps. S and
    // Path are empty where a sum is not positive.
    std::vector<double> C;
    std::vector<double> E, S, Slope, Path;
    // Per grid point the quotients of the path over its interval, so that
    // the energy after a path takes no division: 1/S, Slope/S, and 1/Slope
    // and S/Slope (0 for a slope 0). Empty with S.
    struct TPathQuotients {
      double InvS = 0, SlopeOverS = 0, InvSlope = 0, SOverSlope = 0;
    };
    std::vector<TPathQuotients> Quotients;
    // The straggling rate of the layer (concentration-weighted sum) at the
    // grid points for StragglingModel (Chu or Yang; empty for others),
    // interpolated linearly in between.
    TElectronicStragglingModel StragglingModel = TElectronicStragglingModel::None;
    std::vector<double> Omega2;
  };
  std::vector<TGridStopping> FGridStopping;
  // Previous: the bindings before an Init, whose paths serve again where
  // grid and sums are the same.
  void BindGridStopping(
      std::vector<TGridStopping>* Previous = nullptr,
      TElectronicStragglingModel StragglingModel = TElectronicStragglingModel::None);
  void BindSummedStopping(TGridStopping& g, std::size_t n, std::vector<TGridStopping>* Previous,
                          TElectronicStragglingModel StragglingModel) const;
  // The binding in Previous of (Z1, M1) to the same tables (the same
  // objects, by address and serial) with the present concentrations for
  // StragglingModel: every value of it is the one a new binding computes.
  // Null when there is none.
  TGridStopping* SameBinding(std::vector<TGridStopping>* Previous, int Z1, double M1,
                             TElectronicStragglingModel StragglingModel) const;
  const TGridStopping* GridStopping(int Z1, double M1) const;
  // The summed table of (Z1, M1) for the layer's present elements and
  // concentrations; null where there is none or the run asks for the
  // earlier numerics.
  const TGridStopping* SummedStopping(int Z1, double M1, const TCalc& RunCalc) const;
  // ElStraggling from the summed table where it serves the model and the
  // run asks for the present numerics.
  double LayerStraggling(int Z1, double M1, double E0, TElectronicStragglingModel StragglingModel,
                         const TCalc& Calc) const;
  // Energy after the path dx from E with the stopping factor Factor; false
  // where E or the end energy lies outside the grid. Interval, where given:
  // the grid interval to try first for E (any value), then E's interval.
  static bool EnergyAfterPath(const TGridStopping& g, double Factor, double E, double dx,
                              double& E2, std::size_t* Interval = nullptr);

 public:
  // Energy after the path dx from E: exactly for the tabulated stopping
  // where the layer has its summed table and the run the present numerics,
  // else by one Cash-Karp step.
  double EnergyAfterPath(int Z1, double M1, double E, double dx, const TCalc& Calc) const;
  // The same, false where the layer has no summed table for the run or E or
  // the end energy lie outside its grid: then E2 is not set.
  // Interval as for the grid's EnergyAfterPath: energies close to one
  // another mostly share it.
  bool EnergyAfterPathOnGrid(int Z1, double M1, double E, double dx, const TCalc& RunCalc,
                             double& E2, std::size_t* Interval = nullptr) const {
    const TGridStopping* g = SummedStopping(Z1, M1, RunCalc);
    return g != nullptr && EnergyAfterPath(*g, StopFactor.GetFactor(Z1), E, dx, E2, Interval);
  }
  bool HasSummedStopping(int Z1, double M1, const TCalc& RunCalc) const {
    return SummedStopping(Z1, M1, RunCalc) != nullptr;
  }
};

inline const TLayer::TGridStopping* TLayer::GridStopping(int Z1, double M1) const {
  for (const TGridStopping& g : FGridStopping) {
    if (g.Z1 != Z1 || g.M1 != M1 || g.Owner.size() != static_cast<std::size_t>(NumElements))
      continue;
    for (int i = 1; i <= NumElements; ++i)
      if (Element[i].get() != g.Owner[static_cast<std::size_t>(i - 1)]) return nullptr;
    return &g;
  }
  return nullptr;
}

inline const TLayer::TGridStopping* TLayer::SummedStopping(int Z1, double M1,
                                                           const TCalc& RunCalc) const {
  if (RunCalc.EarlierNumerics) return nullptr;
  if (!IsTabulated(RunCalc.ElectronicStoppingModel)) return nullptr;
  for (const TGridStopping& g : FGridStopping) {
    if (g.Z1 != Z1 || g.M1 != M1) continue;
    if (g.S.empty() || g.Owner.size() != static_cast<std::size_t>(NumElements)) return nullptr;
    for (int i = 1; i <= NumElements; ++i) {
      const TElement* e = Element[i].get();
      const auto k = static_cast<std::size_t>(i - 1);
      if (e != g.Owner[k] || e->c != g.C[k]) return nullptr;
    }
    return &g;
  }
  return nullptr;
}
