/*
 * Turns a text file with several ADCs into one spectrum with its times. ReadMPAFile goes through
 * the file once to check the encoding and collect the active ADCs, has one chosen, and then lets
 * ReadMPAData open the file afresh to find that ADC's section and data. GetMPAFormat and
 * GetADCNames share one reader and depend on its position, so the format line has to come before
 * the ADC sections. The trimmed header line of the ADC links the two passes: it is searched for
 * again and its number selects the data section.
 */
#include "formats/spectra/MPAFile.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "formats/MultipleSelect.h"
#include "formats/spectra/SpectrumValues.h"

namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool Contains(std::string_view Line, std::string_view Text) {
  return Line.find(Text) != std::string_view::npos;
}

// A whole word of decimal digits.
bool TryDigits(std::string_view S, int& Value) {
  // Nine digits always fit an int (999999999 is below 2147483647), so the conversion cannot
  // overflow and its result needs no check.
  if (S.empty() || S.size() > 9) return false;
  for (char c : S)
    if (c < '0' || c > '9') return false;
  std::from_chars(S.data(), S.data() + S.size(), Value);
  return true;
}

// Splits S at Sep into exactly Count digit fields.
bool DigitFields(std::string_view S, char Sep, int Count, int* Values) {
  for (int i = 0; i < Count; ++i) {
    // The last field takes all that is left, so a surplus separator lands in it and fails the
    // digit test: "1/2/3/4" with Count 3 leaves "3/4".
    const std::size_t end = i + 1 < Count ? S.find(Sep) : S.size();
    if (end == std::string_view::npos || !TryDigits(S.substr(0, end), Values[i])) return false;
    S.remove_prefix(i + 1 < Count ? end + 1 : end);
  }
  return true;
}

void OpenError(const std::string& FileName) {
  if (MessageDlgX) MessageDlgX->ShowReadFileError(FileName, FileOpenProblem(FileName));
}

}  // namespace

double ExtractTime(const std::string& Line) {
  const std::size_t eq = Line.find('=');
  double value = 0;
  // A text that does not convert also gives 0, so the caller cannot tell it from a time of 0.
  if (eq == std::string::npos || !TryStrToNumber(Trim(Line.substr(eq + 1)), value)) return 0;
  return value;
}

int ExtractADCNr(const std::string& Name) {
  const std::size_t start = Name.find("[ADC");
  if (start == std::string::npos) return -1;
  const std::size_t end = Name.find(']', start + 4);
  if (end == std::string::npos) return -1;
  int nr = 0;
  // Skips the four characters of "[ADC": in "[ADC12]" the length end - start - 4 is 2, which
  // leaves "12".
  return TryDigits(Trim(Name.substr(start + 4, end - start - 4)), nr) ? nr : -1;
}

std::string ExtractMPATime(const std::string& Line) {
  const std::size_t pos = Line.find("written");
  if (pos == std::string::npos) return {};
  // 7 is the length of "written" and 1 the character after it. The test below is needed because
  // substr throws when it starts beyond the end of the line.
  const std::size_t from = pos + 7 + 1;
  return from < Line.size() ? Trim(Line.substr(from)) : std::string();
}

TDateTime MPATimeToDateTime(const std::string& Text) {
  std::string date, rest, time, suffix;
  StrToSubStr(Text, date, rest);
  StrToSubStr(rest, time, suffix);
  int mdy[3] = {0, 0, 0};
  if (!DigitFields(date, '/', 3, mdy)) return 0;
  int hms[3] = {0, 0, 0};
  // "12:30" fails as three fields after hms[0] has been written; the try with two fields writes it
  // again and the seconds stay 0. An empty time means midnight.
  if (!time.empty() && !DigitFields(time, ':', 3, hms) && !DigitFields(time, ':', 2, hms)) return 0;
  if (!suffix.empty()) {
    // 12-hour clock: 12 AM is midnight, 12 PM noon.
    const bool pm = suffix == "PM" || suffix == "pm";
    if (!pm && suffix != "AM" && suffix != "am") return 0;
    if (hms[0] < 1 || hms[0] > 12) return 0;
    // 12 AM gives 12 % 12 = 0, 12 PM gives 0 + 12 = 12 and 3 PM gives 15.
    hms[0] = hms[0] % 12 + (pm ? 12 : 0);
  }
  TDateTime value = 0;
  if (!TryEncodeDateTime(mdy[2], mdy[0], mdy[1], hms[0], hms[1], hms[2], 0, value)) return 0;
  return value;
}

int GetMPAFormat(TFreeFormatReader& File) {
  std::string line;
  while (File.ReadLine(line))
    if (Contains(line, "mpafmt=asc")) return 0;
  return -1;
}

std::vector<std::string> GetADCNames(TFreeFormatReader& File) {
  std::vector<std::string> names;
  std::string line;
  while (File.ReadLine(line)) {
    if (Contains(line, "[DATA0")) break;
    if (!Contains(line, "[ADC")) continue;
    bool active = false;
    std::string next;
    // Reads on through the two lines after the header; they are looked at for the active mark
    // only, not as headers of their own.
    for (int k = 0; k < 2 && File.ReadLine(next); ++k)
      active = active || Contains(next, "active=1") || Contains(next, "active=2");
    if (active) names.push_back(Trim(line));
  }
  return names;
}

std::string SelectADCName(const std::string& FileName, const std::vector<std::string>& Names) {
  if (Names.size() == 1) return Names.front();
  // The empty name stands for an empty list as well as for a cancelled dialog. ReadMPAFile has
  // already turned away an empty list, so there it can only mean the latter.
  if (Names.empty()) return {};
  std::unique_ptr<TMultipleSelectForm> form = CreateMultipleSelectForm();
  form->SetFileText(FileName);
  form->SetMultipleItemText("spectra");
  form->AddItems(Names);
  if (form->ShowModal() != TMultipleSelectForm::mrOK) return {};
  const int index = form->ItemIndex();
  // An index outside the list gives the empty name, so a confirmed dialog without a valid choice
  // counts as not confirmed.
  return index >= 0 && index < static_cast<int>(Names.size()) ? Names[index] : std::string();
}

void ReadMPAData(TSpectrum& Spectrum, TSetup& Setup, const std::string& ADCName, bool& Error) {
  Error = false;
  const std::string fileName = Spectrum.Name;
  TFreeFormatReader file;
  if (!file.Open(fileName)) {
    Error = true;
    OpenError(fileName);
    return;
  }

  std::string line;
  // If no line matches, the reader stands at the end of the file; the loops below then read
  // nothing and the missing data section is reported as the error.
  while (file.ReadLine(line))
    if (Contains(line, ADCName)) break;

  // The ADC's section: at most three of its time lines, up to the next ADC
  // or the first data section (a last section without a report line must
  // not run into the data).
  double realTime = 0, liveTime = 0;
  bool atData = false;
  // Only recognised time and report lines raise counted; the continue below passes over the
  // increment for the other lines of the section.
  for (int counted = 0; counted < 3 && file.ReadLine(line);) {
    if (Contains(line, "realtime")) {
      realTime = ExtractTime(line);
    } else if (Contains(line, "livetime")) {
      liveTime = ExtractTime(line);
    } else if (Contains(line, "REPORT-FILE")) {
      Spectrum.EndAcquisition = MPATimeToDateTime(ExtractMPATime(line));
    } else if (Contains(line, "[ADC")) {
      break;
    } else if (Contains(line, "[DATA")) {
      atData = true;
      break;
    } else {
      continue;
    }
    ++counted;
  }
  // The real time is rounded to whole milliseconds and divided by the 86400000 ms of a day: 3600 s
  // become 1/24 day. Without a report line EndAcquisition is still the caller's value here.
  const double realMs = std::nearbyint(realTime * 1000.0);
  Spectrum.StartAcquisition = Spectrum.EndAcquisition - realMs / 86400000.0;

  // ADCs count from 1 and data sections from 0, so [ADC1] looks for "[DATA0". No closing bracket
  // is included, so what follows the number is not compared.
  const std::string dataHeader = "[DATA" + std::to_string(ExtractADCNr(ADCName) - 1);
  // The section loop may have stopped on the wanted header itself, so that line is tested before
  // another one is read.
  bool found = atData && Contains(line, dataHeader);
  while (!found && file.ReadLine(line)) found = Contains(line, dataHeader);
  if (!found) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowError("Unable to read spectrum",
                             ConcatWords("Unable to read spectrum from", ADCName, ".") +
                                 std::string(kLineBreak) +
                                 ConcatWords("The spectrum could not be found in file",
                                             QuotedFileName(fileName), "."));
    return;
  }

  for (int channel = 0; file.ReadLine(line); ++channel) {
    double count = 0;
    // The first line that is no number, such as the header of the next section, ends the data
    // without an error.
    if (!TryStrToNumber(Trim(line), count)) break;
    // Moves along with the counts, so after the loop the high channel is the last one read.
    Spectrum.Set_HighChannel(channel);
    Spectrum.Set_Data(channel, count);
    if (channel == MaxSpectrumChannel) {
      if (MessageDlgX) MessageDlgX->ShowTooManyPointsWarning(fileName, MaxSpectrumChannel);
      break;
    }
  }
  // Assigned only after the last error return, because a failed read must leave the times in Setup
  // alone.
  Setup.TReal = realTime;
  Setup.TLive = liveTime;
  Spectrum.Name = ConcatWords(fileName, ADCName);
}

void ReadMPAFile(TSpectrum& Spectrum, TSetup& Setup, bool& Error) {
  Error = false;
  const std::string fileName = Spectrum.Name;
  TFreeFormatReader file;
  if (!file.Open(fileName)) {
    Error = true;
    OpenError(fileName);
    return;
  }
  if (file.SeekEof()) {
    Error = true;
    if (MessageDlgX) MessageDlgX->ShowReadFileError(fileName, "The file is empty.");
    return;
  }
  // Leaves the reader behind the format line, where GetADCNames goes on. In the opposite order
  // GetADCNames would read past that line on its way to the data.
  if (GetMPAFormat(file) != 0) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowError(
          "Unable to read MPA file format",
          ConcatWords("Unable to read MPA file", QuotedFileName(fileName), ".") +
              std::string(kLineBreak) +
              "The data are encoded in an unknown or unsupported format. Only ASCII data "
              "encoding is supported.");
    return;
  }
  const std::vector<std::string> names = GetADCNames(file);
  if (names.empty()) {
    Error = true;
    if (MessageDlgX)
      MessageDlgX->ShowError(
          "Unable to read ADCs",
          ConcatWords("Unable to read ADCs from file", QuotedFileName(fileName), ".") +
              std::string(kLineBreak) + "The file contains no ADCs.");
    return;
  }
  const std::string name = SelectADCName(fileName, names);
  if (name.empty()) {
    Error = true;
    MarkReadCancelled();
    return;
  }
  ReadMPAData(Spectrum, Setup, name, Error);
}
