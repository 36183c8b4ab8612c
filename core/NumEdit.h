#pragma once
// Value logic of the numeric edit control through which every number typed
// into a dialog is read. The control remembers the last text that was a
// valid number (OldText) and the number it stood for; reading an invalid
// text shows the input-error box and puts the last valid text back, so a
// dialog never takes an invalid value. Numbers typed by the user use the
// decimal separator of the user's locale.

#include <string>
#include <string_view>

// Reads Text as a number into Value. A text containing "-Inf" (case as
// written) is minus infinity, else one containing "+Inf" plus infinity;
// anything else is converted with the user's decimal separator. When that
// fails, the input-error box says so, Text := OldText and Value is OldText
// read by the same rules, or LastValue (the number OldText stood for) when
// OldText is no number either. Finally OldText := Text.
void GetNumberX(std::string& Text, std::string& OldText, double& Value, double LastValue = 0.0);

class TNumEdit {
 public:
  TNumEdit() = default;
  virtual ~TNumEdit() = default;

  // The text of the control, as typed or set. A windowed control overrides
  // these to use its own text.
  virtual std::string Text() const { return FText; }
  virtual void SetText(std::string_view AText) { FText = std::string(AText); }

  // Shows Value with FloatToStrX(NumDec, Value); that text becomes the fallback.
  void SetNumber(int NumDec, double Value);
  // The number in the control; an invalid text is reported and replaced by
  // the last valid one, whose number is returned.
  double GetNumber();

  // The last text accepted as a number; "0" for a fresh control.
  const std::string& OldText() const { return FOldText; }

 private:
  std::string FText;
  std::string FOldText = "0";
  double FOldValue = 0.0;  // the number FOldText stands for
};
