/*
 * Translates chart colour and symbol numbers to names and back through two constant tables. Both
 * directions run through one pair of templates, and the public functions just choose the table. A
 * number is the table position plus one, so a name taken from a number leads back to that number
 * within the table's range.
 */
#include "core/ChartTables.h"

#include <array>

namespace {

// The order is the numbering: moving an entry changes which name a stored number stands for.
constexpr std::array<std::string_view, NumRBSColors> kColors{
    "Red",  "Blue", "Green",    "Purple",  "Teal", "Maroon", "Olive",
    "Navy", "Lime", "Sky Blue", "Fuchsia", "Aqua", "Gray",   "Black"};
constexpr std::array<std::string_view, NumRBSSymbols> kSymbols{
    "Circle",  "Triangle", "Down Triangle",  "Rectangle",
    "Diamond", "Cross",    "Diagonal Cross", "Star"};

template <std::size_t N>
std::string NameOf(const std::array<std::string_view, N>& Table, int n) {
  const int count = static_cast<int>(N);
  if (n < 2) n = 1;
  // With 14 entries, 15 gives 14 % 14 + 1 = 1.
  if (n > count) n = (n - 1) % count + 1;
  return std::string(Table[static_cast<std::size_t>(n - 1)]);
}

bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

template <std::size_t N>
int NumberOf(const std::array<std::string_view, N>& Table, std::string_view Name) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameText(Table[i], Name)) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

std::string RBSColorName(int n) { return NameOf(kColors, n); }
int RBSColorNumber(std::string_view Name) { return NumberOf(kColors, Name); }
std::string RBSSymbolName(int n) { return NameOf(kSymbols, n); }
int RBSSymbolNumber(std::string_view Name) { return NumberOf(kSymbols, Name); }
