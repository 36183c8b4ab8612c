// zorvik-smoke-defaults: runs the program's start-up and shut-down without
// windows, so that the default files of the program folder exist before the
// smoke test starts the program. Boxes are answered unattended and printed.

#include <cstdio>
#include <string>

#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "platform/ProgramIdentity.h"

int main(int argc, char** argv) {
  zorvik::platform::SetProgramArguments(argc, argv);
  zorvik::platform::DeclareMainProgram();
  ZorvikStartup();
  const std::string message = MessageDlgX->GetLastMessage();
  if (!message.empty()) std::printf("zorvik-smoke-defaults: %s\n", message.c_str());
  ZorvikShutdown();
  return 0;
}
