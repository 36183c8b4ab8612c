#pragma once
// Sample descriptions of the RUMP analysis program (".LCM"): command scripts
// of its sample-description language, read into the target and the absorber
// foil and written from them. Every outcome is reported through MessageDlgX.

#include <string>

#include "physics/transport/Target.h"

// Replaces target and foil when the file holds at least one recognised
// command; otherwise both stay as they were. The layers 1 .. absorber count
// of the description become the foil, the later ones the target; only layers
// with elements and a thickness above 0 are taken over.
void ReadRUMP_LCMFile(TTarget& Target, TTarget& Foil, const std::string& FileName);

// Writes foil and target as layers of one description ("SIM Reset", the foil
// layers, "Absorber n", the target layers), replacing the file in one step.
// Nothing is written when both are empty.
void WriteRUMP_LCMFile(const TTarget& Target, const TTarget& Foil, const std::string& FileName);

// Tokens of a description: separated by blanks, carriage returns and line
// feeds (a tab is no separator), trimmed and upper-cased.
class TLCMTokens {
 public:
  explicit TLCMTokens(std::string Text) : FText(std::move(Text)) {}
  // The next token; empty at the end of the text.
  std::string NextToken();

 private:
  std::string FText;
  std::size_t FPos = 0;
};

// The block of one layer: "Layer n", its composition up to "/" and its
// thickness in 1e15 atoms/cm2, each line ending with a line feed.
void WriteLCMLayer(std::string& F, int LayerNumber, const TLayer& Layer);
