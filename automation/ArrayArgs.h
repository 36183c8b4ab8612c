#pragma once
// Variant arrays of the automation members: one-dimensional arrays checked
// and their entries converted as the dispatch converts arguments (integers
// rounded with halves to even; a value that does not convert fails the call
// with the dispatch's error), and the chart's number arrays in both ways.

#include <cstdint>

#include "gui/main/SpectrumSeries.h"
#include "platform/automation/Variant.h"

namespace zorvik::automation {

namespace pa = platform::automation;

// The array of V; raises "Type mismatch. ..." (what came) when V is no
// one-dimensional array.
const pa::TSafeArray& VectorArgument(const pa::TVariant& V);
// The entry converted; raises the conversion's error ("Overflow.", "Type
// mismatch.") when it does not convert.
std::int32_t IntegerEntry(const pa::TVariant& Entry);
double RealEntry(const pa::TVariant& Entry);

// The numbers of a one-dimensional array with its lower bound.
gui::TVarArray ToVarArray(const pa::TVariant& V);
// A one-dimensional array of doubles (R8) with the same bounds.
pa::TVariant FromVarArray(const gui::TVarArray& V);

}  // namespace zorvik::automation
