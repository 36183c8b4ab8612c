#pragma once

// Spherical optical model of one channel at one energy: channel set-up, the potential on
// the radial mesh, the partial-wave solution with its S matrix, transmission
// coefficients and cross-sections, and the elastic angular distributions. Two slots:
// slot 1 the entrance channel, slot 2 the exit channel of a direct reaction, whose block
// of the workspace follows the entrance channel's.

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "engines/reaction/core/FixedArray.h"
#include "engines/reaction/optical/AngularDistributions.h"

namespace reaction {

struct ReactionEngine;

// Results of one slot. Sub-block starts are 1-based element numbers of the workspace.
struct SlotResults {
  static constexpr int kAngles = 500;
  int NLM = 0, NRA = 0, M = 0, nth = 0;
  std::array<long long, 9> start = {};  // start[1..8]
  long long end = 0;                    // last element plus one
  double h = 0, Elab = 0, Ecm = 0, k = 0, eta = 0, twoMuOverHbar2 = 0;
  int soflag = 0;
  double sigse = 0, sigR = 0, sigtot = 0;  // mb
  double projectileMass = 0, targetMass = 0;
  bool solved = false;
  // Per angle: c.m. and laboratory angle (degrees), c.m. to laboratory factor.
  std::vector<double> thcm, thlab, fac;
  // Per angle: Rutherford, elastic (mb/sr), ratio, polarisation and tensor quantities.
  std::array<std::vector<double>, 8> dist;
  SlotResults();
  const double* rutherford() const { return dist[0].data(); }
  const double* sigma() const { return dist[1].data(); }
  const double* ratio() const { return dist[2].data(); }
};

// Scratch of the partial-wave solver, sized once for the largest channel the workspace
// admits and the longest mesh; never shared with other modules.
struct SolverScratch {
  static constexpr int kMeshPoints = 3000;  // longest radial mesh
  explicit SolverScratch(long long lnsp1);
  FixedArray<double> V;                                 // the seven potential columns
  FixedArray<double> a, b, c, d;                        // Numerov coefficients
  FixedArray<std::complex<double>> w, u;                // wave of the partial wave in hand
  FixedArray<double> Y1, Y2;                            // accumulators per partial wave
  FixedArray<double> sigma;                             // Coulomb phases
  FixedArray<double> coul;                              // F, F', G, G' at the matching point
  FixedArray<double> t;                                 // t of all (spin index, partial wave)
  FixedArray<char> dropped;                             // drop flag per spin index
  FixedArray<double> angles = FixedArray<double>(500);  // c.m. angles of the call
  // Whether a channel of N points, NLM partial waves and M spin states fits.
  bool Fits(int N, int NLM, int M) const;
};

// The optical-model workspace of a run: lnsp1 doubles (the profile's size) allocated once,
// the two slots' results and the scratch; nothing is allocated per channel or energy.
struct OpticalWorkspace {
  explicit OpticalWorkspace(const ReactionEngine& eng);
  long long lnsp1 = 0;
  FixedArray<double> w;  // element e (1-based) is w[e - 1]
  long long ibeg2 = 0, ibg3 = 0;
  SlotResults slot[3];  // slot[1], slot[2]
  SolverScratch scratch;
  AngularWorkspace angular;
  const CompoundStore* compound = nullptr;  // the resonance sum's store while it runs
  double* Block(int s, int b) { return w.data() + (slot[s].start[b] - 1); }
  const double* Block(int s, int b) const { return w.data() + (slot[s].start[b] - 1); }
};

// Solves the channel of the working set of `slot` (1 entrance, above 1 exit) at the
// energy E (negative: minus the c.m. energy) and, for nth >= 1, the angular
// distributions at the c.m. angles (degrees). parity, At, psym, tsym name the channel.
// NLMout, when given, receives the channel's number of partial waves.
void SPHOPT(ReactionEngine& eng, OpticalWorkspace& ws, int iprint, int mode, int slot, int twoS,
            const std::string& parity, int At, const std::string& psym, const std::string& tsym,
            int nth, float mratio, float At13, float Ap13, int irad, int ispo, float E,
            const float* angles, float& sigang, int* NLMout = nullptr);

// Channel set-up: options, potential, mesh and kinematics of the slot's working set.
void CHNSET(ReactionEngine& eng, OpticalWorkspace& ws, int iprint, int slot, double E, double& Elab,
            double& Ecm, int& NLM, int& NRA, int mode, int NRAent, int NLMent, double& h, double& k,
            double& eta, int& soflag);

// The seven potential columns on N points of step h into V (7 N doubles); kind 0 is the
// solver's, other kinds give the derivative terms for a deformation length `scale`.
void POTMESH(ReactionEngine& eng, int kind, double scale, double h, double k, double eta,
             double At13, double Ap13, int irad, int ispo, int N, double* V);

// All partial waves and spin couplings: the eight sub-blocks of `slot` and the
// cross-sections (mb).
void OPTSOL(ReactionEngine& eng, OpticalWorkspace& ws, int slot, int mode, int M, int NLM, int NRA,
            double h, double k, double eta, double At13, double Ap13, int irad, int ispo,
            double& sigse, double& sigR, double& sigtot);

}  // namespace reaction
