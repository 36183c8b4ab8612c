#pragma once
// Whether the program was started as an automation server: the command line
// holds the switch "EMBEDDING" or "AUTOMATION" (after "-" or "/", in any
// case). The start-up then shows no start-up window, keeps the main window
// hidden and records message boxes instead of showing them.

namespace zorvik::gui {

bool RunningAsOLEServer();

}  // namespace zorvik::gui
