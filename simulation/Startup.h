#pragma once
// Start-up and shut-down of the global objects of the physics and the
// simulation, in the documented order: message object, paths,
// multiple-scattering tables, replacement lists of cross-section files,
// universal screening table, stopping and straggling lists, element table,
// the simulation's model objects and mutexes, the simulation engine with the
// loaded cross-sections, the gamma list and the program defaults, the
// record of fit results, and the status object last. Shut-down runs in
// reverse; every finalisation runs even when an earlier one fails.
// The program's whole sequence (formats/Startup.h) wraps this one.

void SimulationStartup();
void SimulationShutdown();
