#include "apps/baxtel/ConsoleMessagePresenter.h"

#include <cstdio>
#include <string>

namespace {

// The text with CR LF and lone CR as line ends, written with LF.
void WriteLines(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() + 1);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r') {
      out += '\n';
      if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      out += Text[i];
    }
  }
  if (out.empty() || out.back() != '\n') out += '\n';
  std::fputs(out.c_str(), stderr);
}

}  // namespace

int TConsoleMessagePresenter::Present(const zorvik::platform::MessageBoxContent& Box) {
  if (!Box.Title.empty()) WriteLines(Box.Title);
  if (!Box.Text.empty()) WriteLines(Box.Text);
  std::fflush(stderr);
  return zorvik::platform::UnattendedAnswer(Box.Buttons);
}
