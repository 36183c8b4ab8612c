#include "core/NumEdit.h"

#include <limits>

#include "core/MessageDlgX.h"
#include "core/StringUtils.h"

namespace {

// A number as the user types it: blanks around it, an optional sign, digits
// with the user's decimal separator, an optional exponent.
bool TryUserTextToFloat(std::string_view S, double& Value) {
  std::string t = Trim(S);
  const std::string separator = UserDecimalSeparator();
  if (separator != ".") {
    if (t.find('.') != std::string::npos) return false;
    for (std::size_t at = t.find(separator); at != std::string::npos;
         at = t.find(separator, at + 1))
      t.replace(at, separator.size(), ".");
  }
  return TryStrToNumber(t, Value);
}

bool TryNumberText(std::string_view S, double& Value) {
  if (S.find("-Inf") != std::string_view::npos) {
    Value = -std::numeric_limits<double>::infinity();
    return true;
  }
  if (S.find("+Inf") != std::string_view::npos) {
    Value = std::numeric_limits<double>::infinity();
    return true;
  }
  return TryUserTextToFloat(S, Value);
}

}  // namespace

void GetNumberX(std::string& Text, std::string& OldText, double& Value, double LastValue) {
  if (!TryNumberText(Text, Value)) {
    if (MessageDlgX) MessageDlgX->ShowInputError("The input is not valid: A number is required");
    Text = OldText;
    // OldText was set by the program and may be no number of the user's
    // format; its number is then the one it was set with.
    if (!TryNumberText(Text, Value)) Value = LastValue;
  }
  OldText = Text;
}

void TNumEdit::SetNumber(int NumDec, double Value) {
  FOldText = FloatToStrX(NumDec, Value);
  FOldValue = Value;
  SetText(FOldText);
}

double TNumEdit::GetNumber() {
  std::string text = Text();
  double value = 0.0;
  GetNumberX(text, FOldText, value, FOldValue);
  FOldValue = value;
  SetText(text);
  return value;
}
