// Advice on the calculation settings for the experiment at hand: the
// GetWarningLevel functions of TValidateCalc.

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/Calc.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Nuclides.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"
#include "validation/Estimates.h"
#include "validation/ValidateCalc.h"

namespace {

// The L'Ecuyer screening is trusted from 150 degrees (rounded through single
// precision, so that exactly 150 degrees passes) to 180 degrees.
constexpr double kLEcuyerThetaMin = 2.6179938316345215;

// The one static item that the checks of the class also write. The functions below first let a
// check fill it and then extend or overwrite it, so its content lasts only until the next check.
TWarningItem& Item() { return TValidate::WarningItem; }

// Adds the sentence behind the text already present. The check therefore has to run first,
// otherwise the sentence would follow the message of some earlier check.
void AppendDetails(std::string_view Sentence) {
  Item().Details = ConcatWords(Item().Details, Sentence);
}

// Advice with an action on the parameter page.
TWarningLevel Advise(TWarningLevel Level, std::string_view Sentence, std::string_view Action) {
  // The details are extended, whereas level, action and link are replaced. A level set by the
  // check is lost here, even a more severe one.
  AppendDetails(Sentence);
  Item().WarningLevel = Level;
  Item().Action = std::string(Action);
  // The display makes a link of the first place where this text occurs, so the action has to
  // contain the menu name for the link to appear.
  Item().Link = std::string(MenuCalcParameter);
  return Level;
}

// Advice without action; the level of the check stays.
TWarningLevel Note(std::string_view Sentence) {
  // Action and link also stay as the check left them.
  AppendDetails(Sentence);
  return Item().WarningLevel;
}

// Largest and smallest atomic number of the particles of the chosen
// cross-sections; 0 and 1000 without any.
void ParticleZRange(const TListOfCrSecs& ListOfCrSecs, int& ZMin, int& ZMax) {
  auto particles = std::make_unique<TZandMList>();
  int n = 0;
  // Fills the list from index 1 to n.
  ListOfCrSecs.MakeListOfProjectiles(n, *particles);
  // The start values lie outside the atomic numbers, so the first particle replaces both. Without
  // particles they remain, and a minimum of 1000 above a maximum of 0 lets the callers recognise
  // the empty list.
  ZMin = 1000;
  ZMax = 0;
  for (int i = 1; i <= n; ++i) {
    ZMin = std::min(ZMin, (*particles)[i].Z);
    ZMax = std::max(ZMax, (*particles)[i].Z);
  }
}

// FWHM of the detector resolution for the projectile at E.
double DetectorFWHM(const TSetup& Setup, const TElement& Projectile, double E) {
  // A negative variance is raised to 0 before it is converted to a width. The width that the
  // spreads are compared with is then that of zero variance.
  return FWHM(std::max(Setup.DetectorResolution2(E, Projectile.Z, Projectile.M), 0.0));
}

// Mean loss in the heavy elements of the target over cos(alpha).
double HeavyLoss(const TElement& Projectile, double E, const TTarget& Target, const TSetup& Setup,
                 const TCalc& Calc) {
  double loss = 0, variance = 0;
  EnergyLossInTargetHeavy(Projectile.Z, Projectile.M, E, Target, Calc, 0.1, 20, loss, variance);
  // The loss holds for perpendicular incidence and grows with the path in a tilted target: at
  // alpha = 60° the cosine is 0.5 and the loss doubles.
  return loss / Setup.cosAlpha;
}

// Shared by the advice on multiple scattering and on dual scattering. The view points to a string
// literal, which lives as long as the program.
const std::string_view kAccurateForAll =
    "This is assumed to give accurate results for all targets.";

}  // namespace

// The check is called for the item it fills, its result is not needed. With isotopes enabled its
// level is returned unchanged; otherwise the hint replaces the level and adds the action.
TWarningLevel TValidateCalc::GetWarningLevelIsotopes(bool Isotopes) {
  IsValidIsotopes(Isotopes);
  if (Isotopes) return Item().WarningLevel;
  return Advise(wlHint,
                "This setting allows somewhat faster calculations, but is generally not "
                "recommended due to limited accuracy.",
                ConcatWords("It is recommended to enable isotopes.",
                            ActionCheckString(MenuCalcParameter, "Isotopes")));
}

// Works like the advice on isotopes: the enabled setting keeps the message of the check, the
// disabled one is still usable and therefore gets a hint and not an error.
TWarningLevel TValidateCalc::GetWarningLevelStraggling(bool Straggling) {
  IsValidStraggling(Straggling);
  if (Straggling) return Item().WarningLevel;
  return Advise(wlHint,
                "This setting is generally not recommended due to very limited accuracy and should "
                "be used only for test purposes.",
                ConcatWords("It is recommended to enable straggling calculations.",
                            ActionCheckString(MenuCalcParameter, "Straggling")));
}

// With multiple scattering switched off, three estimates decide whether the omission would be
// visible: the spread in the window, the loss in the heavy elements of the target and the spread
// in the foil. They run in this order, and the first that exceeds its limit settles the hint and
// skips the rest.
TWarningLevel TValidateCalc::GetWarningLevelMultipleScattering(
    const TElement& Projectile, double EnergyAfterWindow, const TTarget& Window,
    const TTarget& Target, const TTarget& Foil, const TSetup& Setup, const TCalc& Calc) {
  IsValidMultipleScattering(Calc.MultipleScattering);
  if (Calc.MultipleScattering) return Note(kAccurateForAll);
  const int z1 = Projectile.Z;
  const double m1 = Projectile.M;
  TWarningLevel level = wlOk;
  {
    // The estimate works on a separate object built from the window, as the parameter itself is
    // const. The scope releases it before the next step.
    auto window = std::make_unique<TTarget>(&Window);
    // The spread is computed for the energy at which the projectile enters the window, but
    // compared with the detector resolution at the energy behind it.
    if (EnergySpreadByMSInTarget(z1, m1, Setup.E0, *window, Calc) >
        DetectorFWHM(Setup, Projectile, EnergyAfterWindow))
      level = wlHint;
  }
  // The limit is 2.5 % of the energy behind the window. At 2000 keV a loss of 50 keV is enough for
  // the hint, since the limit itself counts.
  if (level == wlOk &&
      HeavyLoss(Projectile, EnergyAfterWindow, Target, Setup, Calc) >= 0.025 * EnergyAfterWindow)
    level = wlHint;
  if (level == wlOk) {
    auto foil = std::make_unique<TTarget>(&Foil);
    auto isotopes = std::make_unique<TZandMList>();
    int n = 0;
    // Here the foil is judged for the projectiles scattered from the target, so each isotope of
    // the target gives another energy in the foil.
    Target.MakeListOfIsotopes(n, *isotopes, 0);
    // The list starts at index 1. The second condition ends the loop at the first isotope with a
    // visible spread, because one is enough for the hint.
    for (int i = 1; i <= n && level == wlOk; ++i) {
      // Energy after elastic scattering. For masses 4 and 28 at 180° the factor is (24/32)² =
      // 0.5625, so 2000 keV become 1125 keV. The resolution is taken at this reduced energy too.
      const double e1 =
          ElasticKinematicFactor(m1, (*isotopes)[i].M, Setup.Theta()) * EnergyAfterWindow;
      if (EnergySpreadByMSInTarget(z1, m1, e1, *foil, Calc) > DetectorFWHM(Setup, Projectile, e1))
        level = wlHint;
    }
  }
  // Reached with wlOk only if none of the three estimates has hit. The returned level is that of
  // the check, not the local one.
  if (level == wlOk)
    return Note(
        "This is assumed to be sufficiently accurate for the present case because the energy "
        "spread by multiple scattering is estimated to be smaller than the detector resolution.");
  return Advise(wlHint,
                "However, this approximation can cause inaccurate simulations because the energy "
                "spread by multiple scattering is estimated to be large enough to be visible.",
                ActionCheckString(MenuCalcParameter, "Multiple scattering"));
}

TWarningLevel TValidateCalc::GetWarningLevelDualScattering(const TElement& Projectile,
                                                           double EnergyAfterWindow,
                                                           const TTarget& /*Window*/,
                                                           const TTarget& Target,
                                                           const TSetup& Setup, const TCalc& Calc) {
  IsValidDualScattering(Calc.DualScattering);
  if (Calc.DualScattering) return Note(kAccurateForAll);
  // The limit is 10 %, four times that for multiple scattering. At 2000 keV a loss of 100 keV
  // gives the hint there, but none here, where 200 keV are needed.
  if (HeavyLoss(Projectile, EnergyAfterWindow, Target, Setup, Calc) >= 0.1 * EnergyAfterWindow)
    return Advise(wlHint,
                  "This can cause inaccurate simulations because the energy loss by heavy "
                  "elements is estimated to be large enough to cause visible plural scattering "
                  "effects.",
                  ActionCheckString(MenuCalcParameter, "Dual scattering"));
  return Note(
      "This is assumed to be sufficiently accurate for the present case because the energy loss "
      "by heavy elements is estimated to be small.");
}

TWarningLevel TValidateCalc::GetWarningLevelElectronicStoppingModel(int Model) {
  // An invalid number returns with the message of the check, so the switch sees only numbers that
  // the check accepts. The other functions with a model number start in the same way.
  if (!IsValidElectronicStoppingModel(Model)) return Item().WarningLevel;
  // Models 0 to 2 are advised against, the others get a remark and keep their level. A further
  // number accepted by the check would end in the default branch and receive the DPASS text, so it
  // needs a case of its own.
  switch (Model) {
    case 0:
    case 1:
    case 2:
      return Advise(
          wlWarning,
          ConcatWords("However, this model is outdated and its accuracy is limited.",
                      DQuotedStr("It is recommended to replace the",
                                 ElectronicStoppingModelName(Model), "model by", "SRIM", ".")),
          ActionItemString(MenuCalcParameter, "Electronic stopping power model", "SRIM"));
    // User data cannot be judged here, so the text leaves the level alone and points to the
    // responsibility of the user.
    case 3:
      return Note(ConcatWords(
          "The accuracy of this model cannot be rated.",
          "It is the responsibility of the user to provide accurate stopping power data."));
    case 4:
      return Note("This model is assumed to have reasonable accuracy.");
    default:  // 7, DPASS
      return Note(ConcatWords(
          "However, for light ions this model may be less accurate in the vicinity of the "
          "stopping power maximum and",
          "the simulated spectrum therefore may be less accurate in this energy range."));
  }
}

// Both flags must start as true and are only ever cleared, so the order of the calls does not
// matter. With limits 300 and 5000, an energy of 200 clears AllAbove, 6000 clears AllBelow and
// 1000 clears both. The limits themselves count as inside. One energy below and another above also
// leave both flags false.
void TValidateCalc::CompareRange(double E, double Low, double High, bool& AllBelow,
                                 bool& AllAbove) {
  // An energy of zero or less says nothing about the stopping power and leaves the flags as they
  // are.
  if (E <= 0) return;
  if (E >= Low && E <= High) {
    AllBelow = false;
    AllAbove = false;
  } else if (E < Low) {
    AllAbove = false;
  } else {
    AllBelow = false;
  }
}

void TValidateCalc::CompareToEMax(double E, const TElement& Projectile, const TTarget& T,
                                  const TStoppingMaxima& Maxima, bool& AllBelow, bool& AllAbove) {
  TElementZList elements;
  int n = 0;
  // An object without elements gives n = 0, so an absent window or foil does not influence the
  // flags.
  T.MakeListOfElements(n, elements, 0.1);
  for (int i = 1; i <= n; ++i) {
    const double eMax = Maxima.StoppingMaximum(Projectile.Z, Projectile.M, elements[i]);
    // The vicinity of the maximum reaches from 0.3 to 5 times its energy: for a maximum at 1000
    // keV from 300 to 5000 keV. The range is formed per element, so one element inside it is
    // enough to clear both flags.
    CompareRange(E, 0.3 * eMax, 5 * eMax, AllBelow, AllAbove);
  }
}

TWarningLevel TValidateCalc::GetWarningLevelDPASSLight(const TElement& Projectile,
                                                       double EnergyAfterWindow,
                                                       const TTarget& Window, const TTarget& Target,
                                                       const TTarget& Foil, const TSetup& Setup,
                                                       const TCalc& /*Calc*/) {
  // No check runs before this function, so it sets the title itself. Without this line the title
  // of an earlier check would stand above the new text. The texts below go through SetLevel, which
  // takes level, details, action and link together.
  Item().Title = ConcatWords("Calculational setup:", "DPASS stopping powers for light ions");
  // Hydrogen and helium only; for heavier projectiles the test does not apply and the item is
  // marked as disregarded before anything is computed.
  if (Projectile.Z > 2) {
    Item().SetLevel(wlDisregard,
                    ConcatWords("The projectile is", Projectile.Name,
                                ". The check for accuracy of light ion DPASS stopping powers is "
                                "only valid for hydrogen and helium isotopes."),
                    "", "");
    return wlDisregard;
  }
  // True means "nothing speaks against it yet". If no energy is compared at all, both stay true,
  // which is the inconclusive case of the switch.
  bool allBelow = true, allAbove = true;
  {
    auto maxima = std::make_unique<TStoppingMaxima>();
    // Each part is tested at the energy with which the projectile enters it: the window at the
    // incident energy, the target at the energy behind the window.
    CompareToEMax(Setup.E0, Projectile, Window, *maxima, allBelow, allAbove);
    CompareToEMax(EnergyAfterWindow, Projectile, Target, *maxima, allBelow, allAbove);
    auto isotopes = std::make_unique<TZandMList>();
    int n = 0;
    Target.MakeListOfIsotopes(n, *isotopes, 0.1);
    // The scattered projectiles leave through the target and then the foil, so both are tested at
    // the energy after scattering from each isotope. The loop runs to its end, unlike the one for
    // multiple scattering, since the flags collect the result.
    for (int i = 1; i <= n; ++i) {
      const double e =
          ElasticKinematicFactor(Projectile.M, (*isotopes)[i].M, Setup.Theta()) * EnergyAfterWindow;
      CompareToEMax(e, Projectile, Target, *maxima, allBelow, allAbove);
      CompareToEMax(e, Projectile, Foil, *maxima, allBelow, allAbove);
    }
  }
  // By the texts, 0 stands for both flags still true, 1 for all below, 2 for all above and the
  // rest for neither.
  switch (QuadLogic(allBelow, allAbove)) {
    case 0:
      Item().SetLevel(wlDisregard,
                      "The test of using DPASS stopping powers for light ions is inconclusive.", "",
                      "");
      break;
    case 1:
      Item().SetLevel(
          wlOk,
          ConcatWords("All particle energies are well below the stopping power maximum.",
                      "At these energies DPASS stopping powers are assumed to have good accuracy."),
          "", "");
      break;
    // Only a hint although the energies lie well above the maximum, because the particles slow
    // down in the sample and may come near it there.
    case 2:
      Item().SetLevel(wlHint,
                      "All particle energies at the sample surface are well above the stopping "
                      "power maximum. At these energies DPASS stopping powers are assumed to have "
                      "good accuracy. However, at lower energies in the vicinity of the stopping "
                      "power maximum DPASS stopping powers may be less accurate and may result in "
                      "less accurate results.",
                      "", "");
      break;
    // The only result with an action and a link; the three others pass empty strings, so nothing
    // remains of an earlier item.
    default:
      Item().SetLevel(
          wlWarning,
          "One or more particle energies at the sample surface are in the vicinity of the "
          "stopping power maximum. At these energies DPASS stopping powers are known to be less "
          "accurate.",
          ConcatWords(
              "It is recommended to replace the DPASS model by SRIM.",
              ActionItemString(MenuCalcParameter, "Electronic stopping power model", "SRIM")),
          MenuCalcParameter);
  }
  return Item().WarningLevel;
}

TWarningLevel TValidateCalc::GetWarningLevelDPASSHeavy(const TListOfCrSecs& ListOfCrSecs) {
  Item().Title = ConcatWords("Calculational setup:", "DPASS stopping powers for heavy ions");
  int zMin = 1000, zMax = 0;
  ParticleZRange(ListOfCrSecs, zMin, zMax);
  // The order of the tests matters. Only lithium gives 3 and 3 and is fine. No particles give 1000
  // and 0 and end in the second branch, which no filled list can reach, as its maximum is at least
  // its minimum. Protons with carbon give 1 and 6 and the hint; helium alone gives 2 and 2 and is
  // disregarded.
  if (zMin > 2 && zMax > 2)
    Item().SetLevel(
        wlOk,
        ConcatWords("Only heavier ions with Z > 2 detected as exit particles.",
                    "DPASS stopping powers are assumed to have good accuracy for heavier ions."),
        "", "");
  else if (zMin > 2)
    Item().SetLevel(wlDisregard,
                    "The test of using DPASS stopping powers for heavy ions is inconclusive.", "",
                    "");
  else if (zMax > 2)
    Item().SetLevel(wlHint,
                    "Light and heavier ions (with Z > 2) detected as exit particles. DPASS "
                    "stopping powers are assumed to have good accuracy for heavier ions with Z > "
                    "2. For light ions DPASS stopping powers are less accurate in the vicinity of "
                    "the stopping power maximum.",
                    "", "");
  else
    Item().SetLevel(wlDisregard, "Only light ions with Z ≤ 2 detected as exit particles.", "", "");
  return Item().WarningLevel;
}

TWarningLevel TValidateCalc::GetWarningLevelStragglingShape(int Shape) {
  if (!IsValidStragglingShape(Shape)) return Item().WarningLevel;
  // Shape 0 is the only one with a reservation. The name of the alternative comes from
  // StragglingShapeName, so the advice follows a renamed shape.
  if (Shape == 0)
    return Note(ConcatWords("In most cases this model has good accuracy.",
                            "However, in some special cases (for example grazing angles of "
                            "incidence or exit) the",
                            StragglingShapeName(1), "model may provide better accuracy."));
  return Note("This model is assumed to have good accuracy.");
}

TWarningLevel TValidateCalc::GetWarningLevelElectronicStragglingModel(
    int Model, const TListOfCrSecs& ListOfCrSecs) {
  if (!IsValidElectronicStragglingModel(Model)) return Item().WarningLevel;
  int zMin = 1000, zMax = 0;
  ParticleZRange(ListOfCrSecs, zMin, zMax);
  // Built before the switch because cases 0, 1 and 2 use it. The recommended model is number 3,
  // which the default branch rates as accurate for all ions.
  const std::string recommendation =
      ConcatWords(ActionItemString(MenuCalcParameter, "Energy-loss straggling model"),
                  DQuotedStr("", ElectronicStragglingModelName(3), "is recommended."));
  const std::string different =
      ConcatWords("It is recommended to use a different straggling model.", recommendation);
  // Case 0 takes the recommendation with its own introduction, as no straggling is calculated at
  // all; cases 1 and 2 advise a different model.
  switch (Model) {
    case 0:
      return Advise(
          wlWarning,
          "However, energy-loss straggling effects are not taken into account, which is "
          "relatively inaccurate.",
          ConcatWords("It is recommended to enable the calculation of straggling effects.",
                      recommendation));
    // The level is a hint either way, the particles only choose the text. A maximum of 1 means
    // that hydrogen isotopes alone occur; a single helium ion raises it to 2, and an empty list
    // gives 0, so both get the general text.
    case 1:
      return Advise(wlHint,
                    zMax == 1 ? "However, this model neglects electron binding effects and charge "
                                "state fluctuations. It is generally less accurate, but is assumed "
                                "to be sufficiently accurate for incident hydrogen isotopes and "
                                "lighter target elements with Z below about 60 and incident "
                                "energies above E/M of about 5000 keV/amu. It gets less accurate "
                                "at lower energies."
                              : "However, this model neglects electron binding effects and charge "
                                "state fluctuations. It is generally less accurate.",
                    different);
    case 2:
      // Here the particles decide the level as well: with hydrogen alone the level of the check
      // stays, otherwise it becomes a hint.
      if (zMax == 1)
        return Note(
            "This model is assumed to have good accuracy for all incident hydrogen isotopes.");
      return Advise(wlHint,
                    "However, this model neglects charge state fluctuations and is less accurate "
                    "for incident ions heavier than hydrogen.",
                    different);
    default:  // 3, Chu + Yang
      return Note("This model is assumed to have good accuracy for all ion species.");
  }
}

TWarningLevel TValidateCalc::GetWarningLevelMSModel(int Model) {
  if (!IsValidMSModel(Model)) return Item().WarningLevel;
  return Note("This model is assumed to have good accuracy.");
}

TWarningLevel TValidateCalc::GetWarningLevelAccuracyCrSecStragg(int Value,
                                                                const TListOfCrSecs& ListOfCrSecs) {
  if (!IsValidAccuracyCrSecStragg(Value)) return Item().WarningLevel;
  // The most accurate setting is fine for any cross-section, so it is handled before the chosen
  // cross-sections are looked at.
  if (Value == 2)
    return Note(
        "This is assumed to be the most accurate setting for Rutherford and non-Rutherford "
        "cross-sections including cross-sections with sharp resonances.");
  // A lower setting is a problem only together with non-Rutherford cross-sections; without them
  // the level of the check stays.
  if (!ListOfCrSecs.NonRBSChoosen())
    return Note(
        "This is assumed to be sufficiently accurate for slowly varying cross-sections like "
        "Rutherford cross-sections.");
  // The action is put together here because it ends with a condition for its use. It still
  // contains the menu name, which Advise sets as the link.
  return Advise(
      wlHint,
      "However, this setting can cause less accurate results for non-Rutherford cross-sections "
      "with resonant structures.",
      DQuotedStr(ConcatWords("Click", MenuCalcParameter, ". Select"),
                 "Weighting of cross-sections by straggling", "as") +
          " " +
          DQuotedStr("", AccuracyCrSecStraggName(2),
                     "for non-Rutherford cross-sections with resonant structures."));
}

TWarningLevel TValidateCalc::GetWarningLevelScreeningModel(int Model, double Theta) {
  if (!IsValidScreeningModel(Model)) return Item().WarningLevel;
  // Common action of cases 0, 2 and 4, built with the name of the model that is to be replaced.
  const std::string replace =
      DQuotedStr("It is recommended to replace the screening model", ScreeningModelName(Model),
                 "by the", "Andersen", "model.") +
      " " +
      ActionItemString(MenuCalcParameter, "Screening to Rutherford cross-section", "Andersen");
  switch (Model) {
    case 0:
      return Advise(wlWarning,
                    "However, this model neglects screening of the nuclear charge by electrons, "
                    "and the accuracy is limited.",
                    replace);
    case 2:
      // The angle is in radians. 170° is 2.967 and passes, 149° is 2.601 and gets the hint; both
      // limits belong to the range.
      if (Theta >= kLEcuyerThetaMin && Theta <= std::numbers::pi)
        return Note(
            "This model is assumed to have good accuracy at scattering angles from 150° to 180°.");
      return Advise(
          wlHint,
          "However, this model has good accuracy only at scattering angles in the range 150° to "
          "180°.",
          replace);
    // The model stays selectable, but is rated with a warning like the missing screening of case
    // 0, not with a hint.
    case 4:
      return Advise(wlWarning,
                    "However, this model provides only artificial cross-section data and is solely "
                    "intended for debugging purposes. It should not be used for data evaluations.",
                    replace);
    default:  // 1 Andersen, 3 universal
      return Note("This model is assumed to have good accuracy.");
  }
}

TWarningLevel TValidateCalc::GetWarningLevelPUModel(int Model) {
  if (!IsValidPUModel(Model)) return Item().WarningLevel;
  // Neither model is discouraged: each text names the other one as the alternative, and level,
  // action and link stay as the check left them.
  if (Model == 0)
    return Note(DQuotedStr(
        "It provides very good accuracy, but it may require very long computing times. If "
        "computing time is an issue, then you may want to switch to the",
        PUModelName(1), "model."));
  return Note(DQuotedStr(
      "It calculates very fast, but its accuracy can be limited in some cases. Depending on the "
      "level of agreement with the experimental data it might be advantageous to change the "
      "pile-up model to",
      PUModelName(0), "."));
}
