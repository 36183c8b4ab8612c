#pragma once
// What the preferences window decides without widgets: the values it shows,
// the order in which OK stores them, which directories the user may change,
// and the texts of its controls.

#include <array>
#include <string>

namespace zorvik::gui {

// The values of the window's controls.
struct TPreferencesValues {
  bool WhiteBackground = true;
  bool PrintWhatVisible = true;
  std::array<bool, 14> DataFormats{};  // in the order of kDataFormatFlags
  bool CreateBackup = true;
  std::string AtomDataPath, CrSecDataPath, StopDataPath, SRIM2003Path;
};

// From the three preference objects and the path object.
TPreferencesValues CurrentPreferencesValues();
// OK: the print, data and saving preferences, each written to the settings
// store, then the atomic-data, cross-section, stopping and SRIM directories
// into the path object, each written by its own writer. Results are ignored.
void StorePreferencesValues(const TPreferencesValues& Values);

// Which directory controls may be changed, and the hint of the SRIM label.
struct TDirectoryAccess {
  bool DataDirectoriesEnabled = true;  // atomic data, cross-sections, stopping
  bool SRIMEnabled = true;
  std::string SRIMHint;
};
TDirectoryAccess DirectoryAccess(bool HasWriteAccessToAllUsers, bool SRIM2003PathAllUsers);

// The text of a directory edit when it is left: a trailing "/" appended (to
// the SRIM directory only when it is not empty).
std::string DirectoryOnExit(const std::string& Text, bool IsSRIM);

// The note on the "Spectrum data" page.
std::string SpectrumDataNote();

// The titles of the folder choosers: atomic data, cross-sections, stopping, SRIM.
extern const std::array<const char*, 4> kDirectoryChooserTitles;

}  // namespace zorvik::gui
