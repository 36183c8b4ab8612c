#pragma once
// The main window's commands that open the other windows, the plot
// commands and the chart's popup, the spectrum import items of the File
// menu, the Help commands and the menu-path links of the hints window.
// A command whose window is not registered by the dialogs stays disabled.

#include <string>

namespace zorvik::gui {

class TMainForm;

// Connects the actions of Form's menus to their windows; run once, when
// the menus exist.
void ConnectWindowCommands(TMainForm& Form);

// Reads a spectrum file of Format (a TSpectrumDataFormat) through the
// document's import, as the File > Read spectrum data items do without the
// file dialog; false when the window has no import or the read failed.
bool ReadSpectrumDataFile(TMainForm& Form, const std::string& FileName, int Format);

// WM_MENUNAMECLICK: opens the dialog (and page) whose menu path Text is;
// false for a text that is no known path (nothing happens then).
bool FriendlyMenuNameClick(TMainForm& Form, const std::string& Text);

// The pages of the calculation setup and of the preferences reached by links.
enum class TPreferencesPage { Keep = -1, Print, SpectrumData, Saving, Directories };
// Options > Preferences...: a modal dialog per call, freed afterwards; OK
// applies the spectrum-data visibility to the import items.
void ShowPreferences(TMainForm& Form, TPreferencesPage Page);

}  // namespace zorvik::gui
