#include "AttendanceSheet.h"
#include "MessageBoxRecorder.h"
#include "PdfProbe.h"
#include "PreviewCatcher.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "WindowProbe.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// "Imprimir" of the main window, read back from a PDF of the pages its preview shows.
class WindowSheetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void header_data();
    void header();
    void headerOfTheConsultedRows();
    void shadingAcrossRuns();
    void placeholderCampusReprintsTheLastQuery();
    void beforeAnyConsultarOneBlankPage();

private:
    // Campus 2, year 2025, semester 1, all days, the given shift, then "Consultar": 5 lessons.
    // More filters after the campus, when given.
    void consult(int shift, const std::function<void()>& filters = {});
    // "Imprimir", the pages its preview shows written to a PDF of its own; returns its path.
    QString imprimir(const QString& name);

    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
    std::unique_ptr<WindowProbe> p_;
    std::unique_ptr<PreviewCatcher> previews_;
    AttendanceSheet* sheet_ = nullptr;
};

void WindowSheetTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    connection_ = SchoolFixture::write(dir_.filePath(u"school.sqlite"_s));
}

void WindowSheetTest::init()
{
    boxes_ = std::make_unique<MessageBoxRecorder>();
    p_ = std::make_unique<WindowProbe>(connection_);
    sheet_ = p_->window->findChild<AttendanceSheet*>(u"ppReportHorarios"_s);
    QVERIFY(sheet_);
    previews_ = std::make_unique<PreviewCatcher>();
}

void WindowSheetTest::cleanup()
{
    previews_.reset();
    p_.reset();
    boxes_.reset();
}

void WindowSheetTest::consult(int shift, const std::function<void()>& filters)
{
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    if (filters)
        filters();
    p_->control<QLineEdit>(u"EditAno"_s)->setText(QString::number(SchoolFixture::year));
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(u"1"_s);
    p_->box(u"CheckBoxTodososdias"_s)->click();
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(shift);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
}

QString WindowSheetTest::imprimir(const QString& name)
{
    const QString pdf = dir_.filePath(name);
    previews_->writeTo(pdf);
    p_->control<QToolButton>(u"SpeedButtonImprimir"_s)->click();
    return pdf;
}

void WindowSheetTest::header_data()
{
    QTest::addColumn<bool>("department");
    QTest::newRow("department filter on") << true;
    QTest::newRow("department filter off") << false;
}

void WindowSheetTest::header()
{
    QFETCH(bool, department);
    consult(0, [&] {
        if (department) {
            p_->box(u"CheckBoxDepartamento"_s)->click();
            p_->choose(u"DBLookupComboBoxDepartamentos"_s, u"40"_s);
        }
        // "Todos os dias" is checked: the header still shows the picker's date.
        p_->control<QDateEdit>(u"DateTimePickerDiaAula"_s)->setDate(QDate(2025, 3, 4));
    });
    QVERIFY(p_->box(u"CheckBoxTodososdias"_s)->isChecked());
    boxes_->clear();
    const QString pdf = imprimir(u"header.pdf"_s);
    QCOMPARE(boxes_->texts(), QStringList{});

    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    for (const char* t : {"Local:", "Campus", "Norte", "Data:", "04/03/2025", "Turno:", "TODOS"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QCOMPARE(texts.contains(u"Departamento:"_s), department);
    QCOMPARE(texts.contains(u"Física"_s), department);
    QCOMPARE(texts.count(u"Lima"_s), 2);  // Bruno Lima's two lessons
    QCOMPARE(texts.count(u"07:30:00"_s),
             department ? 1 : 2);  // Monday 07:30: Bruno Lima, and Ana Souza of department 12
}

// The header names the campus, date, shift and department that "Consultar" used, not what
// the controls show when "Imprimir" is pressed; after a failed "Consultar", the controls.
void WindowSheetTest::headerOfTheConsultedRows()
{
    p_->control<QDateEdit>(u"DateTimePickerDiaAula"_s)->setDate(QDate(2025, 3, 4));
    consult(0);
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"1"_s);  // closes the timetable
    p_->box(u"CheckBoxDepartamento"_s)->click();
    p_->choose(u"DBLookupComboBoxDepartamentos"_s, u"459"_s);
    p_->control<QDateEdit>(u"DateTimePickerDiaAula"_s)->setDate(QDate(2025, 5, 6));
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(3);
    QStringList texts = PdfProbe::pageTexts(imprimir(u"consulted.pdf"_s), 1);
    QCOMPARE(boxes_->texts(), QStringList{});
    for (const char* t : {"Norte", "04/03/2025", "TODOS", "Lima", "Souza", "Rocha"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    for (const char* t : {"Central", "06/05/2025", "Noturno", "Departamento:", "Letras"})
        QVERIFY2(!texts.contains(QString::fromUtf8(t)), t);

    p_->control<QLineEdit>(u"EditAno"_s)->setText(u"abc"_s);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
    QCOMPARE(boxes_->texts(), QStringList{u"'abc' is not a valid integer value."_s});
    boxes_->clear();
    imprimir(u"failed.pdf"_s);  // no rows: a blank page, the header as the controls show it
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(sheet_->label(u"ppLabelNomeCampus"_s).caption(), u"Campus Central"_s);
    QCOMPARE(sheet_->label(u"pplbData"_s).caption(), u"06/05/2025"_s);
    QCOMPARE(sheet_->label(u"pplbTurno"_s).caption(), u"Noturno"_s);
    QVERIFY(sheet_->label(u"ppLabelDepartamento2"_s).isVisible());
    QCOMPARE(sheet_->label(u"ppLabelDepartamento2"_s).caption(), u"Letras"_s);
}

void WindowSheetTest::shadingAcrossRuns()
{
    consult(0);
    const QString first = imprimir(u"first.pdf"_s);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(first, 1, 100), 5, 100),
             u"GWGWG"_s);  // the first line after start-up is grey
    const QString second = imprimir(u"second.pdf"_s);
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(second, 1, 100), 5, 100),
             u"WGWGW"_s);  // five lines: the next run starts white
}

void WindowSheetTest::placeholderCampusReprintsTheLastQuery()
{
    consult(0);
    const QStringList statement = p_->dataset(u"ADOQryHorarios"_s).sql();
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"-1"_s);  // closes the timetable
    QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());

    const QString pdf = imprimir(u"placeholder.pdf"_s);
    QCOMPARE(boxes_->texts(), QStringList{});
    QVERIFY(p_->dataset(u"ADOQryHorarios"_s).isOpen());
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).sql(), statement);
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    for (const char* t : {"Norte", "Souza", "Lima", "Rocha"})  // under the campus it was fetched for
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QVERIFY(!texts.contains(u"SELECIONE"_s));
    QCOMPARE(texts.count(u"Lima"_s), 2);
}

void WindowSheetTest::beforeAnyConsultarOneBlankPage()
{
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(0);
    const QString pdf = imprimir(u"blank.pdf"_s);
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    QVERIFY(PdfProbe::words(pdf).isEmpty());
}

QTEST_MAIN(WindowSheetTest)
#include "tst_window_sheet.moc"
