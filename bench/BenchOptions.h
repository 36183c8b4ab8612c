#pragma once
// Options of a benchmark program of our own, taken out of the arguments
// before Google Benchmark reads the rest.

#include <cstring>
#include <string>

// The value of --Name=value among the arguments, removed from them; empty
// when the option is not given.
inline std::string TakeOption(int& argc, char** argv, const char* Name) {
  const std::string prefix = std::string("--") + Name + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
    std::string value = argv[i] + prefix.size();
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return value;
  }
  return {};
}
