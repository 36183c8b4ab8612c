/*
 * Follows one reaction product from the point of reaction to the detected-energy distribution. The
 * ion state in P.IonOut is changed step by step: reaction, way out of the sample, absorber foil,
 * detector layer, resolution. At the surface and behind the foil the separate spreads are folded
 * into ElStraggling by matching moments, and the next stretch starts from that single
 * distribution. The steps must keep their order, since each reads the state the previous one left;
 * an optional log sees P between them.
 */
#include "simulation/ReactionProduct.h"

#include <optional>

#include "core/Calc.h"
#include "physics/transport/ExitPathTable.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "simulation/StragglingGeom.h"

namespace {

// A charged product in the particle mode whose mean energy fell below the
// cut-off; nothing of the gamma-emission mode is below it.
bool BelowCutOff(const TProductModel& M, const TIonState& Ion) {
  // The comparison is strict: an ion whose mean energy equals EMin is still followed. Neutral
  // products, with Z = 0, have no cut-off.
  return M.SimulationMode == TSimulationMode::Particles && Ion.Z >= 1 &&
         M.EMin > Ion.ElStraggling.Mean();
}

// One side of the asymmetric Gaussian is enough: at E = 100, widths of 20 and 120 give true.
bool WiderThanEnergy(const TaGauss& G, double E) { return G.slow > E || G.sup > E; }

// Clears the spreads that a new path starts without.
void StartNewPath(TIonState& Ion, double Depth) {
  // ElStraggling is kept, since the energy distribution reached so far is what enters the new
  // path; its mean becomes the initial energy.
  Ion.x = Depth;
  Ion.EInitial = Ion.ElStraggling.Mean();
  Ion.MSStraggling.Reset();
  Ion.PorosityStraggling.Reset();
}

void Notify(TReactionProductLog* Log, TReactionStage Stage, const TReactionProduct& P) {
  if (Log != nullptr) Log->Stage(Stage, P);
}

}  // namespace

// The result refers either to Model.Calc or to the copy in Storage, so Storage and the model must
// both outlive its use. The copy leaves the run's own settings untouched.
const TCalc& ProductCalc(const TProductModel& Model, std::optional<TCalc>& Storage) {
  if (Model.EMin == Model.Calc.EMin) return Model.Calc;
  Storage.emplace(Model.Calc);
  Storage->EMin = Model.EMin;
  return *Storage;
}

void CalculateReactionProduct(const TProductModel& M, TReactionPass Pass, const TIonState& IonIn,
                              int lay, int el, int iso, int CrsecNr, TReactionProduct& P,
                              TReactionProductLog* Log) {
  // The cut-off of the product's way, which may lie below that of the run.
  std::optional<TCalc> lowered;
  const TCalc* Calc = &ProductCalc(M, lowered);
  const TSetup* Setup = &M.Setup;
  TTarget* Target = &M.Target;
  TTarget* TargetOut = &M.TargetOut;
  TTarget* Foil = &M.Foil;
  const TSimulationMode SimulationMode = M.SimulationMode;
  const TStragglingModel straggling{M.Setup, *Calc, M.Target, M.TargetOut};
  const bool front = Pass == TReactionPass::Front;
  TIonState& Out = P.IonOut;
  P.EnergyBelowZero = false;
  Out.SetEqual(IonIn);

  Target->StragglingByCrossSec(lay, el, iso, CrsecNr, Out, Setup->Theta(), P.CrSec, *Calc);
  // A snapshot of the incident ion, taken before Scatter turns Out into the product. The
  // geometrical and multiple-scattering steps below start from this state.
  P.IonScatter.SetEqual(Out);
  Target->Scatter(lay, el, iso, CrsecNr, Out, Setup->Theta());
  Notify(Log, TReactionStage::AfterReaction, P);

  // Out of the sample along the exit direction.
  P.GeoStraggling.SetDelta(0);
  if (BelowCutOff(M, Out)) {
    Out.ElStraggling.Reset();
  } else {
    // Without tables, or when there is none for this Z and M, the product goes through TargetOut
    // by the layers' own propagation.
    if (TExitPathTable* table = M.ExitPaths ? M.ExitPaths->For(Out.Z, Out.M) : nullptr)
      TargetOut->EnergyAtSurface(Out, Setup->cosBeta, *Calc, *table);
    else
      TargetOut->EnergyAtSurface(Out, Setup->cosBeta, *Calc, false);
    // The way out may have taken the product below the cut-off. A back pass then skips the
    // geometrical spread, while a front pass still computes it.
    if (Calc->GeometricalStraggling && (front || !BelowCutOff(M, Out)))
      StragglingGeometrical(straggling, lay, el, iso, CrsecNr, P.IonScatter, P.GeoStraggling);
  }

  // P is reused between reactions; without this reset, spreads of the previous one would enter the
  // surface fit whenever the block below is skipped.
  P.MSInStraggling.SetDelta(0);
  P.MSOutStraggling.SetDelta(0);
  if (Calc->MultipleScattering && (!front || SimulationMode == TSimulationMode::Particles) &&
      !BelowCutOff(M, Out)) {
    StragglingMSIn(straggling, lay, el, iso, CrsecNr, P.IonScatter, Setup->cosBeta,
                   P.MSInStraggling, P.EnergyBelowZero);
    if (WiderThanEnergy(P.MSInStraggling, Out.ElStraggling.E0)) P.EnergyBelowZero = true;
    StragglingMSOut(straggling, lay, el, iso, CrsecNr, P.IonScatter, Out, Setup->cosBeta,
                    P.MSOutStraggling, P.EnergyBelowZero);
    if (WiderThanEnergy(P.MSOutStraggling, Out.ElStraggling.E0)) P.EnergyBelowZero = true;
    // Spreads wider than the energy are unusable, so both are dropped together and do not distort
    // the surface fit. The flag stays set and later keeps the product out of the foil.
    if (P.EnergyBelowZero) {
      P.MSInStraggling.SetDelta(0);
      P.MSOutStraggling.SetDelta(0);
    }
  }
  Notify(Log, TReactionStage::AtSurface, P);

  // Surface fit of the five independent spreads.
  {
    const TaGauss* spreads[] = {&Out.ElStraggling, &Out.PorosityStraggling, &P.GeoStraggling,
                                &P.MSInStraggling, &P.MSOutStraggling};
    // Means, variances and third central moments of independent spreads add up. Two symmetric
    // spreads of widths 3 and 4 have variances 9 and 16, together 25, and so a combined width of
    // 5.
    double Mean = 0, V = 0, M3 = 0;
    for (const TaGauss* g : spreads) {
      Mean += g->Mean();
      V += g->Variance();
      M3 += g->Moment3(1);
    }
    // Read before the fit overwrites ElStraggling. If this mean is 1000 keV and the other four
    // spreads have means that sum to -2, SurfaceShift becomes -2.
    const double m0 = Out.ElStraggling.Mean();
    aGaussSetFromMoments(Mean, V, M3, Out.ElStraggling.E0, Out.ElStraggling.slow,
                         Out.ElStraggling.sup);
    P.SurfaceShift = Mean - m0;
  }
  Notify(Log, TReactionStage::SurfaceTotal, P);

  // Through the absorber foil at normal incidence.
  if (BelowCutOff(M, Out) || P.EnergyBelowZero) {
    Out.ElStraggling.E0 = 0;
  } else {
    // The surface fit has already folded the sample's porosity spread into ElStraggling. Clearing
    // it here keeps the foil fit from counting it a second time.
    StartNewPath(Out, Foil->D);
    Foil->EnergyAtSurface(Out, 1, *Calc, false);
  }
  Notify(Log, TReactionStage::FoilPorosity, P);

  // Foil fit of the whole energy distribution.
  {
    // Taken before the fit, like m0 at the surface, so that FoilShift measures what the spreads
    // gathered in the foil add to the mean.
    const double m1 = Out.ElStraggling.Mean();
    const double Mean = Out.EMean();
    aGaussSetFromMoments(Mean, Out.EVariance(), Out.EMoment3(1), Out.ElStraggling.E0,
                         Out.ElStraggling.slow, Out.ElStraggling.sup);
    P.FoilShift = Mean - m1;
  }
  if (WiderThanEnergy(Out.ElStraggling, Out.ElStraggling.E0)) P.EnergyBelowZero = true;
  if (P.EnergyBelowZero) {
    // The front pass clears only the energy distribution and keeps the rest of the ion state; the
    // back pass clears the whole ion.
    if (front)
      Out.ElStraggling.Reset();
    else
      Out.Reset();
  }
  Notify(Log, TReactionStage::AfterFoil, P);

  // The energy deposited behind the detector's dead layer.
  if (!Setup->IsThickDetector()) {
    StartNewPath(Out, Setup->DetectorLayer.D);
    TStraggling deposited;
    double unused = 0;
    Setup->DetectorLayer.EnergyDeposition(Out, deposited, unused, 1, *Calc, false);
    // In a thin detector the signal is the energy left in the layer, so the deposited distribution
    // replaces that of the ion. For a thick detector the distribution behind the foil is used as
    // it is.
    Out.ElStraggling = deposited;
  }
  Notify(Log, TReactionStage::Detected, P);

  // Must come before the resolution is added: the other way round, collapsing the distribution to
  // its mean would remove the detector's broadening too. With straggling switched off, the
  // resolution alone gives the width.
  if (!Calc->Straggling) Out.ElStraggling.SetDelta(Out.ElStraggling.Mean());
  Out.ElStraggling.AddGauss(Setup->DetectorResolution2(Out.ElStraggling.Mean(), Out.Z, Out.M));
}
