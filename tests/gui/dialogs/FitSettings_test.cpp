// The tests of the fit settings without a window.

#include "gui/dialogs/FitSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "simulation/Regions.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// FitSettingsErrors does more than report: it also swaps reversed bounds in the regions it is
// given.
TEST(FitSettings, OnlyTheRegionsInUseAreOrdered) {
  TRegions regions;
  regions.SetNumRegions(2);
  // Three regions are reversed but two are in use, so the third must come back unchanged.
  for (int i = 1; i <= 3; ++i) {
    regions.Region[i].SetMinChannel(900);
    regions.Region[i].SetMaxChannel(300);
  }
  EXPECT_THAT(FitSettingsErrors(regions, {true, false, false, false}, 1, 1, 50), IsEmpty());
  EXPECT_EQ(regions.Region[1].MinChannel(), 300);
  EXPECT_EQ(regions.Region[2].MaxChannel(), 900);
  EXPECT_EQ(regions.Region[3].MinChannel(), 900) << "beyond the number of regions";
}

// The cases sit on the limits: layer 2 of 2 and 1 iteration pass, while layer 0, layer 1 of 0 and
// 0 iterations fail. A failed layer test does not stop the iteration test. The empty braces leave
// all four flags false.
TEST(FitSettings, EveryTestRunsAndReportsInOrder) {
  TRegions regions;
  const struct {
    TFitWhat what;
    int layerNr, numLayers, iterations;
    std::vector<std::string> errors;
  } cases[] = {
      {{false, false, true, false},
       0,
       2,
       0,
       {"The selected layer 0 does not exist.",
        "The maximum number of iterations must be larger than 0."}},
      {{false, false, true, false}, 2, 2, 1, {}},
      {{false, false, false, true}, 9, 2, 1, {}},  // roughness: no layer test
      {{false, true, true, false},
       1,
       0,
       -5,
       {"The selected layer 1 does not exist.",
        "The maximum number of iterations must be larger than 0."}},
      {{}, 1, 2, 1, {"Nothing to fit. Please check what to fit."}},
  };
  // Whole lists are compared, so a missing, extra or misplaced error fails the case.
  for (const auto& c : cases)
    EXPECT_EQ(FitSettingsErrors(regions, c.what, c.layerNr, c.numLayers, c.iterations), c.errors);
}

}  // namespace
