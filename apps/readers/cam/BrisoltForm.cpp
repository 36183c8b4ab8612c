/*
 * Drives one CAM file through the back end: OpenFileDataSource binds the library, creates the
 * descriptor hDSC and opens the file; parameters and spectrum then go through hDSC until the
 * source is closed. Failure texts reach LastError through Record, and the open, close, parameter
 * and spectrum calls clear it first. FOpen tells the next open that a source is still there to
 * discard. FLastStatusCode carries the status of a failed GetParam to GetSpectrum, which tolerates
 * one particular code.
 */
#include "apps/readers/cam/BrisoltForm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "apps/readers/cam/CAMStatus.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "platform/ProgramIdentity.h"

namespace {

constexpr char kReadTitle[] = "Problem reading the CAM file";
constexpr char kLibraryTitle[] = "Unable to read file";
constexpr char kCRLF[] = "\r\n";
// An analyser whose conversion gain does not limit the channels it stores.
constexpr char kGainlessAnalyser[] = "LYNX";

std::string Hex8(std::uint32_t Code) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(Code));
  return text;
}

// The folder of the running executable, with its separator.
std::string ExecutableFolder() {
  std::filesystem::path folder =
      std::filesystem::path(zorvik::platform::ExecutablePath()).parent_path();
  std::string text = folder.string();
  // For the root folder the text already ends in '/'.
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace

TBrisoltForm::TBrisoltForm(TCAMBackend& Backend) : FBackend(Backend) {}

void TBrisoltForm::FormCreate() {
  if (MessageDlgX) MessageDlgX->ShowMessage = false;
}

// LastError takes the wording of the message object when there is one, so both hold the same text.
void TBrisoltForm::Record(const char* Title, const std::string& Text) {
  if (MessageDlgX) {
    MessageDlgX->ShowError(Title, Text);
    LastError = MessageDlgX->GetLastMessage();
  } else {
    LastError = std::string(Title) + " " + Text;
  }
}

void TBrisoltForm::Discard() {
  // An exception is swallowed here so that Release and the reset of FOpen still happen.
  try {
    FBackend.DeleteDescriptor(hDSC);
  } catch (...) {
  }
  FBackend.Release();
  FOpen = false;
}

// Statuses 1 and 2 concern the import library, 4 and 5 the one named in SadLibName; others leave
// LastError as it was.
void TBrisoltForm::ShowSADLibraryError(int Status) {
  const char* first = nullptr;
  const char* last = nullptr;
  std::string name;
  switch (Status) {
    case 1:
      first = "Unable to load library", name = ImportLibName, last = ".";
      break;
    case 2:
      first = "The library", name = ImportLibName, last = "is corrupt.";
      break;
    case 4:
      first = "Unable to load library", name = SadLibName, last = ".";
      break;
    case 5:
      first = "The library", name = SadLibName, last = "is corrupt.";
      break;
    default:
      return;
  }
  const std::string detail = ConcatWords(first, "\"" + name + "\"", last);
  Record(kLibraryTitle,
         std::string("A serious problem occured while reading the CAM file.") + kCRLF + detail);
}

void TBrisoltForm::ShowSADError(const std::string& FunctionName) {
  // Without a bound back end there is no status to ask: code 0.
  std::uint32_t code = 0;
  try {
    if (FBackend.LastStatusCode(hDSC, code) != 0) code = 0;
  } catch (...) {
    code = 0;
  }
  // Kept for GetSpectrum, which tells a missing parameter from a real failure by it.
  FLastStatusCode = code;
  Record(kReadTitle, "Procedure " + FunctionName + " Error code (Hex) " + Hex8(code) + kCRLF +
                         CAMStatusText(code));
}

bool TBrisoltForm::OpenFileDataSource(const std::string& FileName) {
  LastError.clear();
  // An earlier source would be left behind with its descriptor: close it.
  if (FOpen) Discard();

  ImportLibName = ExecutableFolder() + "dll/import.dll";
  const int status = FBackend.Bind(ImportLibName, SadLibName);
  if (status != 0) {
    ShowSADLibraryError(status);
    return false;
  }
  try {
    const std::int16_t r = FBackend.CreateDescriptor(hDSC);
    if (r != 0) {
      Record(kReadTitle, "Routine iUtlCreateFileDSC, return code " + std::to_string(r));
      return false;
    }
  } catch (...) {
    FBackend.Release();
    return false;
  }
  try {
    if (FBackend.Open(hDSC, FileName) != 0) {
      // Must come before Discard: the status is asked through the descriptor that Discard deletes.
      ShowSADError("SadOpenDataSource");
      Discard();
      return false;
    }
  } catch (...) {
    Discard();
    return false;
  }
  FOpen = true;
  return true;
}

bool TBrisoltForm::CloseFileDataSource() {
  LastError.clear();
  try {
    FBackend.DeleteDescriptor(hDSC);
    FBackend.Release();
    FOpen = false;
    return true;
  } catch (...) {
    // FOpen keeps its value, so a source that was open is discarded by the next
    // OpenFileDataSource.
    Record("Error closing data source", "Unknown error");
    return false;
  }
}

bool TBrisoltForm::GetParam(std::uint32_t Param, void* P, std::uint16_t Size) {
  LastError.clear();
  // An exception sets no code; without this reset an earlier UnknownCode would remain and
  // GetSpectrum would take the failure for a missing parameter.
  FLastStatusCode = 0;
  try {
    if (FBackend.GetParam(hDSC, Param, P, Size) != 0) {
      ShowSADError("SadGetParam");
      return false;
    }
    return true;
  } catch (...) {
    Record(kReadTitle,
           "Routine SadGetParam, Parameter " + std::to_string(Param) + ", unknown error.");
    return false;
  }
}

bool TBrisoltForm::SetParam(std::uint32_t Param, const void* P, std::uint16_t Size) {
  LastError.clear();
  FLastStatusCode = 0;
  try {
    if (FBackend.PutParam(hDSC, Param, P, Size) != 0) {
      ShowSADError("SadPutParam");
      return false;
    }
    return true;
  } catch (...) {
    Record(kReadTitle,
           "Routine SadPutParam, Parameter " + std::to_string(Param) + ", unknown error.");
    return false;
  }
}

bool TBrisoltForm::GetSpectrum(TSpectrum& Spectrum) {
  LastError.clear();
  std::int32_t c = 0, g = 0;
  if (!GetParam(CAM_L_CHANNELS, &c, sizeof c)) {
    // GetParam has recorded a general text; this one names the parameter.
    ShowSADError("SadGetParam, Parameter CAM_L_CHANNELS");
    return false;
  }
  // A file without a gain or an analyser type: all channels come back.
  const std::uint32_t unknown = CAMCode(TCAMStatus::UnknownCode);
  if (!GetParam(CAM_L_CNVGAIN, &g, sizeof g)) {
    if (FLastStatusCode != unknown) {
      ShowSADError("SadGetParam, Parameter CAM_L_CNVGAIN");
      return false;
    }
    g = 0;
  }
  std::array<char, 10> type{};
  if (!GetParam(CAM_T_MCATYPE, type.data(), type.size())) {
    if (FLastStatusCode != unknown) {
      ShowSADError("SadGetParam, Parameter CAM_T_MCATYPE");
      return false;
    }
    type.fill(0);
  }
  // Tolerated misses have left their texts behind, and a successful read must end with LastError
  // empty.
  LastError.clear();

  // The first nine bytes, in upper case.
  std::string name(type.data(), std::find(type.begin(), type.begin() + 9, '\0'));
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // A gain of 0 means no limit, and the next line turns it into c. With c = 16384 and g = 8192, n
  // becomes 8192; for a LYNX it becomes 16384.
  if (name.find(kGainlessAnalyser) != std::string::npos) g = 0;
  if (g == 0) g = c;
  // A negative count from the source reads no channel.
  const std::int32_t n = std::max(std::min(c, g), 0);

  // One element more than channels: element 0 stays 0 and channel k sits at index k, so f below
  // serves as channel number and as index.
  Spectrum.assign(static_cast<std::size_t>(n) + 1, 0);
  std::array<std::uint32_t, CAMMaxBlockChannels> buffer{};
  // One request even for no channel: (n - 1) div 4000 + 1 blocks, truncated toward zero.
  const std::int32_t blocks = (n - 1) / static_cast<std::int32_t>(CAMMaxBlockChannels) + 1;
  // For n = 8192 there are three blocks, starting at channels 1, 4001 and 8001 with 4000, 4000 and
  // 192 channels.
  for (std::int32_t b = 1; b <= blocks; ++b) {
    const std::int32_t f = (b - 1) * static_cast<std::int32_t>(CAMMaxBlockChannels) + 1;
    // With n = 0 this gives 0 - 1 + 1 = 0, so nothing is copied afterwards.
    const std::int32_t m = std::min(n - f + 1, static_cast<std::int32_t>(CAMMaxBlockChannels));
    bool ok = false;
    try {
      ok = FBackend.GetSpectrum(hDSC, static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(m),
                                false, buffer.data()) == 0;
    } catch (...) {
      ok = false;
    }
    // Blocks read so far stay in Spectrum, so the caller must go by the result.
    if (!ok) {
      ShowSADError("SadGetSpectrum");
      return false;
    }
    std::copy(buffer.begin(), buffer.begin() + m, Spectrum.begin() + f);
  }
  return true;
}
