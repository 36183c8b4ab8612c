#pragma once
// Mathematical, unit and physical constants shared by the physics, the
// simulation and the file formats. The native units of the program:
// energies in keV, areal densities in 1e15 atoms/cm^2, cross-sections in
// mb/sr, angles in rad, masses in u; a constant in other units says so.

#include <numbers>

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2;
inline constexpr double kDegToRad = std::numbers::pi / 180;
inline constexpr double kRadToDeg = 180 / std::numbers::pi;

inline constexpr double kSqrt2 = std::numbers::sqrt2;
inline constexpr double kInvSqrt2 = 0.7071067811865476;     // 1/sqrt(2)
inline constexpr double kInvSqrt2Pi = 0.3989422804014327;   // 1/sqrt(2 pi)
inline constexpr double kSqrt2Pi = 2.5066282746310002;      // sqrt(2 pi)
inline constexpr double k2OverSqrtPi = 1.1283791670955126;  // 2/sqrt(pi)
inline constexpr double kLn2 = std::numbers::ln2;

// Physical constants (exact SI values where defined).
// Square of the elementary charge over 4 pi eps0, keV cm.
inline constexpr double kE2 = 1.4399645470586227e-10;
inline constexpr double kElementaryCharge = 1.602176634e-19;  // C
inline constexpr double kAvogadro = 6.02214076e23;            // 1/mol
inline constexpr double kAtomicMassUnit = 1.66053906660e-27;  // kg per u

// Gaussian widths: FWHM = 2 sqrt(2 ln 2) sigma, the half width at half
// maximum sqrt(2 ln 2) sigma, the variance FWHM^2 / (8 ln 2); with the digits
// the program has always used, so that stored widths and spectra read back
// bit for bit.
inline constexpr double kSigmaToFWHM = 2.354820045031;
inline constexpr double kFWHMToSigma = 0.424660900146;
inline constexpr double kSqrt2Ln2 = 1.177410022515;
inline constexpr double kHWHMToSigma = 0.849321800292;
inline constexpr double kVariancePerFWHM2 = 0.1803368801111;
inline constexpr double kSqrt2OverPi = 0.7978845608028;  // sqrt(2/pi)
// 1 - 2/pi: the variance of an asymmetric Gaussian is slow sup plus this
// times (sup - slow)^2.
inline constexpr double kOneMinus2OverPi = 0.3633802276325;

// Squared velocity ((m/s)^2) per energy per mass (keV/u):
// 2 * 1.602176634e-16 J / 1.66053906660e-27 kg.
inline constexpr double kVelocity2PerKeVPerU = 2 * 1.602176634e-16 / kAtomicMassUnit;
