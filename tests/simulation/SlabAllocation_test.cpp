// The slab loop allocates nothing: between the first and the last hand-over
// to the message loop of a run with dual scattering (the second generation
// of every cell run inside the slabs) no operator new is called. The
// allocations of this test program are counted while the test asks for it.
// The run goes without the status object, whose progress texts are strings
// made for the status bar.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/Calc.h"
#include "core/Status.h"
#include "platform/StatusSink.h"
#include "simulation/ProgramEngine.h"
#include "simulation/Setup.h"
#include "simulation/Simulate.h"
#include "tests/common/AllocationCount.h"
#include "tests/simulation/SlabRunTestSupport.h"

namespace {

class SlabAllocation : public zorvik::test::SlabRunTest {};

TEST_F(SlabAllocation, NoAllocationBetweenTheFirstAndTheLastSlabWithDualScattering) {
  AddLayer(*Target, 5000, {{79, 1}});
  ChooseRutherford();
  Calc->SetAutoStepWidth(IonMove_In, false);
  Calc->SetStepWidth(IonMove_In, 5);
  Calc->DualScattering = true;
  ::Setup->DS_PsiIntervals = 2;
  ::Setup->DS_PhiIntervals = 4;
  Run();  // the engine's buffers take their size
  Simulate->DoneSpectrum();

  // Allocations since the first hand-over, at every later one.
  std::vector<long> seen;
  seen.reserve(1000);
  zorvik::platform::RecordingEventPump pump;
  std::optional<zorvik::test::AllocationCount> count;
  pump.OnProcessMessages = [&] {
    if (!count)
      count.emplace();
    else
      seen.push_back(count->Count());
  };
  zorvik::platform::InstallEventPump(&pump);
  TStatus* status = Status;
  Status = nullptr;
  Run();
  count.reset();
  Status = status;
  zorvik::platform::InstallEventPump(nullptr);
  ASSERT_GE(seen.size(), 2u) << "a run of more than 100 slabs";
  EXPECT_EQ(seen.back(), 0) << "allocations in " << 50 * seen.size() << " slabs";
}

}  // namespace
