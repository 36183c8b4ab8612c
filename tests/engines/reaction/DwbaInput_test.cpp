/*
 * Checks how the DWBA records of a deck are read and how collective form factors are built from
 * them. A test sets up two channels, writes the records as text and calls READDW, which fills
 * eng.dwba and also writes partial-wave and point counts back into the channels. The form-factor
 * tests skip the deck: they fill eng.dwba directly, load channel 1 into the working set and call
 * loadfm, so the channels must exist first. A hook in the profile lets a test alter the potential
 * after OPTSET has set it. Bad sizes and limits are tested by the text printed before the fatal
 * stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/core/BuiltinPotentials.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/dwba/DwbaRecords.h"
#include "engines/reaction/dwba/FormFactorTables.h"
#include "engines/reaction/dwba/SingleParticle.h"
#include "engines/reaction/optical/PotentialShapes.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/DwbaDeckSupport.h"

namespace {

using namespace reaction;

// The records of these decks end in a bare line feed.
std::string I5(const std::vector<int>& v) { return reaction::test::Ints(v, "\n"); }
std::string F10(const std::vector<double>& v) { return reaction::test::Reals(v, 10, "\n"); }

// The first DWBA record, its fields in the order they are written. The defaults give a deck with
// no levels, multipoles or states, so a test sets only what it is about.
struct Control {
  int itype = 1, ndwl = 0, LPLUS = 10, nmult = 0, NRA = 100, nph = 0, iffang = 0, icoul = 0;
  std::string Line() const { return I5({itype, ndwl, LPLUS, nmult, NRA, nph, iffang, icoul}); }
};
// Binding energy, step, spin with its sign as parity, core and particle ZA, potential, then Nb,
// Lb, 2Jb and the number of points.
const char* kState = "-15.0 0.1 2.5 20040 1 2503 0 2 5 150\n";

class DwbaInputTest : public reaction::test::DwbaRecordTest {
 protected:
  // The base class is built before the member override exists, so Profile may only keep the
  // pointer here; the hook is read later, when a potential is set up.
  DwbaInputTest() : DwbaRecordTest(Profile(this)) {}
  static ReactionProfile Profile(DwbaInputTest* self) {
    ReactionProfile p = DwbaEngineProfile();
    p.strategies.opticalPotential = [self](ReactionEngine& e, float E) {
      OPTSET(e, E);
      if (self->override) self->override(e.potential);
    };
    return p;
  }
  // Empty unless a test fills it, and then the words from OPTSET stand unchanged. Once set it acts
  // on every later potential of the same test.
  std::function<void(PotentialBlock&)> override;
};

// A zero in the record takes the value from the channels: LPLUS 0 gives 15 from 12 and 15, NRA 0
// gives 300 from 300 and 250. A step of 0 takes the first channel's 0.05, or 0.1 if that is 0 too,
// while a given 0.2 wins over 0.05.
TEST_F(DwbaInputTest, DefaultsOfPartialWavesPointsAndStep) {
  struct Case {
    int LPLUS, NRA;
    double hdw;
    float step1;
    int LPLUSwant, NRAwant;
    float hwant;
  };
  for (const Case c :
       {Case{0, 0, 0.0, 0.05f, 15, 300, 0.05f}, Case{8, 120, 0.0, 0.0f, 8, 120, 0.1f},
        Case{0, 90, 0.2, 0.05f, 15, 90, 0.2f}}) {
    SCOPED_TRACE(c.LPLUS * 1000 + c.NRA);
    Channels(12, 15, 300, 250, c.step1);
    Control ctl;
    ctl.LPLUS = c.LPLUS;
    ctl.NRA = c.NRA;
    Deck(ctl.Line() + F10({0, 0, 0, 0, 0, c.hdw}));
    READDW(eng);
    const DwbaInput& d = eng.dwba;
    EXPECT_EQ(d.LPLUS, c.LPLUSwant);
    EXPECT_EQ(eng.channels.entry[1].NLM, c.LPLUSwant);
    EXPECT_EQ(eng.channels.entry[2].NLM, c.LPLUSwant);
    EXPECT_EQ(eng.channels.entry[1].NRA, c.NRAwant);
    EXPECT_EQ(eng.channels.entry[2].NRA, c.NRAwant);
    EXPECT_FLOAT_EQ(d.params[6], c.hwant);
    EXPECT_FLOAT_EQ(d.params[0], c.hwant);
    EXPECT_EQ(eng.channels.entry[1].step, c.step1);  // only itype 4 sets the steps
    // Level index 1: the residual's ground state (41Ca, 7/2-).
    EXPECT_FLOAT_EQ(d.levels[1].J, 3.5f);
    EXPECT_EQ(d.levels[1].twoJ, 7);
    EXPECT_EQ(d.levels[1].parity, "-   ");
  }
}

TEST_F(DwbaInputTest, TransferListsAndLevels) {
  Channels(10, 10, 100, 100, 0.1f);
  Control ctl;
  ctl.nmult = 20;
  ctl.ndwl = 3;
  std::vector<int> twoL, twoJ;
  for (int i = 0; i < 20; ++i) {
    // The values only test reading and storing: i = 5 and i = 15 give 2L = 0 with 2j = -1, which
    // no real transfer has, and they must come back as written.
    twoL.push_back(2 * (i % 5));
    twoJ.push_back(2 * (i % 5) + (i % 2 == 0 ? 1 : -1));
  }
  Deck(ctl.Line() + I5(twoL) + I5(twoJ) + F10({0.8, 0.85, 0.0, 0.7, 1.5, 0.1}) +
       F10({1.5, -1.5, 0.0, 0.2, 0.3, 4, 5, 6, 7, 8}) + F10({2.5, 0.3, 1.1}) +
       F10({3.9, 2.0, 0.5}) + "next\n");
  READDW(eng);
  const DwbaInput& d = eng.dwba;
  EXPECT_EQ(d.nmult, 20);
  for (int i = 1; i <= 20; ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_EQ(d.twoL[k], twoL[k - 1]);
    EXPECT_EQ(d.twoJ[k], twoJ[k - 1]);
    EXPECT_EQ(d.twoS[k], 1);
  }
  // The lists count from 1, so entry 21 is the first one after the twenty read and must stay
  // untouched.
  EXPECT_EQ(d.twoL[21], 0);
  EXPECT_FLOAT_EQ(d.params[1], 0.8f);
  EXPECT_FLOAT_EQ(d.params[5], 1.5f);
  EXPECT_FLOAT_EQ(d.levels[2].ex, 1.5f);
  EXPECT_FLOAT_EQ(d.levels[2].J, 1.5f);
  EXPECT_EQ(d.levels[2].parity, "-   ");
  EXPECT_EQ(d.levels[2].twoJ, 3);
  EXPECT_FLOAT_EQ(d.levels[2].T[1], 0.0f);  // itype 1 keeps T1
  EXPECT_FLOAT_EQ(d.levels[2].T[8], 8.0f);
  // A spin of 0.3 is read as 0; rounding twice the spin, 0.6, would give 1 instead.
  EXPECT_FLOAT_EQ(d.levels[3].J, 0.0f);
  EXPECT_EQ(d.levels[3].twoJ, 0);
  EXPECT_EQ(d.levels[3].parity, "+   ");
  EXPECT_FLOAT_EQ(d.levels[4].J, 2.0f);
  EXPECT_EQ(d.stateCount, 0);
  std::string next;
  // Reading the following record shows that READDW took exactly its own records and no more.
  rt.Read(5, "(A4)", engine::InList()(next, 4));
  EXPECT_EQ(next, "next");
}

TEST_F(DwbaInputTest, ParticleHoleStatesOfTransfer) {
  Channels(10, 10, 100, 100, 0.1f);
  Control ctl;
  ctl.itype = 4;
  ctl.ndwl = 2;
  ctl.nmult = 1;
  // With itype 4 each level record is followed by its state record, though nph is 0. The second
  // state is split over two lines to show that the list read goes on to the next line.
  Deck(ctl.Line() + I5({4}) + I5({5}) + F10({0, 0, 0.85, 0, 0, 0.1}) + F10({0.0, 3.5, 0.0}) +
       kState + F10({2.0, -1.5, 0.6}) + "-8.0 0.1\n -1.5 20040 1 2503 0 1 3 150\n");
  READDW(eng);
  const DwbaInput& d = eng.dwba;
  EXPECT_EQ(d.stateCount, 2);
  EXPECT_EQ(d.twoS[1], 1);
  EXPECT_FLOAT_EQ(d.levels[2].T[1], 1.0f);  // T1 <= 0 becomes 1
  EXPECT_FLOAT_EQ(d.levels[3].T[1], 0.6f);
  EXPECT_FLOAT_EQ(eng.channels.entry[1].step, 0.1f);
  const ParticleHoleState& s = d.states[2];
  EXPECT_EQ(s.nom, 2);
  EXPECT_EQ(s.twoJx, 3);
  EXPECT_EQ(s.parity, "-   ");
  EXPECT_EQ(s.Lb, 1);
  EXPECT_EQ(s.Nra, 150);
  EXPECT_EQ(s.status, 0);
  EXPECT_DOUBLE_EQ(s.record[2], -8.0);
  // The state's radial function, with the Perey factor of pnlx: normalised.
  double norm = 0;
  // The wave array starts at 0 for the point r = 0.1 and holds the function without its factor r,
  // hence r times wave is squared and summed.
  for (int i = 1; i <= 150; ++i)
    norm += std::pow(i * 0.1 * s.wave[static_cast<std::size_t>(i - 1)], 2);
  EXPECT_NEAR(0.1 * norm, 1.0, 1e-9);
  EXPECT_GT(d.states[1].record[1], 30.0);  // searched depth of the 1d5/2 state
}

TEST_F(DwbaInputTest, ParticleHoleRecordsAreCutToTwenty) {
  Channels(10, 10, 100, 100, 0.1f);
  Control ctl;
  ctl.nph = 25;
  std::string deck = ctl.Line() + F10({0, 0, 0, 0, 0, 0.1});
  for (int j = 0; j < 20; ++j) deck += kState;
  // Only twenty state records precede this line, so a reader that followed nph = 25 would run into
  // it.
  deck += "next\n";
  Deck(deck);
  console.str("");
  READDW(eng);
  EXPECT_EQ(eng.dwba.stateCount, 20);
  EXPECT_EQ(eng.dwba.states[20].nom, 20);
  // The heading is the whole output: cutting 25 to 20 prints no message.
  EXPECT_EQ(
      console.str(),
      "\n     PARTICLE-HOLE WAVE FUNCTIONS:\n       EB    step    2Jx   iza2 iza1 npot   Nb   "
      "Lb  2Jb  Nra  nom\n");
  std::string next;
  rt.Read(5, "(A4)", engine::InList()(next, 4));
  EXPECT_EQ(next, "next");
}

TEST_F(DwbaInputTest, LimitsStopTheRun) {
  struct Case {
    const char* what;
    int nlm, nra;
    Control ctl;
    std::string body, message;
  };
  Control noL;
  noL.LPLUS = 0;
  Control noN;
  noN.NRA = 0;
  Control many;
  many.ndwl = 50;
  Control big;
  big.nph = 1;
  const Case cases[] = {
      {"LPLUS", 0, 100, noL, "", "\n\n\n     STOP IN [READDW] BECAUSE LPLUS=  0\n"},
      {"NRA", 10, 0, noN, "", "\n\n\n     STOP IN [READDW] BECAUSE NRA=  0\n"},
      {"NDWL", 10, 100, many, "", "\n\n\n     STOP IN [READDW] BECAUSE NDWL= 50\n"},
      {"Nra", 10, 100, big, F10({0, 0, 0, 0, 0, 0.1}) + "-15.0 0.1 2.5 20040 1 2503 0 2 5 201\n",
       "     STOP IN [READDW] BECAUSE NRA OF STATE=201\n"},
  };
  // LPLUS and NRA are 0 in the channels as well, so no default can rescue them. The empty bodies
  // of the first three cases show that the stop comes before another record is needed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Channels(c.nlm, c.nlm, c.nra, c.nra, 0.1f);
    Deck(c.ctl.Line() + c.body);
    const std::string out = Stopped([&] { READDW(eng); });
    // The message is searched for, not compared whole, because other output may come before it;
    // the end line must follow it directly.
    EXPECT_NE(out.find(c.message + "Stop - Program terminated."), std::string::npos) << out;
  }
}

// Form factors of a collective level: d + 40Ca in the 2503 set with a Coulomb radius.
class FormFactorTest : public DwbaInputTest {
 protected:
  void Level(int iffang, int icoul, int NRA, double T1, double T2, double T3) {
    Channels(10, 10, 100, 100, 0.1f);
    DwbaInput& d = eng.dwba;
    // Starts from a fresh input so that nothing from an earlier call in the same test remains. The
    // channels are set before loadcn, which takes the working set from them.
    d = DwbaInput();
    d.itype = 1;
    d.iffang = iffang;
    d.icoul = icoul;
    d.NRA = NRA;
    d.params[0] = 0.1f;
    d.levels[2].T[1] = static_cast<float>(T1);
    d.levels[2].T[2] = static_cast<float>(T2);
    d.levels[2].T[3] = static_cast<float>(T3);
    loadcn(eng, 1, 1);
  }
  FormFactorTables tables;
};

TEST_F(FormFactorTest, TableSizesAndKinds) {
  Level(0, 0, 12000, 0.2, 0.2, 0.2);
  // 12000 points pass the derivative table (4 x 12000 = 48000) and stop at the
  // form-factor arrays.
  std::string out = Stopped([&] { loadfm(eng, tables, 0, 2, 2, 20.0); });
  EXPECT_NE(out.find("\n\n\n     STOP IN [loadfm] BECAUSE NRA=12000\n"), std::string::npos) << out;
  // One point more gives 4 x 12001 = 48004 words, so the derivative table now stops the run first.
  Level(0, 0, 12001, 0.2, 0.2, 0.2);
  out = Stopped([&] { loadfm(eng, tables, 0, 2, 2, 20.0); });
  EXPECT_NE(out.find("\n\n\n     STOP IN [loadfm] BECAUSE NDLI=48004 > lpdubl=48000\n"),
            std::string::npos)
      << out;
  Level(1, 0, 1025, 0.2, 0.2, 0.2);
  out = Stopped([&] { loadfm(eng, tables, 0, 2, 2, 20.0); });
  EXPECT_NE(out.find("STOP IN [loadfm] BECAUSE NRA= 1025"), std::string::npos) << out;
  Level(0, 5, 100, 0.2, 0.2, 0.2);
  out = Stopped([&] { loadfm(eng, tables, 0, 2, 2, 20.0); });
  EXPECT_NE(out.find("STOP IN [loadfm] BECAUSE ICOUL=    5"), std::string::npos) << out;
  // Set last because the hook stays active: every later call in this test would see the zero
  // diffuseness.
  override = [](PotentialBlock& p) { p.avv = 0.0f; };
  Level(0, 0, 100, 0.2, 0.2, 0.2);
  out = Stopped([&] { loadfm(eng, tables, 0, 2, 2, 20.0); });
  EXPECT_NE(out.find("STOP IN [loadfm] BECAUSE avv=0 FOR LEVEL 2"), std::string::npos) << out;
}

TEST_F(FormFactorTest, DerivativeAndCoulombTables) {
  Level(0, 1, 150, 0.25, 0.2, 0.2);
  loadfm(eng, tables, 0, 2, 2, 20.0);
  // Column 1: R f'(r) of the real volume term times its depth; the 2503 set has no other.
  const double A13 = eng.sets.first.targetCubeRoot;
  // The constants are widened from single precision as they stand; a double 1.325 would differ by
  // more than EXPECT_DOUBLE_EQ allows.
  const double R = static_cast<double>(1.325f) * A13, a = 0.5;
  std::vector<double> ref(150, 0.0);
  const double h = static_cast<double>(0.1f);  // the DWBA step is single precision
  FORMWS(2, 150, h, R * static_cast<double>(51.3f), R, a, 1, ref.data());
  for (int i = 0; i < 150; ++i)
    EXPECT_DOUBLE_EQ(tables.nuclear[static_cast<std::size_t>(i)], ref[static_cast<std::size_t>(i)]);
  // The table holds four columns of 150 points one after another, so words 150 to 599 are the
  // other three.
  for (int i = 150; i < 600; ++i) EXPECT_EQ(tables.nuclear[static_cast<std::size_t>(i)], 0.0);
  // Coulomb kind 0 of Zp Zt = 20 with beta T1.
  const double Rc = static_cast<double>(1.25f) * A13;
  // This is 3 Zp Zt e^2 beta / (2L + 1) for L = 2, about 4.32 MeV fm. With Rc near 4.27 fm, point
  // 10 (1 fm) tests the inner branch, points 50 and 100 the outer one.
  const double C = 3.0 * 20.0 * 1.439976453781128 * 0.25 / 5.0;
  for (int i : {10, 50, 100}) {
    const double r = i * h;
    const double expected = r < Rc ? C * std::pow(r / Rc, 2) / Rc : C * std::pow(Rc / r, 2) / r;
    EXPECT_NEAR(tables.coulomb[static_cast<std::size_t>(i - 1)], expected, 1e-12);
  }
  // A neutron projectile has no Coulomb form factor whatever icoul says.
  Level(0, 1, 150, 0.25, 0.2, 0.2);
  // Must follow Level, whose loadcn fills the working set again.
  eng.sets.first.projectileZ = 0;
  tables.coulomb.assign(tables.coulomb.size(), 0.0);
  loadfm(eng, tables, 0, 2, 2, 20.0);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(tables.coulomb[static_cast<std::size_t>(i)], 0.0);
  // The angular integration: type 11 into the complex table, no derivative columns.
  Level(1, 0, 150, 0.0, 0.01, 0.0);
  loadfm(eng, tables, 0, 2, 2, 20.0);
  // The earlier calls left column 1 filled, so zeros here mean that loadfm cleared it.
  for (int i = 0; i < 600; ++i) EXPECT_EQ(tables.nuclear[static_cast<std::size_t>(i)], 0.0);
  // Real and imaginary parts alternate, so point i lies at 2i - 2 and 2i - 1. A deformation as
  // small as 0.01 acts nearly linearly, so near the surface the result must follow the derivative
  // in shape; dividing by the ratio at point 50 removes the scale.
  const double ratio = tables.angular[2 * 50 - 2] / ref[49];
  for (int i : {40, 45, 55, 60}) {
    EXPECT_NEAR(tables.angular[static_cast<std::size_t>(2 * i - 2)] /
                    ref[static_cast<std::size_t>(i - 1)] / ratio,
                1.0, 0.02)
        << i;
    EXPECT_EQ(tables.angular[static_cast<std::size_t>(2 * i - 1)], 0.0);
  }
}

}  // namespace
