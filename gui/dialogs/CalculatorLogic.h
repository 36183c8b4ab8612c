#pragma once
// What the kinematics and the cross-section calculator share, without
// widgets: the elastic kinematic factors, the text of a result line, and the
// calculator's own copies of incident particle, energy, angle, isotope
// setting and target element with the handlers of the incident-particle
// controls. A calculator never writes the model: it copies from it when it
// is shown and works on the copies.

#include <string>
#include <string_view>
#include <vector>

#include "physics/nuclear/Element.h"

namespace zorvik::gui {

// Degrees per radian and back, as the controls convert them.
inline constexpr double RadPerDeg = 0.017453292519943295;
inline constexpr double DegPerRad = 57.29577951308232;

// Result lines per window side: one per isotope of the target element.
inline constexpr int MaxCalculatorLines = 10;

// E'/E0 of elastic scattering of a projectile of mass M1 (u) by a nucleus of
// mass M2 at the laboratory angle Theta (rad): the first and the second
// kinematic solution of the scattered projectile (0 where none exists) and
// the recoil factor of the nucleus emitted at Theta (0 beyond 90 degrees).
struct TElasticFactors {
  double K1 = 0.0;
  double K2 = 0.0;
  double Kr = 0.0;
};
TElasticFactors ElasticFactors(double M1, double M2, double Theta);

// A result line: the name padded with blanks to 5 characters, then
// 17 - R blanks (none when R > 16), R half the length of T rounded with
// halves to even, then T; T is T1, or T1, three blanks and T2 when T2 is not
// empty. Lengths count code points.
std::string CalculatorLineText(std::string_view Name, std::string_view T1,
                               std::string_view T2 = {});

// The items of the incident-particle group, in their order.
enum TIncidentItem : int {
  iiNeutron = 0,
  iiHydrogen = 1,
  iiDeuteron = 2,
  iiHelium3 = 3,
  iiHelium4 = 4,
  iiOther = 5,
};

// The item that stands for the particle, by its mass rounded to a whole
// number: 2 "D", 3 "³He", 4 "⁴He", other masses "Other"; mass 1 gives "n"
// for Z 0 and "H" for Z 1. A mass-1 particle of any other Z keeps Current,
// unless HydrogenForAnyZ, which makes it "H".
int IncidentItemOf(const TElement& Particle, int Current, bool HydrogenForAnyZ);

class TCalculatorLogic {
 public:
  explicit TCalculatorLogic(bool AIsotopes) : Isotopes(AIsotopes) {}
  virtual ~TCalculatorLogic() = default;

  TCalculatorLogic(const TCalculatorLogic&) = delete;
  TCalculatorLogic& operator=(const TCalculatorLogic&) = delete;

  // Copies of the global Projectile, Setup.E0, Setup.Theta and Calc.Isotopes
  // (each kept where its global is missing). The target element is, at the
  // first preset, the first element of the target's first layer (the
  // unknown element when the target has none); later it stays as the user
  // left it, reloaded by its name when the isotope setting changes.
  void Preset();

  // The particle of an item from the element table, with its isotopes: "n"
  // Z 0, "H" and "D" Z 1, "³He" and "⁴He" Z 2, with the mass of the first
  // ("n", "H", "³He") or second isotope ("D", "⁴He"). "Other" keeps it.
  void LoadIncidentItem(int Item);
  // The particle of a typed name, with its isotopes and the mass of its most
  // abundant isotope; an unknown name gives the unknown element.
  void LoadOtherParticle(std::string_view Name);
  // What the element edit of "Other" shows: "n" for the neutron, else the name.
  std::string OtherParticleText() const;
  // Reloads the particle's isotopes by its name, its mass kept, and gives
  // the isotope masses as the mass list shows them (0 decimals, or the mass
  // number when RoundedMasses). Selected: the last entry of the particle's
  // mass number, else the first; -1 when the list is empty.
  std::vector<std::string> MassList(bool RoundedMasses, int& Selected);
  // The particle takes the mass of its isotope at 0-based Index of the list.
  void ChooseMass(int Index);

  // The target element of a typed name with the isotope setting.
  void SetTargetName(std::string_view Name);
  // The isotope setting; the target element is reloaded by its name.
  void SetIsotopes(bool Value);

  // The name of result line iso: the isotope's display name, followed by
  // three blanks when Isotopes is false.
  std::string LineName(int iso) const;
  // The elastic factors of the particle on target isotope iso at Theta.
  TElasticFactors Factors(int iso) const;

  // Result line of target isotope iso (1..NumIsotopes) for the scattered
  // projectile and for the recoil, and the lines of every isotope.
  virtual std::string ScatterLine(int iso) const = 0;
  virtual std::string RecoilLine(int iso) const = 0;
  std::vector<std::string> ScatterLines() const;
  std::vector<std::string> RecoilLines() const;

  bool Isotopes;
  TElement Projectile;
  double E0 = 0.0;     // keV
  double Theta = 0.0;  // rad; also the emission angle of recoils and products
  TElement TargetElement;

 private:
  bool FPresetDone = false;
};

// The name of the first element of the first layer of the global target;
// empty when there is none.
std::string FirstTargetElementName();

}  // namespace zorvik::gui
