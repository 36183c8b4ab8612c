#pragma once
// The last computed distribution: an angular one (mode 1: one energy, a list
// of angles) or an energy one (mode 2: one angle, a list of energies), with
// one laboratory cross-section per point. The field of the other mode keeps
// what an earlier distribution left there.

#include <vector>

class Distribution {
 public:
  enum Mode { None = 0, Angular = 1, Energy = 2 };

  int get_mode() const { return mode; }
  void set_mode(int Value) { mode = Value; }
  double get_energy() const { return energy; }  // MeV
  void set_energy(double Value) { energy = Value; }
  double get_angle() const { return angle; }  // degrees
  void set_angle(double Value) { angle = Value; }

  double get_angle(int i) const { return angles[static_cast<std::size_t>(i)]; }
  void set_angle(int i, double Value) { angles[static_cast<std::size_t>(i)] = Value; }
  double get_energy(int i) const { return energies[static_cast<std::size_t>(i)]; }
  void set_energy(int i, double Value) { energies[static_cast<std::size_t>(i)] = Value; }
  double get_cross_section(int i) const { return cross_sections[static_cast<std::size_t>(i)]; }
  void set_cross_section(int i, double Value) {
    cross_sections[static_cast<std::size_t>(i)] = Value;
  }

  void resize_angles(int n) { angles.assign(static_cast<std::size_t>(n), 0.0); }
  void resize_energies(int n) { energies.assign(static_cast<std::size_t>(n), 0.0); }
  void resize_cross_sections(int n) { cross_sections.assign(static_cast<std::size_t>(n), 0.0); }
  // The number of points.
  int size() const { return static_cast<int>(cross_sections.size()); }

 private:
  int mode = None;
  double energy = 0;
  double angle = 0;
  std::vector<double> angles;          // degrees
  std::vector<double> energies;        // MeV
  std::vector<double> cross_sections;  // mb/sr
};
