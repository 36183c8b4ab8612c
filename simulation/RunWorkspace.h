#pragma once
// What the runs of an engine write: the front values of the reaction slots,
// the slab records, the spectra and gamma lines, the calculation log, the
// dual-scattering object and the run's flags. An engine makes its workspace
// once and each run takes it up where the last one left it: the slab
// records and front values are overwritten, the spectra of ended runs are
// reused by the next ones (set aside, not freed).

#include <memory>
#include <string>
#include <vector>

#include "core/IonState.h"
#include "physics/transport/ExitPathTable.h"
#include "simulation/CalcLog.h"
#include "simulation/SpectrumAccumulation.h"

class TDualScattering;
class TPIGEList;
class TSpectrum;

// Where the spectra and gamma lines of an engine's runs go when they are
// not the engine's own.
struct TSpectrumSlots {
  TSpectrum*& Total;
  TSpectrumElements& Elements;
  TSpectrum*& Pileup;
  TSpectrum*& DSBackground;
  TPIGEList& GammaLines;
};

// Values of one reaction at the front of the current slab.
struct TFrontValues {
  TaGauss Distribution;  // detected distribution including the resolution
  double CrSec = 0;
  double SurfaceShift = 0;
  double FoilShift = 0;
};

class TRunWorkspace {
 public:
  // With spectra and gamma lines of its own.
  TRunWorkspace();
  // With the spectra and gamma lines in Slots (they must outlive it).
  explicit TRunWorkspace(const TSpectrumSlots& Slots);
  ~TRunWorkspace();
  TRunWorkspace(const TRunWorkspace&) = delete;
  TRunWorkspace& operator=(const TRunWorkspace&) = delete;

  // The slab records of the last first-generation calculation (kept for a
  // repeat of the spreading).
  std::vector<TSlabRecord> SlabRecords;
  // Front values of the reaction slots of the first and the second
  // generation.
  std::vector<TFrontValues> FrontValues[2];
  // The products' exit-path tables of the first and the second generation,
  // kept with their storage from call to call.
  TExitPathTables ExitPaths[2];

  // Generation of the current slab calculation: 1 ordinary, 2 the nested
  // second generation of dual scattering.
  int NumberOfScatters = 1;
  double StartingDepth = 0;    // 1e15 atoms/cm^2
  TaGauss StartingStraggling;  // keV, relative to the incident energy
  bool SimulationAborted = false;
  bool DataOverflow = false;  // counts fell beyond the last channel
  TLogFile LogFile;           // the calculation log
  std::unique_ptr<TDualScattering> DualScattering;
  // The dual-scattering cells leave the primary beam whole: the fast
  // background of a rough sample holds the second generation alone.
  bool DSKeepsPrimaryBeam = false;
  // The incident ion ended below the cut-off energy inside the target.
  bool IncidentIonEnergyIsZero = false;

  // The spectra and gamma lines of the run: the workspace's own or the
  // slots it was given.
  TSpectrum*& Spectrum;
  TSpectrumElements& SpectrumElements;
  TSpectrum*& PileupSpectrum;
  TSpectrum*& DSBackground;
  TPIGEList* PIGEList = nullptr;

  // A spectrum for the run: one set aside by an ended run, emptied
  // (HighChannel 0, as a new one; a run zeroes the channels it reaches, so
  // that each run clears only what it covers), or a new one.
  TSpectrum* NewRunSpectrum(std::string Name, int Z = 0, int iso = 0);
  // S joins the spectra set aside; S becomes null.
  void SetAside(TSpectrum*& S);
  // Every spectrum of the run set aside.
  void SetAsideSpectra();

 private:
  TSpectrum* FOwnSpectrum = nullptr;
  TSpectrumElements FOwnElements{};
  TSpectrum* FOwnPileup = nullptr;
  TSpectrum* FOwnDSBackground = nullptr;
  std::unique_ptr<TPIGEList> FOwnPIGEList;
  std::vector<std::unique_ptr<TSpectrum>> FSpareSpectra;
};
