#pragma once

// azure-converter: cross-sections of an outside R-matrix code tabulated over c.m. angle
// per energy, turned into an excitation function at one laboratory angle on the energies
// of a point file, through a cubic spline over the angles of each energy group.

#include <string>
#include <vector>

#include "engines/reaction/runtime/RunTime.h"

namespace rmatrix {

// Cubic spline with end conditions from the cubics through the first and last four
// points (n = 2: a straight line; n = 3: the end rows without the four-point term).
// x, y, b, c, d hold n values (0-based here).
void SPLCOF(const double* x, const double* y, double* b, double* c, double* d, int n);
// Value at u: the end values outside [x_1, x_n], else the spline piece found by binary
// search.
double SPLVAL(double u, const double* x, const double* y, const double* b, const double* c,
              const double* d, int n);

// Kinematic ratio gamma = sqrt(ma mb / (mA mB)) / sqrt(1 + ((mA + ma) / mA) Q / E).
double KinematicRatio(const std::array<float, 5>& masses, float e);
// Centre-of-mass angle in degrees of a laboratory angle; false when gamma sin(theta)
// exceeds 1 (no c.m. angle).
bool CentreOfMassAngle(double gamma, float labDegrees, float& cmDegrees);

// One energy group of the .azr file: its energy and its ascending angles.
struct AzureGroup {
  float energy = 0.0f;
  std::vector<double> angle, sigma;
};
// Cross-section of a group at a c.m. angle in degrees (ANGINT).
float ANGINT(const AzureGroup& group, float angle);

// The whole run: azure-converter <base> <angle> <result>.
void AZRCONV(engine::RunTime& rt, const std::vector<std::string>& args);

}  // namespace rmatrix
