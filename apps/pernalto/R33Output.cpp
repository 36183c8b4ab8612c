/*
 * Builds the text of an R33 file in memory and leaves the writing to the caller. The mode of the
 * distribution picks one of two header layouts and decides whether the data lines start with
 * angles or energies. Small helpers make the lines both layouts have in common, and numbers with a
 * fraction go through one formatter.
 */
#include "apps/pernalto/R33Output.h"

#include <charconv>
#include <cmath>

namespace {

// Our own credit lines: the method in words, the group and its address.
const char* const kCommentLines[4] = {
    "Comment: Laboratory Mott cross-sections of identical nuclei computed by Pernalto:",
    "the Rutherford terms of the scattered and the recoiling nucleus, the spin-dependent",
    "interference term and a screening factor for the electron clouds, converted from",
    "the centre-of-mass to the laboratory frame (see the Zorvik user's guide)."};
const char kNameLine[] = "Name: Ion Beam Group of the Zorvik project";
const char* const kAddressLines[5] = {"Address1: Institute of Applied Ion Physics",
                                      "Address2: Ion Beam Laboratory", "Address3: Kettlerweg 12",
                                      "Address4: 40123 Tarnwald", "Address5: Nordmark"};

// Count items need Count - 1 separators, so the loop starts at 1; a Count below 1 still yields
// Item once.
std::string Joined(const std::string& Item, const char* Separator, int Count) {
  std::string text = Item;
  for (int i = 1; i < Count; ++i) text += Separator + Item;
  return text;
}

// The lines both layouts share, from "Reaction:" to the Q values; the energy
// layout repeats the serial number between reaction and distribution.
std::string ReactionLine(const Nucleus& N) {
  // The collision is between identical nuclei, so one label serves for the four particles: A = 12
  // with the name C gives "12C(12C,12C)12C".
  const std::string particle = std::to_string(N.get_A()) + N.get_name();
  return "Reaction: " + particle + "(" + particle + "," + particle + ")" + particle;
}

std::string ParticleLines(const Nucleus& N) {
  return "Composition: \n"
         "Masses:    " +
         Joined(FixedDecimals(N.get_mass(), 4), ",    ", 4) +
         "\n"
         "Zeds: " +
         Joined(std::to_string(N.get_Z()), ", ", 4) +
         "\n"
         "Qvalue:      " +
         Joined("0.00", ",      ", 5) + "\n";
}

std::string DataLine(double Abscissa, double Sigma) {
  // 45 and 1234.5678 give "45.0 0.0 1234.568 0.0".
  return FixedDecimals(Abscissa, 1) + " 0.0 " + FixedDecimals(Sigma, 3) + " 0.0\n";
}

}  // namespace

std::string FixedDecimals(double Value, int Decimals) {
  // Spelled out here because to_chars may add a sign or further detail to a NaN.
  if (std::isnan(Value)) return "nan";
  if (std::isinf(Value)) return Value > 0 ? "inf" : "-inf";
  // The largest double has 309 digits before the point; with sign and point, 89 decimals still
  // fit.
  char text[400];
  const auto result =
      std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, Decimals);
  return std::string(text, result.ptr);
}

std::string R33FileText(const Nucleus& ANucleus, const Distribution& ADistribution) {
  const Distribution& D = ADistribution;
  const bool angular = D.get_mode() == Distribution::Angular;
  // The empty text tells the caller that there is no distribution to write.
  if (!angular && D.get_mode() != Distribution::Energy) return {};
  std::string t;
  for (const char* line : kCommentLines) t += std::string(line) + "\n";
  t += "\n";
  t += "Version: R33\n";
  t += "Source: Pernalto \n";
  t += std::string(kNameLine) + "\n";
  for (const char* line : kAddressLines) t += std::string(line) + "\n";
  t += "Serial Number: \n";
  t += ReactionLine(ANucleus) + "\n";
  if (angular) {
    t += "Distribution: Angle \n";
    t += ParticleLines(ANucleus);
    t += "Energy: " + FixedDecimals(D.get_energy() * 1000, 1) + "\n";
  } else {
    t += "Serial Number: \n";
    t += "Distribution: Energy \n";
    t += ParticleLines(ANucleus);
    t += "Theta: " + FixedDecimals(D.get_angle(), 1) + "\n";
  }
  t += "Sigfactors: 1.00, 0.00\n";
  t += "Enfactors: 1.00, 0.00, 0.00, 0.00\n";
  t += "Units: mb\n";
  t += "Data:\n";
  // size() counts the cross-sections, so the list of the current mode must be at least as long.
  for (int i = 0; i < D.size(); ++i)
    t += angular ? DataLine(D.get_angle(i), D.get_cross_section(i))
                 : DataLine(D.get_energy(i) * 1000, D.get_cross_section(i));
  t += "EndData: \n";
  return t;
}
