#pragma once
// Version information of a program file: the entries of its version record
// (platform/ProgramIdentity.h), the program's version text and the two
// lines of its legal notice.

#include <string>
#include <string_view>

// The entry with index 1..10 (CompanyName, FileDescription, FileVersion,
// InternalName, LegalCopyright, LegalTradeMarks, OriginalFilename,
// ProductName, ProductVersion, Comments) of the file's version record;
// empty for another index, a file without version information or a
// missing entry.
std::string GetFileInfo(const std::string& FileName, int Index);

// Fields of a version string major.minor.release.build; each empty when the
// dots that delimit it are missing.
std::string MajorVersion(std::string_view Version);
std::string MinorVersion(std::string_view Version);
std::string ReleaseVersion(std::string_view Version);
std::string BuildVersion(std::string_view Version);

// The four fields of the file's FileVersion entry.
void ProgramVersionEx(const std::string& FileName, std::string& Major, std::string& Minor,
                      std::string& Release, std::string& Build);

// Version text of a version string: major "." minor, where a minor field of
// exactly "0" is followed by the release field (7.0.3.9 gives "7.03").
std::string VersionText(std::string_view Version);
// The version text of the file ("." without version information).
std::string ProgramVersion(const std::string& FileName);

// The LegalCopyright entry, whole and split into two lines after "für" and
// the character that follows it.
std::string CopyRightString(const std::string& FileName);
void CopyrightStringEx(const std::string& FileName, std::string& Line1, std::string& Line2);
void SplitCopyright(std::string_view Text, std::string& Line1, std::string& Line2);
