#pragma once
// The chart's colour, symbol and line-style tables as Qt colours, scatter
// shapes and pen styles; the names and their numbers are those of
// core/ChartTables.h.

#include <qcustomplot.h>

#include <QColor>
#include <Qt>

#include "core/ChartTables.h"

namespace zorvik::gui {

// Colour n (1 "Red" .. 14 "Black"), wrapped as its name.
QColor RBSColor(int n);
// Scatter shape of symbol n (1 circle .. 8 star; "Cross" a plus, "Diagonal
// Cross" an x), wrapped as its name.
QCPScatterStyle::ScatterShape RBSSymbol(int n);
// Line style of series number n: 14 numbers each of solid, dotted, dashed,
// dash-dot and dash-dot-dot, then solid again.
Qt::PenStyle RBSStyle(int n);
// First number 1..14 of the colour (its red, green and blue), 0 for none.
int RBSColorNumber(const QColor& Colour);
// First number 1..8 of the shape, 0 for none.
int RBSSymbolNumber(QCPScatterStyle::ScatterShape Style);

}  // namespace zorvik::gui
