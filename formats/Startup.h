#pragma once
// The program's start-up and shut-down: the data-file layer's own globals
// and its readers and writers of the default files, then the physics and
// simulation globals (simulation/Startup.h), whose start installs the
// program defaults from those files, and last the reactions of the outside
// cross-section calculator (formats/Morvantis.h).

// The partial-file readers and writers of "setup.xsetup" and "calc.xcalc"
// become those of the program defaults.
void RegisterIDFDefaultFiles();

void ZorvikStartup();
void ZorvikShutdown();
