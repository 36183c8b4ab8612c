/*
 * Describes a chemical element of a sample as a list of weighted isotopes and computes stopping
 * power, straggling, multiple-scattering angles and printable names from it. A global table, read
 * from the atom data file, supplies symbols, densities, masses and abundances; elements copy their
 * entry out of it, so it must be loaded before lookups give anything but the unknown element "XX".
 * Before a calculation, Init sets the mean mass and then attaches cross sections, stopping data
 * and straggling data that live in lists outside the element. The physics functions read those
 * pointers and mostly return 0 where data are lacking. Isotopes and attached data count from 1.
 */
#include "physics/nuclear/Element.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>

#include "core/Calc.h"
#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/MS.h"
#include "physics/nuclear/Stopping.h"

// Owned through this raw pointer: ElementInitialization creates the table, ElementFinalization
// deletes it. It is null before and after, which is why the code here tests it before use.
TListOfElements* ListOfElements = nullptr;

// ---------------------------------------------------------------------------
// Element names

std::string NormalizeElementName(std::string_view Name) {
  // The result has exactly two characters, so names can be compared with ==. " fE " becomes "Fe",
  // "h" becomes "H ", and an empty text or "Fe2" becomes "XX".
  std::string s = Trim(Name);
  const std::size_t length = Utf8Length(s);
  if (length == 0 || length > 2) return "XX";
  if (length == 1) s += ' ';
  // ASCII letters only; the bytes of other code points lie outside A..Z.
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  // The loop has lowered both letters, so only the first has to be raised again.
  if (s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  // Capitalising has turned "nn" into "Nn" and "XX" into "Xx"; these two symbols are put back in
  // their own spelling because callers compare exactly.
  if (s == "Nn") return "nn";
  if (s == "Xx") return "XX";
  return s;
}

bool IsUnknownElement(std::string_view Name) { return NormalizeElementName(Name) == "XX"; }

// Two unreadable names both normalise to "XX" and therefore count as the same element.
bool SameElementName(std::string_view Name1, std::string_view Name2) {
  return NormalizeElementName(Name1) == NormalizeElementName(Name2);
}

// ---------------------------------------------------------------------------
// TElement: construction and copies

namespace {

// Rounds to the nearest whole number, so 2.014 gives 2 and 55.845 gives 56.
int MassNumber(double M) { return static_cast<int>(std::nearbyint(M)); }

// The table entry of Z, null without a table or outside it.
const TElement* TableEntry(int Z) {
  return ListOfElements != nullptr ? ListOfElements->Entry(Z) : nullptr;
}

}  // namespace

TElement::TElement() { Reset(false); }

TElement::TElement(int Z0, bool UseIsotopes) : TElement() { GetAtomData(Z0, UseIsotopes); }

// A null source leaves the element unknown with concentration 0, because SetEqual then returns at
// once.
TElement::TElement(const TElement* AElement) : TElement() { SetEqual(AElement, false); }

TElement::~TElement() { DeleteAllIsotopes(); }

void TElement::Reset(bool KeepConcentration) {
  MakeUnknown();
  if (!KeepConcentration) c = 0.0;
}

// The concentration c is left alone, so GetAtomData can exchange the element while the amount set
// by the caller survives. Reset clears c separately.
void TElement::MakeUnknown() {
  DeleteAllIsotopes();
  Name = "XX";
  Z = -1;
  M = 0.0;
  Rho = 0.0;
  StraggData = nullptr;
}

void TElement::SetEqual(const TElement* Element, bool KeepConcentration) {
  // Copying an element onto itself has to stop here: the next step would delete the very isotopes
  // that are to be copied.
  if (Element == nullptr || Element == this) return;
  DeleteAllIsotopes();
  Name = Element->Name;
  Z = Element->Z;
  M = Element->M;
  Rho = Element->Rho;
  if (!KeepConcentration) c = Element->c;
  // Isotopes are new objects owned by this element, whereas the stopping and straggling data below
  // are shared by pointer and must outlive both elements.
  for (int i = 1; i <= Element->NumIsotopes; ++i) AddIsotope(Element->Isotope[i].get());
  NumStops = Element->NumStops;
  for (int i = 1; i <= NumStops; ++i) StopData[i] = Element->StopData[i];
  StraggData = Element->StraggData;
}

// Ownership goes to the caller while the element keeps a bare pointer, so the caller must hold the
// result for as long as the element may look up stopping data. When the element is full, nothing
// is created and null comes back.
std::unique_ptr<TStopData> TElement::CreateStopData(int AZ1, double AM1, int AZ2) {
  if (NumStops >= MaxElementStops) return nullptr;
  auto data = std::make_unique<TStopData>(AZ1, AM1, AZ2);
  ++NumStops;
  StopData[NumStops] = data.get();
  return data;
}

std::string TElement::DisplayName() const {
  // The neutron is shown as "n" whatever symbol the table stores for it; other names are returned
  // with their padding blank.
  if (Z == 0 && MassNumber(M) == 1) return "n";
  return Name;
}

// ---------------------------------------------------------------------------
// TElement: isotopes

bool TElement::AddIsotope(const TIsotope* AIsotope) {
  // Isotopes fill slots 1 to NumIsotopes without gaps. The loops over them dereference each slot
  // unchecked, so the count may rise only together with a filled slot.
  if (NumIsotopes >= MaxElementIsotopes) return false;
  ++NumIsotopes;
  Isotope[NumIsotopes] = std::make_unique<TIsotope>(AIsotope);
  return true;
}

bool TElement::DeleteIsotope(int iso) {
  if (iso < 1 || iso > NumIsotopes) return false;
  // Closes the gap by moving later isotopes down. Deleting 2 of 4 moves 3 to 2 and 4 to 3, and the
  // count falls to 3. Pointers to the surviving isotopes stay valid, since only their owners move.
  for (int i = iso; i < NumIsotopes; ++i) Isotope[i] = std::move(Isotope[i + 1]);
  // After a shift this slot is already empty; the reset does the freeing when the deleted isotope
  // is the last one.
  Isotope[NumIsotopes].reset();
  --NumIsotopes;
  return true;
}

void TElement::DeleteIsotopesExceptOne() {
  // Runs from the back, so no isotope has to be shifted.
  for (int i = NumIsotopes; i >= 2; --i) DeleteIsotope(i);
}

void TElement::DeleteAllIsotopes() {
  DeleteIsotopesExceptOne();
  // With an empty list this call returns false and changes nothing.
  DeleteIsotope(1);
  NumIsotopes = 0;
}

std::string TElement::IsotopeName(int iso, bool Isotopes) const {
  // The leading :: is needed because the member of the same name hides the free function. An index
  // outside the list gives the plain element name without a mass.
  if (iso >= 1 && iso <= NumIsotopes) return ::IsotopeName(Z, Isotope[iso]->M(), Isotopes);
  return ::IsotopeName(Z, 0.0, false);
}

std::string TElement::IsotopeDisplayName(int iso, bool Isotopes) const {
  return SuperScript(IsotopeName(iso, Isotopes));
}

void TElement::NormaliseIsotopes() {
  double sum = 0.0;
  for (int i = 1; i <= NumIsotopes; ++i) sum += Isotope[i]->c;
  // Abundances 0.2 and 0.6 sum to 0.8, so the factor 1.25 makes them 0.25 and 0.75.
  if (sum > 0.0) {
    const double factor = 1.0 / sum;
    for (int i = 1; i <= NumIsotopes; ++i) Isotope[i]->c *= factor;
  } else {
    // With no isotopes, or abundances that sum to 0, there is nothing to scale, so the natural
    // composition is loaded again. The element's concentration is kept.
    GetAtomData(Z, true);
  }
}

bool TElement::ContainsIsotope(int AZ, double AM) const {
  for (int i = 1; i <= NumIsotopes; ++i)
    if (Isotope[i]->Z() == AZ && SameIsotopeMass(Isotope[i]->M(), AM)) return true;
  return false;
}

TIsotope* TElement::GetIsotope(int AM) const {
  // The first match is returned. The element still owns it, so the pointer dies when that isotope
  // is deleted or the list is rebuilt.
  for (int i = 1; i <= NumIsotopes; ++i)
    if (SameIsotopeMass(AM, Isotope[i]->M())) return Isotope[i].get();
  return nullptr;
}

void TElement::MakeListOfIsotopes(int& N, TZandMList& IsotopeList, double cmin) const {
  // N is restarted here and entries are written from index 1. Isotopes beyond the list's capacity
  // are dropped without notice.
  N = 0;
  // An isotope of abundance 0 (tritium in natural hydrogen) is not in the
  // sample: it needs no reactions and no stopping data.
  for (int i = 1; i <= NumIsotopes; ++i)
    if (Isotope[i]->c >= cmin && Isotope[i]->c > 0 && N < TZandMList::Capacity)
      IsotopeList[++N] = {Z, Isotope[i]->M()};
}

void TElement::SetToIsotope(int AM) {
  // Slot 1 must exist before it is reused below; an element without isotopes gets an empty one
  // first.
  if (NumIsotopes == 0) Isotope[++NumIsotopes] = std::make_unique<TIsotope>();
  // The exact mass comes from the table and is 0 when the table does not list this mass number.
  // Name and density stay those of the element.
  M = ListOfElements != nullptr ? ListOfElements->IsotopeM(Z, AM) : 0.0;
  DeleteIsotopesExceptOne();
  TIsotope& first = *Isotope[1];
  first.Reset();
  first.SetZAndM(Z, M);
  first.c = 1.0;
}

void TElement::SetToMeanIsotope() {
  // Must be read before SetToIsotope, which throws the abundances away.
  const double m = MeanM();
  SetToIsotope(MassNumber(m));
  // Replaces the looked-up mass by the mean. Copper has a mean of about 63.55, which rounds to 64;
  // if the table lists no isotope 64, SetToIsotope has left a mass of 0, and these two lines
  // repair it in the element and in its isotope.
  M = m;
  Isotope[1]->Set_M(m);
}

void TElement::SetToAbundantIsotope() {
  // The choice rests on the natural abundances of the table, not on those currently set in this
  // element.
  const double m = ListOfElements != nullptr ? ListOfElements->IsotopeAbundantM(Z) : 0.0;
  SetToIsotope(MassNumber(m));
}

bool TElement::IsNatural() const {
  // An element without isotopes counts as natural, even when no table is loaded.
  if (NumIsotopes == 0) return true;
  const TElement* natural = TableEntry(Z);
  // An isotope beyond the table's list has no natural abundance to match.
  if (natural == nullptr || NumIsotopes > natural->NumIsotopes) return false;
  // Abundances are compared by position, not by mass, so both lists must have the same order. A
  // difference of 0.0001 already makes the element not natural.
  for (int i = 1; i <= NumIsotopes; ++i)
    if (std::abs(Isotope[i]->c - natural->Isotope[i]->c) > 1e-6) return false;
  return true;
}

bool TElement::IsConcentrationOK() const {
  double sum = 0.0;
  for (int i = 1; i <= NumIsotopes; ++i) sum += Isotope[i]->c;
  // A sum of 0.9995 passes and 0.998 fails; an element without isotopes sums to 0 and fails.
  return std::abs(sum - 1.0) <= 0.001;
}

double TElement::MeanM() const {
  // The sum is not divided by the total abundance, so it is a mean only when the abundances add up
  // to 1: 0.75 * 35 + 0.25 * 37 = 35.5, but halved abundances would give 17.75.
  double sum = 0.0;
  for (int i = 1; i <= NumIsotopes; ++i) sum += Isotope[i]->c * Isotope[i]->M();
  return sum;
}

// ---------------------------------------------------------------------------
// TElement: table data

void TElement::GetAtomData(std::string_view AElementName, bool UseIsotopes) {
  // The name may be this element's own, which MakeUnknown overwrites.
  const std::string nameCopy(AElementName);
  const std::string_view ElementName = nameCopy;
  MakeUnknown();
  if (ListOfElements == nullptr) return;
  const int z0 = ListOfElements->ElementZ(ElementName);
  if (z0 >= 0) {
    // The flag true keeps the caller's concentration instead of taking that of the table entry.
    SetEqual(TableEntry(z0), true);
    if (!UseIsotopes) SetToMeanIsotope();
    return;
  }
  // Names of single isotopes: deuterium, tritium, and "A " for helium-4.
  const std::string n = NormalizeElementName(ElementName);
  // The whole entry is loaded first for atomic number and density, then narrowed to one isotope.
  // The name is written last because SetEqual has just stored the parent's symbol.
  const auto single = [&](int AZ, int AM) {
    const TElement* entry = TableEntry(AZ);
    if (entry == nullptr) return;
    SetEqual(entry, true);
    SetToIsotope(AM);
    Name = n;
  };
  if (n == ListOfElements->HydrogenIsotopeName(2)) single(1, 2);
  if (n == ListOfElements->HydrogenIsotopeName(3)) single(1, 3);
  // The trailing blank matters, since n is in the padded form made by NormalizeElementName.
  if (n == "A ") single(2, 4);
}

void TElement::GetAtomData(int Z0, bool UseIsotopes) {
  // Numbers outside the table, or a missing table, lead to the unknown element; the concentration
  // survives in either case.
  if (ListOfElements != nullptr && Z0 >= 0 && Z0 <= ListOfElements->HighestElement()) {
    if (const TElement* entry = TableEntry(Z0)) SetEqual(entry, true);
    if (!UseIsotopes) SetToMeanIsotope();
  } else {
    MakeUnknown();
  }
}

void TElement::GetHydrogenIsotopeData(double AM) {
  const int a = MassNumber(AM);
  // Only mass numbers 1 to 3 have a hydrogen name. Anything else makes the element unknown and,
  // unlike a failed GetAtomData, also clears its concentration.
  if (a >= 1 && a <= 3) {
    GetAtomData(1, true);
    SetToIsotope(a);
    Name = ListOfElements != nullptr ? ListOfElements->HydrogenIsotopeName(AM) : "XX";
  } else {
    MakeUnknown();
    c = 0.0;
  }
}

void TElement::UpdateAtomData(bool BIsotopes) {
  // The refresh is done on a copy, so this element's abundances are still there to be carried
  // over.
  TElement T(this);
  T.GetAtomData(Name, BIsotopes);
  // Natural abundances are cleared before the transfer. An element holding only chlorine-35 at 1.0
  // thus ends up with 35 at 1.0 and 37 at 0, instead of gaining natural 37. An isotope whose mass
  // the reloaded list lacks is lost.
  for (int j = 1; j <= T.NumIsotopes; ++j) T.Isotope[j]->c = 0.0;
  for (int i = 1; i <= NumIsotopes; ++i)
    for (int j = 1; j <= T.NumIsotopes; ++j)
      if (SameIsotopeMass(Isotope[i]->M(), T.Isotope[j]->M())) T.Isotope[j]->c = Isotope[i]->c;
  // The concentration may be copied back too, because T took it from this element and GetAtomData
  // kept it.
  SetEqual(&T, false);
}

// ---------------------------------------------------------------------------
// TElement: initialisation before a calculation

void TElement::InitData() {
  // Density, nuclear stopping and kinematics use the mean mass M, so it must follow any change of
  // the abundances.
  M = MeanM();
  for (int i = 1; i <= NumIsotopes; ++i) Isotope[i]->Set_Z(Z);
}

bool TElement::InitCrSec(const TListOfCrSecs& ListOfCrSecs) {
  bool result = true;
  // Init stands before && so that it runs for each isotope even after one has failed; the other
  // order would skip the rest.
  for (int i = 1; i <= NumIsotopes; ++i) result = Isotope[i]->Init(ListOfCrSecs) && result;
  return result;
}

bool TElement::InitStop(const TZandMList& ProjList, int NumProj, TListOfStops& StopList,
                        const TCalc& Calc) {
  bool result = true;
  // Without a density the effective charge of heavy ions is undefined.
  if (Z >= 1 && ARho() <= 0.0)
    for (int i = 1; i <= NumProj; ++i)
      if (IsIon(ProjList[i].Z)) result = false;
  for (int i = 1; i <= NumProj && result; ++i)
    result = StopList.AddData(ProjList[i].Z, ProjList[i].M, Z, Calc);
  // The pointers are gathered afresh from the shared list, after the additions are done. This also
  // runs after a failure, so the element then holds whatever data the list has for its Z.
  NumStops = 0;
  for (int k = 1; k <= StopList.NumberOfStops(); ++k) {
    TStopData* data = StopList.StopData(k);
    if (data->Z2 != Z) continue;
    // More matching data than the element can hold is reported as a failure, not cut off silently.
    if (NumStops >= MaxElementStops) return false;
    ++NumStops;
    StopData[NumStops] = data;
  }
  return result;
}

bool TElement::InitStragg(const TZandMList& /*ProjList*/, int /*NumProj*/,
                          TListOfStraggs& StraggList) {
  // The outcome of AddData counts only when no entry for this Z is found. An entry already in the
  // list is enough for success.
  const bool read = StraggList.AddData(Z);
  for (int k = 1; k <= StraggList.NumberOfStraggs(); ++k)
    if (StraggList.StraggData(k)->Z2 == Z) {
      StraggData = StraggList.StraggData(k);
      return true;
    }
  return read;
}

bool TElement::Init(const TListOfCrSecs& ListOfCrSecs, TListOfStops& StopList,
                    TListOfStraggs& StraggList, const TCalc& Calc) {
  // Must come first: InitStop asks for the atomic density, which divides by the mean mass set
  // here.
  InitData();
  // A failure here is remembered but does not stop the run, so stopping and straggling data are
  // still attached. A failure in InitStop ends it before the straggling data.
  const bool crSecs = InitCrSec(ListOfCrSecs);
  int n = 0;
  TZandMList projList;
  // The projectiles that need stopping data are those named by the cross sections.
  ListOfCrSecs.MakeListOfProjectiles(n, projList);
  if (!InitStop(projList, n, StopList, Calc)) return false;
  return InitStragg(projList, n, StraggList) && crSecs;
}

// ---------------------------------------------------------------------------
// TElement: density, kinematics, multiple-scattering units

double TElement::ARho() const {
  // The unknown element has mass 0 and gets density 0 instead of a division by zero. Otherwise the
  // result is in atoms per cm^3: 2 g/cm^3 at mass 12 gives about 1.0e23.
  if (std::abs(M) <= 1e-20) return 0.0;
  return Rho * kAvogadro / M;
}

bool TElement::AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs) {
  bool result = true;
  for (int i = 1; i <= NumIsotopes; ++i)
    result = Isotope[i]->AddRBSRutherford(Z1, M1, RBSTyp, ListOfCrSecs) && result;
  return result;
}

bool TElement::AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs) {
  bool result = true;
  for (int i = 1; i <= NumIsotopes; ++i)
    result = Isotope[i]->AddERDRutherford(Z1, M1, ListOfCrSecs) && result;
  return result;
}

double TElement::CrossSecRutherford(int Z1, double M1, double E0, double Theta,
                                    TScreeningModel ScreeningModel) const {
  // A throwaway nucleus of the mean mass carries the Rutherford cross section, so the element's
  // own isotopes and their data stay untouched.
  TIsotope nucleus(Z, M);
  TCrSecData set(0, false);
  set.SetRBSRutherford(Z1, M1, Z, M, TCrSecKind::RBS);
  nucleus.NumCrSecs = 1;
  // The nucleus only points to the local set, which must therefore live until CrossSec has
  // returned.
  nucleus.CrSecData[1] = &set;
  return nucleus.CrossSec(E0, Theta, 1, ScreeningModel);
}

// The kinematics of a nucleus of the mean mass.
double TElement::K_Projectile(double M1, double Theta) const {
  return TIsotope(Z, M).K_Projectile1(M1, Theta);
}

double TElement::K_Recoil(double M1, double Theta) const {
  return TIsotope(Z, M).K_Recoil(M1, Theta);
}

namespace {

// pi * 1e15: D in 1e15 atoms/cm^2 to atoms/cm^2 times pi.
constexpr double kPi1e15 = 3141592653589793.0;

}  // namespace

double TElement::ScreeningRadius_LS(int Z0) const {
  // The test on Z0 keeps a negative base out of pow, which would give NaN. For Z0 = 1 and Z = 8
  // the terms are 1 and 4, so the radius is 4.685e-9 / sqrt(5) = 2.10e-9 cm.
  const double z0 = Z0 > 0 ? std::pow(Z0, 0.6666667) : 0.0;
  const double z2 = Z > 0 ? std::pow(Z, 0.6666667) : 0.0;
  if (z0 + z2 <= 0.0) return 0.0;
  return 4.685024805752885e-9 / std::sqrt(z0 + z2);
}

double TElement::Mu(int Z0, double E0) const {
  // Without charge on both sides there is no Coulomb scattering, and 0 avoids the division below.
  // PhiRedToPhi relies on this 0 to recognise the case.
  if (Z0 <= 0 || Z <= 0) return 0.0;
  return E0 * ScreeningRadius_LS(Z0) / (2.0 * Z0 * Z * kE2);
}

double TElement::DToTau(int Z0, double D) const {
  const double a = ScreeningRadius_LS(Z0);
  // For Z0 = 1 and Z = 8, a * a is 4.39e-18, so D = 1000 gives a reduced thickness of about 13.8.
  // TauToD is the exact inverse wherever the radius is not 0.
  return a * a * kPi1e15 * D;
}

double TElement::TauToD(int Z0, double Tau) const {
  const double a = ScreeningRadius_LS(Z0);
  if (a <= 0.0) return 0.0;
  return Tau / (a * a * kPi1e15);
}

double TElement::PhiToPhiRed(int Z0, double E0, double Phi) const { return Phi * Mu(Z0, E0); }

double TElement::PhiRedToPhi(int Z0, double E0, double PhiRed) const {
  const double mu = Mu(Z0, E0);
  if (mu == 0.0) return 0.0;
  return PhiRed / mu;
}

double TElement::MS_DeltaPhi(int Z0, double E0, double D, TMSModel MSModel) const {
  if (MSData == nullptr || (MSModel != TMSModel::Szilagyi && MSModel != TMSModel::Amsel))
    return 0.0;
  // The tables hold widths in reduced units: the thickness is reduced first, the width is looked
  // up, and it is then turned back into an angle at energy E0.
  const double tau = DToTau(Z0, D);
  const double width =
      MSModel == TMSModel::Szilagyi ? MSData->DeltaPhi_Szilagyi(tau) : MSData->DeltaPhi_Amsel(tau);
  return PhiRedToPhi(Z0, E0, width);
}

// ---------------------------------------------------------------------------
// TElement: stopping

namespace {

double Sq(double x) { return x * x; }

// ln(1 + (a x)^2) / x^2, with its limit a^2 at x = 0 (no electrons: the
// Fermi velocity vanishes).
double LogTermOverSquare(double a, double x) {
  if (x == 0.0) return a * a;
  return std::log(1.0 + Sq(a * x)) / (x * x);
}

// 1 / (1/lo + 1/hi); 0 when one of the two vanishes.
double HarmonicSum(double lo, double hi) {
  // The smaller branch dominates: 1 and 100 combine to 0.99, and 2 and 2 to 1. That lets a
  // low-energy and a high-energy law pass smoothly into each other.
  if (lo == 0.0 || hi == 0.0) return 0.0;
  return 1.0 / (1.0 / lo + 1.0 / hi);
}

// Reduced nuclear stopping in the universal potential.
double ReducedStopping(double Eps) {
  if (Eps <= 0.0) return 0.0;
  if (Eps <= 30.0)
    return std::log(1.0 + 1.1383 * Eps) /
           (2.0 * (Eps + 0.01321 * std::pow(Eps, 0.21226) + 0.19593 * std::pow(Eps, 0.5)));
  // At 30 this branch gives 0.0567 while the one above gives 0.0572, a step of about one percent
  // that BridgedReducedStopping smooths out.
  return std::log(Eps) / (2.0 * Eps);
}

// Cubic spline across the step of the two branches at 30, from 27 to 33.
struct TNuclearBridge {
  std::array<double, 3> x{27.0, 30.0, 33.0};
  std::array<double, 3> y{};
  std::array<double, 3> y2{};

  TNuclearBridge() {
    // The middle node is the average of both sides of the step, taken just below and just above
    // 30.
    y = {ReducedStopping(27.0), 0.5 * (ReducedStopping(30.0 - 1e-6) + ReducedStopping(30.0 + 1e-6)),
         ReducedStopping(33.0)};
    // End slopes are central differences over 0.1. Both points of each pair lie on the same side
    // of 30, so the step does not enter, and the spline leaves the plain curve at 27 and 33
    // without a kink.
    const double dy1 = (ReducedStopping(27.05) - ReducedStopping(26.95)) / 0.1;
    const double dyn = (ReducedStopping(33.05) - ReducedStopping(32.95)) / 0.1;
    SplinePreset(x, y, dy1, dyn, y2);
  }
};

double BridgedReducedStopping(double Eps) {
  if (Eps <= 27.0 || Eps >= 33.0) return ReducedStopping(Eps);
  // Built once, at the first energy that falls inside the bridge.
  static const TNuclearBridge bridge;
  double value = 0.0;
  SplineInterpolate(bridge.x, bridge.y, bridge.y2, Eps, value);
  return value;
}

// Effective charge of helium over log10 of the energy per mass unit.
constexpr std::array<double, 25> kQeffHeL = {-1.0,
                                             -0.000464943884998182,
                                             0.269022334729234,
                                             0.522157217406418,
                                             0.733325688107994,
                                             0.944625768345558,
                                             1.16435285578444,
                                             1.38201704257487,
                                             1.56584781867352,
                                             1.76117581315573,
                                             1.90417436828416,
                                             2.03221570329798,
                                             2.15472820744016,
                                             2.3023309286844,
                                             2.42357351973274,
                                             2.53554727917667,
                                             2.66388929862266,
                                             2.77771673860963,
                                             2.9258790893015,
                                             3.09881671704894,
                                             3.24184520431478,
                                             3.42439155441028,
                                             3.60014487926452,
                                             3.78675851840265,
                                             4.0};
// Paired by index with kQeffHeL: the eleventh entries say that at log10 E = 1.904 the charge
// fraction is 0.803. Both arrays must keep the same length and order.
constexpr std::array<double, 25> kQeffHeQ = {0.244948974278318,
                                             0.497091540865463,
                                             0.553443764080868,
                                             0.604979338490167,
                                             0.645058136914806,
                                             0.678896162899747,
                                             0.707389567353096,
                                             0.731505297315064,
                                             0.751265598839718,
                                             0.777045687202496,
                                             0.802745289615579,
                                             0.831203946092654,
                                             0.864233764672499,
                                             0.90598013223249,
                                             0.93893556754444,
                                             0.961821189203066,
                                             0.981784090317214,
                                             0.99267315869827,
                                             0.998398717947895,
                                             0.999949998749938,
                                             1.0,
                                             1.0,
                                             1.0,
                                             1.0,
                                             1.0};

// Mass of the second helium isotope of the table (helium-4); M1 when the
// table has none, so that the energy is not rescaled.
double HeliumMass(double M1) {
  const TElement* he = TableEntry(2);
  return he != nullptr && he->NumIsotopes >= 2 ? he->Isotope[2]->M() : M1;
}

}  // namespace

// Returns the effective charge as a fraction of Z1. The electron density gives the Fermi velocity,
// which with the ion's velocity gives a mean relative velocity; from that follows the ionisation
// fraction q, and a term for close collisions inside the ion's electron cloud is added.
double TElement::Qeff(int Z1, double E) const {
  if (Z1 < 1) return 0.0;
  E = std::max(E, 0.0);
  const double n = ARho() * 1e6 * Z;  // electrons per m^3
  const double v = std::sqrt(E * kVelocity2PerKeVPerU);
  const double vF =
      n > 0.0 ? std::pow(29.608813203268074 * n, 0.333333333333333) * 0.00011576417005068283 : 0.0;
  double vr = 0.0;
  if (v >= vF) {
    // With both velocities 0 the ion is at rest in a medium without electrons; vr then stays 0
    // instead of becoming 0/0.
    if (v > 0.0) vr = v * (1.0 + 0.2 * Sq(vF / v));
  } else {
    // The two branches meet at v = vF: this one gives 0.75 * (1 + 2/3 - 1/15) = 1.2 times vF, the
    // other 1 + 0.2 = 1.2 times vF.
    const double x = v / vF;
    vr = 0.75 * vF * (1.0 + 0.6666666666666 * x * x - 0.06666666666667 * x * x * x * x);
  }
  // Measures velocity against the ion's own electrons: for Z1 = 8 the power is 4, so yr is 1 at
  // four Bohr velocities.
  const double yr = vr / (2187700.0 * std::pow(Z1, 0.6666666666666));
  // The fit of the ionisation fraction turns negative below yr of about 0.13
  // (heavy ions at low velocity, e.g. gold below 40 keV/amu); the fraction is
  // held at 0 there, so the effective charge keeps its low-velocity limit
  // instead of falling through zero.
  const double q =
      std::clamp(1.0 - std::exp(0.803 * std::pow(yr, 0.3) - 1.3167 * std::pow(yr, 0.6) -
                                0.38157 * yr - 0.008983 * yr * yr),
                 0.0, 1.0);
  const double lambdaCorr = LambdaCorr != nullptr ? LambdaCorr->Factor(Z1) : 1.0;
  // The size of the electron cloud, shrinking to 0 as q reaches 1. Since q is held within 0 to 1,
  // the bracket in the denominator stays between 6/7 and 1. The optional correction table only
  // scales the result.
  const double lambda = 0.25 * 1.0583544218060001e-10 * std::pow(1.0 - q, 0.666666666666) /
                        (std::pow(Z1, 0.3333333333333) * (1.0 - 0.1428571428571 * (1.0 - q))) *
                        lambdaCorr;
  // 0.5 (1 - q) (vB / vF)^2 ln(1 + (2 lambda vF / (hbar/m))^2), finite as vF -> 0.
  return q + 0.5 * (1.0 - q) * Sq(2187700.0) *
                 LogTermOverSquare(2.0 * lambda / 0.00011576809842924932, vF);
}

double TElement::QeffHe(double E0) const {
  if (E0 <= 0.0) return 0.0;
  const double L = std::log10(E0);
  // Below 0.1 keV per mass unit the ion counts as neutral, above 10000 as fully stripped. Exactly
  // at 0.1 the table value 0.245 applies.
  if (L < -1.0) return 0.0;
  if (L > 4.0) return 1.0;
  return ArrayInterpolate(kQeffHeL, kQeffHeQ, L, 1.0);
}

const TStopData* TElement::FindStopData(int Z1, double M1) const {
  // The first match wins. Stopping takes a null result as zero stopping, so a projectile that was
  // not set up before the calculation appears to lose no energy.
  for (int i = 1; i <= NumStops; ++i) {
    const TStopData* d = StopData[i];
    // The particle's own mass first: the usual case, without rounding.
    if (d != nullptr && d->Z1 == Z1 && (d->M1 == M1 || d->IsDataForProjectile(Z1, M1))) return d;
  }
  return nullptr;
}

double TElement::Stopping(int Z1, double M1, double E0, const TCalc& Calc) const {
  if (E0 <= 0.0) return 0.0;
  const TStopData* data = FindStopData(Z1, M1);
  if (data == nullptr) return 0.0;
  // Photons (mass number 0) and neutrons (mass number 1) are not slowed down, even when data for
  // them are attached.
  if (Z1 == 0 && (MassNumber(M1) == 0 || MassNumber(M1) == 1)) return 0.0;
  if (M1 <= 0.0) return 0.0;
  switch (Calc.ElectronicStoppingModel) {
    // Each fit wants its energy in another form. Hydrogen takes energy per mass unit, heavy ions
    // the total energy plus the mass. Helium takes the energy helium-4 would have at the same
    // velocity: 1000 keV helium-3 is looked up at 4.0026 * 1000 / 3.016 = 1327 keV.
    case TElectronicStoppingModel::AndersenZiegler: {
      double s = 0.0;
      if (Z1 == 1)
        s = Stopping_H_AZ(*data, E0 / M1, Calc.HighEStopping);
      else if (Z1 == 2)
        // At the energy of a helium-4 ion of the same velocity.
        s = Stopping_He_AZ(*data, HeliumMass(M1) * E0 / M1, M1);
      else
        s = Stopping_HI_AZ(*data, E0, M1, Calc.HighEStopping);
      if (Calc.NuclearStoppingModel == TNuclearStoppingModel::Universal)
        s += Stopping_Nuclear(E0, Z1, M1);
      return s;
    }
    // These models share one route, a tabulated curve over the total energy. No separate nuclear
    // part is added here, whatever Calc.NuclearStoppingModel says.
    case TElectronicStoppingModel::ZieglerBiersack:
    case TElectronicStoppingModel::KKKNS:
    case TElectronicStoppingModel::XY:
    case TElectronicStoppingModel::SRIM:
    case TElectronicStoppingModel::DPASS:
      return Stopping_All_XY(*data, E0);
    default:
      return 0.0;
  }
}

double TElement::Stopping_Nuclear(double E0, double Z0, double M0) const {
  if (E0 <= 0.0 || Z0 <= 0.0 || Z <= 0 || M0 <= 0.0) return 0.0;
  const double z = std::pow(Z0, 0.23) + std::pow(Z, 0.23);
  // Reduced energy, which lets one universal curve serve all pairs. Helium (2, 4) of 100 keV in
  // silicon (14, 28) gives 91084 / 2695 = 33.8, just above the bridged range. M must already be
  // the mean mass.
  const double eps = 32.53 * M * E0 / (Z0 * Z * (M0 + M) * z);
  return 0.008462 * Z0 * Z * M0 * BridgedReducedStopping(eps) / ((M0 + M) * z);
}

double TElement::Stopping_H_AZ(const TStopData& SData, double E, bool HighEStopping) const {
  if (E <= 0.0) return 0.0;
  const TAZ_Array& A = SData.A_AZ;
  double s = 0.0;
  // E is in keV per mass unit. Up to 10 the stopping is proportional to velocity; above that, two
  // laws are combined. Without HighEStopping the combined form also serves beyond 1000.
  if (E <= 10.0) {
    s = A[1] * std::sqrt(E);
  } else if (E < 1000.0 || !HighEStopping) {
    s = HarmonicSum(A[2] * std::pow(E, 0.45), (A[3] / E) * std::log(1.0 + A[4] / E + A[5] * E));
  } else {
    // Bethe-Bloch with the shell corrections A8..A12; beta^2 < 1 below
    // about 466 MeV/amu.
    const double beta2 = E * 1.92966e11 / 8.98758e16;
    // At E = 1000, beta2 is 0.00215. From beta2 = 1 on, the expression has no meaning, so arg
    // becomes 0 and the function returns 0 before taking a logarithm.
    const double arg = beta2 < 1.0 ? A[7] * beta2 / (1.0 - beta2) : 0.0;
    if (arg <= 0.0) return 0.0;
    const double lnE = std::log(E);
    double shell = 0.0, power = 1.0;
    // Evaluates A8 + A9 lnE + ... + A12 lnE^4; power starts at 1 and gains one factor lnE per
    // term.
    for (int i = 0; i <= 4; ++i, power *= lnE) shell += A[8 + i] * power;
    s = (A[6] / beta2) * (std::log(arg) - beta2 - shell);
  }
  return 0.001 * s;
}

double TElement::Stopping_He_AZ(const TStopData& SData, double E0, double /*M0*/) const {
  if (E0 <= 0.0) return 0.0;
  const TAZ_Array& A = SData.A_AZ;
  const double e = 0.001 * E0;  // MeV
  // The first term takes the energy in keV, the second in MeV, as the coefficients of each were
  // fitted; mixing them up would shift the curve.
  return 0.001 *
         HarmonicSum(A[1] * std::pow(E0, A[2]), (A[3] / e) * std::log(1.0 + A[4] / e + A[5] * e));
}

double TElement::Stopping_HI_AZ(const TStopData& SData, double E0, double M0,
                                bool HighEStopping) const {
  if (M0 <= 0.0) return 0.0;
  const int Z1 = SData.Z1;
  const double zeta = Qeff(Z1, E0 / M0);
  // Hydrogen stopping at the same velocity.
  const double sH = Stopping_H_AZ(SData, (1.007825 / M0 * E0) / 1.007825, HighEStopping);
  // The ion slows down like hydrogen of the same velocity, multiplied by the square of its
  // effective charge: Z1 = 14 with zeta = 0.5 gives 49 times hydrogen. SData must therefore hold
  // the hydrogen coefficients of this target.
  return Sq(Z1 * zeta) * sH;
}

// Computes the stopping directly from coefficients. Stopping does not come through here, since its
// ZieglerBiersack case reads the tabulated curve. Energies are passed on per mass unit.
double TElement::Stopping_ZB(const TStopData& SData, double E0) const {
  const double M1 = SData.M1;
  if (SData.Z1 == 0) return Stopping_n(SData, E0);
  if (M1 <= 0.0) return 0.0;
  switch (SData.Z1) {
    case 1:
      return Stopping_H_ZB(SData, E0 / M1);
    case 2:
      return Stopping_He_ZB(SData, E0 / M1, M1);
    default:
      return Stopping_HI_ZB(SData, E0 / M1, M1);
  }
}

double TElement::Stopping_H_ZB(const TStopData& SData, double E) const {
  if (E <= 0.0) return 0.0;
  const TZB_Array& A = SData.A_ZB;
  const auto S = [&A](double e) {
    const double lo = A[1] * std::pow(e, A[2]) + A[3] * std::pow(e, A[4]);
    const double arg = A[7] / e + A[8] * e;
    // Coefficients that make the argument zero or negative give no stopping instead of a NaN from
    // the logarithm.
    if (arg <= 0.0) return 0.0;
    const double hi = (A[5] / std::pow(e, A[6])) * std::log(arg);
    return lo + hi != 0.0 ? lo * hi / (lo + hi) : 0.0;
  };
  double s = 0.0;
  if (E < 10.0) {
    // The fit is not used below 10. Its value there is scaled by a power of E that is 1 at E = 10,
    // so the curve has no jump; in silicon, E = 2.5 gives 0.25^0.45 = 0.54 of it.
    s = S(10.0) * std::pow(E / 10.0, Z > 6 ? 0.45 : 0.35);
  } else if (E <= 10000.0) {
    s = S(E);
  } else {
    const double x = std::log(E) / E;
    s = A[9] + A[10] * x + A[11] * x * x + A[12] / x;
  }
  return 0.001 * s;
}

double TElement::Stopping_He_ZB(const TStopData& SData, double E, double /*M0*/) const {
  if (E <= 0.0) return 0.0;
  // The polynomial below is in ln E and is held at E = 1 for lower energies. The square root
  // further down takes over from there: E = 0.25 gives half the value at 1.
  const double he = std::max(E, 1.0);
  const double B = std::log(he);
  const double A = 0.2865 + 0.1266 * B - 0.001429 * B * B + 0.02402 * B * B * B -
                   0.01135 * B * B * B * B + 0.001475 * B * B * B * B * B;
  // Square of the effective charge fraction: at E = 1, B is 0 and A is 0.2865, so gamma is 0.25.
  double gamma = 1.0 - std::exp(-std::min(A, 30.0));
  // Raises gamma slightly around ln E = 7.6, which is near 2000 keV per mass unit, and more so for
  // heavy targets.
  gamma *= Sq(1.0 + (0.007 + 0.00005 * Z) * std::exp(-Sq(7.6 - B)));
  // The factor 4 is the squared nuclear charge of helium; the 1000 undoes the scaling already done
  // in Stopping_H_ZB, which is applied again at the end.
  double s = 4000.0 * gamma * Stopping_H_ZB(SData, he);
  if (E < 1.0) s *= std::sqrt(E);
  return 0.001 * s;
}

double TElement::Stopping_HI_ZB(const TStopData& SData, double E, double /*M0*/) const {
  const int Z1 = SData.Z1;
  if (E <= 0.0 || Z1 < 1) return 0.0;
  const double vF = SData.vFermi;
  const double z23 = std::pow(Z1, 0.6667);
  // Relative velocity in Bohr velocities; without a Fermi velocity the ion's own.
  double vr = std::sqrt(E / 25.0);
  // Here v is the ratio to the Fermi velocity, while vF and vr are in Bohr velocities, with 25 keV
  // per mass unit for one of them. Both branches give 1.2 vF at v = 1.
  if (vF > 0.0) {
    const double v = std::sqrt(E / 25.0) / vF;
    if (v < 1.0)
      vr = 0.75 * vF * (1.0 + 0.6666666666666666 * v * v - 0.06666666666666667 * v * v * v * v);
    else
      vr = v * vF * (1.0 + 1.0 / (5.0 * v * v));
  }
  double yr = vr / z23;
  // Two floors hold yr up: 0.13, and the value belonging to one Bohr velocity. For Z1 = 8 the
  // second, 0.25, decides; for Z1 = 79 it is only 0.054 and 0.13 decides.
  yr = std::max(yr, 0.13);
  yr = std::max(yr, 1.0 / z23);
  const double A =
      -0.803 * std::pow(yr, 0.3) + 1.3167 * std::pow(yr, 0.6) + 0.38157 * yr + 0.008983 * yr * yr;
  const double q = std::clamp(1.0 - std::exp(-std::min(A, 50.0)), 0.0, 1.0);
  const double lambda = SData.IonLambda.Interpolate(q) / std::pow(Z1, 0.33333);
  // (1 / (2 vF^2)) (1 - q) ln(1 + (4 lambda vF / 1.919)^2), finite as vF -> 0.
  double zeta = q + 0.5 * (1.0 - q) * LogTermOverSquare(4.0 * lambda / 1.919, vF);
  zeta *= 1.0 +
          (1.0 / (Z1 * Z1)) * (0.08 + 0.0015 * Z) * std::exp(-Sq(7.6 - std::max(0.0, std::log(E))));
  double s = 0.0;
  // True only when neither floor was applied. An ion held at a floor takes the low-velocity
  // branch, as the fit for q no longer follows its energy.
  if (yr > std::max(1.0 / z23, 0.13)) {
    s = Sq(zeta * Z1) * 1000.0 * Stopping_H_ZB(SData, E) *
        SData.vFermiCorr.Interpolate(std::min(E, 9999.0));
  } else {
    // Low velocity: the stopping at the velocity limit, scaled by a power of E.
    double vmin = std::max(1.0, 0.13 * z23);
    // Finds the ion velocity whose relative velocity is the limit, by solving v + 0.2 vF^2 / v =
    // vmin. With vmin = 2 and vF = 1 the result is 1.894, and 1.894 + 0.2 / 1.894 = 2 confirms it.
    // The inner max prevents the root of a negative number.
    vmin = 0.5 * (vmin + std::sqrt(std::max(vmin * vmin - 0.8 * vF * vF, 0.0)));
    const double eMin = 25.0 * vmin * vmin;
    const double sMin =
        1000.0 * Stopping_H_ZB(SData, eMin) * SData.vFermiCorr.Interpolate(std::min(eMin, 9999.0));
    // The exponent depends on the pair: 0.55 for lithium ions, 0.375 for targets lighter than
    // nitrogen and, with ions below Z1 = 18, for silicon and germanium. Lithium is tested first
    // and keeps its value in those targets as well.
    double p = 0.47;
    if (Z1 == 3)
      p = 0.55;
    else if (Z < 7 || (Z1 < 18 && (Z == 14 || Z == 32)))
      p = 0.375;
    s = sMin * Sq(zeta * Z1) * std::pow(E / eMin, p);
  }
  return 0.001 * s;
}

double TElement::Stopping_H_He_KKKNS(const TStopData& SData, double E0, double M0) const {
  // The fit exists only for certain pairs of ion and target. For others the result is 0, which
  // does not mean that stopping is small.
  if (!TStopData::ExistData_KKKNS(SData.Z1, SData.Z2)) return 0.0;
  if (E0 <= 0.0 || M0 <= 0.0) return 0.0;
  const TKKKNS_Data& K = SData.KKKNS_Data;
  const double e = 0.001 * E0 / M0;  // MeV/amu
  const double denominator = K.a0 + K.a1 * std::sqrt(e) + K.a2 * e + K.a3 * std::pow(e, 1.0 + K.s);
  if (denominator == 0.0) return 0.0;
  return 0.001 * std::pow(e, K.s) * std::log(K.b * e + 2.718281828459) / denominator;
}

double TElement::Stopping_All_XY(const TStopData& SData, double E0) const {
  // A negative count is taken as empty, and all three arrays must reach n before one is indexed.
  const auto n = static_cast<std::size_t>(std::max(SData.NumXY, 0));
  if (n == 0 || SData.StoppingXY_E.size() < n || SData.StoppingXY_S.size() < n ||
      SData.StoppingXY_dSdE.size() < n)
    return 0.0;
  // Energies for which no interval is found give 0. Otherwise the curve is followed along its
  // slope from the node: 20 at 1000 with slope -0.01 gives 19 at 1100.
  const int i = SData.IntervalXY(E0);
  if (i < 0) return 0.0;
  const auto k = static_cast<std::size_t>(i);
  return SData.StoppingXY_S[k] + SData.StoppingXY_dSdE[k] * (E0 - SData.StoppingXY_E[k]);
}

// Neutrons and photons lose no energy to the electrons in this model, and the data and energy are
// ignored.
double TElement::Stopping_n(const TStopData& /*SData*/, double /*E0*/) const { return 0.0; }

double TElement::Stopping_Gamma(const TStopData& /*SData*/, double /*E0*/) const { return 0.0; }

// ---------------------------------------------------------------------------
// TElement: straggling

double TElement::Factor_Chu(double E) const {
  // Without data the factor 1 leaves the Bohr value unchanged.
  if (StraggData == nullptr) return 1.0;
  const auto& ev = StraggData->EValue;
  const auto& factor = StraggData->ChuFactor;
  // Beyond either end of the 14 nodes the end value is held, with no extrapolation. The two tests
  // also guarantee that the search below starts with E strictly between its ends.
  if (E >= ev[1]) return factor[1];
  if (E <= ev[14]) return factor[14];
  // Energies descend.
  int lo = 1, hi = 14;
  // Bisection that keeps ev[lo] >= E > ev[hi] and ends when the two nodes are neighbours.
  while (hi != lo + 1) {
    const int mid = (lo + hi) / 2;
    if (E > ev[mid])
      hi = mid;
    else
      lo = mid;
  }
  return Interpolate(ev[lo], factor[lo], ev[hi], factor[hi], E);
}

// Independent of energy. Helium in silicon gives 2.605e-4 * 4 * 14 = 0.0146; the other models
// multiply or extend this value.
double TElement::ElStraggling_Bohr(int Z1) const { return 2.605e-4 * (Z1 * Z1) * Z; }

double TElement::ElStraggling_Chu(int Z1, double M1, double E0) const {
  if (M1 <= 0.0) return 0.0;
  return ElStraggling_Bohr(Z1) * Factor_Chu(E0 / M1);
}

double TElement::ElStraggling_Yang(int Z1, double M1, double E0) const {
  if (E0 < 1e-6 || Z1 < 1 || Z < 1 || M1 <= 0.0) return 0.0;
  const double E = E0 / M1;    // keV/amu
  const double e = 0.001 * E;  // MeV/amu
  double gamma = 1.0, delta = 0.0;
  if (Z1 == 1) {
    const double G = 2.522 * (1.0 - std::exp(-1.04 * e));
    // A resonance-like extra term, largest when e is close to 0.694 MeV per mass unit. Protons
    // keep gamma = 1, as they carry no electrons in this model.
    delta = 0.1955 * G / (Sq(e - 0.6941) + G * G);
  } else {
    // Ions heavier than hydrogen share one resonance curve once the energy is scaled by both
    // charges.
    const double eps = e / (Z1 * std::sqrt(Z1 * Z));
    const double G = 0.3931 * (1.0 - std::exp(-3.812 * eps));
    delta = 0.01273 * (std::pow(Z1, 1.3333333333333) / std::pow(Z, 0.3333333333333)) * G /
            (Sq(eps - 0.03458) + G * G);
    // Helium uses its own charge table, heavier ions the general formula, which needs density and
    // mean mass to be set.
    gamma = Z1 == 2 ? QeffHe(E) : Qeff(Z1, E);
  }
  const double chi = StraggDataYang != nullptr ? StraggDataYang->Straggling_Chu(Z, E) : 1.0;
  // With full charge, chi = 1 and delta = 0 this is exactly the Bohr value.
  return (gamma * gamma * chi + delta) * 2.605e-4 * (Z1 * Z1) * Z;
}

double TElement::ElStraggling(int Z1, double M1, double E0,
                              TElectronicStragglingModel StragglingModel) const {
  switch (StragglingModel) {
    case TElectronicStragglingModel::Bohr:
      return ElStraggling_Bohr(Z1);
    case TElectronicStragglingModel::Chu:
      return ElStraggling_Chu(Z1, M1, E0);
    case TElectronicStragglingModel::Yang:
      return ElStraggling_Yang(Z1, M1, E0);
    default:
      return 0.0;
  }
}

// ---------------------------------------------------------------------------
// TElement: report

void TElement::WriteFile(std::ostream& F) const {
  F << Name << ' ' << FormatFixedWidth(c, 6, 4) << '\n';
  for (int i = 1; i <= NumIsotopes; ++i)
    F << IsotopeName(i, true) << ' ' << FormatFixedWidth(Isotope[i]->c, 6, 4) << "   ";
  F << '\n';
}

// ---------------------------------------------------------------------------
// THashTable

THashTable::THashTable() { Clear(); }

// The mark -1 for a free slot is also the atomic number of the unknown element, so a lookup needs
// no translation.
void THashTable::Clear() { HashArray.fill(-1); }

std::uint8_t THashTable::CharCode(char C) {
  return static_cast<std::uint8_t>(static_cast<unsigned char>(C) - static_cast<unsigned char>('A'));
}

// Maps a symbol to a number of its own, without collisions: one letter gives 0 to 25, two letters
// 26 to 701. "H " is trimmed and gives 7; "Fe" gives 5 + 26 * 4 + 26 = 135. Case does not matter,
// and other texts give -1.
int THashTable::GetElementHashCode(std::string_view Name) {
  const std::string s = Trim(Name);
  const auto letter = [](char ch, int& code) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return false;
    code = CharCode(ch);
    return true;
  };
  int c1 = 0, c2 = 0;
  if (s.size() == 1 && letter(s[0], c1)) return c1;
  if (s.size() == 2 && letter(s[0], c1) && letter(s[1], c2)) return c1 + 26 * c2 + 26;
  return -1;
}

// ---------------------------------------------------------------------------
// TListOfElements

namespace {

const char* const CRLF = "\r\n";
const char* const AtomDataFileName = "ATOMDATA.DAT";

void ShowOpenError(const std::string& FileName) {
  ReaderMessages().ShowReadFileError(
      FileName,
      std::string("The file could not be opened.") + CRLF +
          ConcatWords("Please check the path in", "Options > Preferences : Directories", "."));
}

void ShowFormatError(const std::string& FileName) {
  ReaderMessages().ShowReadFileError(
      FileName, std::string("It is either corrupt or has a wrong format.") + CRLF +
                    "Please reinstall ZORVIK.");
}

using TTable = std::array<std::unique_ptr<TElement>, MaxTableZ + 1>;

// One record: "Z symbol", the density, then 1 to 10 lines "mass abundance"
// ended by an empty line (or by the tenth isotope). Records must run 0, 1,
// 2, ... without gaps up to at most 100; anything else is a format error.
bool ReadRecords(TFreeFormatReader& F, TTable& Table, int& Count) {
  Count = 0;
  while (!F.SeekEof()) {
    int z = 0;
    // Because z must equal the running count, the table has no holes and Count - 1 is the highest
    // atomic number. The upper limit also protects the index into Table.
    if (!F.ReadInteger(z) || z != Count || z > MaxTableZ) return false;
    const std::string rest = F.ReadString();
    F.ReadLn();
    auto element = std::make_unique<TElement>();
    element->Z = z;
    // The symbol stands in the two characters after the separating one.
    element->Name = Utf8Copy(rest, 2, 2);
    // Padded to two characters, the same form as NormalizeElementName produces.
    if (Utf8Length(element->Name) == 1) element->Name += ' ';
    if (!F.ReadReal(element->Rho)) return false;
    F.ReadLn();
    int i = 0;
    // The test stands at the end, so a record without a single isotope line fails as a format
    // error.
    do {
      ++i;
      double mass = 0.0, abundance = 0.0;
      if (!F.ReadReal(mass) || !F.ReadReal(abundance)) return false;
      F.ReadLn();
      element->Isotope[i] = std::make_unique<TIsotope>(z, mass);
      element->Isotope[i]->c = abundance;
      element->NumIsotopes = i;
    } while (!F.SeekEoln() && i < MaxElementIsotopes);
    // The element's mass is not in the file but follows from its isotopes, so their abundances
    // must add up to 1 there.
    element->M = element->MeanM();
    Table[static_cast<std::size_t>(z)] = std::move(element);
    ++Count;
  }
  // A file without any record counts as an error too.
  return Count > 0;
}

}  // namespace

void TListOfElements::Reset() {
  for (auto& element : Element) element.reset();
  NumberOfElements = 0;
  // A stale symbol table would point into the emptied table.
  HashTable.Clear();
}

bool TListOfElements::ReadData() {
  // Without the program paths the file cannot be found.
  if (Path == nullptr) {
    Reset();
    ShowOpenError(AtomDataFileName);
    return false;
  }
  return ReadData(Path->AtomDataPath + AtomDataFileName);
}

bool TListOfElements::ReadData(const std::string& FileName) {
  // The old table is dropped before the attempt, so after a failure the list is empty and does not
  // keep earlier data.
  Reset();
  TFreeFormatReader F;
  if (!F.Open(FileName)) {
    ShowOpenError(FileName);
    return false;
  }
  // Records go into a local table first. A format error halfway therefore never shows up as a
  // partly filled list.
  TTable table;
  int count = 0;
  if (!ReadRecords(F, table, count)) {
    ShowFormatError(FileName);
    return false;
  }
  Element = std::move(table);
  NumberOfElements = count;
  // Has to follow the two assignments, since it reads the entries back through Entry and
  // HighestElement.
  MakeHashTable();
  return true;
}

void TListOfElements::MakeHashTable() {
  HashTable.Clear();
  // The atomic number is stored in a signed byte, which is wide enough for the table's limit of
  // 100.
  for (int z = 0; z <= HighestElement(); ++z)
    if (const TElement* e = Entry(z))
      HashTable.Slot(THashTable::GetElementHashCode(e->Name)) = static_cast<std::int8_t>(z);
}

// The table keeps ownership; the pointer is good only until the next Reset or ReadData.
const TElement* TListOfElements::Entry(int Z) const {
  if (Z < 0 || Z > HighestElement() || Z > MaxTableZ) return nullptr;
  return Element[static_cast<std::size_t>(Z)].get();
}

int TListOfElements::ElementZ(std::string_view Name) const {
  return HashTable.Slot(THashTable::GetElementHashCode(Name));
}

std::string TListOfElements::ElementName(int Z) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->Name : "XX";
}

std::string TListOfElements::DisplayName(int Z) const {
  const TElement* e = Entry(Z);
  if (e == nullptr) return "XX";
  if (Z == 0 && std::nearbyint(e->M) == 1.0) return "n";
  return e->Name;
}

std::string TListOfElements::IsotopeName(int Z, int iso, bool Isotopes) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->IsotopeName(iso, Isotopes) : "XX";
}

std::string TListOfElements::IsotopeDisplayName(int Z, int iso, bool Isotopes) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->IsotopeDisplayName(iso, Isotopes) : "XX";
}

// The names are padded to two characters so that GetAtomData can compare them with a normalised
// name.
std::string TListOfElements::HydrogenIsotopeName(double M) const {
  const double a = std::nearbyint(M);
  if (a == 1.0) return "H ";
  if (a == 2.0) return "D ";
  if (a == 3.0) return "T ";
  return "XX";
}

double TListOfElements::ElementM(int Z) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->M : 0.0;
}

double TListOfElements::ElementRho(int Z) const {
  const TElement* e = Entry(Z);
  return e != nullptr ? e->Rho : 0.0;
}

double TListOfElements::IsotopeM(int Z, int M) const {
  const int iso = IsotopeIso(Z, M);
  return iso > 0 ? Entry(Z)->Isotope[iso]->M() : 0.0;
}

double TListOfElements::IsotopeAbundantM(int Z) const {
  const TElement* e = Entry(Z);
  if (e == nullptr) return 0.0;
  double mass = 0.0, abundance = 0.0;
  // Of equally abundant isotopes the first is kept, and if no abundance is above 0 the mass
  // returned is 0.
  for (int i = 1; i <= e->NumIsotopes; ++i)
    if (e->Isotope[i]->c > abundance) {
      abundance = e->Isotope[i]->c;
      mass = e->Isotope[i]->M();
    }
  return mass;
}

int TListOfElements::IsotopeIso(int Z, int M) const {
  const TElement* e = Entry(Z);
  if (e == nullptr) return 0;
  for (int i = 1; i <= e->NumIsotopes; ++i)
    if (SameIsotopeMass(M, e->Isotope[i]->M())) return i;
  return 0;
}

void TListOfElements::ParseIsotope(std::string_view S, std::string& Name, int& Z, double& M) const {
  // The outputs start as "not found", so an early return leaves a consistent result.
  Name.clear();
  Z = -1;
  M = 0.0;
  std::string s;
  for (char ch : S)
    if (ch != ' ') s += ch;
  if (s.empty()) return;
  // The prefix for natural composition is removed, so "natSi" becomes "Si" and later receives the
  // mean mass of the element.
  if (const std::size_t p = s.find("nat"); p != std::string::npos) s.erase(p, 3);
  // Leading digits are the mass number; a text of digits only keeps its last
  // digit as the symbol.
  std::size_t i = 0;
  while (i + 1 < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  double massNumber = 0.0;
  // The mass number itself is handed out, not the exact isotope mass: "28Si" gives Z = 14 and M =
  // 28. Whether the table lists such an isotope is not checked.
  if (i > 0 && TryStrToNumber(std::string_view(s).substr(0, i), massNumber)) M = massNumber;
  const int z = ElementZ(std::string_view(s).substr(i));
  if (M == 0.0) M = ElementM(z);
  // A known mass with an unknown symbol is of no use, so M is cleared as well. "12" is split into
  // mass 1 and symbol "2" and ends here.
  if (z == -1 || M == 0.0) {
    M = 0.0;
    return;
  }
  Z = z;
  Name = ElementName(z);
}

// ---------------------------------------------------------------------------
// Unit functions

double StoppingTableMass(int Z1, double M1) {
  // Isotopes are matched by whole mass number, so a slightly different mass still finds the
  // table's value. That value is rounded to six decimals, 4.00260325 to 4.002603; without a match
  // the mass number is returned.
  const int A = MassNumber(M1);
  const TElement* entry = ListOfElements != nullptr ? ListOfElements->Entry(Z1) : nullptr;
  if (entry != nullptr)
    for (int i = 1; i <= entry->NumIsotopes; ++i) {
      const double M = entry->Isotope[i]->M();
      if (MassNumber(M) == A) return std::nearbyint(M * 1e6) / 1e6;
    }
  return A;
}

void ElementInitialization() {
  // Removes an earlier table first, so a repeated call does not leak it.
  ElementFinalization();
  ListOfElements = new TListOfElements();
  // The list stays allocated when reading fails. A pointer that is not null thus does not mean
  // that data are present; lookups then find no entry.
  ListOfElements->ReadData();
}

void ElementFinalization() {
  delete ListOfElements;
  // Setting null makes a second call harmless and lets the tests elsewhere see that the table is
  // gone. Entry pointers still held by others are invalid from here on.
  ListOfElements = nullptr;
}

std::string IsotopeName(int Z, double M, bool Isotopes) {
  const std::string name =
      Trim(ListOfElements != nullptr ? ListOfElements->DisplayName(Z) : std::string("XX"));
  // The mass goes in front, as in "28Si". An unknown element stays a bare "XX", since a mass would
  // say nothing there.
  if (Isotopes && name != "XX") return IsotopeMass(M) + name;
  return name;
}

std::string IsotopeMass(double M) {
  // + 0.0 turns a rounded -0 into 0.
  const double a = std::nearbyint(M) + 0.0;
  // Large enough for any finite double written without an exponent, which takes at most 309 digits
  // and a sign.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 0);
  return std::string(buf, res.ptr);
}

std::string IsotopeDisplayName(int Z, double M, bool Isotopes) {
  return SuperScript(IsotopeName(Z, M, Isotopes));
}

std::string ReactionName(const TCrSecData& CrSecData, bool Isotopes) {
  const TCrSecData& S = CrSecData;
  // Written as target(projectile,product)residual, for example "12C(2H,1H)13C"; without isotopes
  // the same reaction reads "C(H,H)C".
  return IsotopeName(S.ZAA, S.MAA, Isotopes) + "(" + IsotopeName(S.ZA, S.MA, Isotopes) + "," +
         IsotopeName(S.ZB, S.MB, Isotopes) + ")" + IsotopeName(S.ZBB, S.MBB, Isotopes);
}
