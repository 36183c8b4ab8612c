#pragma once
// What the benchmarks that drive the main program as automation server
// share: a runtime folder and settings store of the benchmark's own, with
// the main program registered there and Qt's offscreen platform for the
// servers it starts. Its environment holds for the whole benchmark program,
// also for the program's own start-up, so it is made first.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/ProcessRunner.h"

struct TServerSetup {
  explicit TServerSetup(const char* Program) {
    char name[] = "/tmp/zfp-XXXXXX";
    if (const char* made = ::mkdtemp(name)) Folder = made;
    if (Folder.empty()) return;
    ::setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
    ::setenv("ZORVIK_SETTINGS_DIR", (Folder + "/settings").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int exitCode = -1, err = 0;
    Registered = zorvik::platform::RunProcessAndWait(Program, {Program, "-RegServerPerUser"}, "",
                                                     exitCode, err) &&
                 exitCode == 0;
  }
  ~TServerSetup() {
    if (Folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  TServerSetup(const TServerSetup&) = delete;
  TServerSetup& operator=(const TServerSetup&) = delete;

  std::string Folder;
  bool Registered = false;
};
