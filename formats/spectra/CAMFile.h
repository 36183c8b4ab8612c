#pragma once
// Reader of Canberra CAM spectrum files (".cnf", ".cam"). Only the vendor's
// libraries read them, and only the CAM reading server loads those: the
// reader asks an object of that server, "Brisolt.CAMRuvanto", for the
// parameters and the counts. The data-file layer knows the object through
// the narrow interface below; the automation layer registers at start-up
// the creator of the object that calls the server late-bound.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simulation/Spectrum.h"

// CAM parameters read, by their codes.
inline constexpr std::uint32_t CAMStartTime = 0x20000015;        // double, s since the MJD epoch
inline constexpr std::uint32_t CAMRealTime = 0x20000016;         // double, s
inline constexpr std::uint32_t CAMLiveTime = 0x20000017;         // double, s
inline constexpr std::uint32_t CAMRiseTime = 0x20000185;         // single, µs
inline constexpr std::uint32_t CAMFlatTopTime = 0x20000186;      // single, µs
inline constexpr std::uint32_t CAMShapingTime = 0x20000038;      // single, µs
inline constexpr std::uint32_t CAMPileUpRejection = 0x2000007B;  // 32-bit integer, 1 = on

// The object of the CAM reading server. All objects of one server process
// share one open data source. Each call but GetLastError tells success; a
// call that does not reach the server, or gets no answer, fails.
class TCAMRuvantoObject {
 public:
  virtual ~TCAMRuvantoObject() = default;
  // Opens the CAM file read-only as the data source.
  virtual bool OpenFileDataSource(const std::string& FileName) = 0;
  // The text of the last error; empty after a successful call.
  virtual std::string GetLastError() = 0;
  // Parameter Code of the open data source into Value.
  virtual bool GetParam_Double(std::uint32_t Code, double& Value) = 0;
  virtual bool GetParam_Float(std::uint32_t Code, float& Value) = 0;
  virtual bool GetParam_Long(std::uint32_t Code, std::int32_t& Value) = 0;
  // The counts as an array with its lower bound: Values[k] is element
  // LowerBound + k (element 0 holds 0, element k the counts of channel k).
  virtual bool GetSpectrum(std::vector<double>& Values, std::int32_t& LowerBound) = 0;
  virtual bool CloseFileDataSource() = 0;
};

// Makes a new object of the server; null with Reason when it cannot.
using TCAMRuvantoCreator = std::function<std::unique_ptr<TCAMRuvantoObject>(std::string& Reason)>;

// Installs the creator (an empty one removes it).
void RegisterCAMRuvantoCreator(TCAMRuvantoCreator Creator);
// A new object through the registered creator; null with Reason when none is
// registered or the creation fails.
std::unique_ptr<TCAMRuvantoObject> CreateCAMRuvanto(std::string& Reason);

// Reads the CAM file Spectrum.Name through one new server object, released
// on every path: channels 0 to at most 8192 (further ones dropped with the
// too-many-points warning), the start and end of acquisition, and by
// reference the real and live times (s), the pulse rise time (s) from the
// pulse shaping and the pile-up rejection flag. An object that cannot be
// made, or a failed open or spectrum call, sets Error after the error box
// "Problem calling Genie-2000 library"; a failed parameter call gives 0.
void ReadCAMFile(TSpectrum& Spectrum, double& RealTime, double& LiveTime, double& PulseRiseTime,
                 bool& PUROn, bool& Error);
