// DWBA records of dwba-engine-2: the control and real records, levels, components and
// single-particle states read by the later build's rules, and the two fixture decks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaDriver.h"
#include "engines/reaction/dwba/DwbaRecords.h"
#include "engines/reaction/main/Rxnmain.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/DwbaDeckSupport.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;

using reaction::test::Ints;
using reaction::test::Reals;

// The control record: IDWTYP, NTRANS, LPLUS, NPH, NMESH, NSPX, IFFMUL, ICOUFF.
struct Control {
  int IDWTYP = 1, NTRANS = 0, LPLUS = 10, NPH = 0, NMESH = 100, NSPX = 0, IFFMUL = 0, ICOUFF = 0;
  std::string Line() const {
    return Ints({IDWTYP, NTRANS, LPLUS, NPH, NMESH, NSPX, IFFMUL, ICOUFF});
  }
};
std::string Real(double hdw = 0.1) { return Reals({0, 0, 0, 0, 0, hdw}); }
// A neutron state on 40Ca: E, h, signed spin, core, particle, potential, nodes, L, 2j, K.
std::string State(double E = -8.0, int npot = 2503, int K = 150, int nodes = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g 0.1 -1.5 20040 1 %d %d 1 3 %d\r\n", E, npot, nodes, K);
  return buf;
}

class LaterDwbaInputTest : public reaction::test::DwbaRecordTest {
 protected:
  LaterDwbaInputTest() : DwbaRecordTest(LaterProfile()) {}
  // dwba-engine-2's profile with its DWBA steps, as its main program builds it.
  static ReactionProfile LaterProfile() {
    ReactionProfile p = DwbaEngine2Profile();
    AddLaterDwbaSteps(p);
    return p;
  }
  void Read() {
    console.str("");
    eng.profile.strategies.readDwba(eng);
  }
  std::string NextDeckLine() {
    std::string line;
    rt.Read(5, "(A20)", engine::InList()(line, 20));
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  // Console text of a reading that stops; the stop is a fatal one.
  std::string Stopped() {
    return DwbaRecordTest::Stopped([&] { eng.profile.strategies.readDwba(eng); });
  }
};

TEST_F(LaterDwbaInputTest, PartialWavesMeshAndStepFromTheChannels) {
  struct Case {
    const char* what;
    int LPLUS, NMESH, nlm1, nlm2;
    double HDW;
    float step1;
    int LPLUSwant, NMESHwant;
    float hwant;
  };
  const Case cases[] = {
      {"both taken from the channels", 0, 0, 12, 15, 0.0, 0.05f, 15, 300, 0.05f},
      {"as read, no steps: 0.1", 8, 120, 12, 15, 0.0, 0.0f, 8, 120, 0.1f},
      {"HDW as read", 0, 90, 12, 15, 0.2, 0.05f, 15, 90, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Channels(c.nlm1, c.nlm2, 300, 250, c.step1);
    Control ctl;
    ctl.LPLUS = c.LPLUS;
    ctl.NMESH = c.NMESH;
    Deck(ctl.Line() + Real(c.HDW) + "next\r\n");
    Read();
    const DwbaInput& d = eng.dwba;
    EXPECT_EQ(d.LPLUS, c.LPLUSwant);
    for (int ch : {1, 2}) {
      EXPECT_EQ(eng.channels.entry[static_cast<std::size_t>(ch)].NLM, c.LPLUSwant);
      EXPECT_EQ(eng.channels.entry[static_cast<std::size_t>(ch)].NRA, c.NMESHwant);
    }
    EXPECT_FLOAT_EQ(d.params[6], c.hwant);
    EXPECT_FLOAT_EQ(d.step(), c.hwant);
    EXPECT_EQ(eng.channels.entry[1].step, c.step1);  // only IDWTYP 4 sets the steps
    // Row 1: the residual's ground state (41Ca, 7/2-).
    EXPECT_EQ(d.levels[1].twoJ, 7);
    EXPECT_EQ(d.levels[1].parity, "-   ");
    EXPECT_EQ(NextDeckLine(), "next");
  }
}

TEST_F(LaterDwbaInputTest, ComponentsLevelsAndSignedSpins) {
  Channels(10, 10, 100, 100);
  Control ctl;
  ctl.NPH = 60;  // 50 values per list are read
  ctl.NTRANS = 3;
  std::vector<int> twoL, twoJ;
  for (int i = 1; i <= 60; ++i) {
    twoL.push_back(i);
    twoJ.push_back(100 + i);
  }
  Deck(ctl.Line() + Ints(twoL) + Ints(twoJ) + Real() +
       Reals({1.5, -0.3, 0.5, 0.2, 0.3, 4, 5, 6, 7, 8}) + Reals({2.5, 2.5}) +
       Reals({3.9, -1.5, 0.0}) + "next\r\n");
  Read();
  const DwbaInput& d = eng.dwba;
  EXPECT_EQ(d.nmult, 50);
  EXPECT_EQ(d.twoL[50], 50);
  EXPECT_EQ(d.twoJ[1], 101);  // the 2J list starts on its own record
  EXPECT_EQ(d.twoJ[50], 150);
  EXPECT_EQ(d.twoS[7], 100);  // |2J - 2L|
  struct Row {
    int row;
    float ex, J;
    int twoJ;
    const char* parity;
  };
  for (const Row r : {Row{2, 1.5f, 0.0f, 0, "-   "}, Row{3, 2.5f, 2.5f, 5, "+   "},
                      Row{4, 3.9f, 1.5f, 3, "-   "}}) {
    SCOPED_TRACE(r.row);
    const DwbaLevel& l = d.levels[static_cast<std::size_t>(r.row)];
    EXPECT_FLOAT_EQ(l.ex, r.ex);
    EXPECT_FLOAT_EQ(l.J, r.J);
    EXPECT_EQ(l.twoJ, r.twoJ);
    EXPECT_EQ(l.parity, r.parity);
  }
  EXPECT_FLOAT_EQ(d.levels[2].T[1], 0.5f);  // P1 as read outside IDWTYP 4
  EXPECT_FLOAT_EQ(d.levels[2].T[8], 8.0f);
  EXPECT_EQ(NextDeckLine(), "next");
}

TEST_F(LaterDwbaInputTest, TransferStatesAndTheExtraStates) {
  Channels(10, 10, 100, 100);
  Control ctl;
  ctl.IDWTYP = 4;
  ctl.NTRANS = 2;
  ctl.NSPX = 25;  // 20 records read, the rest of the count ignored
  std::string deck = ctl.Line() + Real() + Reals({0.0, 3.5, 0.0}) + State(-8.0) +
                     Reals({2.0, -1.5, 0.6}) + State(-6.0);
  for (int j = 1; j <= 20; ++j) deck += State(-5.0 - 0.1 * j);
  Deck(deck + "next\r\n");
  Read();
  const DwbaInput& d = eng.dwba;
  EXPECT_EQ(d.stateCount, 20);
  EXPECT_FLOAT_EQ(d.levels[2].T[1], 1.0f);  // P1 <= 0 becomes 1
  EXPECT_FLOAT_EQ(d.levels[3].T[1], 0.6f);
  EXPECT_FLOAT_EQ(eng.channels.entry[1].step, 0.1f);
  EXPECT_FLOAT_EQ(eng.channels.entry[2].step, 0.1f);
  for (int j : {1, 2, 20}) {
    SCOPED_TRACE(j);
    const ParticleHoleState& s = d.states[static_cast<std::size_t>(j)];
    EXPECT_EQ(s.nom, j);
    EXPECT_DOUBLE_EQ(s.record[2], -5.0 - 0.1 * j);  // the extra states replace the first two
    EXPECT_EQ(s.status, 0);
    double norm = 0;
    for (int i = 1; i <= s.Nra; ++i)
      norm += std::pow(i * 0.1 * s.wave[static_cast<std::size_t>(i - 1)], 2);
    EXPECT_NEAR(0.1 * (norm - 0.5 * std::pow(15.0 * s.wave[149], 2)), 1.0, 1e-9);
  }
  EXPECT_EQ(console.str(), "");  // no heading of the states in this build
  EXPECT_EQ(NextDeckLine(), "next");
}

TEST_F(LaterDwbaInputTest, CountsBeyondTheTablesStop) {
  struct Case {
    const char* what;
    int nlm, nmesh;
    Control ctl;
    std::string body, message;
  };
  const auto ctl = [](int type, int ntrans, int lplus, int nmesh, int nspx) {
    Control c;
    c.IDWTYP = type;
    c.NTRANS = ntrans;
    c.LPLUS = lplus;
    c.NMESH = nmesh;
    c.NSPX = nspx;
    return c;
  };
  const std::string lines = "\n\n\n     STOP IN [READDW] BECAUSE ";
  const Case cases[] = {
      {"no partial waves", 0, 100, ctl(1, 0, 0, 100, 0), "", lines + "LPLUS=  0\n"},
      {"no mesh points", 10, 0, ctl(1, 0, 10, 0, 0), "", lines + "NMESH=  0\n"},
      {"transitions", 10, 100, ctl(1, 50, 10, 100, 0), "", lines + "NTRANS=50 > 49\n"},
      {"transfer transitions", 10, 100, ctl(4, 21, 10, 100, 0), "", lines + "NTRANS=21 > 20\n"},
      {"mesh", 10, 100, ctl(1, 0, 10, 2001, 0), "", lines + "NMESH=2001 > 2000\n"},
      {"transfer mesh", 10, 100, ctl(4, 0, 10, 401, 0), "", lines + "NMESH=401 > 400\n"},
      {"mesh of the channels", 10, 2400, ctl(1, 0, 10, 0, 0), "", lines + "NMESH=2400 > 2000\n"},
      {"state mesh", 10, 100, ctl(1, 0, 10, 100, 2), Real() + State() + State(-8.0, 2503, 201),
       lines + "STATE 2 HAS K=201 > 200\n"},
      {"state without diffuseness", 10, 100, ctl(1, 0, 10, 100, 1), Real() + State(-8.0, 9999, 150),
       lines + "STATE 1 HAS THE CENTRAL DIFFUSENESS 0 (POTENTIAL 9999)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Channels(c.nlm, c.nlm, c.nmesh, c.nmesh);
    Deck(c.ctl.Line() + c.body);
    EXPECT_EQ(Stopped(), c.message + "Stop - Program terminated.\n");
  }
  // The limits themselves pass.
  Channels(10, 10, 100, 100);
  Deck(ctl(1, 0, 10, 2000, 0).Line() + Real() + "next\r\n");
  Read();
  EXPECT_EQ(eng.dwba.NRA, 2000);
  Channels(10, 10, 100, 100);
  std::string deck = ctl(1, 49, 10, 100, 1).Line() + Real();
  for (int k = 1; k <= 49; ++k) deck += Reals({0.1 * k, 1.0});
  Deck(deck + State(-8.0, 2503, 200) + "next\r\n");
  Read();
  EXPECT_FLOAT_EQ(eng.dwba.levels[50].ex, 4.9f);
  EXPECT_EQ(eng.dwba.states[1].Nra, 200);
  EXPECT_EQ(NextDeckLine(), "next");
}

TEST_F(LaterDwbaInputTest, AStateThatFailsIsNamed) {
  Channels(10, 10, 100, 100);
  Control ctl;
  ctl.NSPX = 2;
  // The second state sits at zero energy: the search rejects it at once.
  Deck(ctl.Line() + Real() + State(-8.0) + State(0.0));
  Read();
  EXPECT_EQ(console.str(),
            "\nFISW parameter is out of range or is illegal\n"
            "Warning: single-particle state 2 not converged\n");
  EXPECT_EQ(eng.dwba.stateCount, 2);
}

// The fixture decks through the main program of dwba-engine-2: it reads every record,
// computes the single-particle states and ends with the plain stop (the DWBA
// calculation itself is not part of this build yet).
class LaterFixtureDeckTest : public ::testing::Test {
 protected:
  void Copy(const std::string& folder, const std::string& base) {
    const std::string dir = std::string(ZORVIK_FIXTURES_DIR) + "/engines/" + folder + "/";
    for (const std::string& name : {base + ".inp", std::string("tape1300.txt")}) {
      std::ifstream in(dir + name, std::ios::binary);
      ASSERT_TRUE(in) << dir + name;
      wf.Write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  // Runs the whole program on the deck and keeps the engine for inspection.
  std::pair<int, std::string> Program(const std::string& base) {
    std::ostringstream out;
    engine::RunTime run(out);
    ReactionProfile p = DwbaEngine2Profile();
    AddLaterDwbaSteps(p);
    eng = std::make_unique<ReactionEngine>(run, std::move(p));
    const int status = engine::RunProgram(run, [&] {
      RXNMAIN(*eng, {"dwba-engine-2", base, "30", "out.txt"});
    });
    return {status, out.str()};
  }
  // The program on the fixture deck `base` of `folder` reads every record and ends with
  // the plain stop; the records it read.
  const DwbaInput& ReadToThePlainStop(const std::string& folder, const std::string& base) {
    Copy(folder, base);
    const auto [status, text] = Program(base);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "Stop - Program terminated.\n");
    return eng->dwba;
  }
  static int Nodes(const ParticleHoleState& s) {
    int c = 0;
    for (int i = 1; i < s.Nra; ++i)
      c += s.wave[static_cast<std::size_t>(i - 1)] * s.wave[static_cast<std::size_t>(i)] < 0.0;
    return c;
  }

  reaction::test::WorkingFolder wf;
  std::unique_ptr<ReactionEngine> eng;
};

TEST_F(LaterFixtureDeckTest, DeuteronStrippingOnOxygen16) {
  const DwbaInput& d = ReadToThePlainStop("dwba2-dp-o16", "dpo16dw");
  EXPECT_EQ(d.itype, 4);
  EXPECT_EQ(d.ndwl, 2);
  EXPECT_EQ(d.stateCount, 2);
  EXPECT_FLOAT_EQ(d.params[5], 1.55f);  // DZERO
  EXPECT_EQ(eng->channels.entry[1].NLM, 15);
  EXPECT_EQ(eng->channels.entry[2].NRA, 200);
  struct Level {
    int row, twoJ, nodes, L;
    double E;
  };
  for (const Level l : {Level{2, 5, 0, 2, -4.143}, Level{3, 1, 1, 0, -3.272}}) {
    SCOPED_TRACE(l.row);
    EXPECT_EQ(d.levels[static_cast<std::size_t>(l.row)].twoJ, l.twoJ);
    EXPECT_EQ(d.levels[static_cast<std::size_t>(l.row)].parity, "+   ");
    const ParticleHoleState& s = d.states[static_cast<std::size_t>(l.row - 1)];
    EXPECT_EQ(s.Lb, l.L);
    EXPECT_EQ(s.status, 0);
    EXPECT_DOUBLE_EQ(s.record[2], l.E);
    EXPECT_EQ(Nodes(s), l.nodes);
    // A depth near that of the 2503 set; with the Perey factor (BETASP 0.85) the state
    // is normalised to h sum (r R)^2 = 1.
    EXPECT_GT(s.record[1], 40.0);
    EXPECT_LT(s.record[1], 65.0);
    double norm = 0;
    for (int i = 1; i <= s.Nra; ++i)
      norm += std::pow(i * 0.1 * s.wave[static_cast<std::size_t>(i - 1)], 2);
    EXPECT_NEAR(0.1 * norm, 1.0, 1e-12);
  }
}

TEST_F(LaterFixtureDeckTest, AlphaInelasticOnCarbon12) {
  const DwbaInput& d = ReadToThePlainStop("dwba2-aa-c12", "aac12dw");
  EXPECT_EQ(d.itype, 1);
  EXPECT_EQ(d.icoul, 1);
  EXPECT_EQ(d.nmult, 1);
  EXPECT_EQ(d.twoL[1], 4);
  EXPECT_EQ(d.twoJ[1], 4);
  EXPECT_EQ(d.twoS[1], 0);
  EXPECT_EQ(d.stateCount, 0);
  const DwbaLevel& l = d.levels[2];
  EXPECT_FLOAT_EQ(l.ex, 4.439f);
  EXPECT_EQ(l.twoJ, 4);
  EXPECT_EQ(l.parity, "+   ");
  EXPECT_FLOAT_EQ(l.T[1], 0.58f);
  EXPECT_EQ(d.levels[1].twoJ, 0);  // 12C ground state 0+
  EXPECT_EQ(eng->channels.entry[1].NLM, 20);
  EXPECT_EQ(eng->channels.entry[2].NRA, 150);
  EXPECT_FLOAT_EQ(d.step(), 0.1f);
}

}  // namespace
