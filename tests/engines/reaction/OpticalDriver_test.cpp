/*
 * Runs the optical-model driver CALCOPT from input to output files and checks both the files and
 * the tables it leaves in OpticalRun. For the dwba-engine profiles a test composes a fixed-column
 * deck, StartUp and ReadDeck load it into the engine, and CALCOPT works through the channels and
 * energies. Subclasses repeat this for other profiles, which differ in the files they open and
 * whether they write, and for stored decks with golden tables. A CompoundStore attached to the run
 * before CALCOPT switches it to filing amplitudes. Slot 1 of the work space keeps the last energy
 * calculated.
 */
#include "engines/reaction/optical/OpticalDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/RunData.h"
#include "engines/reaction/main/Rxnmain.h"
#include "tests/engines/reaction/EngineTestSupport.h"
#include "tests/engines/reaction/OpticalReference.h"

namespace {

using namespace reaction;

// Built-in sets 4189 and 6101 (carbon 12) as the channel records name them.
void Potentials(ReactionEngine& eng, float) {
  PotentialBlock& p = eng.potential;
  // The block is cleared first because the engine keeps it between channels: set 4189 has no
  // spin-orbit term and would otherwise inherit that of 6101. A number other than these two leaves
  // the potential at its defaults.
  p = PotentialBlock();
  if (eng.channel.nopt == 4189) {
    p.Vv = 57.32f, p.rvv = 1.25f, p.avv = 0.425f;
    p.Wd = 7.7f, p.rwd = 1.207f, p.awd = 0.254f;
    p.rcou = 1.25f;
  } else if (eng.channel.nopt == 6101) {
    p.Vv = 120.02f, p.rvv = 0.9f, p.avv = 0.9f;
    p.Vsor = 2.03f, p.rsor = 0.9f, p.asor = 0.9f;
    p.Wd = 4.024f, p.rwd = 2.861f, p.awd = 0.5f;
    p.rcou = 1.3f;
  }
}

// The first line is the number of records, which has to be kept in step with the four nuclei used
// in the decks: the neutron, 1H, 12C and 56Fe.
std::string GroundStates() {
  return "      4\n      1   8.071318  100.5   1001   7.289000  100.5   6012   0.000000  100.0"
         "  26056 -60.607000  100.0\n";
}

std::string Channel(int iza2, int iza1, int nopt) {
  // The target comes before the projectile, so Channel(26056, 1, 4189) is n + 56Fe. The columns
  // are fixed: 10 for the target, 5 for each of the eight numbers after it, then a second line
  // with one value of width 10. That makes 62 characters, within the buffer, which snprintf would
  // otherwise cut short.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%10d%5d%5d%5d%5d%5d%5d%5d%5d\r\n%10.5f", iza2, iza1, nopt, 0, 0,
                0, 0, 0, 0, 0.0);
  return buf;
}

// A deck of the channels over the energies and angles.
std::string Deck(const std::vector<std::string>& channels, const std::vector<float>& E,
                 const std::vector<float>& angles) {
  // Entries 6, 7 and 8 are the numbers of channels, energies and angles. Entry 0 is not printed;
  // it makes the index agree with the position of the field on the line.
  const int f[16] = {0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     static_cast<int>(channels.size()),
                     static_cast<int>(E.size()),
                     static_cast<int>(angles.size()),
                     0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     0};
  std::string s = "Optical model\r\nTest deck of the optical driver\r\n\r\n";
  char buf[16];
  for (int i = 1; i <= 15; ++i) {
    std::snprintf(buf, sizeof buf, "%5d", f[i]);
    s += buf;
  }
  s += "\r\n\r\n\r\n";
  // Six values go on a line, and the last line may be shorter: seven angles make lines of 6 and 1.
  // An empty list writes no line at all, which is how a deck without angles is made.
  const auto grid = [&](const std::vector<float>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%10.5f", static_cast<double>(v[i]));
      s += buf;
      if (i % 6 == 5 || i + 1 == v.size()) s += "\r\n";
    }
  };
  grid(E);
  grid(angles);
  for (const auto& c : channels) s += c + "\r\n";
  return s;
}

// The members depend on each other in the order they are declared: rt writes to console, eng works
// on rt and run works on eng. Changing that order would hand a constructor an object that does not
// exist yet.
class DriverTest : public ::testing::Test {
 protected:
  explicit DriverTest(ReactionProfile base = DwbaEngineProfile())
      : rt(console), eng(rt, Profile(std::move(base))), run(eng) {
    wf.Write("tape1300.txt", GroundStates());
  }
  // The profile's own source of potentials is replaced by the two sets above, so the results
  // depend on nothing but this code and the engine.
  static ReactionProfile Profile(ReactionProfile p) {
    p.strategies.opticalPotential = Potentials;
    return p;
  }
  // StartUp has to come before ReadDeck, and both before CALCOPT. With commit false the units are
  // left as the driver had them, so a test can ask which are open and under which names before it
  // commits the output itself.
  void Run(const std::string& deck, bool commit = true) {
    wf.Write("optdeck.inp", deck);
    StartUp(eng, {"dwba-engine", "optdeck", "30", "result.out"});
    ReadDeck(eng);
    CALCOPT(eng, run, 0);
    if (commit) rt.Commit();
  }
  // Lines of a file.
  std::vector<std::string> Lines(const std::string& name) const {
    std::istringstream in(wf.Read(name));
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
  OpticalRun run;
};

TEST_F(DriverTest, NeutronChannel) {
  Run(Deck({Channel(26056, 1, 4189)}, {5.0f, 10.0f}, {30.0f, 90.0f, 150.0f}));
  // A neutron has no Coulomb scattering to form a ratio with, so this file is not made.
  EXPECT_FALSE(wf.Exists(".rut"));
  const auto lv1 = Lines(".lv1");
  ASSERT_EQ(lv1.size(), 10u);
  EXPECT_EQ(lv1[0], "*");
  EXPECT_EQ(lv1[1], " n +  56Fe ( 0.0+,  0.0000) Ei=  5.0000 MeV");
  EXPECT_EQ(lv1[6], " n +  56Fe ( 0.0+,  0.0000) Ei= 10.0000 MeV");
  EXPECT_EQ(lv1[7].substr(0, 11), "    30.0000");
  // The last energy's elastic cross-sections, in the written precision.
  const SlotResults& r = run.ws.slot[1];
  for (int t = 0; t < 3; ++t) {
    const double v = std::stod(lv1[7 + static_cast<std::size_t>(t)].substr(11));
    EXPECT_NEAR(v, r.sigma()[t], 1e-4 * r.sigma()[t]);
  }
  const auto tables = Lines("fort.49");
  const char* heads[] = {" dir. elast.", " total xsec.", " reac. xsec.", " s0 str. fn.",
                         " s1 str. fn.", " s2 str. fn.", " R-potential"};
  ASSERT_EQ(tables.size(), 7u * 4u);
  for (std::size_t s = 0; s < 7; ++s) {
    EXPECT_EQ(tables[4 * s], "");
    EXPECT_EQ(tables[4 * s + 1], std::string(" n +  56Fe") + heads[s]);
    EXPECT_EQ(tables[4 * s + 2].substr(0, 11), "     5.0000");
    EXPECT_EQ(tables[4 * s + 3].substr(0, 11), "    10.0000");
  }
  const IntegralTables& tab = run.tables;
  for (int ie = 1; ie <= 2; ++ie) {
    EXPECT_FLOAT_EQ(tab.total[ie], tab.shapeElastic[ie] + tab.reaction[ie]);
    EXPECT_GT(tab.reaction[ie], 500.0f);
    EXPECT_GT(tab.s0[ie], 0.0f);
    // The scattering radius follows from sigma = 4 pi R^2; dividing by 10 turns millibarn into
    // square fermi.
    EXPECT_NEAR(tab.Rprime[ie], std::sqrt(tab.shapeElastic[ie] / 10 / (4 * M_PI)), 1e-4);
    EXPECT_NE(tab.Jv[ie], 0.0f);
  }
  EXPECT_NEAR(std::stod(tables[11].substr(11)), tab.reaction[2], 1e-4 * tab.reaction[2]);
}

TEST_F(DriverTest, ProtonChannel) {
  Run(Deck({Channel(6012, 1001, 6101)}, {4.0f, 5.0f, 6.0f}, {40.0f, 120.0f}));
  const auto rut = Lines(".rut");
  ASSERT_EQ(rut.size(), 3u * 4u);
  EXPECT_EQ(Count(rut, "dif. elast/Ruther"), 3);
  EXPECT_EQ(rut[1], " p +  12C  dif. elast/Ruther for Ei=  4.0000 MeV");
  EXPECT_EQ(rut[9], " p +  12C  dif. elast/Ruther for Ei=  6.0000 MeV");
  const SlotResults& r = run.ws.slot[1];
  EXPECT_NEAR(std::stod(rut[11].substr(11)), r.ratio()[1], 1e-4 * r.ratio()[1]);
  const auto tables = Lines("fort.49");
  // A charged projectile has five sections in place of seven: the elastic and total cross-sections
  // are left out, as the Coulomb part makes them infinite. With three energies a section is five
  // lines long, so the headings are at 1, 6, 11 and so on. The s1 value is written as 0.
  ASSERT_EQ(tables.size(), 5u * 5u);
  EXPECT_EQ(tables[1], " p +  12C  reac. xsec.");
  EXPECT_EQ(tables[6], " p +  12C  s0 str. fn.");
  EXPECT_EQ(tables[11], " p +  12C  s1 str. fn.");
  EXPECT_EQ(tables[12], "     4.0000 0.0000E+00");
  EXPECT_EQ(tables[21], " p +  12C  R-potential");
  EXPECT_EQ(Count(tables, "dir. elast."), 0);
  EXPECT_GT(run.tables.s0[3], 0.0f);
  EXPECT_EQ(run.tables.shapeElastic[3], 0.0f);
}

TEST_F(DriverTest, NoAnglesOpensNoLevelFile) {
  // The angles matter for the angular file alone: the integral tables and s0 still come out.
  Run(Deck({Channel(26056, 1, 4189)}, {5.0f}, {}));
  EXPECT_FALSE(wf.Exists(".lv1"));
  EXPECT_EQ(Count(Lines("fort.49"), "s0 str. fn."), 1);
  EXPECT_GT(run.tables.s0[1], 0.0f);
}

TEST_F(DriverTest, TwoChannelsFollowEachOther) {
  Run(Deck({Channel(26056, 1, 4189), Channel(6012, 1001, 6101)}, {5.0f, 7.0f}, {60.0f}));
  const auto lv1 = Lines(".lv1");
  // Two channels of two energies with one angle: 2 * 2 * (2 + 1) = 12 lines. The second channel is
  // appended behind the first in the same file.
  ASSERT_EQ(lv1.size(), 12u);
  EXPECT_EQ(lv1[1], " n +  56Fe ( 0.0+,  0.0000) Ei=  5.0000 MeV");
  EXPECT_EQ(lv1[4], " n +  56Fe ( 0.0+,  0.0000) Ei=  7.0000 MeV");
  EXPECT_EQ(lv1[7], " p +  12C  ( 0.0+,  0.0000) Ei=  5.0000 MeV");
  EXPECT_EQ(lv1[10], " p +  12C  ( 0.0+,  0.0000) Ei=  7.0000 MeV");
  EXPECT_EQ(Count(Lines(".rut"), "dif. elast/Ruther"), 2);
  const auto tables = Lines("fort.49");
  EXPECT_EQ(Count(tables, " n +  56Fe"), 7);
  EXPECT_EQ(Count(tables, " p +  12C "), 5);
}

TEST_F(DriverTest, CompoundFlagEndsAfterTheFirstChannel) {
  CompoundStore store;
  store.flag = 1;
  // The run keeps a pointer to the store, which therefore has to live as long as the calculation,
  // and it must be set before CALCOPT starts.
  run.ws.compound = &store;
  Run(Deck({Channel(26056, 1, 4189), Channel(6012, 1001, 6101)}, {5.0f, 7.0f}, {60.0f}));
  EXPECT_TRUE(Lines(".lv1").empty());
  EXPECT_EQ(eng.sets.first.projectileZA, 1);  // the second channel is not loaded
  EXPECT_FALSE(wf.Exists(".rut"));
  EXPECT_FALSE(wf.Exists("fort.49"));
  // The last energy of the first channel was reached, so the driver left after that channel and
  // not after its first energy.
  EXPECT_EQ(run.ws.slot[1].Elab, 7.0);
  EXPECT_EQ(run.tables.reaction[1], 0.0f);  // no tables in the compound calculation
}

// The later build's driver: the writers are empty, a negative store switch runs the
// whole road, each energy's index goes to the store.
class LaterDriverTest : public DriverTest {
 protected:
  explicit LaterDriverTest(ReactionProfile p = DwbaEngine2Profile()) : DriverTest(std::move(p)) {}
};

TEST_F(LaterDriverTest, NeutronChannelWithoutAngles) {
  // No angles: unit 51 is not opened; a neutron: no unit 47; nothing is written.
  Run(Deck({Channel(26056, 1, 4189)}, {5.0f, 10.0f}, {}), false);
  // Both questions have to come before the commit, while the units still show what the driver
  // opened.
  EXPECT_FALSE(rt.IsOpen(51));
  EXPECT_FALSE(rt.IsOpen(47));
  rt.Commit();
  for (const char* name : {".lv1", ".rut", "fort.49"}) EXPECT_FALSE(wf.Exists(name)) << name;
  const IntegralTables& tab = run.tables;
  for (int ie = 1; ie <= 2; ++ie) {
    EXPECT_GT(tab.shapeElastic[ie], 0.0f);
    EXPECT_FLOAT_EQ(tab.total[ie], tab.shapeElastic[ie] + tab.reaction[ie]);
    EXPECT_GT(tab.s0[ie], 0.0f);
    EXPECT_NE(tab.Jv[ie], 0.0f);
  }
}

TEST_F(LaterDriverTest, ProtonChannelWithAngles) {
  // Both units are opened on their files and receive nothing; the shape-elastic and
  // total cross-sections stored are 0.
  Run(Deck({Channel(6012, 1001, 6101)}, {4.0f, 5.0f}, {40.0f, 120.0f}), false);
  // Named by the run's base name.
  EXPECT_EQ(rt.FileName(51), "optdeck.lv1");
  EXPECT_EQ(rt.FileName(47), "optdeck.rut");
  rt.Commit();
  for (const char* name : {"optdeck.lv1", "optdeck.rut", "fort.49"})
    EXPECT_FALSE(wf.Exists(name)) << name;
  const IntegralTables& tab = run.tables;
  for (int ie = 1; ie <= 2; ++ie) {
    EXPECT_EQ(tab.shapeElastic[ie], 0.0f);
    EXPECT_EQ(tab.total[ie], 0.0f);
    EXPECT_GT(tab.reaction[ie], 0.0f);
    EXPECT_GT(tab.s0[ie], 0.0f);
  }
  // The cross-sections at the angles are in the slot although the file got nothing, so it is the
  // writing that is empty and not the calculation.
  EXPECT_GT(run.ws.slot[1].sigma()[1], 0.0);  // the angles were computed
}

TEST_F(LaterDriverTest, StoreModeFilesEveryEnergyOfTheFirstChannel) {
  for (int flag : {1, -1}) {
    // Neutrons on a spin-0 target, two partial waves of the store.
    std::vector<double> direct(2 * 3 * 2 * 2 * 2, 0.0);
    // The store holds the address of ie, through which the driver passes the index of the current
    // energy. That index picks the place in direct, and it stands at 3 when the last energy is
    // done.
    int ie = 0;
    CompoundStore store = CompoundStore::ResonanceSum(3, 2, 1, 2, 2, direct.data(), &ie);
    store.flag = flag;
    run.ws.compound = &store;
    // One run object serves both passes, so the tables are emptied to keep results of one switch
    // value out of the checks of the other.
    run.tables = IntegralTables();
    Run(Deck({Channel(26056, 1, 4189), Channel(6012, 1001, 6101)}, {5.0f, 6.0f, 7.0f}, {60.0f}));
    EXPECT_EQ(ie, 3) << flag;
    for (int e = 1; e <= 3; ++e) {
      // Position counts from 1 and the vector from 0. The entry must be non-zero and differ from
      // that of the energy before, which would fail if the energies were filed in the same place
      // or one value were repeated.
      const double z = direct[store.Position(e, 0, 1, 2, 2, 1) - 1];
      EXPECT_NE(z, 0.0) << flag << " " << e;
      if (e > 1) {
        EXPECT_NE(z, direct[store.Position(e - 1, 0, 1, 2, 2, 1) - 1]);
      }
    }
    if (flag > 0) {
      // Only the amplitudes: no strength functions, tables or second channel.
      EXPECT_EQ(eng.sets.first.projectileZA, 1);
      EXPECT_EQ(run.tables.s0[1], 0.0f);
      EXPECT_EQ(run.tables.reaction[3], 0.0f);
      EXPECT_EQ(run.ws.slot[1].Elab, 7.0);
    } else {
      // A negative switch runs the whole road over both channels.
      EXPECT_EQ(eng.sets.first.projectileZA, 1001);
      EXPECT_GT(run.tables.reaction[3], 0.0f);
      EXPECT_GT(run.tables.s0[1], 0.0f);
    }
  }
}

// optical-engine's driver opens no file and its writers write: the sections go to the
// run time's files of the units. Its channel comes from ADDCHN, as its main program
// makes it.
class OpticalEngineDriverTest : public LaterDriverTest {
 protected:
  // The table of log factorials and unit 13 are set up here because this class does not go through
  // StartUp and ReadDeck.
  OpticalEngineDriverTest() : LaterDriverTest(OpticalEngineProfile()) {
    FACLOG(eng.faclog, 550);
    rt.Open(13, "tape1300.txt", engine::FileStatus::Unknown);
  }
  // This hides the deck-based Run of the base class and fills the run data directly. The engine's
  // energies and angles count from 1, hence the shift against the vectors. The counts must be set
  // along with the values, as the driver goes by them.
  void Run(int iza2, int iza1, int nopt, const std::vector<float>& E,
           const std::vector<float>& angles) {
    ADDCHN(eng, iza2, iza1, nopt, 0, 0);
    eng.run.nchan = 1;
    eng.run.nener = static_cast<int>(E.size());
    for (std::size_t i = 0; i < E.size(); ++i) eng.run.E[i + 1] = E[i];
    eng.run.nangl = static_cast<int>(angles.size());
    for (std::size_t i = 0; i < angles.size(); ++i) eng.run.angles[i + 1] = angles[i];
    CALCOPT(eng, run, 0);
    rt.Commit();
  }
};

TEST_F(OpticalEngineDriverTest, WritesToTheUnitsItDoesNotOpen) {
  Run(6012, 1001, 6101, {4.0f, 5.0f}, {40.0f, 120.0f});
  EXPECT_FALSE(wf.Exists(".lv1"));
  EXPECT_FALSE(wf.Exists(".rut"));
  const auto lv1 = Lines("fort.51");
  ASSERT_EQ(lv1.size(), 2u * 4u);
  // The level table is not filled: J and Ex 0 and a blank for the parity.
  EXPECT_EQ(lv1[0], "*");
  EXPECT_EQ(lv1[1], " p +  12C  ( 0.0 ,  0.0000) Ei=  4.0000 MeV");
  const auto rut = Lines("fort.47");
  ASSERT_EQ(rut.size(), 2u * 4u);
  EXPECT_EQ(rut[5], " p +  12C  dif. elast/Ruther for Ei=  5.0000 MeV");
  EXPECT_EQ(Count(Lines("fort.49"), " p +  12C  reac. xsec."), 1);
}

TEST_F(OpticalEngineDriverTest, StoreModeWritesNothing) {
  std::vector<double> direct(2 * 2 * 2 * 2 * 2, 0.0);
  int ie = 0;
  CompoundStore store = CompoundStore::ResonanceSum(2, 2, 1, 2, 2, direct.data(), &ie);
  store.flag = 1;
  run.ws.compound = &store;
  Run(26056, 1, 4189, {5.0f, 6.0f}, {60.0f});
  for (const char* name : {".lv1", ".rut", "fort.51", "fort.47", "fort.49"})
    EXPECT_FALSE(wf.Exists(name)) << name;
  // The amplitude of the second energy is in the store, so the missing files do not mean that
  // nothing was calculated.
  EXPECT_NE(direct[store.Position(2, 0, 1, 2, 2, 1) - 1], 0.0);
}

// The fixture decks: a folder with the deck and its ground-state file.
class FixtureDeckTest : public DriverTest {
 protected:
  // The deck and its ground-state file are copied into the temporary folder, so the output of the
  // run lands there and not among the fixtures. They are read as binary to keep their line ends
  // unchanged.
  void RunFixture(const std::string& folder, const std::string& base) {
    const std::string dir = std::string(ZORVIK_FIXTURES_DIR) + "/engines/" + folder + "/";
    for (const std::string& name : {base + ".inp", std::string("tape1300.txt")}) {
      std::ifstream in(dir + name, std::ios::binary);
      ASSERT_TRUE(in) << dir + name;
      wf.Write(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    StartUp(eng, {"dwba-engine", base, "30", "result.out"});
    ReadDeck(eng);
    CALCOPT(eng, run, 0);
    rt.Commit();
  }
  void WriteGolden(int which);
  void CheckGolden(int which);
  // Values of the data lines of a section list: [section][line].
  static std::vector<std::vector<double>> Sections(const std::vector<std::string>& lines) {
    std::vector<std::vector<double>> v;
    for (const auto& l : lines) {
      if (l == "*" || l.empty()) continue;
      // A data line has 22 characters, 11 for the energy or angle and 11 for the value, and a line
      // of another length opens a new section. The length alone is not enough: the heading of the
      // total cross-section of 56Fe also has 22, so the projectile letter in the second column is
      // tested as well.
      if (l.size() != 22 || l[1] == 'n' || l[1] == 'p') {
        v.emplace_back();
        continue;
      }
      // This relies on a heading having come first, since there is no section to add to before it.
      v.back().push_back(std::stod(l.substr(11)));
    }
    return v;
  }
};

TEST_F(FixtureDeckTest, NeutronsOnIron56) {
  RunFixture("optical-n-fe56", "nfe56om");
  // The checks below index four energies and seven tables directly, so the sizes are asserted and
  // not just expected. The tables stand in the order elastic, total, reaction, s0, s1, s2, radius.
  ASSERT_EQ(eng.run.nener, 4);
  ASSERT_EQ(eng.run.nangl, 7);
  const auto lv1 = Sections(Lines(".lv1"));
  ASSERT_EQ(lv1.size(), 4u);
  for (const auto& s : lv1) EXPECT_EQ(s.size(), 7u);
  const auto tables = Sections(Lines("fort.49"));
  ASSERT_EQ(tables.size(), 7u);
  for (std::size_t ie = 0; ie < 4; ++ie) {
    // total = shape elastic + reaction, within the written precision
    EXPECT_NEAR(tables[1][ie], tables[0][ie] + tables[2][ie], 1e-4 * tables[1][ie]);
    EXPECT_NEAR(tables[6][ie], std::sqrt(tables[0][ie] / 10 / (4 * M_PI)), 1e-4 * tables[6][ie]);
    EXPECT_GT(tables[3][ie], 0.0);
  }
  EXPECT_FALSE(wf.Exists(".rut"));
}

TEST_F(FixtureDeckTest, ProtonsOnCarbon12) {
  RunFixture("optical-p-c12", "pc12opt");
  const auto lv1 = Sections(Lines(".lv1"));
  const auto rut = Sections(Lines(".rut"));
  ASSERT_EQ(lv1.size(), 3u);
  ASSERT_EQ(rut.size(), 3u);
  const float angles[] = {30, 60, 90, 150};
  for (std::size_t ie = 0; ie < 3; ++ie) {
    ASSERT_EQ(lv1[ie].size(), 4u);
    // sigma / ratio is the Rutherford cross-section: constant times sin^-4(theta/2).
    std::vector<double> c;
    // The angle times pi / 360 is half the angle in radians. At 60 degrees the factor is 0.5^4 =
    // 0.0625 and at 90 degrees 0.25, so the Rutherford values must be in the ratio 4 to 1 and the
    // products equal. The tolerance allows for the rounding of both written numbers.
    for (std::size_t t = 0; t < 4; ++t)
      c.push_back(lv1[ie][t] / rut[ie][t] * std::pow(std::sin(angles[t] * M_PI / 360), 4));
    for (double x : c) EXPECT_NEAR(x, c[0], 2e-4 * c[0]) << ie;
  }
  const auto tables = Sections(Lines("fort.49"));
  ASSERT_EQ(tables.size(), 5u);
  for (std::size_t ie = 0; ie < 3; ++ie) {
    EXPECT_GT(tables[0][ie], 0.0);  // reaction
    EXPECT_GT(tables[1][ie], 0.0);  // s0
    EXPECT_EQ(tables[2][ie], 0.0);  // s1 of a charged projectile
  }
}

// Golden integral tables of the fixture decks: per energy sigma_se, sigma_R, sigma_tot
// (mb) and s0, computed from the Runge-Kutta reference on a ten times finer mesh with the
// engine's kinematics and matching radius. DISABLED_WriteGolden rewrites them.
struct GoldenRow {
  double E, sigse, sigR, sigtot, s0;
};
const char* const kGoldenDecks[][2] = {{"optical-n-fe56", "nfe56om"}, {"optical-p-c12", "pc12opt"}};

std::string GoldenPath(const std::string& folder) {
  return std::string(ZORVIK_FIXTURES_DIR) + "/engines/" + folder + "/integral-tables.golden";
}

// The fixture run comes first because it loads the channel and its potential. SPHOPT is then
// repeated for each energy, since the slot has kept the last one alone, and the reference takes
// the wave number, Coulomb parameter and mesh from there.
void FixtureDeckTest::WriteGolden(int which) {
  const auto& deck = kGoldenDecks[which];
  {
    RunFixture(deck[0], deck[1]);
    std::ofstream out(GoldenPath(deck[0]));
    out << "# E(MeV) sigma_se sigma_R sigma_tot (mb) s0: Runge-Kutta reference\n";
    WorkingSet& set = eng.sets.first;
    for (int ie = 1; ie <= eng.run.nener; ++ie) {
      float sigang = 0;
      SPHOPT(eng, run.ws, 0, 1, 1, set.twoS, set.targetParity, set.targetA, set.projectileSymbol,
             set.targetSymbol, 0, 1.0f, set.targetCubeRoot, set.projectileCubeRoot, 0, 0,
             eng.run.E[static_cast<std::size_t>(ie)], nullptr, sigang);
      const SlotResults& r = run.ws.slot[1];
      reaction::test::Reference ref{
          eng.potential, static_cast<double>(set.targetCubeRoot), r.twoMuOverHbar2, r.k,
          r.eta,         static_cast<double>(set.projectileZ)};
      // The reference is matched at the engine's own radius, (NRA - 3) steps of h, but integrates
      // with h / 10, so that a difference shows the error of the engine's solution and not of
      // another radius.
      const auto x = reaction::test::SpinHalfCrossSections(ref, r.NLM, (r.NRA - 3) * r.h, r.h / 10);
      const bool charged = r.eta != 0.0;
      // For neutrons the strength function is T0 / (2 pi sqrt(E)) with E in eV; the factor 1000 is
      // the square root of the million eV in a MeV.
      double s0 = x.T0 / 2 / (1000 * M_PI * std::sqrt(r.Ecm));
      if (charged) {
        std::vector<double> c(4 * static_cast<std::size_t>(r.NLM));
        // For charged projectiles the reaction cross-section is divided by a sum over the waves of
        // (2L + 1) / (F^2 + G^2), taken at the potential radius rvv times the cube root of A. The
        // second set of functions, at rho + 1, is asked for by the call and not used in the sum.
        const double rho = r.k * static_cast<double>(eng.potential.rvv) * set.targetCubeRoot;
        std::vector<double> f1(r.NLM), f2(r.NLM), g1(r.NLM), g2(r.NLM), sg(r.NLM);
        COULF2(rho, rho + 1, r.eta, r.NLM, 0.01, f1.data(), f2.data(), g1.data(), g2.data(),
               sg.data());
        double D = 0;
        for (int L = 0; L < r.NLM; ++L)
          D += (2 * L + 1) / (f1[static_cast<std::size_t>(L)] * f1[static_cast<std::size_t>(L)] +
                              g1[static_cast<std::size_t>(L)] * g1[static_cast<std::size_t>(L)]);
        s0 = r.k * x.sigR * 0.00253302 / D;
      }
      char line[160];
      // Elastic and total are written as 0 for a charged projectile, the values the driver stores
      // for it, so that both decks can share one file layout and one comparison.
      std::snprintf(line, sizeof line, "%9.4f %.6e %.6e %.6e %.6e\n",
                    static_cast<double>(eng.run.E[static_cast<std::size_t>(ie)]),
                    charged ? 0.0 : x.sigse, x.sigR, charged ? 0.0 : x.sigse + x.sigR, s0);
      out << line;
    }
  }
}

void FixtureDeckTest::CheckGolden(int which) {
  const auto& deck = kGoldenDecks[which];
  {
    RunFixture(deck[0], deck[1]);
    std::ifstream in(GoldenPath(deck[0]));
    ASSERT_TRUE(in) << GoldenPath(deck[0]);
    std::vector<GoldenRow> rows;
    for (std::string l; std::getline(in, l);) {
      if (l.empty() || l[0] == '#') continue;
      GoldenRow g{};
      std::istringstream(l) >> g.E >> g.sigse >> g.sigR >> g.sigtot >> g.s0;
      rows.push_back(g);
    }
    // Row i belongs to energy i + 1 of the tables, so a golden file with a different number of
    // energies has to stop here before rows are compared with the wrong ones.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(eng.run.nener));
    const IntegralTables& t = run.tables;
    // The Numerov solution's discretisation error, a few 1e-5 of the cross-sections.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 3e-4 * std::fabs(b); };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const GoldenRow& g = rows[i];
      EXPECT_TRUE(near(t.reaction[i + 1], g.sigR))
          << deck[1] << " " << g.E << " " << t.reaction[i + 1];
      // The tolerance is relative to the golden value, so where that is 0, as for protons, the
      // engine's value must be exactly 0.
      EXPECT_TRUE(near(t.shapeElastic[i + 1], g.sigse)) << deck[1] << " " << g.E;
      EXPECT_TRUE(near(t.total[i + 1], g.sigtot)) << deck[1] << " " << g.E;
      EXPECT_TRUE(near(t.s0[i + 1], g.s0))
          << deck[1] << " " << g.E << " " << t.s0[i + 1] << " " << g.s0;
    }
  }
}

// GoogleTest leaves out tests whose names begin with DISABLED_ unless asked to run them, so an
// ordinary run compares with the golden files and does not replace them.
TEST_F(FixtureDeckTest, DISABLED_WriteGoldenNeutrons) { WriteGolden(0); }
TEST_F(FixtureDeckTest, DISABLED_WriteGoldenProtons) { WriteGolden(1); }
TEST_F(FixtureDeckTest, GoldenNeutronsOnIron56) { CheckGolden(0); }
TEST_F(FixtureDeckTest, GoldenProtonsOnCarbon12) { CheckGolden(1); }

}  // namespace
