/*
 * Holds three groups of Boolean user choices and keeps them in the current user's settings. Each
 * constructor sets the defaults, tries to read the stored values and writes the defaults when that
 * fails. The print and saving groups go through ReadValues and WriteValues, while the format flags
 * loop over kDataFormatFlags. PreferencesInitialization creates the global objects and
 * PreferencesFinalization deletes them.
 */
#include "gui/main/Preferences.h"

#include <initializer_list>
#include <utility>

#include "core/Path.h"
#include "platform/SettingsStore.h"

namespace zorvik::gui {

using zorvik::platform::TSettings;
using zorvik::platform::TSettingsScope;

TPrintPreferences* PrintPreferences = nullptr;
TDataPreferences* DataPreferences = nullptr;
TSavePreferences* SavePreferences = nullptr;

// Ties each stored name to its default, its caption and the member that holds it, so that
// defaults, reading, writing and the preferences dialog loop over the same rows. A new format
// needs a member and a row here, and the array size raised both here and in the header.
const std::array<TDataFormatFlag, 14> kDataFormatFlags = {{
    {"ASCII Visible", true, "ASCII", &TDataPreferences::ASCIIVisible},
    {"ASCII One Column Visible", false, "ASCII (one column)",
     &TDataPreferences::ASCIIOneColumnVisible},
    {"AVA Visible", true, "Canberra AVA", &TDataPreferences::AVAVisible},
    {"CAM Visible", true, "Canberra CAM", &TDataPreferences::CAMVisible},
    {"Energy Visible", true, "Energy/Counts", &TDataPreferences::EnergyVisible},
    {"IAEA Visible", false, "IAEA SPE", &TDataPreferences::IAEAVisible},
    {"IDF Visible", true, "XZVK and IDF", &TDataPreferences::IDFVisible},
    {"Quom Visible", false, "Quom", &TDataPreferences::QuomVisible},
    {"ISI Visible", false, "ISI", &TDataPreferences::ISIVisible},
    {"MCERD Visible", false, "MCERD", &TDataPreferences::MCERDVisible},
    {"MPA Visible", true, "Fast MPA", &TDataPreferences::MPAVisible},
    {"RUMP Spectrum Visible", true, "RUMP spectrum", &TDataPreferences::RUMPSpectrumVisible},
    {"Swallow Visible", false, "Swallow", &TDataPreferences::SwallowVisible},
    {"User Visible", true, "User", &TDataPreferences::UserVisible},
}};

namespace {

using TBoolValue = std::pair<const char*, bool*>;

// Reads every value in order into copies; the fields change only when all
// of them could be read.
bool ReadValues(std::initializer_list<TBoolValue> Values) {
  TSettings settings(TSettingsScope::CurrentUser);
  if (!settings.OpenKeyReadOnly(ZORVIK_VersionKey())) return false;
  // The buffer limits a call to 16 values; the lists passed here hold one or two.
  bool read[16];
  std::size_t n = 0;
  for (const TBoolValue& v : Values)
    if (!settings.ReadBool(v.first, read[n++])) return false;
  // Starting again at 0 pairs each field with the value read under its own name.
  n = 0;
  for (const TBoolValue& v : Values) *v.second = read[n++];
  return true;
}

// Unlike reading, writing is not all or nothing: when the second value fails, the first is already
// stored.
bool WriteValues(std::initializer_list<std::pair<const char*, bool>> Values) {
  if (!WriteRegistryAllowed()) return true;
  TSettings settings(TSettingsScope::CurrentUser);
  if (!settings.OpenKey(ZORVIK_VersionKey(), true)) return false;
  for (const auto& v : Values)
    if (!settings.WriteBool(v.first, v.second)) return false;
  return true;
}

}  // namespace

// --- Print ----------------------------------------------------------------

TPrintPreferences::TPrintPreferences() {
  SetDefault();
  if (!ReadRegistry()) WriteRegistry();
}

void TPrintPreferences::SetDefault() {
  WhiteBackground = true;
  PrintWhatVisible = true;
}

bool TPrintPreferences::ReadRegistry() {
  return ReadValues(
      {{"White Background", &WhiteBackground}, {"Print What Visible", &PrintWhatVisible}});
}

bool TPrintPreferences::WriteRegistry() const {
  return WriteValues(
      {{"White Background", WhiteBackground}, {"Print What Visible", PrintWhatVisible}});
}

// --- Spectrum data --------------------------------------------------------

TDataPreferences::TDataPreferences() {
  SetDefault();
  // One missing value fails the whole read. With 13 of the 14 flags stored, all fields keep their
  // defaults, and where writing is allowed the defaults replace those 13 as well.
  if (!ReadRegistry()) WriteRegistry();
}

void TDataPreferences::SetDefault() {
  // Field is a pointer to member, so this->* reaches that row's flag in this object.
  for (const TDataFormatFlag& f : kDataFormatFlags) this->*f.Field = f.Default;
}

bool TDataPreferences::ReadRegistry() {
  TSettings settings(TSettingsScope::CurrentUser);
  if (!settings.OpenKeyReadOnly(ZORVIK_VersionKey())) return false;
  // Collects the values first: if a later row cannot be read, the flags of the earlier rows are
  // still unchanged.
  std::array<bool, kDataFormatFlags.size()> read{};
  for (std::size_t i = 0; i < kDataFormatFlags.size(); ++i)
    if (!settings.ReadBool(kDataFormatFlags[i].ValueName, read[i])) return false;
  for (std::size_t i = 0; i < kDataFormatFlags.size(); ++i)
    this->*kDataFormatFlags[i].Field = read[i];
  return true;
}

bool TDataPreferences::WriteRegistry() const {
  if (!WriteRegistryAllowed()) return true;
  TSettings settings(TSettingsScope::CurrentUser);
  if (!settings.OpenKey(ZORVIK_VersionKey(), true)) return false;
  for (const TDataFormatFlag& f : kDataFormatFlags)
    if (!settings.WriteBool(f.ValueName, this->*f.Field)) return false;
  return true;
}

// --- Saving ---------------------------------------------------------------

TSavePreferences::TSavePreferences() {
  SetDefault();
  if (!ReadRegistry()) WriteRegistry();
}

void TSavePreferences::SetDefault() { CreateBackup = true; }

bool TSavePreferences::ReadRegistry() { return ReadValues({{"Create Backup", &CreateBackup}}); }

bool TSavePreferences::WriteRegistry() const {
  return WriteValues({{"Create Backup", CreateBackup}});
}

// --- Life -----------------------------------------------------------------

void PreferencesInitialization() {
  // Deletes the objects of an earlier call, which would otherwise leak; on the first call the
  // pointers are null and nothing happens.
  PreferencesFinalization();
  PrintPreferences = new TPrintPreferences;
  DataPreferences = new TDataPreferences;
  SavePreferences = new TSavePreferences;
}

void PreferencesFinalization() {
  // Goes in the reverse order of creation. Each pointer is set to null after its delete, so a
  // second call deletes nothing twice.
  delete SavePreferences;
  SavePreferences = nullptr;
  delete DataPreferences;
  DataPreferences = nullptr;
  delete PrintPreferences;
  PrintPreferences = nullptr;
}

}  // namespace zorvik::gui
