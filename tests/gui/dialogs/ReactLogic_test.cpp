// The decisions of the Reactions dialog without widgets: the angle filter,
// the order of the rows, their colour groups and their stacking.

#include "gui/dialogs/ReactLogic.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zorvik::gui;

constexpr double Deg = 0.017453292519943295;

TReactRow Row(int Nr, TCrSecKind Typ, double MAA = 12, double MB = 4, double Q = 0,
              double Angle = 0, bool AllIsotopes = false) {
  TReactRow r;
  r.CrSecNr = Nr;
  r.Typ = Typ;
  r.MAA = MAA;
  r.MB = MB;
  r.Q = Q;
  r.DataAngle = Angle;
  r.AllIsotopes = AllIsotopes;
  return r;
}

std::vector<int> Order(const std::vector<TReactRow>& Rows) {
  std::vector<int> v;
  for (const TReactRow& r : Rows) v.push_back(r.CrSecNr);
  return v;
}

TEST(ReactLogic, AngleFilterKeepsChosenRutherfordAndNearData) {
  const double theta = 165 * Deg;
  const struct {
    TReactRow Row;
    double Range;
    bool Shown;
  } cases[] = {
      {Row(1, TCrSecKind::EBS, 12, 4, 0, 170 * Deg), DefaultAngleRange, true},  // at the limit
      {Row(2, TCrSecKind::EBS, 12, 4, 0, 171 * Deg), DefaultAngleRange, false},
      {Row(3, TCrSecKind::EBS, 12, 4, 0, 171 * Deg), 6 * Deg, true},
      {Row(4, TCrSecKind::RBS, 12, 4, 0, 90 * Deg), DefaultAngleRange, true},  // Rutherford
      {Row(5, TCrSecKind::ERD, 12, 4, 0, 90 * Deg), DefaultAngleRange, true},
      {Row(6, TCrSecKind::RBS2, 12, 4, 0, 90 * Deg), DefaultAngleRange, true},
      {Row(7, TCrSecKind::NRA, 12, 1, 0, 0), DefaultAngleRange, true},  // no angle
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilterShows(c.Row, theta, c.Range), c.Shown) << c.Row.CrSecNr;
  TReactRow chosen = Row(8, TCrSecKind::EBS, 12, 4, 0, 100 * Deg);
  EXPECT_FALSE(FilterShows(chosen, theta, DefaultAngleRange));
  chosen.Chosen = true;
  EXPECT_TRUE(FilterShows(chosen, theta, DefaultAngleRange));
  TReactRow total = Row(9, TCrSecKind::NRA, 12, 1, 0, -1);
  total.CrSecDataTyp = 1;
  EXPECT_TRUE(FilterShows(total, theta, DefaultAngleRange));
}

TEST(ReactLogic, RowsSortByKindPartnersQAngleAndGammaEnergy) {
  std::vector<TReactRow> rows{
      Row(1, TCrSecKind::PIGE, 12, 0, 0, 90 * Deg),  // gamma
      Row(2, TCrSecKind::NRA, 13, 1, 100),           // reaction, heavier isotope
      Row(3, TCrSecKind::NRA, 12, 1, 100),           // reaction, lower Q
      Row(4, TCrSecKind::NRA, 12, 1, 5000),          // higher Q first
      Row(5, TCrSecKind::ERDNonRutherford, 12, 4),   // recoil data
      Row(6, TCrSecKind::ERD, 12, 4),                // Rutherford recoils
      Row(7, TCrSecKind::RBS2, 12, 4),               // second solution
      Row(8, TCrSecKind::EBS, 12, 4, 0, 150 * Deg),  // data, smaller angle later
      Row(9, TCrSecKind::EBS, 12, 4, 0, 170 * Deg),
      Row(10, TCrSecKind::EBS, 12.011, 4, 0, 150 * Deg, true),  // natural data first
      Row(11, TCrSecKind::RBS, 12, 4),                          // Rutherford backscattering
      Row(12, TCrSecKind::NRA, 12, 2, 100),                     // heavier ejectile later
  };
  SortReactRows(rows);
  EXPECT_EQ(Order(rows), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 12, 2, 1}));
  // Sorted rows stay as they are.
  SortReactRows(rows);
  EXPECT_EQ(Order(rows), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 12, 2, 1}));
  // Equal keys keep the list order.
  std::vector<TReactRow> same{Row(3, TCrSecKind::EBS), Row(1, TCrSecKind::EBS),
                              Row(2, TCrSecKind::EBS)};
  SortReactRows(same);
  EXPECT_EQ(Order(same), (std::vector<int>{3, 1, 2}));
  // Gamma lines by energy within one angle; total cross-sections first.
  TReactRow g1 = Row(1, TCrSecKind::PIGE, 12, 0, 0, 90 * Deg), g2 = g1, g3 = g1;
  g1.EGamma = 4439;
  g2.EGamma = 2000;
  g2.CrSecNr = 2;
  g3.CrSecNr = 3;
  g3.EGamma = 3000;
  g3.CrSecDataTyp = 1;
  std::vector<TReactRow> gammas{g1, g2, g3};
  SortReactRows(gammas);
  EXPECT_EQ(Order(gammas), (std::vector<int>{3, 2, 1}));
}

TEST(ReactLogic, ColourGroupsSkipHiddenRowsAndStackFromTop) {
  std::vector<TReactRow> rows{Row(1, TCrSecKind::RBS),        Row(2, TCrSecKind::EBS, 12),
                              Row(3, TCrSecKind::EBS, 12),    Row(4, TCrSecKind::EBS, 13),
                              Row(5, TCrSecKind::NRA, 13, 1), Row(6, TCrSecKind::NRA, 13, 1),
                              Row(7, TCrSecKind::NRA, 13, 4)};
  rows[2].Visible = false;
  const std::uint32_t face = 0xF0F0F0;
  ColourReactRows(rows, face);
  const std::uint32_t other = 0xF8F8F8;
  EXPECT_EQ(rows[0].Color, face);
  EXPECT_EQ(rows[1].Color, other);  // new Typ
  EXPECT_EQ(rows[3].Color, face);   // new MAA for data
  EXPECT_EQ(rows[4].Color, other);  // new Typ
  EXPECT_EQ(rows[5].Color, other);  // same reaction
  EXPECT_EQ(rows[6].Color, face);   // new ejectile of a reaction
  // The second colour is kept within 0..16777215.
  ColourReactRows(rows, 0xFFFFFA);
  EXPECT_EQ(rows[1].Color, 16777215u);

  StackReactRows(rows);
  EXPECT_EQ(rows[0].Top, 4);
  EXPECT_EQ(rows[1].Top, 4 + ReactRowHeight);
  EXPECT_EQ(rows[3].Top, 4 + 2 * ReactRowHeight);
}

TEST(ReactLogic, ElementButtonsAndTheActiveElement) {
  EXPECT_FALSE(PrevElementEnabled(1, 1));
  EXPECT_FALSE(NextElementEnabled(1, 1));
  EXPECT_TRUE(NextElementEnabled(1, 3));
  EXPECT_TRUE(PrevElementEnabled(3, 3));
  EXPECT_FALSE(NextElementEnabled(3, 3));
  EXPECT_FALSE(PrevElementEnabled(0, 0));
  EXPECT_FALSE(NextElementEnabled(0, 0));
  EXPECT_EQ(ClampElement(0, 3), 1);
  EXPECT_EQ(ClampElement(4, 3), 3);
  EXPECT_EQ(ClampElement(1, 0), 0);
}

}  // namespace
