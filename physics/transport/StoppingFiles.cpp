/*
 * Supplies what the makers of stopping tables share: the energy grid, the text of a table, and the
 * writing of files with an error message that names the likely cause. StoppingTableText asks the
 * given Columns function for both stopping values at each energy, and WriteGeneratedFile stores
 * such a text. When a write fails, the reason is worked out afterwards from the folder, the error
 * code and the free space.
 */
#include "physics/transport/StoppingFiles.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/StringUtils.h"
#include "platform/AtomicFile.h"

namespace {

// From 1 keV, 1000 points at this factor reach about 4e5 keV. The light-ion limit ends such a grid
// after 838 points, at about 49560 keV.
constexpr int kGridPoints = 1000;
constexpr double kGridFactor = 1.013;
constexpr double kLightIonEMax = 50000;  // keV, for Z1 <= 2
// Below this many free bytes the folder's file system counts as full.
constexpr std::uintmax_t kMinFreeBytes = 1000;
constexpr const char* kModelNotWritable = "The file or the directory are not writable.";

// Trailing slashes are dropped, but a lone "/" stays the root. An empty name, as FolderOf gives
// for a file without a folder, is no folder.
bool IsFolder(const std::string& Folder) {
  std::string name = Folder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  std::error_code ec;
  return !name.empty() && std::filesystem::is_directory(name, ec);
}

bool DiskFull(const std::string& Folder, int ErrorCode) {
  // The error code decides first: an exhausted quota can stop a write although the file system
  // still has room.
  if (ErrorCode == ENOSPC || ErrorCode == EDQUOT) return true;
  std::error_code ec;
  const auto space = std::filesystem::space(Folder, ec);
  // If the free space cannot be determined, the disk does not count as full.
  return !ec && space.available < kMinFreeBytes;
}

}  // namespace

std::vector<double> StoppingEnergyGrid(double First, int Z1) {
  std::vector<double> energies;
  energies.reserve(kGridPoints);
  double E = First;
  for (int k = 0; k < kGridPoints; ++k) {
    if (Z1 <= 2 && E > kLightIonEMax) break;
    energies.push_back(E);
    E *= kGridFactor;
  }
  return energies;
}

// The product is 1 to within rounding.
double GeneratedTableFirstEnergy() { return 0.9871668311944719 * kGridFactor; }

std::string StoppingTableLine(double E, double Se, double Sn) {
  std::string line = FormatReal23(E);
  line += ' ';
  line += FormatReal23(Se);
  line += ' ';
  line += FormatReal23(Sn);
  line += kCRLF;
  return line;
}

std::string StoppingTableText(const std::vector<double>& Energies,
                              const TStoppingColumns& Columns) {
  std::string text;
  // Only an estimate of the line length; longer lines merely make the string grow.
  text.reserve(Energies.size() * 72);
  for (double E : Energies) {
    const auto [Se, Sn] = Columns(E);
    text += StoppingTableLine(E, Se, Sn);
  }
  return text;
}

// The slash is kept: /data/a.txt gives /data/, so a file name can be appended directly.
std::string FolderOf(const std::string& FileName) {
  const std::size_t slash = FileName.find_last_of('/');
  return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

// The checks run from the specific to the general: a missing folder, then a full disk, and
// NotWritable only when neither applies.
std::string WriteFailureReason(const std::string& Folder, int ErrorCode,
                               std::string_view NotWritable, bool PreferencesHint) {
  if (!IsFolder(Folder)) {
    std::string text = ConcatWords("Directory", Folder, "does not exist.");
    if (PreferencesHint) {
      text += kCRLF;
      text += ConcatWords("Please check the stopping power data directory in",
                          "Options > Preferences : Directories", ".");
    }
    return text;
  }
  if (DiskFull(Folder, ErrorCode)) return "Disk is full.";
  return std::string(NotWritable);
}

std::string WriteFailureText(const std::string& FileName, int ErrorCode,
                             std::string_view NotWritable, bool PreferencesHint) {
  return ConcatWords("Unable to write to file", FileName, ".") + std::string(kCRLF) +
         WriteFailureReason(FolderOf(FileName), ErrorCode, NotWritable, PreferencesHint);
}

bool WriteGeneratedFile(const std::string& FileName, std::string_view Text, std::string_view Title,
                        std::string_view NotWritable, bool PreferencesHint) {
  int err = 0;
  if (zorvik::platform::WriteFileAtomically(FileName, Text, &err)) return true;
  ReaderMessages().ShowError(Title, WriteFailureText(FileName, err, NotWritable, PreferencesHint));
  return false;
}

bool CanCreateModelTable(const std::string& FileName, std::string_view Title) {
  if (IsDirectoryWriteable(FolderOf(FileName))) return true;
  // Nothing has been written yet, so there is no error code; with 0, only the free space can point
  // to a full disk.
  ReaderMessages().ShowError(Title, WriteFailureText(FileName, 0, kModelNotWritable, true));
  return false;
}

bool WriteModelTable(const std::string& FileName, std::string_view Text, std::string_view Title) {
  return WriteGeneratedFile(FileName, Text, Title, kModelNotWritable, true);
}

// A folder of that name does not count, and an error during the query gives false instead of an
// exception. The content is not looked at, so an empty file exists too.
bool TableFileExists(const std::string& FileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(FileName, ec);
}
