/*
 * Computes the estimate tables and writes them as text, one from a numerical search for the peak
 * of the stopping curve, the other from the linear barrier fit in CBFitTable. Each writer builds
 * its whole text in memory and hands it to WriteTable, which reports a failed write and passes the
 * result back. Barriers go out in MeV, the unit TCBData::ReadTable expects before it converts them
 * to keV.
 */
#include "validation/EstimateTables.h"

#include <cmath>
#include <memory>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/Stopping.h"
#include "platform/AtomicFile.h"
#include "validation/Estimates.h"

namespace {

bool WriteTable(const std::string& FileName, const std::string& Text) {
  if (zorvik::platform::WriteFileAtomically(FileName, Text)) return true;
  MessageDlgX->ShowWriteFileError(FileName, "The file could not be opened.");
  return false;
}

}  // namespace

double AndersenZieglerStoppingMaximum(int Z1, int Z2) {
  if (Z1 != 1 && Z1 != 2) return 0;
  const double mHe = ListOfElements ? ListOfElements->IsotopeM(2, 4) : 0;
  const double m1 = Z1 == 1 ? 1.00782503207 : (mHe > 0 ? mHe : 4.0026032497);
  auto element = std::make_unique<TElement>(Z2, false);
  auto data = std::make_unique<TStopData>(Z1, m1, Z2);
  // Both checks precede the first stopping call because the lambda below works on the coefficients
  // loaded into data. A pair that fails gives 0, and the table still gets a row for it.
  if (element->Z != Z2 || !data->ReadData_AZ()) return 0;
  // Electronic stopping at e keV/amu.
  auto stopping = [&](double e) {
    return Z1 == 1 ? element->Stopping_H_AZ(*data, e, true)
                   : element->Stopping_He_AZ(*data, e * m1, m1);
  };
  // The 4000 steps over ln(10000) = 9.2103 make step 0.0023026, so neighbouring energies differ by
  // a factor of about 1.0023.
  constexpr int kPoints = 4001;
  const double lnFirst = 0, lnLast = std::log(10000.0);
  const double step = (lnLast - lnFirst) / (kPoints - 1);
  int best = 0;
  double sBest = -1;
  for (int i = 0; i < kPoints; ++i) {
    const double s = stopping(std::exp(lnFirst + i * step));
    // The strict comparison keeps the lowest energy among equal values and passes over NaN.
    if (s > sBest) {
      sBest = s;
      best = i;
    }
  }
  // Golden section on ln(e) between the neighbours of the best grid point.
  double a = lnFirst + std::max(best - 1, 0) * step;
  double b = lnFirst + std::min(best + 1, kPoints - 1) * step;
  const double g = (std::sqrt(5.0) - 1) / 2;
  double c = b - g * (b - a), d = a + g * (b - a);
  double sc = stopping(std::exp(c)), sd = stopping(std::exp(d));
  for (int k = 0; k < 60 && b - a > 1e-12; ++k) {
    // Because g * g = 1 - g, the surviving inner point is already in place for the smaller
    // bracket, and each round needs one new stopping value.
    if (sc > sd) {
      b = d;
      d = c;
      sd = sc;
      c = b - g * (b - a);
      sc = stopping(std::exp(c));
    } else {
      a = c;
      c = d;
      sc = sd;
      d = a + g * (b - a);
      sd = stopping(std::exp(d));
    }
  }
  return std::exp((a + b) / 2);
}

bool WriteStoppingMaximumTable(const std::string& FileName, int Z1) {
  std::string text =
      Z1 == 1 ? "Energy of the electronic stopping maximum of hydrogen, Andersen-Ziegler\r\n"
              : "Energy of the electronic stopping maximum of helium, Andersen-Ziegler\r\n";
  text += "Z2 E (keV/amu)\r\n";
  for (int z2 = 1; z2 <= TStoppingMaximum::MaxZ2; ++z2)
    text += std::to_string(z2) + " " +
            FormatFixedWidth(AndersenZieglerStoppingMaximum(Z1, z2), 1, 3) + "\r\n";
  return WriteTable(FileName, text);
}

bool WriteCoulombBarrierTable(const std::string& FileName) {
  const int highest = ListOfElements ? ListOfElements->HighestElement() : MaxTableZ;
  std::string text = "Coulomb barriers in the centre-of-mass frame from the barrier fit\r\n";
  text += "Z1 M1 Z2 B (MeV)\r\n";
  for (const TCBFitCoefficients& c : CBFitTable) {
    if (c.Z1 <= 0) continue;
    // For Z1 2, M1 4 and Z2 14 the row holds 0.249 * 14 - 0.08 = 3.406 MeV.
    for (int z2 = 1; z2 <= highest; ++z2)
      text += std::to_string(c.Z1) + " " + std::to_string(c.M1) + " " + std::to_string(z2) + " " +
              FormatFixedWidth(c.Slope * z2 + c.Intercept, 1, 6) + "\r\n";
  }
  return WriteTable(FileName, text);
}
