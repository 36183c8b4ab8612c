#pragma once
// Start-up and shut-down of the validation layer's globals: the Coulomb
// barrier table of the estimates. Programs and tests call them after the
// data-file layer's start-up (formats/Startup.h), so that the paths and the
// message object exist.

void ValidationStartup();
void ValidationShutdown();
