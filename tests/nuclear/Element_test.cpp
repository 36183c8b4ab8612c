// Element table: symbol codes, reading ATOMDATA.DAT, lookups, isotope names
// and isotope parsing.

#include "physics/nuclear/Element.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "physics/nuclear/CrossSec.h"

namespace {

using ::testing::HasSubstr;

const std::string FixtureTable = std::string(ZORVIK_FIXTURES_DIR) + "/atomdata/ATOMDATA.DAT";

// Message object with boxes recorded only, and the fixture table as the
// global element table.
class ElementTable : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    ListOfElements = &Table;
  }
  void TearDown() override {
    ListOfElements = nullptr;
    MessageDlgXFinalization();
  }
  void ReadFixture() {
    ASSERT_TRUE(Table.ReadData(FixtureTable));
    ASSERT_EQ(MessageDlgX->GetLastMessage(), "");
  }

  TListOfElements Table;
};

TEST(MassNumbers, RoundHalvesToEven) {
  struct Case {
    double M1, M2;
    bool same;
  } const cases[] = {
      {27.98, 28.02, true}, {28.4, 28.6, false}, {2.5, 2.0, true},
      {3.5, 4.0, true},     {2.5, 3.0, false},   {-0.4, 0.4, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SameIsotopeMass(c.M1, c.M2), c.same) << c.M1 << " " << c.M2;
  EXPECT_TRUE(SameIsotopeMass(2, 2.5));
  EXPECT_TRUE(SameIsotopeMass(4, 3.5));
  EXPECT_FALSE(SameIsotopeMass(3, 2.5));
  for (const auto& [m, text] :
       {std::pair{27.98, "28"}, {2.5, "2"}, {3.5, "4"}, {-0.3, "0"}, {1000.2, "1000"}})
    EXPECT_EQ(IsotopeMass(m), text) << m;
}

TEST(HashTable, SymbolCodes) {
  struct Case {
    const char* name;
    int code;
  } const cases[] = {
      {"A", 0},    {"Z", 25}, {"AA", 26},       {"ZZ", 701}, {" he ", 7 + 26 * 4 + 26},
      {"HE", 137}, {"h", 7},  {"Hex", -1},      {"", -1},    {"   ", -1},
      {"H1", -1},  {"1", -1}, {"\xc3\xa4", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(THashTable::GetElementHashCode(c.name), c.code) << c.name;
  EXPECT_EQ(THashTable::CharCode('A'), 0);
  EXPECT_EQ(THashTable::CharCode('Z'), 25);
}

TEST_F(ElementTable, EmptyTableKnowsNoSymbol) {
  // Before any read every slot is -1: no symbol maps to the neutron.
  EXPECT_EQ(Table.NumberOfElements, 0);
  for (const char* name : {"nn", "H", "A", "ZZ", ""}) EXPECT_EQ(Table.ElementZ(name), -1) << name;
  EXPECT_EQ(Table.ElementName(0), "XX");
  EXPECT_EQ(Table.ElementM(0), 0.0);
}

TEST_F(ElementTable, ReadsRecordsOfOneToTenIsotopes) {
  ReadFixture();
  EXPECT_EQ(Table.NumberOfElements, 6);
  EXPECT_EQ(Table.HighestElement(), 5);

  const TElement& h = *Table.Element[1];
  EXPECT_EQ(h.Z, 1);
  EXPECT_EQ(h.Name, "H ");
  EXPECT_DOUBLE_EQ(h.Rho, 0.0708);
  ASSERT_EQ(h.NumIsotopes, 3);
  EXPECT_EQ(h.Isotope[2]->Z(), 1);
  EXPECT_DOUBLE_EQ(h.Isotope[2]->M(), 2.0141017780);
  EXPECT_DOUBLE_EQ(h.Isotope[2]->c, 0.000115);
  EXPECT_EQ(h.Isotope[3]->c, 0.0);

  // A line of blanks ends the isotope list like an empty one.
  EXPECT_EQ(Table.Element[2]->NumIsotopes, 2);

  // Ten isotopes end the list without an empty line; the next line is the
  // next record. The mean mass is sum c M, not divided by the sum of c (0.5).
  const TElement& ten = *Table.Element[3];
  ASSERT_EQ(ten.NumIsotopes, 10);
  EXPECT_DOUBLE_EQ(ten.Isotope[10]->M(), 19.0);
  EXPECT_DOUBLE_EQ(ten.M, 0.05 * (10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19));
  EXPECT_EQ(Table.Element[4]->Name, "Q ");
  EXPECT_EQ(Table.Element[4]->NumIsotopes, 2);

  // The last record ends at the end of the file, without a line end.
  const TElement& cu = *Table.Element[5];
  ASSERT_EQ(cu.NumIsotopes, 2);
  EXPECT_DOUBLE_EQ(cu.M, 0.6917 * 62.9295989 + 0.3083 * 64.9277929);
}

TEST_F(ElementTable, Lookups) {
  ReadFixture();
  struct Case {
    const char* name;
    int z;
  } const symbols[] = {
      {"he", 2}, {" HE ", 2}, {"H", 1}, {"h ", 1},  {"nn", 0},
      {"q", 4},  {"Hex", -1}, {"", -1}, {"Xy", -1}, {"X", -1},
  };
  for (const Case& c : symbols) EXPECT_EQ(Table.ElementZ(c.name), c.z) << c.name;

  EXPECT_EQ(Table.ElementName(1), "H ");
  EXPECT_EQ(Table.ElementName(-1), "XX");
  EXPECT_EQ(Table.ElementName(6), "XX");
  EXPECT_EQ(Table.DisplayName(0), "n");
  EXPECT_EQ(Table.DisplayName(2), "He");
  EXPECT_EQ(Table.DisplayName(101), "XX");
  EXPECT_EQ(Table.ElementM(-1), 0.0);
  EXPECT_DOUBLE_EQ(Table.ElementRho(5), 8.96);

  EXPECT_EQ(Table.HydrogenIsotopeName(2.0141), "D ");
  EXPECT_EQ(Table.HydrogenIsotopeName(1.0078), "H ");
  EXPECT_EQ(Table.HydrogenIsotopeName(3.016), "T ");
  EXPECT_EQ(Table.HydrogenIsotopeName(4.0), "XX");

  EXPECT_DOUBLE_EQ(Table.IsotopeM(1, 2), 2.0141017780);
  EXPECT_EQ(Table.IsotopeM(1, 4), 0.0);
  EXPECT_EQ(Table.IsotopeM(7, 1), 0.0);
  EXPECT_EQ(Table.IsotopeIso(2, 4), 2);
  EXPECT_EQ(Table.IsotopeIso(2, 5), 0);
  EXPECT_DOUBLE_EQ(Table.IsotopeAbundantM(2), 4.0026032497);
  // Only an abundance above 0 counts.
  EXPECT_EQ(Table.IsotopeAbundantM(4), 0.0);
  EXPECT_EQ(Table.IsotopeAbundantM(99), 0.0);
}

TEST_F(ElementTable, IsotopeNames) {
  ReadFixture();
  EXPECT_EQ(IsotopeName(1, 2.014, true), "2H");
  EXPECT_EQ(IsotopeName(1, 2.014, false), "H");
  EXPECT_EQ(IsotopeName(0, 1.0087, true), "1n");
  EXPECT_EQ(IsotopeName(99, 5.0, true), "XX");
  EXPECT_EQ(IsotopeDisplayName(2, 4.0026, true), "\u2074He");
  EXPECT_EQ(IsotopeDisplayName(5, 63.0, true), "\u2076\u00b3Cu");

  // The table's forms go through the element's own isotopes.
  EXPECT_EQ(Table.IsotopeName(1, 2, true), "2H");
  EXPECT_EQ(Table.IsotopeName(1, 0, true), "H");  // no isotope 0: the bare name
  EXPECT_EQ(Table.IsotopeName(7, 1, true), "XX");
  EXPECT_EQ(Table.IsotopeDisplayName(2, 2, true), "\u2074He");

  TCrSecData recoil;
  recoil.SetERDRutherford(2, 4.0026, 1, 1.0078);
  EXPECT_EQ(ReactionName(recoil, true), "1H(4He,1H)4He");
  EXPECT_EQ(ReactionName(recoil, false), "H(He,H)He");
}

TEST_F(ElementTable, ParseIsotope) {
  ReadFixture();
  const double meanHe = Table.ElementM(2);
  struct Case {
    const char* text;
    const char* name;
    int z;
    double m;
  } const cases[] = {
      {"4He", "He", 2, 4.0},
      {"4 he", "He", 2, 4.0},
      {"nat He", "He", 2, meanHe},
      {"He", "He", 2, meanHe},
      {"natHe", "He", 2, meanHe},
      {"3 h", "H ", 1, 3.0},
      {"He4", "", -1, 0.0},
      {"Xy", "", -1, 0.0},
      {"28", "", -1, 0.0},
      {"", "", -1, 0.0},
      {"   ", "", -1, 0.0},
      {"nat", "", -1, 0.0},
      // Mean mass 0 (all abundances 0) leaves no mass: the defaults.
      {"q", "", -1, 0.0},
      {"9 q", "Q ", 4, 9.0},
  };
  for (const Case& c : cases) {
    std::string name = "old";
    int z = 99;
    double m = 99.0;
    Table.ParseIsotope(c.text, name, z, m);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(z, c.z) << c.text;
    EXPECT_DOUBLE_EQ(m, c.m) << c.text;
  }
}

TEST_F(ElementTable, MissingFileShowsOpenError) {
  const std::string name = std::string(ZORVIK_FIXTURES_DIR) + "/atomdata/missing/ATOMDATA.DAT";
  EXPECT_FALSE(Table.ReadData(name));
  EXPECT_EQ(MessageDlgX->GetLastMessage(),
            "Unable to read file Unable to read file \"" + name +
                "\".\r\nThe file could not be opened.\r\n"
                "Please check the path in Options > Preferences : Directories.");
  EXPECT_EQ(Table.NumberOfElements, 0);
  EXPECT_EQ(Table.ElementZ("H"), -1);
}

TEST(ElementInitialization, ReadsFromTheAtomicDataFolder) {
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  PathInitialization();
  Path->AtomDataPath = std::string(ZORVIK_FIXTURES_DIR) + "/atomdata/";
  ElementInitialization();
  ASSERT_NE(ListOfElements, nullptr);
  EXPECT_EQ(ListOfElements->NumberOfElements, 6);
  EXPECT_EQ(IsotopeName(1, 2.014, true), "2H");
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");

  // A folder without the file leaves an empty table behind its box.
  Path->AtomDataPath = std::string(ZORVIK_FIXTURES_DIR) + "/";
  ElementInitialization();
  ASSERT_NE(ListOfElements, nullptr);
  EXPECT_EQ(ListOfElements->NumberOfElements, 0);
  EXPECT_THAT(
      MessageDlgX->GetLastMessage(),
      HasSubstr("\"" + Path->AtomDataPath + "ATOMDATA.DAT\".\r\nThe file could not be opened."));
  EXPECT_EQ(IsotopeName(1, 2.014, true), "XX");

  ElementFinalization();
  EXPECT_EQ(ListOfElements, nullptr);
  PathFinalization();
  MessageDlgXFinalization();
}

// Files the table cannot represent are rejected as a whole: the table stays
// empty, no element of the partial read survives, and no symbol is known.
class CorruptTable : public ElementTable,
                     public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(CorruptTable, IsRejectedWithFormatError) {
  ReadFixture();  // a previous good table must not survive
  const auto dir = std::filesystem::path(::testing::TempDir()) / "corrupt-atomdata";
  std::filesystem::create_directories(dir);
  const std::string name = (dir / (std::string(GetParam().first) + ".DAT")).string();
  std::ofstream(name, std::ios::binary) << GetParam().second;

  EXPECT_FALSE(Table.ReadData(name));
  const std::string message = MessageDlgX->GetLastMessage();
  EXPECT_THAT(message, HasSubstr("\"" + name + "\"."));
  EXPECT_THAT(message, HasSubstr("\r\nIt is either corrupt or has a wrong format.\r\n"
                                 "Please reinstall ZORVIK."));
  EXPECT_EQ(Table.NumberOfElements, 0);
  for (const auto& e : Table.Element) EXPECT_EQ(e, nullptr);
  EXPECT_EQ(Table.ElementZ("H"), -1);
  EXPECT_EQ(Table.ElementZ("nn"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptTable,
    ::testing::Values(
        std::pair{"gap", "0 nn\n0\n1.0087 1\n\n2 He\n0.1\n4.0 1\n"},
        std::pair{"disorder", "0 nn\n0\n1.0087 1\n\n1 H\n0.07\n1.0 1\n\n0 nn\n0\n1.0 1\n"},
        std::pair{"no_neutron", "1 H\n0.07\n1.0 1\n"}, std::pair{"negative_z", "-1 XX\n0\n1.0 1\n"},
        std::pair{"z_above_100", "0 nn\n0\n1.0087 1\n\n101 Md\n10.3\n258.1 1\n"},
        std::pair{"bad_density", "0 nn\nabc\n1.0087 1\n"},
        std::pair{"bad_abundance", "0 nn\n0\n1.0087 x\n"},
        std::pair{"missing_abundance", "0 nn\n0\n1.0087\n"},
        std::pair{"eleven_isotopes",
                  "0 nn\n0\n1 .1\n2 .1\n3 .1\n4 .1\n5 .1\n6 .1\n7 .1\n8 .1\n9 .1\n10 .1\n11 .1\n"},
        std::pair{"empty", ""}, std::pair{"blank", "  \r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.first); });

}  // namespace
