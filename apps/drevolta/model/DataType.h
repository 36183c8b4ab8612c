#pragma once
// The six kinds of result of the depth-resolution program, with the texts
// of their windows and axes.

#include <string>

enum TDataType {
  Type_Depth = 0,
  Type_Angle = 1,
  Type_Energy = 2,
  Type_Angle_Energy = 3,
  Type_Depth_Angle = 4,
  Type_Depth_Energy = 5,
};

std::string DataTypeTitle(TDataType DataType);
std::string DataTypeXAxisTitle(TDataType DataType);
std::string DataTypeYAxisTitle(TDataType DataType);

// The title, then " - " and each of the reaction (when not empty), E keV
// (E >= 0), the angle in degrees (Angle >= 0) and the depth in E15 at/cm2
// (Depth >= 0); numbers with 6 significant digits and the user's decimal
// separator.
std::string DataTypeCaption(TDataType DataType, const std::string& Reaction, double E, double Angle,
                            double Depth);
std::string DataTypeCaption(TDataType DataType, double E, double Angle, double Depth);
