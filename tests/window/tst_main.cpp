/*
 * Drives a timetable window through its controls, against a SQLite school database in a temporary
 * folder, and checks control state, grid rows, SQL text, message boxes, export and print output.
 * For each test function and data row, init() installs a message box recorder and then builds a
 * fresh window on the shared database; cleanup() drops them in reverse order. consult() sets the
 * filters and clicks the query button for tests that just need rows. Controls and datasets are
 * looked up by object name, so a rename shows up at run time, not at compile time. The shared
 * database must keep its contents, so the test that drops a table writes its own file.
 */
#include "DataGrid.h"
#include "DatasetTableModel.h"
#include "Error.h"
#include "MessageBoxRecorder.h"
#include "AttendanceSheet.h"
#include "PreviewCatcher.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "TfExport.h"
#include "UpDownSpinner.h"
#include "WindowProbe.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The order here fixes the layout of the expected strings in consultar_data(): teacher,
// discipline, weekday number, class, joined by "|" as in "Ana Souza|Cálculo I|2|FIS-1M".
const QStringList rowFields{u"NOME_PESSOA"_s, u"DESC_DISCIPLINA"_s, u"DIA_SEM"_s, u"SIGLA_TURMA"_s};

// Runs the event loop, does `closing` in it and returns the loop's exit code
// (-1 when the loop did not end by itself within five seconds).
int runEventLoopUntilClosed(const std::function<void()>& closing)
{
    // A zero timer fires only once a loop runs, so `closing` cannot execute before exec() below
    // has started and its request to quit is not lost.
    QTimer::singleShot(0, qApp, closing);
    // A local timer dies with this function. A static single shot would stay pending after an
    // early return and could end the event loop of a later test with -1.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    timeout.start(5000);
    return QApplication::exec();
}

}  // namespace

// Qt Test runs the private slots in the order of declaration, and a slot whose name ends in _data
// fills the table for the slot without that ending. Calls to init() and cleanup() surround each
// data row too, so no row sees the control changes of the row before it.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState_data();
    void startState();
    void campusListAtStart();
    void layout_data();
    void layout();
    void looks();
    void grid();
    void spinners();
    void sair();
    void closeBox();
    void exportar();
    void exportCsvFollowedByTheGrid();
    void connectionFailure_data();
    void connectionFailure();

    void consultar_data();
    void consultar();
    void consultarWithoutShift();
    void consultarBadNumbers_data();
    void consultarBadNumbers();
    void consultarTwice();
    void consultarDatabaseError();

    void imprimir();
    void imprimirWithoutShift();

private:
    // Campus 2, year 2025, semester 1, all days, the given shift; then Consultar.
    void consult(int shift, const QString& semester = u"1"_s);

    // Holds the shared database as well as the CSV and PDF output, so those names must differ
    // between tests. The folder is removed when the test object is destroyed.
    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<MessageBoxRecorder> boxes_;  // no box ever waits for a click
    // Null while connectionFailure() runs, because that test builds its window directly.
    std::unique_ptr<WindowProbe> p_;
};

void MainWindowTest::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test skip the remaining tests, so none of them
    // runs without a database.
    QVERIFY(dir_.isValid());
    connection_ = SchoolFixture::write(dir_.filePath(u"school.sqlite"_s));
}

void MainWindowTest::init()
{
    // The recorder has to exist before the window: the constructor already connects and reports a
    // failure in a message box, as connectionFailure() shows.
    boxes_ = std::make_unique<MessageBoxRecorder>();
    p_ = std::make_unique<WindowProbe>(connection_);
}

void MainWindowTest::cleanup()
{
    // The window goes first, so that a box raised while it is torn down still meets the recorder.
    p_.reset();
    boxes_.reset();
}

// Expects a window in its start state, and does not check that the query worked; callers do that
// themselves. The semester is passed as text so that it goes through the same conversion as typed
// input.
void MainWindowTest::consult(int shift, const QString& semester)
{
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    p_->control<QLineEdit>(u"EditAno"_s)->setText(QString::number(SchoolFixture::year));
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(semester);
    // This click toggles. It turns "all days" on only because the box starts unchecked; a second
    // consult() on the same window would turn it off again and filter by the date.
    p_->box(u"CheckBoxTodososdias"_s)->click();
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(shift);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
}

void MainWindowTest::startState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("shown");  // combo text, edit text or check state

    QTest::newRow("campus") << "DBLookupComboBoxUnidades" << true << "SELECIONE O CAMPUS";
    QTest::newRow("semester") << "EditSemestre" << true << "1";
    QTest::newRow("all days") << "CheckBoxTodososdias" << true << "unchecked";
    for (const char* box : {"CheckBoxDepartamento", "CheckBoxCurso", "CheckBoxProfessor", "CheckBoxDisciplina",
                            "CheckBoxTurma", "CheckBoxSala"})
        QTest::newRow(box) << box << true << "unchecked";
    QTest::newRow("departments") << "DBLookupComboBoxDepartamentos" << false << "";
    QTest::newRow("courses") << "DBLookupComboBoxCursos" << true << "";
    QTest::newRow("teachers") << "DBLookupComboBoxProfessor" << true << "";
    QTest::newRow("disciplines") << "DBLookupComboBox3" << true << "";
    QTest::newRow("discipline name") << "DBEdit5" << true << "";
    QTest::newRow("classes") << "DBLookupComboBoxTurmas" << false << "";
    QTest::newRow("rooms") << "DBLookupComboBoxSalas" << false << "";
    // The word "today" is only a label: startState() compares date controls with the current date
    // and does not read this column for them.
    QTest::newRow("date") << "DateTimePickerDiaAula" << true << "today";
}

void MainWindowTest::startState()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QFETCH(QString, shown);
    QWidget* c = p_->control(name);
    QCOMPARE(c->isEnabled(), enabled);
    // The control's type decides how `shown` is read. A type outside these four branches would
    // have only its enabled state checked.
    if (auto* box = qobject_cast<QCheckBox*>(c))
        QCOMPARE(box->isChecked() ? u"checked"_s : u"unchecked"_s, shown);
    else if (auto* combo = qobject_cast<QComboBox*>(c))
        QCOMPARE(combo->currentText(), shown);
    else if (auto* date = qobject_cast<QDateEdit*>(c))
        QCOMPARE(date->date(), QDate::currentDate());
    else if (auto* edit = qobject_cast<QLineEdit*>(c))
        QCOMPARE(edit->text(), shown);

    // The rest of the start state, the same for every row.
    QCOMPARE(p_->control<QLineEdit>(u"EditAno"_s)->text(), QString::number(QDate::currentDate().year()));
    QCOMPARE(p_->control<RadioGroup>(u"RadioGroupTurno"_s)->itemIndex(), -1);
    // These datasets must open on demand, not with the window. The dataset name is passed as the
    // failure text because the loop would otherwise not tell which one was open.
    for (const QString& closed :
         {u"ADOQryDepartamentos"_s, u"QryFilhosDepartamentos"_s, u"ADOCursos"_s, u"ADOQryProfessor"_s, u"ADODisciplinas"_s,
          u"ADOTurmas"_s, u"ADOQrySalas"_s, u"ADOQryHorarios"_s})
        QVERIFY2(!p_->dataset(closed).isOpen(), qPrintable(closed));
    QCOMPARE(p_->control<DataGrid>(u"dbgAlunos"_s)->model()->rowCount(), 0);
    QCOMPARE(p_->window->session().listaDepartamentos(), QString());
}

void MainWindowTest::campusListAtStart()
{
    // The placeholder is an ordinary row with key -1 in front of the three campuses, which is why
    // the list counts 4 and can start on it.
    QCOMPARE(p_->rows(u"ADOUnidades"_s, {u"COD_INSTITUICAO"_s, u"DESC_INSTITUICAO"_s}),
             (QStringList{u"-1|SELECIONE O CAMPUS"_s, u"1|Campus Central"_s, u"2|Campus Norte"_s, u"3|Campus Vazio"_s}));
    // Record numbers count from zero, so 0 is the placeholder row; an empty result gives -1, as
    // consultar() checks.
    QCOMPARE(p_->dataset(u"ADOUnidades"_s).recNo(), 0);
    LookupComboBox* campus = p_->combo(u"DBLookupComboBoxUnidades"_s);
    QCOMPARE(campus->count(), 4);
    QCOMPARE(campus->itemText(0), u"SELECIONE O CAMPUS"_s);
    QCOMPARE(campus->keyValue(), u"-1"_s);
}

void MainWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    QTest::newRow("campus list") << "DBLookupComboBoxUnidades" << QRect(14, 23, 255, 21) << "";
    // The trailing blanks in the group captions belong to the expected text, since layout()
    // compares titles exactly. looks() trims them before it measures where the caption ends.
    QTest::newRow("date group") << "GroupBox2" << QRect(14, 91, 260, 49) << "Data  ";
    QTest::newRow("shift group") << "RadioGroupTurno" << QRect(14, 147, 260, 57) << "Turno";
    QTest::newRow("department") << "GroupBox6" << QRect(360, 11, 400, 42) << "Departamento:     ";
    QTest::newRow("course") << "GroupBox3" << QRect(360, 62, 400, 42) << "Curso:   ";
    QTest::newRow("teacher") << "GroupBox4" << QRect(360, 113, 400, 42) << "Professor:   ";
    QTest::newRow("discipline") << "GroupBox5" << QRect(360, 164, 400, 42) << "Disciplina:     ";
    QTest::newRow("class") << "GroupBox7" << QRect(800, 11, 185, 42) << "Turma:     ";
    QTest::newRow("room") << "GroupBox8" << QRect(800, 62, 185, 42) << "Sala:      ";
    QTest::newRow("Consultar") << "SpeedButton4" << QRect(309, 3, 100, 34) << "Consultar";
    QTest::newRow("Imprimir") << "SpeedButtonImprimir" << QRect(494, 3, 100, 34) << "Imprimir";
    QTest::newRow("Exportar") << "SpeedButton2" << QRect(679, 3, 100, 34) << "Exportar";
    QTest::newRow("Sair") << "SpeedButton3" << QRect(865, 3, 100, 34) << "Sair";
}

void MainWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    p_->window->show();
    QWidget* c = p_->control(name);
    // Lookup lists are compared by their top left corner only, so the width and height in the
    // campus row (255 by 21) are not checked. Other controls must match the whole rectangle.
    if (!qobject_cast<LookupComboBox*>(c))
        QCOMPARE(c->geometry(), geometry);
    else
        QCOMPARE(c->pos(), geometry.topLeft());
    if (auto* group = qobject_cast<QGroupBox*>(c))
        QCOMPARE(group->title(), caption);
    if (auto* button = qobject_cast<QToolButton*>(c)) {
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(button->autoRaise());
        // Compares two truth values: the icon must be missing on "Exportar" and present on the
        // other three buttons, so both directions are checked in one line.
        QCOMPARE(button->icon().isNull(), caption == QLatin1String("Exportar"));
    }
}

void MainWindowTest::looks()
{
    TfrmRelHorario* w = p_->window.get();
    QCOMPARE(w->windowTitle(), u"CONSULTA E IMPRESSÃO DO VELUNDA"_s);
    QCOMPARE(w->size(), QSize(1231, 689));
    QCOMPARE(w->font().pixelSize(), 11);
    w->show();
    QCOMPARE(p_->control(u"GroupBox1"_s)->height(), 249);
    QCOMPARE(p_->control(u"Panel3"_s)->height(), 40);
    QCOMPARE(p_->control(u"Panel1"_s)->height(), 33);
    // QRect::bottom() is top + height - 1. With heights of 249 and 40, a gap of at most 8 means
    // the panel's bottom is at 241 or lower down, so its top is at 202 or more.
    QVERIFY(p_->control(u"GroupBox1"_s)->height() - p_->control(u"Panel3"_s)->geometry().bottom() <= 8);

    auto* title = p_->control<QLabel>(u"Label1"_s);
    QCOMPARE(title->text(), u"Docentes"_s);
    QCOMPARE(title->font().family(), u"Liberation Sans"_s);
    QCOMPARE(title->font().pixelSize(), 24);
    QVERIFY(title->font().italic());
    QVERIFY(title->font().weight() >= QFont::Bold);
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(title->x(), 15);
    QCOMPARE(p_->control<QToolButton>(u"SpeedButton3"_s)->font().pixelSize(), 13);
    // Every other control takes the window's font.
    for (const QString& name : {u"DBLookupComboBoxUnidades"_s, u"EditAno"_s, u"CheckBoxTodososdias"_s,
                                u"RadioGroupTurno_0"_s, u"GroupBox6"_s, u"DBLookupComboBox3"_s, u"SpeedButton4"_s})
        QVERIFY2(QFontInfo(p_->control(name)->font()).pixelSize() == 11, qPrintable(name));

    // The discipline name box covers the list's text and leaves its button free.
    QWidget* name = p_->control(u"DBEdit5"_s);
    // Equal positions and widths of 373 and 393 leave 20 pixels of the list uncovered on the
    // right, where its button can still be clicked.
    QWidget* list = p_->control(u"DBLookupComboBox3"_s);
    QCOMPARE(name->pos(), list->pos());
    QCOMPARE(name->width(), 373);
    QCOMPARE(list->width(), 393);
    QVERIFY(p_->control<QLineEdit>(u"DBEdit5"_s)->isReadOnly());

    // Check boxes sit on their group's frame line after the caption text.
    for (const QString& boxName : {u"CheckBoxDepartamento"_s, u"CheckBoxSala"_s, u"CheckBoxTodososdias"_s}) {
        QCheckBox* b = p_->box(boxName);
        // The check box is a direct child of its group box, so x() and y() are measured from the
        // group's own corner and can be compared with the width of the caption text.
        auto* group = qobject_cast<QGroupBox*>(b->parentWidget());
        QVERIFY(b->y() <= 2);
        QVERIFY2(b->x() > group->fontMetrics().horizontalAdvance(group->title().trimmed()), qPrintable(boxName));
    }

    // What a screen reader speaks.
    QCOMPARE(p_->box(u"CheckBoxDepartamento"_s)->accessibleName(), u"Departamento"_s);
    QCOMPARE(p_->combo(u"DBLookupComboBoxSalas"_s)->accessibleName(), u"Sala"_s);
    QCOMPARE(p_->combo(u"DBLookupComboBox3"_s)->accessibleDescription(), u"Disciplina"_s);
    // The label names do not matter here, only that some label points to the control as its buddy.
    // The `||` keeps an earlier hit while the loop goes on through the remaining labels.
    for (const QString& buddy : {u"DBLookupComboBoxUnidades"_s, u"EditAno"_s, u"EditSemestre"_s}) {
        bool found = false;
        for (QLabel* l : w->findChildren<QLabel*>())
            found = found || l->buddy() == p_->control(buddy);
        QVERIFY2(found, qPrintable(buddy));
    }
}

void MainWindowTest::grid()
{
    auto* g = p_->control<DataGrid>(u"dbgAlunos"_s);
    QAbstractItemModel* m = g->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    // The order of the titles matters to the rest of this test, which addresses columns by number:
    // 1 is the teacher's name and 4 the lesson time.
    QCOMPARE(titles,
             (QStringList{u"Turno"_s, u"Nome do Professor"_s, u"Disciplina"_s, u"Dia"_s, u"Aula"_s, u"Sala"_s, u"Turma"_s}));
    // Columns 2 and 5, the discipline and the room, have fixed widths in pixels and do not follow
    // the field sizes.
    QCOMPARE(g->columnWidthFor(2), 236);
    QCOMPARE(g->columnWidthFor(5), 135);
    // The other widths come from the fields' sizes: NOME_PESSOA text(70), COD_TURNO text(5).
    QVERIFY(g->columnWidthFor(1) > 10 * g->columnWidthFor(0));
    // The cells show times with seconds, so the column has to fit all eight characters of a text
    // such as "07:30:00".
    QVERIFY(g->columnWidthFor(4) >= QFontMetrics(g->font()).horizontalAdvance(u"07:30:00"_s));
    QCOMPARE(g->palette().color(QPalette::Base), QColor(251, 254, 199));
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(g->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The header and width checks above ran on an empty grid; rows only arrive with this query.
    // Five is the unfiltered count for campus 2, the same rows as `semester1` in consultar_data().
    consult(0);
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(m->index(0, 1).data().toString(), u"Ana Souza"_s);
    QCOMPARE(m->index(0, 4).data().toString(), u"07:30:00"_s);
}

void MainWindowTest::spinners()
{
    auto* year = p_->control<QLineEdit>(u"EditAno"_s);
    auto* semester = p_->control<QLineEdit>(u"EditSemestre"_s);
    auto* up1 = p_->control<UpDownSpinner>(u"UpDown1"_s);
    auto* up2 = p_->control<UpDownSpinner>(u"UpDown2"_s);
    QCOMPARE(up1->edit(), year);
    QCOMPARE(up2->edit(), semester);

    // The expected year is taken from the clock because the window starts on the current year; a
    // fixed number would fail after New Year.
    const int thisYear = QDate::currentDate().year();
    up1->upButton()->click();
    QCOMPARE(year->text(), QString::number(thisYear + 1));
    // Writing the text directly also shows that the spinner counts from what the edit holds. A
    // position kept in the spinner itself would give a year near today's, not 9999.
    year->setText(u"9999"_s);
    up1->upButton()->click();
    QCOMPARE(year->text(), u"9999"_s);
    // The year stops at 0 at the lower end, just as it stops at 9999 at the upper one, with no
    // wrap and no negative value.
    year->setText(u"0"_s);
    up1->downButton()->click();
    QCOMPARE(year->text(), u"0"_s);

    // The semester starts at 1 and stays within 0 to 2: two clicks down give 0 and 0, then three
    // clicks up give 1, 2 and 2.
    up2->downButton()->click();
    QCOMPARE(semester->text(), u"0"_s);
    up2->downButton()->click();
    QCOMPARE(semester->text(), u"0"_s);
    for (int i = 0; i < 3; ++i)
        up2->upButton()->click();
    QCOMPARE(semester->text(), u"2"_s);
}

void MainWindowTest::sair()
{
    // Shown first, so that the check on isVisible() after the click proves a change; a window that
    // was never shown would pass it anyway.
    p_->window->show();
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    p_->box(u"CheckBoxCurso"_s)->click();
    // Both datasets are confirmed open before the exit; otherwise finding them closed afterwards
    // would say nothing about the button.
    QVERIFY(p_->dataset(u"ADOTurmas"_s).isOpen());
    QVERIFY(p_->dataset(u"ADOCursos"_s).isOpen());
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    // 0 means that the click ended the loop by itself. If the window stayed open, the five second
    // timer would end it with -1.
    QCOMPARE(runEventLoopUntilClosed([this] { p_->control<QToolButton>(u"SpeedButton3"_s)->click(); }), 0);
    QVERIFY(!p_->window->isVisible());
    QVERIFY(!p_->dataset(u"ADOTurmas"_s).isOpen());
    QVERIFY(!p_->dataset(u"ADOCursos"_s).isOpen());
    // The button does not close everything: the rooms dataset stays open. Together with the two
    // checks above, this pins down which datasets are closed.
    QVERIFY(p_->dataset(u"ADOQrySalas"_s).isOpen());
    QVERIFY(boxes.boxes().isEmpty());
}

void MainWindowTest::closeBox()
{
    p_->window->show();
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    // Closing the window directly must end the program like "Sair" does, but without going through
    // the button's handler.
    QCOMPARE(runEventLoopUntilClosed([this] { p_->window->close(); }), 0);
    QVERIFY(p_->dataset(u"ADOTurmas"_s).isOpen());  // only "Sair" closes these first
}

void MainWindowTest::exportar()
{
    TfExport dialog;
    p_->window->setExportDialog(&dialog);
    consult(0);
    // Null and false are the values that fail the checks below, so the test cannot pass if the
    // timer's function never ran.
    Dataset* handed = nullptr;
    bool modal = false;
    // Must be queued before the click, because the click does not return while the modal dialog is
    // open. The timer fires in the dialog's own event loop, looks at the dialog and rejects it,
    // which lets the click return.
    QTimer::singleShot(0, &dialog, [&] {
        handed = dialog.tabela();
        modal = dialog.isModal() && dialog.isVisible();
        dialog.reject();
    });
    p_->control<QToolButton>(u"SpeedButton2"_s)->click();
    // Compares addresses: the dialog has to work on the very dataset that feeds the grid, not on a
    // copy of its rows.
    QCOMPARE(handed, &p_->dataset(u"ADOQryHorarios"_s));
    QVERIFY(modal);
    QVERIFY(!dialog.isVisible());
}

// "Exportar", ">>", OK on CSV: the file holds every row, and once control is back in the
// event loop the grid stands on the last row, scrolled to it.
void MainWindowTest::exportCsvFollowedByTheGrid()
{
    TfExport dialog;
    p_->window->setExportDialog(&dialog);
    p_->window->resize(1000, 600);
    p_->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p_->window.get()));
    consult(0);
    auto* grid = p_->control<DataGrid>(u"dbgAlunos"_s);
    const int rows = grid->model()->rowCount();
    // With a single row the first and the last row would be the same, and the checks on the grid's
    // position after the export would prove nothing.
    QVERIFY(rows > 1);
    QCOMPARE(grid->currentIndex().row(), 0);
    const QString name = dir_.filePath(u"horarios"_s);
    // Queued before the click for the same reason as in exportar(): it runs inside the dialog's
    // event loop. All fields have to be added and the name set before OK is clicked.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QToolButton*>(u"btIncTudo"_s)->click();
        dialog.findChild<QLineEdit*>(u"edNomDst"_s)->setText(name);
        dialog.findChild<QPushButton*>(u"btOk"_s)->click();
    });
    p_->control<QToolButton>(u"SpeedButton2"_s)->click();
    // The name is given without an extension and gets ".CSV" in capitals. The file is opened below
    // with the same spelling, which matters on file systems that tell case apart.
    QCOMPARE(boxes_->texts(), QStringList{u"O ARQUIVO: "_s + name + u".CSV FOI CRIADO COM SUCESSO."_s});
    QFile file(name + u".CSV"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Counts line ends, one for each row and one more: five rows give six. Reading the raw bytes
    // without text mode keeps "\r\n" intact for the count.
    QCOMPARE(file.readAll().count("\r\n"), rows + 1);
    // The dataset is on the last row as soon as the click returns, record 4 of 0 to 4, while the
    // grid follows only later.
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).recNo(), rows - 1);
    // Retries while events are processed, because the grid moves only once the event loop has
    // control again. A plain comparison could still see row 0.
    QTRY_COMPARE(grid->currentIndex().row(), rows - 1);
    // A partly visible row is enough, as only an overlap between the row's cell and the viewport
    // is required.
    QVERIFY(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
    QVERIFY(grid->model()->headerData(rows - 1, Qt::Vertical, DatasetTableModel::CurrentRowRole).toBool());
}

void MainWindowTest::connectionFailure_data()
{
    QTest::addColumn<bool>("settingFails");
    QTest::newRow("database missing") << false;
    QTest::newRow("setting unreadable") << true;
}

void MainWindowTest::connectionFailure()
{
    QFETCH(bool, settingFails);
    // This test needs a window whose connection fails, so the working one is dropped. Clearing the
    // recorder afterwards leaves only boxes that come from the window built below.
    p_.reset();
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    // The folder "missing" does not exist either. SQLite can create a database file but not its
    // folder, so opening this path has to fail.
    const QString missing = dir_.filePath(u"missing/none.sqlite"_s);
    // The window gets a function rather than a finished setting, so an exception while reading it
    // falls inside the constructor's error handling. The captured variables are declared before
    // the window and therefore outlive it.
    TfrmRelHorario window([&]() -> ProgramConnection {
        if (settingFails)
            throw Error(u"velunda.ini: permissões inseguras"_s);
        return {u"Provider=SQLite;Data Source="_s + missing, variableSettingPlace()};
    });
    QCOMPARE(boxes.boxes().size(), 1);
    const QString message = boxes.boxes().first().text;
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(boxes.boxes().first().title, u"Velunda"_s);
    // The thrown text has no full stop, while the box shows one at the end. For the missing
    // database the wording is not fixed here, only kept in `message` for the comparison further
    // down.
    if (settingFails)
        QCOMPARE(message, u"velunda.ini: permissões inseguras."_s);
    // The constructor must survive the failure: the window exists, its campus list is closed, and
    // controls that need no database, such as the year, are filled in.
    QVERIFY(!window.session().findDataset(u"ADOUnidades"_s)->isOpen());
    QCOMPARE(window.findChild<QLineEdit*>(u"EditAno"_s)->text(), QString::number(QDate::currentDate().year()));

    // Later commands fail with the same message; without a setting nothing was connected.
    boxes.clear();
    // A shift is chosen so that Consultar gets past its "TURNO NÃO SELECIONADO." check and reaches
    // the connection.
    window.findChild<RadioGroup*>(u"RadioGroupTurno"_s)->setItemIndex(0);
    window.findChild<QToolButton*>(u"SpeedButton4"_s)->click();
    window.findChild<QCheckBox*>(u"CheckBoxProfessor"_s)->click();
    // Two commands, two boxes, in the order of the clicks. With an unreadable setting, only the
    // first repeats the start message; the check box reports that the connection is not open.
    QCOMPARE(boxes.texts(),
             (QStringList{message, settingFails ? u"ADOConnection1: a conexão não está aberta."_s : message}));
}

void MainWindowTest::consultar_data()
{
    QTest::addColumn<QString>("campus");
    QTest::addColumn<QString>("semester");
    QTest::addColumn<QDate>("date");  // null: "Todos os dias"
    QTest::addColumn<int>("shift");
    QTest::addColumn<QString>("lastFilterLine");
    QTest::addColumn<QStringList>("rows");

    // The order of the rows is part of the expectation, because consultar() compares whole lists.
    // Only the last entry is an evening class, so mid(0, 4) gives the "Matutino" result.
    const QStringList semester1{u"Ana Souza|Cálculo I|2|FIS-1M"_s, u"Ana Souza|Química Geral|7|QUI-1M"_s,
                                u"Bruno Lima|Cálculo I|2|FIS-1M"_s, u"Bruno Lima|Cálculo I|4|FIS-1M"_s,
                                u"Davi Rocha|Desenho|1|ART-1N"_s};
    QTest::newRow("all days, TODOS") << "2"
                                     << "1" << QDate() << 0 << "AND PROFESSORES.COD_INSTITUICAO = 2" << semester1;
    QTest::newRow("Noturno") << "2"
                             << "1" << QDate() << 3 << "AND TURMAS.COD_TURNO = 'N'"
                             << QStringList{u"Davi Rocha|Desenho|1|ART-1N"_s};
    QTest::newRow("Matutino") << "2"
                              << "1" << QDate() << 1 << "AND TURMAS.COD_TURNO = 'M'" << QStringList{semester1.mid(0, 4)};
    // The statement numbers weekdays from Sunday = 1 to Saturday = 7, unlike QDate::dayOfWeek(),
    // where Monday is 1 and Sunday 7. 1 June 2025 is a Sunday and gives 1 here; 7 June, a
    // Saturday, gives 7.
    QTest::newRow("Sunday") << "2"
                            << "1" << QDate(2025, 6, 1) << 0 << "AND HORARIOS_PAUTAS.DIA_SEM = 1"
                            << QStringList{u"Davi Rocha|Desenho|1|ART-1N"_s};
    QTest::newRow("Saturday") << "2"
                              << "1" << QDate(2025, 6, 7) << 0 << "AND HORARIOS_PAUTAS.DIA_SEM = 7"
                              << QStringList{u"Ana Souza|Química Geral|7|QUI-1M"_s};
    // Class QUI-1M appears both here and in `semester1`, while QUI-2V appears only for semester 2.
    QTest::newRow("semester 2 keeps period 1 of type-1 courses")
        << "2"
        << "2" << QDate() << 0 << "AND PROFESSORES.COD_INSTITUICAO = 2"
        << QStringList{u"Ana Souza|Química Geral|7|QUI-1M"_s, u"Carla Dias|Química Geral|3|QUI-2V"_s};
    // The placeholder is not refused: its key -1 goes into the filter like any campus, and the
    // query succeeds with no rows and no message.
    QTest::newRow("placeholder campus") << "-1"
                                        << "1" << QDate() << 0 << "AND PROFESSORES.COD_INSTITUICAO = -1" << QStringList{};
    QTest::newRow("campus 1") << "1"
                              << "1" << QDate() << 0 << "AND PROFESSORES.COD_INSTITUICAO = 1"
                              << QStringList{u"Eva Nunes|Gramática|2|LET-1M"_s};
    // The "$1" stands in the semester column. It is accepted as hexadecimal 1, so the expected
    // rows are those of the "Noturno" case.
    QTest::newRow("hex year text") << "2"
                                   << "$1" << QDate() << 3 << "AND TURMAS.COD_TURNO = 'N'"
                                   << QStringList{u"Davi Rocha|Desenho|1|ART-1N"_s};
}

void MainWindowTest::consultar()
{
    QFETCH(QString, campus);
    QFETCH(QString, semester);
    QFETCH(QDate, date);
    QFETCH(int, shift);
    QFETCH(QString, lastFilterLine);
    QFETCH(QStringList, rows);

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->choose(u"DBLookupComboBoxUnidades"_s, campus);
    p_->control<QLineEdit>(u"EditAno"_s)->setText(u"2025"_s);
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(semester);
    // A null date stands for the "all days" box; otherwise the box stays unchecked and the date is
    // set. The next check confirms that the box disables the date control.
    if (date.isNull())
        p_->box(u"CheckBoxTodososdias"_s)->click();
    else
        p_->control<QDateEdit>(u"DateTimePickerDiaAula"_s)->setDate(date);
    QCOMPARE(p_->control(u"DateTimePickerDiaAula"_s)->isEnabled(), !date.isNull());
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(shift);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();

    QCOMPARE(boxes.texts(), QStringList{});
    Dataset& timetable = p_->dataset(u"ADOQryHorarios"_s);
    QVERIFY(timetable.isOpen());
    QCOMPARE(timetable.recNo(), rows.isEmpty() ? -1 : 0);
    QCOMPARE(timetable.sql().size(), 26 + 1 + (date.isNull() ? 0 : 1) + (shift > 0 ? 1 : 0) + 1);
    // The closing line comes after the filters, so the last filter is the second line from the
    // end: index 27 of 29 for "Noturno", index 26 of 28 when only the campus filters.
    QCOMPARE(timetable.sql().at(timetable.sql().size() - 2), lastFilterLine);
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields), rows);
    QCOMPARE(p_->control<DataGrid>(u"dbgAlunos"_s)->model()->rowCount(), rows.size());
}

void MainWindowTest::consultarWithoutShift()
{
    p_->window->show();
    // QApplication::focusWidget() is null unless one of the program's windows is active, so the
    // focus check below depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(p_->window.get()));
    consult(0);
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).rowCount(), 5);
    // Kept to show that the shift is checked before the statement is touched or the dataset
    // closed: the old text and its five rows must both survive the refusal.
    const QStringList statement = p_->dataset(u"ADOQryHorarios"_s).sql();

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(-1);
    // This second click turns "all days" off again. A rebuilt statement would now contain a day
    // line and differ from the saved one, so the comparison at the end can detect it.
    p_->box(u"CheckBoxTodososdias"_s)->click();
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
    QCOMPARE(boxes.texts(), QStringList{u"TURNO NÃO SELECIONADO."_s});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::NoIcon);
    QCOMPARE(boxes.boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The focus may be on the group itself or on one of its buttons; isAncestorOf() covers only
    // the second case.
    QVERIFY(p_->control(u"RadioGroupTurno"_s)->isAncestorOf(QApplication::focusWidget())
            || QApplication::focusWidget() == p_->control(u"RadioGroupTurno"_s));
    QVERIFY(p_->dataset(u"ADOQryHorarios"_s).isOpen());
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).rowCount(), 5);
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).sql(), statement);
}

void MainWindowTest::consultarBadNumbers_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("semester");
    QTest::addColumn<QString>("message");

    QTest::newRow("year abc") << "abc"
                              << "1"
                              << "'abc' is not a valid integer value.";
    // The year is converted before the semester, and the first failure ends the command, so "x" is
    // not reported. The blank inside the number is refused as well.
    QTest::newRow("both bad: the year is reported") << "20 25"
                                                    << "x"
                                                    << "'20 25' is not a valid integer value.";
    QTest::newRow("semester x") << "2025"
                                << "x"
                                << "'x' is not a valid integer value.";
    // The text is not trimmed before it is converted, and the message quotes it with its blank.
    QTest::newRow("trailing blank") << "2025 "
                                    << "1"
                                    << "'2025 ' is not a valid integer value.";
}

void MainWindowTest::consultarBadNumbers()
{
    QFETCH(QString, year);
    QFETCH(QString, semester);
    QFETCH(QString, message);
    // Starts from an open result with five rows, so that the closed dataset and the empty grid
    // below are effects of the failed query.
    consult(0);
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).rowCount(), 5);

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->control<QLineEdit>(u"EditAno"_s)->setText(year);
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(semester);
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(3);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    // Unlike a missing shift, a bad number is noticed only after the old result has been closed,
    // so the grid ends up empty.
    QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());
    QCOMPARE(p_->control<DataGrid>(u"dbgAlunos"_s)->model()->rowCount(), 0);
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).sql().at(27), u"AND TURMAS.COD_TURNO = 'N'"_s);
}

void MainWindowTest::consultarTwice()
{
    consult(1);
    const QStringList statement = p_->dataset(u"ADOQryHorarios"_s).sql();
    const QStringList rows = p_->rows(u"ADOQryHorarios"_s, rowFields);
    // Nothing is changed between the two clicks, so the statement must come out the same. Filter
    // lines added to the old text instead of a fresh one would make it longer.
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).sql(), statement);
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields), rows);
    // Four morning rows are required, so the comparison above cannot pass on two empty lists.
    QCOMPARE(rows.size(), 4);
}

void MainWindowTest::consultarDatabaseError()
{
    // A separate database file, because this test drops a table that the other tests need in the
    // shared one.
    const QString path = dir_.filePath(u"no-rooms.sqlite"_s);
    p_ = std::make_unique<WindowProbe>(SchoolFixture::write(path));
    consult(0);
    QVERIFY(p_->dataset(u"ADOQryHorarios"_s).isOpen());
    sqlite3* db = nullptr;
    // A second connection changes the file while the window keeps its own open, so the next query
    // meets a table that has vanished since the first one worked.
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "DROP TABLE SALAS", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    boxes_->clear();
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
    // One box only, and its text must name the missing table; case is ignored because the spelling
    // comes from the statement or the database.
    QCOMPARE(boxes_->texts().size(), 1);
    QVERIFY2(boxes_->texts().first().contains(u"SALAS"_s, Qt::CaseInsensitive), qPrintable(boxes_->texts().first()));
    QCOMPARE(boxes_->boxes().first().icon, QMessageBox::Critical);
    // After a database error the rows of the earlier, successful query must not stay in the grid.
    QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());
    QCOMPARE(p_->control<DataGrid>(u"dbgAlunos"_s)->model()->rowCount(), 0);
}

void MainWindowTest::imprimir()
{
    auto* sheet = p_->window->findChild<AttendanceSheet*>(u"ppReportHorarios"_s);
    QVERIFY(sheet);
    // Stands in for the user at the print preview and writes the pages to the given file, so a
    // file with content proves that the report ran.
    PreviewCatcher previews;
    previews.writeTo(dir_.filePath(u"sheet.pdf"_s));

    // Has to come before consult(), which turns "all days" on and so disables the date control.
    // The date still appears in the header.
    p_->control<QDateEdit>(u"DateTimePickerDiaAula"_s)->setDate(QDate(2025, 3, 4));
    consult(0);  // 5 rows
    // Filters changed after "Consultar" do not change the header of its rows.
    p_->box(u"CheckBoxDepartamento"_s)->click();
    p_->choose(u"DBLookupComboBoxDepartamentos"_s, u"40"_s);
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(2);
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->control<QToolButton>(u"SpeedButtonImprimir"_s)->click();
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(QFileInfo(dir_.filePath(u"sheet.pdf"_s)).size() > 0);
    QCOMPARE(sheet->label(u"ppLabelNomeCampus"_s).caption(), u"Campus Norte"_s);
    // The day comes first: 4 March 2025 is printed as 04/03/2025.
    QCOMPARE(sheet->label(u"pplbData"_s).caption(), u"04/03/2025"_s);
    QCOMPARE(sheet->label(u"pplbTurno"_s).caption(), u"TODOS"_s);
    QVERIFY(!sheet->label(u"ppLabelDepartamento1"_s).isVisible());
    QVERIFY(!sheet->label(u"ppLabelDepartamento2"_s).isVisible());
    // Five lines from white: the fill ends grey; the next run goes on from there.
    QCOMPARE(sheet->region(u"ppRegion1"_s).fill(), QColor(244, 244, 244));

    // "All days" is still on from consult(), so this query differs from the first one only by the
    // department.
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(0);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();  // department 40: Bruno Lima's two lessons
    p_->control<QToolButton>(u"SpeedButtonImprimir"_s)->click();
    QVERIFY(sheet->label(u"ppLabelDepartamento1"_s).isVisible());
    QCOMPARE(sheet->label(u"ppLabelDepartamento2"_s).caption(), u"Física"_s);
    // The fill changes with each line and is not reset between runs. From grey, two lines give
    // white and grey; a start from white would end on white, so this check tells the two apart.
    QCOMPARE(sheet->region(u"ppRegion1"_s).fill(), QColor(244, 244, 244));
    // Unticks the department without a new query. The third print must still show "Física", as its
    // rows are those of department 40.
    p_->box(u"CheckBoxDepartamento"_s)->click();
    p_->control<QToolButton>(u"SpeedButtonImprimir"_s)->click();
    QVERIFY(sheet->label(u"ppLabelDepartamento2"_s).isVisible());
    QCOMPARE(sheet->label(u"ppLabelDepartamento2"_s).caption(), u"Física"_s);
}

void MainWindowTest::imprimirWithoutShift()
{
    auto* sheet = p_->window->findChild<AttendanceSheet*>(u"ppReportHorarios"_s);
    PreviewCatcher previews;
    previews.writeTo(dir_.filePath(u"none.pdf"_s));
    p_->control<QDateEdit>(u"DateTimePickerDiaAula"_s)->setDate(QDate(2025, 12, 31));
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    // No query has run on this window, so the header takes the campus and the date from the
    // controls as they stand.
    p_->control<QToolButton>(u"SpeedButtonImprimir"_s)->click();
    QCOMPARE(boxes.texts(), QStringList{u"TURNO NÃO SELECIONADO."_s});
    // The labels are filled before the shift is checked: campus and date are already set although
    // the command stops with the message and no PDF is written.
    QCOMPARE(sheet->label(u"ppLabelNomeCampus"_s).caption(), u"SELECIONE O CAMPUS"_s);
    QCOMPARE(sheet->label(u"pplbData"_s).caption(), u"31/12/2025"_s);
    QVERIFY(!QFileInfo::exists(dir_.filePath(u"none.pdf"_s)));
}

// Creates the QApplication that the widgets and `qApp` need. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_main.moc"
