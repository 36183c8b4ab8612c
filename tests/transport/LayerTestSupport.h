#pragma once
// Test environment of the layer tests: the message object recording its
// boxes, the fixture element table (Z 0..40) as the global table, and
// elements whose stopping comes from small tables of the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/IonState.h"
#include "core/MessageDlgX.h"
#include "physics/nuclear/Element.h"
#include "physics/nuclear/MS.h"
#include "physics/nuclear/Stopping.h"
#include "physics/transport/Layer.h"
#include "tests/common/TestEnvironment.h"

namespace zorvik::test {

inline const std::string kLayerFixtures = std::string(ZORVIK_FIXTURES_DIR) + "/layer/";

// Stopping table of one pair, linear between the points.
inline std::unique_ptr<TStopData> StopTable(int Z1, double M1, int Z2,
                                            const std::vector<std::pair<double, double>>& Points) {
  auto d = std::make_unique<TStopData>(Z1, M1, Z2);
  d->NumXY = static_cast<int>(Points.size());
  d->StoppingXY_E.assign(TStopData::MaxXY, 0);
  d->StoppingXY_S.assign(TStopData::MaxXY, 0);
  for (std::size_t i = 0; i < Points.size(); ++i) {
    d->StoppingXY_E[i] = Points[i].first;
    d->StoppingXY_S[i] = Points[i].second;
  }
  d->Create_dSdE();
  return d;
}

// Same asymmetric Gaussian, bit for bit.
inline bool SameShape(const TaGauss& A, const TaGauss& B) {
  return A.E0 == B.E0 && A.slow == B.slow && A.sup == B.sup;
}

// Same particle state, bit for bit: identity, depth, all three spreads and
// the error sums.
inline bool SameState(const TIonState& A, const TIonState& B) {
  return A.Z == B.Z && A.M == B.M && A.x == B.x && A.EInitial == B.EInitial &&
         A.ELossErr2 == B.ELossErr2 && SameShape(A.ElStraggling, B.ElStraggling) &&
         A.ElStraggling.StraggErr2 == B.ElStraggling.StraggErr2 &&
         SameShape(A.PorosityStraggling, B.PorosityStraggling) &&
         A.PorosityStraggling.StraggErr2 == B.PorosityStraggling.StraggErr2 &&
         SameShape(A.MSStraggling.EPara, B.MSStraggling.EPara) &&
         SameShape(A.MSStraggling.EPerp, B.MSStraggling.EPerp) &&
         A.MSStraggling.AngleMS == B.MSStraggling.AngleMS &&
         A.MSStraggling.Mu_Sum1 == B.MSStraggling.Mu_Sum1;
}

// The multiple-scattering tables written by the program's own writer into a
// folder of the test and installed as the global tables while the object
// lives.
class TTestMSTables {
 public:
  TTestMSTables() {
    const std::string table = FFolder.Dir() + "MS_Tau_DPhi.dat";
    EXPECT_TRUE(TMSData::WriteDataFile(table));
    EXPECT_TRUE(FTables.ReadDataFile(table));
    MSData = &FTables;
  }
  ~TTestMSTables() { MSData = nullptr; }
  TTestMSTables(const TTestMSTables&) = delete;
  TTestMSTables& operator=(const TTestMSTables&) = delete;

 private:
  TTestFolder FFolder{"ms"};
  TMSData FTables;
};

class FixtureElementTable : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageDlgXInitialization();
    MessageDlgX->ShowMessage = false;
    ListOfElements = &Table;
    ASSERT_TRUE(Table.ReadData(kLayerFixtures + "ATOMDATA.DAT"));
  }
  void TearDown() override {
    ListOfElements = nullptr;
    MessageDlgXFinalization();
  }

  // Appends the natural element Z with concentration c; with data, the
  // element's stopping refers to it.
  static TElement& Add(TLayer& L, int Z, double c, const TStopData* Data = nullptr) {
    TElement e(Z, true);
    e.c = c;
    EXPECT_TRUE(L.AddElement(&e));
    TElement& added = *L.Element[L.NumElements];
    if (Data) {
      added.NumStops = 1;
      added.StopData[1] = const_cast<TStopData*>(Data);
    }
    return added;
  }

  TListOfElements Table;
};

}  // namespace zorvik::test
