/*
 * Helpers shared by the engines' input and error paths. Absent arguments become empty strings,
 * fatal values are formatted and thrown as an EngineStop, and a list record is fetched whole as
 * text before it is parsed, so a malformed record ends the list rather than the run.
 */
#include "engines/rmatrix/EngineText.h"

#include <cstdio>
#include <optional>

namespace rmatrix {

std::string ArgumentAt(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? args[i] : std::string();
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void StopWith(const std::string& prefix, const char* format, double a, double b, double c) {
  char text[240];
  std::snprintf(text, sizeof text, format, a, b, c);
  throw engine::EngineStop({prefix + text});
}

bool TryRecord(engine::RunTime& rt, int unit, const char* format, const engine::InList& list) {
  if (rt.AtEnd(unit)) return false;
  std::string line;
  rt.Read(unit, "(A1000)", engine::InList()(line, 1000));
  bool given = false;
  try {
    engine::FormattedRead(
        rt.Parsed(format),
        [&]() -> std::optional<std::string> {
          // Supplies the line once: a format that asks for a second record finds none, instead of
          // taking the unit's next record.
          if (given) return std::nullopt;
          given = true;
          return line;
        },
        list);
  } catch (const engine::FormatError&) {
    return false;
  }
  return true;
}

}  // namespace rmatrix
