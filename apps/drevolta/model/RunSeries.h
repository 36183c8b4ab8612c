#pragma once
// The run series of the depth-resolution program: one run of the main
// program per grid point, each evaluated at one depth, combined into curves
// over the incident angle or the beam energy, or matrices over both.
//
// An abort request makes every later run return at once: the remaining
// points cost nothing and the result is to be discarded. The first failed
// run shows its own box; the boxes of later failures are only recorded, and
// one box at the end tells how many grid points failed, so that a series
// over input the main program refuses asks for one answer, not hundreds.

#include <string>

#include "apps/drevolta/model/DataMatrix.h"
#include "apps/drevolta/model/DepthResolutionRun.h"
#include "apps/drevolta/model/IntervalStep.h"
#include "apps/drevolta/model/SimData.h"

struct TSeriesResult {
  int Points = 0;        // runs called
  int Failed = 0;        // runs that reported a failure
  bool Aborted = false;  // the abort was requested during the series
};

// The text of the closing box of a series with failures.
inline constexpr const char* SeriesFailureTitle = "Problem calculating depth resolution";
std::string SeriesFailureText(int Failed, int Points, const std::string& LastProblem);

// For every angle of Interval: the setup's Alpha, SetBeta(Geometry), one run;
// then the curves over angle at Depth into Data.
TSeriesResult CalculateAngleSeries(IDepthResolutionRun& Run, const TIntervalStep& Interval,
                                   int Geometry, double Depth, TSimData& Data);
// For every energy of Interval: the setup's Energy, one run (the exit angle
// stays); then the curves over energy at Depth into Data.
TSeriesResult CalculateEnergySeries(IDepthResolutionRun& Run, const TIntervalStep& Interval,
                                    double Depth, TSimData& Data);
// Energy outer, angle inner, SetBeta(Geometry) before every run; then the
// matrices over angle and energy at Depth into Matrices, less those whose
// largest value is not above 0.
TSeriesResult CalculateAngleEnergySeries(IDepthResolutionRun& Run,
                                         const TIntervalStep& EnergyInterval,
                                         const TIntervalStep& AlphaInterval, int Geometry,
                                         double Depth, TSimMatrixData& Matrices);
