#pragma once

// Main program of the R-matrix alpha engine: command line, the parameter, point,
// optical-potential and boundary-energy files, the energy grid, the per-energy
// collision matrices and one result line per energy.

#include <array>
#include <string>
#include <vector>

#include "engines/reaction/runtime/RunTime.h"
#include "engines/rmatrix/EngineConfig.h"

namespace rmatrix {

// The first `width` characters of an argument, padded with blanks to `width`.
std::string ArgumentField(const std::string& argument, std::size_t width);

// Input file names built from the blank-padded base field.
struct InputNames {
  std::string parameters, points, optical, boundaries;
};
InputNames MakeInputNames(const std::string& baseField, const InputFiles& files);

// Energies of the grid: the point list points[1..count] trimmed to [emin, emax] when
// emin exceeds the rule's threshold, or the even grid emin + (i-1) estep.
std::vector<float> EnergyGrid(const float* points, int count, float emin, float emax, float estep,
                              const GridRule& rule);

// Eleven run parameters of the parameter file.
struct RunParameters {
  int opticalFlag = 0;
  int levelCount = 0;
  int partialWaves = 0;
  float angle = 0.0f;
  float emin = 0.0f, emax = 0.0f, estep = 0.0f;
  float spin = 0.0f;
  float mt = 0.0f, zt = 0.0f, r0 = 0.0f;
};

// Everything one run reads.
struct RunInput {
  InputNames names;
  std::string result;
  float commandAngle = 0.0f;
  RunParameters parameters;
  std::vector<float> points;                           // 1-based, leading positive energies
  std::vector<float> levelTable;                       // 1-based, levels from position 12
  std::array<std::array<float, 13>, 13> boundaries{};  // [slot][channel], 1-based
  int opticalCode = 0;
  std::array<float, 21> optical{};  // 1-based
};

// Energies of the run: the grid of the parameters, each of them positive.
std::vector<float> RunGrid(const EngineConfig& config, const RunInput& input);
// The runs of the single-channel and level-sum engines (RmatrixSingleChannel.cpp).
void SingleChannelRun(engine::RunTime& rt, const EngineConfig& config, const RunInput& input);
void LevelSumRun(engine::RunTime& rt, const EngineConfig& config, const RunInput& input);

// Reads the command line (program name first) and the input files.
RunInput ReadInput(engine::RunTime& rt, const EngineConfig& config,
                   const std::vector<std::string>& args);
// Computes the cross-section over the grid and writes the result lines.
void Calculate(engine::RunTime& rt, const EngineConfig& config, const RunInput& input);
// The whole run.
void RMTRMAIN(engine::RunTime& rt, const EngineConfig& config,
              const std::vector<std::string>& args);

}  // namespace rmatrix
