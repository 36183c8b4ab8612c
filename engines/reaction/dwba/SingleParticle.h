#pragma once

// Single-particle states of a particle-hole pair: the radial function of a nucleon (or
// light particle) in the real Woods-Saxon, Thomas spin-orbit and Coulomb potential of a
// built-in potential set, found by a search on the depth or the energy. Bound states,
// states in a box, resonances with their single-particle width and scattering states
// with their phase. Energies in MeV, lengths in fm, wave numbers in fm^-1.

#include <array>
#include <vector>

#include "engines/reaction/core/DwbaInput.h"
#include "engines/reaction/core/Potential.h"
#include "engines/reaction/core/ReactionProfile.h"

namespace engine {
class RunTime;
}

namespace reaction {

struct ReactionEngine;

// Work area of one state: the potential table (entry 2i - 1 the depth-proportional part of
// k^2(r_i) for unit depth, entry 2i the part that does not depend on the depth, r_i = i h,
// 1-based as documented, so point i is at indices 2i - 2 and 2i - 1 here), the wave table
// (point i at index i - 1) and the spin-orbit table (odd entries used).
struct SingleParticleWork {
  static constexpr int kTable = 1024;
  static constexpr int kMaxPoints = 512;  // two potential entries per point
  std::array<double, kTable> pot = {};
  std::array<double, kTable> wave = {};
  std::array<double, kTable> spinOrbit = {};
};

// Search kinds of BSSRCH.
enum SearchKind {
  kSearchDepth = 0,
  kSearchEnergy = 1,
  kNoSearch = 2,
  kBoxDepth = 3,
  kBoxEnergy = 4
};

// What the passes of one search did: the depth and energy each pass integrated with,
// its mismatch of the logarithmic derivatives (0 on the final pass), matching point,
// counted nodes (of them those of the inward solution) and whether it met the
// convergence test. The last entry is the final pass.
struct SearchTrace {
  struct Pass {
    double V = 0, E = 0, D = 0;
    int m = 0, nodes = 0, outerNodes = 0;
    bool converged = false;
  };
  std::vector<Pass> passes;
};

// Eigen-solution of the potential table on n points (n taken modulo 2048) of step h:
// search kind FISW adjusts the depth V (0, 3) or the energy E with k2, k and eta (1, 4);
// 2 integrates a scattering state at the given values. rmax: in, the radius beyond which
// the nuclear potential is negligible; out, the matching radius. nodes and l hold whole
// numbers. On return work.wave holds R(r_i) = u(r_i) / r_i, i = 1..n; tail receives
// entries 11..14 of the state record for positive energies with FISW 0, 1 or 2. iflag is
// 1 after a failed search or an illegal kind, else 0. The build's options choose the
// precision of the constants, the console lines, the mesh limit and the later build's
// rules; trace, when given, receives the passes.
void BSSRCH(engine::RunTime& rt, SingleParticleWork& work, double h, double& rmax, double nodes,
            double l, int n, double& k, double& eta, double& V, double& E, double& k2, int FISW,
            int& iflag, double* tail, const SingleParticleOptions& options = {},
            SearchTrace* trace = nullptr);

// The channel of particle iza1 around core iza2 with n points of `step` in the first
// working set and the potential block of set npot at energy 0: the first step of SPWAVE.
const PotentialBlock& StatePotential(ReactionEngine& eng, int iza2, int iza1, int npot, int n,
                                     double step);

// The state of particle iza1 around core iza2 in potential set npot: EB the energy (MeV,
// negative when bound), step the mesh step, Nb nodes, Lb and twoJb its l and 2j, n the
// mesh points (rounded up to even for EB > 0), pnlx the non-locality range. kLocal and
// wave receive n values (wave holds 2n, all cleared), record the state record, kind 0
// or 2 for EB > 0. Returns iflag of the search; the later build then writes a warning
// naming `state`. More points than the build's tables hold (512), l above 19 at a
// positive energy or a non-positive diffuseness stop the run.
int SPWAVE(ReactionEngine& eng, int fisw, double EB, double step, int iza2, int iza1, int npot,
           int Nb, int Lb, int twoJb, int& n, double* kLocal, double* wave, StateRecord& record,
           int& kind, double pnlx, int state = 0);

}  // namespace reaction
