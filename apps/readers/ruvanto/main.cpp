// ruvanto [-Automation | -RegServer | -UnRegServer | -RegServerPerUser | -UnRegServerPerUser]
// The data-file reader server: "Ruvanto.ZorvikRuvanto" for outside programs.
// Started for automation it reads the main program's data folders beside
// its executable, records every message (no box is ever shown), serves one
// object and ends at its release. The registration switches end after
// their work.

#include <cstdio>
#include <memory>

#include "apps/readers/ruvanto/MainForm.h"
#include "apps/readers/ruvanto/ZorvikRuvanto.h"
#include "core/MessageDlgX.h"
#include "formats/Startup.h"
#include "platform/ProgramIdentity.h"

int main(int argc, char** argv) {
  namespace pa = zorvik::platform::automation;
  namespace rv = zorvik::ruvanto;
  zorvik::platform::SetProgramArguments(argc, argv);
  const pa::TStartMode mode = pa::StartModeFromCommandLine();
  std::unique_ptr<rv::TMainForm> form;
  pa::TAutomationServer server(rv::RuvantoLibrary);
  server.AddClass(rv::ZorvikRuvantoClass(form));
  if (mode != pa::TStartMode::Normal && mode != pa::TStartMode::Automation) {
    std::string message;
    const int code = server.RunRegistration(mode, message);
    if (code != 0) std::fprintf(stderr, "ruvanto: %s\n", message.c_str());
    return code;
  }
  if (mode != pa::TStartMode::Automation) {
    std::fprintf(stderr,
                 "usage: ruvanto -Automation | -RegServer | -UnRegServer | -RegServerPerUser | "
                 "-UnRegServerPerUser\n");
    return 2;
  }
  // Recording from the start: the start-up's own boxes are recorded too.
  MessageDlgXInitialization();
  MessageDlgX->ShowMessage = false;
  ZorvikStartup();
  form = std::make_unique<rv::TMainForm>();
  server.SetAutomationMode(true);
  std::string error;
  int result = 1;
  if (server.Listen(error)) {
    result = server.Run();
  } else {
    std::fprintf(stderr, "ruvanto: automation: %s\n", error.c_str());
  }
  form.reset();
  ZorvikShutdown();
  return result;
}
