#pragma once
// The program's start-up and shut-down: the physics and simulation globals
// (simulation/Startup.h) and then the data-file layer's own globals.

void ZorvikStartup();
void ZorvikShutdown();
