#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Reads a PDF with poppler's command-line tools, apart from the code that wrote it.
namespace PdfProbe {

struct Word {
    int page;  // 1-based
    QRectF box;  // points, from the page's top left corner
    QString text;
};

int pageCount(const QString& pdf);
QSizeF pageSize(const QString& pdf);  // points, of the first page
QList<Word> words(const QString& pdf);
QStringList pageTexts(const QString& pdf, int page);
// The page rendered at `dpi`.
QImage render(const QString& pdf, int page, int dpi);

// W for white, G for the light grey of the shading, ? for anything else.
QChar shadeLetter(QRgb colour);
// The fill of the first `lines` detail lines of a rendered page, sampled left of their texts: "GWG...".
QString lineShades(const QImage& page, int lines, int dpi);

// Thousandths of a millimetre to points and to pixels at `dpi`.
inline double pt(double microns)
{
    return microns * 72.0 / 25400.0;
}
inline int px(double microns, int dpi)
{
    return int(microns * dpi / 25400.0);
}

}  // namespace PdfProbe
