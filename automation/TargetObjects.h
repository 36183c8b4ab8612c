#pragma once
// The layer stacks of the experiment through automation: target, foil,
// window and the target of the outgoing path ("Zorvik.Target", "Zorvik.Foil",
// "Zorvik.Window", "Zorvik.TargetOut"). One implementation serves all four;
// each interface has its own member table and DISPIDs.

#include <functional>
#include <string>

#include "core/TransportKinds.h"

namespace zorvik::automation {

// The file and memory commands of a stack, run through its editor window.
enum class TStackCommand { ReadLayer, SaveLayer, ReadStack, SaveStack, OpenMemory, SaveMemory };

// Runs Command; when it raises, shows the box of the command for the stack
// of Kind ("Problem reading foil from file" / "An unknown problem occured
// while reading the foil from file <name>.") and gives false.
bool GuardedStackCommand(TTargetType Kind, TStackCommand Command, const std::string& FileName,
                         int LayerNr, const std::function<bool()>& Run);

}  // namespace zorvik::automation
