// The calculation-log reader on hand-made logs in the writer's layout:
// layers joined with break flags, the header lines that never become data,
// dual-scattering sections inside rows, errors with their line, and the
// derived effective stopping powers and depth resolutions.
#include "apps/drevolta/model/ReadLogFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "core/MessageDlgX.h"
#include "platform/MessagePresenter.h"
#include "tests/apps/drevolta/LogTestSupport.h"
#include "tests/common/CommaLocale.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {
namespace {

namespace mp = zorvik::platform;

const std::string kAu = "Au-197(He-4,He-4)Au-197";
const std::string kSi = "Si-28(He-4,He-4)Si-28";

std::string Title(const std::string& group, int reactionColumn) {
  return group + " : " + std::string(LogReactionCaption(reactionColumn)).substr(2);
}
std::string IonTitle(int k) {
  return "Projectile data : " + std::string(LogIonCaption(k)).substr(2);
}

// Values that tell their column and depth apart: 1000 r + k + depth / 1000.
double Tagged(int r, int k, double depth) { return 1000.0 * (r + 1) + k + depth / 1000; }

class ReadLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    mp::InstallMessagePresenter(&Boxes);
  }
  void TearDown() override {
    mp::InstallMessagePresenter(nullptr);
    MessageDlgXFinalization();
  }
  TSimData Read(const TTestLog& log) {
    const std::string name = Folder.Dir() + LogFileName;
    log.Write(name);
    TSimData d;
    ReadLogFile(name, d);
    return d;
  }
  const TDataColumn& Col(const TSimData& d, const std::string& title) {
    const int i = d.Index(title);
    EXPECT_GE(i, 0) << title;
    static const TDataColumn none;
    return i >= 0 ? *d.Column[i] : none;
  }
  int Errors(const std::string& text) const {
    int n = 0;
    for (const auto& b : Boxes.Boxes()) n += b.Text == text;
    return n;
  }

  TTestFolder Folder{"log"};
  mp::RecordingMessagePresenter Boxes;
};

TEST_F(ReadLogFileTest, OneLayerColumnsWithoutBreaks) {
  TTestLog log;
  log.Layer(1, {kAu, kSi});
  for (double x : {0.0, 10.0, 25.0}) log.Row(x, Tagged);
  log.End();
  const TSimData d = Read(log);

  // 34 projectile columns (the depth is every column's x), 2 x 78 reaction
  // columns, then the derived ones.
  EXPECT_EQ(d.GetTitle(0), IonTitle(2));
  EXPECT_EQ(d.GetTitle(33), IonTitle(35));
  EXPECT_EQ(d.GetTitle(34), Title(kAu, 1));
  EXPECT_EQ(d.GetTitle(34 + 78), Title(kSi, 1));
  EXPECT_EQ(d.Index("Projectile data : Depth of projectiles [1e15 atoms/cm^2]"), -1);
  for (int i = 0; i < d.NumberOfColums(); ++i) {
    const TDataColumn& c = *d.Column[i];
    EXPECT_FALSE(c.HasBreak()) << c.Title;
    EXPECT_NE(c.Title.find(" : "), std::string::npos);
    EXPECT_EQ(c.x.size(), static_cast<std::size_t>(c.NumPoints)) << "trimmed";
  }
  // Exactly the three rows: the ruler after "Begin data" is no data.
  const TDataColumn& cross = Col(d, Title(kSi, 1));
  ASSERT_EQ(cross.NumPoints, 3);
  EXPECT_EQ(cross.x, (std::vector<double>{0, 10, 25}));
  EXPECT_DOUBLE_EQ(cross.y[2], Tagged(1, 1, 25));
  EXPECT_DOUBLE_EQ(Col(d, Title(kAu, 78)).y[1], Tagged(0, 78, 10));
  EXPECT_DOUBLE_EQ(Col(d, IonTitle(35)).y[0], Tagged(-1, 35, 0));
  // Categories from the unit texts.
  EXPECT_EQ(d.Get_Category(d.Index(Title(kAu, 1))), cat_CrossSection);
  EXPECT_EQ(d.Get_Category(d.Index(Title(kAu, 17))), cat_Straggling);
}

TEST_F(ReadLogFileTest, LayersJoinedWithOneBreakPerInterface) {
  // Gold in both layers, silicon only in the second.
  TTestLog log;
  log.Layer(1, {kAu});
  for (double x : {0.0, 100.0, 300.0}) log.Row(x, Tagged);
  log.Layer(2, {kAu, kSi});
  for (double x : {300.0, 450.0, 590.0}) log.Row(x, Tagged);
  log.Layer(3, {kSi});
  // The layer's one reaction is silicon: its values are tagged as silicon's.
  for (double x : {590.0, 700.0})
    log.Row(x, [](int r, int k, double x) { return Tagged(r < 0 ? r : 1, k, x); });
  log.End();
  const TSimData d = Read(log);

  for (int k = 1; k <= LogReactionColumns; ++k) {
    const TDataColumn& au = Col(d, Title(kAu, k));
    ASSERT_EQ(au.NumPoints, 6) << au.Title;
    EXPECT_EQ(au.x, (std::vector<double>{0, 100, 300, 300, 450, 590}));
    EXPECT_EQ(au.Break, (std::vector<bool>{false, false, true, false, false, false})) << au.Title;
    EXPECT_DOUBLE_EQ(au.y[4], Tagged(0, k, 450));
    const TDataColumn& si = Col(d, Title(kSi, k));
    ASSERT_EQ(si.NumPoints, 5) << si.Title;
    EXPECT_EQ(si.x, (std::vector<double>{300, 450, 590, 590, 700})) << "from the second layer on";
    EXPECT_EQ(si.Break, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_DOUBLE_EQ(si.y[3], Tagged(1, k, 590));
  }
  // The projectile columns run on through all layers, unbroken.
  for (int k = 2; k <= LogIonColumns; ++k) {
    const TDataColumn& p = Col(d, IonTitle(k));
    ASSERT_EQ(p.NumPoints, 8);
    EXPECT_FALSE(p.HasBreak());
    EXPECT_DOUBLE_EQ(p.y[7], Tagged(-1, k, 700));
  }
  EXPECT_EQ(d.Index(Title(kAu, 1)), 34);
  EXPECT_EQ(d.Index(Title(kSi, 1)), 34 + 78) << "one column per title, in order of appearance";
}

TEST_F(ReadLogFileTest, OfSeveralCalculationsTheFirstIsRead) {
  // The sub-runs of a rough sample write one calculation after the other;
  // the second, with other reactions, must not shift the columns.
  TTestLog log;
  log.Layer(1, {kAu});
  log.Row(0, Tagged);
  log.Row(10, Tagged);
  log.End();
  log.Raw("\r\nCalculation of substrate roughness\r\nGeneration: 1\r\n");
  log.Layer(1, {kSi, kAu});
  log.Row(0, [](int r, int k, double x) { return -Tagged(r, k, x); });
  log.End();
  const TSimData d = Read(log);
  EXPECT_EQ(d.Index(Title(kSi, 1)), -1);
  const TDataColumn& au = Col(d, Title(kAu, 78));
  EXPECT_EQ(au.x, (std::vector<double>{0, 10}));
  EXPECT_DOUBLE_EQ(au.y[1], Tagged(0, 78, 10));
  EXPECT_EQ(Col(d, IonTitle(2)).NumPoints, 2);
}

TEST_F(ReadLogFileTest, LineEndsAndDualScatteringSectionsInRows) {
  // The same log with LF line ends and with dual-scattering sections inside
  // and at the end of rows reads as the plain one.
  const auto make = [](const std::string& end, int dualAfter) {
    TTestLog log(end);
    log.Layer(1, {kAu, kSi});
    log.Row(0, Tagged, dualAfter);
    log.Row(10, Tagged);
    log.Row(20, Tagged, dualAfter);
    log.Layer(2, {kSi});
    log.Row(20, Tagged, dualAfter == 1 ? 0 : -1);
    log.End();
    return log;
  };
  const TSimData plain = Read(make("\r\n", -1));
  for (const auto& [end, dual] :
       {std::pair<std::string, int>{"\n", -1}, {"\r\n", 0}, {"\r\n", 1}, {"\n", 0}}) {
    const TSimData d = Read(make(end, dual));
    ASSERT_EQ(d.NumberOfColums(), plain.NumberOfColums()) << dual;
    for (int i = 0; i < d.NumberOfColums(); ++i) {
      EXPECT_EQ(d.Column[i]->Title, plain.Column[i]->Title);
      EXPECT_EQ(d.Column[i]->x, plain.Column[i]->x) << d.Column[i]->Title << " " << dual;
      EXPECT_EQ(d.Column[i]->y, plain.Column[i]->y) << d.Column[i]->Title << " " << dual;
      EXPECT_EQ(d.Column[i]->Break, plain.Column[i]->Break);
    }
  }
}

TEST_F(ReadLogFileTest, NumbersWithAPointWhateverTheLocale) {
  TCommaLocale german;
  if (!german.Built()) GTEST_SKIP() << "no locale could be built";
  TTestLog log;
  log.Layer(1, {kAu});
  log.Row(0.5, Tagged);
  log.Row(12.25, Tagged);
  const TSimData plain = Read(log);
  TScopedEnv path("LOCPATH", german.Dir());
  ASSERT_NE(std::setlocale(LC_NUMERIC, TCommaLocale::Name), nullptr);
  const TSimData d = Read(log);
  std::setlocale(LC_NUMERIC, "C");
  const TDataColumn& c = Col(d, Title(kAu, 2));
  EXPECT_EQ(c.x, (std::vector<double>{0.5, 12.25}));
  EXPECT_DOUBLE_EQ(c.y[1], Tagged(0, 2, 12.25));
  EXPECT_EQ(c.y, Col(plain, Title(kAu, 2)).y);
}

TEST_F(ReadLogFileTest, FaultsNameTheFileAndLine) {
  TTestLog good;
  good.Layer(1, {kAu});
  good.Row(0, Tagged);
  good.Row(10, Tagged);
  // The run header, the empty line, "Layer 1" and the group, the projectile
  // captions, the empty line and the reaction, its captions, the empty line,
  // "Begin data" and the ruler, and the rows.
  const int lineOfThirdRow = 3 + 3 + LogIonColumns + 2 + LogReactionColumns + 3 + 3;

  struct Case {
    const char* name;
    std::string tail;
    int line;
    const char* reason;
  } cases[] = {
      {"a word for a value", "20.000 1.0 abc 3.0\r\n", lineOfThirdRow, "Value 2 after the depth"},
      {"a decimal comma", "20.000 1,5\r\n", lineOfThirdRow, "Value 1 after the depth"},
      {"a short row", "20.000 1.0 2.0\r\nEnd data\r\n", lineOfThirdRow,
       "The data row ends after 2 of 112 values."},
  };
  for (const Case& c : cases) {
    TTestLog log = good;
    log.Raw(c.tail);
    const std::string name = Folder.Dir() + "broken.log";
    log.Write(name);
    TSimData d;
    try {
      ReadLogFile(name, d);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ELogFileError& e) {
      EXPECT_EQ(e.FileName(), name) << c.name;
      EXPECT_EQ(e.LineNumber(), c.line) << c.name;
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << c.name << ": " << e.Reason();
      EXPECT_NE(std::string(e.what()).find(std::to_string(c.line)), std::string::npos);
    }
    // What was read stays, trimmed.
    ASSERT_GE(d.NumberOfColums(), 34 + 78) << c.name;
    EXPECT_GE(d.Column[0]->NumPoints, 2) << c.name;
    EXPECT_EQ(d.Column[40]->x.size(), static_cast<std::size_t>(d.Column[40]->NumPoints));
  }

  TSimData d;
  d.Column.resize(0);
  d.CreateColumn();
  try {
    ReadLogFile(Folder.Dir() + "missing.log", d);
    ADD_FAILURE() << "no error for a missing file";
  } catch (const ELogFileError& e) {
    EXPECT_EQ(e.LineNumber(), 0);
    EXPECT_NE(e.Reason().find("could not be opened"), std::string::npos) << e.Reason();
  }
  EXPECT_EQ(d.NumberOfColums(), 0) << "reset before reading";

  // A log that ends inside a row (a run that broke off) keeps its rows.
  TTestLog cut = good;
  cut.Raw("20.000 1.0 2.0");
  const TSimData partial = Read(cut);
  EXPECT_EQ(Col(partial, Title(kAu, 1)).NumPoints, 2);
  EXPECT_EQ(Col(partial, IonTitle(3)).NumPoints, 3);
}

// Energies falling by 0.5 keV per 1E15 atoms/cm^2 and widths growing with
// depth: every effective stopping power is 0.5 and every resolution the
// width over 0.5.
double Linear(int r, int k, double x) {
  if (r < 0) return 2000 - 0.4 * x;
  switch (k) {
    case colEnergyAtSurfaceTotal:
    case colEnergyAfterFoil:
    case colDetectedEnergy:
      return 1500 - 0.5 * x;
    default:
      return 10 + 0.01 * x + k;  // the widths
  }
}

TEST_F(ReadLogFileTest, EffectiveStoppingAndResolutionOfALinearLog) {
  TTestLog log;
  log.Layer(1, {kAu});
  for (double x : {0.0, 7.0, 20.0, 22.5, 40.0}) log.Row(x, Linear);
  log.Layer(2, {kAu});
  for (double x : {40.0, 61.0, 90.0}) log.Row(x, Linear);
  log.End();
  const TSimData d = Read(log);

  const char* stoppings[] = {"Effective stopping power at surface [keV/1E15 at./cm2]",
                             "Effective stopping power after foil [keV/1E15 at./cm2]",
                             "Effective stopping power [keV/1E15 at./cm2]"};
  for (const char* s : stoppings) {
    const int i = d.Index(kAu + " : " + s);
    ASSERT_GE(i, 0) << s;
    EXPECT_EQ(d.Get_Category(i), cat_Stopping);
    const TDataColumn& c = *d.Column[i];
    ASSERT_EQ(c.NumPoints, 8);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(c.y[k], 0.5, 1e-9) << s << " " << k;
    EXPECT_TRUE(c.Break[4]);
  }
  struct Row {
    int column;
    const char* resolution;
  } rows[] = {
      {17, "Depth resolution at surface, contribution of energy-loss straggling [1E15 at./cm2]"},
      {30, "Depth resolution at surface, contribution of geometrical straggling [1E15 at./cm2]"},
      {36,
       "Depth resolution at surface, contribution of multiple scattering, path in [1E15 "
       "at./cm2]"},
      {42,
       "Depth resolution at surface, contribution of multiple scattering, path out [1E15 "
       "at./cm2]"},
      {48,
       "Depth resolution at surface, contribution of multiple scattering, path in + out "
       "[1E15 at./cm2]"},
      {54, "Total depth resolution at surface [1E15 at./cm2]"},
      {68, "Total depth resolution after foil [1E15 at./cm2]"},
      {77, "Final depth resolution, contribution of detector resolution [1E15 at./cm2]"},
      {78, "Final depth resolution [1E15 at./cm2]"},
  };
  int resolutions = 0;
  for (int i = 0; i < d.NumberOfColums(); ++i)
    resolutions += d.Get_Category(i) == cat_DepthResolution;
  EXPECT_EQ(resolutions, 9);
  for (const Row& r : rows) {
    const int i = d.Index(kAu + " : " + r.resolution);
    ASSERT_GE(i, 0) << r.resolution;
    EXPECT_EQ(d.Get_Category(i), cat_DepthResolution);
    const TDataColumn& width = Col(d, Title(kAu, r.column));
    const TDataColumn& c = *d.Column[i];
    ASSERT_EQ(c.NumPoints, 8);
    EXPECT_EQ(c.x, width.x);
    EXPECT_EQ(c.Break, width.Break);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(c.y[k], width.y[k] / 0.5, 1e-9) << r.resolution;
  }
  EXPECT_EQ(d.NumberOfFinalResolutionColums(), 1);
  EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(ReadLogFileTest, ProductEnergyReachingZero) {
  // The detected energy reaches exactly 0 at depth 40 and stays there.
  TTestLog log;
  log.Layer(1, {kAu});
  const std::vector<double> depths = {0, 10, 20, 30, 40, 50};
  for (double x : depths)
    log.Row(x, [](int r, int k, double x) {
      if (r >= 0 && k == colDetectedEnergy) return std::max(0.0, 20 - 0.5 * x);
      return Linear(r, k, x);
    });
  log.End();
  const TSimData d = Read(log);
  const TDataColumn& s = Col(d, kAu + " : Effective stopping power [keV/1E15 at./cm2]");
  ASSERT_EQ(s.NumPoints, 6);
  EXPECT_EQ(s.y, (std::vector<double>{0.5, 0.5, 0.5, 0, 0, 0})) << "k and k - 1 at every zero";
  const TDataColumn& r = Col(d, kAu + " : " + FinalResolutionTitle);
  EXPECT_EQ(r.x, (std::vector<double>{0, 10, 20})) << "points of stopping 0 left out";
  EXPECT_NEAR(r.y[2], Linear(0, 78, 20) / 0.5, 1e-9);
  // The resolutions at the surface keep every point.
  EXPECT_EQ(Col(d, kAu + " : Total depth resolution at surface [1E15 at./cm2]").NumPoints, 6);
}

TEST_F(ReadLogFileTest, NoStoppingPartnerGivesTheMessagePerColumn) {
  // A log whose energies carry other names: nine straggling columns per
  // reaction have a resolution row but no stopping power to go with.
  TTestLog log;
  const auto rename = [](const std::string& c) {
    std::string s = c;
    const std::pair<std::string, std::string> names[] = {
        {"Energy at surface, total", "Product energy at surface, total"},
        {"Energy after foil", "Product energy after foil"},
        {"Detected energy", "Energy in the detector"}};
    for (const auto& [from, to] : names)
      if (s.compare(2, from.size(), from) == 0) s.replace(2, from.size(), to);
    return s;
  };
  log.Layer(1, {kAu, kSi}, rename);
  log.Row(0, Linear);
  log.Row(10, Linear);
  log.End();
  const TSimData d = Read(log);
  for (int i = 0; i < d.NumberOfColums(); ++i) {
    EXPECT_NE(d.Get_Category(i), cat_DepthResolution) << d.GetTitle(i);
    EXPECT_EQ(d.GetTitle(i).find("Effective stopping power"), std::string::npos);
  }
  EXPECT_EQ(Errors(IncompatibilityText), 18);
  EXPECT_EQ(Boxes.Boxes().size(), 18u);
  ASSERT_FALSE(Boxes.Boxes().empty());
  EXPECT_EQ(Boxes.Boxes()[0].Icon, mp::MessageIcon::Error);
  // A process that records its messages shows none and keeps the text.
  MessageDlgX->ShowMessage = false;
  Boxes.Clear();
  Read(log);
  EXPECT_TRUE(Boxes.Boxes().empty());
  EXPECT_NE(MessageDlgX->GetLastMessage().find(IncompatibilityText), std::string::npos);
}

}  // namespace
}  // namespace zorvik::test
