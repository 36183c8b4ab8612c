/*
 * Turns one-based numbers into Qt colours, scatter shapes and pen styles through constant tables,
 * and turns colours and shapes back into their numbers. The forward lookups share Wrapped, so a
 * number below 1 or beyond the table still lands on an entry. The reverse lookups scan in table
 * order and answer 0 when nothing matches. Since no entry occurs twice, a colour or shape number
 * within its table survives the round trip.
 */
#include "gui/main/RBSColors.h"

#include <array>

namespace zorvik::gui {

namespace {

struct TRgb {
  int R, G, B;
};
// The order is the numbering: row i is colour i + 1, so moving a row changes both directions of
// the lookup. A missing row would still compile and leave a black entry at the end.
constexpr std::array<TRgb, NumRBSColors> kColors{{{255, 0, 0},
                                                  {0, 0, 255},
                                                  {0, 128, 0},
                                                  {128, 0, 128},
                                                  {0, 128, 128},
                                                  {128, 0, 0},
                                                  {128, 128, 0},
                                                  {0, 0, 128},
                                                  {0, 255, 0},
                                                  {166, 202, 240},
                                                  {255, 0, 255},
                                                  {0, 255, 255},
                                                  {128, 128, 128},
                                                  {0, 0, 0}}};
constexpr std::array<QCPScatterStyle::ScatterShape, NumRBSSymbols> kSymbols{
    QCPScatterStyle::ssCircle, QCPScatterStyle::ssTriangle, QCPScatterStyle::ssTriangleInverted,
    QCPScatterStyle::ssSquare, QCPScatterStyle::ssDiamond,  QCPScatterStyle::ssPlus,
    QCPScatterStyle::ssCross,  QCPScatterStyle::ssStar};
constexpr std::array<Qt::PenStyle, 5> kStyles{Qt::SolidLine, Qt::DotLine, Qt::DashLine,
                                              Qt::DashDotLine, Qt::DashDotDotLine};

// Index 0..Count - 1 of number n: n <= 1 the first, n > Count wrapped.
int Wrapped(int n, int Count) {
  if (n < 2) return 0;
  // Taking 1 off before the remainder keeps multiples of Count on the last entry: with Count 14, n
  // = 28 gives 27 % 14 + 1 = 14, index 13, and n = 15 gives 1, index 0.
  if (n > Count) n = (n - 1) % Count + 1;
  return n - 1;
}

}  // namespace

QColor RBSColor(int n) {
  const TRgb& c = kColors[static_cast<std::size_t>(Wrapped(n, NumRBSColors))];
  return QColor(c.R, c.G, c.B);
}

QCPScatterStyle::ScatterShape RBSSymbol(int n) {
  return kSymbols[static_cast<std::size_t>(Wrapped(n, NumRBSSymbols))];
}

Qt::PenStyle RBSStyle(int n) {
  // n div 14 + 1, wrapped with 5; negative numbers take the first style.
  const int s = n < 0 ? 1 : n / 14 + 1;
  // n = 13 gives s = 1, solid; n = 14 gives s = 2, dotted; n = 70 gives s = 6, which wraps to
  // solid.
  return kStyles[static_cast<std::size_t>(Wrapped(s, static_cast<int>(kStyles.size())))];
}

int RBSColorNumber(const QColor& Colour) {
  // Alpha is not compared, so a translucent red is still 1. An invalid QColor reads as 0, 0, 0 and
  // would pass for black without the isValid test.
  for (std::size_t i = 0; i < kColors.size(); ++i)
    if (Colour.isValid() && Colour.red() == kColors[i].R && Colour.green() == kColors[i].G &&
        Colour.blue() == kColors[i].B)
      return static_cast<int>(i) + 1;
  return 0;
}

int RBSSymbolNumber(QCPScatterStyle::ScatterShape Style) {
  for (std::size_t i = 0; i < kSymbols.size(); ++i)
    if (kSymbols[i] == Style) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace zorvik::gui
