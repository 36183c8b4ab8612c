// Simulation data: categories from unit texts, deleting by category, the
// resolution look-up of a set over depth, the list of sets and the captions
// of the result kinds.
#include "apps/drevolta/model/SimData.h"

#include <gtest/gtest.h>

#include "apps/drevolta/model/Categories.h"
#include "apps/drevolta/model/DataType.h"
#include "core/StringUtils.h"
#include "tests/common/CommaLocale.h"
#include "tests/common/TestEnvironment.h"

namespace {

// The unit alone does not settle the category: "center energy [keV]" of a straggling title is a
// shape, while "mean energy [keV]" is an energy, so the narrower patterns must be tried before the
// plain unit. The same holds for "[1E15 at./cm2]", which gives a depth resolution for the final
// one but cat_Unknown for the one at the surface. Matching is case-sensitive, as "[KEV]" shows.
TEST(UnitToCategory, FirstMatchingRowDecides) {
  struct Case {
    const char* title;
    TCategory category;
  } cases[] = {
      {"Au : Energy-loss straggling of projectiles, center energy [keV]", cat_Straggling_Shape},
      {"Au : Energy after reaction, mean energy [keV]", cat_Energy},
      {"Au : Energy-loss straggling at surface [keV FWHM]", cat_Straggling},
      {"Au : Energy-loss straggling at surface, asymmetry parameter [% Asymmetry]",
       cat_Straggling_Asymmetry},
      {"Au : Energy-loss straggling at surface, HWHM_low [keV HWHM]", cat_Straggling_Shape},
      {"Au : Cross section of reaction [mb/sr]", cat_CrossSection},
      {"Projectile data : Number of projectiles*solid angle [particles*sr]", cat_PartSr},
      {"Au : Multiple scattering at surface, angular spread [deg FWHM]", cat_Angle},
      {"Projectile data : Multiple scattering of projectiles, exponent nu [No units]", cat_NoUnits},
      {"Projectile data : Multiple scattering of projectiles, reduced depth tau [reduced units]",
       cat_ReducedUnits},
      {"Projectile data : Energy-loss straggling factor for projectiles [1E15 keV^2*cm^2]",
       cat_StragglingFactor},
      {"Projectile data : Stopping power at mean energy due to energy loss [keV/1E15 at/cm^2]",
       cat_Stopping},
      {"x : Stopping [keV/1E15 at./cm^2]", cat_Stopping},
      {"Au : Final depth resolution [1E15 at./cm2]", cat_DepthResolution},
      {"Au : Depth resolution at surface [1E15 at./cm2]", cat_Unknown},
      {"Au : Empty unit []", cat_Unknown},
      {"[] before [keV]", cat_Unknown},
      {"no unit at all", cat_Unknown},
      {"Au : Energy [KEV]", cat_Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitToCategory(c.title), c.category) << c.title;
  // Names are not unique: cat_PartSr and cat_StragglingFactor both read "Other", so a category
  // cannot be recovered from its name.
  EXPECT_EQ(CategoryName(cat_Energy), "Energies");
  EXPECT_EQ(CategoryName(cat_PartSr), "Other");
  EXPECT_EQ(CategoryName(cat_StragglingFactor), "Other");
  EXPECT_EQ(CategoryName(cat_DepthResolution), "Depth resolutions");
  EXPECT_EQ(CategoryName(cat_Angle), "Angular distributions");
}

// A set over depth at 2000 keV and 0 degrees with the columns titled.
void AddColumns(TSimData& d, const std::vector<std::string>& titles) {
  // CreateColumn returns the index of the new column. Just the title is written here, so the
  // categories stay cat_Unknown until CategorizeAll or Set_Category is called.
  for (const std::string& t : titles) d.Column[d.CreateColumn()]->Title = t;
}

// Walks one set through a chain of changes, so each step relies on the columns left by the one
// before. Categories are held in a list beside the columns, and the test checks that both stay
// aligned when columns are copied or deleted.
TEST(SimData, CategoriesFollowTheirColumns) {
  TSimData d;
  AddColumns(
      d, {"Au : Detected energy [keV]", "Au : Final depth resolution [1E15 at./cm2]",
          "Au : Cross section of reaction [mb/sr]", "Si : Final depth resolution [1E15 at./cm2]"});
  EXPECT_EQ(d.Get_Category(0), cat_Unknown) << "never categorised";
  d.CategorizeAll();
  EXPECT_EQ(d.Get_Category(0), cat_Energy);
  // Reading outside the list, above or below, gives cat_Unknown instead of failing.
  EXPECT_EQ(d.Get_Category(9), cat_Unknown);
  EXPECT_EQ(d.Get_Category(-1), cat_Unknown);
  EXPECT_EQ(d.NumberOfFinalResolutionColums(), 2);
  d.Set_Category(-2, cat_Angle);  // ignored
  d.Set_Category(6, cat_Angle);   // grows the categories; column 6 does not exist
  // Writing index 6 to a set of four columns makes the list 6 + 1 = 7 long; the gap at 4 and 5 is
  // filled with cat_Unknown.
  EXPECT_EQ(d.FCategory.size(), 7u);
  EXPECT_EQ(d.FCategory[5], cat_Unknown);

  TSimData copy;
  // The copy keeps the length of the list but not the entry at 6: cat_Angle was set there in the
  // source, and without a column it arrives as cat_Unknown.
  copy.SetEqual(d);
  EXPECT_EQ(copy.FCategory.size(), 7u);
  EXPECT_EQ(copy.FCategory[6], cat_Unknown) << "no column there";
  EXPECT_EQ(copy.Get_Category(1), cat_DepthResolution);

  // Everything moves down by one: the Au resolution, formerly column 1, is now column 0 and must
  // bring its category along. Index 0 is checked on its own because it is a valid hit that a test
  // for "greater than zero" would miss.
  d.DeleteColumn(0);
  EXPECT_EQ(d.Get_Category(0), cat_DepthResolution);
  EXPECT_TRUE(d.ColumnIsFinalResolution(0)) << "at index 0";
  // Of Au resolution, Au cross section and Si resolution the middle one goes, so Si moves from
  // index 2 to 1 and index 2 is then out of range.
  d.DeleteAllCategoriesExcept({cat_DepthResolution});
  ASSERT_EQ(d.NumberOfColums(), 2);
  EXPECT_EQ(d.Get_Reaction(1), "Si");
  EXPECT_EQ(d.Get_DataType(1), FinalResolutionTitle);
  EXPECT_EQ(d.Get_Reaction(2), "");

  // Si gets two points whose values are zero; Au still has no points at all. The two clean-ups
  // below treat these cases differently.
  d.Column[1]->AddXY(0, 0, false);
  d.Column[1]->AddXY(1, 0, false);
  TSimData zeros;
  zeros.SetEqual(d);
  // This point goes to the copy alone. There Au has a value other than zero and survives, while
  // the zeros of Si are removed.
  zeros.Column[0]->AddXY(0, 1, false);
  zeros.DeleteAllZeroColumns();
  ASSERT_EQ(zeros.NumberOfColums(), 1);
  EXPECT_EQ(zeros.Get_Reaction(0), "Au");
  // In d itself Au is still without points and is deleted. Si stays, since points with the value
  // zero count as data here.
  d.DeleteAllNoDataColumns();
  ASSERT_EQ(d.NumberOfColums(), 1);
  EXPECT_EQ(d.Get_Reaction(0), "Si");

  // A column whose title names a final resolution but whose category is
  // another is no final resolution.
  d.Set_Category(0, cat_Stopping);
  EXPECT_FALSE(d.ColumnIsFinalResolution(0));
}

TEST(SimData, ResolutionOfASetOverDepth) {
  TSimData d;
  const std::string t = "Au : Final depth resolution [1E15 at./cm2]";
  AddColumns(d, {t, "Au : empty"});
  // The flag at the third point closes the first segment at depth 200 with 30; the next segment
  // starts at the same depth with 50. The depth 200 therefore has two values.
  d.Column[0]->AddXYBreakArray({0, 100, 200, 200, 300}, {10, 20, 30, 50, 60},
                               {false, false, true, false, false});
  d.Energy = 2000;
  d.Angle = 0;
  bool ok = false;
  // Linear between the points: depth 50 lies halfway between 10 at depth 0 and 20 at depth 100,
  // which gives 15.
  EXPECT_DOUBLE_EQ(d.Resolution(t, 2000, 0, 50, ok), 15);
  EXPECT_TRUE(ok);
  // Energy and angle match within a small tolerance: a difference of 1e-7 is accepted here and
  // 2e-6 is refused below. The last depth, 300, still belongs to the range.
  EXPECT_DOUBLE_EQ(d.Resolution(t, 2000 + 1e-7, -1e-7, 300, ok), 60);
  EXPECT_TRUE(ok);
  // Both segments meet at 200, so the result is (30 + 50) / 2 = 40.
  EXPECT_DOUBLE_EQ(d.Resolution(t, 2000, 0, 200, ok), 40) << "mean at the interface";

  struct Case {
    const char* name;
    std::string title;
    double E, Ang, D, SetDepth;
  } fails[] = {
      {"set at one depth", t, 2000, 0, 50, 0},
      {"energy off by 2e-6", t, 2000 + 2e-6, 0, 50, -1},
      {"angle off by 2e-6", t, 2000, 2e-6, 50, -1},
      {"just below the range", t, 2000, 0, -1e-9, -1},
      {"just above the range", t, 2000, 0, 300.000001, -1},
      {"no such column", "Au : other", 2000, 0, 50, -1},
      {"column without points", "Au : empty", 2000, 0, 50, -1},
  };
  for (const Case& c : fails) {
    // A depth of -1 marks a set over depth. With 0 the set counts as taken at one depth and the
    // look-up fails although title, energy and angle fit.
    d.Depth = c.SetDepth;
    // Preset to true so that a look-up which forgets to clear the flag is noticed.
    ok = true;
    EXPECT_EQ(d.Resolution(c.title, c.E, c.Ang, c.D, ok), -1) << c.name;
    EXPECT_FALSE(ok) << c.name;
  }
}

// Deleting leaves a null entry in place, so the indices handed out by AddSimData keep pointing to
// the same sets. Code that walks the list has to expect null.
TEST(SimDataArray, DeletedEntriesStayEmpty) {
  TSimDataArray a;
  EXPECT_EQ(a.AddSimData(), 0);
  EXPECT_EQ(a.AddSimData(), 1);
  EXPECT_EQ(a.AddSimData(), 2);
  EXPECT_EQ(a.SimData[1]->Energy, -1);
  a.DeleteSimData(1);
  // Index 3 is one past the end; the call is ignored and the size stays 3.
  a.DeleteSimData(3);
  ASSERT_EQ(a.SimData.size(), 3u);
  EXPECT_EQ(a.SimData[1], nullptr);
  EXPECT_NE(a.SimData[2], nullptr);
  a.Reset();
  EXPECT_TRUE(a.SimData.empty());
}

// The fixture has the same name as the function under test, so the tests must call it as
// ::DataTypeCaption.
class DataTypeCaption : public ::testing::Test {
 protected:
  // The separator outlives a single test. Resetting it here also works after a failed assertion,
  // so later tests do not inherit it.
  void TearDown() override { SetUserDecimalSeparator(""); }
};

// A part given as -1, or an empty reaction, is left out together with its dash. Numbers carry six
// significant digits and a short exponent: 1234567 becomes 1.23457E6 and 1e-7 becomes 1E-7.
TEST_F(DataTypeCaption, PartsInOrderWithTheUsersSeparator) {
  SetUserDecimalSeparator(".");
  struct Case {
    TDataType type;
    const char* reaction;
    double E, Angle, Depth;
    const char* caption;
  } cases[] = {
      {Type_Depth, "", 2000, 170, -1, "Resolution as function of depth - 2000 keV - 170°"},
      {Type_Angle, "", 1500, -1, -1, "Resolution as function of angle - 1500 keV"},
      {Type_Energy, "Au-197", -1, 10, 250,
       "Resolution as function of energy - Au-197 - 10° - 250E15 at/cm2"},
      {Type_Depth_Energy, "", 1234567, 1.23456789, 1e-7,
       "Resolution as function of depth and energy - 1.23457E6 keV - 1.23457° - 1E-7E15 at/cm2"},
      {Type_Angle_Energy, "", -1, -1, -1, "Resolution as function of angle and energy"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(::DataTypeCaption(c.type, c.reaction, c.E, c.Angle, c.Depth), c.caption);
  // The overload without a reaction must give the same text as an empty reaction.
  EXPECT_EQ(::DataTypeCaption(Type_Depth, 2000, 170, -1),
            "Resolution as function of depth - 2000 keV - 170°");
  SetUserDecimalSeparator(",");
  EXPECT_EQ(::DataTypeCaption(Type_Depth_Angle, 1500.5, -1, -1),
            "Resolution as function of depth and angle - 1500,5 keV");
}

TEST_F(DataTypeCaption, SeparatorOfTheUsersLocale) {
  zorvik::test::TCommaLocale german;
  if (!german.Built()) GTEST_SKIP() << "no locale could be built";
  // Both variables have to be set before the separator is chosen: LOCPATH leads to the folder of
  // the built locale and LC_ALL selects it by name. They are scoped, so the environment is
  // restored when the test ends.
  zorvik::test::TScopedEnv path("LOCPATH", german.Dir());
  zorvik::test::TScopedEnv all("LC_ALL", zorvik::test::TCommaLocale::Name);
  SetUserDecimalSeparator("");
  EXPECT_EQ(::DataTypeCaption(Type_Depth, 1500.5, 170, -1),
            "Resolution as function of depth - 1500,5 keV - 170°");
}

// With one variable the y axis is the resolution; with two it is the second variable, so
// Type_Depth_Angle has the angle there.
TEST(DataType, TitlesAndAxes) {
  EXPECT_EQ(DataTypeXAxisTitle(Type_Depth), "Depth (10¹⁵ atoms/cm²)");
  EXPECT_EQ(DataTypeYAxisTitle(Type_Depth), "Depth resolution (10¹⁵ atoms/cm²)");
  EXPECT_EQ(DataTypeXAxisTitle(Type_Angle), "Angle of incidence (°)");
  EXPECT_EQ(DataTypeYAxisTitle(Type_Angle_Energy), "Energy (keV)");
  EXPECT_EQ(DataTypeYAxisTitle(Type_Depth_Angle), "Angle of incidence (°)");
  EXPECT_EQ(DataTypeXAxisTitle(Type_Energy), "Energy (keV)");
  EXPECT_EQ(DataTypeTitle(Type_Depth_Energy), "Resolution as function of depth and energy");
  // The characters are the code points named: superscript one, five, two
  // and the degree sign.
  EXPECT_NE(DataTypeXAxisTitle(Type_Depth).find("\u00B9\u2075"), std::string::npos);
  EXPECT_NE(DataTypeXAxisTitle(Type_Depth).find("\u00B2"), std::string::npos);
  EXPECT_NE(DataTypeXAxisTitle(Type_Angle).find("\u00B0"), std::string::npos);
}

}  // namespace
