#pragma once
// Entry of the benchmark programs that run the simulation: the program's
// globals are started from the data installed beside the program, messages
// are recorded instead of shown, and a message left at the end (a run that
// failed) makes the program fail.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/MessageDlgX.h"
#include "platform/ProgramIdentity.h"
#include "simulation/Startup.h"

inline int RunSimulationBenchmarks(int argc, char** argv, const char* Name) {
  zorvik::platform::SetProgramArguments(argc, argv);
  SimulationStartup();
  MessageDlgX->ShowMessage = false;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string last = MessageDlgX->GetLastMessage();
  SimulationShutdown();
  if (!last.empty()) {
    std::fprintf(stderr, "%s: %s\n", Name, last.c_str());
    return 1;
  }
  return 0;
}
