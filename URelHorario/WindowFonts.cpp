/*
 * Makes a new font on each call, sized in pixels so that its height does not follow the screen's
 * DPI.
 */
#include "WindowFonts.h"

#include <QFontDatabase>

namespace WindowFonts {

QFont msSansSerif(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    return font;
}

QFont arial(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace WindowFonts
