#pragma once

// Checks of deck values that the calculation cannot use: a refused value ends the run
// (exit status 1) with one line that names the file, the record and the field,
// "Input error in <file>, record <n>, <field>: <problem>".

#include <cstddef>
#include <string>

#include "engines/reaction/runtime/RunTime.h"

namespace reaction {

// Largest laboratory energy the engines take, MeV (non-relativistic optical model and
// kinematics far beyond their range above it).
constexpr double kLargestEnergy = 1000.0;

[[noreturn]] void DeckError(const std::string& file, std::size_t record, const std::string& field,
                            const std::string& problem);
// A number as the messages show it.
std::string Shown(double v);

// Energy in MeV: finite, above 0 and at most kLargestEnergy.
void CheckEnergy(const std::string& file, std::size_t record, const std::string& field, double e);
// Angle in degrees: finite, 0 (or, without zeroAllowed, above 0) up to 180.
void CheckAngle(const std::string& file, std::size_t record, const std::string& field, double a,
                bool zeroAllowed);

}  // namespace reaction
