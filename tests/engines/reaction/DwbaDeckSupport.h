#pragma once
// Decks of DWBA runs written for the tests and an engine that runs them in the working
// folder with the DWBA steps bound to a run the test can look into.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/dwba/DwbaInput.h"
#include "engines/reaction/main/Rxnmain.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace reaction::test {

// Ground states of the nuclei of the DWBA decks.
inline std::string DwbaGroundStates() {
  return "     10\n"
         "      1   8.071318  100.5   1001   7.288971  100.5   1002  13.135722  101.0"
         "   1003  14.949806  100.5   2004   2.424916  100.0\n"
         "   5009  12.416486  -98.5   6012   0.000000  100.0   6014   3.019893  100.0"
         "  20040 -34.846275  100.0  20041 -35.137759  -96.5\n";
}

inline std::string Ints(const std::vector<int>& v) {
  std::string s;
  char buf[16];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%5d", v[i]);
    s += buf;
    if (i % 16 == 15 && i + 1 < v.size()) s += "\r\n";
  }
  return s + "\r\n";
}

inline std::string Reals(const std::vector<double>& v, std::size_t perLine = 10) {
  std::string s;
  char buf[16];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%10.5f", v[i]);
    s += buf;
    if (i % perLine == perLine - 1 && i + 1 < v.size()) s += "\r\n";
  }
  return s + "\r\n";
}

// A channel record: target, projectile, potential set, mesh points, partial waves, step.
inline std::string ChannelRecord(int iza2, int iza1, int nopt, int NRA, int NLM, double step) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%10d%5d%5d%5d%5d%5d%5d%5d%5d\r\n", iza2, iza1, nopt, NRA, NLM, 0,
                0, 0, 0);
  return buf + Reals({step});
}

// The deck: control line 1 from the fields, the grids, reaction records, the two channel
// records, the DWBA section and the level selections.
struct DwbaDeck {
  int nlev = 0, iprnt = 3, ifit = 0, nsel = 0, nlmres = 0;
  std::vector<double> E = {25.0}, angles = {30.0, 90.0, 150.0};
  std::vector<std::string> reactions;
  std::string channels, dwba, selections;
  std::string Text() const {
    std::string s = "DWBA test deck\r\nwritten by the tests\r\nInstitute of Applied Physics\r\n";
    s += Ints({0, 0, 0, 1, 0, 2, static_cast<int>(E.size()), static_cast<int>(angles.size()), nlev,
               iprnt, ifit, 0, static_cast<int>(reactions.size()), nsel, nlmres});
    s += "\r\n\r\n" + Reals(E, 6);
    if (!angles.empty()) s += Reals(angles, 6);
    for (const auto& r : reactions) s += r;
    return s + channels + dwba + selections;
  }
};

// Alpha particles on carbon 12 to 2+ levels (itype 1): the levels' (Ex, T1, T2, T3).
struct AlphaLevel {
  double ex = 4.439, T1 = 0.6, T2 = 0.6, T3 = 0.0;
};
inline DwbaDeck AlphaCarbon(const std::vector<AlphaLevel>& levels, int icoul = 0, int iffang = 0,
                            int NRA = 200, double step = 0.1, int NLM = 20, int itype = 1,
                            int target = 6012, int nopt = 6101) {
  DwbaDeck d;
  d.channels = ChannelRecord(target, 2004, nopt, NRA, NLM, step) +
               ChannelRecord(target, 2004, nopt, NRA, NLM, step);
  d.dwba = Ints({itype, static_cast<int>(levels.size()), 0, 1, 0, 0, iffang, icoul}) + Ints({4}) +
           Ints({4}) + Reals({0, 0, 0, 0, 0, 0});
  for (const AlphaLevel& l : levels) d.dwba += Reals({l.ex, 2.0, l.T1, l.T2, l.T3});
  return d;
}

// Deuterons on calcium 40 to p + 41Ca (itype 4): the 2p1/2 state bound at 2.47 MeV and
// the 1f5/2 state unbound 1.5 MeV above the neutron threshold.
inline DwbaDeck DeuteronCalcium(double dnorm = 1.55, double fnrng = 0.621, double pnla = 0.54,
                                double pnlb = 0.85, bool unbound = true) {
  DwbaDeck d;
  d.E = {12.0};
  d.channels = ChannelRecord(20040, 1002, 4189, 200, 20, 0.1) +
               ChannelRecord(20041, 1001, 4189, 200, 20, 0.1);
  d.dwba = Ints({4, unbound ? 2 : 1, 0, 0, 0, 0, 0, 0}) +
           Reals({pnla, pnlb, 0.85, fnrng, dnorm, 0.1}) + Reals({2.47, -0.5, 1.0}) +
           "  -5.893 0.1 -0.5 20040 1 2503 1 1 1 200\r\n";
  if (unbound) d.dwba += Reals({9.863, -2.5, 1.0}) + "  1.5 0.1 -2.5 20040 1 2503 0 3 5 200\r\n";
  return d;
}

// An engine whose DWBA steps work on `run`, run in a fresh working folder.
class DwbaEngineTest : public ::testing::Test {
 protected:
  explicit DwbaEngineTest(ReactionProfile profile = DwbaEngineProfile())
      : rt(console), eng(rt, std::move(profile)) {
    wf.Write("tape1300.txt", DwbaGroundStates());
    ReactionStrategies& s = eng.profile.strategies;
    s.readDwba = READDW;
    s.dwbaDriver = [this](ReactionEngine& e) { CALCDW(e, *run, e.run.iprnt); };
    s.dwbaState = DwbaLevelOf;
    s.dwbaEnergy = [this](ReactionEngine& e, float E, int k) {
      return DwbaDirectAmplitudes(e, *run, E, k);
    };
    run = std::make_unique<DwbaRun>(eng);
  }
  // Reads the deck; the calculation is left to the test.
  void Read(const DwbaDeck& deck, const std::string& angle = "30") {
    wf.Write("dwbdeck.inp", deck.Text());
    StartUp(eng, {"dwba-engine", "dwbdeck", angle, "result.out"});
    ReadDeck(eng);
  }
  // Reads the deck, makes the one evaluation and commits the files.
  void Run(const DwbaDeck& deck, const std::string& angle = "30") {
    Read(deck, angle);
    Evaluate(eng);
    rt.Commit();
  }
  std::vector<std::string> Lines(const std::string& name) const {
    std::istringstream in(wf.Read(name));
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  // The level's cross-sections per angle of the last energy (double precision).
  std::vector<double> Sigma() const {
    const SlotResults& r = run->ws.slot[2];
    return std::vector<double>(r.sigma(), r.sigma() + eng.run.nangl);
  }

  WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
  std::unique_ptr<DwbaRun> run;
};

}  // namespace reaction::test
