// Cross-section data sets: point blocks, sorting, copying, classification
// and the texts shown for a reaction.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/nuclear/CrossSec.h"

namespace {

// 4He on 28Si, detected 4He: a tabulated backscattering set.
TCrSecData& SetEBS(TCrSecData& S) {
  // The outgoing pair gets the same values as the incoming pair, so the set describes elastic
  // scattering. Points, DataTyp and factors are left alone, so a test can construct the set with
  // the blocks it needs and then call this.
  S.ZA = S.ZB = 2;
  S.MA = S.MB = 4.0026;
  S.ZAA = S.ZBB = 14;
  S.MAA = S.MBB = 27.977;
  S.Typ = TCrSecKind::EBS;
  S.FileName = "Crsec/Si.r33";
  return S;
}

// The two blocks are decided separately: the value block exists for DataTyp 2 and 4, while the
// error block follows the second constructor argument. So {0, true} gives errors without values
// and {4, false} gives values without errors.
TEST(CrSecData, PointBlocksByDataTyp) {
  struct Case {
    int dataTyp;
    bool errors, hasData, hasErrors;
  } const cases[] = {
      {0, false, false, false}, {0, true, false, true},  {2, false, true, false},
      {2, true, true, true},    {4, false, true, false}, {1, false, false, false},
      {3, true, false, true},
  };
  for (const Case& c : cases) {
    const TCrSecData s(c.dataTyp, c.errors);
    EXPECT_EQ(s.DataTyp, c.dataTyp);
    EXPECT_EQ(s.HasData(), c.hasData) << c.dataTyp;
    EXPECT_EQ(s.HasErrorData(), c.hasErrors) << c.dataTyp;
    EXPECT_EQ(s.IsXYData(), c.dataTyp == 2 || c.dataTyp == 4);
    EXPECT_EQ(s.NumPoints, 0);
    // Blocks start as zeros.
    if (s.HasData()) {
      EXPECT_EQ(s.PDataPoint->E[1], 0.0);
      // Points count from 1, so MaxCrSecPoints is itself a valid index. The first energy and the
      // last value together check both ends of the block.
      EXPECT_EQ(s.PDataPoint->Sigma[MaxCrSecPoints], 0.0);
    }
    // PDataPointError may be read only when HasErrorData() holds, so rows without errors have to
    // skip this.
    if (s.HasErrorData()) {
      EXPECT_EQ(s.PDataPointError->Sigma[7], 0.0);
    }
  }
  // In a default set -1 marks a charge or gamma energy as unset. Zero could not serve, because
  // tests below use charge 0 for a neutron and gamma energy 0 for a gamma set. A set without
  // points counts as sorted.
  const TCrSecData s;
  EXPECT_EQ(s.ZAA, -1);
  EXPECT_EQ(s.ZBB, -1);
  EXPECT_EQ(s.EGamma, -1.0);
  EXPECT_EQ(s.EnFactor, 1.0);
  EXPECT_EQ(s.SigFactor, 1.0);
  EXPECT_TRUE(s.IsSorted());
}

TEST(CrSecData, AddAndDeletePoints) {
  TCrSecData s(2, true);
  // The arguments run energy, value, energy error, value error. Point k holds k, 10k, 0.1k and k,
  // so a field shows which point it came from. The loop makes one call more than fits.
  for (int k = 1; k <= MaxCrSecPoints + 1; ++k) s.AddDataPoint(k, 10.0 * k, 0.1 * k, k, true);
  EXPECT_EQ(s.NumPoints, MaxCrSecPoints);  // the 2001st is ignored
  // The last slot still holds point 2000, so the surplus point was dropped and not written over
  // it.
  EXPECT_EQ(s.PDataPoint->E[MaxCrSecPoints], MaxCrSecPoints);

  // Valid indices run from 1 to NumPoints. Index 0 and the index just past the full block are both
  // ignored.
  s.DeleteDataPoint(0);
  s.DeleteDataPoint(MaxCrSecPoints + 1);
  EXPECT_EQ(s.NumPoints, MaxCrSecPoints);

  // Later points move down by one in both blocks: index 2 now holds the former point 3 with 3, 30,
  // 0.3 and 3. If one block stayed put, errors would belong to the wrong points.
  s.DeleteDataPoint(2);
  EXPECT_EQ(s.NumPoints, MaxCrSecPoints - 1);
  EXPECT_EQ(s.PDataPoint->E[2], 3.0);
  EXPECT_EQ(s.PDataPoint->Sigma[2], 30.0);
  // 0.1 * 3 is not exactly 0.3 in binary floating point, hence the tolerant comparison among exact
  // ones.
  EXPECT_DOUBLE_EQ(s.PDataPointError->E[2], 0.3);
  EXPECT_EQ(s.PDataPointError->Sigma[2], 3.0);

  // Deleting the sole point leaves nothing to shift and there is no error block, yet the count
  // must reach 0.
  TCrSecData one(4, false);
  one.AddDataPoint(1000, 1, 0, 0, false);
  one.DeleteDataPoint(1);
  EXPECT_EQ(one.NumPoints, 0);

  // Without a point block nothing can be held.
  TCrSecData internal(0, false);
  // The count has to stay 0, because code that loops up to NumPoints would otherwise read through
  // a block that does not exist.
  internal.AddDataPoint(1000, 1, 0, 0, false);
  EXPECT_EQ(internal.NumPoints, 0);
}

TEST(CrSecData, SortCarriesValuesAndErrors) {
  TCrSecData s(2, true);
  // The points go in as 3, 1, 2 with all four numbers proportional. After sorting, index k must
  // hold 1000k, k, 10k and 0.1k, so an array left behind by the sort shows up as a mismatch.
  s.AddDataPoint(3000, 3, 30, 0.3, true);
  s.AddDataPoint(1000, 1, 10, 0.1, true);
  s.AddDataPoint(2000, 2, 20, 0.2, true);
  EXPECT_FALSE(s.IsSorted());
  s.Sort();
  EXPECT_TRUE(s.IsSorted());
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(s.PDataPoint->E[k], 1000.0 * k);
    EXPECT_EQ(s.PDataPoint->Sigma[k], k);
    EXPECT_EQ(s.PDataPointError->E[k], 10.0 * k);
    EXPECT_DOUBLE_EQ(s.PDataPointError->Sigma[k], 0.1 * k);
  }

  // With no error block the sort has to work on the values alone. The two points at 500 differ in
  // Sigma, 0.5 before 0.6, which makes their order after the sort visible.
  TCrSecData plain(4, false);
  plain.AddDataPoint(2000, 2, 0, 0, false);
  plain.AddDataPoint(500, 0.5, 0, 0, false);
  plain.AddDataPoint(500, 0.6, 0, 0, false);
  plain.Sort();
  EXPECT_EQ(plain.PDataPoint->E[1], 500.0);
  EXPECT_EQ(plain.PDataPoint->Sigma[1], 0.5);  // stable for equal energies
  EXPECT_EQ(plain.PDataPoint->Sigma[2], 0.6);
  EXPECT_EQ(plain.PDataPoint->Sigma[3], 2.0);
  EXPECT_TRUE(plain.IsSorted());  // equal energies count as sorted
}

TEST(CrSecData, SetEqualCopiesPointsNotFactors) {
  TCrSecData source(2, false);
  SetEBS(source);
  source.Reaction = "28Si(a,a)28Si Theta: 170";
  source.EnFactor = 1000.0;
  source.SigFactor = 2.0;
  for (int k = 1; k <= 5; ++k) source.AddDataPoint(100.0 * k, k, 0, 0, false);

  // The receiving set starts with another layout, DataTyp 4 with errors, so SetEqual has to take
  // over the source's DataTyp and give up the error block as well as copy points.
  TCrSecData copy(4, true);
  copy.SetEqual(&source);
  EXPECT_FALSE(copy.HasErrorData());
  ASSERT_TRUE(copy.HasData());
  EXPECT_EQ(copy.NumPoints, 5);
  // The energy arrives as 500, not 500000: the stored number is copied without applying the
  // source's EnFactor of 1000. A caller that needs the factors must carry them over itself.
  EXPECT_EQ(copy.PDataPoint->E[5], 500.0);
  EXPECT_EQ(copy.DataTyp, 2);
  EXPECT_EQ(copy.Reaction, source.Reaction);
  EXPECT_EQ(copy.MAA, source.MAA);
  EXPECT_EQ(copy.EnFactor, 1.0);
  EXPECT_EQ(copy.SigFactor, 1.0);
  source.PDataPoint->E[1] = -1.0;
  EXPECT_EQ(copy.PDataPoint->E[1], 100.0);  // a copy, not a shared block

  // A null source and the set itself both leave the copy unchanged. Self-copy is the delicate one:
  // releasing the set's own blocks before reading the source would lose the five points.
  copy.SetEqual(nullptr);
  copy.SetEqual(&copy);
  EXPECT_EQ(copy.NumPoints, 5);
  EXPECT_EQ(copy.PDataPoint->E[5], 500.0);
}

TEST(CrSecData, SameCrSecDataFile) {
  // Names compare without regard to case and with their directory, so "dir/a.r33" differs from
  // "a.r33". The tag is ignored for a.r33 (0 against 7 still match) but separates two entries of
  // CRSDA.DAT (1 against 2 do not). Two empty names match.
  struct Case {
    const char* name1;
    int tag1;
    const char* name2;
    int tag2;
    bool same;
  } const cases[] = {
      {"a.r33", 0, "A.R33", 7, true},
      {"CRSDA.DAT", 1, "crsda.dat", 2, false},
      {"CRSDA.DAT", 3, "CRSDA.DAT", 3, true},
      {"", 0, "a.r33", 0, false},
      {"", 0, "", 0, true},
      {"a.r33", 0, "b.r33", 0, false},
      {"dir/a.r33", 0, "a.r33", 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SameCrSecDataFile(c.name1, static_cast<std::uint8_t>(c.tag1), c.name2,
                                static_cast<std::uint8_t>(c.tag2)),
              c.same)
        << c.name1 << " " << c.name2;
}

// Masses compare by rounded mass number: 27.977 and 28.4 both give 28, while 28.6 gives 29. Q may
// differ by up to about 1 keV, and the file name is compared without regard to case.
TEST(CrSecData, IdenticalCrSecData) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; one with a capture
    // would not convert to it.
    void (*change)(TCrSecData&);
    bool identical;
  } const cases[] = {
      {"unchanged", [](TCrSecData&) {}, true},
      {"Q within 1 keV", [](TCrSecData& s) { s.Q = 0.9; }, true},
      {"Q beyond 1 keV", [](TCrSecData& s) { s.Q = 1.1; }, false},
      {"same target mass number", [](TCrSecData& s) { s.MAA = 28.4; }, true},
      {"other target isotope", [](TCrSecData& s) { s.MAA = 28.6; }, false},
      {"other residual isotope", [](TCrSecData& s) { s.MBB = 29.0; }, false},
      {"other projectile", [](TCrSecData& s) { s.ZA = 1; }, false},
      {"other kind", [](TCrSecData& s) { s.Typ = TCrSecKind::ERDNonRutherford; }, false},
      {"all isotopes", [](TCrSecData& s) { s.AllIsotopes = true; }, false},
      {"other file", [](TCrSecData& s) { s.FileName = "Crsec/Si2.r33"; }, false},
      {"file name case", [](TCrSecData& s) { s.FileName = "CRSEC/si.R33"; }, true},
      {"gamma, level, angle, window",
       [](TCrSecData& s) {
         // These fields are changed together and the sets still count as identical. Code that
         // needs the same angle or window must compare those itself.
         s.EGamma = 1779;
         s.n = 2;
         s.DataAngle = 3;
         s.EMin = 5;
         s.EMax = 6;
       },
       true},
  };
  TCrSecData a;
  SetEBS(a);
  for (const Case& c : cases) {
    // A fresh set per row keeps one row's change from leaking into the next; a stays the unchanged
    // reference.
    TCrSecData b;
    SetEBS(b);
    c.change(b);
    EXPECT_EQ(IdenticalCrSecData(a, b), c.identical) << c.what;
  }
}

TEST(CrSecData, GetReactionTyp) {
  // For 4He on 4He scattering and recoil look the same, and EBS wins. Charge 0 does not settle a
  // photon: with mass 0 the set is PIGE, with mass 1.0087 it is a neutron and NRA. Unchanged
  // nuclei are not enough for EBS either, since the inelastic row with Q = -4439 is NRA.
  struct Case {
    const char* what;
    int za;
    double ma;
    int zaa;
    double maa;
    int zb;
    double mb;
    int zbb;
    double mbb;
    double q, eGamma;
    TCrSecKind typ;
  } const cases[] = {
      {"4He on 4He", 2, 4.0026, 2, 4.0026, 2, 4.0026, 2, 4.0026, 0, -1, TCrSecKind::EBS},
      {"4He on 28Si", 2, 4.0026, 14, 27.977, 2, 4.0026, 14, 27.977, 0, -1, TCrSecKind::EBS},
      {"recoil", 2, 4.0026, 1, 1.0078, 1, 1.0078, 2, 4.0026, 0, -1, TCrSecKind::ERDNonRutherford},
      {"gamma energy 0", 1, 1.0078, 9, 18.998, 0, 0, 9, 18.998, 0, 0, TCrSecKind::PIGE},
      {"photon leaves", 1, 1.0078, 13, 26.98, 0, 0, 14, 27.98, 11585, -1, TCrSecKind::PIGE},
      {"neutron leaves", 1, 2.014, 1, 2.014, 0, 1.0087, 2, 3.016, 3269, -1, TCrSecKind::NRA},
      {"12C(d,p)13C", 1, 2.014, 6, 12.0, 1, 1.0078, 6, 13.003, 2722, -1, TCrSecKind::NRA},
      {"inelastic", 1, 1.0078, 6, 12.0, 1, 1.0078, 6, 12.0, -4439, -1, TCrSecKind::NRA},
  };
  for (const Case& c : cases) {
    TCrSecData s;
    s.ZA = c.za;
    s.MA = c.ma;
    s.ZAA = c.zaa;
    s.MAA = c.maa;
    s.ZB = c.zb;
    s.MB = c.mb;
    s.ZBB = c.zbb;
    s.MBB = c.mbb;
    s.Q = c.q;
    s.EGamma = c.eGamma;
    EXPECT_EQ(GetReactionTyp(s), c.typ) << c.what;
  }
}

TEST(CrSecData, ConsistentData) {
  struct Case {
    const char* what;
    TCrSecKind typ;
    // The four charges come first and then the four masses, unlike the GetReactionTyp table, which
    // lists charge and mass in pairs. A row copied between the two tables would need reordering.
    int za, zaa, zb, zbb;
    double ma, maa, mb, mbb, eGamma;
    bool consistent;
  } const cases[] = {
      {"RBS", TCrSecKind::RBS, 2, 14, 2, 14, 4, 28, 4, 28, -1, true},
      {"no target charge", TCrSecKind::RBS, 2, 0, 2, 14, 4, 28, 4, 28, -1, false},
      {"neutron projectile", TCrSecKind::NRA, 0, 14, 1, 13, 1, 28, 1, 28, -1, true},
      {"unset projectile", TCrSecKind::NRA, -1, 14, 1, 13, 1, 28, 1, 28, -1, false},
      {"detected neutron", TCrSecKind::NRA, 1, 3, 0, 4, 2, 7, 1, 8, -1, false},
      {"PIXE, outgoing unset", TCrSecKind::PIXE, 1, 14, -1, -1, 1, 28, 0, 0, -1, true},
      {"PIGE", TCrSecKind::PIGE, 1, 9, 0, 9, 1, 19, 0, 19, 110, true},
      {"PIGE without gamma energy", TCrSecKind::PIGE, 1, 9, 0, 9, 1, 19, 0, 19, -1, false},
      {"unknown kind", TCrSecKind::Unknown, 1, 9, -1, -1, 1, 19, 0, 0, -1, true},
  };
  // The rows differ in what a kind demands. A projectile charge of 0 passes but -1 does not. The
  // detected-neutron row balances (1 + 3 = 0 + 4, 2 + 7 = 1 + 8) and still fails for NRA, while
  // PIGE accepts ZB = 0 provided a gamma energy is set. PIXE passes with its outgoing pair unset.
  for (const Case& c : cases) {
    TCrSecData s;
    s.Typ = c.typ;
    s.ZA = c.za;
    s.ZAA = c.zaa;
    s.ZB = c.zb;
    s.ZBB = c.zbb;
    s.MA = c.ma;
    s.MAA = c.maa;
    s.MB = c.mb;
    s.MBB = c.mbb;
    s.EGamma = c.eGamma;
    EXPECT_EQ(s.ConsistentData(), c.consistent) << c.what;
  }
}

TEST(CrSecData, ReactionAndDisplayStrings) {
  struct Case {
    const char* reaction;
    const char* reactionString;
    const char* display;
  } const cases[] = {
      {"x   Theta: 170", "x", "x"},
      {"y Total cross section", "y", "y"},
      {"  z  ", "z", "z"},
      {"a Total b Theta c", "a", "a"},
      {"12C(p,p0)12C Theta: 165.0", "12C(p,p0)12C", "\u00b9\u00b2C(p,p\u2080)\u00b9\u00b2C"},
      {"28Si(d,p1)29Si", "28Si(d,p1)29Si", "\u00b2\u2078Si(d,p\u2081)\u00b2\u2079Si"},
      {"12C(4He,4He)12C", "12C(4He,4He)12C", "\u00b9\u00b2C(\u2074He,\u2074He)\u00b9\u00b2C"},
      {"", "", ""},
      {" Theta: 10", "", ""},
  };
  // ReactionString cuts at the first "Total" or "Theta" and trims blanks, so "a Total b Theta c"
  // leaves "a". DisplayString then raises digits in front of a symbol and lowers those behind it:
  // in "28Si(d,p1)29Si" 28 and 29 become superscripts and the 1 a subscript.
  for (const Case& c : cases) {
    TCrSecData s;
    s.Reaction = c.reaction;
    EXPECT_EQ(s.ReactionString(), c.reactionString) << c.reaction;
    EXPECT_EQ(s.DisplayString(), c.display) << c.reaction;
  }
}

TEST(CrSecData, Morvantis) {
  struct Case {
    const char* source;
    double version;
  } const cases[] = {
      {"File: a.r33 Source: Morvantis 1.2 (evaluated)", 1.2},
      {"Source: Morvantis 3.0", 3.0},
      {"File: a.r33 Source: measured", 0.0},
      {"Source: Morvantis x.y", 0.0},
      {"Source: Morvantis 1", 0.0},  // fewer than three characters
      {"Source: Morvantis", 0.0},
      {"Morvantis 1.2", 0.0},
  };
  // The version counts only behind "Source: Morvantis" and needs three characters that parse: "1.2
  // (evaluated)" gives 1.2, "1" and "x.y" give 0. Zero therefore means that no version was found.
  for (const Case& c : cases) {
    TCrSecData s;
    s.Source = c.source;
    EXPECT_DOUBLE_EQ(s.MorvantisVersionNr(), c.version) << c.source;
  }

  TCrSecData s;
  SetEBS(s);
  s.Source = "File: x.r33 Source: Morvantis 1.2";
  // Angles are in radians. The tolerance lies between 0.0017 and 0.0018, which fits 0.1 degree
  // (0.001745).
  s.DataAngle = 170.0 * M_PI / 180.0;
  EXPECT_TRUE(s.IsMorvantis());
  EXPECT_TRUE(s.IsMorvantis(s.DataAngle + 0.0017));
  EXPECT_FALSE(s.IsMorvantis(s.DataAngle + 0.0018));
  // The whole masses 28.0 and 4.0 match the stored 27.977 and 4.0026, but 29.0 does not. The ninth
  // argument passes at 0.5 and fails at 1.5.
  EXPECT_TRUE(s.IsMorvantis(14, 2, 2, 14, 28.0, 4.0, 4.0, 28.0, 0.5, false, s.DataAngle));
  EXPECT_FALSE(s.IsMorvantis(14, 2, 2, 14, 29.0, 4.0, 4.0, 29.0, 0.0, false, s.DataAngle));
  EXPECT_FALSE(s.IsMorvantis(14, 2, 2, 14, 28.0, 4.0, 4.0, 28.0, 1.5, false, s.DataAngle));
  s.AllIsotopes = true;  // target and residual masses no longer matter
  EXPECT_TRUE(s.IsMorvantis(14, 2, 2, 14, 29.0, 4.0, 4.0, 29.0, 0.0, true, s.DataAngle));
  // A nonzero AngleSystem rejects the set even at its own angle. It goes back to 0 before the next
  // check, so that the lower-case name is the sole reason for that refusal.
  s.AngleSystem = 1;
  EXPECT_FALSE(s.IsMorvantis(s.DataAngle));
  s.AngleSystem = 0;
  s.Source = "File: x.r33 Source: morvantis 1.2";
  EXPECT_FALSE(s.IsMorvantis());
}

TEST(CrSecData, RutherfordSets) {
  // The set is filled with unrelated values first, to show which fields the Rutherford setters
  // overwrite and which survive.
  TCrSecData s(2, false);
  s.AddDataPoint(1000, 1, 0, 0, false);
  s.EGamma = 5;
  s.DataAngle = 2.9;
  s.CrSecDataTyp = 2;
  s.FileName = "x.r33";
  s.Reaction = "x";
  s.SetRBSRutherford(2, 4.0026, 14, 27.977, TCrSecKind::RBS2);
  EXPECT_EQ(s.ZA, 2);
  EXPECT_EQ(s.ZB, 2);
  EXPECT_EQ(s.ZAA, 14);
  EXPECT_EQ(s.ZBB, 14);
  EXPECT_EQ(s.MB, 4.0026);
  EXPECT_EQ(s.MBB, 27.977);
  EXPECT_EQ(s.Typ, TCrSecKind::RBS2);
  // DataTyp drops to 0 although the old point is still counted below, so NumPoints alone does not
  // tell whether a set is tabulated.
  EXPECT_EQ(s.DataTyp, 0);
  EXPECT_EQ(s.EMin, 0.001);
  EXPECT_EQ(s.EMax, 1e6);
  EXPECT_EQ(s.Source, "File: Internal");
  EXPECT_EQ(s.FileName, "");
  EXPECT_EQ(s.Reaction, "");
  // Left as they were.
  EXPECT_EQ(s.EGamma, 5.0);
  EXPECT_EQ(s.DataAngle, 2.9);
  EXPECT_EQ(s.CrSecDataTyp, 2);
  EXPECT_EQ(s.NumPoints, 1);

  s.SetERDRutherford(2, 4.0026, 1, 1.0078);
  EXPECT_EQ(s.Typ, TCrSecKind::ERD);
  EXPECT_EQ(s.ZA, 2);
  EXPECT_EQ(s.ZAA, 1);
  EXPECT_EQ(s.ZB, 1);  // the struck nucleus is detected
  EXPECT_EQ(s.ZBB, 2);
  EXPECT_EQ(s.MB, 1.0078);
  EXPECT_EQ(s.MBB, 4.0026);
  EXPECT_TRUE(s.IsRecoil(0.001));
  EXPECT_TRUE(s.IsRecoil(1e6));
  // Both window ends are inclusive and 1000001 lies just outside. The energy 1000 in the next
  // check is inside the window, so there the kind alone decides.
  EXPECT_FALSE(s.IsRecoil(1.000001e6));
  EXPECT_FALSE(s.IsScattering(1000));
  EXPECT_TRUE(s.IsDataForLight());  // the detected proton is the lighter
  EXPECT_EQ(s.MLight(), 1.0078);
  EXPECT_EQ(s.MHeavy(), 4.0026);
}

TEST(CrSecData, KindsAndModes) {
  struct Case {
    TCrSecKind typ;
    bool rutherford, nonRutherford, photonic, scattering, recoil, particles, gamma;
  } const cases[] = {
      {TCrSecKind::RBS, true, false, false, true, false, true, false},
      {TCrSecKind::ERD, true, false, false, false, true, true, false},
      {TCrSecKind::EBS, false, true, false, true, false, true, false},
      {TCrSecKind::ERDNonRutherford, false, true, false, false, true, true, false},
      {TCrSecKind::NRA, false, true, false, false, false, true, false},
      {TCrSecKind::RBS2, true, false, false, false, false, true, false},
      {TCrSecKind::PIXE, false, false, true, false, false, false, false},
      {TCrSecKind::PIGE, false, false, true, false, false, false, true},
  };
  // RBS2 is a Rutherford kind yet neither scattering nor recoil, so testing those two does not
  // cover the Rutherford kinds. PIXE is refused by both named modes, while mode 2 takes all eight
  // kinds.
  for (const Case& c : cases) {
    TCrSecData s;
    s.Typ = c.typ;
    EXPECT_EQ(s.IsRutherford(), c.rutherford) << ModeNumber(c.typ);
    EXPECT_EQ(s.IsNonRutherford(), c.nonRutherford) << ModeNumber(c.typ);
    EXPECT_EQ(s.IsPhotonic(), c.photonic) << ModeNumber(c.typ);
    EXPECT_EQ(s.IsScattering(), c.scattering) << ModeNumber(c.typ);
    EXPECT_EQ(s.IsRecoil(), c.recoil) << ModeNumber(c.typ);
    EXPECT_EQ(s.UsableData(TSimulationMode::Particles), c.particles) << ModeNumber(c.typ);
    EXPECT_EQ(s.UsableData(TSimulationMode::GammaLines), c.gamma) << ModeNumber(c.typ);
    EXPECT_TRUE(s.UsableData(static_cast<TSimulationMode>(2)));
  }
}

TEST(CrSecData, GenericFileName) {
  TCrSecData s;
  // The first element spells out std::pair because a list of bare braces gives no type to deduce.
  // Both slash and backslash end a directory, whatever the platform, and a name without either
  // comes back whole.
  for (const auto& [name, generic] : {std::pair{"/data/Crsec/Si.r33", "Si.r33"},
                                      {"C:\\Zorvik\\Crsec\\O.r33", "O.r33"},
                                      {"B.r33", "B.r33"},
                                      {"", ""}}) {
    s.FileName = name;
    EXPECT_EQ(s.GenericFileName(), generic);
  }
}

}  // namespace
