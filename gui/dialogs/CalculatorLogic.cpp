/*
 * Does the calculators' work on private copies of the inputs. Preset fills the copies from the
 * globals, the loading methods change them one at a time, and ScatterLines and RecoilLines then
 * build one text per isotope of the target element through the virtual line methods of a derived
 * class. Isotope arrays count from 1, while the lists handed to the window count from 0.
 */
#include "gui/dialogs/CalculatorLogic.h"

#include <cmath>

#include "core/Calc.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "physics/transport/Layer.h"
#include "physics/transport/Target.h"
#include "simulation/Globals.h"
#include "simulation/Setup.h"

namespace zorvik::gui {

TElasticFactors ElasticFactors(double M1, double M2, double Theta) {
  const TIsotope nucleus(0, M2);
  return {nucleus.K_Projectile1(M1, Theta), nucleus.K_Projectile2(M1, Theta),
          nucleus.K_Recoil(M1, Theta)};
}

// The blanks put the middle of T about 22 characters from the start whatever its length. "Si" with
// "1135.048" becomes 5 characters, 17 - 4 = 13 blanks and the value.
std::string CalculatorLineText(std::string_view Name, std::string_view T1, std::string_view T2) {
  std::string line(Name);
  for (std::size_t n = Utf8Length(Name); n < 5; ++n) line += ' ';
  std::string T(T1);
  if (!T2.empty()) T = T + "   " + std::string(T2);
  // In the default rounding mode a length of 9 gives 4 and one of 11 gives 6.
  const double R = std::nearbyint(static_cast<double>(Utf8Length(T)) / 2.0);
  // Without the test a long T would make the count negative, which an unsigned size cannot hold.
  if (R <= 16.0) line.append(static_cast<std::size_t>(17.0 - R), ' ');
  return line + T;
}

// Z counts only at mass 1; from mass 2 on the rounded mass alone decides.
int IncidentItemOf(const TElement& Particle, int Current, bool HydrogenForAnyZ) {
  const double A = std::nearbyint(Particle.M);
  if (A == 1.0) {
    if (Particle.Z == 0) return iiNeutron;
    if (Particle.Z == 1 || HydrogenForAnyZ) return iiHydrogen;
    return Current;
  }
  if (A == 2.0) return iiDeuteron;
  if (A == 3.0) return iiHelium3;
  if (A == 4.0) return iiHelium4;
  return iiOther;
}

void TCalculatorLogic::Preset() {
  if (::Projectile) Projectile.SetEqual(::Projectile, false);
  if (::Setup) {
    E0 = ::Setup->E0;
    Theta = ::Setup->Theta();
  }
  // A changed setting reloads the target element, as a click on the check box would.
  if (::Calc && ::Calc->Isotopes != Isotopes) SetIsotopes(::Calc->Isotopes);
  // This follows the isotope setting because SetTargetName loads with it. The flag is set even if
  // no name is found, so later presets never replace the target.
  if (!FPresetDone) {
    FPresetDone = true;
    if (const std::string name = FirstTargetElementName(); !name.empty()) SetTargetName(name);
  }
}

std::string FirstTargetElementName() {
  // Each test protects the next access, so their order matters.
  if (!::Target || ::Target->NumberOfLayers() < 1 || !::Target->Layer[1]) return {};
  const TLayer& layer = *::Target->Layer[1];
  if (layer.NumElements < 1 || !layer.Element[1] || layer.Element[1]->Z < 0) return {};
  return Trim(layer.Element[1]->Name);
}

void TCalculatorLogic::LoadIncidentItem(int Item) {
  int Z = 0, iso = 1;
  switch (Item) {
    case iiNeutron:
      break;
    case iiHydrogen:
      Z = 1;
      break;
    case iiDeuteron:
      Z = 1;
      iso = 2;
      break;
    case iiHelium3:
      Z = 2;
      break;
    case iiHelium4:
      Z = 2;
      iso = 2;
      break;
    default:
      return;
  }
  Projectile.GetAtomData(Z, true);
  // A table without that isotope leaves the element's mean mass.
  if (iso <= Projectile.NumIsotopes) Projectile.M = Projectile.Isotope[iso]->M();
}

void TCalculatorLogic::LoadOtherParticle(std::string_view Name) {
  // Loaded first, as the line below looks up the mass by the new Z.
  Projectile.GetAtomData(Name, true);
  if (ListOfElements) Projectile.M = ListOfElements->IsotopeAbundantM(Projectile.Z);
}

std::string TCalculatorLogic::OtherParticleText() const { return Trim(Projectile.DisplayName()); }

std::vector<std::string> TCalculatorLogic::MassList(bool RoundedMasses, int& Selected) {
  const double M = Projectile.M;
  // The name is passed as a copy because the call refills the element that holds it. The mass
  // chosen earlier is put back afterwards.
  Projectile.GetAtomData(std::string(Projectile.Name), true);
  Projectile.M = M;
  std::vector<std::string> masses;
  Selected = Projectile.NumIsotopes > 0 ? 0 : -1;
  for (int i = 1; i <= Projectile.NumIsotopes; ++i) {
    const double m = Projectile.Isotope[i]->M();
    masses.push_back(RoundedMasses ? IsotopeMass(m) : FloatToStrX(0, m));
    if (SameIsotopeMass(m, M)) Selected = i - 1;
  }
  return masses;
}

void TCalculatorLogic::ChooseMass(int Index) {
  // Index -1, meaning no entry, is ignored.
  if (Index >= 0 && Index < Projectile.NumIsotopes)
    Projectile.M = Projectile.Isotope[Index + 1]->M();
}

void TCalculatorLogic::SetTargetName(std::string_view Name) {
  TargetElement.GetAtomData(Name, Isotopes);
}

void TCalculatorLogic::SetIsotopes(bool Value) {
  Isotopes = Value;
  TargetElement.GetAtomData(std::string(TargetElement.Name), Isotopes);
}

std::string TCalculatorLogic::LineName(int iso) const {
  std::string name = TargetElement.IsotopeDisplayName(iso, Isotopes);
  if (!Isotopes) name += "   ";
  return name;
}

TElasticFactors TCalculatorLogic::Factors(int iso) const {
  return ElasticFactors(Projectile.M, TargetElement.Isotope[iso]->M(), Theta);
}

std::vector<std::string> TCalculatorLogic::ScatterLines() const {
  std::vector<std::string> lines;
  for (int i = 1; i <= TargetElement.NumIsotopes; ++i) lines.push_back(ScatterLine(i));
  return lines;
}

std::vector<std::string> TCalculatorLogic::RecoilLines() const {
  std::vector<std::string> lines;
  for (int i = 1; i <= TargetElement.NumIsotopes; ++i) lines.push_back(RecoilLine(i));
  return lines;
}

}  // namespace zorvik::gui
