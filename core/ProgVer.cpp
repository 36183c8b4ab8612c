#include "core/ProgVer.h"

#include "core/StringUtils.h"
#include "core/Utf8.h"
#include "platform/ProgramIdentity.h"

namespace {

constexpr int kFileVersion = 3;
constexpr int kLegalCopyright = 5;

// Text between the Nth dot (0: the start) and the next one (or the end
// when ToEnd); empty when a delimiting dot is missing.
std::string Field(std::string_view Version, int N, bool ToEnd) {
  std::size_t begin = 0;
  if (N > 0) {
    const int p = PosX(".", Version, N);
    if (p == 0) return {};
    begin = Utf8ByteOfPosition(Version, static_cast<std::size_t>(p)) + 1;
  }
  if (ToEnd) return std::string(Version.substr(begin));
  const int q = PosX(".", Version, N + 1);
  if (q == 0) return {};
  const std::size_t end = Utf8ByteOfPosition(Version, static_cast<std::size_t>(q));
  return std::string(Version.substr(begin, end - begin));
}

}  // namespace

std::string GetFileInfo(const std::string& FileName, int Index) {
  // Index is used directly as the subscript, so the range must be checked before the access.
  if (Index < 1 || Index > 10) return {};
  const zorvik::platform::VersionRecord* record = zorvik::platform::VersionRecordOfFile(FileName);
  if (!record) return {};
  return record->Strings[static_cast<std::size_t>(Index)];
}

std::string MajorVersion(std::string_view Version) { return Field(Version, 0, false); }
std::string MinorVersion(std::string_view Version) { return Field(Version, 1, false); }
std::string ReleaseVersion(std::string_view Version) { return Field(Version, 2, false); }
std::string BuildVersion(std::string_view Version) { return Field(Version, 3, true); }

void ProgramVersionEx(const std::string& FileName, std::string& Major, std::string& Minor,
                      std::string& Release, std::string& Build) {
  const std::string version = GetFileInfo(FileName, kFileVersion);
  Major = MajorVersion(version);
  Minor = MinorVersion(version);
  Release = ReleaseVersion(version);
  Build = BuildVersion(version);
}

std::string VersionText(std::string_view Version) {
  std::string minor = MinorVersion(Version);
  if (minor == "0") minor += ReleaseVersion(Version);
  return MajorVersion(Version) + "." + minor;
}

std::string ProgramVersion(const std::string& FileName) {
  return VersionText(GetFileInfo(FileName, kFileVersion));
}

std::string CopyRightString(const std::string& FileName) {
  return GetFileInfo(FileName, kLegalCopyright);
}

void SplitCopyright(std::string_view Text, std::string& Line1, std::string& Line2) {
  // Text must not be a view of Line1 or Line2, as both are emptied before it is read.
  Line1.clear();
  Line2.clear();
  static constexpr std::string_view kFuer = "f\u00fcr";
  const std::size_t at = Text.find(kFuer);
  if (at == std::string_view::npos) {
    Line1 = std::string(Text);
    return;
  }
  std::size_t end = at + kFuer.size();
  // Steps over a whole character, so one of several bytes isn't split. "Institut für Physik" gives
  // "Institut für " with its blank, and "Physik"; the two lines joined are again the text.
  if (end < Text.size()) Utf8Next(Text, end);  // the character after "für"
  Line1 = std::string(Text.substr(0, end));
  Line2 = std::string(Text.substr(end));
}

void CopyrightStringEx(const std::string& FileName, std::string& Line1, std::string& Line2) {
  SplitCopyright(CopyRightString(FileName), Line1, Line2);
}
