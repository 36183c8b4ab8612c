#pragma once
// The hourglass of a long command: shown from Begin (or construction) to
// End (or destruction), so that every path out of the command restores the
// cursor. Holders nest; each restores only its own. The status text of a
// command, likewise cleared on every path out of it.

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

class TStatusText {
 public:
  explicit TStatusText(const char* Text);
  ~TStatusText();
  TStatusText(const TStatusText&) = delete;
  TStatusText& operator=(const TStatusText&) = delete;
};

}  // namespace zorvik::gui
