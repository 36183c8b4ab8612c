// The floating-point check of commands, and the guarded numerics that must
// pass it on their edge cases.

#include "core/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "core/Distribution.h"
#include "core/FastExp.h"
#include "core/Gamma.h"
#include "core/SimMath.h"

namespace {

// Volatile forces these values to be read at run time, so the expressions below are really
// computed and set the floating-point flags instead of being folded into constants.
volatile double zero = 0.0;
volatile double huge = 1e308;
volatile double tiny = 1e-308;

}  // namespace

// Each case runs under its own check, built before the computation so that it covers the errors
// raised there. Underflow and inexact results are ordinary rounding and must pass.
TEST(FloatingPointCheck, DetectsErrorsButNotUnderflow) {
  struct Case {
    const char* name;
    std::function<double()> compute;
    bool failed;
  };
  // 1e308 * 10 exceeds the largest double, about 1.8e308, and overflows. 1e-308 * 1e-100 lies
  // below the smallest subnormal, about 4.9e-324, and becomes 0, which is still an accepted
  // result.
  const Case cases[] = {
      {"division by zero", [] { return 1 / zero; }, true},
      {"overflow", [] { return huge * 10; }, true},
      {"invalid", [] { return std::sqrt(-1 - zero); }, true},
      {"underflow", [] { return tiny * 1e-100; }, false},
      {"inexact", [] { return 1 / (3 + zero); }, false},
  };
  for (const Case& c : cases) {
    TFloatingPointCheck check;
    const double result = c.compute();
    EXPECT_EQ(check.Failed(), c.failed) << c.name;
    // The two forms must agree: the failing cases yield infinity or NaN, the others a finite
    // number.
    EXPECT_EQ(check.Failed(result), c.failed) << c.name;
  }
}

// Taking infinity or a quiet NaN from numeric_limits sets no flag, so the failures here come from
// the values alone. One NaN among finite elements fails the whole vector.
TEST(FloatingPointCheck, NonFiniteResultsFail) {
  TFloatingPointCheck check;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(check.Failed(1.5));
  EXPECT_TRUE(check.Failed(inf));
  EXPECT_TRUE(check.Failed(nan));
  const std::vector<double> good = {1, -2, 0};
  const std::vector<double> bad = {1, nan, 0};
  EXPECT_FALSE(check.Failed(good));
  EXPECT_TRUE(check.Failed(bad));
  EXPECT_TRUE(AllFinite(good));
  EXPECT_FALSE(AllFinite(bad));
}

TEST(FloatingPointCheck, NestedChecksKeepEarlierErrors) {
  // The flags belong to the thread and outlive a test. Without this, the expectations outside the
  // checks would depend on what ran before.
  ClearFloatingPointErrors();
  {
    TFloatingPointCheck outer;
    // Storing into a volatile keeps the division from being dropped as unused.
    volatile double r = 1 / zero;
    (void)r;
    {
      TFloatingPointCheck inner;  // starts clean
      EXPECT_FALSE(inner.Failed());
    }
    EXPECT_TRUE(outer.Failed());  // the inner check did not hide the outer error
  }
  // The error stays raised after the outer check has ended, so code further out can still see it.
  EXPECT_TRUE(FloatingPointErrorRaised());
  {
    TFloatingPointCheck outer;
    {
      TFloatingPointCheck inner;
      volatile double r = huge * 10;
      (void)r;
      EXPECT_TRUE(inner.Failed());
    }
    EXPECT_TRUE(outer.Failed());  // an inner error reaches the outer command
  }
  ClearFloatingPointErrors();
  EXPECT_FALSE(FloatingPointErrorRaised());
}

TEST(FloatingPointCheck, GuardedNumericsRaiseNoErrorOnTheirEdgeCases) {
  struct Case {
    const char* name;
    std::function<double()> compute;
  };
  // These inputs sit where a plain formula would leave its domain or divide by zero, as with the
  // square root of -1 or a width of 0.
  const Case cases[] = {
      {"sqrtX of a negative", [] { return sqrtX(-1); }},
      {"arccosX beyond 1", [] { return arccosX(1.0000001); }},
      {"Gauss of width 0", [] { return Gauss(1, 1, 0); }},
      {"GaussCos1 of width 0", [] { return GaussCos1(0, 0, 0); }},
      {"GaussCos1 near 90 degrees", [] { return GaussCos1(std::numbers::pi / 2, 1.5, 0.1); }},
      {"aGauss with slow 0", [] { return aGauss(0, 1, 0, 1); }},
      {"aGauss with no width", [] { return aGauss(1, 1, 0, 0); }},
      {"aGauss far in the tail", [] { return aGauss(1e6, 0, 1, 1); }},
      {"GaussCos1Mean at 89 degrees", [] { return GaussCos1Mean(1.55, 0.2); }},
      {"Interpolate with equal abscissae", [] { return Interpolate(1, 2, 1, 4, 7); }},
      {"IntegrateXY on a step",
       [] {
         return IntegrateXY(0, 3, std::vector<double>{0, 1, 1, 2}, std::vector<double>{0, 1, 3, 4});
       }},
      {"Median of an empty range",
       [] {
         return Median(std::vector<double>{1, 2}, 1, 0);
       }},
      {"zero-width source bin on an edge",
       [] {
         std::vector<std::int32_t> bins(3);
         RedistributeArray(std::vector<double>{0, 1, 1, 2}, std::vector<std::int32_t>{1, 2, 3, 4},
                           bins, 1);
         return static_cast<double>(bins[1]);
       }},
      {"RedistributeArrayLength with width 0",
       [] {
         return static_cast<double>(RedistributeArrayLength(std::vector<double>{1, 2}, 0));
       }},
      {"gammq with invalid arguments", [] { return gammq(-1, 2).value_or(0); }},
      {"gamma density at 0", [] { return GammaDistribution(0, 1, 1); }},
      {"Lorentz density of width 0", [] { return LorentzDistribution(0, 0, 0); }},
      {"Lorentz integral of negative width", [] { return LorentzDistributionInt(0, -1, -1, 1); }},
  };
  for (const Case& c : cases) {
    TFloatingPointCheck check;
    const double result = c.compute();
    // Passing the result demands two things: no error flag was raised on the way, and the returned
    // value is finite.
    EXPECT_FALSE(check.Failed(result)) << c.name;
  }
}
