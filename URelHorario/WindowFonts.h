#pragma once

#include <QFont>

// The window's two font families: the system sans stands in for MS Sans Serif,
// Liberation Sans (metric-compatible) for Arial.
namespace WindowFonts {

QFont msSansSerif(int pixelSize);
QFont arial(int pixelSize);

}  // namespace WindowFonts
