#pragma once

#include <QColor>

// The fill of the attendance sheet's next detail line (ppDetailBand1BeforePrint): light grey
// (244, 244, 244) after exactly white, white after any other fill. It works on the fill the
// last line left, never on the row number.
QColor nextDetailFill(const QColor& fill);
