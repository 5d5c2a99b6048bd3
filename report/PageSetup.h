#pragma once

#include <QString>

// Paper and margins in thousandths of a millimetre, as the page is printed: a landscape
// paper is wider than high.
struct PageSetup {
    QString paperName = QStringLiteral("A4");
    int paperWidth = 297000;
    int paperHeight = 210000;
    int marginLeft = 6350;
    int marginTop = 6350;
    int marginRight = 6350;
    int marginBottom = 6350;
    QString printJobName = QStringLiteral("Report");

    int printableHeight() const { return paperHeight - marginTop - marginBottom; }
};
