/*
 * Builds the import entries of the File menu with their tool buttons, and later shows or hides
 * them. AddSpectrumImportMenus walks SpectrumMenuItems and returns the actions it made;
 * SetSpectrumDataVisible takes that structure back and walks the same table, so an index means the
 * same format in both. A menu item and its tool button lead to the same call on the import object,
 * which must therefore still exist when either is triggered.
 */
#include "gui/main/SpectrumImportMenu.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "gui/main/SpectrumImport.h"

namespace zorvik::gui {

TSpectrumImportActions AddSpectrumImportMenus(QMenu* FileMenu, QToolBar* ToolBar,
                                              TSpectrumImport& Import) {
  TSpectrumImportActions a;
  a.ReadSpectrumDataMenu = FileMenu->addMenu(QStringLiteral("Read spectrum data"));
  for (std::size_t i = 0; i < SpectrumMenuItems.size(); ++i) {
    const TSpectrumMenuItem& item = SpectrumMenuItems[i];
    const int format = item.Format;
    QAction* action = a.ReadSpectrumDataMenu->addAction(
        QString::fromUtf8(SpectrumFormats[static_cast<std::size_t>(format)].Caption));
    // The lambda copies format, since the loop variable is gone when the action fires, but holds
    // Import by reference. The action is also the context object, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, action,
                     [&Import, format] { Import.OpenDataFile(format); });
    a.Items[i] = action;
    if (item.ToolButton && ToolBar) {
      QAction* button = ToolBar->addAction(QString::fromLatin1(item.ToolButton));
      // The tip is the menu caption without its shortcut mark and dots: "Canberra &CAM..." becomes
      // "Canberra CAM".
      button->setToolTip(action->text().remove('&').remove(QStringLiteral("...")));
      QObject::connect(button, &QAction::triggered, button,
                       [&Import, format] { Import.OpenDataFile(format); });
      // The buttons are kept by format so that their visibility can be set later. Without a tool
      // bar the three pointers stay null.
      if (format == SpectrumDataFormat_ASCII) a.ASCIIButton = button;
      if (format == SpectrumDataFormat_CAM) a.CanberraButton = button;
      if (format == SpectrumDataFormat_User) a.UserButton = button;
    }
  }

  a.RUMPMenu = FileMenu->addMenu(QStringLiteral("RUMP"));
  a.ReadRBSFile =
      a.RUMPMenu->addAction(QString::fromUtf8(SpectrumFormats[SpectrumDataFormat_RUMPRBS].Caption));
  QObject::connect(a.ReadRBSFile, &QAction::triggered, a.ReadRBSFile,
                   [&Import] { Import.OpenDataFile(SpectrumDataFormat_RUMPRBS); });
  a.ReadSampleDescription =
      a.RUMPMenu->addAction(QStringLiteral("Read Sample Description File..."));
  QObject::connect(a.ReadSampleDescription, &QAction::triggered, a.ReadSampleDescription,
                   [&Import] { Import.ReadRUMPSampleDescription(); });
  a.WriteSampleDescription =
      a.RUMPMenu->addAction(QStringLiteral("Write Sample Description File..."));
  QObject::connect(a.WriteSampleDescription, &QAction::triggered, a.WriteSampleDescription,
                   [&Import] { Import.WriteRUMPSampleDescription(); });
  return a;
}

void SetSpectrumDataVisible(TSpectrumImportActions& Actions, const TDataPreferences& Preferences,
                            TSimulationMode SimulationMode) {
  std::array<bool, 14> current{};
  // The present state is collected first because outside particle mode it comes back as the
  // answer, and setting it again changes nothing. A missing action counts as hidden.
  for (std::size_t i = 0; i < current.size(); ++i)
    current[i] = Actions.Items[i] && Actions.Items[i]->isVisible();
  const std::array<bool, 14> visible = SpectrumDataVisibility(Preferences, SimulationMode, current);
  for (std::size_t i = 0; i < visible.size(); ++i) {
    if (Actions.Items[i] == nullptr) continue;
    Actions.Items[i]->setVisible(visible[i]);
    const int format = SpectrumMenuItems[i].Format;
    // A tool button follows the menu item of its format, so both appear and vanish together; the
    // other formats have no button here.
    QAction* button = format == SpectrumDataFormat_ASCII  ? Actions.ASCIIButton
                      : format == SpectrumDataFormat_CAM  ? Actions.CanberraButton
                      : format == SpectrumDataFormat_User ? Actions.UserButton
                                                          : nullptr;
    if (button) button->setVisible(visible[i]);
  }
}

}  // namespace zorvik::gui
