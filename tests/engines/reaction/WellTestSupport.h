#pragma once
// Single-particle states in a calcium-40 well: the 2503 shape with depths of the test's
// choice, an engine whose optical potential is that well, and one run of SPWAVE on a
// fresh mesh.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <utility>
#include <vector>

#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/SingleParticle.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace reaction::test {

// The 2503 set with its depths scaled to the real volume depth V.
inline PotentialBlock Well2503(double V = 51.3) {
  PotentialBlock p;
  p.Vv = static_cast<float>(V);
  p.rvv = 1.325f;
  p.avv = 0.5f;
  p.Vsor = static_cast<float>(9.65 * V / 51.3);
  p.rsor = 1.325f;
  p.asor = 0.5f;
  p.rcou = 1.25f;
  return p;
}

// What SPWAVE leaves of one state: flag, kind, mesh, local wave numbers, wave, record.
struct WaveState {
  int iflag = 0, kind = -1, n = 0;
  double h = 0;
  std::vector<double> kLocal, wave;
  StateRecord record;
  double R(int i) const { return wave[static_cast<std::size_t>(i - 1)]; }
  int nodes() const {
    int c = 0;
    for (int i = 1; i < n; ++i) c += R(i) * R(i + 1) < 0.0;
    return c;
  }
};

// An engine of `profile` on the ground states of n, p and 40Ca whose optical potential
// is `pot`; Run gives State (a WaveState with the test's norm) of one call of SPWAVE on
// 40Ca in set 2503, its arrays filled with -7 beforehand.
template <class State>
class WellTest : public ::testing::Test {
 protected:
  explicit WellTest(ReactionProfile profile) : rt(console), eng(rt, std::move(profile)) {
    eng.profile.strategies.opticalPotential = [this](ReactionEngine& e, float) {
      e.potential = pot;
    };
    FACLOG(eng.faclog, 550);
    char text[128];
    std::snprintf(text, sizeof text, "%7d\n%7d%11.6f%7.1f%7d%11.6f%7.1f%7d%11.6f%7.1f\n", 3, 1,
                  8.071318, 100.5, 1001, 7.288971, 100.5, 20040, -34.846, 100.0);
    wf.Write("tape1300.txt", text);
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  }
  State Run(int fisw, double e, int iza1, int nodes, int l, int twoJ, int n = 200, double h = 0.1,
            double beta = 0.0, int state = 0) {
    State s;
    s.n = n;
    s.h = h;
    s.kLocal.assign(static_cast<std::size_t>(n) + 2, -7.0);
    s.wave.assign(2 * static_cast<std::size_t>(n) + 2, -7.0);
    s.iflag = SPWAVE(eng, fisw, e, h, 20040, iza1, 2503, nodes, l, twoJ, s.n, s.kLocal.data(),
                     s.wave.data(), s.record, s.kind, beta, state);
    return s;
  }

  WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  PotentialBlock pot = Well2503();
  ReactionEngine eng;
};

}  // namespace reaction::test
