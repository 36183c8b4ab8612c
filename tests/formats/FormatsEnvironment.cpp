// The access layer's globals for the whole test program.
#include <gtest/gtest.h>

#include "formats/idf/IDFAccess.h"

// glibc keeps the search path of every locale opened through LOCPATH (the
// locale tests build one of their own); that allocation is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

class TFormatsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { IDFAccessInitialization(); }
  void TearDown() override { IDFAccessFinalization(); }
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TFormatsEnvironment);

}  // namespace
