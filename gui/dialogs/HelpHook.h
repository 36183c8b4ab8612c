#pragma once
// The Help buttons of the dialogs open the user's guide at the destination
// of the window's name and a number through the opener installed here (the
// main window's opener of the user's guide, wired in at start-up). Without
// an opener a Help button does nothing.

#include <functional>
#include <string>

namespace zorvik::gui {

using THelpOpener = std::function<void(const std::string& FormName, int Number)>;

void SetHelpOpener(THelpOpener Opener);
void OpenHelp(const std::string& FormName, int Number);

}  // namespace zorvik::gui
