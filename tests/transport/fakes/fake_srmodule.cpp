// Stand-in for SRIM's stopping module: reads SR.IN in its working folder and
// writes the table named on its third line: four header lines, then per
// energy of the list E (keV), Se = 10 E and Sn = 1 (eV per 1e15 atoms/cm^2).

#include <cstdio>
#include <fstream>
#include <string>

#include "FakeCommon.h"

int main(int argc, char** argv) {
  fake::RecordArguments(argc, argv);
  if (!fake::WritesOutput()) return fake::ExitCode();
  const auto in = fake::ReadLines("SR.IN");
  if (in.size() < 17) return 10;
  std::string name = in[2];
  if (name.size() < 2 || name.front() != '"' || name.back() != '"') return 11;
  name = name.substr(1, name.size() - 2);

  const bool comma = fake::Mode() == "comma";
  const auto number = [comma](double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6E", x);
    std::string s(buf);
    if (comma)
      for (char& c : s)
        if (c == '.') c = ',';
    return s;
  };
  std::ofstream out(name, std::ios::binary);
  out << "Stopping table of the test module\r\n";
  out << "Ion " << in[4] << " , target " << in[10] << "\r\n";
  out << "Density = " << number(2.321) << " g/cm3\r\n";
  out << "Energy  Elec.  Nuclear\r\n";
  for (std::size_t i = 15; i < in.size() && in[i] != "0"; ++i) {
    const double E = std::stod(in[i]);
    out << number(E) << "  " << number(10 * E) << "  " << number(1.0) << "\r\n";
  }
  return out ? fake::ExitCode() : 12;
}
