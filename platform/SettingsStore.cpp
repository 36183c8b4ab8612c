/*
 * Keeps a tree of keys and values in one XML file per scope and offers it through TSettings. No
 * tree stays in memory between calls: an open key is just a path, and each operation loads the
 * file again and looks that path up, so changes by other programs are seen. Changes go through
 * ModifyScope, which locks, loads, applies a callback and saves. Reads go through ReadScope
 * without the lock and rely on the file being replaced atomically. An open key can therefore
 * vanish between two calls, and reads and writes then fail.
 */
#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/AtomicFile.h"

#ifndef ZORVIK_SYSCONF_DIR
#define ZORVIK_SYSCONF_DIR "/usr/local/etc"
#endif

namespace zorvik::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRootElement = "zorvik-settings";

// IsInteger selects the field that counts: Number when true, Text when false. The other one keeps
// its default and is not saved.
struct Value {
  std::string Name;
  bool IsInteger = false;
  std::string Text;         // string values
  std::int32_t Number = 0;  // integer values
};

struct Key {
  std::string Name;
  std::vector<Value> Values;
  // Sub-keys are held by value, so copying or erasing a key takes its whole subtree along. A
  // vector of the still incomplete Key is allowed since C++17.
  std::vector<Key> Keys;
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Empty parts are dropped, so "\A\\B\" gives A and B, and an empty path gives no parts, which
// stands for the root of the scope.
std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string JoinKeyPath(const std::vector<std::string>& parts) {
  std::string path;
  for (const auto& p : parts) {
    if (!path.empty()) path += '\\';
    path += p;
  }
  return path;
}

Key* FindChild(Key& k, const std::string& name) {
  for (auto& c : k.Keys)
    if (SameName(c.Name, name)) return &c;
  return nullptr;
}

// The result points into the tree's vectors: it is valid only while the tree lives and no key is
// added or erased beside it or its ancestors.
Key* FindKey(Key& root, const std::vector<std::string>& parts) {
  Key* k = &root;
  for (const auto& p : parts) {
    k = FindChild(*k, p);
    if (!k) return nullptr;
  }
  return k;
}

Key& CreateKey(Key& root, const std::vector<std::string>& parts) {
  Key* k = &root;
  for (const auto& p : parts) {
    Key* c = FindChild(*k, p);
    if (!c) {
      // Adding a child may move its siblings in memory, but not k itself, which lives in its
      // parent's vector; c is therefore taken after the insertion.
      k->Keys.push_back(Key{p, {}, {}});
      c = &k->Keys.back();
    }
    k = c;
  }
  return *k;
}

Value* FindValue(Key& k, const std::string& name) {
  for (auto& v : k.Values)
    if (SameName(v.Name, name)) return &v;
  return nullptr;
}

// ---- XML file -------------------------------------------------------------

std::string NodeAttribute(xmlNodePtr node, const char* name, bool& present) {
  xmlChar* a = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  present = a != nullptr;
  std::string s = a ? reinterpret_cast<const char*>(a) : "";
  // libxml2 hands out a copy of the attribute that the caller must free; the text is in s by now.
  xmlFree(a);
  return s;
}

// Fills key from the child elements of node, calling itself for each nested key. Any unknown
// element, missing name or bad value makes the whole parse fail, so that a file not fully
// understood is never saved back with parts lost. What was already added stays in key; LoadTree
// clears it.
bool ParseKey(xmlNodePtr node, Key& key) {
  for (xmlNodePtr c = node->children; c; c = c->next) {
    // Skips the line breaks and indentation that SaveTree's formatted output puts between
    // elements, and comments as well.
    if (c->type != XML_ELEMENT_NODE) continue;
    const std::string tag = reinterpret_cast<const char*>(c->name);
    bool hasName = false;
    std::string name = NodeAttribute(c, "name", hasName);
    if (!hasName) return false;
    if (tag == "key") {
      key.Keys.push_back(Key{name, {}, {}});
      if (!ParseKey(c, key.Keys.back())) return false;
    } else if (tag == "value") {
      bool hasType = false;
      const std::string type = NodeAttribute(c, "type", hasType);
      xmlChar* content = xmlNodeGetContent(c);
      std::string text = content ? reinterpret_cast<const char*>(content) : "";
      xmlFree(content);
      Value v;
      v.Name = name;
      if (type == "integer") {
        v.IsInteger = true;
        // The number must fill the whole text and fit 32 bits: "-5" passes, while "5 ", an empty
        // text and "2147483648" fail.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v.Number);
        if (ec != std::errc() || end != text.data() + text.size()) return false;
      } else if (type == "string" || !hasType) {
        v.Text = text;
      } else {
        return false;
      }
      key.Values.push_back(std::move(v));
    } else {
      return false;
    }
  }
  return true;
}

void AddKeyNodes(xmlNodePtr parent, const Key& key) {
  for (const auto& v : key.Values) {
    const std::string text = v.IsInteger ? std::to_string(v.Number) : v.Text;
    xmlNodePtr n = xmlNewChild(parent, nullptr, BAD_CAST "value", nullptr);
    // The text is added in a separate step because the content argument of xmlNewChild is parsed
    // for entity references. Here a value such as "A & B" is taken literally and escaped when the
    // document is written.
    xmlNodeAddContent(n, reinterpret_cast<const xmlChar*>(text.c_str()));
    xmlNewProp(n, BAD_CAST "name", reinterpret_cast<const xmlChar*>(v.Name.c_str()));
    xmlNewProp(n, BAD_CAST "type", BAD_CAST(v.IsInteger ? "integer" : "string"));
  }
  for (const auto& k : key.Keys) {
    xmlNodePtr n = xmlNewChild(parent, nullptr, BAD_CAST "key", nullptr);
    xmlNewProp(n, BAD_CAST "name", reinterpret_cast<const xmlChar*>(k.Name.c_str()));
    AddKeyNodes(n, k);
  }
}

// Missing and Damaged are kept apart because a missing file counts as an empty scope that may be
// created, while a damaged one must stop a change.
enum class LoadResult { Ok, Missing, Damaged };

// Whole file into Data; ENOENT and other errors apart.
LoadResult ReadWholeFile(const std::string& fileName, std::string& data) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? LoadResult::Missing : LoadResult::Damaged;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return LoadResult::Damaged;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return LoadResult::Ok;
}

// Replaces root in every case: it holds the full tree on Ok and is empty otherwise, never a
// half-parsed one.
LoadResult LoadTree(const std::string& fileName, Key& root) {
  root = Key{};
  std::string data;
  if (LoadResult r = ReadWholeFile(fileName, data); r != LoadResult::Ok) return r;

  xmlDocPtr doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), fileName.c_str(),
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return LoadResult::Damaged;
  xmlNodePtr top = xmlDocGetRootElement(doc);
  bool ok = top && xmlStrEqual(top->name, BAD_CAST kRootElement) && ParseKey(top, root);
  xmlFreeDoc(doc);
  if (!ok) root = Key{};
  return ok ? LoadResult::Ok : LoadResult::Damaged;
}

bool SaveTree(const std::string& fileName, const Key& root) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr top = xmlNewNode(nullptr, BAD_CAST kRootElement);
  xmlDocSetRootElement(doc, top);
  xmlNewProp(top, BAD_CAST "version", BAD_CAST "1");
  AddKeyNodes(top, root);
  xmlChar* mem = nullptr;
  int size = 0;
  // Allocates the buffer for mem, which is freed with xmlFree below; mem stays null when the
  // output fails.
  xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 1);
  xmlFreeDoc(doc);
  if (!mem) return false;
  std::string content(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
  xmlFree(mem);
  return WriteFileAtomically(fileName, content);
}

// Texts that an XML 1.0 file can hold unchanged: valid UTF-8 without control
// characters other than tab, line feed and carriage return.
bool StorableText(const std::string& s) {
  // The bytes are taken as unsigned so that those of multi-byte UTF-8 characters, 0x80 and up, are
  // not mistaken for negative control codes. A zero byte is refused here too, so the check below
  // sees the full string.
  for (unsigned char c : s)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  return xmlCheckUTF8(reinterpret_cast<const xmlChar*>(s.c_str())) != 0;
}

// Folder of a scope file, created when missing; false when it cannot be
// written.
bool PrepareFolder(const std::string& fileName) {
  const fs::path folder = fs::path(fileName).parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return false;
  return ::access(folder.c_str(), W_OK) == 0;
}

// Serialises changes of one scope between processes: an exclusive flock on a
// lock file beside the scope file, released on every path.
class ScopeFileLock {
 public:
  explicit ScopeFileLock(const std::string& fileName) {
    // The lock has a file of its own that is never removed here, so all programs meet on the same
    // one even when the settings file is replaced. O_NOFOLLOW makes the open fail when the lock
    // name is a symbolic link.
    FFd = ::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (FFd >= 0) {
      // Blocks until the other holder is done; a signal only restarts the wait, and any other
      // error leaves the object unlocked.
      while (::flock(FFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
          ::close(FFd);
          FFd = -1;
          break;
        }
      }
    }
  }
  ~ScopeFileLock() {
    if (FFd >= 0) ::close(FFd);  // closing drops the lock
  }
  ScopeFileLock(const ScopeFileLock&) = delete;
  ScopeFileLock& operator=(const ScopeFileLock&) = delete;
  bool Locked() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

enum class Change { Refused, Unchanged, Changed };

// Load, change and save one scope under its lock; true unless the change is
// refused or the scope cannot be written. A damaged file is never overwritten.
bool ModifyScope(TSettingsScope scope, const std::function<Change(Key&)>& change) {
  const std::string fileName = SettingsFileName(scope);
  if (!PrepareFolder(fileName)) return false;
  // Taken before loading and held until after saving. If two programs loaded the same old tree,
  // the later save would drop the earlier change.
  ScopeFileLock lock(fileName);
  if (!lock.Locked()) return false;
  Key root;
  // Missing passes with an empty root, so the first change creates the file.
  if (LoadTree(fileName, root) == LoadResult::Damaged) return false;
  switch (change(root)) {
    case Change::Refused:
      return false;
    case Change::Unchanged:
      // Success without a save, so the file is not rewritten when there is nothing to store.
      return true;
    case Change::Changed:
      break;
  }
  return SaveTree(fileName, root);
}

std::optional<Key> ReadScope(TSettingsScope scope) {
  Key root;
  if (LoadTree(SettingsFileName(scope), root) != LoadResult::Ok) return std::nullopt;
  return root;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // A variable set to an empty text counts as unset.
  return (v && *v) ? std::string(v) : fallback;
}

}  // namespace

std::string SettingsFileName(TSettingsScope scope) {
  const std::string redirect = EnvOr("ZORVIK_SETTINGS_DIR", "");
  if (!redirect.empty()) {
    return redirect + (scope == TSettingsScope::AllUsers ? "/all-users" : "/user") +
           "/settings.xml";
  }
  if (scope == TSettingsScope::AllUsers)
    return std::string(ZORVIK_SYSCONF_DIR) + "/zorvik/settings.xml";
  // With HOME=/home/u and no XDG_CONFIG_HOME this gives /home/u/.config, and the file is
  // /home/u/.config/zorvik/settings.xml.
  const std::string config = EnvOr("XDG_CONFIG_HOME", EnvOr("HOME", "") + "/.config");
  return config + "/zorvik/settings.xml";
}

TSettings::TSettings(TSettingsScope scope) : FScope(scope) {}

bool TSettings::OpenKey(const std::string& key, bool canCreate) {
  // Closes first, so a failed open leaves no key open rather than the previous one.
  CloseKey();
  const auto parts = SplitKeyPath(key);
  // Goes through ModifyScope even for an existing key, so that opening for writing fails at once
  // when the folder is not writable or the file is damaged.
  bool ok = ModifyScope(FScope, [&](Key& root) {
    if (FindKey(root, parts)) return Change::Unchanged;
    if (!canCreate) return Change::Refused;
    CreateKey(root, parts);
    return Change::Changed;
  });
  if (!ok) return false;
  FOpen = true;
  FReadOnly = false;
  // Stores the path without empty parts, in the caller's spelling and not the stored one: "\A\\B\"
  // becomes "A\B".
  FCurrentKey = JoinKeyPath(parts);
  return true;
}

bool TSettings::OpenKeyReadOnly(const std::string& key) {
  CloseKey();
  // Reads only, so it needs no write access; with no settings file even the empty path fails.
  if (!KeyExists(key)) return false;
  FOpen = true;
  FReadOnly = true;
  FCurrentKey = JoinKeyPath(SplitKeyPath(key));
  return true;
}

void TSettings::CloseKey() {
  FOpen = false;
  FReadOnly = true;
  FCurrentKey.clear();
}

bool TSettings::KeyExists(const std::string& key) const {
  auto root = ReadScope(FScope);
  return root && FindKey(*root, SplitKeyPath(key)) != nullptr;
}

// The path starts at the scope's root, whichever key is open, and no open key is needed.
bool TSettings::DeleteKey(const std::string& key) {
  const auto parts = SplitKeyPath(key);
  if (parts.empty()) return false;  // the scope's root stays
  const std::vector<std::string> parentParts(parts.begin(), parts.end() - 1);
  return ModifyScope(FScope, [&](Key& root) {
    Key* parent = FindKey(root, parentParts);
    if (!parent) return Change::Refused;
    for (auto it = parent->Keys.begin(); it != parent->Keys.end(); ++it) {
      if (SameName(it->Name, parts.back())) {
        parent->Keys.erase(it);
        return Change::Changed;
      }
    }
    return Change::Refused;
  });
}

namespace {

// Reads a value of the open key of a scope; null when any part is missing.
std::optional<Value> ReadOpenValue(TSettingsScope scope, bool open, const std::string& keyPath,
                                   const std::string& name) {
  if (!open) return std::nullopt;
  auto root = ReadScope(scope);
  if (!root) return std::nullopt;
  Key* k = FindKey(*root, SplitKeyPath(keyPath));
  if (!k) return std::nullopt;
  Value* v = FindValue(*k, name);
  if (!v) return std::nullopt;
  // Returns a copy, because v points into the tree that is destroyed on return.
  return *v;
}

bool WriteOpenValue(TSettingsScope scope, bool open, bool readOnly, const std::string& keyPath,
                    Value value) {
  // Name and text are checked before the lock is taken, since one character that XML cannot hold
  // would make the saved file unreadable for every later load.
  if (!open || readOnly || value.Name.empty() || !StorableText(value.Name)) return false;
  if (!value.IsInteger && !StorableText(value.Text)) return false;
  const auto parts = SplitKeyPath(keyPath);
  return ModifyScope(scope, [&](Key& root) {
    Key* k = FindKey(root, parts);
    // The key is not created again, so a write cannot bring back what another program has deleted.
    if (!k) return Change::Refused;  // deleted meanwhile
    if (Value* v = FindValue(*k, value.Name)) {
      // Writing "WIDTH" over a stored "Width" keeps "Width". The whole value is then replaced, so
      // its type may change from integer to string or back.
      value.Name = v->Name;  // keep the stored spelling
      *v = value;
    } else {
      k->Values.push_back(value);
    }
    return Change::Changed;
  });
}

}  // namespace

bool TSettings::ValueExists(const std::string& name) const {
  return ReadOpenValue(FScope, FOpen, FCurrentKey, name).has_value();
}

bool TSettings::ReadString(const std::string& name, std::string& value) const {
  auto v = ReadOpenValue(FScope, FOpen, FCurrentKey, name);
  if (!v || v->IsInteger) return false;
  value = v->Text;
  return true;
}

bool TSettings::ReadInteger(const std::string& name, std::int32_t& value) const {
  auto v = ReadOpenValue(FScope, FOpen, FCurrentKey, name);
  if (!v || !v->IsInteger) return false;
  value = v->Number;
  return true;
}

bool TSettings::ReadBool(const std::string& name, bool& value) const {
  std::int32_t n = 0;
  if (!ReadInteger(name, n)) return false;
  value = n != 0;
  return true;
}

// Names come in stored order: a new value goes to the end and a rewritten one keeps its place.
std::vector<std::string> TSettings::GetValueNames() const {
  std::vector<std::string> names;
  if (!FOpen) return names;
  auto root = ReadScope(FScope);
  if (!root) return names;
  if (Key* k = FindKey(*root, SplitKeyPath(FCurrentKey)))
    for (const auto& v : k->Values) names.push_back(v.Name);
  return names;
}

bool TSettings::WriteString(const std::string& name, const std::string& value) {
  Value v;
  v.Name = name;
  v.Text = value;
  return WriteOpenValue(FScope, FOpen, FReadOnly, FCurrentKey, std::move(v));
}

bool TSettings::WriteInteger(const std::string& name, std::int32_t value) {
  Value v;
  v.Name = name;
  v.IsInteger = true;
  v.Number = value;
  return WriteOpenValue(FScope, FOpen, FReadOnly, FCurrentKey, std::move(v));
}

bool TSettings::WriteBool(const std::string& name, bool value) {
  return WriteInteger(name, value ? 1 : 0);
}

bool TSettings::DeleteValue(const std::string& name) {
  if (!FOpen || FReadOnly) return false;
  const auto parts = SplitKeyPath(FCurrentKey);
  return ModifyScope(FScope, [&](Key& root) {
    Key* k = FindKey(root, parts);
    if (!k) return Change::Refused;
    for (auto it = k->Values.begin(); it != k->Values.end(); ++it) {
      if (SameName(it->Name, name)) {
        // Erasing invalidates the iterator, so the loop is left at once; names are unique when
        // written through WriteOpenValue, so one match is enough.
        k->Values.erase(it);
        return Change::Changed;
      }
    }
    return Change::Refused;
  });
}

}  // namespace zorvik::platform
