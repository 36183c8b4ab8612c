// Brisolt: the automation server that reads CAM spectrum files for other
// programs (the main program's CAM import among them).
//
//   brisolt -Automation          serve; ends at the last release, or after
//                                60 s without a creation
//   brisolt -RegServer | -UnRegServer | -RegServerPerUser | -UnRegServerPerUser
#include <iostream>

#include "apps/readers/brisolt/CAMRuvanto.h"
#include "apps/readers/cam/NativeCAMBackend.h"
#include "core/MessageDlgX.h"
#include "platform/ProgramIdentity.h"

namespace pa = zorvik::platform::automation;

int main(int argc, char** argv) {
  zorvik::platform::SetProgramArguments(argc, argv);
  MessageDlgXInitialization();
  TNativeCAMBackend backend;
  TBrisoltForm form(backend);
  form.FormCreate();  // from here on every message is recorded, none shown

  pa::TAutomationServer server(brisolt::LibraryName);
  server.AddClass(brisolt::CAMRuvantoClass(form));
  const pa::TStartMode mode = pa::StartModeFromCommandLine();
  int code = 0;
  if (mode == pa::TStartMode::Automation) {
    server.SetAutomationMode(true);
    std::string error;
    if (server.Listen(error)) {
      code = server.Run();
    } else {
      std::cerr << error << "\n";
      code = 1;
    }
  } else if (mode != pa::TStartMode::Normal) {
    std::string message;
    code = server.RunRegistration(mode, message);
    if (code != 0) std::cerr << message << "\n";
  } else {
    std::cerr << "usage: brisolt -Automation | -RegServer | -UnRegServer | -RegServerPerUser | "
                 "-UnRegServerPerUser\n";
    code = 2;
  }
  MessageDlgXFinalization();
  return code;
}
