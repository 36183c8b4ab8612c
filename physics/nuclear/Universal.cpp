/*
 * Turns tabulated cross-sections of the universal potential into correction factors on the
 * Rutherford cross-section. UniversalInitialization reads the file into one process-wide
 * TUniversal, and the free functions answer 0 while there is none. A laboratory query is first
 * converted to centre-of-mass energy and angle, then to the reduced energy, which picks three
 * neighbouring tables. These interpolate linearly in the angle, and their three results are joined
 * by a parabola in the logarithm of the reduced energy. A factor of 0 also stands for a query that
 * is not covered.
 */
#include "physics/nuclear/Universal.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/Constants.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"

namespace {

constexpr double EnergyLimit = 1e-6;          // keV
constexpr double AngleLimit = 0.00017453278;  // rad, about 0.01 degree
// (e^2/4)^2 in mb keV^2.
constexpr double C0 = 1295936.1854910904;
// 0.8853 Bohr radii, cm.
constexpr double ScreeningLength0 = 4.685024805752885e-9;

TUniversal* Universal = nullptr;

// The next number of a free-format file; a number missing at the end of the
// file reads as 0. False when the next word is no number.
bool ReadNumber(TFreeFormatReader& F, double& Value) {
  Value = 0.0;
  if (F.SeekEof()) return true;
  std::string word;
  F.ReadWord(word);
  return TryStrToNumber(word, Value);
}

// Both nuclei charged, so that the reduced units exist.
bool ChargedPair(int Z1, int Z2) { return Z1 > 0 && Z2 > 0; }

}  // namespace

double ScreeningLength(int Z1, int Z2) {
  return ScreeningLength0 / (std::pow(Z1, 0.23) + std::pow(Z2, 0.23));
}

// --- TUniversalData --------------------------------------------------------

bool TUniversalData::ReadData(TFreeFormatReader& F) {
  if (!ReadNumber(F, FC)) return false;
  F.ReadLn();
  // A reduced energy of 0 would give minus infinity here; ScreeningFactorCM handles the equal
  // logarithms that several such blocks produce.
  FlnC = FC > 0.0 ? std::log(FC) : 0.0;
  for (int k = 0; k < NumAngles; ++k) {
    double angle = 0.0;
    if (!ReadNumber(F, angle) || !ReadNumber(F, CS[static_cast<std::size_t>(k)])) return false;
    T[static_cast<std::size_t>(k)] = angle * kDegToRad;
    F.ReadLn();
  }
  return true;
}

double TUniversalData::Rutherford_CM(int Z1, int Z2, double E_CM, double Theta_CM) {
  if (E_CM < EnergyLimit || Theta_CM < AngleLimit) return 0.0;
  // C0 already holds the 1/16 of the Rutherford formula. Z1 = 2, Z2 = 14 and E_CM = 1750 give z =
  // 0.016, so at 180 degrees the result is 0.000256 * 1295936, about 332 mb/sr.
  const double z = Z1 * Z2 / E_CM;
  const double s = std::sin(Theta_CM / 2.0);
  return z * z * C0 / (s * s * s * s);
}

double TUniversalData::Screening(int Z1, int Z2, double Theta_CM) const {
  if (Theta_CM < std::max(T[0], AngleLimit)) return 0.0;
  // 1-based node k and k + 1; beyond the last node the last interval is extrapolated.
  const int k = std::min(Index(Theta_CM, T), NumAngles - 1);
  const double a = ScreeningLength(Z1, Z2);
  // Inverse of ECMToC: the table's own reduced energy in keV for this pair. The Rutherford value
  // must belong to the energy at which CS was tabulated, not to the energy of the query.
  const double ECM = FC * Z1 * Z2 * kE2 / a;
  const auto ratio = [&](int node) {
    const std::size_t i = static_cast<std::size_t>(node - 1);
    const double r = Rutherford_CM(Z1, Z2, ECM, T[i]);
    // CS counts in units of a^2, which is in cm^2; 1e27 converts to mb. An empty table or a node
    // below AngleLimit has r = 0 and yields 0 instead of a division by zero.
    return r > 0.0 ? CS[i] * 1e27 * a * a / r : 0.0;
  };
  const double rk = ratio(k);
  const double rk1 = ratio(k + 1);
  const double t0 = T[static_cast<std::size_t>(k - 1)];
  const double t1 = T[static_cast<std::size_t>(k)];
  // Two nodes at the same angle have no slope, so their mean is used.
  if (t1 == t0) return (rk + rk1) / 2.0;
  return rk + (rk1 - rk) * (Theta_CM - t0) / (t1 - t0);
}

// --- TUniversal ------------------------------------------------------------

TUniversal::TUniversal(const std::string& FileName) { ReadData(FileName); }

void TUniversal::ReadData(const std::string& FileName) {
  TFreeFormatReader F;
  if (!F.Open(FileName)) return;
  for (int k = 0; k < NumTables; ++k) {
    TUniversalData& table = UniversalData[static_cast<std::size_t>(k)];
    if (!table.ReadData(F)) {
      // Nothing half-read stays in use.
      UniversalData = {};
      throw EUniversalFileError(FileName,
                                "It is either corrupt or has a wrong format.\r\n"
                                "Please reinstall ZORVIK.");
    }
  }
  // ScreeningFactorCM searches and interpolates in these flat copies, so they are filled only
  // after all blocks have been read.
  for (int k = 0; k < NumTables; ++k) {
    C[static_cast<std::size_t>(k)] = UniversalData[static_cast<std::size_t>(k)].C();
    lnC[static_cast<std::size_t>(k)] = UniversalData[static_cast<std::size_t>(k)].lnC();
  }
}

double TUniversal::ECMToC(int Z1, int Z2, double E_CM) const {
  return ScreeningLength(Z1, Z2) * E_CM / (Z1 * Z2 * kE2);
}

double TUniversal::EToC(int Z1, double M1, int Z2, double M2, double E) const {
  return ECMToC(Z1, Z2, M2 / (M1 + M2) * E);
}

double TUniversal::CToE(int Z1, double M1, int Z2, double M2, double AC) const {
  return (M1 + M2) / M2 * AC * Z1 * Z2 * kE2 / ScreeningLength(Z1, Z2);
}

double TUniversal::EMax(int Z1, double M1, int Z2, double M2) const {
  if (!ChargedPair(Z1, Z2) || M2 <= 0.0) return 0.0;
  return CToE(Z1, M1, Z2, M2, C[NumTables - 1]);
}

double TUniversal::ScreeningFactorCM(int Z1, int Z2, double E_CM, double Theta_CM) const {
  if (E_CM < EnergyLimit || Theta_CM < AngleLimit || !ChargedPair(Z1, Z2)) return 0.0;
  const double c = ECMToC(Z1, Z2, E_CM);
  // After a missing file C holds only zeros, so a positive c ends here.
  if (c > C[NumTables - 1]) return 0.0;
  int k = Index(c, C);
  if (k == 0) return 0.0;
  // Three neighbouring tables k - 1, k, k + 1 (1-based).
  k = std::clamp(k, 2, NumTables - 1);
  // The clamp shifts the outermost positions inwards so that both neighbours exist: k = 17 becomes
  // 16, i = 15, and the tables at indices 14, 15 and 16 are used.
  const std::size_t i = static_cast<std::size_t>(k - 1);
  const double sm = UniversalData[i - 1].Screening(Z1, Z2, Theta_CM);
  const double s0 = UniversalData[i].Screening(Z1, Z2, Theta_CM);
  const double sp = UniversalData[i + 1].Screening(Z1, Z2, Theta_CM);
  const double xm = lnC[i - 1], x0 = lnC[i], xp = lnC[i + 1];
  // Two equal abscissas would make a denominator below zero-valued, so the plain mean replaces the
  // parabola.
  if (xm == x0 || xm == xp || x0 == xp) return (sm + s0 + sp) * 0.333333333;
  const double x = std::log(c);
  // Lagrange form: a weight is 1 at its own node and 0 at the other two, so a query exactly at one
  // of these tables returns that table's factor.
  return sm * (x - x0) * (x - xp) / ((xm - x0) * (xm - xp)) +
         s0 * (x - xm) * (x - xp) / ((x0 - xm) * (x0 - xp)) +
         sp * (x - xm) * (x - x0) / ((xp - xm) * (xp - x0));
}

double TUniversal::ScreeningFactor(int Z1, double M1, int Z2, double M2, double E,
                                   double Theta) const {
  if (E < EnergyLimit || Theta < AngleLimit || M2 <= 0.0) return 0.0;
  // For M1 = 4, M2 = 28, E = 2000 and 30 degrees, q is 0.0714 and asin(q) 4.1 degrees, so the
  // query becomes 1750 keV at 34.1 degrees. The clamp keeps asin from returning NaN.
  const double q = std::clamp(M1 / M2 * std::sin(Theta), -1.0, 1.0);
  return ScreeningFactorCM(Z1, Z2, M2 / (M1 + M2) * E, Theta + std::asin(q));
}

double TUniversal::ScreeningFactor2(int Z1, double M1, int Z2, double M2, double E,
                                    double Theta) const {
  if (E < EnergyLimit || Theta < AngleLimit || M1 <= M2 || M2 <= 0.0) return 0.0;
  // A heavier projectile cannot be scattered beyond asin(M2 / M1), where both solutions meet; the
  // factor stops just short of that angle.
  if (Theta > 0.999999 * std::asin(std::clamp(M2 / M1, -1.0, 1.0))) return 0.0;
  const double q = std::clamp(M1 / M2 * std::sin(Theta), -1.0, 1.0);
  // M1 = 4, M2 = 2 and 20 degrees give asin(q) = 43.2 degrees, hence 156.8 degrees here against
  // 63.2 degrees for the first solution.
  return ScreeningFactorCM(Z1, Z2, M2 / (M1 + M2) * E, Theta - std::asin(q) + kPi);
}

// --- The program's table ---------------------------------------------------

double UniversalEMax(int Z1, double M1, int Z2, double M2) {
  return Universal ? Universal->EMax(Z1, M1, Z2, M2) : 0.0;
}

double UniversalScreeningFactor(int Z1, double M1, int Z2, double M2, double E, double Theta) {
  return Universal ? Universal->ScreeningFactor(Z1, M1, Z2, M2, E, Theta) : 0.0;
}

double UniversalScreeningFactor2(int Z1, double M1, int Z2, double M2, double E, double Theta) {
  return Universal ? Universal->ScreeningFactor2(Z1, M1, Z2, M2, E, Theta) : 0.0;
}

void UniversalInitialization() {
  // Frees an earlier table, so a repeated call does not leak and a failure below leaves the
  // pointer null.
  UniversalFinalization();
  if (Path == nullptr) return;
  const std::string name = Path->CrSecDataPath + "Universal/" + TUniversal::CSFileName;
  try {
    Universal = new TUniversal(name);
  } catch (const EUniversalFileError& e) {
    ReaderMessages().ShowReadFileError(e.FileName, e.Details);
    throw;
  }
}

void UniversalFinalization() {
  delete Universal;
  // The null pointer makes the free functions answer 0 again and a second call harmless.
  Universal = nullptr;
}
