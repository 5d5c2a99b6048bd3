#pragma once

#include <QString>

// The font of a text object: family, size in points, bold or regular. Always black.
struct ReportFont {
    QString family;
    double pointSize = 10;
    bool bold = false;
};
