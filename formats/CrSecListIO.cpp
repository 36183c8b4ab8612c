/*
 * Keeps a text index of the R33 files below the data folder in step with the disk. A rebuild walks
 * the folders, turns usable file headers into items and gathers them in memory; an update copies
 * the old items except those of today's files and appends freshly read ones. Either way the text
 * then replaces the list file in one step. The update matches files by their name in list form,
 * relative with backslashes, so disk paths go through AbsPathToRelPath first. The two forms passed
 * along carry the Stop flag and the names of ignored files.
 */
#include "formats/CrSecListIO.h"

#include <fnmatch.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "core/FileUtils.h"
#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "formats/R33IO.h"
#include "platform/AtomicFile.h"
#include "platform/StatusSink.h"

namespace fs = std::filesystem;

namespace {

const char* const CRLF = "\r\n";

std::string WithBackslashes(std::string Name) {
  std::replace(Name.begin(), Name.end(), '/', '\\');
  return Name;
}

// Only A to Z are folded, so the result does not depend on the locale and other bytes must match
// exactly. Texts of different length are unequal.
bool SameTextAscii(std::string_view A, std::string_view B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char a, char b) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return lower(a) == lower(b);
  });
}

// Integers and reals of one item line; false when there are fewer than N
// numbers or an integer field holds something else.
template <std::size_t N>
bool ReadNumbers(TFreeFormatReader& F, std::array<double, N>& Values) {
  std::string line;
  if (!F.ReadLine(line)) return false;
  // StrToVal delivers up to five numbers, so N must not exceed 5. Numbers beyond the N wanted are
  // accepted and dropped.
  double v[5];
  int count = 0;
  StrToVal(line, v[0], v[1], v[2], v[3], v[4], count);
  if (count < static_cast<int>(N)) return false;
  std::copy_n(v, N, Values.begin());
  return true;
}

template <class T>
bool ToInteger(double Value, T& Field) {
  // The range is checked before the cast because converting an out-of-range double to an integer
  // is undefined. For an 8-bit field -1 passes, while 2.5 and 128 are refused; NaN fails the first
  // comparison, since it differs from itself.
  if (Value != std::trunc(Value) || Value < std::numeric_limits<T>::min() ||
      Value > std::numeric_limits<T>::max())
    return false;
  Field = static_cast<T>(Value);
  return true;
}

// Reads the lines in the order WriteItemInCrSecList writes them. All seven are consumed before any
// integer is checked, so an item refused for a bad integer leaves the reader at the start of the
// next one. D may be partly filled on failure; ReadItemInCrSecList clears it.
bool ReadItem(TFreeFormatReader& F, TCrSecData& D) {
  std::string fileName;
  if (!F.ReadLine(fileName) || !F.ReadLine(D.Reaction) || !F.ReadLine(D.Source)) return false;
  D.FileName = WithBackslashes(fileName);
  std::array<double, 3> kinds;
  std::array<double, 4> charges;
  std::array<double, 5> masses;
  std::array<double, 2> energies;
  if (!ReadNumbers(F, kinds) || !ReadNumbers(F, charges) || !ReadNumbers(F, masses) ||
      !ReadNumbers(F, energies))
    return false;
  int allIsotopes = 0;
  std::int8_t kind = 0;
  if (!ToInteger(kinds[0], kind) || !ToInteger(kinds[1], D.DataTyp) ||
      !ToInteger(kinds[2], allIsotopes) || !ToInteger(charges[0], D.ZAA) ||
      !ToInteger(charges[1], D.ZA) || !ToInteger(charges[2], D.ZB) || !ToInteger(charges[3], D.ZBB))
    return false;
  // A kind the program does not know reads as unknown; the validation
  // refuses it.
  D.Typ = ModeFromNumber<TCrSecKind>(kind).value_or(TCrSecKind::Unknown);
  D.AllIsotopes = allIsotopes != 0;
  D.MAA = masses[0];
  D.MA = masses[1];
  D.MB = masses[2];
  D.MBB = masses[3];
  D.Q = masses[4];
  D.EMin = energies[0];
  D.EMax = energies[1];
  return true;
}

const char* ProgressCaption(TSimulationMode SimulationMode) {
  switch (SimulationMode) {
    case TSimulationMode::Particles:
      return "Creating list of cross-section data files...";
    case TSimulationMode::GammaLines:
      return "Creating list of PIGE cross-section data files...";
    default:
      return TReactListProgressForm::DesignCaption;
  }
}

// Header of one R33 file: an item when usable, an entry of the ignored list
// when damaged, nothing when the simulation cannot use it. True when ignored.
bool ListFile(const std::string& FileName, std::ostream& F, TSimulationMode SimulationMode,
              TReactIgnoredForm& IgnoredForm) {
  TCrSecData data(0, false);
  data.FileName = FileName;
  bool error = false, usable = false;
  ReadR33FileHeader(data, error, usable);
  // Usability is decided before damage, so a damaged file that this simulation mode could not use
  // anyway is passed over without a report.
  usable = usable && data.UsableData(SimulationMode);
  if (!usable) return false;
  if (error) {
    IgnoredForm.ListBox.push_back(FileName);
    return true;
  }
  WriteItemInCrSecList(F, data);
  return false;
}

// Entries of a folder by name: R33 files or folders (symbolic links to
// folders are not followed, so a loop of links cannot trap the scan).
std::vector<std::string> Entries(const std::string& Dir, bool Folders) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep an unreadable folder from throwing: it gives no names, and an
  // error midway ends the loop with the names found so far.
  for (fs::directory_iterator it(Dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    const std::string name = it->path().filename().string();
    if (Folders) {
      if (!it->is_symlink(typeEc) && it->is_directory(typeEc)) names.push_back(name);
    } else if (it->is_regular_file(typeEc) && ::fnmatch("*.r33", name.c_str(), FNM_CASEFOLD) == 0) {
      names.push_back(name);
    }
  }
  // Directory iteration has no defined order; sorting makes repeated builds of the same folder
  // give the same list.
  std::sort(names.begin(), names.end());
  return names;
}

std::chrono::system_clock::time_point StartOfToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  // Lets mktime work out whether daylight saving time applies at midnight. On the day of a clock
  // change the flag for the current time can differ from the one for 00:00.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

void ShowListWriteError(const std::string& ListName) {
  if (MessageDlgX == nullptr) return;
  MessageDlgX->ShowError(
      "List of cross-sections could not be written",
      ConcatWords("The list of cross-sections could not be written to file", ListName, "."));
}

}  // namespace

std::string CrSecListFileName(TSimulationMode SimulationMode) {
  return SimulationMode == TSimulationMode::GammaLines ? "CRSEC_PIGE.LST" : "CRSEC.LST";
}

// With the data path "/d/CrSec/", "/d/CrSec/sub/a.r33" becomes "sub\a.r33". The first occurrence
// of the data path counts, and whatever stands before it is dropped.
std::string AbsPathToRelPath(const std::string& APath) {
  if (Path == nullptr || Path->CrSecDataPath.empty()) return {};
  const std::size_t p = APath.find(Path->CrSecDataPath);
  if (p == std::string::npos) return {};
  return WithBackslashes(APath.substr(p + Path->CrSecDataPath.size()));
}

// The line order and the fields per line must stay in step with ReadItem, which finds values by
// position alone.
void WriteItemInCrSecList(std::ostream& F, const TCrSecData& D) {
  F << WithBackslashes(D.FileName) << CRLF << D.Reaction << CRLF << D.Source << CRLF;
  // The cast makes DataTyp print as a number even if its type is character-sized, which a stream
  // would write as a character.
  F << ModeNumber(D.Typ) << ' ' << static_cast<int>(D.DataTyp) << ' ' << (D.AllIsotopes ? 1 : 0)
    << CRLF;
  F << D.ZAA << ' ' << D.ZA << ' ' << D.ZB << ' ' << D.ZBB << CRLF;
  F << FormatReal23(D.MAA) << ' ' << FormatReal23(D.MA) << ' ' << FormatReal23(D.MB) << ' '
    << FormatReal23(D.MBB) << ' ' << FormatReal23(D.Q) << CRLF;
  F << FormatReal23(D.EMin) << ' ' << FormatReal23(D.EMax) << CRLF;
}

bool ReadItemInCrSecList(TFreeFormatReader& F, TCrSecData& CrSecData) {
  CrSecData.Reset();
  if (ReadItem(F, CrSecData)) return true;
  // ReadItem may already have stored a file name before it failed, and a half-read item must not
  // match a file.
  CrSecData.Reset();
  return false;
}

// Dir must end with "/", because the names are appended to it directly. The Stop flag is looked at
// before each file, so a click handled during one file takes effect before the next.
bool WriteCrSecListFromDir(const std::string& Dir, std::ostream& F, TSimulationMode SimulationMode,
                           TReactListProgressForm& ProgressForm, TReactIgnoredForm& IgnoredForm) {
  bool ignored = false;
  for (const std::string& name : Entries(Dir, false)) {
    if (ProgressForm.Abort) break;
    const std::string fileName = AbsPathToRelPath(Dir + name);
    ProgressForm.SetFileNameLabel(fileName, SimulationMode);
    zorvik::platform::ProcessPendingMessages();  // lets Stop be pressed
    if (ListFile(fileName, F, SimulationMode, IgnoredForm)) ignored = true;
  }
  return ignored;
}

// For "data/" holding the folder "A" it first descends into "data/A/" and then lists the files of
// "data/" itself. After Stop the calls still open on the way up add nothing, since both loops test
// the flag first.
bool WriteCrSecListFromDirX(const std::string& Dir, std::ostream& F, TSimulationMode SimulationMode,
                            TReactListProgressForm& ProgressForm, TReactIgnoredForm& IgnoredForm) {
  bool ignored = false;
  for (const std::string& name : Entries(Dir, true)) {
    if (ProgressForm.Abort) break;
    if (WriteCrSecListFromDirX(Dir + name + "/", F, SimulationMode, ProgressForm, IgnoredForm))
      ignored = true;
  }
  if (WriteCrSecListFromDir(Dir, F, SimulationMode, ProgressForm, IgnoredForm)) ignored = true;
  return ignored;
}

bool WriteCrSecList(TSimulationMode SimulationMode, TReactListProgressForm& ProgressForm,
                    TReactIgnoredForm& IgnoredForm) {
  if (Path == nullptr) return false;
  const std::string dataPath = Path->CrSecDataPath;
  const std::string listName = dataPath + CrSecListFileName(SimulationMode);
  // Checked before the scan, so a long build is not spent on a list that cannot be stored.
  if (!IsDirectoryWriteable(dataPath)) {
    ShowListWriteError(listName);
    return false;
  }
  ProgressForm.Caption = ProgressCaption(SimulationMode);
  ProgressForm.Show();
  zorvik::platform::ProcessPendingMessages();
  // Must come after Show, which sets the expected number of files back to 0. The caption can be
  // set earlier because showing the form leaves it alone.
  ProgressForm.SetBaseDirNameLabel(dataPath);
  IgnoredForm.ListBox.clear();

  // The list is built in memory and replaces the old one in one step, so a
  // stopped or failed build never leaves a partial list behind.
  std::ostringstream items;
  const bool ignored =
      WriteCrSecListFromDirX(dataPath, items, SimulationMode, ProgressForm, IgnoredForm);
  bool written = false;
  if (!ProgressForm.Abort) {
    written = zorvik::platform::WriteFileAtomically(listName, items.str());
    if (!written) ShowListWriteError(listName);
  }
  ProgressForm.Close();
  // Also reached after Stop, and then reports the files ignored up to that point.
  if (ignored) IgnoredForm.ShowModal();
  return written;
}

bool WriteCrSecList(TSimulationMode SimulationMode) {
  const std::unique_ptr<TReactListProgressForm> progress = CreateReactListProgressForm();
  const std::unique_ptr<TReactIgnoredForm> ignored = CreateReactIgnoredForm();
  return WriteCrSecList(SimulationMode, *progress, *ignored);
}

void UpdateCrSecList(TSimulationMode SimulationMode, TReactListProgressForm& ProgressForm,
                     TReactIgnoredForm& IgnoredForm) {
  if (Path == nullptr) return;
  const std::string listName = Path->CrSecDataPath + CrSecListFileName(SimulationMode);
  std::vector<std::string> newFiles =
      FilesCreatedAfterDate(Path->CrSecDataPath, "*.r33", StartOfToday());
  // Brought into the form stored in the list; otherwise FileInList would find no match and the
  // refreshed files would be listed twice.
  for (std::string& name : newFiles) name = AbsPathToRelPath(name);
  if (newFiles.empty()) return;

  ProgressForm.Caption = ProgressCaption(SimulationMode);
  ProgressForm.Show();
  zorvik::platform::ProcessPendingMessages();
  ProgressForm.Set_MaxFileNames(static_cast<int>(newFiles.size()));
  IgnoredForm.ListBox.clear();

  TFreeFormatReader list;
  // An update needs an existing list to extend; without one it ends here and creates none.
  if (!list.Open(listName)) {
    ProgressForm.Close();
    return;
  }
  std::ostringstream items;
  TCrSecData item(0, false);
  // Items of today's files are left out here and appended again below from their current headers.
  // A file that has become unusable thereby drops out, and refreshed items move to the end of the
  // list.
  while (!list.Eof())
    if (ReadItemInCrSecList(list, item) && !FileInList(item.FileName, newFiles))
      WriteItemInCrSecList(items, item);

  bool ignored = false;
  for (const std::string& name : newFiles) {
    ProgressForm.SetFileNameLabel(name, SimulationMode);
    zorvik::platform::ProcessPendingMessages();
    if (ListFile(name, items, SimulationMode, IgnoredForm)) ignored = true;
  }
  zorvik::platform::WriteFileAtomically(listName, items.str());
  ProgressForm.Close();
  if (ignored) IgnoredForm.ShowModal();
}

void UpdateCrSecList(TSimulationMode SimulationMode) {
  const std::unique_ptr<TReactListProgressForm> progress = CreateReactListProgressForm();
  const std::unique_ptr<TReactIgnoredForm> ignored = CreateReactIgnoredForm();
  UpdateCrSecList(SimulationMode, *progress, *ignored);
}

// Reads the list from disk at each call and stops at the first match, so the answer reflects the
// stored list, not the data folder.
bool InCrSecList(const std::string& FileName, TSimulationMode SimulationMode) {
  if (Path == nullptr) return false;
  TFreeFormatReader list;
  if (!list.Open(Path->CrSecDataPath + CrSecListFileName(SimulationMode))) return false;
  TCrSecData item(0, false);
  while (!list.Eof())
    if (ReadItemInCrSecList(list, item) && SameTextAscii(item.GenericFileName(), FileName))
      return true;
  return false;
}
