#pragma once
// Running a reaction-engine program on a deck in a fresh folder and comparing its tables
// with frozen ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engines/reaction/EngineTestSupport.h"

namespace reaction::test {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s, sep);) v.push_back(s);
  return v;
}

inline std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

// Numbers as printed agree to 1e-5 relative, or differ by one unit of their last printed
// digit (a value on a rounding boundary).
inline bool SameNumber(const std::string& a, const std::string& b) {
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  if (*ea != '\0' || *eb != '\0') return false;
  if (std::fabs(x - y) <= 1e-5 * std::fabs(y)) return true;
  const std::size_t dot = b.find('.'), e = b.find_first_of("Ee");
  if (dot == std::string::npos) return false;
  const int decimals = static_cast<int>((e == std::string::npos ? b.size() : e) - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(b.c_str() + e + 1);
  return std::fabs(x - y) <= 1.0001 * std::pow(10.0, exponent - decimals);
}

inline void ExpectSameTable(const std::string& actual, const std::string& golden,
                            const std::string& what) {
  const auto a = Split(actual, '\n'), g = Split(golden, '\n');
  ASSERT_EQ(a.size(), g.size()) << what;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (a[i] == g[i]) continue;
    const auto wa = Words(a[i]), wg = Words(g[i]);
    bool same = wa.size() == wg.size();
    for (std::size_t k = 0; same && k < wg.size(); ++k)
      same = wa[k] == wg[k] || SameNumber(wa[k], wg[k]);
    EXPECT_TRUE(same) << what << " line " << i + 1 << ":\n" << a[i] << "\n" << g[i];
  }
}

// Runs the engine program `name` on the deck `base` in `folder` (console to
// "console.txt"); returns its exit status.
inline int RunEngine(const fs::path& folder, const std::string& base,
                     const std::string& name = "dwba-engine") {
  return RunEngineProgram(folder, name, {base, "30", "result.out"});
}

}  // namespace reaction::test
