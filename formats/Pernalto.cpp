/*
 * Starts an external program detached from this one, after a look for its file, and reports
 * failures through the message object when there is one. The menu command checks first and starts
 * second.
 */
#include "formats/Pernalto.h"

#include <filesystem>
#include <string>

#include "core/MessageDlgX.h"
#include "core/Path.h"
#include "core/StringUtils.h"
#include "platform/ProcessRunner.h"

bool PernaltoInstalled() {
  if (!Path) return false;
  std::error_code ec;
  // The error_code form of exists does not throw for a failed query; such a failure counts as not
  // installed.
  return std::filesystem::exists(Path->PernaltoPath + PernaltoExeName, ec);
}

bool RunPernalto() {
  const std::string program = Path ? Path->PernaltoPath + PernaltoExeName : std::string();
  const std::string workDir = Path ? Path->CrSecDataPath + "User" : std::string();
  int errorCode = 0;
  if (zorvik::platform::StartDetachedProcess(program, {program}, workDir, errorCode)) return true;
  if (MessageDlgX)
    MessageDlgX->ShowError(
        "Unable to run Pernalto",
        ConcatWords("Unable to start Pernalto. Error code:", std::to_string(errorCode), ".") +
            "\r\nPlease make sure that Pernalto is installed on your computer.");
  return false;
}

bool MottCrossSections() {
  // Tested before the start so that an absent program gets its own message instead of an error
  // code.
  if (PernaltoInstalled()) return RunPernalto();
  if (MessageDlgX)
    MessageDlgX->ShowError(
        "Pernalto is not installed",
        "The program Pernalto must be installed to be able to calculate Mott scattering "
        "cross-sections.");
  return false;
}
