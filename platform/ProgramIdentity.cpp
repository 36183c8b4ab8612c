#include "platform/ProgramIdentity.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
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
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return Arguments().empty() ? std::string() : Arguments().front();
  return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableName() { return std::filesystem::path(ExecutablePath()).filename().string(); }

void DeclareMainProgram(bool isMain) { MainFlag() = isMain; }

bool IsMainProgram() { return MainFlag(); }

const VersionRecord* VersionRecordOfFile(const std::string& fileName) {
  if (!IsMainProgram() || fileName.empty()) return nullptr;
  std::error_code ec;
  if (!std::filesystem::equivalent(fileName, ExecutablePath(), ec) || ec) return nullptr;
  return &MainProgramVersionRecord();
}

}  // namespace zorvik::platform
