#pragma once
// Non-relativistic two-body kinematics between the centre-of-mass (CM) and
// the laboratory frame, for a reaction M1 + M2 -> M3 + M4 with Q value Q in
// which particle 3 is detected. Energies in keV, masses in u, angles in
// radians. The "Swapped" variants detect particle 4 instead (M3 and M4
// exchanged). Pure functions.

// Energy of the projectile in the CM frame for the laboratory energy E.
double ELabToECM(double E, double M1, double M2);

// CM angle of the detected particle for its laboratory angle Theta; the
// faster of the two kinematic solutions. 0 when E + Q is (nearly) 0 or
// Theta lies beyond the largest laboratory angle the particle reaches.
// Angles above pi/2 give CM angles above pi/2.
double LabToCMAngle(double E, double Theta, double Q, double M1, double M2, double M3, double M4);
double LabToCMAngleSwapped(double E, double Theta, double Q, double M1, double M2, double M3,
                           double M4);

// Laboratory angle for the CM angle Theta; 0 when E + Q is (nearly) 0. The
// quadrant follows the given angle: above pi/2 gives above pi/2.
double CMToLabAngle(double E, double Theta, double Q, double M1, double M2, double M3, double M4);
double CMToLabAngleSwapped(double E, double Theta, double Q, double M1, double M2, double M3,
                           double M4);

// dOmega_CM / dOmega_lab at the laboratory angle Theta: the factor that turns
// a CM cross-section into the laboratory one. Within 0.1 degree of 0 or 180
// degrees in the CM frame the factor is taken at 0.1 degree from the pole,
// where it has reached its limit (1 + gamma)^2 or (1 - gamma)^2; an angle out
// of reach or E + Q of 0 gives 1 / cos(Theta).
double CMToLabSigmaFactor(double E, double Theta, double Q, double M1, double M2, double M3,
                          double M4);
double CMToLabSigmaFactorSwapped(double E, double Theta, double Q, double M1, double M2, double M3,
                                 double M4);
