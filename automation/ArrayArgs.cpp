/*
 * Checks and converts array arguments on their way between automation calls and the chart.
 * VectorArgument lets through arrays of one dimension, and the entries then go one by one through
 * ChangeType, whose failure becomes an EOleError that names the wanted type and the value that
 * came. The lower bound travels with the numbers in both directions.
 */
#include "automation/ArrayArgs.h"

#include <utility>
#include <vector>

namespace zorvik::automation {

const pa::TSafeArray& VectorArgument(const pa::TVariant& V) {
  if (V.Type() != pa::TVarType::Array || V.Array().Dimensions() != 1)
    throw pa::EOleError(pa::kErrTypeMismatch,
                        "Type mismatch. An array of one dimension is expected, not " +
                            pa::DescribeValue(V) + ".",
                        "array");
  return V.Array();
}

namespace {

pa::TVariant Converted(const pa::TVariant& Entry, pa::TVarType Type) {
  pa::TVariant result;
  pa::TAutomationError error;
  if (!pa::ChangeType(Entry, Type, result, error))
    throw pa::EOleError(error.Code,
                        error.Description + " An entry of the array takes " +
                            pa::VarTypeName(Type) + ", not " + pa::DescribeValue(Entry) + ".",
                        pa::VarTypeName(Type));
  return result;
}

}  // namespace

std::int32_t IntegerEntry(const pa::TVariant& Entry) {
  // Converting to I4 rounds, so 2.5 gives 2 and 3.5 gives 4.
  return static_cast<std::int32_t>(Converted(Entry, pa::TVarType::I4).IntValue());
}

double RealEntry(const pa::TVariant& Entry) {
  return Converted(Entry, pa::TVarType::R8).RealValue();
}

gui::TVarArray ToVarArray(const pa::TVariant& V) {
  const pa::TSafeArray& a = VectorArgument(V);
  gui::TVarArray result;
  result.LowBound = a.LowerBound();
  result.Values.reserve(a.Size());
  // An entry that does not convert raises its error here, so the caller gets no partly filled
  // array.
  for (const pa::TVariant& e : a.Elements()) result.Values.push_back(RealEntry(e));
  return result;
}

pa::TVariant FromVarArray(const gui::TVarArray& V) {
  std::vector<pa::TVariant> data;
  data.reserve(V.Values.size());
  for (double x : V.Values) data.emplace_back(x);
  return pa::TVariant(pa::TSafeArray::Vector(pa::TVarType::R8, V.LowBound, std::move(data)));
}

}  // namespace zorvik::automation
