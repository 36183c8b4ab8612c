#pragma once
// The dialogs' part of the program's start-up: the makers of the windows
// that the main window creates, registered with the main window's library.

namespace zorvik::gui {

void RegisterDialogs();
void UnregisterDialogs();

}  // namespace zorvik::gui
