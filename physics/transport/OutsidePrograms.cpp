/*
 * Starts an external program, directly or through a configured launcher command, and waits for it
 * within a time limit. RunOutsideProgram reads both settings again on each call, builds one
 * argument list from the launcher's words, the program and its arguments, and turns the outcome of
 * the process into a TOutsideRunResult. It shows no message itself; the caller looks at Status and
 * decides what to report.
 */
#include "physics/transport/OutsidePrograms.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "physics/transport/StoppingFiles.h"
#include "platform/ProcessRunner.h"
#include "platform/SettingsStore.h"

using zorvik::platform::TSettings;
using zorvik::platform::TSettingsScope;

namespace {

// The order decides: a usable value for all users wins over the user's own.
constexpr TSettingsScope kScopes[] = {TSettingsScope::AllUsers, TSettingsScope::CurrentUser};

// The first non-empty text of the value Name; an integer value as its digits.
std::optional<std::string> ReadSetting(const char* Name) {
  for (TSettingsScope scope : kScopes) {
    TSettings settings(scope);
    if (!settings.OpenKeyReadOnly(ZORVIK_VersionKey())) continue;
    std::string text;
    std::int32_t number = 0;
    if (settings.ReadString(Name, text)) {
      // A text of blanks only does not end the search, so an empty value for all users leaves the
      // user's own in force.
      if (!Trim(text).empty()) return Trim(text);
    } else if (settings.ReadInteger(Name, number)) {
      // An integer ends the search whatever its value, 0 included.
      return std::to_string(number);
    }
  }
  return std::nullopt;
}

// A launcher named without a folder is searched in PATH like a command.
std::string FindInSearchPath(const std::string& Name) {
  if (Name.find('/') != std::string::npos) return Name;
  const char* search = std::getenv("PATH");
  std::string_view dirs = search ? search : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    // Without a colon the last entry took the whole rest, and the empty view ends the loop.
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // an empty entry would mean the current folder
    const std::string candidate = dir + "/" + Name;
    std::error_code ec;
    // Folders usually carry the execute permission too, so access() alone would accept a folder of
    // that name.
    if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  // Nothing found: the bare name goes on to the process start, whose error is then reported.
  return Name;
}

}  // namespace

// One pass with two flags: run "a b" -q gives the words run, a b and -q. Quotes may also open
// inside a word, so a"b c"d is the single word ab cd.
std::vector<std::string> SplitLauncherCommand(const std::string& Command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : Command) {
    if (c == '"') {
      quoted = !quoted;
      // Set at the quote itself, so that "" yields an empty word instead of vanishing.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::vector<std::string> OutsideProgramLauncher() {
  const auto command = ReadSetting(kLauncherValue);
  return command ? SplitLauncherCommand(*command) : std::vector<std::string>();
}

// The whole text must be a number: "90" gives 90, while "90s" stops before the end and gives the
// default. The upper bound keeps the later multiplication by 1000 within int.
int OutsideProgramTimeout() {
  const auto text = ReadSetting(kTimeoutValue);
  int seconds = 0;
  if (text) {
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (ec != std::errc() || end != text->data() + text->size()) seconds = 0;
  }
  // Waits are counted in ms.
  return seconds > 0 && seconds <= INT_MAX / 1000 ? seconds : kDefaultOutsideProgramTimeout;
}

TOutsideRunResult RunOutsideProgram(const std::string& Program,
                                    const std::vector<std::string>& Args,
                                    const std::string& WorkDir) {
  TOutsideRunResult result;
  // Stored before the start, so the time-out message names the limit this run really had.
  result.TimeoutSeconds = OutsideProgramTimeout();

  std::vector<std::string> argv = OutsideProgramLauncher();
  std::string file = Program;
  std::string program = Program;
  if (!argv.empty()) {
    // The launcher would start even without the program; report it as the
    // program's own start would.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Program, ec)) {
      result.ErrorCode = ENOENT;
      return result;
    }
    // The launcher runs in WorkDir: a relative name would point elsewhere there.
    program = std::filesystem::absolute(Program, ec).string();
    // Both the file to start and the first argument become the path found in PATH.
    file = FindInSearchPath(argv.front());
    argv.front() = file;
  }
  // Without a launcher the list is still empty here, so the program itself becomes the first
  // argument.
  argv.push_back(program);
  argv.insert(argv.end(), Args.begin(), Args.end());

  // In a group of its own, so that the end after the time-out also reaches
  // what a launcher started.
  zorvik::platform::TProcess process;
  if (!process.Start(file, argv, WorkDir, true)) {
    result.ErrorCode = process.ErrorCode();
    return result;
  }
  switch (process.Wait(result.TimeoutSeconds * 1000)) {
    case zorvik::platform::TProcessWaitResult::Exited:
      result.Status = TOutsideRun::Ended;
      result.ExitCode = process.ExitCode();
      break;
    case zorvik::platform::TProcessWaitResult::TimedOut:
      process.Kill();
      result.Status = TOutsideRun::TimedOut;
      break;
    case zorvik::platform::TProcessWaitResult::Failed:
      // Status keeps its initial NotStarted here, so callers report a failed wait by its error
      // code, like a failed start.
      process.Kill();
      result.ErrorCode = process.ErrorCode();
      break;
  }
  return result;
}

void ShowOutsideProgramTimeout(const std::string& Title, const std::string& ProgramName,
                               int TimeoutSeconds) {
  ReaderMessages().ShowError(
      Title,
      ConcatWords(ProgramName, "did not finish within", std::to_string(TimeoutSeconds),
                  "s and was ended.") +
          std::string(kCRLF) +
          ConcatWords("The time limit is the setting", DQuotedStr("", kTimeoutValue, ""), "."));
}
