#pragma once
// The command line of prop: "prop register <file>" or "prop unregister
// <file>" (the command word in any letter case); the outcome as lines on Out.

#include <ostream>
#include <string>
#include <vector>

#include "apps/prop/PropertySchemaRegistry.h"

// Args without the program name. The exit code: 0 when a command word was
// carried out successfully, 1 for the usage, an unknown command word, a
// failed call or a caught exception.
int RunProp(const std::vector<std::string>& Args, TPropertySchemaRegistry& Registry,
            std::ostream& Out);
