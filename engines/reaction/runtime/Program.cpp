/*
 * Runs an engine's main function against a RunTime and turns the way it ends into an exit status.
 * A normal return or an EngineEnd commits the output files; an EngineStop or another standard
 * exception goes through Stopped, which discards output not yet committed. UsageStatus handles the
 * command line separately.
 */
#include "engines/reaction/runtime/Program.h"

#include <exception>
#include <iostream>

namespace engine {

namespace {
constexpr const char* kStopLine = "Stop - Program terminated.";

int Stopped(RunTime& rt, const EngineStop& stop) {
  rt.Discard();
  std::ostream& out = rt.Console();
  for (const auto& line : stop.Lines()) out << line << '\n';
  if (stop.Code() == 0) {
    if (stop.StopLine()) out << kStopLine << '\n';
    out.flush();
    return 1;
  }
  out << "Return code " << stop.Code() << '\n';
  out.flush();
  return stop.Code();
}
}  // namespace

int RunProgram(RunTime& rt, const std::function<void()>& main) {
  try {
    main();
    rt.Commit();
  } catch (const EngineEnd&) {
    // Sibling catch clauses do not cover a throw from inside a handler, so this commit needs its
    // own try.
    try {
      rt.Commit();
    } catch (const EngineStop& stop) {
      return Stopped(rt, stop);
    }
  } catch (const EngineStop& stop) {
    return Stopped(rt, stop);
  } catch (const std::exception& e) {
    return Stopped(rt, EngineStop({e.what()}));
  }
  rt.Console() << kStopLine << '\n';
  rt.Console().flush();
  return 0;
}

int UsageStatus(const std::vector<std::string>& args, const std::string& usage) {
  const bool help = args.size() > 1 && (args[1] == "-h" || args[1] == "--help");
  if (!help && args.size() > 1) return -1;
  std::ostream& out = help ? std::cout : std::cerr;
  out << "usage: " << usage << '\n';
  out.flush();
  return 2;
}

}  // namespace engine
