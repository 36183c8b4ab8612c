#pragma once

// Transmission coefficients of the optical-model module in the input layout of the
// statistical-model program STAPRE, and the reader of tabulated coefficients.

#include "engines/reaction/runtime/RunTime.h"
#include "engines/rmatrix/OpticalModel.h"

namespace rmatrix {

// Writes the coefficients T(e, l) of the energies e = 1..ne (laboratory energies elab)
// to `unit`: the header, the partial-wave count, then per partial wave its energy count
// and the (energy, coefficient) pairs, and two empty records. With fewer than 4
// energies, or no partial wave with a usable coefficient, the console gets the refusal
// message instead and nothing is written.
void STAPOUT(engine::RunTime& rt, int unit, const OmStore& s, int ne);

// Reads, for each of ne energies, the ns values 1 - |S|^2 of the partial waves 1..20
// (6/ns partial waves per record "(1P,6E12.5)") from `unit` into the store's A; the unit
// is rewound before and after. mode 0 reads nothing.
void READTB(engine::RunTime& rt, int unit, OmStore& s, int ne, int ns, int mode);

}  // namespace rmatrix
