/*
 * Reads a spectrum and its measuring parameters through an automation object whose maker is
 * registered at run time. ReadCAMFile resets its outputs, obtains the object from the stored
 * creator and hands it to ReadFromObject, which opens the data source, asks for the parameters and
 * then for the counts. A failed open or spectrum call comes back as false after its box, while
 * exceptions are turned into Error in ReadCAMFile itself. The too-many-points warning waits until
 * the object has been released.
 */
#include "formats/spectra/CAMFile.h"

#include <algorithm>
#include <exception>

#include "core/MessageDlgX.h"
#include "formats/spectra/CAMTime.h"

namespace {

constexpr char kTitle[] = "Problem calling Genie-2000 library";
constexpr char kCRLF[] = "\r\n";

// A function-local static is built on first use, so a registration made while another unit
// initialises its statics already finds it ready.
TCAMRuvantoCreator& Creator() {
  static TCAMRuvantoCreator creator;
  return creator;
}

void ShowError(const std::string& Text) {
  if (MessageDlgX) MessageDlgX->ShowError(kTitle, Text);
}

void ShowFileError(const std::string& FileName, const std::string& Text) {
  if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, Text);
}

// Closes the data source of an opened object on every path out of the read.
class TOpenDataSource {
 public:
  // FOpen starts as true, so an instance may be made only after the open has succeeded.
  explicit TOpenDataSource(TCAMRuvantoObject& Object) : FObject(Object) {}
  ~TOpenDataSource() { Close(); }
  TOpenDataSource(const TOpenDataSource&) = delete;
  TOpenDataSource& operator=(const TOpenDataSource&) = delete;
  // FOpen is cleared before the call, so the destructor does nothing after an explicit Close.
  // Exceptions are swallowed because one leaving the destructor would end the program.
  void Close() {
    if (FOpen) {
      FOpen = false;
      try {
        FObject.CloseFileDataSource();  // its result does not matter
      } catch (...) {
      }
    }
  }

 private:
  TCAMRuvantoObject& FObject;
  bool FOpen = true;
};

// The counts and times; false after the error box when the read fails.
bool ReadFromObject(TCAMRuvantoObject& Object, TSpectrum& Spectrum, double& RealTime,
                    double& LiveTime, double& PulseRiseTime, bool& PUROn, bool& TooManyPoints) {
  // A file the server cannot read: the box names the file and the server's cause.
  if (!Object.OpenFileDataSource(Spectrum.Name)) {
    ShowFileError(Spectrum.Name, Object.GetLastError());
    return false;
  }
  TOpenDataSource source(Object);

  double value = 0;
  RealTime = Object.GetParam_Double(CAMRealTime, value) ? value : 0;
  value = 0;
  LiveTime = Object.GetParam_Double(CAMLiveTime, value) ? value : 0;
  value = 0;
  if (Object.GetParam_Double(CAMStartTime, value)) {
    Spectrum.StartAcquisition = CAMTimeToDateTime(value);
    // Uses RealTime as read just above, so the real time must be fetched before the start time.
    Spectrum.EndAcquisition = CAMTimeToDateTime(value + RealTime);
  } else {
    Spectrum.StartAcquisition = 0;
    Spectrum.EndAcquisition = 0;
  }

  float rise = 0, flatTop = 0, shaping = 0;
  std::int32_t pileUp = 0;
  if (!Object.GetParam_Float(CAMRiseTime, rise)) rise = 0;
  if (!Object.GetParam_Float(CAMFlatTopTime, flatTop)) flatTop = 0;
  if (!Object.GetParam_Float(CAMShapingTime, shaping)) shaping = 0;
  if (!Object.GetParam_Long(CAMPileUpRejection, pileUp)) pileUp = 0;
  PUROn = pileUp == 1;
  // Digital shaping (rise and flat-top times) or else the analogue shaping
  // time, in µs.
  double riseTime = 0;
  // A rise time of 2 and a flat top of 1 give (2 + 0.5) * 0.8 = 2.0 µs. This branch turns PUROn on
  // whatever the pile-up parameter said.
  if (rise > 0.1) {
    riseTime = (rise + flatTop * 0.5) * 0.8;
    PUROn = true;
  }
  // Tested last, so it replaces the digital value when both times exceed 0.1; a shaping time of 1
  // gives 1.9 µs.
  if (shaping > 0.1) riseTime = shaping * 1.9;
  PulseRiseTime = riseTime * 1e-6;

  std::vector<double> counts;
  std::int32_t lower = 0;
  if (!Object.GetSpectrum(counts, lower)) {
    ShowFileError(Spectrum.Name, Object.GetLastError());
    return false;
  }
  // Elements lower .. upper of the array; channels from at least 0 to at
  // most 8192.
  const long long upper = static_cast<long long>(lower) + static_cast<long long>(counts.size()) - 1;
  const long long low = std::max<long long>(lower, 0);
  const long long high = std::min<long long>(upper, MaxSpectrumChannel);
  // With lower = 0 and 8194 counts, upper is 8193 and high 8192, so 8192 < 8193 sets the flag.
  // Elements below channel 0 shorten the range and set it too.
  TooManyPoints = high - low < upper - lower;
  // An empty array has upper = lower - 1 and skips this block; the spectrum stays as ReadCAMFile
  // reset it and the read still succeeds.
  if (high >= low) {
    Spectrum.Set_HighChannel(static_cast<int>(high));
    for (long long i = low; i <= high; ++i)
      Spectrum.Set_Data(static_cast<int>(i), counts[static_cast<std::size_t>(i - lower)]);
  }
  counts.clear();
  source.Close();
  return true;
}

}  // namespace

void RegisterCAMRuvantoCreator(TCAMRuvantoCreator ACreator) { Creator() = std::move(ACreator); }

std::unique_ptr<TCAMRuvantoObject> CreateCAMRuvanto(std::string& Reason) {
  Reason.clear();
  if (!Creator()) {
    Reason = "No automation client is registered for the CAM reading server.";
    return nullptr;
  }
  std::unique_ptr<TCAMRuvantoObject> object = Creator()(Reason);
  // The general text is used only when the creator left no reason of its own.
  if (!object && Reason.empty()) Reason = "The creation failed.";
  return object;
}

void ReadCAMFile(TSpectrum& Spectrum, double& RealTime, double& LiveTime, double& PulseRiseTime,
                 bool& PUROn, bool& Error) {
  // The real and live times are not reset here: they keep the caller's values when no object can
  // be made or the open fails.
  PulseRiseTime = 0;
  PUROn = false;
  Error = false;
  Spectrum.Set_HighChannel(0);

  std::unique_ptr<TCAMRuvantoObject> object;
  std::string reason;
  try {
    object = CreateCAMRuvanto(reason);
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    // A creator that threw may have left text in reason; without it the box shows the plain first
    // line only.
    reason.clear();
  }
  if (!object) {
    Error = true;
    std::string text = "CAMRuvanto could not be created.";
    if (!reason.empty()) text += kCRLF + reason;
    ShowError(text);
    return;
  }

  bool tooMany = false;
  try {
    Error = !ReadFromObject(*object, Spectrum, RealTime, LiveTime, PulseRiseTime, PUROn, tooMany);
  } catch (const std::exception& e) {
    Error = true;
    ShowError(e.what());
  } catch (...) {
    Error = true;
    ShowError("");
  }
  // Released before the warning, so the object is not held while a box is open.
  object.reset();
  if (!Error && tooMany && MessageDlgX)
    MessageDlgX->ShowTooManyPointsWarning(Spectrum.Name, MaxSpectrumChannel);
}
