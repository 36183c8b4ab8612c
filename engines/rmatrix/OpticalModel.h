#pragma once

// Optical-model scattering module of the R-matrix engines: particle table, potential
// store, systematics, radial solution and S-matrix, integrated cross-sections and
// elastic angular distributions. Everything the module keeps lives in one OmStore that
// the driver fills and the engines read.

#include <array>
#include <complex>

#include "engines/rmatrix/AngularMomentum.h"
#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

constexpr int kOmWaves = 31;     // partial waves l = 0..30
constexpr int kOmEnergies = 50;  // energies of the per-energy tables
constexpr int kOmMesh = 203;     // radial points r_n = n h
constexpr int kOmSteps = 200;

// Projectile codes 1..6: neutron, proton, deuteron, triton, helion, alpha.
struct Particle {
  float mass = 0.0f;
  float charge = 0.0f;
  float spin = 0.0f;
};
// nullptr for a code outside 1..6.
const Particle* ParticleOf(int code);

// Potential store: geometry terms 1..6 (radius parameter, diffuseness), depth terms
// 1..4 (V = c0 + c1 E + c2 E^2 + c3 ln E), the real volume depths of l = 0..5, the real
// surface depth, the slope of the imaginary diffuseness, the range parameter and the
// energy cap of the imaginary surface depth.
struct PotentialStore {
  std::array<float, 7> r{}, a{};
  std::array<float, 5> c0{}, c1{}, c2{}, c3{};
  std::array<float, 6> D{};
  float vd = 0.0f, a2slope = 0.0f, range = 0.0f, ecap = 0.0f;
};

// The 20 potential parameters in the driver's argument order: p1..p8, p19, p9, p10,
// p11, p20, p12, p13, p14, p15, p17, p18, p16 (p_n of the optical-potential file).
using OmArguments = std::array<float, 20>;
// From the file order p[1..20] (1-based) to the argument order.
OmArguments ArgumentsFromFile(const std::array<float, 21>& p);
// The 15 potential values of the 19-argument driver: its arguments 5..7 are those of the
// 24-argument form (r1, a1, the constant of the real depth) and 8..19 are its 13..24.
using OmArguments15 = std::array<float, 15>;
// The 24-argument values of a 19-argument call; the depths of l = 1..5 are 0.
OmArguments FromNineteenArguments(const OmArguments15& q);
// The proton engines' 15 file values v[1..15] (1-based) in the order 1, 2, 3, 14, 4, 5,
// 6, 15, 7, 8, 9, 10, 12, 13, 11.
OmArguments15 NineteenArgumentsFromFile(const std::array<float, 21>& v);

struct OmStore {
  // Settings of the driver.
  float pi = 3.1415927f;
  int printMode = 3;
  bool angularOutput = true;
  int systematics = 0;
  int angleMode = 1;  // ANGLEG mode: 2 the cosine grid, else the 73-angle table
  DepthModel depth = DepthModel::Standard;
  FactorialTable factorials;
  AngleGrid angles;
  int nang = 0;

  // Energy, target and projectile.
  int ne = 1;
  std::array<float, kOmEnergies + 1> elab{}, ecm{};  // 1-based
  float mp = 0.0f, zp = 0.0f, sp = 0.0f;
  int ns = 1;
  float labToCm = 0.0f;
  float mt = 0.0f;
  int izt = 0;
  float zt = 0.0f;
  PotentialStore pot;
  float absR2 = 0.0f;  // |r2|, recorded at every call

  // S-matrix results: X = 1 - Re S, Y = Im S, A = 1 - |S|^2 per spin state j (1..3) and
  // partial-wave index l + 1 (1..31).
  std::array<std::array<float, kOmWaves + 1>, 4> X{}, Y{}, A{};
  int lmax = 0;
  int lmaxMinus1 = 0;
  float k2 = 0.0f, k = 0.0f, eta = 0.0f;

  // Integrated cross-sections (mb) and transmission coefficients per energy index.
  std::array<float, kOmEnergies + 1> sigmaSE{}, sigmaR{}, sigmaT{};
  std::array<std::array<float, kOmWaves + 1>, kOmEnergies + 1> T{};

  // Angular distribution on the grid (1-based): Rutherford and elastic (mb/sr), their
  // ratio, analysing power (percent), Coulomb amplitude; the 73-entry output table; the
  // angle integral of ANGCPL (mb).
  std::array<float, AngleGrid::kPoints + 1> sigmaC{}, sigma{}, ratio{}, analysing{};
  std::array<std::complex<float>, AngleGrid::kPoints + 1> fC{};
  std::array<float, AngleGrid::kAngles + 1> outAngle{}, outSigma{};
  float integral = 0.0f;
};

// The driver: one energy (<= 0: laboratory, its absolute value converted to the
// centre-of-mass frame; > 0: centre of mass), target charge and mass, projectile code
// (1..6) and the 20 parameters. Fills the store, solves the optical model and sums the
// cross-sections. A code outside 1..6 ends the run.
void OMSCAT(OmStore& s, float energy, int zt, float mt, int code, const OmArguments& p);
// The 19-argument driver of the single-depth module.
void OMSCAT(OmStore& s, float energy, int zt, float mt, int code, const OmArguments15& q);
// Depth term i (1..4) at laboratory energy e by the store's model, a negative value set to
// 0: Standard c0 + c1 E + c2 E^2 + c3 ln E; Revised without the linear term and the
// imaginary surface term (2) as c0(2) (1 - 1/(1 + exp((E - c1(2)) / c1(1)))). Above the
// energy cap the surface term is the polynomial with its linear term at the cap.
float DepthTerm(const PotentialStore& p, DepthModel model, int i, float e);
// Real volume depth of partial wave l at laboratory energy e: D_l + c1(1) E for l <= 5
// and D_0 above (Standard), D_l for l <= 5 and D_0 above (Revised), the depth term 1 for
// every l (SingleDepth).
float RealVolumeDepth(const PotentialStore& p, DepthModel model, int l, float e);
// Systematics: fills the potential store from the built-in set of a code and selector.
void OMPSYS(OmStore& s, int code, int selector);
// The recorded |r2|.
void SETABS(OmStore& s);
// S-matrix of every partial wave and spin state at the store's energy; lmax receives the
// number of partial waves kept. A failure of the Coulomb functions ends the run.
void OMSMAT(OmStore& s, int& lmax, int mode);

// Radial solution of one partial wave: the Numerov integration of nstep steps of h on
// the potentials (already multiplied by -kappa; 1-based mesh), leaving u and u' at
// r = nstep h.
struct RadialPotential {
  std::array<float, kOmMesh + 1> real{}, imag{}, so{};
};
void NUMROV(const RadialPotential& v, double k2, int nstep, double h, double ll, double so,
            std::complex<double>& u, std::complex<double>& up);

// Integrated cross-sections of spin 0, 1/2 and 1 at energy index e.
void XSSPN0(OmStore& s, int e, int lmax, int mode);
void XSSPNH(OmStore& s, int e, int lmax, int mode);
void XSSPN1(OmStore& s, int e, int lmax, int mode);
// Elastic angular distribution of a charged projectile on the grid.
void OMXSEC(OmStore& s, int lmax, int flag, int nang, int ns, int opt);
// Elastic angular distribution of neutrons by Legendre coefficients, and its integral.
void ANGCPL(OmStore& s, int lmax, int mode, int nang, int ns);

}  // namespace rmatrix
