#include "AttendanceSheet.h"
#include "Error.h"
#include "PdfProbe.h"
#include "ShadingRule.h"
#include "SheetFixture.h"

#include <QProcess>
#include <QtTest>

using PdfProbe::pt;
using PdfProbe::px;

namespace {

constexpr int kMargin = 6350;
constexpr int kHeader = 32279;
constexpr int kDetail = 8467;
constexpr int kDpi = 100;

// Top of a detail line in the page, in thousandths of a millimetre.
int lineTop(int line) { return kMargin + kHeader + line * kDetail; }

const QStringList kHeaderTexts = {"MARVENTO", "FOLHA", "DE", "PONTO", "DOS", "PROFESSORES", "Local:", "Data:",
                                  "Turno:", "Nome", "Disciplina", "Turma", "Horário", "Sala", "ASSINATURA"};

void fillHeader(AttendanceSheet& sheet)
{
    sheet.label("ppLabelNomeCampus").setCaption("CAMPUS CENTRO");
    sheet.label("pplbData").setCaption("18/12/2026");
    sheet.label("pplbTurno").setCaption("Matutino");
    sheet.label("ppLabelDepartamento2").setCaption("INFORMÁTICA");
}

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
    void shadingCarriesOverRuns();
    void noRowsIsOneBlankPage();
    void closedDatasetReopenedWithItsStatement();
    void failingOpenPrintsNothing();
    void pdfOutputDevice();
};

void SheetTest::pagesAndHeader()
{
    SheetFixture fx(19);
    AttendanceSheet sheet(fx.dsHorarios());
    fillHeader(sheet);
    const QString pdf = fx.filePath("sheet.pdf");
    sheet.writePdf(pdf);

    QCOMPARE(PdfProbe::pageCount(pdf), 2);
    const QSizeF size = PdfProbe::pageSize(pdf);
    QVERIFY2(qAbs(size.width() - 841.89) < 0.5 && qAbs(size.height() - 595.28) < 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    for (int page = 1; page <= 2; ++page) {
        const QStringList texts = PdfProbe::pageTexts(pdf, page);
        for (const QString& t : kHeaderTexts + QStringList{"CAMPUS", "CENTRO", "18/12/2026", "Matutino"})
            QVERIFY2(texts.contains(t), qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(t)));
        QCOMPARE(texts.count("PROFESSOR"), page == 1 ? 18 : 1);
    }
    QVERIFY(PdfProbe::pageTexts(pdf, 1).contains("018"));
    QVERIFY(!PdfProbe::pageTexts(pdf, 1).contains("019"));
    QVERIFY(PdfProbe::pageTexts(pdf, 2).contains("019"));
    QVERIFY(!PdfProbe::pageTexts(pdf, 1).contains("PASSADO"));
}

void SheetTest::positions_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("left");  // in the page, thousandths of a millimetre
    QTest::addColumn<int>("top");
    const auto header = [](const char* tag, const char* word, int left, int top) {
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
        QTest::newRow(tag) << page << word << kMargin + left << lineTop(line) + 2381;
    };
    detail("ppDBText1 first line", 1, 0, "PROFESSOR", 2381);
    detail("ppDBText2 first line", 1, 0, "DISCIPLINA", 75142);
    detail("ppDBText3 first line", 1, 0, "T001", 124884);
    detail("ppDBText4 first line", 1, 0, "07:30:00", 159279);
    detail("ppDBText5 first line", 1, 0, "S001", 179123);
    detail("ppDBText3 last line of page 1", 1, 17, "T018", 124884);
    detail("ppDBText5 first line of page 2", 2, 0, "S019", 179123);
}

void SheetTest::positions()
{
    QFETCH(int, page);
    QFETCH(QString, word);
    QFETCH(int, left);
    QFETCH(int, top);
    static SheetFixture fx(19);
    static const QString pdf = [] {
        AttendanceSheet sheet(fx.dsHorarios());
        fillHeader(sheet);
        const QString path = fx.filePath("positions.pdf");
        sheet.writePdf(path);
        return path;
    }();
    const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
    const auto it = std::find_if(words.begin(), words.end(),
                                 [&](const PdfProbe::Word& w) { return w.page == page && w.text == word; });
    QVERIFY2(it != words.end(), qPrintable(word));
    // pdftotext puts a word's top at its baseline less the font's ascent: the top of the text box.
    QVERIFY2(qAbs(it->box.left() - pt(left)) < 0.8,
             qPrintable(QStringLiteral("left %1, expected %2").arg(it->box.left()).arg(pt(left))));
    QVERIFY2(qAbs(it->box.top() - pt(top)) < 0.8,
             qPrintable(QStringLiteral("top %1, expected %2").arg(it->box.top()).arg(pt(top))));
}

void SheetTest::rulesAndSignatureLine()
{
    SheetFixture fx(2);
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath("lines.pdf");
    sheet.writePdf(pdf);
    const int dpi = 300;
    const QImage page = PdfProbe::render(pdf, 1, dpi);
    const auto inkAt = [&](int x, int y) { return darkIn(page, QRect(px(x, dpi), px(y, dpi) - 1, 1, 3)); };
    // Rules along the top of their boxes, the whole width of the band.
    for (int y : {24606, 31750}) {
        for (int x : {300, 100000, 283800})
            QVERIFY2(inkAt(kMargin + x, kMargin + y + 132), qPrintable(QStringLiteral("rule at %1, %2").arg(x).arg(y)));
        QVERIFY(!inkAt(kMargin + 100000, kMargin + y + 800));
    }
    // The signature line: along the bottom of its box (7144 into the band), from 202142 for 80963.
    for (int line = 0; line < 2; ++line) {
        const int y = lineTop(line) + 7144 - 132;
        QVERIFY(inkAt(kMargin + 202142 + 300, y));
        QVERIFY(inkAt(kMargin + 283105 - 300, y));
        QVERIFY(!inkAt(kMargin + 202142 - 700, y));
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
    sheet.label("ppLabelDepartamento1").setVisible(shown);
    sheet.label("ppLabelDepartamento2").setVisible(shown);
    const QString pdf = fx.filePath("department.pdf");
    sheet.writePdf(pdf);
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    QCOMPARE(texts.contains("Departamento:"), shown);
    QCOMPARE(texts.contains("INFORMÁTICA"), shown);
    QVERIFY(texts.contains("Turno:"));
    // The space stays empty when hidden: nothing is moved into it.
    const QImage page = PdfProbe::render(pdf, 1, kDpi);
    QCOMPARE(darkIn(page, QRect(px(kMargin + 129911, kDpi), px(kMargin + 14817 + 800, kDpi),
                                px(50000, kDpi), px(2500, kDpi))),
             shown);
}

void SheetTest::longNameCutAtItsBox()
{
    SheetFixture fx(1, QString(90, QLatin1Char('W')));
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath("long.pdf");
    sheet.writePdf(pdf);
    const int dpi = 300;
    const QImage page = PdfProbe::render(pdf, 1, dpi);
    const int textTop = px(lineTop(0) + 2381, dpi);
    const int textHeight = px(3260, dpi);
    const int boxRight = kMargin + 2381 + 69586;
    // Ink up to the box's right edge, none between it and the next column.
    QVERIFY(darkIn(page, QRect(px(boxRight - 1200, dpi), textTop, px(1000, dpi), textHeight)));
    QVERIFY(!darkIn(page, QRect(px(boxRight + 150, dpi), textTop, px(kMargin + 75142 - boxRight - 300, dpi), textHeight)));
    // The discipline still starts at its own box.
    QVERIFY(darkIn(page, QRect(px(kMargin + 75142, dpi), textTop, px(1500, dpi), textHeight)));
}

// 🎵 is in no font of the sheet (Liberation Sans for Arial): a fallback font prints it, embedded in the PDF.
void SheetTest::characterOutsideArialPrints()
{
    SheetFixture fx(1, QString::fromUtf8("ANA \U0001F3B5"));
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath("note.pdf");
    sheet.writePdf(pdf);
    QVERIFY(PdfProbe::pageTexts(pdf, 1).contains("ANA"));
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    QVERIFY(fonts.waitForFinished(60000));
    const QList<QByteArray> lines = fonts.readAllStandardOutput().split('\n');
    QVERIFY(lines.size() > 2);  // the table's head: titles and a rule
    QStringList fallbacks;
    for (const QByteArray& line : lines.mid(2))
        if (!line.isEmpty() && !line.startsWith("LiberationSans"))
            fallbacks << QString::fromUtf8(line.left(line.indexOf(' ')));
    QVERIFY2(!fallbacks.isEmpty(), "no fallback font in the PDF");
}

void SheetTest::shadingCarriesOverRuns()
{
    SheetFixture fx(21);
    AttendanceSheet sheet(fx.dsHorarios());
    installShading(sheet);
    QCOMPARE(sheet.region("ppRegion1").fill().rgb(), qRgb(255, 255, 255));

    // 21 lines: the first grey, alternating across the page break; the fill is never reset.
    const QString first = fx.filePath("first.pdf");
    sheet.writePdf(first);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(first, 1, kDpi), 18, kDpi), QString("GWGWGWGWGWGWGWGWGW"));
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(first, 2, kDpi), 3, kDpi), QString("GWG"));
    QCOMPARE(sheet.region("ppRegion1").fill().rgb(), qRgb(244, 244, 244));

    // An odd count: the next run starts white.
    const QString second = fx.filePath("second.pdf");
    sheet.writePdf(second);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(second, 1, kDpi), 4, kDpi), QString("WGWG"));
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(second, 2, kDpi), 3, kDpi), QString("WGW"));
}

void SheetTest::noRowsIsOneBlankPage()
{
    SheetFixture fx(0);
    AttendanceSheet sheet(fx.dsHorarios());
    fillHeader(sheet);
    int printed = 0;
    sheet.band("ppDetailBand1").setBeforePrint([&] { ++printed; });
    const QString pdf = fx.filePath("empty.pdf");
    sheet.writePdf(pdf);
    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    QVERIFY(PdfProbe::words(pdf).isEmpty());
    const QImage page = PdfProbe::render(pdf, 1, 30);
    QVERIFY(!page.isNull());
    QVERIFY(!darkIn(page, page.rect()));
    QCOMPARE(printed, 0);
}

void SheetTest::closedDatasetReopenedWithItsStatement()
{
    SheetFixture fx(3);
    Dataset& horarios = fx.horarios();
    horarios.open();
    horarios.moveTo(2);
    horarios.close();
    const QStringList sql = horarios.sql();

    AttendanceSheet sheet(fx.dsHorarios());
    QList<int> rowsSeen;
    sheet.band("ppDetailBand1").setBeforePrint([&] { rowsSeen << horarios.recNo(); });
    const QString pdf = fx.filePath("reopened.pdf");
    sheet.writePdf(pdf);

    QVERIFY(horarios.isOpen());
    QCOMPARE(horarios.sql(), sql);
    QCOMPARE(horarios.param("ANO"), std::optional<std::int64_t>(2026));
    QCOMPARE(horarios.recNo(), 0);
    QCOMPARE(rowsSeen, QList<int>({0, 1, 2}));  // walked from the first row, in order
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    QVERIFY(texts.contains("003"));
    QVERIFY(!texts.contains("PASSADO"));

    // An open dataset is walked as it stands, and its current row is kept.
    horarios.moveTo(1);
    rowsSeen.clear();
    sheet.writePdf(pdf);
    QCOMPARE(rowsSeen, QList<int>({0, 1, 2}));
    QCOMPARE(horarios.recNo(), 1);
}

void SheetTest::failingOpenPrintsNothing()
{
    SheetFixture fx(3);
    fx.horarios().setSql({"SELECT NOME_PESSOA FROM TABELA_QUE_NAO_EXISTE"});
    AttendanceSheet sheet(fx.dsHorarios());
    const QString pdf = fx.filePath("never.pdf");
    QString error;
    try {
        sheet.writePdf(pdf);
    } catch (const Error& e) {
        error = e.text();
    }
    QVERIFY2(error.contains("TABELA_QUE_NAO_EXISTE"), qPrintable(error));
    QVERIFY(!QFile::exists(pdf));
}

void SheetTest::pdfOutputDevice()
{
    SheetFixture fx(19);
    AttendanceSheet sheet(fx.dsHorarios());
    QCOMPARE(sheet.objectName(), QString("ppReportHorarios"));
    QCOMPARE(sheet.outputDevice(), Report::OutputDevice::Screen);
    const QString pdf = fx.filePath("device.pdf");
    sheet.setOutputDevice(Report::OutputDevice::PdfFile);
    sheet.setOutputFile(pdf);
    sheet.print(nullptr);  // no window: the run goes to the file
    QCOMPARE(PdfProbe::pageCount(pdf), 2);

    QString error;
    try {
        sheet.label("ppLabelQueNaoExiste");
    } catch (const Error& e) {
        error = e.text();
    }
    QVERIFY(error.contains("ppLabelQueNaoExiste"));
}

QTEST_MAIN(SheetTest)
#include "tst_sheet.moc"
