#pragma once
// Identity of the running program: executable path, command-line arguments
// and version record, in place of the executable's file name, the runtime's
// parameter list and its version resource.

#include <optional>
#include <string>
#include <vector>

#include "platform/version_record.h"

namespace zorvik::platform {

// Called once by each program's entry point (and by tests that need it).
// Argument 0 is the program as started; the executable path is taken from
// the system, not from argument 0.
void SetProgramArguments(int argc, const char* const* argv);
void SetProgramArguments(std::vector<std::string> args);

// All arguments, argument 0 included.
const std::vector<std::string>& ProgramArguments();

// Absolute path of the running executable and its file name without folder.
std::string ExecutablePath();
std::string ExecutableName();

// True when an argument after argument 0 is "/" or "-" followed by Word; the
// word is compared without regard to the case of ASCII letters unless
// IgnoreCase is false. The bare word is no switch.
bool FindCmdLineSwitch(const std::string& word, bool ignoreCase = true);

// The main program declares its identity at its entry point; programs that
// link the same code never do.
void DeclareMainProgram(bool isMain = true);
bool IsMainProgram();

// Each program declares the version record of its own executable at its
// entry point (the main program's is declared with DeclareMainProgram);
// nullopt withdraws it.
void DeclareVersionRecord(std::optional<VersionRecord> record);
// The version record of a file: the running program's declared record when
// the file is its executable, else null (no version information).
const VersionRecord* VersionRecordOfFile(const std::string& fileName);

}  // namespace zorvik::platform
