/*
 * Looks for two switches on the command line; either one is enough.
 */
#include "gui/main/OLEUtils.h"

#include "platform/ProgramIdentity.h"

namespace zorvik::gui {

bool RunningAsOLEServer() {
  return zorvik::platform::FindCmdLineSwitch("EMBEDDING") ||
         zorvik::platform::FindCmdLineSwitch("AUTOMATION");
}

}  // namespace zorvik::gui
