#pragma once

// Built-in mass-excess table (MeV) of 3786 nuclei, Z = 1..120, generated at build
// time: charge Z holds kCount[Z] consecutive neutron numbers from kFirstN[Z], whose
// values start at kValues[kOffset[Z]].

namespace reaction::masstable {

constexpr int kZMax = 120;
constexpr int kNuclei = 3786;

extern const int kFirstN[kZMax + 1];
extern const int kCount[kZMax + 1];
extern const int kOffset[kZMax + 1];
extern const float kValues[kNuclei];

}  // namespace reaction::masstable
