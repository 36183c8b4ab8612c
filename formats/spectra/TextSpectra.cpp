#include "formats/spectra/TextSpectra.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/SimMath.h"
#include "core/StringUtils.h"
#include "formats/spectra/Rebin.h"
#include "formats/spectra/SpectrumValues.h"
#include "simulation/Setup.h"

namespace {

constexpr std::string_view kCRLF = "\r\n";
// The spectrum readers that fill channels from 1 or 0 on stop before 8192.
constexpr int kLastFilledChannel = MaxSpectrumChannel - 1;

void ShowNoUsefulData(const TSpectrum& Spectrum) {
  if (!MessageDlgX) return;
  MessageDlgX->ShowWarning(
      "No useful spectrum data",
      ConcatWords("File", Spectrum.Name, "does not contain useful spectrum data.") +
          std::string(kCRLF) +
          ConcatWords("The number of succefully read channels is",
                      std::to_string(Spectrum.HighChannel()), "."));
}

void ShowTooManyPoints(const TSpectrum& Spectrum) {
  if (MessageDlgX) MessageDlgX->ShowTooManyPointsWarning(Spectrum.Name, MaxSpectrumChannel);
}

// The whole file in the reader; the read-file error and Error when it
// cannot be opened.
bool OpenText(TFreeFormatReader& F, const std::string& FileName, bool& Error) {
  if (F.Open(FileName)) return true;
  if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, FileOpenProblem(FileName));
  Error = true;
  return false;
}

enum class TValue { Read, End, NoNumber };

// The next number over blanks and line ends.
TValue ReadValue(TFreeFormatReader& F, double& Value) {
  if (F.SeekEof()) return TValue::End;
  return F.ReadReal(Value) ? TValue::Read : TValue::NoNumber;
}

std::string UpperCaseASCII(std::string S) {
  for (char& c : S)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return S;
}

// Counts i = First, First + 1, ... from F into the spectrum, ten a line,
// until the end of the file or after Last. NoNumber stops at a value that
// is no number.
TValue ReadTenALine(TFreeFormatReader& F, TSpectrum& Spectrum, int First, int Last) {
  for (int i = First; i <= Last; ++i) {
    double v = 0;
    const TValue r = ReadValue(F, v);
    if (r != TValue::Read) return r;
    Spectrum.Set_Data(i, v);
    if (i % 10 == 0) F.ReadLn();
  }
  return TValue::Read;
}

bool ReadInt(std::string_view Word, int& Value) {
  TFreeFormatReader r{std::string(Word)};
  return r.ReadInteger(Value);
}

}  // namespace

// --- Columns of numbers ------------------------------------------------------

namespace {

// A word that a writer meant as a number but that is none: "nan", "inf",
// "-Infinity", or a number too large for a double.
bool IsNonFiniteNumberWord(std::string_view Word) {
  std::string w = UpperCaseASCII(std::string(Word));
  if (!w.empty() && (w.front() == '+' || w.front() == '-')) w.erase(0, 1);
  if (w.rfind("NAN", 0) == 0 || w.rfind("INF", 0) == 0) return true;
  // A number of valid form whose exponent overflows.
  const std::size_t e = w.find('E');
  double v = 0;
  return e != std::string::npos && !TryStrToNumber(Word, v) &&
         TryStrToNumber(std::string(Word.substr(0, e + (Word.size() - w.size()))), v);
}

// What the column reader passes over without a word: the line that ended
// the data with a count that is no finite number, channels given twice, and
// a file of which most lines are no pairs of numbers.
// True when the data end at a line with a count that is no finite number:
// the file is refused with that line named.
bool CheckTwoColumnFile(const TSpectrum& Spectrum, const std::vector<double>& x,
                        const std::vector<double>& y) {
  std::vector<std::string> lines;
  if (!ReadLines(Spectrum.Name, lines)) return false;
  std::size_t first = 0;
  while (first < lines.size() && !IsNumericLine(lines[first], true)) ++first;
  const std::size_t end = first + x.size();
  if (x.size() <= MaxSpectrumChannel && end < lines.size()) {
    std::vector<std::string> words;
    TFreeFormatReader r{lines[end]};
    std::string word;
    while (words.size() < 2 && r.ReadWord(word)) words.push_back(word);
    double v = 0;
    if (words.size() == 2 && (IsNonFiniteNumberWord(words[1]) ||
                              (IsNonFiniteNumberWord(words[0]) && TryStrToNumber(words[1], v)))) {
      if (MessageDlgX)
        MessageDlgX->ShowReadFileError(
            Spectrum.Name,
            ConcatWords("line", std::to_string(end + 1) + ":",
                        IsNonFiniteNumberWord(words[1]) ? "count " + words[1] + "."
                                                        : "channel " + words[0] + ".",
                        "A value of the spectrum data is no finite number."));
      return true;
    }
  }
  if (!MessageDlgX) return false;

  std::vector<bool> seen(MaxSpectrumChannel + 1, false);
  std::vector<double> stored(MaxSpectrumChannel + 1, 0.0);
  long firstRepeated = -1;
  int repeats = 0;
  double dropped = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    const double channel = std::nearbyint(x[k]);
    if (!(channel >= 0 && channel <= MaxSpectrumChannel)) continue;
    const auto i = static_cast<std::size_t>(channel);
    if (seen[i]) {
      if (firstRepeated < 0) firstRepeated = static_cast<long>(i);
      ++repeats;
      dropped += stored[i];
    }
    seen[i] = true;
    stored[i] = y[k];
  }
  if (firstRepeated >= 0)
    MessageDlgX->ShowWarning(
        "Channel repeated in spectrum data",
        ConcatWords(
            ConcatWords("Channel", std::to_string(firstRepeated), "occurs more than once in file",
                        Spectrum.Name, ". The last value of each channel is kept;"),
            std::to_string(repeats), "earlier values with", FloatToStrX(0, dropped),
            "counts in all have been dropped."));

  std::size_t nonEmpty = 0, pairs = 0;
  double pair[2];
  for (const std::string& line : lines) {
    if (Trim(line).empty()) continue;
    ++nonEmpty;
    if (StringToDoubleArray(line, pair)) ++pairs;
  }
  if (nonEmpty > 0 && 2 * pairs < nonEmpty)
    MessageDlgX->ShowWarning(
        "File may be of another format",
        ConcatWords("Only", std::to_string(pairs), "of the", std::to_string(nonEmpty),
                    "lines of file", Spectrum.Name,
                    "hold a channel and its counts. The file may be of another format than "
                    "two-column text."));
  return false;
}

}  // namespace

void ReadASCIIFile(TSpectrum& Spectrum, bool& Error) {
  std::vector<double> x(MaxSpectrumChannel + 1, 0.0), y(MaxSpectrumChannel + 1, 0.0);
  int n = 0;
  Error = !ReadASCIIFileXY(Spectrum.Name, x, y, n);
  if (Error) return;
  x.resize(static_cast<std::size_t>(n));
  y.resize(static_cast<std::size_t>(n));
  if (RefuseImpossibleCount(Spectrum.Name, y, true, Error)) return;
  Spectrum.PutArray(x, y);
  if (CheckTwoColumnFile(Spectrum, x, y)) {
    Error = true;
    return;
  }
  // A file without a channel gives no spectrum: its warning is the cause.
  if (Spectrum.HighChannel() <= 0) {
    ShowNoUsefulData(Spectrum);
    Error = true;
  }
}

void ReadASCIIFileOneColumn(TSpectrum& Spectrum, bool& Error) {
  std::vector<double> y(MaxSpectrumChannel + 1, 0.0);
  int n = 0;
  Error = !ReadASCIIFileY(Spectrum.Name, y, n);
  if (Error) return;
  y.resize(static_cast<std::size_t>(n));
  if (RefuseImpossibleCount(Spectrum.Name, y, false, Error)) return;
  Spectrum.PutArray(y);
  if (Spectrum.HighChannel() <= 0) {
    ShowNoUsefulData(Spectrum);
    Error = true;
  }
}

// --- Quom, ISI, SWALLOW ------------------------------------------------------

void ReadQuomFile(TSpectrum& Spectrum, bool& Error) {
  Error = false;
  TFreeFormatReader F;
  if (!OpenText(F, Spectrum.Name, Error)) return;
  int n = 0;
  if (!F.ReadInteger(n)) {
    Error = true;
    return;
  }
  Spectrum.ResetData();
  Spectrum.Set_HighChannel(n);
  const bool tooMany = n > Spectrum.HighChannel();
  for (int line = 1; line <= 10; ++line) F.ReadLn();
  // A file that ends early leaves the remaining channels at 0.
  if (ReadTenALine(F, Spectrum, 1, Spectrum.HighChannel()) == TValue::NoNumber) {
    Error = true;
    return;
  }
  if (tooMany) ShowTooManyPoints(Spectrum);
}

void ReadISIFile(TSpectrum& Spectrum, bool& Error) {
  Error = false;
  TFreeFormatReader F;
  if (!OpenText(F, Spectrum.Name, Error)) return;
  Spectrum.ResetData();
  for (int line = 1; line <= 15; ++line) F.ReadLn();
  if (ReadTenALine(F, Spectrum, 1, kLastFilledChannel) == TValue::NoNumber) {
    Error = true;
    return;
  }
  if (!F.SeekEof()) ShowTooManyPoints(Spectrum);
}

void ReadSwallowFile(TSpectrum& Spectrum, bool& Error) {
  Error = false;
  TFreeFormatReader F;
  if (!OpenText(F, Spectrum.Name, Error)) return;
  const TFreeFormatReader whole = F;
  bool found = false;
  std::string line;
  while (!found && F.ReadLine(line))
    found = UpperCaseASCII(line).find("SWALLOW") != std::string::npos;
  if (!found) F = whole;

  Spectrum.ResetData();
  for (int i = 0; i <= kLastFilledChannel; ++i) {
    double v = 0;
    const TValue r = ReadValue(F, v);
    if (r == TValue::End) return;
    if (r == TValue::NoNumber) {
      Error = true;
      return;
    }
    Spectrum.Set_Data(i, v);
  }
  if (!F.SeekEof()) ShowTooManyPoints(Spectrum);
}

// --- IAEA SPE ----------------------------------------------------------------

bool FindKeyWord(TFreeFormatReader& F, const std::string& KeyWord) {
  const std::string key = UpperCaseASCII(KeyWord);
  std::string line;
  while (F.ReadLine(line))
    if (UpperCaseASCII(line).find(key) != std::string::npos) return true;
  return false;
}

double IAEATimeToDateTime(const std::string& S) {
  TFreeFormatReader text{S};
  std::string date, time, half;
  if (!text.ReadWord(date)) return 0;
  text.ReadWord(time);
  text.ReadWord(half);
  std::string extra;
  if (text.ReadWord(extra)) return 0;

  std::string left, sep, rest, middle, right;
  SplitString("/", date, left, sep, rest);
  SplitString("/", rest, middle, sep, right);
  int month = 0, day = 0, year = 0;
  if (!ReadInt(left, month) || !ReadInt(middle, day) || !ReadInt(right, year)) return 0;
  if (right.size() <= 2 && year >= 0) {
    // Two-digit years lie within 50 years of today.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(Now(), y, mo, d, h, mi, s, ms);
    year += y / 100 * 100;
    if (year > y + 50) year -= 100;
    if (year <= y - 50) year += 100;
  }

  int hour = 0, minute = 0, second = 0, milli = 0;
  if (!time.empty()) {
    std::string t = UpperCaseASCII(time);
    if (half.empty() && t.size() > 2 && (t.ends_with("AM") || t.ends_with("PM"))) {
      half = t.substr(t.size() - 2);
      t.resize(t.size() - 2);
    }
    std::string hh, mm, ss;
    SplitString(":", t, hh, sep, rest);
    SplitString(":", rest, mm, sep, ss);
    if (!ReadInt(hh, hour) || !ReadInt(mm, minute)) return 0;
    if (!ss.empty()) {
      std::string whole, dot, fraction;
      SplitString(".", ss, whole, dot, fraction);
      if (!ReadInt(whole, second)) return 0;
      if (!dot.empty()) {
        if (fraction.empty() || fraction.size() > 3 || !ReadInt(fraction, milli) || milli < 0)
          return 0;
        while (fraction.size() < 3) {
          fraction += '0';
          milli *= 10;
        }
      }
    }
    half = UpperCaseASCII(half);
    if (!half.empty()) {
      if ((half != "AM" && half != "PM") || hour < 1 || hour > 12) return 0;
      hour = hour % 12 + (half == "PM" ? 12 : 0);
    }
  } else if (!half.empty()) {
    return 0;
  }
  TDateTime value = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, milli, value)) return 0;
  return value;
}

namespace {

// "$MCA_CAL:": a line with the number of coefficients, then a line with
// them (offset, gain, quadratic term; energy = offset + gain x channel +
// quadratic x channel^2) and their unit.
void ReadIAEACalibration(TFreeFormatReader F, const std::string& FileName, TSetup& Setup) {
  if (!FindKeyWord(F, "$MCA_CAL:")) return;
  int count = 0;
  if (!F.ReadInteger(count) || count < 1) return;
  F.ReadLn();
  std::string line;
  if (!F.ReadLine(line)) return;
  TFreeFormatReader words{line};
  double coefficient[3] = {0, 0, 0};
  std::string word;
  int n = 0;
  std::string unit = "keV";
  while (words.ReadWord(word)) {
    double v = 0;
    if (n < count && n < 3 && TryStrToNumber(word, v)) {
      coefficient[n++] = v;
    } else {
      unit = word;
      break;
    }
  }
  const std::string upper = UpperCaseASCII(unit);
  const double factor = upper == "MEV" ? 1000 : upper == "EV" ? 0.001 : 1;
  for (double& c : coefficient) c *= factor;
  const double b = coefficient[0], a = coefficient[1], c = coefficient[2];
  if (n < 2 || !(a > 0) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
    if (MessageDlgX)
      MessageDlgX->ShowInformation(
          "Energy calibration not taken",
          ConcatWords("The energy calibration of file", FileName,
                      "has no positive energy per channel and has not been taken:") +
              std::string(kCRLF) + Trim(line));
    return;
  }
  Setup.Calibration.Seta(a);
  Setup.Calibration.Setb(b);
  Setup.Calibration.Setc(c);
}

}  // namespace

void ReadIAEAFile(TSpectrum& Spectrum, double& RealTime, double& LiveTime, bool& Error,
                  TSetup* Setup) {
  Error = false;
  Spectrum.StartAcquisition = 0;
  TFreeFormatReader F;
  if (!OpenText(F, Spectrum.Name, Error)) return;
  // Every keyword is looked for from the top, so that the order in which
  // a writer puts the blocks does not matter.
  const TFreeFormatReader whole = F;
  std::string line;

  if (FindKeyWord(F, "$DATE_MEA:") && F.ReadLine(line))
    Spectrum.StartAcquisition = IAEATimeToDateTime(line);

  RealTime = 0;
  LiveTime = 0;
  F = whole;
  if (FindKeyWord(F, "$MEAS_TIM:") && F.ReadLine(line)) {
    double live = 0, real = 0, v3 = 0, v4 = 0, v5 = 0;
    int count = 0;
    StrToVal(line, live, real, v3, v4, v5, count);
    if (count >= 2) {
      LiveTime = live;
      RealTime = real;
    }
  }
  Spectrum.EndAcquisition = Spectrum.StartAcquisition + std::round(RealTime * 1000) / 86400000.0;

  Spectrum.ResetData();
  F = whole;
  if (!FindKeyWord(F, "$DATA:")) {
    Error = true;
    return;
  }
  int first = 0, last = 0;
  if (!F.ReadInteger(first) || !F.ReadInteger(last)) {
    Error = true;
    return;
  }
  F.ReadLn();
  Spectrum.Set_HighChannel(last);
  const bool tooMany = last > Spectrum.HighChannel();
  // Values of channels below 0 are read and dropped.
  std::int64_t i = first;
  for (; i <= Spectrum.HighChannel(); ++i) {
    double v = 0;
    const TValue r = ReadValue(F, v);
    if (r == TValue::End) break;  // the remaining channels stay 0
    if (r == TValue::NoNumber) {
      Error = true;
      return;
    }
    Spectrum.Set_Data(static_cast<int>(i), v);
    F.ReadLn();
  }
  if (i <= Spectrum.HighChannel() && MessageDlgX)
    MessageDlgX->ShowWarning(
        "Spectrum data incomplete",
        ConcatWords(ConcatWords("The data of file", Spectrum.Name, "end after channel",
                                std::to_string(i - 1) + ", before the announced last channel"),
                    std::to_string(last) + ". The channels after the data are 0."));
  if (Setup) ReadIAEACalibration(whole, Spectrum.Name, *Setup);
  if (tooMany) ShowTooManyPoints(Spectrum);
}

// --- Energy spectra ----------------------------------------------------------

void ReadMCERDFile(TSpectrum& Spectrum, TSetup& Setup, bool& Error) {
  Spectrum.ResetData();
  std::vector<double> E(MaxSpectrumChannel, 0.0), counts(MaxSpectrumChannel, 0.0);
  int n = 0;
  Error = false;
  if (!ReadASCIIFileXY(Spectrum.Name, E, counts, n)) {
    Error = true;
    return;
  }
  counts.resize(static_cast<std::size_t>(n));
  if (RefuseImpossibleCount(Spectrum.Name, counts, true, Error)) return;
  for (int i = 0; i < n; ++i) E[static_cast<std::size_t>(i)] *= 1000;  // MeV -> keV
  // The channel width is the first energy step; without one the file has
  // no calibration to give and no spectrum.
  const double a = n >= 2 ? E[1] - E[0] : 0.0;
  if (!(a > 0) || !std::isfinite(a)) {
    ShowNoUsefulData(Spectrum);
    Error = true;
    return;
  }
  Setup.Calibration.Seta(a);
  Setup.Calibration.Setb(0);
  Setup.Calibration.Setc(0);
  for (int i = 0; i < n; ++i)
    Spectrum.Set_Data(Setup.Channel(E[static_cast<std::size_t>(i)], 1),
                      counts[static_cast<std::size_t>(i)]);
  Setup.Calibration.Setb(a * 0.5);
}

namespace {

// The unit an energy/counts file names before its data: a word "MeV" or
// "keV" (any case, in brackets or not) on a header line. 0 none, 1 keV,
// 1000 MeV.
double NamedEnergyUnit(const std::string& FileName) {
  std::vector<std::string> lines;
  if (!ReadLines(FileName, lines)) return 0;
  for (const std::string& line : lines) {
    if (IsNumericLine(line, true)) break;
    std::string word;
    for (char c : UpperCaseASCII(line) + " ") {
      if (c >= 'A' && c <= 'Z') {
        word += c;
        continue;
      }
      if (word == "MEV") return 1000;
      if (word == "KEV") return 1;
      word.clear();
    }
  }
  return 0;
}

}  // namespace

void ReadEnergyFile(TSpectrum& Spectrum, TSetup& Setup, bool& Error) {
  Spectrum.ResetData();
  std::vector<double> E(MaxSpectrumChannel, 0.0), y(MaxSpectrumChannel, 0.0);
  int n = 0;
  Error = !ReadASCIIFileXY(Spectrum.Name, E, y, n);
  if (Error) return;
  E.resize(static_cast<std::size_t>(n));
  y.resize(static_cast<std::size_t>(n));
  if (RefuseImpossibleCount(Spectrum.Name, y, true, Error)) return;
  if (n < 2) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowReadFileError(
          Spectrum.Name, ConcatWords("The file holds", std::to_string(n),
                                     "pairs of energy and counts; at least two are needed."));
    return;
  }
  Sort2(E, y, true);

  // The unit of the energies: the one the file names; otherwise MeV when
  // every energy lies below 100 (no beam of 100 keV or less makes an
  // energy spectrum worth re-binning), keV otherwise.
  const double named = NamedEnergyUnit(Spectrum.Name);
  const bool inMeV = named != 0 ? named == 1000 : E.back() < 100;
  if (inMeV)
    for (double& e : E) e *= 1000;

  double minStep = 0, maxStep = 0;
  double w = 0;
  if (Equidistant(E, minStep, maxStep)) {
    w = minStep;
    if (named == 0 && MessageDlgX)
      MessageDlgX->ShowWarning(
          "Unit of energies assumed",
          ConcatWords("File", Spectrum.Name, "does not name the unit of its energies. They have "
                                             "been read in",
                      inMeV ? std::string("MeV, as all are below 100.") : std::string("keV.")));
  } else {
    std::unique_ptr<TRebinForm> form = CreateRebinForm();
    const double proposed = (minStep + maxStep) / 2;
    form->BinWidth = proposed;
    form->EnergiesInMeV = inMeV;
    if (form->ShowModal() != TRebinForm::mrOK) {
      // Cancelled: nothing is imported, and no message follows.
      Error = true;
      MarkReadCancelled();
      return;
    }
    w = form->BinWidth;
    if (form->EnergiesInMeV != inMeV) {
      // The other unit: the energies, and a proposal taken as it was, follow.
      const double factor = form->EnergiesInMeV ? 1000 : 0.001;
      for (double& e : E) e *= factor;
      if (w == proposed) w *= factor;
    }
  }
  // A width the re-binning cannot use (not positive, not finite, below
  // 1e-6 keV) refuses the file.
  if (!(w >= 1e-6) || !std::isfinite(w)) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowReadFileError(
          Spectrum.Name,
          ConcatWords("The channel width of", FloatToStrGeneral(w),
                      "keV cannot be used: it must be a number of at least 1E-6 keV."));
    return;
  }

  std::vector<std::int64_t> counts(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < counts.size(); ++i)
    counts[i] = static_cast<std::int64_t>(std::nearbyint(y[i]));

  std::int32_t length = RedistributeArrayLength(E, w);
  if (length < 1) {  // every energy below 0
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowReadFileError(Spectrum.Name,
                                     "All energies of the file lie below 0 keV: there is no "
                                     "channel to fill.");
    return;
  }
  const bool tooMany = length > MaxSpectrumChannel;
  if (tooMany) {
    // Only the energies below the end of the last channel are re-binned;
    // the interval that crosses it keeps its share below, so that no
    // interval is squeezed into the channels that remain.
    length = MaxSpectrumChannel;
    const double top = MaxSpectrumChannel * w;
    const auto inside =
        static_cast<std::size_t>(std::lower_bound(E.begin(), E.end(), top) - E.begin());
    if (inside == 0) {
      E.assign(1, top);
      counts.assign(1, 0);
    } else if (inside < E.size()) {
      const std::size_t j = inside - 1;
      const double share = (top - E[j]) / (E[j + 1] - E[j]);
      counts[j] = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(counts[j]) * share));
      E.resize(inside);
      counts.resize(inside);
      E.push_back(top);
      counts.push_back(0);
    }
  }
  // One channel more than kept: the end of the last kept channel lies in it.
  std::vector<std::int64_t> newCounts(static_cast<std::size_t>(length) + 1, 0);
  RedistributeArray(E, counts, newCounts, w);

  for (int k = 0; k < length; ++k)
    Spectrum.Set_Data(k, static_cast<double>(newCounts[static_cast<std::size_t>(k)]));
  Setup.Calibration.Seta(w);
  Setup.Calibration.Setb(0);
  Setup.Calibration.Setc(0);
  if (tooMany) ShowTooManyPoints(Spectrum);
}

// --- User plug-in ------------------------------------------------------------

namespace {

// int32_t ReadData(const char* FileName, int32_t* HighChannel, int32_t* Counts,
//                  int32_t CountsLength)
using TReadData = std::int32_t (*)(const char*, std::int32_t*, std::int32_t*, std::int32_t);

class TLibrary {
 public:
  explicit TLibrary(const std::string& FileName)
      : FHandle(::dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~TLibrary() {
    if (FHandle) ::dlclose(FHandle);
  }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;
  void* Handle() const { return FHandle; }

 private:
  void* FHandle;
};

// The loader's reason for the last failure as a last line; empty when it
// gives none.
std::string LoaderReason() {
  const char* reason = ::dlerror();
  return reason && *reason ? std::string(kCRLF) + reason : std::string();
}

}  // namespace

void ReadUserFile(TSpectrum& Spectrum, bool& Error) {
  Error = false;
  Spectrum.ResetData();
  const std::string folder = Path ? Path->UserDllPath : std::string();
  // A name with a "/": the loader never searches its library path for it.
  std::error_code ec;
  std::string library = std::filesystem::absolute(folder + "user.so", ec).string();
  if (ec) library = (folder.find('/') == std::string::npos ? "./" : "") + folder + "user.so";

  ::dlerror();
  const TLibrary lib(library);
  if (!lib.Handle()) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowError("Unable to load library",
                             ConcatWords("Unable to load library", library + ".") +
                                 std::string(kCRLF) + "The library was not found." +
                                 LoaderReason());
    return;
  }
  const std::string unusable = ConcatWords("Unable to use library", library) + std::string(kCRLF);
  void* symbol = ::dlsym(lib.Handle(), "ReadData");
  if (!symbol) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowError(
          "Unable to use library",
          unusable + "The function ReadData was not found in the library." + LoaderReason());
    return;
  }
  const auto readData = reinterpret_cast<TReadData>(symbol);

  constexpr std::int32_t kCountsLength = MaxSpectrumChannel + 1;
  std::vector<std::int32_t> counts(kCountsLength, 0);
  std::int32_t high = 0;
  std::int32_t code = 0;
  try {
    code = readData(Spectrum.Name.c_str(), &high, counts.data(), kCountsLength);
  } catch (...) {
    Error = true;
    return;
  }
  if (code != 0) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowError("Unable to use library",
                             unusable + "The return code of function ReadData for file \"" +
                                 Spectrum.Name + "\" is " + std::to_string(code) + ".");
    return;
  }
  Spectrum.Set_HighChannel(std::clamp<std::int32_t>(high, 0, MaxSpectrumChannel));
  for (int i = 0; i <= Spectrum.HighChannel(); ++i)
    Spectrum.Set_Data(i, counts[static_cast<std::size_t>(i)]);
}
