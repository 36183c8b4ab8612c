#pragma once
// Registration of property-schema files (descriptions of file properties).
// The results are the 32-bit result codes of the platform's property
// system: 0 for success, the failure codes below otherwise. On Linux the
// registry checks the file and records its absolute path in the current
// user's settings; no desktop reads the record.

#include <cstdint>
#include <string>

using TResultCode = std::uint32_t;

inline constexpr TResultCode kResultOk = 0;
inline constexpr TResultCode kResultFileNotFound = 0x80070002;  // no such file, or not recorded
inline constexpr TResultCode kResultInvalidData = 0x8007000D;   // the file is not XML
inline constexpr TResultCode kResultFail = 0x80004005;          // the settings cannot be written

// Settings key (current user) whose value names are the registered files.
inline constexpr char PropertySchemasKey[] = "Software\\Zorvik\\PropertySchemas";

class TPropertySchemaRegistry {
 public:
  virtual ~TPropertySchemaRegistry() = default;
  // The file must exist and be well-formed XML; registering it again keeps
  // one record.
  virtual TResultCode RegisterSchema(const std::string& FileName);
  // Removes the record of the file (the file itself need not exist); the key
  // goes with its last record.
  virtual TResultCode UnregisterSchema(const std::string& FileName);
};

// The absolute, normalised path under which a file is recorded.
std::string SchemaRecordName(const std::string& FileName);
