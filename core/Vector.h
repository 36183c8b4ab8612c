#pragma once
// 3-vectors and their rotation about an axis.

struct TVector3 {
  double x;
  double y;
  double z;
};

// v rotated right-handed by theta (radians) about the axis u (Rodrigues
// matrix); u is taken as given, not normalised.
TVector3 Rotate(TVector3 v, TVector3 u, double theta);
