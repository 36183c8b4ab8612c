#pragma once
// What the run dialogs and the run series need of the main program: its
// setup's incident energy (keV), incident and exit angle (degrees), the exit
// angle computed for a geometry, the open data file, one depth-resolution
// run and the abort request. The connection to Zorvik implements it; tests
// script it.

#include <functional>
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

namespace zorvik::platform {
class StatusPanel;
}

// The whole conversation of the main window with the main program: claiming
// a process, opening a data file (which then runs OnFileOpened) and asking
// for its version, besides the runs.
class IZorvikLink : public IDepthResolutionRun {
 public:
  // Claims a process; false (with a box) when none could be claimed.
  virtual bool Connect() = 0;
  virtual void Disconnect() = 0;
  virtual bool Connected() const = 0;
  // Why the last Connect failed, as its box said.
  virtual std::string ConnectProblem() const = 0;
  // Opens the file in the main program; on success runs OnFileOpened.
  virtual bool OpenDataFile(const std::string& FileName) = 0;
  // The data file of the current document as the main program names it.
  virtual std::string ActiveFileName() const = 0;
  // The main program's version text; false when it does not answer.
  virtual bool ZorvikVersion(std::string& Version) = 0;
  // Where the run's status texts go (not owned).
  virtual void SetStatusPanels(zorvik::platform::StatusPanel* Panel,
                               zorvik::platform::StatusPanel* Panel2) = 0;

  std::function<void()> OnFileOpened;
};
