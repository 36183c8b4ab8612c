#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Ends an engine run from any routine: the program's entry catches it, writes the
// message lines to the console, then "Stop - Program terminated." (code 0, a fatal
// stop) or "Return code <code>". A stop text that stands in place of the stop line is
// written alone (still a fatal stop).
class EngineStop : public std::runtime_error {
 public:
  explicit EngineStop(std::vector<std::string> lines, int code = 0, bool stopLine = true)
      : std::runtime_error(lines.empty() ? "engine stop" : lines.front()),
        lines_(std::move(lines)),
        code_(code),
        stopLine_(stopLine) {}

  const std::vector<std::string>& Lines() const { return lines_; }
  int Code() const { return code_; }
  bool StopLine() const { return stopLine_; }

 private:
  std::vector<std::string> lines_;
  int code_;
  bool stopLine_;
};

// Ends an engine run normally from any routine (a plain stop): the program's entry
// commits the written files and writes "Stop - Program terminated." (exit status 0).
class EngineEnd {};

}  // namespace engine
