/*
 * Runs the validators of the input model group by group and collects the results in one flat list.
 * A validator leaves its result in the shared TValidate::WarningItem, and Append copies it into
 * the list before the next validator overwrites it, so a check and its Append have to stay
 * together. ProcessAll estimates the energy after the window first, because the calculation,
 * window and cross-section groups need it, and then calls the groups in turn. Target, foil and
 * window share one template that takes the validator class as parameter.
 */
#include "validation/ExpertSystem.h"

#include <memory>
#include <string>

#include "core/Calc.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "simulation/ValidateSetup.h"
#include "validation/Estimates.h"
#include "validation/ValidateCalc.h"
#include "validation/ValidateCrossSec.h"
#include "validation/ValidateTarget.h"

namespace {

// Appends the item the last check filled; a check that does not apply is
// appended as disregarded.
void Append(TWarningItems& Items, bool Disregard = false) {
  // The shared item is copied, so the list keeps this result when the next check overwrites it. A
  // second call without a check in between would list the same result twice.
  Items.push_back(TValidate::WarningItem);
  // Only the copy is downgraded; its title and text stay readable in the list, and the shared item
  // keeps the level the check gave it.
  if (Disregard) Items.back().WarningLevel = wlDisregard;
}

// The layer number a scan returned, when it names a layer of T.
const TLayer* FaultyLayer(const TTarget& T, int Lay) {
  // Layers count from 1: with three layers, 0 and 4 give nullptr and 3 gives the last one. The
  // stack keeps ownership of the layer.
  return Lay >= 1 && Lay <= T.NumLayers ? T.Layer[Lay].get() : nullptr;
}

int NumberOfDistinctElements(const TTarget& T) {
  int n = 0;
  auto list = std::make_unique<TElementZList>();
  T.MakeListOfElements(n, *list, 0);
  return n;
}

// The eleven checks of a stack, with the energy after the window as the
// fifth for the window. Absent: the object may be missing (foil, window),
// so that the element and thickness checks of an empty one do not apply.
template <class V>
void ProcessStack(TTarget& T, bool Absent, const double* EnergyAfterWindow, TWarningItems& Items) {
  T.SetLayerBoundary();
  // For the target Absent is false, so noElements stays false and an empty target keeps the real
  // level of its element checks. noLayers ignores Absent and so holds for the target too.
  const bool noElements = Absent && NumberOfDistinctElements(T) == 0;
  const bool noLayers = T.NumLayers <= 0;

  V::IsValidNumberOfLayers(T.NumLayers);
  Append(Items);
  V::IsValidNumberOfElements(NumberOfDistinctElements(T));
  Append(Items);
  V::IsValidUnknownElement(T.ContainsUnknownElement());
  Append(Items, noElements);
  V::IsValidD(T.D);
  Append(Items);
  if (EnergyAfterWindow != nullptr) {
    // Named directly instead of through V, because the template is also instantiated with the
    // target and foil validators, which then need no such check.
    TValidateWindow::IsValidEnergyAfterWindow(T.D, *EnergyAfterWindow, Calc->EMin);
    Append(Items, T.D < 0);
  }
  V::IsValidLayerNumberOfElements(T.HasValidLayerNumberOfElements());
  Append(Items, noElements);

  // The scans from here on follow one pattern: a layer number comes back, FaultyLayer turns it
  // into a layer, and the offending value is put into words, or left empty if no layer is named.
  // Both variables are reused, so each scan must refresh them.
  int lay = T.HasValidLayerThicknesses();
  const TLayer* layer = FaultyLayer(T, lay);
  V::IsValidLayerThicknesses(lay, layer != nullptr ? FloatToStrX(3, layer->D) : std::string());
  Append(Items, Absent && T.D <= 0);

  lay = T.HasValidFactors();
  layer = FaultyLayer(T, lay);
  // Two scans are nested here: the first finds the layer, the second runs on that layer's
  // StopFactor and gives the number that ElementName turns into a name.
  V::IsValidCorrectionFactors(
      lay, layer != nullptr ? ListOfElements->ElementName(layer->StopFactor.HasValidFactors())
                            : std::string());
  Append(Items, Absent && noLayers);

  V::IsValidSubstrateRoughness(ModeNumber(T.SubstrateRoughness));
  Append(Items);
  V::IsValidRoughnessFWHM(T.RoughnessFWHM);
  Append(Items, T.SubstrateRoughness == TSubstrateRoughness::None);

  lay = T.HasValidLayerRoughnesses();
  layer = FaultyLayer(T, lay);
  V::IsValidLayerRoughnesses(lay, layer != nullptr
                                      ? V::RoughnessName(layer->LayerRoughness.RoughnessType)
                                      : std::string());
  // Unlike the thickness and factor checks, this one and the next are disregarded for an empty
  // target as well, since Absent plays no part.
  Append(Items, noLayers);

  lay = T.HasValids2es();
  layer = FaultyLayer(T, lay);
  V::IsValidLayers2es(lay, layer != nullptr ? FloatToStrX(3, FWHM(layer->s2)) : std::string());
  // The roughness type is looked up only in the layer the scan named; if it named none, the result
  // stands unless the stack has no layers.
  Append(Items,
         noLayers || (layer != nullptr && layer->LayerRoughness.RoughnessType == RoughnessNone));
}

}  // namespace

// --- TValidateGeneral ----------------------------------------------------------------

TWarningLevel TValidateGeneral::GetWarningLevelMaximumCounts(double MaximumCounts) {
  // Counting statistics give a relative uncertainty of 1/sqrt(N): 1e-4 for 1e8 counts and about
  // 3e-5 for 1e9, close to the numerical accuracy of 1e-5. The limits are tested in ascending
  // order so that the higher one overrides: 5e9 becomes wlHint first and then wlWarning.
  TWarningLevel level = wlOk;
  if (MaximumCounts >= 1e8) level = wlHint;
  if (MaximumCounts >= 1e9) level = wlWarning;

  std::string sentence;
  switch (level) {
    case wlWarning:
      sentence =
          "This is so large, that the inaccuracy of simulations cannot be neglected compared to "
          "the statistical uncertainty. Numerical inaccuracies therefore may become visible as "
          "deviations from experimental data.";
      break;
    case wlHint:
      sentence =
          "This is so large, that the inaccuracy of simulations cannot be neglected compared to "
          "the statistical uncertainty. Numerical inaccuracies therefore may become visible as "
          "amall deviations from experimental data.";
      break;
    default:
      sentence =
          "This is sufficiently small, so that the accuracy of simulations is much better than "
          "the statistical uncertainty of the experimental data.";
      break;
  }
  TWarningItem& item = WarningItem;
  item.Title = ConcatWords("General:", "Numerical accuracy");
  const std::string details =
      ConcatWords("The numerical accuracy of all simulations is about 10" + SuperScript("-5") + ".",
                  "The maximum number of counts in a single channel is",
                  FloatToStrGeneral(MaximumCounts, UserDecimalSeparator()) + ".", sentence);
  item.SetLevel(level, details, level == wlOk ? "" : "This problem cannot be solved.", "");
  return level;
}

// --- Groups --------------------------------------------------------------------------

void ProcessGeneral(double MaximumCounts, TWarningItems& WarningItems) {
  TValidateGeneral::GetWarningLevelMaximumCounts(MaximumCounts);
  Append(WarningItems);
}

void ProcessSetup(const TSetup& RunSetup, const TCalc& RunCalc, bool ExpSpectrumExists,
                  double Counts, TWarningItems& WarningItems) {
  // CheckSetup receives the list and adds its items itself, so no Append follows here.
  TValidateSetup::CheckSetup(WarningItems, *Projectile, RunSetup, RunCalc, ExpSpectrumExists,
                             Counts);
}

// Every check runs whatever the settings are, and one that does not apply is only marked, so the
// group adds the same number of items in the same order each time.
void ProcessCalc(const TSetup& RunSetup, const TCalc& RunCalc, double EnergyAfterWindow,
                 TWarningItems& WarningItems) {
  using V = TValidateCalc;
  const TElement& projectile = *Projectile;
  const TListOfCrSecs& crSecs = *ListOfCrSecs;
  const TElectronicStoppingModel stopping = RunCalc.ElectronicStoppingModel;
  const bool stragglingOff = !RunCalc.Straggling;
  const bool noSubstrateRoughness = Target->SubstrateRoughness == TSubstrateRoughness::None;

  V::GetWarningLevelIsotopes(RunCalc.Isotopes);
  Append(WarningItems);
  V::GetWarningLevelStraggling(RunCalc.Straggling);
  Append(WarningItems);
  V::GetWarningLevelMultipleScattering(projectile, EnergyAfterWindow, *Window, *Target, *Foil,
                                       RunSetup, RunCalc);
  Append(WarningItems);
  V::GetWarningLevelDualScattering(projectile, EnergyAfterWindow, *Window, *Target, RunSetup,
                                   RunCalc);
  Append(WarningItems);
  V::GetWarningLevelElectronicStoppingModel(ModeNumber(stopping));
  Append(WarningItems);
  // The checks tied to one stopping model, two for DPASS and two for SRIM, run even when another
  // model is selected; only their level is then dropped.
  V::GetWarningLevelDPASSLight(projectile, EnergyAfterWindow, *Window, *Target, *Foil, RunSetup,
                               RunCalc);
  Append(WarningItems, stopping != TElectronicStoppingModel::DPASS);
  V::GetWarningLevelDPASSHeavy(crSecs);
  Append(WarningItems, stopping != TElectronicStoppingModel::DPASS);
  V::IsValidSRIM2003Path();
  Append(WarningItems, stopping != TElectronicStoppingModel::SRIM);
  V::IsSRIM2003PathWritable();
  Append(WarningItems, stopping != TElectronicStoppingModel::SRIM);
  V::IsValidNuclearStoppingModel(ModeNumber(RunCalc.NuclearStoppingModel));
  Append(WarningItems);
  V::GetWarningLevelStragglingShape(ModeNumber(RunCalc.StragglingShape));
  Append(WarningItems, stragglingOff);
  V::GetWarningLevelElectronicStragglingModel(ModeNumber(RunCalc.ElectronicStragglingModel),
                                              crSecs);
  Append(WarningItems, stragglingOff);
  V::GetWarningLevelMSModel(ModeNumber(RunCalc.MSModel));
  Append(WarningItems, stragglingOff || !RunCalc.MultipleScattering);
  V::GetWarningLevelAccuracyCrSecStragg(RunCalc.AccuracyCrSecStragg, crSecs);
  Append(WarningItems, stragglingOff);
  V::GetWarningLevelScreeningModel(ModeNumber(RunCalc.ScreeningModel), RunSetup.Theta());
  Append(WarningItems, !crSecs.RBSChoosen());
  V::IsValidAutoStepWidthIn(RunCalc.GetAutoStepWidth(IonMove_In), projectile);
  Append(WarningItems);
  V::IsValiddEin(RunCalc.GetStepWidth(IonMove_In));
  // In automatic mode the stored fixed width plays no part, so its result is disregarded; the
  // outgoing pair below works the same way.
  Append(WarningItems, RunCalc.GetAutoStepWidth(IonMove_In));
  V::IsValidAutoStepWidthOut(RunCalc.GetAutoStepWidth(IonMove_Out));
  Append(WarningItems);
  V::IsValiddEout(RunCalc.GetStepWidth(IonMove_Out));
  Append(WarningItems, RunCalc.GetAutoStepWidth(IonMove_Out));
  V::IsValidEMin(RunCalc.EMin, RunSetup.E0);
  Append(WarningItems);
  V::GetWarningLevelPUModel(ModeNumber(RunCalc.PUModel));
  Append(WarningItems);
  V::IsValidNumDVariation(RunCalc.NumDVariation);
  Append(WarningItems,
         !Window->HasDDistribution() && !Target->HasDDistribution() && !Foil->HasDDistribution());
  V::IsValidNumAlphaVariation(RunCalc.NumAlphaVariation);
  Append(WarningItems, noSubstrateRoughness);
  V::IsValidSubstrateRoughnessDim(ModeNumber(RunCalc.SubstrateRoughnessDim));
  Append(WarningItems, noSubstrateRoughness);
  V::IsValidDualScatteringRoughness(ModeNumber(RunCalc.DualScatteringRoughness));
  // Counts only if dual scattering is on and the target itself has a thickness distribution; one
  // in the window or foil does not matter here.
  Append(WarningItems, !RunCalc.DualScattering || !Target->HasDDistribution());
  V::IsValidGeometricalStragging(RunCalc.GeometricalStraggling);
  Append(WarningItems);
}

void ProcessTarget(TTarget& TargetStack, TWarningItems& WarningItems) {
  // With false, a target has to be present: its element, thickness and factor checks keep their
  // level even for an empty stack.
  ProcessStack<TValidateTarget>(TargetStack, false, nullptr, WarningItems);
}

void ProcessFoil(TTarget& FoilStack, TWarningItems& WarningItems) {
  ProcessStack<TValidateFoil>(FoilStack, true, nullptr, WarningItems);
}

void ProcessWindow(TTarget& WindowStack, double EnergyAfterWindow, TWarningItems& WarningItems) {
  ProcessStack<TValidateWindow>(WindowStack, true, &EnergyAfterWindow, WarningItems);
}

void ProcessListOfCrSecs(const TListOfCrSecs& CrSecs, bool ReactionsChoosen, double EMax,
                         double Theta, bool DualScattering, TWarningItems& WarningItems) {
  using V = TValidateListOfCrSecs;
  const bool notChosen = !ReactionsChoosen;
  const int numChosen = CrSecs.NumberOfChoosenCrSecs();

  // If nothing is chosen, this first item carries the message and the checks of the list below are
  // disregarded, so that one missing choice does not show up as many problems.
  V::IsValidReactionsChoosen(ReactionsChoosen);
  Append(WarningItems);
  V::IsValidNumberOfCrSecs(CrSecs.NumberOfCrSecs);
  Append(WarningItems, notChosen);
  V::IsValidNumberOfChoosenCrSecs(numChosen);
  Append(WarningItems, notChosen);
  V::IsValidOverlap(CrSecs);
  Append(WarningItems, notChosen || numChosen < 2);
  V::IsValidDualScatteringNonRBS(DualScattering, CrSecs.NonRBSChoosen());
  Append(WarningItems, notChosen);

  // Coverage of every isotope by the processes that reach the detector with
  // more than the cut-off energy.
  using TKinematicFactor = double (*)(double, double, double);
  using TCoverageCheck = bool (*)(int, double, double, double, const TListOfCrSecs&);
  // Each row pairs the kinematic factor of a process with its coverage check, so a further process
  // needs only a further row.
  static constexpr struct {
    TKinematicFactor Factor;
    TCoverageCheck Check;
  } kProcesses[] = {
      {ElasticKinematicFactor, V::IsValidScatteringChoosen},
      {SecondKinematicFactor, V::IsValidScattering2Choosen},
      {RecoilKinematicFactor, V::IsValidRecoilChoosen},
  };
  const double M1 = Projectile->M;
  const double EMin = Calc->EMin;
  int numIsotopes = 0;
  auto isotopes = std::make_unique<TZandMList>();
  Target->MakeListOfIsotopes(numIsotopes, *isotopes, 0);
  for (int i = 1; i <= numIsotopes; ++i) {
    const TZandM& iso = (*isotopes)[i];
    for (const auto& process : kProcesses) {
      // The factor times EMax is the energy after the collision: a factor of 0.5 at 2000 keV
      // leaves 1000 keV, above a cut-off of 200 keV, so the check runs. Because the comparison is
      // negated, a factor that is not a number also skips the process. A skipped process adds no
      // item at all, not even a disregarded one.
      if (!(process.Factor(M1, iso.M, Theta) * EMax > EMin)) continue;
      process.Check(iso.Z, iso.M, EMin, EMax, CrSecs);
      Append(WarningItems, notChosen);
    }
  }

  // Data sets count from 1. An entry that is not chosen or holds no data is passed over; the
  // others are checked whatever ReactionsChoosen says.
  for (int i = 1; i <= CrSecs.NumberOfCrSecs; ++i)
    if (CrSecs.Choose[i] && CrSecs.CrSecData[i] != nullptr)
      ProcessCrSecData(EMax, Theta, *CrSecs.CrSecData[i], WarningItems);
}

void ProcessCrSecData(double EMax, double Theta, const TCrSecData& CrSecData,
                      TWarningItems& WarningItems) {
  using V = TValidateCrSecData;
  for (bool (*check)(const TCrSecData&) : {V::IsValidMasses, V::IsValidZeds, V::IsValidQ,
                                           V::IsValidEGamma, V::IsValidn, V::IsValidEnergyRange}) {
    check(CrSecData);
    Append(WarningItems);
  }
  // Has a signature of its own and therefore stands between the two loops; together they add
  // thirteen items for each data set.
  V::IsValidCoulombBarrier(EMax, Theta, CrSecData);
  Append(WarningItems);
  for (bool (*check)(const TCrSecData&) :
       {V::IsValidTyp, V::IsValidDataTyp, V::IsValidCrSecDataTyp, V::IsValidAllIsotopes,
        V::IsValidDataPoints, V::IsValidSortedDataPoints}) {
    check(CrSecData);
    Append(WarningItems);
  }
}

// --- The whole check -----------------------------------------------------------------

void ProcessAll(bool ExpSpectrumExists, double MaxCounts, double Counts, bool ReactionsChoosen,
                TWarningItems& Items) {
  double eLoss = 0, eLossVariance = 0;
  // Has to run before the groups, since three of them use the result: with E0 at 2000 keV and a
  // loss of 15 keV they get 1985 keV.
  EnergyLossInTarget(Projectile->Z, Projectile->M, Setup->E0, *Window, *Calc, eLoss, eLossVariance);
  const double energyAfterWindow = Setup->E0 - eLoss;

  ProcessGeneral(MaxCounts, Items);
  ProcessSetup(*Setup, *Calc, ExpSpectrumExists, Counts, Items);
  ProcessCalc(*Setup, *Calc, energyAfterWindow, Items);
  ProcessTarget(*Target, Items);
  ProcessFoil(*Foil, Items);
  ProcessWindow(*Window, energyAfterWindow, Items);
  ProcessListOfCrSecs(*ListOfCrSecs, ReactionsChoosen, energyAfterWindow, Setup->Theta(),
                      Calc->DualScattering, Items);
}
