#pragma once
// A series of depth-resolution runs turned into results at one depth: curves
// over the incident angle or the beam energy (one point per run that has a
// valid resolution there), or matrices over angle and energy. Each run is a
// function of depth; runs that calculated nothing (no columns) add neither
// points nor axis values.

#include "apps/drevolta/model/DataMatrix.h"
#include "apps/drevolta/model/SimData.h"

// Data reset; one column per title met in the runs (category depth
// resolution), its points (run's Angle, resolution at Depth) in run order;
// columns without points deleted. Data's Energy is a run's energy, its
// Angle -1 and its Depth Depth.
void CombineFunctionOfAngle(const TSimDataArray& Runs, TSimData& Data, double Depth);
// The same over the runs' Energy; Data's Energy -1, Angle a run's angle.
void CombineFunctionOfEnergy(const TSimDataArray& Runs, TSimData& Data, double Depth);
// One matrix per title over the distinct angles (x) and energies (y) of the
// runs with columns, each ascending; a cell holds the resolution at Depth of
// the run at its node. A cell no run filled gets the matrix's largest value;
// a matrix without a filled cell stays -1 everywhere. Matrices.Depth :=
// Depth.
void CombineFunctionOfAngleAndEnergy(const TSimDataArray& Runs, TSimMatrixData& Matrices,
                                     double Depth);
