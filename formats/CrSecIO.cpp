#include "formats/CrSecIO.h"

#include <algorithm>
#include <cmath>

#include "core/Calc.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "formats/CrSecListIO.h"
#include "formats/R33IO.h"
#include "physics/transport/Target.h"
#include "simulation/Setup.h"

namespace {

constexpr double RecoilAngleLimit = 1.570795;  // rad, just below 90 degrees

// The largest backscattering angle of a projectile heavier than the target
// nucleus, x = M2 / M1 < 1.
double MaxBackscatteringAngle(double x) { return 0.999999 * std::asin(std::clamp(x, -1.0, 1.0)); }

// Kinematic factor of elastic backscattering; Second: the low-energy
// solution, which exists only for a projectile heavier than the target
// nucleus. 0 where the kinematics give no such particle.
double KBackscattering(double M1, double M2, double Theta, bool Second) {
  const double x = M2 / M1;
  if (M2 >= M1) {
    if (Second) return 0.0;
  } else if (Theta >= MaxBackscatteringAngle(x)) {
    return 0.0;
  }
  const double root = std::sqrt(std::max(0.0, x * x - std::sin(Theta) * std::sin(Theta)));
  const double k = (std::cos(Theta) + (Second ? -root : root)) / (1.0 + x);
  return k * k;
}

double KRecoil(double M1, double M2, double Theta) {
  if (Theta > RecoilAngleLimit) return 0.0;
  const double c = std::cos(Theta);
  return 4.0 * M1 * M2 * c * c / ((M1 + M2) * (M1 + M2));
}

// Adds the Rutherford set chosen where the kinematics allow it and removes
// an identical one where they do not.
void AddOrRemove(TCrSecData& Set, const char* Kind, const char* Suffix, bool Isotopes, double K,
                 TListOfCrSecs& List) {
  Set.Reaction = ConcatWords(Kind, ReactionName(Set, Isotopes), Suffix);
  if (K > 0.0) {
    List.AddCrSec(Set, true);
  } else if (const int k = List.CrSecInList(Set); k > 0) {
    List.DeleteCrSec(k);
  }
}

void UpdateRutherford(const TElement& Projectile, const TZandMList& TargetIsotopes, int N,
                      double Theta, bool Isotopes, TListOfCrSecs& List) {
  const int Z1 = Projectile.Z;
  const double M1 = Projectile.M;
  TCrSecData set(0, false);
  for (int k = 1; k <= N; ++k) {
    const TZandM& iso = TargetIsotopes[k];
    set.SetRBSRutherford(Z1, M1, iso.Z, iso.M, TCrSecKind::RBS);
    AddOrRemove(set, "RBS", "Rutherford cross section", Isotopes,
                KBackscattering(M1, iso.M, Theta, false), List);
  }
  for (int k = 1; k <= N; ++k) {
    const TZandM& iso = TargetIsotopes[k];
    set.SetRBSRutherford(Z1, M1, iso.Z, iso.M, TCrSecKind::RBS2);
    AddOrRemove(set, "RBS", "Rutherford cross section (low energy solution)", Isotopes,
                KBackscattering(M1, iso.M, Theta, true), List);
  }
  for (int k = 1; k <= N; ++k) {
    const TZandM& iso = TargetIsotopes[k];
    set.SetERDRutherford(Z1, M1, iso.Z, iso.M);
    AddOrRemove(set, "ERD", "Rutherford cross section", Isotopes, KRecoil(M1, iso.M, Theta), List);
  }
}

// How many target isotopes an item of the cross-section list serves: the
// projectile must agree in element and mass number, the target nucleus in
// element and, unless the item is for natural composition, mass number.
int Matches(const TCrSecData& Item, const TElement& Projectile, const TZandMList& TargetIsotopes,
            int N) {
  if (!SameElement(Item.ZA, Projectile.Z) || !SameIsotopeMass(Item.MA, Projectile.M)) return 0;
  int count = 0;
  for (int k = 1; k <= N; ++k)
    if (SameElement(Item.ZAA, TargetIsotopes[k].Z) &&
        (Item.AllIsotopes || SameIsotopeMass(Item.MAA, TargetIsotopes[k].M)))
      ++count;
  return count;
}

// Tabulated sets of the cross-section list for the target, added unchosen.
// A natural-composition set serves every isotope of its element; adding it
// again for the further isotopes only unchooses it unless the user chose it.
void AddTabulated(const TElement& Projectile, const TZandMList& TargetIsotopes, int N,
                  TSimulationMode SimulationMode, TListOfCrSecs& List) {
  if (Path == nullptr) return;
  TFreeFormatReader F;
  if (!F.Open(Path->CrSecDataPath + CrSecListFileName(SimulationMode))) return;
  TCrSecData data(2, false);
  while (!F.Eof()) {
    if (!ReadItemInCrSecList(F, data)) continue;
    const int count = Matches(data, Projectile, TargetIsotopes, N);
    if (count == 0) continue;
    bool error = false, usable = false;
    ReadR33FileHeader(data, error, usable);
    if (!usable || error) continue;
    ReadR33FileData(data, error, false);
    if (error) continue;
    for (int k = 1; k <= count; ++k) List.AddCrSec(data, false);
  }
}

}  // namespace

void MakeListOfCrSecs(const TElement& Projectile, const TZandMList& TargetIsotopes,
                      int NumTargetIsotopes, double Theta, bool Isotopes,
                      TSimulationMode SimulationMode, TListOfCrSecs& ListOfCrSecs) {
  if (NormalizeElementName(Projectile.Name) == "XX" || Projectile.Z < 0 || !(Projectile.M > 0.0))
    return;
  const int n = std::clamp(NumTargetIsotopes, 0, MaxZandM);
  ListOfCrSecs.UpdateProjectile(Projectile.Z, Projectile.M);
  ListOfCrSecs.UpdateIsotopes(TargetIsotopes, n);
  if (SimulationMode == TSimulationMode::Particles && Projectile.Z > 0)
    UpdateRutherford(Projectile, TargetIsotopes, n, Theta, Isotopes, ListOfCrSecs);
  if (Isotopes && n > 0) AddTabulated(Projectile, TargetIsotopes, n, SimulationMode, ListOfCrSecs);
}

void MakeListOfCrSecs(const TElement& Projectile, const TTarget& Target, const TSetup& Setup,
                      const TCalc& Calc, TSimulationMode SimulationMode,
                      TListOfCrSecs& ListOfCrSecs) {
  int n = 0;
  TZandMList isotopes;
  Target.MakeListOfIsotopes(n, isotopes, 0);
  MakeListOfCrSecs(Projectile, isotopes, n, Setup.Theta(), Calc.Isotopes, SimulationMode,
                   ListOfCrSecs);
}

std::string OldName2NewName(const std::string& Name) {
  const int i = PosX("Rutherford cross section", Name, 1);
  int p = PosX("RBS ", Name, 1);
  if (p == 0) p = PosX("ERD ", Name, 1);
  if (i == 0 || p == 0) return Name;
  std::string reaction = Utf8Copy(Name, p + 4, i - 6);
  std::erase(reaction, ' ');
  return Utf8Copy(Name, 1, 4) + reaction + " " +
         Utf8Copy(Name, i, static_cast<std::ptrdiff_t>(Utf8Length(Name)));
}
