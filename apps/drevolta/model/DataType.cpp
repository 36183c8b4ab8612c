/*
 * Supplies window titles, axis titles and captions for the kinds of result from one constant
 * table. The accessors look up a row by the enum's value, and the captions append whichever
 * parameters are given to the row's title.
 */
#include "apps/drevolta/model/DataType.h"

#include "core/StringUtils.h"

namespace {

struct TDataTypeTexts {
  const char* Title;
  const char* XAxis;
  const char* YAxis;
};

constexpr const char* kDepth = "Depth (10¹⁵ atoms/cm²)";
constexpr const char* kAngle = "Angle of incidence (°)";
constexpr const char* kEnergy = "Energy (keV)";
constexpr const char* kResolution = "Depth resolution (10¹⁵ atoms/cm²)";

// Rows must stay in the order of TDataTypeTexts' index, the TDataType values. The last three kinds
// depend on two quantities, so their y axis names the second one instead of the resolution.
constexpr TDataTypeTexts kTexts[] = {
    {"Resolution as function of depth", kDepth, kResolution},
    {"Resolution as function of angle", kAngle, kResolution},
    {"Resolution as function of energy", kEnergy, kResolution},
    {"Resolution as function of angle and energy", kAngle, kEnergy},
    {"Resolution as function of depth and angle", kDepth, kAngle},
    {"Resolution as function of depth and energy", kDepth, kEnergy},
};

const TDataTypeTexts& Texts(TDataType DataType) {
  const int i = static_cast<int>(DataType);
  // Values outside the enum fall back to row 0. A kind added at the end needs a new row and a new
  // upper bound here.
  return kTexts[i >= 0 && i <= Type_Depth_Energy ? i : 0];
}

std::string Shown(double Value) { return FloatToStrGeneral(Value, 6, UserDecimalSeparator()); }

}  // namespace

std::string DataTypeTitle(TDataType DataType) { return Texts(DataType).Title; }
std::string DataTypeXAxisTitle(TDataType DataType) { return Texts(DataType).XAxis; }
std::string DataTypeYAxisTitle(TDataType DataType) { return Texts(DataType).YAxis; }

std::string DataTypeCaption(TDataType DataType, const std::string& Reaction, double E, double Angle,
                            double Depth) {
  std::string caption = DataTypeTitle(DataType);
  if (!Reaction.empty()) caption += " - " + Reaction;
  // Negative means not given, while 0 is shown. Reaction "R", E 2000, Angle -1 and Depth 500
  // append " - R - 2000 keV - 500E15 at/cm2".
  if (E >= 0) caption += " - " + Shown(E) + " keV";
  if (Angle >= 0) caption += " - " + Shown(Angle) + "°";
  if (Depth >= 0) caption += " - " + Shown(Depth) + "E15 at/cm2";
  return caption;
}

std::string DataTypeCaption(TDataType DataType, double E, double Angle, double Depth) {
  return DataTypeCaption(DataType, std::string(), E, Angle, Depth);
}
