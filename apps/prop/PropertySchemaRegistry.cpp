/*
 * Keeps the registered schema files as values under one settings key, the path being both name and
 * data. Registering checks the file first and writes last, so a refused file leaves the settings
 * untouched. Both directions build the name with SchemaRecordName, which lets a removal find its
 * record.
 */
#include "apps/prop/PropertySchemaRegistry.h"

#include <libxml/parser.h>

#include <filesystem>
#include <system_error>

#include "platform/SettingsStore.h"

namespace {

using zorvik::platform::TSettings;
using zorvik::platform::TSettingsScope;

bool IsWellFormedXML(const std::string& FileName) {
  // Without a recover option libxml2 returns null for malformed XML; the flags keep it off the
  // network and silent.
  xmlDocPtr doc = xmlReadFile(FileName.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  xmlFreeDoc(doc);
  return true;
}

}  // namespace

std::string SchemaRecordName(const std::string& FileName) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(FileName, ec);
  // Purely lexical, links stay unresolved: in /data, "x/../a.xml" becomes "/data/a.xml".
  return (ec ? std::filesystem::path(FileName) : full).lexically_normal().string();
}

TResultCode TPropertySchemaRegistry::RegisterSchema(const std::string& FileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) return kResultFileNotFound;
  if (!IsWellFormedXML(FileName)) return kResultInvalidData;
  const std::string record = SchemaRecordName(FileName);
  TSettings settings(TSettingsScope::CurrentUser);
  if (!settings.OpenKey(PropertySchemasKey, true) || !settings.WriteString(record, record))
    return kResultFail;
  return kResultOk;
}

TResultCode TPropertySchemaRegistry::UnregisterSchema(const std::string& FileName) {
  const std::string record = SchemaRecordName(FileName);
  TSettings settings(TSettingsScope::CurrentUser);
  if (!settings.KeyExists(PropertySchemasKey)) return kResultFileNotFound;
  if (!settings.OpenKey(PropertySchemasKey, false)) return kResultFail;
  if (!settings.ValueExists(record)) return kResultFileNotFound;
  if (!settings.DeleteValue(record)) return kResultFail;
  // Must be asked before CloseKey, while the key's values can still be listed.
  const bool last = settings.GetValueNames().empty();
  settings.CloseKey();
  if (last && !settings.DeleteKey(PropertySchemasKey)) return kResultFail;
  return kResultOk;
}
