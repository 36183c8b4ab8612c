#pragma once
// What the run dialogs and the run series need of the main program: its
// setup's incident energy (keV), incident and exit angle (degrees), the exit
// angle computed for a geometry, the open data file, one depth-resolution
// run and the abort request. The connection to Zorvik implements it; tests
// script it.

#include <string>

class TSimData;

// Geometries of the exit angle: 0 IBM, 1 Cornell, 2 General (the exit angle
// as typed).
enum TGeometry : int { Geometry_IBM = 0, Geometry_Cornell = 1, Geometry_General = 2 };

class IZorvikSetup {
 public:
  virtual ~IZorvikSetup() = default;
  virtual double GetEnergy() = 0;
  virtual void PutEnergy(double Value) = 0;
  virtual double GetAlpha() = 0;
  virtual void PutAlpha(double Value) = 0;
  virtual double GetBeta() = 0;
  virtual void PutBeta(double Value) = 0;
  // The exit angle of the geometry (IBM or Cornell) from the incident and
  // scattering angles, stored in the setup; its value.
  virtual double SetBeta(int Geometry) = 0;
};

class IDepthResolutionRun : public IZorvikSetup {
 public:
  // The data file open in the main program; empty when none is.
  virtual std::string DataFileName() = 0;
  // One calculation to Depth and its depth resolutions into Data; true at
  // once, Data unchanged, while an abort is requested.
  virtual bool CalculateDepthResolution(TSimData& Data, double Depth) = 0;
  virtual bool AbortRequested() const = 0;
  // The abort command sets it; a new command or file clears it.
  virtual void SetAbortRequested(bool Value) = 0;
};
