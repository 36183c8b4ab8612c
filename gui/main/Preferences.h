#pragma once
// The user's choices that belong to no document: how to print, which
// spectrum file formats the read-spectrum menu offers, and whether saving
// keeps a backup. Each object lives under the per-version settings key of
// the current user as Boolean values (1 and 0); it is read once at start-up
// and written back with its defaults when the read fails.

#include <array>

namespace zorvik::gui {

class TPrintPreferences {
 public:
  bool WhiteBackground = true;   // "White Background"
  bool PrintWhatVisible = true;  // "Print What Visible"

  // Defaults, then the stored values; on a failed read the defaults are written.
  TPrintPreferences();
  void SetDefault();
  // All values or none: a missing value keeps every field as it was.
  bool ReadRegistry();
  // True without writing while WriteRegistryAllowed is false.
  bool WriteRegistry() const;
};

class TDataPreferences {
 public:
  bool ASCIIVisible = true;
  bool ASCIIOneColumnVisible = false;
  bool AVAVisible = true;
  bool CAMVisible = true;
  bool EnergyVisible = true;
  bool IAEAVisible = false;
  bool IDFVisible = true;
  bool QuomVisible = false;
  bool ISIVisible = false;
  bool MCERDVisible = false;
  bool MPAVisible = true;
  bool RUMPSpectrumVisible = true;
  bool SwallowVisible = false;
  bool UserVisible = true;

  TDataPreferences();
  void SetDefault();
  bool ReadRegistry();
  bool WriteRegistry() const;
};

class TSavePreferences {
 public:
  bool CreateBackup = true;  // "Create Backup"

  TSavePreferences();
  void SetDefault();
  bool ReadRegistry();
  bool WriteRegistry() const;
};

// One spectrum file format of the data preferences, in stored order.
struct TDataFormatFlag {
  const char* ValueName;  // name of the stored value
  bool Default;
  const char* Caption;  // caption of its check box
  bool TDataPreferences::*Field;
};
extern const std::array<TDataFormatFlag, 14> kDataFormatFlags;

// The program's preferences; null outside Initialization .. Finalization.
extern TPrintPreferences* PrintPreferences;
extern TDataPreferences* DataPreferences;
extern TSavePreferences* SavePreferences;

// Creates (and reads) the three objects in this order, after the paths.
void PreferencesInitialization();
void PreferencesFinalization();

}  // namespace zorvik::gui
