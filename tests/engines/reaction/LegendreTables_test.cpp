/*
 * Tables of Legendre coefficients are built as text from closed formulas, written to a file and
 * read back by LEGTAB. ANGLEOUT then turns them into angular distributions, which are compared
 * with series summed here by std::legendre. The fixture owns the console, runtime, engine and
 * table, so a table must be loaded before a distribution is asked for. ANGLEOUT leaves its result
 * in table.sigma and its printing on the console, and both are checked. Stops are provoked inside
 * RunProgram, which yields a status and a message. The last two tests need no fixture and call
 * TABVAL and AMPOUT on arrays filled by hand.
 */
#include "engines/reaction/optical/LegendreTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "engines/reaction/core/RunData.h"
#include "engines/reaction/optical/AmplitudeTables.h"
#include "engines/reaction/runtime/Program.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using namespace reaction;
constexpr double kPi = std::numbers::pi;

// Coefficients linear in the energy: a_l(E) = (1 + l + 0.1 E) / (l + 1)^2, state 2 half.
double Coefficient(int state, int l, double E) {
  // Being linear in E, the values survive interpolation between table energies to rounding error,
  // which is why the tests can demand 1e-12. For state 1, l = 1, E = 5 this gives 2.5 / 4 = 0.625,
  // and state 2 gives 0.3125, so a mixed-up state shows.
  return (state == 1 ? 1.0 : 0.5) * (1.0 + l + 0.1 * E) / ((l + 1.0) * (l + 1.0));
}
// Wave number and Coulomb parameter are linear in E as well: at 6.5 MeV they are 0.265 and 2.35,
// the values expected in the elastic heading.
double K(double E) { return 0.2 + 0.01 * E; }
double Eta(double E) { return 3.0 - 0.1 * E; }

// One fixed-column record that precedes the coefficients of a state at an energy. nc announces how
// many coefficients follow, and last is 1 on the record that closes an energy.
std::string RecordLine(int last, int nc, double E, double ex, double k, double eta) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10d%5d%5d%5d%10.5f%10.5f%20.12E%20.12E\r\n", 0, 0, last, nc, E,
                ex, k, eta);
  return buf;
}

// Three values of 22 columns to a line, with CRLF ends like the other records.
std::string Coefficients(const std::vector<double>& c) {
  std::string s;
  char buf[32];
  for (std::size_t i = 0; i < c.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%22.14E", c[i]);
    s += buf;
    // The second condition closes a partly filled last line without adding an empty one after a
    // full line: six values give two lines, 260 give 86 full lines and one of two values. An empty
    // list gives no line at all.
    if (i % 3 == 2 || i + 1 == c.size()) s += "\r\n";
  }
  return s;
}

// p + 12C: the elastic state and the 2+ state at 4.439 MeV at 5, 6, 7, 8 MeV with six
// coefficients each.
std::string Table(int projectile = 1001, int states = 2) {
  // Only the header number follows the states argument. The list below it and the records stay at
  // two states, so Table(1001, 21) is a table with a false count.
  char head[64];
  std::snprintf(head, sizeof head, "%10d%5d%5d\r\n", 6012, projectile, states);
  std::string s = head;
  s += "     + 0.0     + 2.0\r\n   0.00000   4.43900\r\n";
  for (double E : {5.0, 6.0, 7.0, 8.0}) {
    for (int state : {1, 2}) {
      std::vector<double> c;
      for (int l = 0; l < 6; ++l) c.push_back(Coefficient(state, l, E));
      // The record carries 4.43905 while the list says 4.43900, so the reader has to match states
      // within a tolerance. This difference of 0.00005 is accepted; the reader tests show that
      // 0.0005 is not.
      s += RecordLine(state == 2 ? 1 : 0, 6, E, state == 2 ? 4.43905 : 0.0, K(E), Eta(E));
      s += Coefficients(c);
    }
  }
  return s + "\r\n";
}

// Sums (2l + 1) a_l P_l(cos theta) over the six orders that Table writes, with theta in degrees
// and no further factor in front.
double Series(int state, double E, int theta) {
  double s = 0;
  for (int l = 0; l < 6; ++l)
    s += (2 * l + 1) * Coefficient(state, l, E) * std::legendre(l, std::cos(theta * kPi / 180));
  return s;
}

// The elastic series s0 of a charged projectile with the Coulomb terms added:
// 10 (eta / (k x))^2 + s0 - 20 s0 cos(eta ln(x / 2)) / x, x = 1 - cos(theta).
double WithCoulomb(double s0, double E, int theta) {
  // x is a divisor and vanishes at 0 degrees, so theta must be positive. At 90 degrees x is 1, and
  // for 6.5 MeV the first term is 10 (2.35 / 0.265)^2, about 786.
  const double x = 1 - std::cos(theta * kPi / 180), k = K(E), eta = Eta(E);
  return 10 * std::pow(eta / (k * x), 2) + s0 - 20 * s0 * std::cos(eta * std::log(x / 2)) / x;
}

class LegendreTableTest : public ::testing::Test {
 protected:
  // The profile selects the engine's behaviour; a derived fixture passes another one and inherits
  // every helper.
  explicit LegendreTableTest(ReactionProfile profile = DwbaEngineProfile())
      : rt(console), eng(rt, std::move(profile)) {}
  // May be called again in the same test: the file is rewritten under the same name, unit 30 is
  // opened anew and the table takes the new contents.
  void Load(const std::string& text) {
    wf.Write("table.leg", text);
    rt.Open(30, "table.leg", engine::FileStatus::Old);
    LEGTAB(eng, 30, table);
  }
  // Clears the console first, so the returned text is only what f and its stop printed. A wrong
  // status is reported without ending the test, and the text is still compared.
  std::string Stopped(const std::function<void()>& f, int status = 1) {
    console.str("");
    EXPECT_EQ(engine::RunProgram(rt, f), status);
    return console.str();
  }
  // The order of these members matters: rt is built on console and eng on rt, and members are
  // constructed in order of declaration and destroyed in reverse.
  reaction::test::WorkingFolder wf;
  std::ostringstream console;
  engine::RunTime rt;
  ReactionEngine eng;
  LegendreTable table;
};

TEST_F(LegendreTableTest, ReadsStatesAndEnergies) {
  Load(Table());
  EXPECT_EQ(table.targetZA, 6012);
  EXPECT_EQ(table.projectileZA, 1001);
  EXPECT_EQ(table.states, 2);
  EXPECT_EQ(table.energies, 4);
  // States count from 1, so index 2 is the 2+ state, whereas E and k count energies from 0.
  EXPECT_EQ(table.parity[2], "+");
  EXPECT_EQ(table.J[2], 2.0f);
  // The excitation energy kept is the one from the state list, not the 4.43905 of the records.
  EXPECT_EQ(table.Ex[2], 4.439f);
  EXPECT_EQ(table.count[1], 6);
  EXPECT_EQ(table.E[3], 8.0);
  EXPECT_NEAR(table.k[1], K(6.0), 1e-12);
  // The energies of one state and order lie next to each other from Index(state, l), so + 2 is the
  // third energy, 7 MeV.
  EXPECT_NEAR(table.a[LegendreTable::Index(2, 5) + 2], Coefficient(2, 5, 7.0), 1e-13);
}

TEST_F(LegendreTableTest, DistributionsAtTableAndIntermediateEnergies) {
  Load(Table());
  const double energies[] = {6.0, 6.5};
  for (int i = 0; i < 2; ++i) {
    // One call for each energy, because sigma holds a single distribution per state. 6.0 stands in
    // the table and 6.5 has to be interpolated.
    ANGLEOUT(eng, table, 0, 6, 6012, 1001, "+", 2.0f, 4.439f, 1, &energies[i]);
    for (int theta : {1, 45, 90, 180}) {
      const double expect = Series(2, energies[i], theta);
      EXPECT_NEAR(table.sigma[2][static_cast<std::size_t>(theta - 1)], expect, 1e-12) << theta;
    }
  }
  EXPECT_EQ(console.str(), "");  // nothing printed without iprint
}

TEST_F(LegendreTableTest, HeadingsLinesAndTheCoulombCorrection) {
  Load(Table());
  const double E = 6.5;
  ANGLEOUT(eng, table, 1, 6, 6012, 1001, "+", 2.0f, 4.439f, 1, &E);
  std::string text = console.str();
  // rfind with position 0 can match only at the start, so this checks that the heading comes
  // first.
  EXPECT_EQ(text.rfind("\n p +  12C  (+ 2.0   4.43900) x.s. for El=   6.50000 MeV\n", 0), 0u)
      << text;
  char line[64];
  std::snprintf(line, sizeof line, "%11.4f%11.4E\n", 90.0, Series(2, E, 90));
  EXPECT_NE(text.find(line), std::string::npos) << line;

  console.str("");
  // Spin 0 and excitation 0 select the elastic state, whose heading changes and gains a line with
  // the interpolated k and eta.
  ANGLEOUT(eng, table, 1, 6, 6012, 1001, "+", 0.0f, 0.0f, 1, &E);
  text = console.str();
  EXPECT_EQ(text.rfind("\n p +  12C   Elastic x.s. for El=   6.50000 MeV\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n   e=    6.5000  k=  0.2650E+00  eta=  0.2350E+01\n"), std::string::npos)
      << text;
  // The charged projectile's elastic state: the Coulomb terms added to the series.
  for (int theta : {10, 90, 170}) {
    const double s0 = Series(1, E, theta), expect = WithCoulomb(s0, E, theta);
    // The tolerance is relative because the Coulomb term spans a huge range: at 10 degrees x is
    // about 0.0152 and the value is near 3.4 million.
    EXPECT_NEAR(table.sigma[1][static_cast<std::size_t>(theta - 1)], expect,
                1e-9 * std::fabs(expect))
        << theta;
  }
  // A neutral projectile keeps the series.
  std::string neutron = Table(1);
  // This table still carries the nonzero eta of the proton table, so it is the projectile code 1,
  // with charge 0, that switches the correction off.
  Load(neutron);
  ANGLEOUT(eng, table, 0, 6, 6012, 1, "+", 0.0f, 0.0f, 1, &E);
  EXPECT_NEAR(table.sigma[1][89], Series(1, E, 90), 1e-12);
}

TEST_F(LegendreTableTest, StopsOfTheReader) {
  EXPECT_EQ(Stopped([&] { Load(Table(2002)); }),
            "\n\nStop in LEGTAB because particle with iza1=    2002 is absent\n"
            "Stop - Program terminated.\n");
  // The count in the header is enough to stop the reader, although only two states are listed.
  EXPECT_EQ(Stopped([&] { Load(Table(1001, 21)); }),
            "\n\nStop in LEGTAB because nstate=21 > 20\nStop - Program terminated.\n");
  std::string many = "      6012    1    1\r\n     + 0.0\r\n   0.00000\r\n";
  // Each record closes an energy and announces no coefficients, so every line adds one energy and
  // the 201st exceeds the limit.
  for (int i = 1; i <= 201; ++i) many += RecordLine(1, 0, i, 0.0, 0, 0);
  EXPECT_EQ(Stopped([&] { Load(many); }),
            "\n\nStop in LEGTAB because nen=201 > 200\nStop - Program terminated.\n");
  // A record of a state that is not listed: return code 30.
  std::string t = Table();
  // The first match is the 2+ record at 5 MeV, since the state list reads 4.43900. Ten characters
  // replace ten, which keeps the later columns in place.
  t.replace(t.find("   4.43905"), 10, "   4.43950");
  EXPECT_EQ(Stopped([&] { Load(t); }, 30), "Return code 30\n");
}

TEST_F(LegendreTableTest, CoefficientsBeyondTheTableAreCut) {
  std::string s = "      6012    1    1\r\n     + 0.0\r\n   0.00000\r\n";
  std::vector<double> c(260);
  for (int l = 0; l < 260; ++l) c[static_cast<std::size_t>(l)] = 1.0 / (l + 1);
  s += RecordLine(1, 260, 2.0, 0.0, 0, 0) + Coefficients(c);
  Load(s);
  EXPECT_EQ(table.count[1], 250);
  // Orders run from 0, so l = 249 is the last one kept and its value is 1 / 250.
  EXPECT_NEAR(table.a[LegendreTable::Index(1, 249)], 1.0 / 250, 1e-15);
  EXPECT_EQ(table.energies, 1);
}

TEST_F(LegendreTableTest, StopsOfTheDistributions) {
  Load(Table());
  // 6.0 is a valid energy, so in the first three calls the stop comes from the one altered
  // argument: projectile, parity or number of energies.
  const double E = 6.0, outside = 9.5;
  EXPECT_EQ(Stopped([&] { ANGLEOUT(eng, table, 0, 6, 6012, 1002, "+", 0.0f, 0.0f, 1, &E); }),
            "\n\n  Stop in ANGLEOUT because iza2= 6012 .ne. izatag= 6012\n"
            "  or iza1= 1002 .ne. izapart= 1001\nStop - Program terminated.\n");
  EXPECT_EQ(Stopped([&] { ANGLEOUT(eng, table, 0, 6, 6012, 1001, "-", 2.0f, 4.439f, 1, &E); }),
            "\n\n  Stop in ANGLEOUT because data for state PJ=- 2.0  Ex=   4.43900  are absent\n"
            "Stop - Program terminated.\n");
  EXPECT_EQ(
      Stopped([&] { ANGLEOUT(eng, table, 0, 6, 6012, 1001, "+", 2.0f, 4.439f, 0, &E); }),
      "\n\n  Stop in ANGLEOUT because nen=    0  maxenleg=    4\nStop - Program terminated.\n");
  EXPECT_EQ(
      Stopped([&] { ANGLEOUT(eng, table, 0, 6, 6012, 1001, "+", 2.0f, 4.439f, 1, &outside); }),
      "\n\nStop in ANGLEOUT because E=9.5 is outside the table\nStop - Program terminated.\n");
}

// The later builds' form of the tables: no headings, the stored Coulomb correction only,
// coefficient counts per energy, energies outside the table skipped, stops that say why.
class LaterLegendreTableTest : public LegendreTableTest {
 protected:
  // Only tests declared on this fixture run with this profile; those of the base fixture are not
  // repeated.
  LaterLegendreTableTest() : LegendreTableTest(DwbaEngine2Profile()) {}
  // The written lines: theta and sigma.
  std::vector<std::pair<double, double>> Written() const {
    std::vector<std::pair<double, double>> v;
    std::istringstream in(console.str());
    for (std::string l; std::getline(in, l);) {
      // Two fields of 11 columns make 22 characters. A heading among the lines would fail here or
      // make std::stod throw.
      EXPECT_EQ(l.size(), 22u) << l;
      v.emplace_back(std::stod(l.substr(0, 11)), std::stod(l.substr(11)));
    }
    return v;
  }
};

TEST_F(LaterLegendreTableTest, EnergiesAndStatesOfTheTable) {
  // The last energy's block without the end mark is not counted; the two states of an
  // energy share its index.
  std::string t = Table();
  const std::string lastMark = RecordLine(1, 6, 8.0, 4.43905, K(8.0), Eta(8.0));
  // Only the end mark changes from 1 to 0 and the length stays the same, so 8 MeV keeps its data
  // but is never closed.
  t.replace(t.rfind(lastMark), lastMark.size(), RecordLine(0, 6, 8.0, 4.43905, K(8.0), Eta(8.0)));
  Load(t);
  EXPECT_EQ(table.energies, 3);
  // CountAt takes the energy counted from 1, while the offset added to Index counts from 0: energy
  // 2 here and + 1 below both mean 6 MeV.
  EXPECT_EQ(table.CountAt(1, 2), 6);
  EXPECT_EQ(table.CountAt(2, 2), 6);
  EXPECT_NEAR(table.a[LegendreTable::Index(1, 2) + 1], Coefficient(1, 2, 6.0), 1e-13);
  EXPECT_NEAR(table.a[LegendreTable::Index(2, 2) + 1], Coefficient(2, 2, 6.0), 1e-13);
  // A record of a state that is not listed: return code 30.
  t = Table();
  t.replace(t.find("   4.43905"), 10, "   4.43950");
  EXPECT_EQ(Stopped([&] { Load(t); }, 30), "Return code 30\n");
}

TEST_F(LaterLegendreTableTest, DistributionsWithoutHeadings) {
  Load(Table());
  // Linear coefficients: interpolated between the table energies they are exact; the
  // written lines are the stored values, 180 of them, and nothing else.
  const double E[] = {6.5, 7.25};
  ANGLEOUT(eng, table, 1, 6, 6012, 1001, "+", 2.0f, 4.439f, 2, E);
  const auto lines = Written();
  // Two energies of 180 angles each, in the order asked for: the first 180 lines belong to 6.5
  // MeV.
  ASSERT_EQ(lines.size(), 360u);
  for (int theta : {1, 45, 90, 180}) {
    EXPECT_EQ(lines[static_cast<std::size_t>(theta - 1)].first, theta);
    // The print keeps five significant digits, hence the loose tolerance. The stored values below
    // belong to 7.25 MeV, as each energy overwrites sigma.
    EXPECT_NEAR(lines[static_cast<std::size_t>(theta - 1)].second, Series(2, 6.5, theta),
                1e-4 * std::fabs(Series(2, 6.5, theta)));
    EXPECT_NEAR(table.sigma[2][static_cast<std::size_t>(theta - 1)], Series(2, 7.25, theta), 1e-12)
        << theta;
    EXPECT_EQ(table.angle[static_cast<std::size_t>(theta - 1)], theta);
  }
  // Energies below the first or above the last are skipped without a word.
  console.str("");
  const double outside[] = {4.9, 8.1};
  ANGLEOUT(eng, table, 1, 6, 6012, 1001, "+", 2.0f, 4.439f, 2, outside);
  EXPECT_EQ(console.str(), "");
  // Skipped energies leave sigma untouched, so the 7.25 MeV result of the previous call is still
  // there.
  EXPECT_NEAR(table.sigma[2][89], Series(2, 7.25, 90), 1e-12);
}

TEST_F(LaterLegendreTableTest, TableEnergiesAreTakenAsTheyStand) {
  // Coefficients that jump between the energies: within 0.0001 of a table energy they
  // are that energy's, not an interpolation.
  std::string s = "      6012    1    1\r\n     + 0.0\r\n   0.00000\r\n";
  const double jump[] = {1.0, 3.0, 0.5, 2.0};
  // k and eta can be zero because the projectile is neutral and the Coulomb terms, which divide by
  // k, are not applied.
  for (int i = 0; i < 4; ++i)
    s += RecordLine(1, 2, 5.0 + i, 0.0, 0, 0) + Coefficients({jump[i], 0.1 * jump[i]});
  Load(s);
  // A cubic through the four points would move the leading coefficient by about 1.3e-4 here, far
  // more than the tolerance of 1e-12.
  const double E = 6.00008;
  ANGLEOUT(eng, table, 0, 6, 6012, 1, "+", 0.0f, 0.0f, 1, &E);
  for (int theta : {1, 60, 120}) {
    const double x = std::cos(theta * kPi / 180);
    EXPECT_NEAR(table.sigma[1][static_cast<std::size_t>(theta - 1)], 3.0 + 3 * 0.3 * x, 1e-12);
  }
  // A table of a_1 only: isotropic.
  s = "      6012    1    1\r\n     + 0.0\r\n   0.00000\r\n";
  for (int i = 0; i < 4; ++i) s += RecordLine(1, 1, 5.0 + i, 0.0, 0, 0) + Coefficients({jump[i]});
  Load(s);
  ANGLEOUT(eng, table, 0, 6, 6012, 1, "+", 0.0f, 0.0f, 1, &E);
  // With one coefficient the sum is that coefficient times P_0 = 1, so exact equality with the 6
  // MeV value is expected at every angle.
  for (int theta = 1; theta <= 180; ++theta)
    EXPECT_EQ(table.sigma[1][static_cast<std::size_t>(theta - 1)], 3.0) << theta;
}

TEST_F(LaterLegendreTableTest, CoefficientCountsOfTheBracketingEnergies) {
  // Energy 5 MeV holds four coefficients, the others two: between 6 and 7 MeV only the
  // first two orders enter, though the four-point interpolation reaches 5 MeV.
  std::string s = "      6012    1    1\r\n     + 0.0\r\n   0.00000\r\n";
  for (int i = 0; i < 4; ++i) {
    std::vector<double> c{1.0 + 0.1 * i, 0.2};
    // Only the first energy gets orders 2 and 3; the counts must therefore be kept per energy and
    // not per state.
    if (i == 0) c.insert(c.end(), {0.5, 0.25});
    s += RecordLine(1, static_cast<int>(c.size()), 5.0 + i, 0.0, 0, 0) + Coefficients(c);
  }
  Load(s);
  EXPECT_EQ(table.CountAt(1, 1), 4);
  EXPECT_EQ(table.CountAt(1, 3), 2);
  const double E = 6.5;
  ANGLEOUT(eng, table, 0, 6, 6012, 1, "+", 0.0f, 0.0f, 1, &E);
  for (int theta : {1, 60, 120}) {
    const double x = std::cos(theta * kPi / 180);
    // The leading coefficient at 6.5 MeV is 1 + 0.1 * 1.5 = 1.15. Any share of the 5 MeV orders 2
    // and 3 would break the equality.
    EXPECT_NEAR(table.sigma[1][static_cast<std::size_t>(theta - 1)], 1.15 + 3 * 0.2 * x, 1e-12)
        << theta;
  }
  // Between 5 and 6 MeV the four orders of 5 MeV enter.
  const double E2 = 5.5;
  ANGLEOUT(eng, table, 0, 6, 6012, 1, "+", 0.0f, 0.0f, 1, &E2);
  const double p2 = std::legendre(2, std::cos(kPi / 3));
  EXPECT_NE(table.sigma[1][59], 1.05 + 3 * 0.2 * 0.5);
  // Subtracting the first two orders, with cos 60 = 0.5, leaves orders 2 and 3 with weights 5 and
  // 7. They are interpolated from the loaded table itself, so whatever it holds at the other
  // energies enters both sides alike.
  EXPECT_NEAR(table.sigma[1][59] - (1.05 + 3 * 0.2 * 0.5),
              5 * DTERP4(5.5, table.E.data(), &table.a[LegendreTable::Index(1, 2)], 4) * p2 +
                  7 * DTERP4(5.5, table.E.data(), &table.a[LegendreTable::Index(1, 3)], 4) *
                      std::legendre(3, 0.5),
              1e-12);
}

TEST_F(LaterLegendreTableTest, CoulombCorrectionOfTheStoredTableOnly) {
  Load(Table());
  const double E = 6.5;
  ANGLEOUT(eng, table, 1, 6, 6012, 1001, "+", 0.0f, 0.0f, 1, &E);
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 180u);
  for (int theta : {10, 90, 170}) {
    const double s0 = Series(1, E, theta), expect = WithCoulomb(s0, E, theta);
    EXPECT_NEAR(table.sigma[1][static_cast<std::size_t>(theta - 1)], expect,
                1e-9 * std::fabs(expect));
    // The printed line still shows the plain series s0, while sigma at the same angle already
    // contains the Coulomb terms.
    EXPECT_NEAR(lines[static_cast<std::size_t>(theta - 1)].second, s0, 1e-4 * std::fabs(s0));
  }
  // A neutral projectile: the stored and the written values agree.
  Load(Table(1));
  console.str("");
  ANGLEOUT(eng, table, 1, 6, 6012, 1, "+", 0.0f, 0.0f, 1, &E);
  const auto neutral = Written();
  ASSERT_EQ(neutral.size(), 180u);
  for (int theta = 1; theta <= 180; ++theta) {
    const double v = table.sigma[1][static_cast<std::size_t>(theta - 1)];
    char text[16];
    // Formatting the stored value as the output does and parsing it back applies the same rounding
    // to both sides, so they can be compared exactly.
    std::snprintf(text, sizeof text, "%11.4E", v);
    EXPECT_EQ(neutral[static_cast<std::size_t>(theta - 1)].second, std::stod(text)) << theta;
  }
}

// An energy outside the table is missing from these cases because this profile skips it instead of
// stopping.
TEST_F(LaterLegendreTableTest, StopsNameTheirReason) {
  Load(Table());
  const double E = 6.0;
  EXPECT_EQ(Stopped([&] { ANGLEOUT(eng, table, 0, 6, 6012, 1002, "+", 0.0f, 0.0f, 1, &E); }),
            "\n\nStop in ANGLEOUT because iza2=6012 .ne. izatag=6012 or iza1=1002 .ne. "
            "izapart=1001\nStop - Program terminated.\n");
  EXPECT_EQ(Stopped([&] { ANGLEOUT(eng, table, 0, 6, 6012, 1001, "-", 2.0f, 4.439f, 1, &E); }),
            "\n\nStop in ANGLEOUT because data for state PJ=-2.0 Ex=4.43900 are absent\n"
            "Stop - Program terminated.\n");
  EXPECT_EQ(Stopped([&] { ANGLEOUT(eng, table, 0, 6, 6012, 1001, "+", 2.0f, 4.439f, 0, &E); }),
            "\n\nStop in ANGLEOUT because nen=0 maxenleg=4\nStop - Program terminated.\n");
}

TEST(CodedTable, OrdersWithPositiveValues) {
  CodedTables tables;
  // With no grid filled in, each known code yields 0 orders and does not stop the program.
  for (int code : {1, 1001, 1002, 1003, 2003, 2004, 0}) EXPECT_EQ(TABVAL(tables, code, 5.0f), 0);
  // A deuteron grid of three points with values of orders 1..4 at x = 2: 0.5, -1, 3, 2.
  // The scan stops at order 2.
  CodedTables::Particle& d = tables.particle[2];
  d.points = 3;
  d.orders = 4;
  d.grid[0] = 1.0f, d.grid[1] = 2.0f, d.grid[2] = 3.0f;
  const float v[] = {0.5f, -1.0f, 3.0f, 2.0f};
  // Orders are kPoints apart in value, not d.points apart, however few grid points are in use.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i)
      d.value[static_cast<std::size_t>(j * CodedTables::kPoints + i)] = v[j];
  EXPECT_EQ(TABVAL(tables, 1002, 2.0f), 1);
  d.value[CodedTables::kPoints + 1] = 0.25f;  // order 2 positive at x = 2 only
  // With order 2 now positive at x = 2 the scan runs on through 3 and 2 to the last order.
  EXPECT_EQ(TABVAL(tables, 1002, 2.0f), 4);
  // The grid point at 3 still holds -1 for order 2, so between the points the scan again ends
  // after order 1.
  EXPECT_EQ(TABVAL(tables, 1002, 2.6f), 1);
  std::ostringstream console;
  engine::RunTime rt(console);
  // An unknown code stops with status 1 and prints no reason, unlike the codes above that merely
  // lack data.
  EXPECT_EQ(engine::RunProgram(rt, [&] { TABVAL(tables, 3007, 1.0f); }), 1);
  EXPECT_EQ(console.str(), "Stop - Program terminated.\n");
}

TEST(AmplitudeTable, HeaderAndBlocks) {
  std::ostringstream console;
  engine::RunTime rt(console);
  std::vector<double> amp(2 * 4 * 1 * 2 * 2 * 5);
  // Consecutive distinct values make the order of output visible: the first line must show 0.5,
  // 1.5 and 2.5.
  for (std::size_t i = 0; i < amp.size(); ++i) amp[i] = 0.5 + static_cast<double>(i);
  AMPOUT(rt, 6, 4, "+", 2, 1, 2, 3, static_cast<int>(amp.size()), amp.data(), 4.439, 10.0, 1.0,
         0.5);
  std::istringstream lines(console.str());
  std::string l1, l2, l3;
  std::getline(lines, l1);
  std::getline(lines, l2);
  EXPECT_EQ(l1, "   2JX=  4+ 2sa+1=  2 2JA+1=  1 2sb+1=  2 2JX+1=  5   NLM=  3");
  EXPECT_EQ(l2,
            "    Ex=   4.43900  Elab=  10.00000 kwave=  1.00000000000000E+00   eta=  "
            "5.00000000000000E-01");
  std::getline(lines, l3);
  EXPECT_EQ(l3, "  5.00000000000000E-01  1.50000000000000E+00  2.50000000000000E+00");

  struct Case {
    int nlm;
    std::vector<std::size_t> widths;  // values per line of one block
  };
  // A block holds 2 * nlm values and starts on a new line: nlm = 4 gives 8 values as 3, 3 and 2,
  // and the next block does not fill up the short line.
  for (const Case& c : {Case{1, {2}}, Case{4, {3, 3, 2}}}) {
    console.str("");
    std::vector<double> a(static_cast<std::size_t>(2 * c.nlm * 2 * 2), 1.0);
    AMPOUT(rt, 6, 0, "-", 2, 1, 2, c.nlm, static_cast<int>(a.size()), a.data(), 0, 5, 1, 0);
    std::istringstream in(console.str());
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<std::size_t> widths;
    while (std::getline(in, line)) widths.push_back(line.size() / 22);
    std::vector<std::size_t> expect;
    // Four blocks, from the multiplicities 2 * 1 * 2 * 1 of the four spins.
    for (int b = 0; b < 4; ++b) expect.insert(expect.end(), c.widths.begin(), c.widths.end());
    EXPECT_EQ(widths, expect) << c.nlm;
  }
  // Spins 0: a header and exactly one block.
  console.str("");
  double one[2] = {1.0, 2.0};
  AMPOUT(rt, 6, 0, "+", 1, 1, 1, 1, 2, one, 0, 5, 1, 0);
  const std::string text = console.str();
  // Two header lines and one line with both values.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

  // The work table holds 512 partial waves.
  std::vector<double> big(2 * 513);
  console.str("");
  // The length passed is sufficient for 513 partial waves, so it is the limit on NLM that stops
  // the call.
  EXPECT_EQ(engine::RunProgram(
                rt, [&] { AMPOUT(rt, 6, 0, "+", 1, 1, 1, 513, 2 * 513, big.data(), 0, 5, 1, 0); }),
            1);
  EXPECT_EQ(console.str(),
            "\n\nStop in AMPOUT because NLM=513 > 512\nStop - Program terminated.\n");
  // A table shorter than its blocks is not read beyond its end.
  console.str("");
  // The call needs 2 * 4 * 2 * 1 * 2 * 3 = 96 values. The vector behind it is larger, but the
  // stated length of 40 decides.
  EXPECT_EQ(engine::RunProgram(
                rt, [&] { AMPOUT(rt, 6, 2, "+", 2, 1, 2, 4, 40, big.data(), 0, 5, 1, 0); }),
            1);
  EXPECT_EQ(
      console.str(),
      "\n\nStop in AMPOUT because the table holds 40 < 96 values\nStop - Program terminated.\n");
}

}  // namespace
