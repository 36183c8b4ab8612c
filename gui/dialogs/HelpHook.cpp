/*
 * Keeps one process-wide opener in a function-local static, built on first use; an empty one makes
 * OpenHelp do nothing.
 */
#include "gui/dialogs/HelpHook.h"

#include <utility>

namespace zorvik::gui {

namespace {

THelpOpener& Opener() {
  static THelpOpener opener;
  return opener;
}

}  // namespace

void SetHelpOpener(THelpOpener AOpener) { Opener() = std::move(AOpener); }

void OpenHelp(const std::string& FormName, int Number) {
  if (Opener()) Opener()(FormName, Number);
}

}  // namespace zorvik::gui
