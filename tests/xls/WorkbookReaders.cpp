/*
 * Reads a workbook with two independent external programs and reduces both results to the same
 * lines of text, so a test can compare either with one expected list. Each reader goes through
 * run(), which reports trouble as a message instead of throwing, and that message ends up in the
 * fault of the result. The script used with xlrd prints JSON, while ssconvert writes an XML file
 * that is parsed here. Both paths finish in textCell() and numberCell(), which the tests also call
 * to build their expectations, so a change of format reaches both sides.
 */
#include "WorkbookReaders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

// Row and column count from 0. The letters have no zero digit, hence the c - 1 in both places:
// column 27 starts with c = 28, gives B, goes on with c = 1 and gives A, so AB. Column 255 gives
// IV.
QString cellName(int row, int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name + QString::number(row + 1);
}

// Line breaks are spelled out so that a cell stays on one line and a lost carriage return shows in
// a failed comparison. The parameter is a copy because replace() changes it in place.
QString shown(QString text)
{
    return u'"' + text.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n")) + u'"';
}

// Runs a reader; a failure to start or a non-zero exit is a fault.
QString run(const QString& program, const QStringList& arguments, QByteArray& out, QByteArray& err)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return program + QStringLiteral(" did not start");
    // Signals end of input, so a program that reads its standard input does not wait for more.
    p.closeWriteChannel();
    // Five minutes, since the largest workbooks in the tests have 65,536 rows.
    if (!p.waitForFinished(300000)) {
        p.kill();
        // Waits for the killed process to end, so that QProcess is not destroyed while it still
        // runs.
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    // Both streams are read before the exit code is judged, because the error text becomes part of
    // the message. When the program does not start or finish, out and err stay as they were.
    out = p.readAllStandardOutput();
    err = p.readAllStandardError();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(err);
    // An empty string means success; the callers test it with isEmpty().
    return {};
}

// Counts from 0, with the last column and row included.
struct BoldRegion {
    int firstColumn, firstRow, lastColumn, lastRow;
};

}  // namespace

QString textCell(int row, int column, const QString& text, bool bold)
{
    return cellName(row, column) + QStringLiteral(" text ") + shown(text) + (bold ? QStringLiteral(" bold") : QString());
}

QString numberCell(int row, int column, double value)
{
    return cellName(row, column) + QStringLiteral(" number ") + QString::number(value, 'g', 17);
}

ReadWorkbook readWithXlrd(const QString& path)
{
    ReadWorkbook book;
    QByteArray out, err;
    // XLS_READER_SCRIPT has to be defined by the build as a quoted string, the path of the script.
    book.fault = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral(XLS_READER_SCRIPT), path}, out, err);
    if (!book.fault.isEmpty())
        return book;
    const QJsonObject json = QJsonDocument::fromJson(out).object();
    for (const QJsonValue& s : json.value(QLatin1String("sheets")).toArray())
        book.sheets << s.toString();
    for (const QJsonValue& v : json.value(QLatin1String("cells")).toArray()) {
        // Each cell is an array of row, column, kind, value and bold flag, in that order.
        const QJsonArray c = v.toArray();
        const int row = c[0].toInt(), column = c[1].toInt();
        const QString kind = c[2].toString();
        const bool bold = c[4].toBool();
        // Any kind besides text and number is written as name and kind without a value, so it
        // cannot equal a line from textCell() or numberCell().
        if (kind == QLatin1String("text"))
            book.cells << textCell(row, column, c[3].toString(), bold);
        else if (kind == QLatin1String("number"))
            book.cells << numberCell(row, column, c[3].toDouble()) + (bold ? QStringLiteral(" bold") : QString());
        else
            book.cells << cellName(row, column) + u' ' + kind;
    }
    return book;
}

ReadWorkbook readWithGnumeric(const QString& path)
{
    ReadWorkbook book;
    // Holds the converted file and is deleted with it on return, whichever way the function ends.
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("read.gnumeric"));
    QByteArray out, err;
    book.fault = run(QStringLiteral("ssconvert"), {QStringLiteral("-T"), QStringLiteral("Gnumeric_XmlIO:sax:0"), path, xml},
                     out, err);
    // ssconvert can print a warning and still exit with 0, so its error output is checked
    // separately.
    if (book.fault.isEmpty() && !err.trimmed().isEmpty())
        book.fault = QStringLiteral("ssconvert: ") + QString::fromUtf8(err);
    if (!book.fault.isEmpty())
        return book;
    QFile file(xml);
    if (!file.open(QIODevice::ReadOnly)) {
        book.fault = QStringLiteral("no output from ssconvert");
        return book;
    }
    QByteArray data = file.readAll();
    data.replace('\r', "&#13;");  // keep carriage returns through the XML parser

    struct Cell {
        int row, column;
        bool text;
        QString value;
    };
    std::vector<Cell> cells;
    std::vector<BoldRegion> bold;
    // The region opened last. A Font element lies inside its StyleRegion, so when a bold font
    // turns up this already holds the area it applies to.
    BoldRegion region{};
    bool inFirstSheet = false;
    int sheet = 0;
    QXmlStreamReader r(data);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == QLatin1String("Sheet"))
            inFirstSheet = false;
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("Sheet")) {
            // True for the first sheet only. Names are collected from every sheet, but styles and
            // cells of later ones are passed over.
            inFirstSheet = ++sheet == 1;
        } else if (r.name() == QLatin1String("SheetName")) {
            book.sheets << r.readElementText();
        } else if (inFirstSheet && r.name() == QLatin1String("StyleRegion")) {
            region = {a.value(QLatin1String("startCol")).toInt(), a.value(QLatin1String("startRow")).toInt(),
                      a.value(QLatin1String("endCol")).toInt(), a.value(QLatin1String("endRow")).toInt()};
        } else if (inFirstSheet && r.name() == QLatin1String("Font")) {
            if (a.value(QLatin1String("Bold")) == QLatin1String("1"))
                bold.push_back(region);
        } else if (inFirstSheet && r.name() == QLatin1String("Cell")) {
            const int type = a.value(QLatin1String("ValueType")).toInt();
            cells.push_back(
                {a.value(QLatin1String("Row")).toInt(), a.value(QLatin1String("Col")).toInt(), type == 60, QString()});
            cells.back().value = r.readElementText();
            if (type != 60 && type != 40)
                cells.back().value = QStringLiteral("ValueType %1").arg(type);
        }
    }
    // atEnd() also becomes true at a parse error, so the loop above ends on broken XML too and
    // only this check tells the two apart.
    if (r.hasError()) {
        book.fault = QStringLiteral("ssconvert output: ") + r.errorString();
        return book;
    }
    // Brings the cells into the row order promised for ReadWorkbook::cells, whatever order the XML
    // lists them in.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); });
    for (const Cell& c : cells) {
        // A cell is bold when it lies in at least one of the collected regions, borders included.
        const bool isBold = std::any_of(bold.begin(), bold.end(), [&](const BoldRegion& g) {
            return c.row >= g.firstRow && c.row <= g.lastRow && c.column >= g.firstColumn && c.column <= g.lastColumn;
        });
        if (c.text)
            book.cells << textCell(c.row, c.column, c.value, isBold);
        else
            book.cells << numberCell(c.row, c.column, c.value.toDouble()) + (isBold ? QStringLiteral(" bold") : QString());
    }
    return book;
}
