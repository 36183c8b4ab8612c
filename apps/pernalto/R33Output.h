#pragma once
// The R33 cross-section file of a distribution: the header of an angular
// (one energy, data over angles) or an energy distribution (one angle, data
// over energies in keV), one data line per point, "EndData: " last. Numbers
// in fixed notation with "." whatever the locale; LF line ends.

#include <string>

#include "apps/pernalto/Distribution.h"
#include "apps/pernalto/Nucleus.h"

// Value rounded to Decimals decimals, "." as separator, no grouping.
std::string FixedDecimals(double Value, int Decimals);

// The file text of the distribution's mode; empty for mode 0.
std::string R33FileText(const Nucleus& ANucleus, const Distribution& ADistribution);
