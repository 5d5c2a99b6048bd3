/*
 * Prints the attendance sheet to PDF and measures the result from outside, by the words, boxes and
 * pixels that PdfProbe reads back. A typical test fills a SheetFixture, builds the sheet over its
 * closed dataset, changes labels or band events, writes the PDF into the fixture's folder and then
 * inspects it. Expected places are given in thousandths of a millimetre and turned into points for
 * words or pixels for ink. The later tests look at what a printing leaves behind: the region's
 * fill, the dataset's state and current row, and whether a file exists after a failure.
 */
#include "AttendanceSheet.h"
#include "DetailShading.h"
#include "Error.h"
#include "PdfProbe.h"
#include "SheetFixture.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

using PdfProbe::pt;
using PdfProbe::px;

namespace {

// The page margin and the heights of the header band and of one detail line, in thousandths of a
// millimetre. The expected positions below are built on them, so they must change together with
// the sheet's layout.
constexpr int kMargin = 6350;
constexpr int kHeader = 32279;
constexpr int kDetail = 8467;
constexpr int kDpi = 100;

// Top of a detail line in the page, in thousandths of a millimetre.
int lineTop(int line)
{
    return kMargin + kHeader + line * kDetail;
}

// Single words, because the page's text is compared word by word: a title such as FOLHA DE PONTO
// never comes as one entry.
const QStringList kHeaderTexts = {u"MARVENTO"_s,    u"FOLHA"_s,  u"DE"_s,      u"PONTO"_s,  u"DOS"_s,
                                  u"PROFESSORES"_s, u"Local:"_s, u"Data:"_s,   u"Turno:"_s, u"Nome"_s,
                                  u"Disciplina"_s,  u"Turma"_s,  u"Horário"_s, u"Sala"_s,   u"ASSINATURA"_s};

void fillHeader(AttendanceSheet& sheet)
{
    sheet.label(u"ppLabelNomeCampus"_s).setCaption(u"CAMPUS CENTRO"_s);
    sheet.label(u"pplbData"_s).setCaption(u"18/12/2026"_s);
    sheet.label(u"pplbTurno"_s).setCaption(u"Matutino"_s);
    sheet.label(u"ppLabelDepartamento2"_s).setCaption(u"INFORMÁTICA"_s);
}

// Whether a pixel in the rectangle is dark enough to be ink. The limit of 160 leaves out the light
// grey shading, whose value is 244, so shaded lines do not count. Both ends of the rectangle are
// included, and it must lie within the image.
bool darkIn(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 160)
                return true;
    return false;
}

}  // namespace

class SheetTest : public QObject {
    Q_OBJECT

private slots:
    void pagesAndHeader();
    void positions_data();
    void positions();
    void rulesAndSignatureLine();
    void departmentLabels_data();
    void departmentLabels();
    void longNameCutAtItsBox();
    void characterOutsideArialPrints();
    void shadingRule_data();
    void shadingRule();
    void shadingCarriesOverRuns();
    void noRowsIsOneBlankPage();
    void closedDatasetReopenedWithItsStatement();
    void failingOpenPrintsNothing();
    void nameAndUnknownObjects();
};

void SheetTest::pagesAndHeader()
{
    // One row more than a page holds, so the second page has a single line.
    SheetFixture fx(19);
    AttendanceSheet sheet(fx.dsHorarios());
    fillHeader(sheet);
    const QString pdf = fx.filePath(u"sheet.pdf"_s);
    sheet.writePdf(pdf);

    QCOMPARE(PdfProbe::pageCount(pdf), 2);
    const QSizeF size = PdfProbe::pageSize(pdf);
    // A4 landscape in points: 297 mm is 841.89 and 210 mm is 595.28. Half a point is allowed for
    // rounding.
    QVERIFY2(qAbs(size.width() - 841.89) < 0.5 && qAbs(size.height() - 595.28) < 0.5,
             qPrintable(u"%1 x %2"_s.arg(size.width()).arg(size.height())));
    for (int page = 1; page <= 2; ++page) {
        const QStringList texts = PdfProbe::pageTexts(pdf, page);
        // Looked for on both pages, since the header has to be printed again on the second.
        for (const QString& t : kHeaderTexts + QStringList{u"CAMPUS"_s, u"CENTRO"_s, u"18/12/2026"_s, u"Matutino"_s})
            QVERIFY2(texts.contains(t), qPrintable(u"page %1 lacks %2"_s.arg(page).arg(t)));
        // Whole words are counted, one for each detail line; PROFESSORES in the header is a
        // different word and does not add to it.
        QCOMPARE(texts.count(u"PROFESSOR"_s), page == 1 ? 18 : 1);
    }
    QVERIFY(PdfProbe::pageTexts(pdf, 1).contains(u"018"_s));
    QVERIFY(!PdfProbe::pageTexts(pdf, 1).contains(u"019"_s));
    QVERIFY(PdfProbe::pageTexts(pdf, 2).contains(u"019"_s));
    // The 2025 row sorts before the others, so if the year filter failed it would be on page 1.
    QVERIFY(!PdfProbe::pageTexts(pdf, 1).contains(u"PASSADO"_s));
}

void SheetTest::positions_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("left");  // in the page, thousandths of a millimetre
    QTest::addColumn<int>("top");
    const auto header = [](const char* tag, const char* word, int left, int top) {
        // The offsets are those of the label within the header band, so the margin is added to
        // both. For ppLabel1 the left edge is 6350 + 5556 = 11906, which pt() turns into about
        // 33.75 points. Of a caption with several words the first is given, as it starts at the
        // box's left edge.
        QTest::newRow(tag) << 1 << QString::fromUtf8(word) << kMargin + left << kMargin + top;
    };
    header("ppLabel1", "MARVENTO", 5556, 794);
    header("ppLabel10", "FOLHA", 5556, 5821);
    header("ppLabel9", "Local:", 6350, 14023);
    header("ppLabelNomeCampus", "CAMPUS", 17198, 14023);
    header("ppLabelDepartamento1", "Departamento:", 129911, 14817);
    header("ppLabelDepartamento2", "INFORMÁTICA", 154517, 14817);
    header("ppLabel2", "Data:", 5821, 20108);
    header("pplbData", "18/12/2026", 16140, 19844);
    header("ppLabel8", "Turno:", 141552, 20108);
    header("pplbTurno", "Matutino", 154517, 19844);
    header("ppLabel3", "Nome", 3440, 26458);
    header("ppLabel4", "Disciplina", 74613, 26458);
    header("ppLabel5", "Turma", 124884, 26458);
    header("ppLabel6", "Horário", 159544, 26458);
    header("ppLabel12", "Sala", 179123, 26194);
    header("ppLabel7", "ASSINATURA", 232040, 26458);
    const auto detail = [](const char* tag, int page, int line, const QString& word, int left) {
        // The texts of a line start 2381 below the top of its band.
        QTest::newRow(tag) << page << word << kMargin + left << lineTop(line) + 2381;
    };
    detail("ppDBText1 first line", 1, 0, u"PROFESSOR"_s, 2381);
    detail("ppDBText2 first line", 1, 0, u"DISCIPLINA"_s, 75142);
    detail("ppDBText3 first line", 1, 0, u"T001"_s, 124884);
    detail("ppDBText4 first line", 1, 0, u"07:30:00"_s, 159279);
    detail("ppDBText5 first line", 1, 0, u"S001"_s, 179123);
    detail("ppDBText3 last line of page 1", 1, 17, u"T018"_s, 124884);
    detail("ppDBText5 first line of page 2", 2, 0, u"S019"_s, 179123);
}

void SheetTest::positions()
{
    QFETCH(int, page);
    QFETCH(QString, word);
    QFETCH(int, left);
    QFETCH(int, top);
    // Static, so that one PDF serves all the rows of the table. The fixture must live as long,
    // since its temporary folder holds the file and is removed with it.
    static SheetFixture fx(19);
    static const QString pdf = [] {
        AttendanceSheet sheet(fx.dsHorarios());
        fillHeader(sheet);
        const QString path = fx.filePath(u"positions.pdf"_s);
        sheet.writePdf(path);
        return path;
    }();
    const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
    const auto it = std::find_if(words.begin(), words.end(),
                                 [&](const PdfProbe::Word& w) { return w.page == page && w.text == word; });
    QVERIFY2(it != words.end(), qPrintable(word));
    // pdftotext puts a word's top at its baseline less the font's ascent: the top of the text box.
    QVERIFY2(qAbs(it->box.left() - pt(left)) < 0.8, qPrintable(u"left %1, expected %2"_s.arg(it->box.left()).arg(pt(left))));
    // 0.8 points are about 0.28 mm, the same tolerance as for the left edge.
    QVERIFY2(qAbs(it->box.top() - pt(top)) < 0.8, qPrintable(u"top %1, expected %2"_s.arg(it->box.top()).arg(pt(top))));
}

void SheetTest::rulesAndSignatureLine()
{
    SheetFixture fx(2);
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath(u"lines.pdf"_s);
    sheet.writePdf(pdf);
    const int dpi = 300;
    const QImage page = PdfProbe::render(pdf, 1, dpi);
    // One pixel wide and three high, so that rounding by a pixel up or down does not miss a thin
    // rule.
    const auto inkAt = [&](int x, int y) { return darkIn(page, QRect(px(x, dpi), px(y, dpi) - 1, 1, 3)); };
    // Rules along the top of their boxes, the whole width of the band.
    for (int y : {24606, 31750}) {
        // Near the left end, in the middle and 500 short of the right end: the band is 297000 - 2
        // * 6350 = 284300 wide.
        for (int x : {300, 100000, 283800})
            QVERIFY2(inkAt(kMargin + x, kMargin + y + 132), qPrintable(u"rule at %1, %2"_s.arg(x).arg(y)));
        // No ink 800 below the top of the box, so what was found is a thin rule and not a filled
        // box.
        QVERIFY(!inkAt(kMargin + 100000, kMargin + y + 800));
    }
    // The signature line: along the bottom of its box (7144 into the band), from 202142 for 80963.
    for (int line = 0; line < 2; ++line) {
        const int y = lineTop(line) + 7144 - 132;
        // Ink just inside both ends, the right one being 202142 + 80963 = 283105, and none 700
        // before the left end.
        QVERIFY(inkAt(kMargin + 202142 + 300, y));
        QVERIFY(inkAt(kMargin + 283105 - 300, y));
        QVERIFY(!inkAt(kMargin + 202142 - 700, y));
        // Higher up in the same line there must be nothing, which shows that the rule lies along
        // the bottom of its box and not the top.
        QVERIFY(!inkAt(kMargin + 202142 + 40000, lineTop(line) + 4763 + 300));
    }
}

void SheetTest::departmentLabels_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("department filter on") << true;
    QTest::newRow("department filter off") << false;
}

void SheetTest::departmentLabels()
{
    QFETCH(bool, shown);
    SheetFixture fx(1);
    AttendanceSheet sheet(fx.dsHorarios());
    fillHeader(sheet);
    sheet.label(u"ppLabelDepartamento1"_s).setVisible(shown);
    sheet.label(u"ppLabelDepartamento2"_s).setVisible(shown);
    const QString pdf = fx.filePath(u"department.pdf"_s);
    sheet.writePdf(pdf);
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    QCOMPARE(texts.contains(u"Departamento:"_s), shown);
    QCOMPARE(texts.contains(u"INFORMÁTICA"_s), shown);
    // The neighbouring label must be there in both cases, so hiding the two does not take others
    // with it.
    QVERIFY(texts.contains(u"Turno:"_s));
    // The space stays empty when hidden: nothing is moved into it.
    const QImage page = PdfProbe::render(pdf, 1, kDpi);
    // The area starts at the left of the first label and runs 50000 to the right, past the start
    // of the second at 154517. It ends at 14817 + 800 + 2500 = 18117, above the row with Turno at
    // 19844, whose ink would spoil the check.
    QCOMPARE(
        darkIn(page, QRect(px(kMargin + 129911, kDpi), px(kMargin + 14817 + 800, kDpi), px(50000, kDpi), px(2500, kDpi))),
        shown);
}

void SheetTest::longNameCutAtItsBox()
{
    // 90 capital W are far wider than the box of 69586, so the text has to be cut.
    SheetFixture fx(1, QString(90, QLatin1Char('W')));
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath(u"long.pdf"_s);
    sheet.writePdf(pdf);
    const int dpi = 300;
    const QImage page = PdfProbe::render(pdf, 1, dpi);
    const int textTop = px(lineTop(0) + 2381, dpi);
    const int textHeight = px(3260, dpi);
    // 6350 + 2381 + 69586 = 78317; the next column starts at 81492.
    const int boxRight = kMargin + 2381 + 69586;
    // Ink up to the box's right edge, none between it and the next column.
    QVERIFY(darkIn(page, QRect(px(boxRight - 1200, dpi), textTop, px(1000, dpi), textHeight)));
    // The strip between the columns, kept 150 away from each so that edge pixels do not count.
    QVERIFY(!darkIn(page, QRect(px(boxRight + 150, dpi), textTop, px(kMargin + 75142 - boxRight - 300, dpi), textHeight)));
    // The discipline still starts at its own box.
    QVERIFY(darkIn(page, QRect(px(kMargin + 75142, dpi), textTop, px(1500, dpi), textHeight)));
}

// 🎵 is in no font of the sheet (Liberation Sans for Arial): a fallback font prints it, embedded in the PDF.
void SheetTest::characterOutsideArialPrints()
{
    SheetFixture fx(1, QString::fromUtf8("ANA \U0001F3B5"));
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath(u"note.pdf"_s);
    sheet.writePdf(pdf);
    QVERIFY(PdfProbe::pageTexts(pdf, 1).contains(u"ANA"_s));
    QProcess fonts;
    fonts.start(u"pdffonts"_s, {pdf});
    QVERIFY(fonts.waitForFinished(60000));
    const QList<QByteArray> lines = fonts.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() > 2);  // the table's head: titles and a rule
    QStringList fallbacks;
    for (const QByteArray& line : lines.mid(2))
        if (!line.isEmpty() && !line.startsWith("LiberationSans"))
            fallbacks << QString::fromUtf8(line.left(line.indexOf(' ')));
    QVERIFY2(!fallbacks.isEmpty(), "no fallback font in the PDF");
}

void SheetTest::shadingRule_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("next");
    const QColor white(255, 255, 255);
    const QColor grey(244, 244, 244);
    // White has to match in all its parts to turn grey. One step less blue, or an alpha of 254
    // with the same red, green and blue, already counts as another colour and goes to white.
    QTest::newRow("white") << white << grey;
    QTest::newRow("Qt::white") << QColor(Qt::white) << grey;
    QTest::newRow("light grey") << grey << white;
    QTest::newRow("almost white") << QColor(255, 255, 254) << white;
    QTest::newRow("white, not opaque") << QColor(255, 255, 255, 254) << white;
    QTest::newRow("another colour") << QColor(Qt::red) << white;
    // A colour that was never set is not white either, so the first line after it would be white.
    QTest::newRow("invalid") << QColor() << white;
}

// The main window's rule itself: exactly white turns light grey, anything else white.
void SheetTest::shadingRule()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, next);
    QCOMPARE(nextDetailFill(fill), next);
}

void SheetTest::shadingCarriesOverRuns()
{
    SheetFixture fx(21);
    AttendanceSheet sheet(fx.dsHorarios());
    installShading(sheet);
    // The starting point of the expected letters: from white, the first line turns grey.
    QCOMPARE(sheet.region(u"ppRegion1"_s).fill().rgb(), qRgb(255, 255, 255));

    // 21 lines: the first grey, alternating across the page break; the fill is never reset.
    const QString first = fx.filePath(u"first.pdf"_s);
    sheet.writePdf(first);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(first, 1, kDpi), 18, kDpi), u"GWGWGWGWGWGWGWGWGW"_s);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(first, 2, kDpi), 3, kDpi), u"GWG"_s);
    QCOMPARE(sheet.region(u"ppRegion1"_s).fill().rgb(), qRgb(244, 244, 244));

    // An odd count: the next run starts white.
    const QString second = fx.filePath(u"second.pdf"_s);
    // The same sheet with its event still installed; just the fill it kept makes this run start
    // differently.
    sheet.writePdf(second);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(second, 1, kDpi), 4, kDpi), u"WGWG"_s);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(second, 2, kDpi), 3, kDpi), u"WGW"_s);
}

void SheetTest::noRowsIsOneBlankPage()
{
    // The year filter leaves out the fixture's one row of 2025, so the result is empty although
    // the table is not.
    SheetFixture fx(0);
    AttendanceSheet sheet(fx.dsHorarios());
    // The captions are filled in so that a header printed by mistake would show up as words and
    // ink.
    fillHeader(sheet);
    int printed = 0;
    sheet.band(u"ppDetailBand1"_s).setBeforePrint([&] { ++printed; });
    const QString pdf = fx.filePath(u"empty.pdf"_s);
    sheet.writePdf(pdf);
    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    QVERIFY(PdfProbe::words(pdf).isEmpty());
    const QImage page = PdfProbe::render(pdf, 1, 30);
    // Needed before the next check: a null image has no pixels to scan, so darkIn() would return
    // false and a failed rendering would pass as a blank page.
    QVERIFY(!page.isNull());
    QVERIFY(!darkIn(page, page.rect()));
    // Without rows the before-print event must not run, or the shading would move on by a line.
    QCOMPARE(printed, 0);
}

void SheetTest::closedDatasetReopenedWithItsStatement()
{
    SheetFixture fx(3);
    Dataset& horarios = fx.horarios();
    // Opened, moved and closed again, so that a row position left from the earlier use would be
    // noticed if the printing started from it.
    horarios.open();
    horarios.moveTo(2);
    horarios.close();
    const QStringList sql = horarios.sql();

    AttendanceSheet sheet(fx.dsHorarios());
    QList<int> rowsSeen;
    // Notes the current row just before each detail line is printed.
    sheet.band(u"ppDetailBand1"_s).setBeforePrint([&] { rowsSeen << horarios.recNo(); });
    const QString pdf = fx.filePath(u"reopened.pdf"_s);
    sheet.writePdf(pdf);

    // The printing opened the dataset itself and leaves it open, on the first row, with statement
    // and parameter unchanged.
    QVERIFY(horarios.isOpen());
    QCOMPARE(horarios.sql(), sql);
    QCOMPARE(horarios.param(u"ANO"_s), std::optional<std::int64_t>(2026));
    QCOMPARE(horarios.recNo(), 0);
    QCOMPARE(rowsSeen, QList<int>({0, 1, 2}));  // walked from the first row, in order
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    QVERIFY(texts.contains(u"003"_s));
    QVERIFY(!texts.contains(u"PASSADO"_s));

    // An open dataset is walked as it stands, and its current row is kept.
    horarios.moveTo(1);
    rowsSeen.clear();
    sheet.writePdf(pdf);
    QCOMPARE(rowsSeen, QList<int>({0, 1, 2}));
    // The rows were walked from 0 to 2 again, yet the row chosen before the printing is current
    // afterwards.
    QCOMPARE(horarios.recNo(), 1);
}

void SheetTest::failingOpenPrintsNothing()
{
    SheetFixture fx(3);
    // The dataset is still closed, so the bad statement is not run until writePdf() opens it and
    // the error comes out there.
    fx.horarios().setSql({u"SELECT NOME_PESSOA FROM TABELA_QUE_NAO_EXISTE"_s});
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath(u"never.pdf"_s);
    QString error;
    try {
        sheet.writePdf(pdf);
    } catch (const Error& e) {
        error = e.text();
    }
    // If nothing was thrown, error is still empty and this check fails, so no separate one is
    // needed.
    QVERIFY2(error.contains(u"TABELA_QUE_NAO_EXISTE"_s), qPrintable(error));
    // The error must come before a file is left at the path.
    QVERIFY(!QFile::exists(pdf));
}

void SheetTest::nameAndUnknownObjects()
{
    SheetFixture fx(19);
    AttendanceSheet sheet(fx.dsHorarios());
    QCOMPARE(sheet.objectName(), u"ppReportHorarios"_s);

    QString error;
    try {
        // A wrong name has to throw an Error that names the object, so that a misspelt label is
        // found at once.
        sheet.label(u"ppLabelQueNaoExiste"_s);
    } catch (const Error& e) {
        error = e.text();
    }
    QVERIFY(error.contains(u"ppLabelQueNaoExiste"_s));
}

QTEST_MAIN(SheetTest)
#include "tst_sheet.moc"
