/*
 * Forwards start-up and shut-down to the estimates, which hold the state.
 */
#include "validation/Startup.h"

#include "validation/Estimates.h"

void ValidationStartup() { EstimatesInitialization(); }

void ValidationShutdown() { EstimatesFinalization(); }
