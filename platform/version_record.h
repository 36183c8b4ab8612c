#pragma once
// Version record of a program: stands in for the version resource of an
// executable. The build writes the main program's record from the project
// version (see version_record.cpp.in).

#include <array>
#include <string>

namespace zorvik::platform {

struct VersionRecord {
  // Entries 1..10 in the order CompanyName, FileDescription, FileVersion,
  // InternalName, LegalCopyright, LegalTradeMarks, OriginalFilename,
  // ProductName, ProductVersion, Comments; entry 0 is unused.
  std::array<std::string, 11> Strings;
  int Major = 0;
  int Minor = 0;
  int Release = 0;
  int Build = 0;
};

// The record of the main program, as set by the build.
const VersionRecord& MainProgramVersionRecord();
// The record of a companion program: the project's version and copyright,
// the program's own product name (also its internal name), description and
// executable name.
VersionRecord CompanionVersionRecord(const std::string& Product, const std::string& Description,
                                     const std::string& Executable);

}  // namespace zorvik::platform
