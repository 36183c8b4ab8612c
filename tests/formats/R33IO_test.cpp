// R33 files: keyword tokens, the header rules on real-world layouts and on
// small variants, and the data points.

#include "formats/R33IO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/MessageCapture.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "tests/common/NoMessageObject.h"
#include "tests/formats/CrSecTestSupport.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using zorvik::test::TCrSecFolderTest;

// Checks the R33 cross-section reader, from single keywords and text parsers up to whole files.
// The file tests copy a fixture or write a small text into the test folder, name it in a
// TCrSecData and let ReadR33FileHeader fill in the reaction, masses, units, angle and energy
// range; ReadR33FileData then adds the points. Error and usable are separate results, so a file
// can be read without error and still be of no use. Messages land in the global MessageDlgX, or in
// a TMessageCapture where that object is taken away.
constexpr double Deg = 0.017453292519943295;

// Only the start of the trimmed line counts, in upper or lower case. So "Comment: measured at
// Theta: 170" is token 1 with the rest kept whole, and the same words without "Comment:" give -1.
// "Data" and "Data," give 19, but "Data points follow" is a different keyword, 23.
TEST(R33Token, KeywordsAtTheStartOfTheTrimmedLine) {
  struct TCase {
    const char* Line;
    int Token;
    const char* Rest;
  } cases[] = {
      {"EndData:", 20, ""},
      {"  enddata:  ", 20, ""},
      {"Data", 19, ""},
      {"Data,", 19, ","},
      {"data:", 19, ""},
      {"Data points follow", 23, "points follow"},
      {"Address1: Physics Department", 5, "Physics Department"},
      {"ADDRESS2:Ion Beam Laboratory", 5, "Ion Beam Laboratory"},
      {"Source:   Lab X, Room 5  ", 3, "Lab X, Room 5"},
      {"Theta: 170", 13, "170"},
      {"Theta_CM: 150.5", 21, "150.5"},
      {"Serial Number: 0", 6, "0"},
      {"EGamma: 2365", 24, "2365"},
      {"Nvalues: 25", 18, "25"},
      {"Comment: measured at Theta: 170", 1, "measured at Theta: 170"},
      {"  measured at Theta: 170", -1, ""},
      {"1000.0 0.0 210.4 4.2", -1, ""},
      {"", -1, ""},
  };
  for (const TCase& c : cases) {
    // No row expects 0, so a token that StrToToken failed to set would show.
    int token = 0;
    // The old text must go even when no keyword is found: the rows with token -1 expect an empty
    // rest.
    std::string rest = "old";
    StrToToken(c.Line, token, rest);
    EXPECT_EQ(token, c.Token) << c.Line;
    EXPECT_EQ(rest, c.Rest) << c.Line;
  }
}

using R33Header = TCrSecFolderTest;

// The fixtures in their real-world layouts: CR LF and LF line ends, optional
// keywords present or missing, lower-case keywords.
TEST_F(R33Header, FixtureFiles) {
  // The four charges of a row, and likewise its four masses, stand in the order target,
  // projectile, ejectile, residual: the row for 12C(p,g)13N has 6, 1, 0, 7. An EGamma of -1 is
  // expected where the reaction emits no photon.
  struct TCase {
    const char* File;
    bool Error, Usable;
    int Typ, ZAA, ZA, ZB, ZBB;
    double MAA, MA, MB, MBB, Q;
    int CrSecDataTyp, AngleSystem;
    bool AllIsotopes;
    double DataAngle, EMin, EMax, EGamma;
  } cases[] = {
      {"Al27pp_170.r33", false,      true, 2, 13, 1,     1,         13,   26.9815384, 1.0078250,
       1.0078250,        26.9815384, 0,    0, 0,  false, 170 * Deg, 1000, 1400,       -1},
      // Natural element: mean masses; NVALUES before DATA; energies in MeV.
      {"natSi_pp_165.r33",
       false,
       true,
       2,
       14,
       1,
       1,
       14,
       Elements.ElementM(14),
       1.0078250,
       1.0078250,
       Elements.ElementM(14),
       0,
       2,
       0,
       true,
       165 * Deg,
       1000,
       2500,
       -1},
      {"C12pg_PIGE.r33", false,  true, 7, 6,     1,        0,   7,   12.0, 1.0078250, 0,
       13.005739,        1943.5, 0,    0, false, 90 * Deg, 400, 460, 2365},
      {"O16dp0_150.r33", false,      true,   4, 8, 1,     1,         8,   15.9949146, 2.0141018,
       1.0078250,        16.9991315, 1917.4, 0, 1, false, 150 * Deg, 800, 900,        -1},
      {"C12aa_165.r33", false, true, 2, 6, 2,     2,         6,    12.0, 4.0026032,
       4.0026032,       12.0,  0,    0, 0, false, 165 * Deg, 2000, 4000, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    Copy(c.File, c.File);
    TCrSecData d(0, false);
    d.FileName = c.File;
    // Both flags start opposite to what the rows expect, so the reader has to set them.
    bool error = true, usable = false;
    ReadR33FileHeader(d, error, usable);
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(usable, c.Usable);
    // ModeNumber turns the kind into the number used in the table; Al27pp_170.r33, expected as 2
    // here, is checked as TCrSecKind::EBS in the subfolder test.
    EXPECT_EQ(ModeNumber(d.Typ), c.Typ);
    EXPECT_EQ(d.DataTyp, 2);
    EXPECT_EQ(d.ZAA, c.ZAA);
    EXPECT_EQ(d.ZA, c.ZA);
    EXPECT_EQ(d.ZB, c.ZB);
    EXPECT_EQ(d.ZBB, c.ZBB);
    EXPECT_DOUBLE_EQ(d.MAA, c.MAA);
    EXPECT_DOUBLE_EQ(d.MA, c.MA);
    EXPECT_DOUBLE_EQ(d.MB, c.MB);
    EXPECT_DOUBLE_EQ(d.MBB, c.MBB);
    EXPECT_DOUBLE_EQ(d.Q, c.Q);
    EXPECT_EQ(d.CrSecDataTyp, c.CrSecDataTyp);
    EXPECT_EQ(d.AngleSystem, c.AngleSystem);
    EXPECT_EQ(d.AllIsotopes, c.AllIsotopes);
    EXPECT_DOUBLE_EQ(d.DataAngle, c.DataAngle);
    // The header read goes through the data lines for the energy range but stores no points, which
    // is why NumPoints is still 0 below. The limits are already scaled: natSi, given in MeV, must
    // yield 1000 and 2500.
    EXPECT_DOUBLE_EQ(d.EMin, c.EMin);
    EXPECT_DOUBLE_EQ(d.EMax, c.EMax);
    EXPECT_DOUBLE_EQ(d.EGamma, c.EGamma);
    EXPECT_EQ(d.FileName, c.File);
    EXPECT_EQ(d.NumPoints, 0);
  }
}

TEST_F(R33Header, ReactionAndSourceTexts) {
  // Source is put together from the file name and the source text. C12aa_165.r33 shows the case
  // without a source text: the name and its three trailing blanks remain.
  struct TCase {
    const char* File;
    const char* Reaction;
    const char* Source;
  } cases[] = {
      {"Al27pp_170.r33", "27Al(p,p0)27Al   Theta: 170.0",
       "File: Al27pp_170.r33   Source: Zorvik test fixtures"},
      {"natSi_pp_165.r33", "natSi(p,p)natSi   Theta: 165   Natural isotopic ratio",
       "File: natSi_pp_165.r33   Source: Zorvik test fixtures"},
      {"C12pg_PIGE.r33", "12C(p,g)13N   Theta: 90   EGamma: 2365.0 keV",
       "File: C12pg_PIGE.r33   Source: Zorvik test fixtures"},
      {"C12aa_165.r33", "12C(a,a)12C   Theta: 165", "File: C12aa_165.r33   "},
  };
  // The reaction text holds numbers such as "2365.0 keV", so the separator is fixed to keep the
  // expected texts independent of the user's settings.
  SetUserDecimalSeparator(".");
  for (const TCase& c : cases) {
    Copy(c.File, c.File);
    TCrSecData d(0, false);
    d.FileName = c.File;
    bool error = false, usable = false;
    ReadR33FileHeader(d, error, usable);
    EXPECT_EQ(d.Reaction, c.Reaction);
    EXPECT_EQ(d.Source, c.Source);
  }
  // The setting outlives the test, so it is put back for those that follow.
  SetUserDecimalSeparator("");
}

// Error and usable vary independently: yields are read without error but cannot be used, while the
// file with the cut reaction line is an error and yet counts as usable.
TEST_F(R33Header, UnusableAndDamagedFiles) {
  struct TCase {
    const char* File;
    bool Error, Usable;
  } cases[] = {
      {"Si28_px.r33", true, false},      // ejectile x
      {"Al27_yield.r33", false, false},  // units are yields
      {"damaged.r33", true, true},       // reaction line cut off
  };
  for (const TCase& c : cases) {
    Copy(c.File, c.File);
    TCrSecData d(0, false);
    d.FileName = c.File;
    // Starting from the inverse of the expected values proves that both flags are written in each
    // case.
    bool error = !c.Error, usable = !c.Usable;
    ReadR33FileHeader(d, error, usable);
    EXPECT_EQ(error, c.Error) << c.File;
    EXPECT_EQ(usable, c.Usable) << c.File;
  }
  // Files that open but are damaged or unusable are reported through the flags alone; no message
  // is shown, unlike for a missing file.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

TEST_F(R33Header, FileInASubfolderNamedWithBackslashes) {
  Copy("Al27pp_170.r33", "Users/p/Al27pp_170.r33");
  TCrSecData d(0, false);
  // The reader has to find the file although the name uses backslashes, and must leave the name in
  // the record as it was given.
  d.FileName = "Users\\p\\Al27pp_170.r33";
  bool error = true, usable = false;
  ReadR33FileHeader(d, error, usable);
  EXPECT_FALSE(error);
  EXPECT_TRUE(usable);
  EXPECT_EQ(d.Typ, TCrSecKind::EBS);
  EXPECT_EQ(d.FileName, "Users\\p\\Al27pp_170.r33");
}

TEST_F(R33Header, MissingFileIsReportedWithItsFullName) {
  TCrSecData d(0, false);
  d.FileName = "missing.r33";
  // A stale value from an earlier read: after a failure the record must not go on showing the
  // nuclei of another file.
  d.ZA = 5;
  bool error = false, usable = false;
  ReadR33FileHeader(d, error, usable);
  EXPECT_TRUE(error);
  EXPECT_EQ(d.ZA, -1);  // reset before opening
  const std::string message = MessageDlgX->GetLastMessage();
  EXPECT_THAT(message, HasSubstr(Folder.Dir() + "missing.r33"));
  EXPECT_THAT(message, EndsWith("The file could not be opened."));
}

// Small files that each show one header rule.
TEST_F(R33Header, HeaderRules) {
  using TCheck = std::function<void(const TCrSecData&, bool Error, bool Usable)>;
  // The text of a row becomes a file, and Check gets the record and both flags from its header
  // read. A check looks only at what its rule touches, so an unnamed flag means that the row makes
  // no statement about it.
  struct TCase {
    const char* Name;
    std::string Text;
    TCheck Check;
  };
  // Common opening for rows whose rule does not concern the reaction or the masses; the line under
  // test is appended between this and the data block.
  const std::string al =
      "Reaction: 27Al(p,p0)27Al\nMasses: 1.007825, 26.981538, 1.007825, 26.981538\n";
  // Energies of 1000 and 2000 with factor 1, which the row on factors multiplies.
  const std::string data = "Data:\n1000 0 10 1\n2000 0 20 2\nEndData:\n";
  const TCase cases[] = {
      {"theta total", al + "Theta: Total\nUnits: mb/sr\n" + data,
       [](const TCrSecData& d, bool, bool) {
         // "mb" is tested first: the unit line turns the kind back to 0.
         EXPECT_EQ(d.CrSecDataTyp, 0);
         // An angle of -1 stands for a total cross section, and it stays even though the unit line
         // has changed the kind.
         EXPECT_EQ(d.DataAngle, -1.0);
         EXPECT_THAT(d.Reaction, HasSubstr("Total cross section"));
       }},
      {"theta total alone", al + "Theta: Total\n" + data,
       [](const TCrSecData& d, bool e, bool u) {
         EXPECT_EQ(d.CrSecDataTyp, 1);
         EXPECT_EQ(d.DataAngle, -1.0);
         EXPECT_FALSE(e);
         EXPECT_TRUE(u);
       }},
      {"distribution total last", al + "Theta: 170\nDistribution: Total\n" + data,
       [](const TCrSecData& d, bool, bool) {
         // "Distribution: Total" changes the kind but leaves the angle read before it; only
         // "Theta: Total" sets the angle to -1.
         EXPECT_EQ(d.CrSecDataTyp, 1);
         EXPECT_DOUBLE_EQ(d.DataAngle, 170 * Deg);
       }},
      {"ratio to Rutherford", al + "Theta: 170\nUnits: ratio to Rutherford\n" + data,
       [](const TCrSecData& d, bool e, bool u) {
         EXPECT_EQ(d.CrSecDataTyp, 2);
         EXPECT_FALSE(e);
         EXPECT_TRUE(u);
       }},
      {"rr", al + "Theta: 170\nUnits: rr\n" + data,
       [](const TCrSecData& d, bool, bool u) {
         EXPECT_EQ(d.CrSecDataTyp, 2);
         EXPECT_TRUE(u);
       }},
      {"unknown unit", al + "Theta: 170\nUnits: barn\n" + data,
       [](const TCrSecData& d, bool e, bool) {
         // An unknown unit is an error and leaves the kind at 0; GetUnits itself does not touch
         // its result in that case.
         EXPECT_TRUE(e);
         EXPECT_EQ(d.CrSecDataTyp, 0);
       }},
      {"angle without number", al + "Theta: backward\nUnits: mb/sr\n" + data,
       [](const TCrSecData&, bool, bool u) { EXPECT_FALSE(u); }},
      {"mean of the Q values",
       "Reaction: 12C(p,p1)12C\nMasses: 1.007825, 12, 1.007825, 12\n"
       "Qvalue: 0.0, 4439.8, 0, 0, 0\nTheta: 150\n" +
           data,
       [](const TCrSecData& d, bool e, bool) {
         // Zeros are left out of the mean: 0, 4439.8, 0, 0, 0 gives 4439.8, where a plain mean of
         // the five would give 887.96.
         EXPECT_DOUBLE_EQ(d.Q, 4439.8);
         // The same proton goes in and comes out, yet this reaction to an excited level counts as
         // NRA and not as EBS.
         EXPECT_EQ(d.Typ, TCrSecKind::NRA);
         EXPECT_FALSE(e);
       }},
      {"Q value without number", al + "Qvalue: none\nTheta: 170\n" + data,
       [](const TCrSecData&, bool e, bool) { EXPECT_TRUE(e); }},
      // ALL reads as 0; the residual then takes the mean mass, not an error.
      {"masses ALL",
       "Reaction: Si(p,p)Si\nMasses: 1.007825, ALL, 1.007825, ALL\nTheta: 165\n" + data,
       [this](const TCrSecData& d, bool e, bool) {
         EXPECT_FALSE(e);
         EXPECT_TRUE(d.AllIsotopes);
         EXPECT_DOUBLE_EQ(d.MAA, Elements.ElementM(14));
         EXPECT_EQ(d.Typ, TCrSecKind::EBS);
       }},
      {"natural composition of a nuclear reaction",
       "Reaction: natSi(d,p)natSi\nMasses: 2.014, 28.0855, 1.007825, 29.0\nQvalue: 6252\n"
       "Theta: 150\n" +
           data,
       [](const TCrSecData& d, bool, bool) {
         // Despite "natSi" and the mean mass 28.0855, a nuclear reaction is not taken as valid for
         // all isotopes. The residual mass 29.0 from the file is replaced by the exact nuclide
         // mass of 29Si.
         EXPECT_EQ(d.Typ, TCrSecKind::NRA);
         EXPECT_FALSE(d.AllIsotopes);
         EXPECT_DOUBLE_EQ(d.MBB, 28.9764947);
       }},
      {"recoils",
       "Reaction: 1H(4He,1H)4He\nMasses: 4.0026, 1.007825, 1.007825, 4.0026\n"
       "Theta: 30\n" +
           data,
       [](const TCrSecData& d, bool e, bool) {
         // The ejectile 1H is the target nucleus and not the projectile, which makes this a recoil
         // reaction.
         EXPECT_FALSE(e);
         EXPECT_EQ(d.Typ, TCrSecKind::ERDNonRutherford);
         EXPECT_EQ(d.ZB, 1);
         EXPECT_EQ(d.ZBB, 2);
       }},
      {"masses from the reaction",
       "Reaction: 27Al(p,p)27Al\nMasses: 0, 0, 1.007825, 26.98\n"
       "Theta: 170\n" +
           data,
       [](const TCrSecData& d, bool e, bool) {
         EXPECT_FALSE(e);
         // The two zero masses are filled in from "27Al" and "p" in the reaction, and the values
         // come from the nuclide table, not from the rounded numbers of the file.
         EXPECT_DOUBLE_EQ(d.MAA, 26.9815384);
         EXPECT_DOUBLE_EQ(d.MA, 1.0078250);
       }},
      {"deuteron and helion words",
       "Reaction: 3He(d,h)2H\nMasses: 2.014, 3.016, 3.016, 2.014\n"
       "Theta: 150\n" +
           data,
       [](const TCrSecData& d, bool e, bool) {
         // The letters d and h must be read as 2H and 3He. As the ejectile h equals the target
         // 3He, the kind is again that of recoils.
         EXPECT_FALSE(e);
         EXPECT_EQ(d.ZA, 1);
         EXPECT_DOUBLE_EQ(d.MA, 2.0141018);
         EXPECT_EQ(d.ZB, 2);
         EXPECT_EQ(d.Typ, TCrSecKind::ERDNonRutherford);
       }},
      {"neutron ejectile",
       "Reaction: 9Be(a,n)12C\nMasses: 4.0026, 9.0122, 1.00866, 12\n"
       "Qvalue: 5701\nTheta: 0\n" +
           data,
       [](const TCrSecData& d, bool e, bool) {
         EXPECT_EQ(d.ZB, 0);
         EXPECT_DOUBLE_EQ(d.MB, 1.0086649);
         EXPECT_EQ(d.Typ, TCrSecKind::NRA);
         EXPECT_TRUE(e);  // ConsistentData wants a charged ejectile below type 6
       }},
      {"photon ejectile without EGAMMA",
       "Reaction: 12C(p,g)13N\nMasses: 1.007825, 12, 0, 13.0057\n"
       "Qvalue: 1943.5\nTheta: 90\n" +
           data,
       [](const TCrSecData& d, bool e, bool) {
         // A missing gamma energy is no error. It reads as 0, which differs from the -1 that the
         // fixture rows for other kinds expect.
         EXPECT_FALSE(e);
         EXPECT_EQ(d.Typ, TCrSecKind::PIGE);
         EXPECT_EQ(d.EGamma, 0.0);
       }},
      {"mass beyond any nuclide",
       "Reaction: 16O(d,p0)17O\nMasses: 2.014102, 15.994915, 1.007825, 16199913226.98\n"
       "Theta: 150\n" +
           data,
       [](const TCrSecData&, bool e, bool) {
         // A mass no nuclide has marks the header as damaged.
         EXPECT_TRUE(e);
       }},
      {"gamma residual unknown",
       "Reaction: 12C(p,g)Qx\nMasses: 1.007825, 12, 0, 13\n"
       "Theta: 90\nEGamma: 2365\n" +
           data,
       [](const TCrSecData& d, bool e, bool) {
         // With a photon ejectile the residual "Qx" may stay unknown: its charge and mass are 0,
         // even though the masses line gives 13.
         EXPECT_FALSE(e);
         EXPECT_EQ(d.ZBB, 0);
         EXPECT_EQ(d.MBB, 0.0);
       }},
      {"factors", al + "Theta: 170\nEnfactors: 1000\nSigfactors: 0\n" + data,
       [](const TCrSecData& d, bool, bool) {
         // The energy factor applies to the range as well: 1000 and 2000 times 1000 give 1e6 and
         // 2e6.
         EXPECT_DOUBLE_EQ(d.EnFactor, 1000);
         EXPECT_DOUBLE_EQ(d.SigFactor, 1);  // 0 is no factor
         EXPECT_DOUBLE_EQ(d.EMin, 1e6);
         EXPECT_DOUBLE_EQ(d.EMax, 2e6);
       }},
      {"energy range from data lines only",
       al + "Theta: 170\nNvalues: 3\nData:\n% first comment\n1500 0 1 0\n900 0 1 0\n"
            "-5 0 1 0\n3000 0 1 0\nEndData:\n4000 0 1 0\n",
       [](const TCrSecData& d, bool, bool) {
         // The lines are out of order, so the range needs all of them: 1500, 900 and 3000 count.
         // The negative energy -5, the comment line and the 4000 after "EndData:" do not.
         EXPECT_DOUBLE_EQ(d.EMin, 900);
         EXPECT_DOUBLE_EQ(d.EMax, 3000);
       }},
      {"no reaction", "Masses: 1, 27, 1, 27\nTheta: 170\n" + data,
       [](const TCrSecData&, bool e, bool) { EXPECT_TRUE(e); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write("rule.r33", c.Text);
    // A new record for each row, so that nothing left from the previous text can satisfy a check.
    TCrSecData d(0, false);
    d.FileName = "rule.r33";
    bool error = false, usable = false;
    ReadR33FileHeader(d, error, usable);
    c.Check(d, error, usable);
  }
}

TEST(R33Parsers, MassesReactionWordsAndUnits) {
  double ma = 0, maa = 0, mb = 0, mbb = 0;
  // The result 2 reports an ALL among the masses, which itself is stored as 0; the ordinary list
  // further down returns 1.
  EXPECT_EQ(GetMasses("1.007825, ALL, 1.007825, ALL", ma, maa, mb, mbb), 2);
  EXPECT_EQ(maa, 0.0);
  EXPECT_EQ(mb, 1.007825);
  EXPECT_EQ(GetMasses("4.0026 12", ma, maa, mb, mbb), 1);  // a short line is no error
  EXPECT_EQ(maa, 12.0);

  std::string t, p, e, r;
  // The parts come back as target, projectile, ejectile and residual, reduced to element symbols:
  // mass numbers and level digits are dropped, and p becomes H.
  EXPECT_EQ(GetReactionElements("27Al(p,p0)27Al", t, p, e, r), 1);
  EXPECT_EQ(t + "|" + p + "|" + e + "|" + r, "Al|H|H|Al");
  EXPECT_EQ(GetReactionElements("14N(n,p)14C", t, p, e, r), 1);
  // The neutron is returned as "nn", which keeps it apart from N, the nitrogen that is the target
  // here.
  EXPECT_EQ(p + "|" + e, "nn|H");
  EXPECT_EQ(GetReactionElements("3He(h,p-)5Li", t, p, e, r), 1);
  EXPECT_EQ(t + "|" + p + "|" + e, "He|He|H");
  // In "ag-" the photon wins over the alpha particle before it, so the ejectile is g.
  EXPECT_EQ(GetReactionElements("19F(p,ag-)16O", t, p, e, r), 1);
  EXPECT_EQ(e, "g");
  // Without a comma and closing bracket there is no ejectile to find, and the result is -1.
  EXPECT_EQ(GetReactionElements("27Al(p", t, p, e, r), -1);

  std::string name = "NatSi";
  bool natural = false;
  // Both arguments are changed: the prefix is recognized in any mix of cases, cut off the name and
  // reported in the flag.
  GetElementNatural(name, natural);
  EXPECT_TRUE(natural);
  EXPECT_EQ(name, "Si");

  struct TUnit {
    const char* Text;
    int Result, Typ;
  } units[] = {
      {"mb/sr", 1, 0}, {"mb", 1, 0}, {"total", 1, 1},  {"RR", 1, 2}, {"Ratio to Rutherford", 1, 2},
      {"yield", 1, 3}, {"nu", 1, 3}, {"counts", -1, 9}};
  for (const TUnit& u : units) {
    // No unit has the number 9, so the 9 expected for "counts" shows that a failed GetUnits leaves
    // its argument alone.
    int typ = 9;
    EXPECT_EQ(GetUnits(u.Text, typ), u.Result) << u.Text;
    EXPECT_EQ(typ, u.Typ) << u.Text;
  }

  double eGamma = -1;
  // A leading plus sign is part of a valid number.
  EXPECT_EQ(GetEGamma("+4438.9", eGamma), 1);
  EXPECT_DOUBLE_EQ(eGamma, 4438.9);
  EXPECT_EQ(GetEGamma("none", eGamma), -1);
}

using R33Data = TCrSecFolderTest;

TEST_F(R33Data, PointsAreScaledAndSorted) {
  struct TCase {
    const char* File;
    int NumPoints;
    double E1, Sigma1, ELast, SigmaLast, SigmaErr1;
  } cases[] = {
      {"Al27pp_170.r33", 5, 1000, 210.4, 1400, 118.0, 4.2},
      {"natSi_pp_165.r33", 4, 1000, 1.1, 2500, 1.8, 0.02},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    Copy(c.File, c.File);
    // The second argument is true here and false in the other data tests, in step with the last
    // argument of ReadR33FileData; only this test looks at PDataPointError. The record is made
    // with 2 but must end up holding 4 or 5 points.
    TCrSecData d(2, true);
    d.FileName = c.File;
    bool error = true, usable = false;
    ReadR33FileHeader(d, error, usable);
    ReadR33FileData(d, error, true);
    EXPECT_FALSE(error);
    ASSERT_EQ(d.NumPoints, c.NumPoints);
    EXPECT_TRUE(d.IsSorted());
    // The point arrays count from 1, so the last point is at NumPoints and not at NumPoints - 1.
    EXPECT_DOUBLE_EQ(d.PDataPoint->E[1], c.E1);
    EXPECT_DOUBLE_EQ(d.PDataPoint->Sigma[1], c.Sigma1);
    EXPECT_DOUBLE_EQ(d.PDataPoint->E[c.NumPoints], c.ELast);
    EXPECT_DOUBLE_EQ(d.PDataPoint->Sigma[c.NumPoints], c.SigmaLast);
    // The cross-section is the third number of a data line and its error the fourth: "1000.0 0.0
    // 210.4 4.2" gives 210.4 and 4.2.
    EXPECT_DOUBLE_EQ(d.PDataPointError->Sigma[1], c.SigmaErr1);
  }
}

TEST_F(R33Data, AtMost2000PointsAndOnlyLinesOfFourNumbers) {
  // The block opens with "1 0 5", a line of only three numbers. If it were taken as a point, the
  // first energy would be 1 and the count in the message 2002.
  std::string text =
      "Reaction: 27Al(p,p0)27Al\nMasses: 1.007825, 26.981538, 1.007825, 26.981538\n"
      "Theta: 170\nData:\n1 0 5\n";
  // Energies run from 10 to 20010, one point above the limit, so the last one kept is number 2000
  // with 20000.
  for (int k = 1; k <= 2001; ++k)
    text += std::to_string(k * 10) + " 0 " + std::to_string(k) + " 0\n";
  text += "EndData:\n";
  Write("many.r33", text);
  TCrSecData d(2, false);
  d.FileName = "many.r33";
  bool error = true, usable = false;
  ReadR33FileHeader(d, error, usable);
  EXPECT_FALSE(error);
  ReadR33FileData(d, error, false);
  EXPECT_FALSE(error);
  ASSERT_EQ(d.NumPoints, 2000);
  EXPECT_DOUBLE_EQ(d.PDataPoint->E[1], 10);  // the line of three numbers gave no point
  EXPECT_DOUBLE_EQ(d.PDataPoint->E[2000], 20000);
  EXPECT_THAT(MessageDlgX->GetLastMessage(),
              HasSubstr("holds 2001 data points; only the first 2000 are used."));
}

// Data that end without "EndData:" are kept with a warning; with 2500
// points the first 2000 are kept and both numbers are given.
TEST_F(R33Data, TruncatedDataAndTooManyPointsAreWarned) {
  const std::string header =
      "Reaction: 27Al(p,p0)27Al\nMasses: 1.007825, 26.981538, 1.007825, 26.981538\n"
      "Theta: 170\nData:\n";
  struct TCase {
    const char* Name;
    int Points;
    bool Ended;
    int Kept;
    const char* Message;  // the last one shown
  } cases[] = {
      {"complete", 10, true, 10, ""},
      {"truncated", 10, false, 10, "end without an \"EndData:\" line"},
      {"2500 points", 2500, true, 2000, "holds 2500 data points; only the first 2000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = header;
    for (int k = 1; k <= c.Points; ++k)
      text += std::to_string(k * 10) + " 0 " + std::to_string(k) + " 0\n";
    if (c.Ended) text += "EndData:\n";
    Write("cut.r33", text);
    TCrSecData d(2, false);
    d.FileName = "cut.r33";
    bool error = true, usable = false;
    ReadR33FileHeader(d, error, usable);
    // The result is dropped on purpose: the call clears what the header read may have left, so
    // that the message checked below comes from the data read.
    MessageDlgX->GetLastMessage();
    ReadR33FileData(d, error, false);
    // Truncated data and surplus points give a warning only; the points that were kept remain
    // valid and error stays false.
    EXPECT_FALSE(error);
    EXPECT_EQ(d.NumPoints, c.Kept);
    const std::string message = MessageDlgX->GetLastMessage();
    // An empty text is a substring of any message, so HasSubstr would prove nothing for the
    // complete file; that row needs the comparison for equality.
    if (*c.Message)
      EXPECT_THAT(message, HasSubstr(c.Message));
    else
      EXPECT_EQ(message, "");
  }
}

// Calls ReadR33FileData without a header read before it. A line of four numbers does not count
// without the "Data:" keyword, and the keyword without a line after it is an error too.
TEST_F(R33Data, FilesWithoutDataBlock) {
  struct TCase {
    const char* Name;
    const char* Text;
  } cases[] = {
      {"no data keyword", "Reaction: 27Al(p,p0)27Al\n1000 0 10 1\n"},
      {"data keyword on the last line", "Reaction: 27Al(p,p0)27Al\nData:\n"},
  };
  for (const TCase& c : cases) {
    Write("nodata.r33", c.Text);
    TCrSecData d(2, false);
    d.FileName = "nodata.r33";
    // Starts as false, so that the true has to come from the data read.
    bool error = false;
    ReadR33FileData(d, error, false);
    EXPECT_TRUE(error) << c.Name;
  }
  TCrSecData d(2, false);
  d.FileName = "absent.r33";
  bool error = false;
  ReadR33FileData(d, error, false);
  EXPECT_TRUE(error);
  EXPECT_THAT(MessageDlgX->GetLastMessage(), EndsWith("The file could not be opened."));
}

// Without the program's message object, as a run or a fit on a plain model
// reads its cross-sections, the reader's warning and failure reach the
// capture of its thread; without a capture they are dropped and the points
// are read all the same.
TEST_F(R33Data, WithoutTheMessageObjectTheCaptureTakesTheMessages) {
  std::string text =
      "Reaction: 27Al(p,p0)27Al\nMasses: 1.007825, 26.981538, 1.007825, 26.981538\n"
      "Theta: 170\nData:\n";
  for (int k = 1; k <= 10; ++k) text += std::to_string(k * 10) + " 0 " + std::to_string(k) + " 0\n";
  Write("cut.r33", text);
  // Reads header and data into a record of its own and returns only the number of points; Error
  // holds the state after both reads.
  const auto read = [](const char* FileName, bool& Error) {
    TCrSecData d(2, false);
    d.FileName = FileName;
    bool usable = false;
    ReadR33FileHeader(d, Error, usable);
    ReadR33FileData(d, Error, false);
    return d.NumPoints;
  };
  {
    // The message object is gone only while this guard lives, so the capture and the reads have to
    // stay inside the block.
    const zorvik::test::TNoMessageObject none;
    TMessageCapture capture;
    bool error = true;
    EXPECT_EQ(read("cut.r33", error), 10);
    EXPECT_FALSE(error);
    TCrSecData absent(2, false);
    absent.FileName = "absent.r33";
    ReadR33FileData(absent, error, false);
    EXPECT_TRUE(error);
    // One warning for the data without "EndData:" and one failure for the absent file, in the
    // order of the reads.
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].Title, "Cross-section data may be incomplete");
    EXPECT_EQ(capture.Messages()[1].Title, "Unable to read file");
    EXPECT_THAT(capture.Messages()[1].Text, EndsWith("The file could not be opened."));
  }
  {
    // Neither object nor capture is there to take the warning, and the ten points must still
    // arrive without an error.
    const zorvik::test::TNoMessageObject none;
    bool error = true;
    EXPECT_EQ(read("cut.r33", error), 10);
    EXPECT_FALSE(error);
  }
  // With the guards gone the object is back, and none of the messages from the two blocks may have
  // reached it.
  EXPECT_EQ(MessageDlgX->GetLastMessage(), "");
}

}  // namespace
