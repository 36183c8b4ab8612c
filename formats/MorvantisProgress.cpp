/*
 * Keeps a single registered maker in a function-local static, which exists from its first use on,
 * so registration and creation work in whatever order the program's start-up calls them.
 */
#include "formats/MorvantisProgress.h"

namespace {

TMorvantisProgressFormFactory& Factory() {
  static TMorvantisProgressFormFactory factory = nullptr;
  return factory;
}

}  // namespace

void TMorvantisProgressForm::SetReaction(const std::string& ReactionStr) {
  CrossSectionLabel = "Calculating " + ReactionStr + " cross-section...";
  Repaint();
}

void RegisterMorvantisProgressForm(TMorvantisProgressFormFactory AFactory) { Factory() = AFactory; }

std::unique_ptr<TMorvantisProgressForm> CreateMorvantisProgressForm() {
  if (Factory()) return Factory()();
  return std::make_unique<TMorvantisProgressForm>();
}
