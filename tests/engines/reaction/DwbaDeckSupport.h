#pragma once
// Decks of DWBA runs written for the tests and an engine that runs them in the working
// folder with the DWBA steps bound to a run the test can look into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engines/reaction/core/Channels.h"
#include "engines/reaction/core/NumericUtils.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/dwba/DwbaRecords.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"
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

// Records of integers (16I5) and reals (F10.5, perLine a record), each record ended by eol.
inline std::string Ints(const std::vector<int>& v, const char* eol = "\r\n") {
  std::string s;
  char buf[16];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%5d", v[i]);
    s += buf;
    if (i % 16 == 15 && i + 1 < v.size()) s += eol;
  }
  return s + eol;
}

inline std::string Reals(const std::vector<double>& v, std::size_t perLine = 10,
                         const char* eol = "\r\n") {
  std::string s;
  char buf[16];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%10.5f", v[i]);
    s += buf;
    if (i % perLine == perLine - 1 && i + 1 < v.size()) s += eol;
  }
  return s + eol;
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

// Protons on carbon 14 to a level of spin J at 7.01 MeV (itype 6 unless told), with the
// component list.
inline DwbaDeck ProtonCarbon14(const std::vector<int>& twoL, const std::vector<int>& twoJ,
                               int NLM = 20, double J = 3.0, int itype = 6) {
  DwbaDeck d;
  d.E = {20.0};
  d.channels = ChannelRecord(6014, 1001, 4189, 200, NLM, 0.1) +
               ChannelRecord(6014, 1001, 4189, 200, NLM, 0.1);
  d.dwba = Ints({itype, 1, 0, static_cast<int>(twoL.size()), 0, 0, 0, 0}) + Ints(twoL) +
           Ints(twoJ) + Reals({0, 0, 0, 0, 0, 0}) + Reals({7.01, J, 1.0, 0.5});
  return d;
}

// An engine for the DWBA records alone: the ground states of d + 40Ca and p + 41Ca, the
// two channels set up directly and the deck on unit 5.
class DwbaRecordTest : public ::testing::Test {
 protected:
  explicit DwbaRecordTest(ReactionProfile profile) : rt(console), eng(rt, std::move(profile)) {
    FACLOG(eng.faclog, 550);
    char text[256];
    std::snprintf(text, sizeof text, "%7d\n%7d%11.6f%7.1f%7d%11.6f%7.1f%7d%11.6f%7.1f\n", 3, 1002,
                  13.135722, 101.0, 20040, -34.846, 100.0, 20041, -35.138, -96.5);
    wf.Write("tape1300.txt", text);
  }
  // d + 40Ca and p + 41Ca in the 2503 set with their NLM, mesh points and step.
  void Channels(int nlm1, int nlm2, int nra1, int nra2, float step1 = 0.1f) {
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
    const int za[2][2] = {{1002, 20040}, {1001, 20041}};
    const int nlm[2] = {nlm1, nlm2}, nra[2] = {nra1, nra2};
    for (int c = 0; c < 2; ++c) {
      ChannelEntry e;
      e.projectileZA = za[c][0];
      e.targetZA = za[c][1];
      e.nopt = 2503;
      e.NLM = nlm[c];
      e.NRA = nra[c];
      e.step = c == 0 ? step1 : 0.1f;
      ASSERT_TRUE(DeriveChannel(e, eng.groundStates, eng.rt));
      eng.channels.entry[static_cast<std::size_t>(c + 1)] = e;
    }
    eng.channels.count = 2;
  }
  void Deck(const std::string& text) {
    wf.Write("dwba.inp", text);
    rt.Open(5, "dwba.inp", engine::FileStatus::Old);
  }
  // Console text of a call that stops the run; the stop is a fatal one.
  std::string Stopped(const std::function<void()>& f) {
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), 1);
    return console.str();
  }

  WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
};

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
  // The amplitudes of level (transition) k at the deck's energy ie, amplitudes only.
  std::vector<double> Amplitudes(int k = 1, int ie = 1) {
    DWENER(eng, *run, 0, eng.run.E[static_cast<std::size_t>(ie)], k, 1);
    const DwbaWork& w = run->work;
    return std::vector<double>(w.V.begin(), w.V.begin() + w.Nres);
  }
  // The transfer work of the (d,p) deck with projectile masses ma and mb and no local
  // energies, for the form-factor corrections.
  DwbaWork& TransferWork(float ma, float mb) {
    Read(DeuteronCalcium());
    loadcn(eng, 1, 1);
    loadcn(eng, 2, 2);
    eng.sets.first.projectileMass = ma;
    eng.sets.second.projectileMass = mb;
    DwbaWork& w = run->work;
    for (auto* v : {&w.Pa, &w.Qa, &w.K2a, &w.Pb, &w.Qb, &w.K2b, &w.kLocal})
      std::fill(v->begin(), v->end(), 0.0);
    w.state = TransferState();
    w.state.hx = 0.1;
    w.mux = 0.0;
    return w;
  }
  // A heavy transfer (alpha in, proton out, 1.9 u apart or more) with the range beta:
  // DWRSUB scales the tail of the decaying s-wave form factor e^(-kr) / r (k = 0.8 / fm,
  // 200 points of 0.1 fm), whose local kappa^2 is k^2, by exp(c k^2) with
  // c = beta^2 (mb / ma) (MA / MB) at the mesh points given, within tol, and leaves the
  // last point.
  void ExpectHeavyTransferTail(double beta, std::initializer_list<int> points, double tol) {
    DwbaWork& w = TransferWork(4.0026f, 1.0078f);
    const double k = 0.8, h = 0.1;
    for (int j = 1; j <= 200; ++j) {
      w.Fre[static_cast<std::size_t>(j - 1)] = std::exp(-k * j * h) / (j * h);
      w.Fim[static_cast<std::size_t>(j - 1)] = 0.0;
    }
    const std::vector<double> before = w.Fre;
    DWRSUB(eng, w, 0, beta, 200);
    const WorkingSet &a = eng.sets.first, &b = eng.sets.second;
    const double c = beta * beta * (b.projectileMass / a.projectileMass) *
                     (static_cast<double>(a.targetMass) / b.targetMass);
    EXPECT_EQ(w.Fre[199], before[199]);
    for (int j : points) {
      EXPECT_NEAR(w.Fre[static_cast<std::size_t>(j - 1)] / before[static_cast<std::size_t>(j - 1)],
                  std::exp(c * k * k), tol)
          << j;
    }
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
