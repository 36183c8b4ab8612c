#pragma once
// The hourglass of a long command: shown from Begin (or construction) to
// End (or destruction), so that every path out of the command restores the
// cursor. Holders nest; each restores only its own.

namespace zorvik::gui {

class TWaitCursor {
 public:
  TWaitCursor() = default;
  explicit TWaitCursor(bool Begun) {
    if (Begun) Begin();
  }
  ~TWaitCursor() { End(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

  void Begin();
  void End();
  bool Active() const { return FActive; }

 private:
  bool FActive = false;
};

}  // namespace zorvik::gui
