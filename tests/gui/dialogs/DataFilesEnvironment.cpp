// The data files' access layer for the whole test program (the program's
// start-up creates it), unless another part of the program set it up.
#include <gtest/gtest.h>

#include "formats/idf/IDFAccess.h"

namespace {

class TDataFilesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    FOwned = ListOfNS == nullptr;
    if (FOwned) IDFAccessInitialization();
  }
  void TearDown() override {
    if (FOwned) IDFAccessFinalization();
  }

 private:
  bool FOwned = false;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TDataFilesEnvironment);

}  // namespace
