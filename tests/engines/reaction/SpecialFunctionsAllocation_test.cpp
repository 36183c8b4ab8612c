// The coupling coefficients and the Coulomb and Legendre functions run for every channel,
// energy and matching point: no call allocates.
#include <gtest/gtest.h>

#include "engines/reaction/core/CoulombFunctions.h"
#include "engines/reaction/core/Coupling.h"
#include "engines/reaction/core/NumericUtils.h"
#include "tests/common/AllocationCount.h"

namespace {

using namespace reaction;

TEST(SpecialFunctionsAllocation, NoCallAllocates) {
  LogFactorials f;
  FACLOG(f, 550);
  double table[4 * 40], sigma[40], f1[10], f2[10], g1[10], g2[10], p[11 * 4];
  double sum = 0.0;
  long allocations = 0;
  {
    zorvik::test::AllocationCount count;
    COULPH(1.7, 39, sigma);
    COULFG(0, 1.7, 12.0, 0.0, 40, table);
    COULFG(1, 1.7, 12.0, 13.0, 40, table);
    COULFG(0, 10.0, 5.0, 0.0, 40, table);  // inside the turning point
    COULF2(5.0, 6.0, 1.0, 10, 0.05, f1, f2, g1, g2, sigma);
    LEGEND(10, 3, 37.0, p);
    sum += CLEBG(f, 7, 4, 5, 1, 2, 3) + CLEBG(f, 4, 6, 4, 0, 0, 0) + RACAH(f, 2, 4, 6, 4, 2, 4) +
           NINEJ(f, 1, 1, 2, 1, 1, 2, 2, 2, 4) + THRJ0(f, 2, 4, 6) + WIGNRD(f, 4, 2, 0, 0.5);
    allocations = count.Count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_NE(sum + table[0] + sigma[0] + f1[0] + p[0], 0.0);
}

}  // namespace
