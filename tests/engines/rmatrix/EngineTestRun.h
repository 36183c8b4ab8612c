#pragma once
// Runs of the R-matrix engines in a working folder: fixture decks copied under the
// blank-padded base names, the console and the result lines of a run.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engines/reaction/runtime/Program.h"
#include "engines/rmatrix/Rmtrmain.h"
#include "tests/engines/reaction/EngineTestSupport.h"

namespace rmatrix::test {

struct EngineRun {
  int status = 0;
  std::string console;
};

inline EngineRun RunEngine(const EngineConfig& config, const std::vector<std::string>& args) {
  std::ostringstream console;
  engine::RunTime rt(console);
  EngineRun r;
  r.status = engine::RunProgram(rt, [&] { RMTRMAIN(rt, config, args); });
  r.console = console.str();
  return r;
}

inline std::string FixtureText(const std::string& name) {
  std::ifstream in(std::string(ZORVIK_FIXTURES_DIR) + "/engines/rmatrix/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies fixture files <fixture>.<ext> as "<base padded to 8>.<ext>"; `flag` >= 0
// replaces the optical-model flag (first record) of the .dat file.
inline void CopyDeck(const reaction::test::WorkingFolder& dir, const std::string& fixture,
                     const std::string& base, const std::vector<std::string>& extensions,
                     int flag = -1) {
  std::string padded = base;
  padded.resize(8, ' ');
  for (const std::string& ext : extensions) {
    std::string text = FixtureText(fixture + ext);
    if (ext == ".dat" && flag >= 0) {
      char first[8];
      std::snprintf(first, sizeof first, "%3d", flag);
      text.replace(0, 3, first);
    }
    dir.Write(padded + ext, text);
  }
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Second field of every result line.
inline std::vector<double> Values(const std::string& text) {
  std::vector<double> out;
  for (const std::string& l : Lines(text)) {
    double e = 0.0, v = 0.0;
    if (std::sscanf(l.c_str(), "%lf %lf", &e, &v) == 2) out.push_back(v);
  }
  return out;
}

}  // namespace rmatrix::test
