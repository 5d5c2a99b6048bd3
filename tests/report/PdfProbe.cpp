/*
 * Reads facts from a PDF by running the command-line tools pdfinfo, pdftotext and pdftoppm and
 * parsing what they give. Each query starts its tool anew and nothing is cached. A tool that fails
 * yields empty output, which reaches the caller as -1, an invalid size, an empty list or a null
 * image. The last two functions turn a rendered page into letters for the shades of its lines.
 */
#include "PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot be started also makes waitForFinished() return false, so a missing
    // tool gives the same empty text as a failed run.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

namespace PdfProbe {

int pageCount(const QString& pdf)
{
    // MultilineOption lets ^ match at the start of each line, as the entry is not the first of the
    // output.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"),
                                                         QRegularExpression::MultilineOption)
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pageSize(const QString& pdf)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                                         QRegularExpression::MultilineOption)
                                          .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QList<Word> words(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Pages and words are matched by one expression so that they come in document order: the words
    // after the second "<page " belong to page 2.
    static const QRegularExpression token(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        // The captured text is still markup; going through an HTML fragment turns entities such as
        // &amp; back into characters.
        out.push_back({page, box, QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText()});
    }
    return out;
}

QStringList pageTexts(const QString& pdf, int page)
{
    QStringList out;
    for (const Word& w : words(pdf))
        if (w.page == page)
            out << w.text;
    return out;
}

QImage render(const QString& pdf, int page, int dpi)
{
    // The directory is deleted on return, so the image has to be loaded before that.
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    // With -singlefile the output is named exactly stem.png, with no page number added.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The colours must match exactly; a blended pixel at an edge gives '?'.
QChar shadeLetter(QRgb colour)
{
    return colour == qRgb(255, 255, 255)   ? QLatin1Char('W')
           : colour == qRgb(244, 244, 244) ? QLatin1Char('G')
                                           : QLatin1Char('?');
}

QString lineShades(const QImage& page, int lines, int dpi)
{
    constexpr int margin = 6350, header = 32279, detail = 8467;
    QString out;
    for (int i = 0; i < lines; ++i)
        out += shadeLetter(page.pixel(px(margin + 1000, dpi), px(margin + header + i * detail + 1000, dpi)));
    return out;
}

}  // namespace PdfProbe
