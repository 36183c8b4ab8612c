/*
 * Passes each query straight to the platform layer on every call and keeps no state or cached
 * answer here.
 */
#include "core/CmdLineUtils.h"

#include "platform/ProgramIdentity.h"

using zorvik::platform::FindCmdLineSwitch;

bool DoRegister() { return FindCmdLineSwitch("REGISTER"); }
bool DoUnregister() { return FindCmdLineSwitch("UNREGISTER"); }
bool DoRegServer() { return FindCmdLineSwitch("REGSERVER"); }
bool DoUnregServer() { return FindCmdLineSwitch("UNREGSERVER"); }
bool IsZORVIK() { return zorvik::platform::IsMainProgram(); }
