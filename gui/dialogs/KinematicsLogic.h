#pragma once
// The kinematics calculator without widgets: the energies of the scattered
// projectile (both kinematic solutions where two exist) and of the recoiling
// nucleus for every isotope of the target element, and for the nuclear
// reactions of projectile and target element listed in the cross-section
// index the energies of the light and the heavy product and Q.

#include <string>
#include <vector>

#include "gui/dialogs/CalculatorLogic.h"
#include "physics/nuclear/CrossSec.h"

namespace zorvik::gui {

// Energies (keV) of the products of a reaction AA(A,B)BB of incident energy
// E (keV) emitted at Theta (rad), the solution with the plus sign; 0 where
// the product cannot reach the angle, below 1e-6 keV and where E + Q lies
// within 1e-6 keV of 0.
struct TProductEnergies {
  double Heavy = 0.0;
  double Light = 0.0;
};
TProductEnergies ReactionProductEnergies(const TCrSecData& Reaction, double E, double Theta);

// The three reaction texts of the window.
struct TReactionTexts {
  std::string Heavy;  // "Energy of heavy product (keV): -" or "Energy of ¹⁷O (keV): ..."
  std::string Light;
  std::string Q;  // "Q-value (keV): ..."
};
// Reaction null: the "-" texts. The outgoing particle (ZB, MB) is the light
// product and the residual nucleus (ZBB, MBB) the heavy one when MBB >= MB,
// else the reverse.
TReactionTexts ReactionTexts(const TCrSecData* Reaction, double E0, double Theta);

class TKinematikLogic : public TCalculatorLogic {
 public:
  TKinematikLogic() : TCalculatorLogic(true) {}

  // Rebuilds ReactData from the cross-section index Path.CrSecDataPath +
  // "CRSEC.LST": every nuclear reaction (NRA) of the calculator's
  // projectile (same element and mass number) on the target element, with
  // the window 0.001 .. 100000 keV, later duplicates of a reaction removed.
  // Empty while the main window builds the list of cross-sections, and for
  // the unknown target element (nothing can match it). An index that cannot
  // be read or holds a damaged item is reported with the read-file error
  // of the message object; the reactions read before it stay. False then.
  bool ReadReactionList();

  // Energies of target isotope iso with 3 decimals; "Not possible" where
  // the first solution or the recoil does not exist.
  std::string ScatterLine(int iso) const override;
  std::string RecoilLine(int iso) const override;
  // Texts of reaction Index (1-based) of ReactData; none for 0.
  TReactionTexts Reaction(int Index) const;

  TListOfCrSecs ReactData;
};

}  // namespace zorvik::gui
