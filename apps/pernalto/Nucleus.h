#pragma once
// The nucleus of a calculation, both projectile and target.

#include <string>

class Nucleus {
 public:
  const std::string& get_name() const { return name; }
  void set_name(const std::string& Name) { name = Name; }
  int get_Z() const { return Z; }
  void set_Z(int Value) { Z = Value; }
  int get_A() const { return A; }
  void set_A(int Value) { A = Value; }
  double get_spin() const { return spin; }
  void set_spin(double Value) { spin = Value; }
  double get_mass() const { return mass; }
  void set_mass(double Value) { mass = Value; }

 private:
  std::string name;  // element name, one word; empty when none was found
  int Z = 0;
  int A = 0;
  double spin = 0;  // units of hbar
  double mass = 0;  // u
};
