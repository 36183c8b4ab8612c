#pragma once
// The start-up window: a borderless white window with the program's icon,
// name, version, author and copyright lines, shown while the program
// starts. Hiding it waits until it has been up for 2000 ms, except for an
// automation server. The clock and the sleep are replaceable for tests.

#include <cstdint>
#include <functional>

#include "gui/main/ZorvikForm.h"

class QLabel;

namespace zorvik::gui {

class TStartUpForm : public TZorvikForm {
  Q_OBJECT

 public:
  explicit TStartUpForm(QWidget* AOwner = nullptr);

  void SetImages(int PPI) override;

  // Tick counts (ms) of the show and the hide, and the time between.
  std::uint32_t StartTime = 0;
  std::uint32_t EndTime = 0;
  std::uint32_t ShowTime = 0;

  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* VersionLabel = nullptr;
  QLabel* AuthorLabel = nullptr;
  QLabel* CopyrightLabel1 = nullptr;
  QLabel* CopyrightLabel2 = nullptr;

  // The system's tick count and sleep.
  static std::function<std::uint32_t()> TickCount;
  static std::function<void(std::uint32_t Milliseconds)> Sleep;

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
};

// The program's start-up window while it exists.
extern TStartUpForm* StartUpForm;

}  // namespace zorvik::gui
