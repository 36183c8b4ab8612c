/*
 * Relates the thickness variable Tau to the multiple-scattering spread DeltaPhi, in both
 * directions, for the Szilagyi and Amsel models. The constructor loads one table of both curves.
 * Lookups interpolate in it, use a power law or closed form above its last point and give 0 below
 * its first. The static functions evaluate the fits without the table, and the two writers
 * tabulate them. The remaining helpers combine and scale spreads with the exponent Nu.
 */
#include "physics/nuclear/MS.h"

#include <cmath>
#include <functional>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "platform/AtomicFile.h"

// Owned by MSInitialization and MSFinalization; null outside that span.
TMSData* MSData = nullptr;

namespace {

constexpr double kSzilagyiTauMax = 2000;
// Inverse of the power-law exponent 0.573 of thick layers.
constexpr double kInvPowerLaw = 1.74520069808;

// c / |x + x0|, with the limit +infinity written as the caller's saturated
// tanh argument where the denominator vanishes.
double SaturatedTanh(double Scale, double Offset, double c, double x, double x0) {
  const double d = std::fabs(x + x0);
  // Reachable in normal use: Nu_Amsel's denominator vanishes near Tau = 3.9e-5, above its 1e-6
  // cutoff. The limit -1 holds only for positive Scale and c, as both callers pass.
  if (d == 0) return -1;  // c/d -> +inf, so the argument -> -inf
  return std::tanh(Scale * (Offset - c / d));
}

double PowerLaw(double Tau) { return std::exp(0.573 * std::log(Tau) + 0.329); }

double InversePowerLaw(double dPhi) { return std::exp((std::log(dPhi) - 0.329) * kInvPowerLaw); }

bool WriteTable(const std::string& AFileName, const std::function<double(double)>& Col2,
                const std::function<double(double)>& Col3) {
  std::string text;
  text.reserve(TMSData::NumPoints * 74);
  double tau = TMSData::TauFirst;
  for (int i = 1; i <= TMSData::NumPoints; ++i) {
    text += FormatReal23(tau);
    text += ' ';
    text += FormatReal23(Col2(tau));
    text += ' ';
    text += FormatReal23(Col3(tau));
    text += "\r\n";
    // The grid is geometric, so points are evenly spaced in log Tau.
    tau *= TMSData::TauFactor;
  }
  if (zorvik::platform::WriteFileAtomically(AFileName, text)) return true;
  ReaderMessages().ShowWriteFileError(AFileName, "The file could not be opened.");
  return false;
}

}  // namespace

// AtomDataPath must end with a separator, since the name is appended directly. Reset runs first so
// that points a failed read does not reach have defined values.
TMSData::TMSData(const std::string& AtomDataPath) {
  Reset();
  FileName = AtomDataPath + "MS_Tau_DPhi.dat";
  ReadDataFile(FileName);
}

bool TMSData::ReadDataFile(const std::string& AFileName) {
  TFreeFormatReader f;
  if (!f.Open(AFileName)) {
    ReaderMessages().ShowReadFileError(AFileName, "The file could not be opened.");
    return false;
  }
  for (int i = 1; i <= NumPoints; ++i) {
    // A short file counts as corrupt: the missing points keep their values.
    if (!f.ReadReal(TauData[i]) || !f.ReadReal(DeltaPhiData_Szilagyi[i]) ||
        !f.ReadReal(DeltaPhiData_Amsel[i])) {
      // Rows before the failing one have already replaced the old values.
      ReaderMessages().ShowReadFileError(AFileName, "The file is corrupt.");
      return false;
    }
    f.ReadLn();
  }
  return true;
}

// Tabulates the closed forms, not the loaded arrays, in the column order ReadDataFile expects.
bool TMSData::WriteDataFile(const std::string& AFileName) {
  return WriteTable(AFileName, DeltaPhi_Szilagyi_Full, DeltaPhi_Amsel_Full);
}

bool TMSData::WriteNuFile(const std::string& AFileName) {
  return WriteTable(AFileName, Nu_Szilagyi, Nu_Amsel);
}

double TMSData::Nu_Szilagyi(double Tau) {
  if (Tau < 1e-6) return 0.5466;
  if (Tau > kSzilagyiTauMax) return 1.745;
  return 1 / (1.20229 - 0.6292 * std::tanh(0.27958 * std::log(Tau) + 0.55575));
}

double TMSData::Nu_Amsel(double Tau) {
  if (Tau < 1e-6) return 0.6263983;
  const double t = SaturatedTanh(0.3434, 8.9031, 79.26518961, std::log(Tau), 10.15170572833);
  return 1 / (1.0579 - 0.5387 * t);
}

double TMSData::Nu(TMSModel MSModel, double Tau) {
  switch (MSModel) {
    case TMSModel::Szilagyi:
      return Nu_Szilagyi(Tau);
    case TMSModel::Amsel:
      return Nu_Amsel(Tau);
    default:
      return 0;
  }
}

double TMSData::DeltaPhi_Szilagyi_Full(double Tau) {
  if (Tau < 1e-6) return 0;
  // The two forms meet closely here: at Tau = 2000 the fit gives about 108.3 and the power law
  // 108.2.
  if (Tau > kSzilagyiTauMax) return PowerLaw(Tau);
  const double x = std::log(Tau);
  return std::exp(1.20229 * x - 2.250518635096 * std::log(std::cosh(0.27958 * x + 0.55575)) +
                  0.03047);
}

double TMSData::DeltaPhi_Amsel_Full(double Tau) {
  if (Tau < 1e-6) return 0;
  const double x = std::log(Tau);
  const double A =
      3.5757 - 1.4036 * SaturatedTanh(0.376, 10.1962, 103.96249444, x, 13.058744396900998);
  const double B =
      std::exp(2.019801980198 * std::log(std::cosh(0.2828 * x + 0.6672)) - 1.1407 * x - 0.4056);
  // The tanh keeps A between about 2.17 and 4.98, and B is an exponential, so the divisor stays
  // positive.
  return 2 / (A * B);
}

double TMSData::DeltaPhi_Szilagyi(double Tau) const {
  if (TauData[1] <= Tau && Tau <= TauData[NumPoints])
    return ArrayInterpolate(TauData.Items, DeltaPhiData_Szilagyi.Items, Tau, 0);
  if (Tau > TauData[NumPoints]) return PowerLaw(Tau);
  return 0;
}

double TMSData::DeltaPhi_Amsel(double Tau) const {
  if (TauData[1] <= Tau && Tau <= TauData[NumPoints])
    return ArrayInterpolate(TauData.Items, DeltaPhiData_Amsel.Items, Tau, 0);
  if (Tau > TauData[NumPoints]) return DeltaPhi_Amsel_Full(Tau);
  return 0;
}

double TMSData::DeltaPhi(TMSModel MSModel, double Tau) const {
  switch (MSModel) {
    case TMSModel::Szilagyi:
      return DeltaPhi_Szilagyi(Tau);
    case TMSModel::Amsel:
      return DeltaPhi_Amsel(Tau);
    default:
      return 0;
  }
}

// Inverts the curve by swapping the interpolation axes, which requires the DeltaPhi column to
// increase with Tau.
double TMSData::Tau_Szilagyi(double dPhi) const {
  const auto& d = DeltaPhiData_Szilagyi;
  if (d[1] <= dPhi && dPhi <= d[NumPoints])
    return ArrayInterpolate(d.Items, TauData.Items, dPhi, 0);
  if (dPhi > d[NumPoints]) return InversePowerLaw(dPhi);
  return 0;
}

double TMSData::Tau_Amsel(double dPhi) const {
  const auto& d = DeltaPhiData_Amsel;
  if (d[1] <= dPhi && dPhi <= d[NumPoints])
    return ArrayInterpolate(d.Items, TauData.Items, dPhi, 0);
  // Above the table: the Szilagyi power law applied to 1.025 dPhi~.
  if (dPhi > d[NumPoints]) return InversePowerLaw(1.025 * dPhi);
  return 0;
}

double TMSData::Tau(TMSModel MSModel, double dPhi) const {
  switch (MSModel) {
    case TMSModel::Szilagyi:
      return Tau_Szilagyi(dPhi);
    case TMSModel::Amsel:
      return Tau_Amsel(dPhi);
    default:
      return 0;
  }
}

double TMSData::m(double Tau) {
  if (Tau > 1e-6) {
    const double x = std::log(Tau);
    return (0.05754 * x + 0.62037) * x + 2.0887;
  }
  // The quadratic's value at Tau = 1e-6, so m stays continuous at the cutoff.
  return 4.500535537125;
}

double TMSData::DeltaEpsilon(TMSModel MSModel, double DeltaPhi, double Tau) {
  // Any model other than Szilagyi is treated as Amsel here, whereas Nu returns 0 for an unknown
  // one.
  const double nu = MSModel == TMSModel::Szilagyi ? Nu_Szilagyi(Tau) : Nu_Amsel(Tau);
  return DeltaPhi / std::pow(nu + 1, 1 / nu);
}

// Nu = 2 adds in quadrature (3 and 4 give 5), Nu = 1 linearly. Needs non-negative spreads and a
// nonzero Nu.
double TMSData::AddPhi(double Phi1, double Phi2, double Nu) {
  return std::pow(std::pow(Phi1, Nu) + std::pow(Phi2, Nu), 1 / Nu);
}

// Power mean of order Nu of |a + b t| for t from 0 to 1, carrying the sign of a. For a = b = 1 and
// Nu = 2, q = 7 and the result is sqrt(7/3), about 1.53. The early returns are the limits for
// vanishing a or b, where r or the quotient would be undefined.
double TMSData::ScalingFactor(double a, double b, double Nu) {
  if (std::fabs(a) < 1e-6) return b / std::pow(Nu + 1, 1 / Nu);
  if (std::fabs(b) < 1e-6) return a;
  const double r = b / a;
  const double p = std::pow(std::fabs(r + 1), Nu + 1);
  // Below -1 the line changes sign inside the interval, so the parts on either side of the zero
  // add up: r = -2, Nu = 2 gives q = 2.
  const double q = r < -1 ? p + 1 : p - 1;
  return a * std::pow(std::fabs(q / (r * (Nu + 1))), 1 / Nu);
}

// Path must be set beforehand. Call MSFinalization before calling this again, or the earlier table
// leaks.
void MSInitialization() { MSData = new TMSData(Path->AtomDataPath); }

void MSFinalization() {
  delete MSData;
  MSData = nullptr;
}
