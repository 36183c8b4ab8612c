#pragma once
// Settings store in place of the system registry: a tree of keys holding named
// string and integer values, in two scopes (all users and the current user).
// Each scope is one XML file; every change is written atomically and under a
// file lock, so several running programs can share a scope.
//
//   all users:    <install prefix>/etc/zorvik/settings.xml
//   current user: $XDG_CONFIG_HOME/zorvik/settings.xml (~/.config when unset)
//   ZORVIK_SETTINGS_DIR=<dir> redirects both to <dir>/all-users/settings.xml
//   and <dir>/user/settings.xml.
//
// Key paths use "\" between their parts ("SOFTWARE\Maker\Product\1.0"); key
// and value names are compared without regard to the case of ASCII letters.

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::platform {

enum class TSettingsScope {
  AllUsers,     // in place of HKEY_LOCAL_MACHINE
  CurrentUser,  // in place of HKEY_CURRENT_USER
};

// File that holds a scope (after the environment redirection).
std::string SettingsFileName(TSettingsScope scope);

// One open key at a time, as the registry class of the original platform.
// Every operation reports failure as false and never throws.
class TSettings {
 public:
  explicit TSettings(TSettingsScope scope = TSettingsScope::CurrentUser);

  TSettingsScope Scope() const { return FScope; }

  // Opens Key for reading and writing; CanCreate creates it (and its parents)
  // when missing. False when the key is missing and may not be created, or
  // when the scope cannot be written (no right, damaged file).
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens an existing key for reading only.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool HasOpenKey() const { return FOpen; }
  const std::string& CurrentPath() const { return FCurrentKey; }

  bool KeyExists(const std::string& key) const;
  // Deletes Key with its values and sub-keys. False when it does not exist or
  // the scope cannot be written.
  bool DeleteKey(const std::string& key);

  // Values of the open key. Reads fail when no key is open, the value is
  // missing or it has another type; the output is then unchanged.
  bool ValueExists(const std::string& name) const;
  bool ReadString(const std::string& name, std::string& value) const;
  bool ReadInteger(const std::string& name, std::int32_t& value) const;
  // A Boolean is stored as the integer 1 or 0; any integer other than 0 reads as true.
  bool ReadBool(const std::string& name, bool& value) const;
  std::vector<std::string> GetValueNames() const;

  // Writes fail on a read-only or closed key and when the scope cannot be written.
  bool WriteString(const std::string& name, const std::string& value);
  bool WriteInteger(const std::string& name, std::int32_t value);
  bool WriteBool(const std::string& name, bool value);
  bool DeleteValue(const std::string& name);

 private:
  TSettingsScope FScope;
  bool FOpen = false;
  bool FReadOnly = true;
  std::string FCurrentKey;
};

}  // namespace zorvik::platform
