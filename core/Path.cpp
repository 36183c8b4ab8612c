/*
 * Builds the program's directories from the folder of the executable, lays the stored ones over
 * them and writes them back. ReadPathValue and WritePathValue do the work on the settings store,
 * under a key that contains the program version, so versions with different version texts keep
 * separate paths. ReadData and WriteData leave the store alone unless IsZORVIK holds, and a start
 * for registering or unregistering writes no path though it may still read them.
 */
#include "core/Path.h"

#include <filesystem>

#include "core/CmdLineUtils.h"
#include "core/FileUtils.h"
#include "core/ProgVer.h"
#include "platform/ProgramIdentity.h"

using zorvik::platform::TSettings;
using zorvik::platform::TSettingsScope;

TPath* Path = nullptr;

namespace {

constexpr const char* kProductKey = "SOFTWARE\\Halvern Vodaduvo\\ZORVIK";

std::string ExecutableFolder() {
  std::string dir =
      std::filesystem::path(zorvik::platform::ExecutablePath()).parent_path().string();
  // The empty test comes first because back() needs a character. "/opt/z/app" gives "/opt/z/",
  // ready for a folder name to be appended.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Reads one stored directory into Field; the former value stays when the key
// does not open, the value cannot be read or it is empty. A key without the
// value counts as read.
bool ReadPathValue(TSettingsScope scope, const char* name, std::string& field) {
  const std::string kept = field;
  TSettings settings(scope);
  bool result = settings.OpenKeyReadOnly(ZORVIK_VersionKey());
  if (result && settings.ValueExists(name)) result = settings.ReadString(name, field);
  // Going back to the copy makes the result independent of what ReadString left in the field. An
  // empty stored value restores the former path but still returns true, so ReadData doesn't write
  // the default over it.
  if (field.empty() || !result) field = kept;
  return result;
}

bool WritePathValue(const char* name, const std::string& value, bool userFallback) {
  // Tested before a key is opened, since opening with true creates a missing key and a run that
  // unregisters the program would leave one behind.
  if (!WriteRegistryAllowed()) return true;
  TSettings settings(TSettingsScope::AllUsers);
  bool opened = settings.OpenKey(ZORVIK_VersionKey(), true);
  // The fallback covers only a key that does not open; when WriteString fails in the all-users
  // settings, the result is false and the user's own are not tried.
  if (!opened && userFallback) {
    settings = TSettings(TSettingsScope::CurrentUser);
    opened = settings.OpenKey(ZORVIK_VersionKey(), true);
  }
  return opened && settings.WriteString(name, value);
}

}  // namespace

void TPath::SetDefault() {
  // Has to come first: the defaults below, and the log folder when there is no temporary one, are
  // built from ProgramPath.
  ProgramPath = ExecutableFolder();
  LogFilePath = CreateTempPath();
  if (LogFilePath.empty()) LogFilePath = ProgramPath;
  DefaultAtomDataPath();
  DefaultCrSecDataPath();
  DefaultStopDataPath();
  DefaultSRIM2003Path();
  DLLPath = ProgramPath + "DLL/";
  UserDllPath = ProgramPath + "UserDLL/";
  DefaultPath = ProgramPath + "Default/";
  ManualPath = ProgramPath;
  XMLPath = ProgramPath + "XML/";
  MorvantisPath = ProgramPath + "Morvantis/";
  PernaltoPath = ProgramPath + "Pernalto/";
  DPASSPath = ProgramPath + "DPASS/";
  ToolsPath = ProgramPath + "Tools/";
}

void TPath::DefaultAtomDataPath() { AtomDataPath = ProgramPath + "Atom/"; }
void TPath::DefaultCrSecDataPath() { CrSecDataPath = ProgramPath + "Crsec/"; }
void TPath::DefaultStopDataPath() { StopDataPath = ProgramPath + "Stop/"; }

void TPath::DefaultSRIM2003Path() {
  SRIM2003Path.clear();
  SRIM2003PathAllUsers = false;
}

bool TPath::ReadAtomDataPath() {
  return ReadPathValue(TSettingsScope::AllUsers, "AtomDataPath", AtomDataPath);
}
bool TPath::ReadCrSecDataPath() {
  return ReadPathValue(TSettingsScope::AllUsers, "CrSecDataPath", CrSecDataPath);
}
bool TPath::ReadStopDataPath() {
  return ReadPathValue(TSettingsScope::AllUsers, "StopDataPath", StopDataPath);
}
bool TPath::ReadSRIM2003Path(TSettingsScope Key) {
  return ReadPathValue(Key, "SRIM2003Path", SRIM2003Path);
}

bool TPath::ReadSRIM2003Path() {
  // An all-users key that opens but lacks the value ends the search, because ReadPathValue counts
  // that as read; the flag is then true and the path unchanged.
  SRIM2003PathAllUsers = true;
  if (ReadSRIM2003Path(TSettingsScope::AllUsers)) return true;
  SRIM2003PathAllUsers = false;
  return ReadSRIM2003Path(TSettingsScope::CurrentUser);
}

bool TPath::WriteAtomDataPath() { return WritePathValue("AtomDataPath", AtomDataPath, false); }
bool TPath::WriteCrSecDataPath() { return WritePathValue("CrSecDataPath", CrSecDataPath, false); }
bool TPath::WriteStopDataPath() { return WritePathValue("StopDataPath", StopDataPath, false); }
bool TPath::WriteSRIM2003Path() { return WritePathValue("SRIM2003Path", SRIM2003Path, true); }

void TPath::ReadData() {
  // The defaults must be in place before the reads, which keep the former value when they find
  // nothing.
  SetDefault();
  if (!IsZORVIK()) return;
  ReadSRIM2003Path();
  // All three are read before any is written back: the first write creates
  // the settings key, after which the missing values of the others would
  // read as present and never be stored.
  const bool atom = ReadAtomDataPath();
  const bool crSec = ReadCrSecDataPath();
  const bool stop = ReadStopDataPath();
  if (!atom) WriteAtomDataPath();
  if (!crSec) WriteCrSecDataPath();
  if (!stop) WriteStopDataPath();
}

void TPath::WriteData() {
  if (!IsZORVIK()) return;
  WriteAtomDataPath();
  WriteCrSecDataPath();
  WriteStopDataPath();
  WriteSRIM2003Path();
}

// With an empty SRIM2003Path this is the bare relative "SR Module/", so the result means an
// installation only when SRIM2003Path is set.
std::string TPath::SRIM2003ModulePath() const { return SRIM2003Path + "SR Module/"; }
std::string TPath::SRIM2003ModuleName() const { return SRIM2003ModulePath() + "SRModule.exe"; }
std::string TPath::IDFTemplateFileName() const { return XMLPath + "IDF_Template.xml"; }

void PathInitialization() {
  // A repeated call replaces the object, and pointers or references into the former one become
  // invalid.
  delete Path;
  Path = new TPath();
  Path->ReadData();
}

void PathFinalization() {
  delete Path;
  Path = nullptr;
}

std::string ZORVIK_VersionKey() {
  return std::string(kProductKey) + "\\" + ProgramVersion(zorvik::platform::ExecutablePath());
}

void DeleteVersionKey() {
  TSettings(TSettingsScope::CurrentUser).DeleteKey(ZORVIK_VersionKey());
  TSettings(TSettingsScope::AllUsers).DeleteKey(ZORVIK_VersionKey());
}

bool HasWriteAccessToAllUsers() {
  return TSettings(TSettingsScope::AllUsers).OpenKey(kProductKey, true);
}

bool WriteRegistryAllowed() { return !(DoUnregServer() || DoRegServer() || DoUnregister()); }
