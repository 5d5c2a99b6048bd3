#pragma once

#include <QString>

// Paper and margins in thousandths of a millimetre, as the page is printed (landscape: wider than high).
struct PageSetup {
    QString paperName = QStringLiteral("A4");
    int paperWidth = 297000;
    int paperHeight = 210000;
    bool landscape = true;
    int marginLeft = 6350;
    int marginTop = 6350;
    int marginRight = 6350;
    int marginBottom = 6350;
    QString printJobName = QStringLiteral("Report");

    int printableWidth() const { return paperWidth - marginLeft - marginRight; }
    int printableHeight() const { return paperHeight - marginTop - marginBottom; }
};
