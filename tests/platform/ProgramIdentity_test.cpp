/*
 * Feeds argument lists through SetProgramArguments and checks which of them FindCmdLineSwitch
 * accepts. The list is shared state that outlives a call, so each case replaces it and the test
 * ends by emptying it.
 */
#include "platform/ProgramIdentity.h"

#include <gtest/gtest.h>

using namespace zorvik::platform;

namespace {

TEST(CmdLineSwitchTest, ASwitchIsSlashOrHyphenWithTheWordInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool found;
  } cases[] = {
      {{"zorvik", "/register"}, true},    {{"zorvik", "-REGISTER"}, true},
      {{"zorvik", "/Register"}, true},    {{"zorvik", "file.xzvk", "-ReGiStEr"}, true},
      {{"zorvik", "register"}, false},  // the bare word
      {{"zorvik", "--register"}, false},  {{"zorvik", "/registerx"}, false},
      {{"zorvik", "/unregister"}, false}, {{"/register"}, false},  // argument 0 is the program
      {{"zorvik", "\\register"}, false},
  };
  for (const auto& c : cases) {
    SetProgramArguments(c.args);
    EXPECT_EQ(FindCmdLineSwitch("REGISTER"), c.found) << c.args.back();
  }
  SetProgramArguments({"zorvik", "/register"});
  // With false the case of letters counts: "/register" fails for "REGISTER" and matches
  // "register".
  EXPECT_FALSE(FindCmdLineSwitch("REGISTER", false));
  EXPECT_TRUE(FindCmdLineSwitch("register", false));
  SetProgramArguments({});
}

}  // namespace
