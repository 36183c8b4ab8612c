// Stand-in for DPASS: with "-batch" reads DPASS.job in its working folder and
// writes DPASS.out: 13 header lines "header line k", then Epts lines of
// e (MeV/u) from Emin to Emax on a log scale, S = 100 + e (1e-15 eV cm^2)
// and a third column that the reader must skip.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "FakeCommon.h"

int main(int argc, char** argv) {
  fake::RecordArguments(argc, argv);
  if (argc != 2 || std::string(argv[1]) != "-batch") return 20;
  if (!fake::WritesOutput()) return fake::ExitCode();
  double emin = 0, emax = 0;
  int points = 0;
  for (const std::string& line : fake::ReadLines("DPASS.job")) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, line.find(' '));
    const std::string value = line.substr(eq + 1);
    if (key == "Emin") emin = std::stod(value);
    if (key == "Emax") emax = std::stod(value);
    if (key == "Epts") points = std::stoi(value);
  }
  if (emin <= 0 || emax <= emin || points < 2) return 21;

  std::ofstream out("DPASS.out", std::ios::binary);
  for (int k = 1; k <= 13; ++k) out << "header line " << k << "\r\n";
  for (int i = 0; i < points; ++i) {
    const double e = emin * std::pow(emax / emin, static_cast<double>(i) / (points - 1));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.8E  %.8E  %.3E\r\n", e, 100 + e, 0.5);
    out << buf;
  }
  return out ? fake::ExitCode() : 22;
}
