#pragma once
// Progress report of the runs of the outside cross-section calculator: what
// the window shows (its caption and the one label naming the reaction being
// calculated). A window derives from it and draws that state in its hooks;
// used headless, it only keeps the state.

#include <memory>
#include <string>

class TMorvantisProgressForm {
 public:
  static constexpr const char* DesignCaption = "Calculating Morvantis cross-sections";

  virtual ~TMorvantisProgressForm() = default;

  // Shows the window (not modal) and paints it at once.
  void Show() {
    ShowWindow();
    Repaint();
  }
  virtual void Close() {}

  // "Calculating " + reaction text + " cross-section...", painted at once.
  void SetReaction(const std::string& ReactionStr);

  std::string Caption = DesignCaption;
  std::string CrossSectionLabel;

 protected:
  // Window hooks: show the window, and draw the changed texts at once.
  virtual void ShowWindow() {}
  virtual void Repaint() {}
};

// The windowing layer registers the maker of its window; null restores the
// headless form.
using TMorvantisProgressFormFactory = std::unique_ptr<TMorvantisProgressForm> (*)();
void RegisterMorvantisProgressForm(TMorvantisProgressFormFactory Factory);
std::unique_ptr<TMorvantisProgressForm> CreateMorvantisProgressForm();
