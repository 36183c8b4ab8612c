#pragma once

// Small text helpers of the R-matrix engines and tools: command-line arguments, fatal
// stops with formatted values, and reading a record that may end a list.

#include <string>
#include <vector>

#include "engines/reaction/runtime/RunTime.h"

namespace rmatrix {

// Argument i of the command line (program name first), empty when missing.
std::string ArgumentAt(const std::vector<std::string>& args, std::size_t i);
// The text without trailing blanks.
std::string TrimRight(std::string s);
// Ends the run with one message line: `prefix` followed by the formatted values.
[[noreturn]] void StopWith(const std::string& prefix, const char* format, double a = 0.0,
                           double b = 0.0, double c = 0.0);
// Reads the next record of `unit` by `format`; false at the end of the file or when the
// record cannot be read by the format (a list that ends at its first bad record).
bool TryRecord(engine::RunTime& rt, int unit, const char* format, const engine::InList& list);

}  // namespace rmatrix
