#pragma once
// The calculation log "Zorvik.log": slab by slab, the state of the incident
// ion and, for every reaction, the energy and the spreads of the reaction
// product at each stage of its way to the detector. The depth-resolution
// program and the log viewer read it, so its layout is fixed to the
// character: lines end with CR LF, every value of a data row is followed by
// one blank.
//
// A data row holds the 35 incident-ion columns, then 78 columns per reaction
// slot of the layer in the slot order of the simulation. The reaction
// columns are written in seven groups at the stages of the product's way
// (after the reaction, at the surface, after the surface fit, the porosity
// behind the foil, after the foil, detected, resolution).
//
// Depths 1e15 atoms/cm^2, energies keV, angles in degrees.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class TaGauss;
class TCalc;
class TIonState;
class TLayer;
class TSetup;
class TTarget;

constexpr const char* LogFileName = "Zorvik.log";
constexpr int LogFileBufferSize = 65536;
constexpr int LogIonColumns = 35;
constexpr int LogReactionColumns = 78;

// --- Number formats ---------------------------------------------------------

// F<Width>.3: fixed point with three decimals, right-aligned in Width
// characters (a longer number in full). A number whose decimal exponent lies
// beyond +-35 is written in the E format of the same width; infinite and
// undefined values as "+Inf", "-Inf", "Nan", right-aligned.
std::string LogFixed(double Value, int Width);
// E<Width>: a sign place (blank or "-"), one digit, ".", Width - 9 digits,
// "E", the exponent's sign and four exponent digits; E23 and E10 are used.
std::string LogExp(double Value, int Width);

// --- The file ---------------------------------------------------------------

// The log as a text file that is created once per user-visible run and then
// opened for appending by every slab calculation. Writes go through a buffer
// of LogFileBufferSize bytes.
class TLogFile {
 public:
  TLogFile() = default;
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  // Replaces FileName by a file holding only Text (no line end) through a
  // temporary file in its folder; false, with the old file untouched, when
  // that fails. Closes an open file first.
  bool Create(const std::string& FileName, std::string_view Text);
  // Opens FileName for appending; false (nothing open) when it cannot.
  bool Append(const std::string& FileName);
  // Flushes and closes; a failure of the last flush is ignored.
  void Close();
  bool IsOpen() const { return FFile != nullptr; }

  // Each throws std::ios_base::failure when the file is not open or the
  // write fails.
  void Write(std::string_view Text);
  void WriteLn(std::string_view Text = {});

  // Milliseconds spent formatting and writing through the layout writers
  // below (TLogTimer); the slab calculation resets it at the start of a run.
  double WriteTime = 0;

 private:
  std::FILE* FFile = nullptr;
  std::unique_ptr<char[]> FBuffer;
};

// Adds the time of its lifetime to a millisecond counter.
class TLogTimer {
 public:
  explicit TLogTimer(double& Counter)
      : FCounter(Counter), FStart(std::chrono::steady_clock::now()) {}
  ~TLogTimer() {
    FCounter += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart)
                    .count();
  }
  TLogTimer(const TLogTimer&) = delete;
  TLogTimer& operator=(const TLogTimer&) = delete;

 private:
  double& FCounter;
  std::chrono::steady_clock::time_point FStart;
};

// Closes a log file however the scope is left.
class TLogFileCloser {
 public:
  explicit TLogFileCloser(TLogFile& Log) : FLog(Log) {}
  ~TLogFileCloser() { FLog.Close(); }
  TLogFileCloser(const TLogFileCloser&) = delete;
  TLogFileCloser& operator=(const TLogFileCloser&) = delete;

 private:
  TLogFile& FLog;
};

// --- Layout -----------------------------------------------------------------
// Every writer adds its time to Log.WriteTime.

// Captions of incident-ion column k (1..35) and reaction column j (1..78),
// each beginning with ": ".
const char* LogIonCaption(int k);
const char* LogReactionCaption(int j);

// The run header of one slab calculation: the line end that completes the
// previous line, generation, particles*sr, starting depth and straggling,
// angles, geometry, geometrical spreads and the initial energy step.
void WriteLogRunHeader(TLogFile& Log, int Generation, const TSetup& Setup, double StartingDepth,
                       const TaGauss& StartingStraggling, double InitialStep);

// Block of column captions of layer lay of Target: "End data" when lay > 1,
// "Layer", the incident-ion captions, the captions of every reaction slot,
// "Begin data" and the column-number line.
void WriteLayerHeader(TLogFile& Log, int lay, const TTarget& Target);

// The 35 incident-ion values of a row; Layer is the layer of the slab.
void WriteLogIon(TLogFile& Log, const TIonState& Ion, const TLayer& Layer, const TCalc& Calc,
                 double NdO);

// Reaction columns 1 to 14, right after the reaction: the cross-section and
// the product's electronic and porosity parts.
void WriteLogAfterReaction(TLogFile& Log, double CrSec, const TIonState& IonOut);
// Columns 15 to 46, at the exit surface: electronic and porosity parts,
// geometrical spread, multiple-scattering angle and the spreads of the
// multiple scattering on the way in and out.
void WriteLogAtSurface(TLogFile& Log, const TIonState& IonOut, const TaGauss& GeoStraggling,
                       const TaGauss& MSInStraggling, const TaGauss& MSOutStraggling);
// Columns 47 to 58, after the surface fit: both multiple-scattering spreads
// folded, and the fitted total.
void WriteLogSurfaceTotal(TLogFile& Log, const TaGauss& MSInStraggling,
                          const TaGauss& MSOutStraggling, const TIonState& IonOut);
// Columns 59 to 65: the porosity part behind the foil.
void WriteLogPorosityAfterFoil(TLogFile& Log, const TIonState& IonOut);
// Columns 66 to 74, after the foil fit.
void WriteLogAfterFoil(TLogFile& Log, const TIonState& IonOut);
// Columns 75 and 76, behind the detector's dead layer.
void WriteLogDetected(TLogFile& Log, const TIonState& IonOut);
// Columns 77 and 78: the detector resolution and the detected width.
void WriteLogResolution(TLogFile& Log, const TIonState& IonOut, const TSetup& Setup);

// Ends a data row.
void WriteLogEndRow(TLogFile& Log);

// Lines around a dual-scattering calculation inside a back-pass row.
void WriteLogDualScatteringStart(TLogFile& Log);
void WriteLogDualScatteringStop(TLogFile& Log);

// The three time lines that end a first-generation calculation.
void WriteLogTimes(TLogFile& Log, long long CalculationTime, long long LogTime,
                   long long ProgressTime);
