// baxtel FILE.r33 ...
// Converts R33 cross-section files from the centre-of-mass to the laboratory
// frame; each x.r33 gives x.out and x.lab.r33 beside it. Messages go to
// standard error, the usage text to standard output. Exit code 0 when every
// file was converted, 1 otherwise.

#include <cstdio>
#include <string>
#include <vector>

#include "apps/baxtel/Baxtel.h"
#include "apps/baxtel/ConsoleMessagePresenter.h"
#include "formats/Startup.h"
#include "platform/MessagePresenter.h"
#include "platform/ProgramIdentity.h"

int main(int argc, char** argv) {
  namespace pf = zorvik::platform;
  pf::SetProgramArguments(argc, argv);
  if (argc < 2) {
    std::fputs(BaxtelUsage, stdout);
    return 1;
  }
  // The boxes of the start-up (default files written anew) concern the main
  // program; they are recorded, not printed.
  pf::RecordingMessagePresenter startupBoxes;
  pf::InstallMessagePresenter(&startupBoxes);
  ZorvikStartup();
  TConsoleMessagePresenter console;
  pf::InstallMessagePresenter(&console);
  const int code = ConvertFiles(std::vector<std::string>(argv + 1, argv + argc));
  pf::InstallMessagePresenter(nullptr);
  ZorvikShutdown();
  return code;
}
