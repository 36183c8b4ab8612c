/*
 * Holds the argument list, the main-program flag and the declared version record in function-local
 * statics, each built at its first use. An entry point fills them; the switch search and the
 * version query read them afterwards. The setters take no lock, so they belong before other
 * threads start reading.
 */
#include "platform/ProgramIdentity.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zorvik::platform {
namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> args;
  return args;
}

bool& MainFlag() {
  static bool isMain = false;
  return isMain;
}

}  // namespace

void SetProgramArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  SetProgramArguments(std::move(args));
}

void SetProgramArguments(std::vector<std::string> args) { Arguments() = std::move(args); }

const std::vector<std::string>& ProgramArguments() { return Arguments(); }

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the length n. On failure
  // argument 0 stands in, or an empty string when no arguments were set.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return Arguments().empty() ? std::string() : Arguments().front();
  return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableName() { return std::filesystem::path(ExecutablePath()).filename().string(); }

bool FindCmdLineSwitch(const std::string& word, bool ignoreCase) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto& args = Arguments();
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // For the word "help" only five-character arguments starting with "/" or "-" go on, so a[k +
    // 1] below stays within the argument.
    if (a.size() != word.size() + 1 || (a[0] != '/' && a[0] != '-')) continue;
    bool same = true;
    for (size_t k = 0; k < word.size() && same; ++k)
      same = ignoreCase ? lower(a[k + 1]) == lower(word[k]) : a[k + 1] == word[k];
    if (same) return true;
  }
  return false;
}

static std::optional<VersionRecord>& DeclaredRecord() {
  static std::optional<VersionRecord> record;
  return record;
}

void DeclareMainProgram(bool isMain) { MainFlag() = isMain; }

void DeclareVersionRecord(std::optional<VersionRecord> record) {
  DeclaredRecord() = std::move(record);
}

bool IsMainProgram() { return MainFlag(); }

const VersionRecord* VersionRecordOfFile(const std::string& fileName) {
  const VersionRecord* own = IsMainProgram() ? &MainProgramVersionRecord()
                             : DeclaredRecord() ? &*DeclaredRecord()
                                                : nullptr;
  if (!own || fileName.empty()) return nullptr;
  std::error_code ec;
  // Compares the files themselves, not their spelling, so a relative path or a link to the
  // executable matches too; a missing file sets ec and gives null.
  if (!std::filesystem::equivalent(fileName, ExecutablePath(), ec) || ec) return nullptr;
  return own;
}

}  // namespace zorvik::platform
