// The engine programs as a user starts them: the usage line, the example decks of
// examples/engines run against physics invariants.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engines/reaction/EngineTestSupport.h"

namespace {

using reaction::test::RunEngineProgram;
using reaction::test::WorkingFolder;

const std::vector<std::string>& Programs() {
  static const std::vector<std::string> programs = {
      "azure-converter",         "dwba-engine",           "dwba-engine-2",
      "dwba-engine-3",           "hydrogen-table-tool",   "optical-engine",
      "rmatrix-alpha-engine",    "rmatrix-alpha-engine-2", "rmatrix-alpha-engine-3",
      "rmatrix-alpha-engine-4",  "rmatrix-proton-engine", "rmatrix-proton-engine-2",
      "rmatrix-proton-engine-3", "rmatrix-proton-engine-4"};
  return programs;
}

// Without arguments, or with -h or --help, every program prints its usage line and exits
// with status 2 before it opens a file.
TEST(EnginePrograms, UsageLineWithoutArgumentsAndOnHelp) {
  const std::vector<std::vector<std::string>> asks = {{}, {"-h"}, {"--help"}, {"--help", "x", "y"}};
  for (const std::string& program : Programs())
    for (const auto& args : asks) {
      WorkingFolder dir;
      EXPECT_EQ(RunEngineProgram(dir.Path(), program, args), 2) << program << " " << args.size();
      const std::string console = dir.Read("console.txt");
      EXPECT_THAT(console, ::testing::StartsWith("usage: " + program + " <"))
          << program << ": " << console;
      EXPECT_EQ(console.find("Stop"), std::string::npos) << program << ": " << console;
      EXPECT_FALSE(dir.Exists("fort.1")) << program;
    }
}

}  // namespace
