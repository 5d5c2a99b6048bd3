#include "AttendanceSheet.h"
#include "MessageBoxRecorder.h"
#include "PdfProbe.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "WindowProbe.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// "Imprimir" of the main window, read back from the PDF the sheet prints.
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
    // "Imprimir" into a PDF of its own; returns its path.
    QString imprimir(const QString& name);

    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
    std::unique_ptr<WindowProbe> p_;
    AttendanceSheet* sheet_ = nullptr;
};

void WindowSheetTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    connection_ = SchoolFixture::write(dir_.filePath("school.sqlite"));
}

void WindowSheetTest::init()
{
    boxes_ = std::make_unique<MessageBoxRecorder>();
    p_ = std::make_unique<WindowProbe>(connection_);
    sheet_ = p_->window->findChild<AttendanceSheet*>("ppReportHorarios");
    QVERIFY(sheet_);
    sheet_->setOutputDevice(Report::OutputDevice::PdfFile);
}

void WindowSheetTest::cleanup()
{
    p_.reset();
    boxes_.reset();
}

void WindowSheetTest::consult(int shift, const std::function<void()>& filters)
{
    p_->choose("DBLookupComboBoxUnidades", "2");
    if (filters)
        filters();
    p_->control<QLineEdit>("EditAno")->setText(QString::number(SchoolFixture::year));
    p_->control<QLineEdit>("EditSemestre")->setText("1");
    p_->box("CheckBoxTodososdias")->click();
    p_->control<RadioGroup>("RadioGroupTurno")->setItemIndex(shift);
    p_->control<QToolButton>("SpeedButton4")->click();
}

QString WindowSheetTest::imprimir(const QString& name)
{
    const QString pdf = dir_.filePath(name);
    sheet_->setOutputFile(pdf);
    p_->control<QToolButton>("SpeedButtonImprimir")->click();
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
            p_->box("CheckBoxDepartamento")->click();
            p_->choose("DBLookupComboBoxDepartamentos", "40");
        }
        // "Todos os dias" is checked: the header still shows the picker's date.
        p_->control<QDateEdit>("DateTimePickerDiaAula")->setDate(QDate(2025, 3, 4));
    });
    QVERIFY(p_->box("CheckBoxTodososdias")->isChecked());
    boxes_->clear();
    const QString pdf = imprimir("header.pdf");
    QCOMPARE(boxes_->texts(), QStringList{});

    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    for (const char* t : {"Local:", "Campus", "Norte", "Data:", "04/03/2025", "Turno:", "TODOS"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QCOMPARE(texts.contains("Departamento:"), department);
    QCOMPARE(texts.contains("Física"), department);
    QCOMPARE(texts.count("Lima"), 2);  // Bruno Lima's two lessons
    QCOMPARE(texts.count("07:30:00"), department ? 1 : 2);  // Monday 07:30: Bruno Lima, and Ana Souza of department 12
}

// The header names the campus, date, shift and department that "Consultar" used, not what
// the controls show when "Imprimir" is pressed; after a failed "Consultar", the controls.
void WindowSheetTest::headerOfTheConsultedRows()
{
    p_->control<QDateEdit>("DateTimePickerDiaAula")->setDate(QDate(2025, 3, 4));
    consult(0);
    p_->choose("DBLookupComboBoxUnidades", "1");  // closes the timetable
    p_->box("CheckBoxDepartamento")->click();
    p_->choose("DBLookupComboBoxDepartamentos", "459");
    p_->control<QDateEdit>("DateTimePickerDiaAula")->setDate(QDate(2025, 5, 6));
    p_->control<RadioGroup>("RadioGroupTurno")->setItemIndex(3);
    QStringList texts = PdfProbe::pageTexts(imprimir("consulted.pdf"), 1);
    QCOMPARE(boxes_->texts(), QStringList{});
    for (const char* t : {"Norte", "04/03/2025", "TODOS", "Lima", "Souza", "Rocha"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    for (const char* t : {"Central", "06/05/2025", "Noturno", "Departamento:", "Letras"})
        QVERIFY2(!texts.contains(QString::fromUtf8(t)), t);

    p_->control<QLineEdit>("EditAno")->setText("abc");
    p_->control<QToolButton>("SpeedButton4")->click();
    QCOMPARE(boxes_->texts(), QStringList{"'abc' is not a valid integer value."});
    boxes_->clear();
    imprimir("failed.pdf");  // no rows: a blank page, the header as the controls show it
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(sheet_->label("ppLabelNomeCampus").caption(), QString("Campus Central"));
    QCOMPARE(sheet_->label("pplbData").caption(), QString("06/05/2025"));
    QCOMPARE(sheet_->label("pplbTurno").caption(), QString("Noturno"));
    QVERIFY(sheet_->label("ppLabelDepartamento2").isVisible());
    QCOMPARE(sheet_->label("ppLabelDepartamento2").caption(), QString("Letras"));
}

void WindowSheetTest::shadingAcrossRuns()
{
    consult(0);
    const QString first = imprimir("first.pdf");
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(first, 1, 100), 5, 100), QString("GWGWG"));  // the first line after start-up is grey
    const QString second = imprimir("second.pdf");
    QCOMPARE(PdfProbe::lineShades(PdfProbe::render(second, 1, 100), 5, 100), QString("WGWGW"));  // five lines: the next run starts white
}

void WindowSheetTest::placeholderCampusReprintsTheLastQuery()
{
    consult(0);
    const QStringList statement = p_->dataset("ADOQryHorarios").sql();
    p_->choose("DBLookupComboBoxUnidades", "-1");  // closes the timetable
    QVERIFY(!p_->dataset("ADOQryHorarios").isOpen());

    const QString pdf = imprimir("placeholder.pdf");
    QCOMPARE(boxes_->texts(), QStringList{});
    QVERIFY(p_->dataset("ADOQryHorarios").isOpen());
    QCOMPARE(p_->dataset("ADOQryHorarios").sql(), statement);
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    for (const char* t : {"Norte", "Souza", "Lima", "Rocha"})  // under the campus it was fetched for
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QVERIFY(!texts.contains("SELECIONE"));
    QCOMPARE(texts.count("Lima"), 2);
}

void WindowSheetTest::beforeAnyConsultarOneBlankPage()
{
    p_->control<RadioGroup>("RadioGroupTurno")->setItemIndex(0);
    const QString pdf = imprimir("blank.pdf");
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    QVERIFY(PdfProbe::words(pdf).isEmpty());
}

QTEST_MAIN(WindowSheetTest)
#include "tst_window_sheet.moc"
