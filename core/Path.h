#pragma once
// The program's directories: defaults below the program's own folder, four of
// them (atomic, cross-section and stopping data, the SRIM installation) kept
// in the settings store under the per-version settings key. Every directory
// name ends with "/".

#include <string>

#include "platform/SettingsStore.h"

class TPath {
 public:
  std::string ProgramPath;    // folder of the running executable
  std::string AtomDataPath;   // "Atom/"; stored as "AtomDataPath"
  std::string CrSecDataPath;  // "Crsec/"; stored as "CrSecDataPath"
  std::string StopDataPath;   // "Stop/"; stored as "StopDataPath"
  std::string DLLPath;        // "DLL/"
  std::string UserDllPath;    // "UserDLL/": the user's import plug-in
  std::string DefaultPath;    // "Default/": default setup and calculation files
  std::string ManualPath;     // the program folder: the user's guide
  std::string LogFilePath;    // temporary folder (program folder without one): calculation log
  std::string SRIM2003Path;   // empty: SRIM installation; stored as "SRIM2003Path"
  std::string XMLPath;        // "XML/": template of the XML data files
  std::string MorvantisPath;  // "Morvantis/": the outside cross-section calculator
  std::string ToolsPath;      // "Tools/"
  std::string PernaltoPath;   // "Pernalto/": the Mott cross-section calculator
  std::string DPASSPath;      // "DPASS/": DPASS and its exchange files
  // True when the SRIM path came from the all-users settings (their settings
  // key could be read), false when the user's own were consulted or nothing was read.
  bool SRIM2003PathAllUsers = false;

  TPath() = default;  // everything empty

  void SetDefault();
  void DefaultAtomDataPath();
  void DefaultCrSecDataPath();
  void DefaultStopDataPath();
  void DefaultSRIM2003Path();

  // Read from the all-users settings. False when the settings key cannot be
  // opened or the value cannot be read; the field then keeps its value, as
  // it does when the stored value is empty or missing.
  bool ReadAtomDataPath();
  bool ReadCrSecDataPath();
  bool ReadStopDataPath();
  bool ReadSRIM2003Path(zorvik::platform::TSettingsScope Key);
  // All users first; the user's own settings only when those fail.
  bool ReadSRIM2003Path();

  // Write into the all-users settings (the SRIM path into the user's own when
  // those cannot be opened). True without writing anything when writing is not
  // allowed (WriteRegistryAllowed).
  bool WriteAtomDataPath();
  bool WriteCrSecDataPath();
  bool WriteStopDataPath();
  bool WriteSRIM2003Path();

  // Defaults, then (main program only) the stored paths; a data path whose
  // settings cannot be read is written back with its default.
  void ReadData();
  // Main program only: writes the four stored paths; results ignored.
  void WriteData();

  std::string SRIM2003ModulePath() const;   // SRIM2003Path + "SR Module/"
  std::string SRIM2003ModuleName() const;   // SRIM2003ModulePath + "SRModule.exe"
  std::string IDFTemplateFileName() const;  // XMLPath + "IDF_Template.xml"
};

// The program's directories; null outside Initialization .. Finalization.
extern TPath* Path;

void PathInitialization();  // creates Path and reads it (ReadData)
void PathFinalization();

// Settings key of this program version: "SOFTWARE\Halvern Vodaduvo\ZORVIK\"
// followed by the version text of the running executable.
std::string ZORVIK_VersionKey();
// Deletes the settings key of this version from the user's, then the
// all-users settings; failures are ignored.
void DeleteVersionKey();
// Whether the product key "SOFTWARE\Halvern Vodaduvo\ZORVIK" of the all-users
// settings opens for writing (created when missing).
bool HasWriteAccessToAllUsers();
// False when the program was started with UNREGSERVER, REGSERVER or UNREGISTER.
bool WriteRegistryAllowed();
