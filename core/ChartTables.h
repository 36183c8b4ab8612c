#pragma once
// The colour and symbol tables of the spectrum chart, by number (from 1) and
// by name. The windows map the numbers to their own colours and markers;
// data files store the names.

#include <string>
#include <string_view>

inline constexpr int NumRBSColors = 14;
inline constexpr int NumRBSSymbols = 8;

// Name of colour n: "Red", "Blue", ... "Black"; n below 2 gives "Red", n
// above 14 wraps ((n - 1) mod 14 + 1).
std::string RBSColorName(int n);
// Number 1..14 of a colour name in any letter case; 0 for another name.
int RBSColorNumber(std::string_view Name);
// Name of symbol n: "Circle", "Triangle", ... "Star"; n below 2 gives
// "Circle", n above 8 wraps ((n - 1) mod 8 + 1).
std::string RBSSymbolName(int n);
// Number 1..8 of a symbol name in any letter case; 0 for another name.
int RBSSymbolNumber(std::string_view Name);
