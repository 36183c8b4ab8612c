// The element table installed from the shared physics data.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/MessageDlgX.h"
#include "physics/nuclear/CrossSec.h"
#include "physics/nuclear/Element.h"

namespace {

class InstalledAtomData : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    ListOfElements = &Table;
    ASSERT_TRUE(Table.ReadData(std::string(ZORVIK_PROGRAM_DIR) + "/Atom/ATOMDATA.DAT"));
  }
  void TearDown() override {
    ListOfElements = nullptr;
    MessageDlgXFinalization();
  }
  TListOfElements Table;
};

TEST_F(InstalledAtomData, LoadsWithoutMessage) {
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
  EXPECT_EQ(Table.NumberOfElements, 101);
  for (int z = 0; z <= Table.HighestElement(); ++z) {
    const TElement& e = *Table.Element[z];
    EXPECT_EQ(e.Z, z);
    EXPECT_EQ(Table.ElementZ(e.Name), z) << e.Name;
    double sum = 0.0;
    for (int i = 1; i <= e.NumIsotopes; ++i) sum += e.Isotope[i]->c;
    EXPECT_NEAR(sum, 1.0, 1e-4) << e.Name;
  }
  EXPECT_EQ(Table.DisplayName(0), "n");
  EXPECT_EQ(Table.ElementName(1), "H ");
  EXPECT_NEAR(Table.ElementM(14), 28.0855, 1e-3);
}

TEST_F(InstalledAtomData, NamesAndParsing) {
  EXPECT_EQ(IsotopeName(14, 27.98, true), "28Si");
  EXPECT_EQ(IsotopeName(14, 27.98, false), "Si");

  TCrSecData rbs;
  rbs.SetRBSRutherford(2, 4.0026, 6, 12.0, TCrSecKind::RBS);
  EXPECT_EQ(ReactionName(rbs, true), "12C(4He,4He)12C");

  const double meanSi = Table.ElementM(14);
  struct Case {
    const char* text;
    double m;
  } const cases[] = {{"28Si", 28.0}, {"28 si", 28.0}, {"nat Si", meanSi}, {"Si", meanSi}};
  for (const Case& c : cases) {
    std::string name;
    int z = 0;
    double m = 0.0;
    Table.ParseIsotope(c.text, name, z, m);
    EXPECT_EQ(name, "Si") << c.text;
    EXPECT_EQ(z, 14) << c.text;
    EXPECT_DOUBLE_EQ(m, c.m) << c.text;
  }
}

}  // namespace
