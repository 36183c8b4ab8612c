/*
 * Produces the result texts of the kinematics calculator for the current projectile, target, E0
 * and Theta. Elastic lines multiply E0 by the factors of one isotope, while reaction lines get
 * their energies from a temporary isotope that carries the chosen data set. ReadReactionList has
 * to run again after the projectile or target element changes, because Reaction picks from
 * ReactData without checking that it still fits.
 */
#include "gui/dialogs/KinematicsLogic.h"

#include <exception>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "formats/CrSecListIO.h"
#include "physics/nuclear/Isotope.h"
#include "simulation/Globals.h"

namespace zorvik::gui {

namespace {

// The energy window that every listed reaction gets.
constexpr double ReactionEMin = 0.001;     // keV
constexpr double ReactionEMax = 100000.0;  // keV

// Zero or a negative energy means that the process has no solution here.
std::string EnergyText(double E) { return E > 0.0 ? FloatToStrX(3, E) : "Not possible"; }

}  // namespace

TProductEnergies ReactionProductEnergies(const TCrSecData& Reaction, double E, double Theta) {
  // The isotope's reaction kinematics read the masses and Q of its data set.
  TCrSecData set(0, false);
  set.SetEqual(&Reaction);
  TIsotope nucleus(Reaction.ZAA, Reaction.MAA);
  nucleus.NumCrSecs = 1;
  // The isotope points to the local copy, so set is declared before nucleus and outlives it. The
  // final 1 in both energy calls selects this entry.
  nucleus.CrSecData[1] = &set;
  return {nucleus.E_Heavy(E, Theta, 1), nucleus.E_Light(E, Theta, 1)};
}

TReactionTexts ReactionTexts(const TCrSecData* Reaction, double E0, double Theta) {
  if (Reaction == nullptr)
    return {"Energy of heavy product (keV): -", "Energy of light product (keV): -",
            "Q-value (keV): -"};
  const TCrSecData& d = *Reaction;
  const TProductEnergies E = ReactionProductEnergies(d, E0, Theta);
  const std::string outgoing = IsotopeDisplayName(d.ZB, d.MB, true);
  const std::string residual = IsotopeDisplayName(d.ZBB, d.MBB, true);
  // Only the names depend on this flag: when it is true, ZB and MB name the light product and ZBB
  // and MBB the heavy one, otherwise the reverse. The energies are already sorted into heavy and
  // light.
  const bool outgoingLight = d.IsDataForLight();
  const std::string& heavy = outgoingLight ? residual : outgoing;
  const std::string& light = outgoingLight ? outgoing : residual;
  return {ConcatWords(ConcatWords("Energy of", heavy, "(keV):"), FloatToStrX(3, E.Heavy)),
          ConcatWords(ConcatWords("Energy of", light, "(keV):"), FloatToStrX(3, E.Light)),
          ConcatWords("Q-value (keV):", FloatToStrX(3, d.Q))};
}

bool TKinematikLogic::ReadReactionList() {
  // Emptied first, so that the early return below leaves no reactions of an earlier target. Having
  // nothing to read counts as success.
  ReactData.Reset();
  if (CreatingListOfCrossSections || Path == nullptr || TargetElement.Z < 0) return true;
  const std::string fileName = Path->CrSecDataPath + CrSecListFileName(TSimulationMode::Particles);
  bool ok = false;
  try {
    TFreeFormatReader list;
    ok = list.Open(fileName);
    TCrSecData item(0, false);
    // A failed open skips the loop, and a damaged item ends it; reactions accepted before that
    // stay in the list.
    while (ok && !list.SeekEof()) {
      ok = ReadItemInCrSecList(list, item);
      if (!ok) break;
      // The projectile must match in element and isotope, the target only in element, so reactions
      // on all its isotopes are offered.
      if (item.Typ != TCrSecKind::NRA || !SameElement(Projectile.Z, item.ZA) ||
          !SameIsotopeMass(Projectile.M, item.MA) || item.ZAA != TargetElement.Z)
        continue;
      // The count shows whether AddCrSec really added an entry; otherwise the energy window would
      // be written to an older one.
      const int before = ReactData.NumberOfCrSecs;
      ReactData.AddCrSec(item, true);
      if (ReactData.NumberOfCrSecs > before) {
        TCrSecData& added = *ReactData.CrSecData[ReactData.NumberOfCrSecs];
        added.EMin = ReactionEMin;
        added.EMax = ReactionEMax;
      }
    }
  } catch (const std::exception&) {
    ok = false;  // reported below, like a damaged item
  }
  // Runs after the loop, when the kept reactions all have the same energy window. A read error is
  // reported once, after this.
  ReactData.DeleteIdenticalReactions();
  if (!ok && MessageDlgX) MessageDlgX->ShowReadFileError(fileName);
  return ok;
}

std::string TKinematikLogic::ScatterLine(int iso) const {
  const TElasticFactors K = Factors(iso);
  // With E0 = 2000, K1 = 0.5 and K2 = 0 the line shows 1000 keV and an empty second energy. A
  // missing second solution is normal, so it does not get the "Not possible" of the first.
  const std::string T2 = K.K2 * E0 > 0.0 ? FloatToStrX(3, K.K2 * E0) : std::string();
  return CalculatorLineText(LineName(iso), EnergyText(K.K1 * E0), T2);
}

std::string TKinematikLogic::RecoilLine(int iso) const {
  return CalculatorLineText(LineName(iso), EnergyText(Factors(iso).Kr * E0));
}

TReactionTexts TKinematikLogic::Reaction(int Index) const {
  // Numbers start at 1; 0 or one past the end gives null, which ReactionTexts turns into dashes.
  const TCrSecData* d =
      Index >= 1 && Index <= ReactData.NumberOfCrSecs ? ReactData.CrSecData[Index].get() : nullptr;
  return ReactionTexts(d, E0, Theta);
}

}  // namespace zorvik::gui
