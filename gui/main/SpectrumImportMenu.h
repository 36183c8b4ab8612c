#pragma once
// The menus of the spectrum import: File > Read spectrum data with one item
// per format, the tool buttons ASCII, Canberra and User, and File > RUMP
// with the RBS spectrum and the sample-description commands, each wired to
// the import of the document.

#include <array>

#include "core/Modes.h"

class QAction;
class QMenu;
class QToolBar;

namespace zorvik::gui {

class TDataPreferences;
class TSpectrumImport;

struct TSpectrumImportActions {
  QMenu* ReadSpectrumDataMenu = nullptr;
  std::array<QAction*, 14> Items{};  // in the order of SpectrumMenuItems
  QAction* ASCIIButton = nullptr;
  QAction* CanberraButton = nullptr;
  QAction* UserButton = nullptr;
  QMenu* RUMPMenu = nullptr;
  QAction* ReadRBSFile = nullptr;
  QAction* ReadSampleDescription = nullptr;
  QAction* WriteSampleDescription = nullptr;
};

// Appends the two sub-menus to FileMenu and the three buttons to ToolBar
// (null: none). Import must outlive the actions.
TSpectrumImportActions AddSpectrumImportMenus(QMenu* FileMenu, QToolBar* ToolBar,
                                              TSpectrumImport& Import);

// Visibility of the import items and buttons from the preferences; nothing
// changes in PIGE mode (SimulationMode 1).
void SetSpectrumDataVisible(TSpectrumImportActions& Actions, const TDataPreferences& Preferences,
                            TSimulationMode SimulationMode);

}  // namespace zorvik::gui
