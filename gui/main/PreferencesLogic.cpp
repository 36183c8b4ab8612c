/*
 * Moves the preference values between the global preference and path objects and a plain
 * TPreferencesValues, so that a window can edit a copy. CurrentPreferencesValues fills the copy
 * and StorePreferencesValues writes it back, one object after the other. Either one skips an
 * object that is null. The remaining functions work out texts and access rights from their
 * arguments alone.
 */
#include "gui/main/PreferencesLogic.h"

#include "core/Path.h"
#include "core/StringUtils.h"
#include "gui/main/Preferences.h"

namespace zorvik::gui {

const std::array<const char*, 4> kDirectoryChooserTitles = {
    "Select ZORVIK atomic data directory", "Select ZORVIK cross section data directory",
    "Select ZORVIK stopping data directory", "Select SRIM directory"};

TPreferencesValues CurrentPreferencesValues() {
  TPreferencesValues v;
  if (PrintPreferences) {
    v.WhiteBackground = PrintPreferences->WhiteBackground;
    v.PrintWhatVisible = PrintPreferences->PrintWhatVisible;
  }
  // Entry i of kDataFormatFlags holds a pointer to member, so position i in DataFormats stands for
  // the same flag here and in StorePreferencesValues. Without DataPreferences the table's default
  // is taken.
  for (std::size_t i = 0; i < kDataFormatFlags.size(); ++i)
    v.DataFormats[i] =
        DataPreferences ? DataPreferences->*kDataFormatFlags[i].Field : kDataFormatFlags[i].Default;
  if (SavePreferences) v.CreateBackup = SavePreferences->CreateBackup;
  if (Path) {
    v.AtomDataPath = Path->AtomDataPath;
    v.CrSecDataPath = Path->CrSecDataPath;
    v.StopDataPath = Path->StopDataPath;
    v.SRIM2003Path = Path->SRIM2003Path;
  }
  return v;
}

void StorePreferencesValues(const TPreferencesValues& Values) {
  if (PrintPreferences) {
    PrintPreferences->WhiteBackground = Values.WhiteBackground;
    PrintPreferences->PrintWhatVisible = Values.PrintWhatVisible;
    PrintPreferences->WriteRegistry();
  }
  if (DataPreferences) {
    for (std::size_t i = 0; i < kDataFormatFlags.size(); ++i)
      DataPreferences->*kDataFormatFlags[i].Field = Values.DataFormats[i];
    DataPreferences->WriteRegistry();
  }
  if (SavePreferences) {
    SavePreferences->CreateBackup = Values.CreateBackup;
    SavePreferences->WriteRegistry();
  }
  if (Path) {
    // Each path is assigned before its writer runs, because the writer takes no argument.
    Path->AtomDataPath = Values.AtomDataPath;
    Path->WriteAtomDataPath();
    Path->CrSecDataPath = Values.CrSecDataPath;
    Path->WriteCrSecDataPath();
    Path->StopDataPath = Values.StopDataPath;
    Path->WriteStopDataPath();
    Path->SRIM2003Path = Values.SRIM2003Path;
    Path->WriteSRIM2003Path();
  }
}

TDirectoryAccess DirectoryAccess(bool HasWriteAccessToAllUsers, bool SRIM2003PathAllUsers) {
  TDirectoryAccess a;
  a.SRIMHint = "Base path where the SRIM program is installed.";
  if (HasWriteAccessToAllUsers) return a;
  a.DataDirectoriesEnabled = false;
  // Without write access the SRIM path stays editable as long as it is not the one shared by all
  // users.
  if (SRIM2003PathAllUsers) {
    a.SRIMEnabled = false;
    a.SRIMHint =
        "Base path where the SRIM program is installed. ZORVIK must be run as Administrator in "
        "order to change this path.";
  }
  return a;
}

std::string DirectoryOnExit(const std::string& Text, bool IsSRIM) {
  if (IsSRIM && Text.empty()) return Text;
  // "data" becomes "data/", while "data/" is returned unchanged, so leaving the edit twice adds
  // nothing.
  if (!Text.empty() && Text.back() == '/') return Text;
  return Text + "/";
}

std::string SpectrumDataNote() {
  return DQuotedStr(
      "The following spectrum data file formats can be read. Checked items are available in the",
      "File > Read spectrum data", "menu.");
}

}  // namespace zorvik::gui
