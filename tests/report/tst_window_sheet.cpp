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
    void shadingAcrossRuns();
    void placeholderCampusReprintsTheLastQuery();
    void beforeAnyConsultarOneBlankPage();

private:
    // Campus 2, year 2025, semester 1, all days, the given shift, then "Consultar": 5 lessons.
    void consult(int shift);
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

void WindowSheetTest::consult(int shift)
{
    p_->choose("DBLookupComboBoxUnidades", "2");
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
    consult(0);
    if (department) {
        p_->box("CheckBoxDepartamento")->click();
        p_->choose("DBLookupComboBoxDepartamentos", "40");
    }
    // "Todos os dias" is checked: the header still shows the picker's date.
    QVERIFY(p_->box("CheckBoxTodososdias")->isChecked());
    p_->control<QDateEdit>("DateTimePickerDiaAula")->setDate(QDate(2025, 3, 4));
    p_->control<RadioGroup>("RadioGroupTurno")->setItemIndex(2);
    boxes_->clear();
    const QString pdf = imprimir("header.pdf");
    QCOMPARE(boxes_->texts(), QStringList{});

    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    const QStringList texts = PdfProbe::pageTexts(pdf, 1);
    for (const char* t : {"Local:", "Campus", "Norte", "Data:", "04/03/2025", "Turno:", "Vespertino"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    QCOMPARE(texts.contains("Departamento:"), department);
    QCOMPARE(texts.contains("Física"), department);
    QCOMPARE(texts.count("Lima"), 2);  // Bruno Lima's two lessons
    QCOMPARE(texts.count("07:30:00"), 2);  // Monday 07:30, Bruno Lima and Ana Souza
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
    for (const char* t : {"SELECIONE", "O", "CAMPUS", "Souza", "Lima", "Rocha"})
        QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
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
