/*
 * Computes two-body kinematics and Rutherford-type cross-sections for one target nucleus, and
 * binds that nucleus to the chosen data sets of a list. The methods built on RBSValue first turn
 * away energies and angles where the formula breaks down, then let it combine angle terms with an
 * energy part. The angle terms lie in a thread-local table keyed by the nucleus, not in the
 * objects, so copies and temporaries of one nucleus share them. The universal variants blend the
 * unscreened and Andersen methods, and the universal recoil value swaps the two nuclei and uses
 * backscattering. The product-energy methods give 0 until Init or SetEqual has supplied data sets.
 */
#include "physics/nuclear/Isotope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Constants.h"
#include "core/GaussLegendre.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Universal.h"

namespace {

// (e^2/4)^2 in mb keV^2.
constexpr double C0 = 1295936.1854910904;
// keV: Andersen screening energy and L'Ecuyer correction.
constexpr double CA = 0.04873;
// mb keV^2: the program's constants of the unscreened recoil formula and of
// the closed lab-frame formula (close to, not equal to, 16 C0 and 4 C0).
constexpr double CR = 2.0731e7;
constexpr double CT = 5183743.6297;
// Below this angle the first-solution formulas grow without bound as 1/sin^4, so they report 0
// instead.
constexpr double ThetaMin = 0.00017453278;  // rad, about 0.01 degree
constexpr double EMinimum = 1e-6;           // keV
constexpr double AngleFraction = 0.999999;  // of the largest scattering angle
// About 1.6e-6 rad short of 90 degrees. The unscreened and universal recoil cross-sections end
// here because cos^3 in the denominator goes to zero.
constexpr double ThetaRecoilMax = 1.570794756;
// About 1.3e-6 rad short of 90 degrees, so the recoil energy ends marginally later than the recoil
// cross-section; it also keeps tan(Theta) finite in the derivative.
constexpr double KRecoilMax = 1.570795;
constexpr double ThetaUniversalRecoilMin = 0.0001745329251994;

double Sqr(double x) { return x * x; }
double Pow4(double x) { return Sqr(Sqr(x)); }

// Largest lab angle of elastic scattering times 0.999999 (pi/2 for equal masses).
double LargestAngle(double M1, double M2) {
  // The clamp keeps asin defined when M2 > M1, but the result is then just below 90 degrees
  // although such a pair scatters to any angle. Callers therefore compare the masses before they
  // use this limit. Example: M1 = 4, M2 = 1 gives asin(0.25), about 0.2527 rad.
  return AngleFraction * std::asin(std::clamp(M2 / M1, -1.0, 1.0));
}

// Andersen screening energy of a pair, keV.
double AndersenV1(int Za, int Zb) {
  // Symmetric in the two nuclei, so the order of the arguments does not matter. Example: Z 2 and
  // 79 give 0.04873 * 158 * sqrt(1.587 + 18.41), about 34.4 keV.
  return CA * Za * Zb *
         std::sqrt(std::pow(Za, 0.6666666666666666) + std::pow(Zb, 0.6666666666666666));
}

// Andersen factor for u = V1/Ecm and 1/sin(theta_cm/2).
double AndersenFactor(double u, double sinTheta_CM2) {
  // sinTheta_CM2 is the reciprocal of the sine. At theta_cm = 180 degrees it is 1 and the factor
  // reduces to 1 / (1 + u/2)^2; u = 0.0176 then gives about 0.983. Smaller angles raise the
  // reciprocal and so lower the factor.
  return Sqr(1.0 + u / 2.0) / Sqr(1.0 + u + Sqr(u * sinTheta_CM2 / 2.0));
}

// The angle terms a thread keeps: per slot a few entries, each for the last
// key of the nuclei (Z, M) that map to it. The terms are a function of the
// key alone, so a value from the memo is the value computed anew.
struct TAngleTermsEntry {
  int Z2 = -1;
  double M2 = 0.0;
  TRBSCache Terms;
};
constexpr int AngleTermsWays = 16;
// One table per thread, so lookups need no lock and a reference into it must not be handed to
// another thread.
thread_local std::array<std::array<TAngleTermsEntry, AngleTermsWays>, TIsotope::NumRBSCaches>
    KeptTerms;

// The entry becomes that of the nucleus (Z2, M2), without terms.
[[gnu::noinline]] void Claim(TAngleTermsEntry& e, int Z2, double M2) {
  // Kept out of line so that the inlined lookup stays short. The terms have to be cleared together
  // with the key change: InCache is asked only about projectile and angle and would otherwise
  // accept the terms of the previous nucleus.
  e.Z2 = Z2;
  e.M2 = M2;
  e.Terms.Reset();
}

inline TAngleTermsEntry& AngleTermsEntry(int Slot, int Z2, double M2) {
  std::uint64_t bits;
  // The bit pattern of the mass enters the hash, so isotopes of one element can land in different
  // ways.
  std::memcpy(&bits, &M2, sizeof bits);
  static_assert(AngleTermsWays == 16);
  // The shift by 60 leaves the top four bits, a way of 0..15, which is why the number of ways is
  // asserted to be 16. A change of AngleTermsWays needs a matching shift.
  const std::uint64_t way = ((bits ^ static_cast<std::uint64_t>(Z2)) * 0x9E3779B97F4A7C15ull) >> 60;
  TAngleTermsEntry& e = KeptTerms[static_cast<std::size_t>(Slot)][way];
  // Two nuclei that hash to the same way evict each other. That costs a recomputation but never
  // gives a wrong value, because the full key is compared here.
  if (e.Z2 != Z2 || e.M2 != M2) [[unlikely]]
    Claim(e, Z2, M2);
  return e;
}

}  // namespace

// --- TRBSCache -------------------------------------------------------------

void TRBSCache::Reset() { *this = TRBSCache{}; }

void TRBSCache::GetValues(double& AsinTheta, double& AcosTheta, double& AsinTheta_CM2,
                          double& AG) const {
  AsinTheta = sinTheta;
  AcosTheta = cosTheta;
  AsinTheta_CM2 = sinTheta_CM2;
  AG = G;
}

void TRBSCache::GetValues(double& AsinTheta, double& AcosTheta, double& AsinTheta_CM2, double& AG,
                          double& AV1LJ) const {
  GetValues(AsinTheta, AcosTheta, AsinTheta_CM2, AG);
  AV1LJ = V1LJ;
}

void TRBSCache::SetValues(int AZ1, double AM1, double ATheta, double AcosTheta) {
  Z1 = AZ1;
  M1 = AM1;
  Theta = ATheta;
  cosTheta = AcosTheta;
}

void TRBSCache::SetValues(int AZ1, double AM1, double ATheta, double AsinTheta, double AcosTheta,
                          double AsinTheta_CM2, double AG) {
  SetValues(AZ1, AM1, ATheta, AcosTheta);
  sinTheta = AsinTheta;
  sinTheta_CM2 = AsinTheta_CM2;
  G = AG;
}

void TRBSCache::SetValues(int AZ1, double AM1, double ATheta, double AsinTheta, double AcosTheta,
                          double AsinTheta_CM2, double AG, double AV1LJ) {
  SetValues(AZ1, AM1, ATheta, AsinTheta, AcosTheta, AsinTheta_CM2, AG);
  V1LJ = AV1LJ;
}

// --- Life cycle ------------------------------------------------------------

TIsotope::TIsotope() { Reset(); }

TIsotope::TIsotope(int AZ, double AM) : TIsotope() { SetZAndM(AZ, AM); }

TIsotope::TIsotope(const TIsotope* AIsotope) { SetEqual(AIsotope); }

// Null when the slot is out of range or no terms for this projectile and angle are kept. The
// pointer leads into the calling thread's table, and later calculations on that thread may
// overwrite what it shows. Even this query can evict another nucleus, since the lookup claims the
// entry.
const TRBSCache* TIsotope::KeptAngleTerms(int Slot, int Z1, double M1, double Theta) const {
  if (Slot < 0 || Slot >= NumRBSCaches) return nullptr;
  const TRBSCache& terms = AngleTermsEntry(Slot, F_Z, F_M).Terms;
  return terms.InCache(Z1, M1, Theta) ? &terms : nullptr;
}

void TIsotope::Reset() {
  F_Z = -1;
  F_M = 0.0;
  c = 0.0;
  // The old pointers stay in their slots; the count alone makes them unreachable, so readers have
  // to check it first.
  NumCrSecs = 0;
}

// Null or the object itself leaves everything unchanged. The data sets are copied as pointers and
// remain the property of the list, which must outlive both isotopes.
void TIsotope::SetEqual(const TIsotope* AIsotope) {
  if (AIsotope == nullptr || AIsotope == this) return;
  SetZAndM(AIsotope->F_Z, AIsotope->F_M);
  c = AIsotope->c;
  NumCrSecs = AIsotope->NumCrSecs;
  for (int i = 1; i <= NumCrSecs && i <= MaxIsotopeCrSecs; ++i)
    CrSecData[i] = AIsotope->CrSecData[i];
}

void TIsotope::Set_Z(int Value) { F_Z = Value; }

void TIsotope::Set_M(double Value) { F_M = Value; }

// No kept angle terms need clearing here, because they are looked up by the current Z and mass.
// The bound data sets are not rechecked; Init has to run again for a new nucleus.
void TIsotope::SetZAndM(int AZ, double AM) {
  F_Z = AZ;
  F_M = AM;
}

// --- Data sets -------------------------------------------------------------

bool TIsotope::Init(const TListOfCrSecs& AListOfCrSecs) {
  // Rebuilds the binding from nothing, so sets no longer chosen drop out and a repeated call adds
  // no duplicates.
  NumCrSecs = 0;
  bool all = true;
  for (int i = 1; i <= AListOfCrSecs.NumberOfCrSecs; ++i) {
    TCrSecData* set = AListOfCrSecs.CrSecData[i].get();
    if (!AListOfCrSecs.Choose[i] || !SameElement(set->ZAA, F_Z)) continue;
    // A set marked AllIsotopes matches on the element alone; the others must also match the mass.
    if (!set->AllIsotopes && !SameIsotopeMass(set->MAA, F_M)) continue;
    if (NumCrSecs == MaxIsotopeCrSecs) {
      all = false;  // no slot left: the surplus is refused
      continue;
    }
    // Slots are filled from 1 in list order, and this position is the CrSecNumber that the
    // product-energy methods expect.
    CrSecData[++NumCrSecs] = set;
  }
  return all;
}

bool TIsotope::AddRBSRutherford(int Z1, double M1, TCrSecKind RBSTyp, TListOfCrSecs& ListOfCrSecs) {
  ListOfCrSecs.AddRBSRutherford(Z1, M1, F_Z, F_M, RBSTyp);
  // Rescans the whole list, so false can stem from any chosen set of this nucleus that found no
  // slot, not just from the new one.
  return Init(ListOfCrSecs);
}

bool TIsotope::AddERDRutherford(int Z1, double M1, TListOfCrSecs& ListOfCrSecs) {
  ListOfCrSecs.AddERDRutherford(Z1, M1, F_Z, F_M);
  return Init(ListOfCrSecs);
}

// --- Kinematics ------------------------------------------------------------

double TIsotope::K_Projectile1(double M1, double Theta) const {
  const double g = F_M / M1;
  // Without this test the root below would be of a negative number for a heavier projectile. Equal
  // masses pass: beyond 90 degrees the cosine and the root cancel and K becomes 0.
  if (M1 > F_M && Theta >= LargestAngle(M1, F_M)) return 0.0;
  const double s = std::sin(Theta);
  // Example: M1 = 4 on mass 28 at 180 degrees has g = 7, so K = ((-1 + 7) / 8)^2 = 0.5625.
  return Sqr((std::cos(Theta) + std::sqrt(g * g - s * s)) / (1.0 + g));
}

// The minus sign of the root is a second real solution only for a projectile heavier than the
// target, so equal masses give 0 too.
double TIsotope::K_Projectile2(double M1, double Theta) const {
  if (M1 <= F_M || Theta >= LargestAngle(M1, F_M)) return 0.0;
  const double g = F_M / M1;
  const double s = std::sin(Theta);
  return Sqr((std::cos(Theta) - std::sqrt(g * g - s * s)) / (1.0 + g));
}

double TIsotope::K_Projectile_Deriv(double M1, double Theta) const {
  const double s = std::sin(Theta);
  const double w = F_M * F_M - Sqr(M1 * s);
  // The derivative of ln K is -2 M1 sin / sqrt(w), hence the multiplication by K below. It
  // diverges at the largest angle, where w reaches 0; there and beyond, the slope is set to 0.
  const double f = w < 1e-7 ? 0.0 : -2.0 * M1 * s / std::sqrt(w);
  return f * K_Projectile1(M1, Theta);
}

double TIsotope::K_Recoil(double M1, double Theta) const {
  if (Theta > KRecoilMax) return 0.0;
  return 4.0 * M1 * F_M * Sqr(std::cos(Theta)) / Sqr(M1 + F_M);
}

double TIsotope::K_Recoil_Deriv(double M1, double Theta) const {
  if (Theta > KRecoilMax) return 0.0;
  return -2.0 * std::tan(Theta) * K_Recoil(M1, Theta);
}

namespace {

// Energy of a reaction product of mass Mout (the other product Mother)
// emitted at Theta; the solution with the plus sign.
double ProductEnergy(const TCrSecData& set, double E, double Theta, double Mout, double Mother) {
  // With Q = 0 and unchanged masses, B and D become (MA/sum)^2 and (MAA/sum)^2, and the result is
  // E times K_Projectile1. A negative r means that the product cannot be emitted at this angle or
  // that the energy is below threshold.
  if (E < 1e-6) return 0.0;
  const double ET = E + set.Q;
  if (std::fabs(ET) < 1e-6) return 0.0;
  const double d = 1.0 / ((set.MA + set.MAA) * (Mout + Mother));
  const double h = 1.0 + set.MA * set.Q / (set.MAA * ET);
  const double B = set.MA * Mout * (E / ET) * d;
  const double D = set.MAA * Mother * d * h;
  const double r = D / B - Sqr(std::sin(Theta));
  if (r < 0.0) return 0.0;
  return B * Sqr(std::cos(Theta) + std::sqrt(r)) * ET;
}

}  // namespace

double TIsotope::E_Light(double E, double Theta, int CrSecNumber) const {
  if (CrSecNumber < 1 || CrSecNumber > NumCrSecs) return 0.0;
  const TCrSecData& set = *CrSecData[CrSecNumber];
  // A massless light product (a photon) has no energy from these kinematics.
  if (set.MLight() < 1e-6) return 0.0;
  return ProductEnergy(set, E, Theta, set.MLight(), set.MHeavy());
}

// Same formula as E_Light with the two product masses exchanged; Theta is the emission angle of
// the heavy product.
double TIsotope::E_Heavy(double E, double Theta, int CrSecNumber) const {
  if (CrSecNumber < 1 || CrSecNumber > NumCrSecs) return 0.0;
  const TCrSecData& set = *CrSecData[CrSecNumber];
  return ProductEnergy(set, E, Theta, set.MHeavy(), set.MLight());
}

// The energy of the product of mass MB is (b cos + v)^2, and this is its derivative by Theta. The
// result is thus an energy per radian, not divided by E. Where q is not positive, v is 0 and the
// method returns 0 rather than divide by it.
double TIsotope::K_NRA_Deriv(double E, double Theta, int CrSecNumber) const {
  if (CrSecNumber < 1 || CrSecNumber > NumCrSecs) return 0.0;
  const TCrSecData& set = *CrSecData[CrSecNumber];
  const double sum = set.MA + set.MAA;
  const double b = std::sqrt(set.MA * set.MB * E) / sum;
  const double k = std::cos(Theta);
  const double q = Sqr(b * k) + (sum - set.MB) / sum * set.Q + (set.MAA - set.MB) / sum * E;
  const double v = q > 0.0 ? std::sqrt(q) : 0.0;
  if (std::fabs(v) <= 1e-20) return 0.0;
  return -2.0 * b * std::sin(Theta) * Sqr(b * k + v) / v;
}

// --- Rutherford cross-sections ---------------------------------------------

bool TIsotope::BeyondLargestAngle(double M1, double Theta) const {
  return Theta > LargestAngle(M1, F_M);
}

// Reciprocal of the centre-of-mass energy. Example: M1 = 4 on mass 28 at 2000 keV gives 32 / 56000
// = 1/1750 per keV.
double TIsotope::InvECM(double M1, double E) const { return (M1 + F_M) / (F_M * E); }

// Callers must have excluded zero energy and angles beyond the largest one; there w would be zero
// or the root of a negative number. Energy is not part of the memo key, so a loop over energies at
// a fixed angle computes the trigonometry once.
double TIsotope::RBSValue(int Slot, int Z1, double M1, double E, double Theta) const {
  const bool second = Slot == RBSSlot2 || Slot == RBSSlot2Andersen;
  const bool andersen = Slot == RBSSlot1Andersen || Slot == RBSSlot2Andersen;
  TRBSCache& cache = AngleTermsEntry(Slot, F_Z, F_M).Terms;
  double sinTheta, cosTheta, sinTheta_CM2, G, V1;
  if (cache.InCache(Z1, M1, Theta)) {
    cache.GetValues(sinTheta, cosTheta, sinTheta_CM2, G, V1);
  } else {
    const double r = M1 / F_M;
    sinTheta = std::sin(Theta);
    cosTheta = std::cos(Theta);
    const double x = r * sinTheta;
    const double w = std::sqrt(1.0 - x * x);
    const double alpha = std::asin(std::clamp(x, -1.0, 1.0));
    const double rest = (1.0 - (x * x - Sqr(r * cosTheta))) / w;
    // dOmega_cm/dOmega_lab = (r k +- w)^2 / w.
    G = second ? std::fabs(2.0 * r * cosTheta - rest) : 2.0 * r * cosTheta + rest;
    // The two solutions share the lab angle but belong to different centre-of-mass angles, because
    // asin has the two branches alpha and pi - alpha.
    const double thetaCM = second ? Theta - alpha + kPi : Theta + alpha;
    // Stored as the reciprocal, so Pow4 below yields 1/sin^4.
    sinTheta_CM2 = 1.0 / std::sin(thetaCM / 2.0);
    // V1 does not depend on energy and can be kept with the angle terms. Screened and unscreened
    // values use separate slots, since an unscreened entry holds V1 = 0.
    V1 = andersen ? AndersenV1(Z1, F_Z) : 0.0;
    cache.SetValues(Z1, M1, Theta, sinTheta, cosTheta, sinTheta_CM2, G, V1);
  }
  const double invECM = InvECM(M1, E);
  const double sigma = G * Sqr(Z1 * F_Z * invECM) * C0 * Pow4(sinTheta_CM2);
  return andersen ? sigma * AndersenFactor(V1 * invECM, sinTheta_CM2) : sigma;
}

// Unscreened, first solution. The largest angle is tested only for M1 >= F_M, because a lighter
// projectile reaches any angle.
double TIsotope::RBSRutherford0(int Z1, double M1, double E, double Theta) const {
  if (E < EMinimum || Theta < ThetaMin) return 0.0;
  if (M1 >= F_M && BeyondLargestAngle(M1, Theta)) return 0.0;
  return RBSValue(RBSSlot1, Z1, M1, E, Theta);
}

double TIsotope::RBSRutherford1(int Z1, double M1, double E, double Theta) const {
  if (E < EMinimum || Theta < ThetaMin) return 0.0;
  if (M1 >= F_M && BeyondLargestAngle(M1, Theta)) return 0.0;
  return RBSValue(RBSSlot1Andersen, Z1, M1, E, Theta);
}

// Andersen screening on the second solution; the unscreened counterpart is RBSRutherford3. No
// smallest angle is needed, since theta_cm tends to 180 degrees as Theta goes to 0 and the sine
// stays away from zero.
double TIsotope::RBSRutherford2(int Z1, double M1, double E, double Theta) const {
  // The energy test of the first solution: E = 0 would divide by zero.
  if (E < EMinimum) return 0.0;
  if (M1 <= F_M || BeyondLargestAngle(M1, Theta)) return 0.0;
  return RBSValue(RBSSlot2Andersen, Z1, M1, E, Theta);
}

double TIsotope::RBSRutherford3(int Z1, double M1, double E, double Theta) const {
  if (E < EMinimum) return 0.0;
  if (M1 <= F_M || BeyondLargestAngle(M1, Theta)) return 0.0;
  return RBSValue(RBSSlot2, Z1, M1, E, Theta);
}

double TIsotope::RBSRutherford4(int Z1, double M1, double E, double Theta) const {
  if (E <= 0.0) return 0.0;
  // Example: Z1 = 2, M1 = 4 on Z 79, mass 197 at 2000 keV gives 1 - 33.0 / 1960, about 0.983. At
  // low energy the expression turns negative, and the next line returns 0 instead of a negative
  // cross-section. E <= 0 has to be ruled out before, as InvECM divides by E.
  const double FL = 1.0 - CA * Z1 * std::pow(F_Z, 1.3333333333333) * InvECM(M1, E);
  if (FL <= 0.0) return 0.0;
  if (E < EMinimum || Theta < ThetaMin) return 0.0;
  if (M1 >= F_M && BeyondLargestAngle(M1, Theta)) return 0.0;
  return FL * RBSValue(RBSSlot1, Z1, M1, E, Theta);
}

double TIsotope::UniversalBridge(int Z1, double M1, double E, double Theta, bool Second) const {
  if (E < EMinimum || Theta < ThetaMin) return 0.0;
  const TFunc4 unscreened = Second ? &TIsotope::RBSRutherford3 : &TIsotope::RBSRutherford0;
  const TFunc4 andersen = Second ? &TIsotope::RBSRutherford2 : &TIsotope::RBSRutherford1;
  const auto factor = Second ? UniversalScreeningFactor2 : UniversalScreeningFactor;
  const double EU = UniversalEMax(Z1, M1, F_Z, F_M);
  if (E <= EU) return factor(Z1, M1, F_Z, F_M, E, Theta) * (this->*unscreened)(Z1, M1, E, Theta);
  if (E > 3.0 * EU) return (this->*andersen)(Z1, M1, E, Theta);
  // Logarithmic bridge from the table's factor at EU to the Andersen factor at 3 EU.
  const double F1 = factor(Z1, M1, F_Z, F_M, 0.9999999 * EU, Theta);
  // The unscreened value can be 0, for instance beyond the largest angle, and would then be a zero
  // divisor for F3.
  const double a = (this->*unscreened)(Z1, M1, 3.0 * EU, Theta);
  if (!(a > 0.0)) return 0.0;
  const double F3 = (this->*andersen)(Z1, M1, 3.0 * EU, Theta) / a;
  const double lnEU = std::log(EU);
  const double ln3EU = std::log(3.0 * EU);
  // Linear in ln E: F equals F3 at 3 EU, so the curve joins the Andersen branch there, and at E =
  // sqrt(3) EU it is the mean of F1 and F3.
  const double F =
      ln3EU == lnEU ? (F1 + F3) / 2.0 : F1 + (F3 - F1) * (std::log(E) - lnEU) / (ln3EU - lnEU);
  return F * (this->*unscreened)(Z1, M1, E, Theta);
}

double TIsotope::RBSRutherfordUniversal(int Z1, double M1, double E, double Theta) const {
  return UniversalBridge(Z1, M1, E, Theta, false);
}

double TIsotope::RBSRutherford2Universal(int Z1, double M1, double E, double Theta) const {
  return UniversalBridge(Z1, M1, E, Theta, true);
}

double TIsotope::ERDRutherford0(int Z1, double M1, double E, double Theta) const {
  if (E < EMinimum || F_M <= 0.0 || Theta > ThetaRecoilMax) return 0.0;
  TRBSCache& cache = AngleTermsEntry(ERDSlot, F_Z, F_M).Terms;
  double k;
  if (cache.InCache(Z1, M1, Theta)) {
    k = cache.cosTheta;
  } else {
    k = std::cos(Theta);
    // Stores just the cosine, the sole term this formula needs. The entry's other terms are not
    // valid, which is why this method has its own slot.
    cache.SetValues(Z1, M1, Theta, k);
  }
  return Sqr(Z1 * F_Z * (M1 + F_M)) * CR / (Sqr(2.0 * F_M * E) * k * k * k);
}

double TIsotope::ERDRutherford1(int Z1, double M1, double E, double Theta) const {
  // No value without energy or at 90 degrees, where theta_cm = 0 (the
  // formula would divide by zero there).
  if (!(E > 0.0) || !(F_M > 0.0) || Theta >= kPi / 2.0) return 0.0;
  TRBSCache& cache = AngleTermsEntry(ERDSlotAndersen, F_Z, F_M).Terms;
  double s, k, sCM2, G, V1;
  if (cache.InCache(Z1, M1, Theta)) {
    cache.GetValues(s, k, sCM2, G, V1);
  } else {
    s = std::sin(Theta);
    k = std::cos(Theta);
    // A recoil at Theta corresponds to theta_cm = 180 degrees - 2 Theta. Example: 30 degrees gives
    // 120 degrees and 1/sin(60 degrees) = 1.155.
    sCM2 = 1.0 / std::sin((kPi - 2.0 * Theta) / 2.0);
    G = 4.0 * k;
    V1 = AndersenV1(F_Z, Z1);
    cache.SetValues(Z1, M1, Theta, s, k, sCM2, G, V1);
  }
  const double ECM = E * F_M / (M1 + F_M);
  return G * Sqr(Z1 * F_Z / ECM) * C0 * Pow4(sCM2) * AndersenFactor(V1 / ECM, sCM2);
}

double TIsotope::ERDRutherfordUniversal(int Z1, double M1, double E, double Theta) const {
  if (E < EMinimum || F_M <= 0.0 || Theta > ThetaRecoilMax) return 0.0;
  // At Theta = 0, sin(phi) vanishes and the ratio sin(psi)/sin(phi) in the result would have no
  // value.
  Theta = std::max(Theta, ThetaUniversalRecoilMin);
  // The recoil as backscattering of this nucleus on the resting projectile.
  const double Einv = E * F_M / M1;
  // Lab angle of the inverse collision, tan psi = sin phi / (cos phi + F_M/M1), written with 2
  // Theta. Einv keeps the relative velocity: 2000 keV at mass 4 on mass 1 becomes 500 keV at mass
  // 1 on mass 4.
  const double psi = std::atan2(std::sin(2.0 * Theta), F_M / M1 - std::cos(2.0 * Theta));
  const double phi = kPi - 2.0 * Theta;
  // A recoil heavier than the projectile is, in that frame, a heavier
  // projectile; its centre-of-mass angle phi belongs to the second kinematic
  // solution when cos phi < -M1/M2.
  const bool second = F_M > M1 && std::cos(phi) < -M1 / F_M;
  // A temporary is cheap here: its angle terms live in the thread's table under (Z1, M1) and
  // survive the object.
  const TIsotope inverse(Z1, M1);
  const double sigmaInv = second ? inverse.RBSRutherford2Universal(F_Z, F_M, Einv, psi)
                                 : inverse.RBSRutherfordUniversal(F_Z, F_M, Einv, psi);
  // dOmega_psi/dOmega_cm, then dOmega_cm/dOmega_lab = 4 cos Theta of the recoil.
  return 4.0 * std::cos(Theta) * Sqr(std::sin(psi) / std::sin(phi)) *
         std::fabs(std::cos(phi - psi)) * sigmaInv;
}

// Constant integrand with the TFunc4 signature; Rutherford_Integral over it yields Eup - Elow.
double TIsotope::TestRutherford(int, double, double, double) const { return 1.0; }

double TIsotope::RBSRutherfordTesmer(int Z1, double M1, double E, double Theta) const {
  if (E < EMinimum || Theta < ThetaMin) return 0.0;
  // Beyond the largest angle the root below would be of a negative number.
  if (M1 >= F_M && BeyondLargestAngle(M1, Theta)) return 0.0;
  // At 180 degrees both sin^4 and d + F_M k go to zero; the cap keeps the quotient below defined.
  Theta = std::min(Theta, 3.1415895);
  const double s = std::sin(Theta);
  const double k = std::cos(Theta);
  const double d = std::sqrt(F_M * F_M - Sqr(M1 * s));
  return Sqr(Z1 * F_Z / E) * CT * Sqr(d + F_M * k) / (F_M * Pow4(s) * d);
}

// Five-point Gauss-Legendre rule on one interval, without subdivision or error estimate, so F
// should be smooth between the limits. Example: 1000 to 2000 keV gives m = 1500 and h = 500. Equal
// limits give 0, and exchanged limits change the sign.
double TIsotope::Rutherford_Integral(double Elow, double Eup, int Z1, double M1, double Theta,
                                     TFunc4 F) const {
  const double h = (Eup - Elow) / 2.0;
  const double m = (Eup + Elow) / 2.0;
  const auto f = [&](double E) { return (this->*F)(Z1, M1, E, Theta); };
  const double centre = f(m);
  const double x1 = GaussLegendre5X[0] * h, x2 = GaussLegendre5X[1] * h;
  const double p1 = f(m + x1), m1 = f(m - x1);
  const double p2 = f(m + x2), m2 = f(m - x2);
  return h * (GaussLegendre5W0 * centre + GaussLegendre5W[0] * (p1 + m1) +
              GaussLegendre5W[1] * (p2 + m2));
}
