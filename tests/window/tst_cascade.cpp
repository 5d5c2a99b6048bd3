/*
 * Tests how the choices in the main window affect one another: campus, department, course,
 * teacher, class, room and discipline. One database is written for the whole run; each test, and
 * each data row, gets a new message recorder and a new window. The tests set combos and boxes
 * through WindowProbe, then compare datasets, statements, box states and recorded messages with
 * values worked out from the SchoolFixture rows. Where the number of reopenings matters, a
 * DataLink attached after the preparation counts the Opened events of one dataset.
 */
#include "DataLink.h"
#include "DataTextBox.h"
#include "MessageBoxRecorder.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "UpDownSpinner.h"
#include "WindowProbe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString campusCombo = u"DBLookupComboBoxUnidades"_s;
const QString departmentCombo = u"DBLookupComboBoxDepartamentos"_s;
// The order fixes the joined text compared later, such as "Ana Souza|Cálculo I|2|FIS-1M".
const QStringList rowFields{u"NOME_PESSOA"_s, u"DESC_DISCIPLINA"_s, u"DIA_SEM"_s, u"SIGLA_TURMA"_s};

}  // namespace

// Qt Test runs the private slots in the order declared, taking the rows of a test from the slot of
// the same name ending in _data. init() and cleanup() enclose each of those rows, so no row sees
// the window another one left.
class CascadeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void campusCloseUpAgain_data();
    void campusCloseUpAgain();
    void boxUncheckedByTheCascadeRunsItsStepsOnce_data();
    void boxUncheckedByTheCascadeRunsItsStepsOnce();
    void campusChangedByAnyMeansRunsTheCloseUpOnce_data();
    void campusChangedByAnyMeansRunsTheCloseUpOnce();
    void campusLists_data();
    void campusLists();
    void uncheckingDepartmentBox_data();
    void uncheckingDepartmentBox();
    void listsBeforeAnyCampus();
    void disciplineWithoutEarlierChoice();
    void courseKeptAcrossReopening_data();
    void courseKeptAcrossReopening();
    void classListFollowsClicksNotSpinner();
    void classListAndCourse();
    void classBoxReopensBothWays();
    void missingValues_data();
    void missingValues();

private:
    void consult(int shift = 0);
    // Reads the row the dataset stands on, which can differ from the key its combo holds.
    QString key(const QString& dataset, const QString& field) const { return p_->currentKey(dataset, field); }
    QStringList list(const QString& dataset, const QString& field) const { return p_->rows(dataset, {field}); }

    // Lives as long as the test object, so the database file outlasts every window opened on it.
    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<MessageBoxRecorder> boxes_;  // no box ever waits for a click
    std::unique_ptr<WindowProbe> p_;
};

// A failed check here makes Qt Test skip the test functions, so none starts without a database.
void CascadeTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    connection_ = SchoolFixture::write(dir_.filePath(u"school.sqlite"_s));
}

void CascadeTest::init()
{
    // The recorder comes first, so it is already there if building the window raises a box.
    boxes_ = std::make_unique<MessageBoxRecorder>();
    p_ = std::make_unique<WindowProbe>(connection_);
    // Sets the year of the fixture, so that the expected lists do not depend on the year the
    // window starts with.
    p_->control<QLineEdit>(u"EditAno"_s)->setText(QString::number(SchoolFixture::year));
}

void CascadeTest::cleanup()
{
    // The window goes while the recorder still stands, the reverse of init().
    p_.reset();
    boxes_.reset();
}

// All days, the given shift, Consultar.
void CascadeTest::consult(int shift)
{
    // A click toggles, so a second consult() in one test must not click a box already checked.
    if (!p_->box(u"CheckBoxTodososdias"_s)->isChecked())
        p_->box(u"CheckBoxTodososdias"_s)->click();
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(shift);
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
}

void CascadeTest::campusCloseUpAgain_data()
{
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("same campus chosen") << false;
    QTest::newRow("drop-down dismissed (Escape, click outside)") << true;
}

// Sets department, class, room and discipline, searches, and then closes the campus drop-down
// again with campus 2 unchanged. The cascade must run even so: the schedule closes, the department
// and class boxes go off, and the room and discipline boxes stay on.
void CascadeTest::campusCloseUpAgain()
{
    QFETCH(bool, dismissed);
    p_->choose(campusCombo, u"2"_s);
    p_->box(u"CheckBoxDepartamento"_s)->click();
    p_->choose(departmentCombo, u"40"_s);
    p_->box(u"CheckBoxTurma"_s)->click();
    p_->box(u"CheckBoxSala"_s)->click();
    p_->combo(u"DBLookupComboBoxSalas"_s)->setKeyValue(u"601"_s);
    p_->box(u"CheckBoxDisciplina"_s)->click();
    consult();
    QVERIFY(p_->dataset(u"ADOQryHorarios"_s).isOpen());

    // Drops anything recorded while preparing, so that the check below sees only the close-up.
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    if (dismissed)
        p_->dismiss(campusCombo);
    else
        p_->choose(campusCombo, u"2"_s);
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());
    // The discipline list closes although its box stays checked, as the check on that box below
    // shows.
    QVERIFY(!p_->dataset(u"ADODisciplinas"_s).isOpen());
    // Unchecking the department box reopened the course and teacher lists without restriction.
    QCOMPARE(p_->dataset(u"ADOCursos"_s).rowCount(), 3);
    // Five includes Eva Nunes, who belongs to campus 1. The three courses are those of campus 2,
    // where department 40 with 50 under it would give one.
    QCOMPARE(p_->dataset(u"ADOQryProfessor"_s).rowCount(), 5);
    QVERIFY(!p_->combo(u"DBLookupComboBoxCursos"_s)->isEnabled());
    QVERIFY(!p_->box(u"CheckBoxDepartamento"_s)->isChecked());
    QVERIFY(!p_->box(u"CheckBoxTurma"_s)->isChecked());
    QVERIFY(p_->box(u"CheckBoxSala"_s)->isChecked());
    QVERIFY(p_->box(u"CheckBoxDisciplina"_s)->isChecked());
    QVERIFY(!p_->combo(departmentCombo)->isEnabled());
    QVERIFY(!p_->combo(u"DBLookupComboBoxTurmas"_s)->isEnabled());
    QVERIFY(p_->combo(u"DBLookupComboBoxSalas"_s)->isEnabled());
    // Semester 1 of 2025 at campus 2: QUI-2V is of semester 2, FIS-0M of 2024.
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-1M"_s, u"ART-1N"_s, u"QUI-1M"_s}));
    // The chosen room and department are among the reopened rows: they stay chosen.
    QCOMPARE(key(u"ADOQrySalas"_s, u"COD_SALA"_s), u"601"_s);
    QCOMPARE(p_->combo(u"DBLookupComboBoxSalas"_s)->currentText(), u"LAB-2"_s);
    QCOMPARE(key(u"ADOQryDepartamentos"_s, u"COD_DEPARTAMENTO"_s), u"40"_s);
    QCOMPARE(p_->combo(departmentCombo)->currentText(), u"Física"_s);
    // Unchecking the department box rebuilt the list from the chosen department.
    QCOMPARE(p_->window->session().listaDepartamentos(), u"40,50"_s);
}

// The close-up handler reopens the room list once per run: its openings count the runs.
void CascadeTest::campusChangedByAnyMeansRunsTheCloseUpOnce_data()
{
    QTest::addColumn<QString>("keys");  // pressed in turn, separated by commas; "type:" types a text
    QTest::addColumn<QString>("campus");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QStringList>("rooms");
    const QStringList norte{u"LAB-2"_s, u"S-101"_s};
    // Each row starts on campus 2, the middle one of three, so Down and End reach 3 and Up reaches
    // 1.
    QTest::newRow("Down, drop-down closed") << "Down"
                                            << "3" << 1 << QStringList{};
    QTest::newRow("Up, drop-down closed") << "Up"
                                          << "1" << 1 << QStringList{u"S-A"_s};
    QTest::newRow("End, drop-down closed") << "End"
                                           << "3" << 1 << QStringList{};
    // The letters all the names share already move the choice to Campus Central, and the c keeps
    // it there, so this is one change.
    QTest::newRow("typing, drop-down closed") << "type:campus c"
                                              << "1" << 1 << QStringList{u"S-A"_s};
    QTest::newRow("Down then Up: two changes") << "Down,Up"
                                               << "2" << 2 << norte;
    QTest::newRow("typing: each change runs it") << "type:campus n"
                                                 << "2" << 2 << norte;  // Central, then Norte
    QTest::newRow("End twice: the second changes nothing") << "End,End"
                                                           << "3" << 1 << QStringList{};
    // In the open drop-down, Down only moves the highlight; the choice made with Enter is the
    // single run.
    QTest::newRow("F4, Down, Enter") << "F4,Down,Return"
                                     << "3" << 1 << QStringList{};
    // Closing without a choice still runs the handler once, with campus 2 kept.
    QTest::newRow("F4, Escape") << "F4,Escape"
                                << "2" << 1 << norte;
}

// Sends the keys to a visible window while counting the openings of the room list, then searches
// to see that the statement uses the campus reached. The earlier search and the checked class box
// give the close-up something to undo.
void CascadeTest::campusChangedByAnyMeansRunsTheCloseUpOnce()
{
    QFETCH(QString, keys);
    QFETCH(QString, campus);
    QFETCH(int, runs);
    QFETCH(QStringList, rooms);
    p_->window->show();
    // Focus and the drop-down need a window that is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(p_->window.get()));
    p_->choose(campusCombo, u"2"_s);
    p_->box(u"CheckBoxTurma"_s)->click();
    consult();
    // Attached after choose() and consult(), so their openings are not counted.
    DataSource rooms_{u"probe"_s, &p_->dataset(u"ADOQrySalas"_s)};
    int opened = 0;
    DataLink roomOpenings([&](DatasetEvent e) { opened += e == DatasetEvent::Opened; });
    roomOpenings.setDataSource(&rooms_);

    LookupComboBox* combo = p_->combo(campusCombo);
    combo->setFocus();
    // For a name missing here value() would give a default key rather than an error, so a data row
    // with another key needs an entry.
    const QHash<QString, Qt::Key> named = {{u"Down"_s, Qt::Key_Down},     {u"Up"_s, Qt::Key_Up},
                                           {u"End"_s, Qt::Key_End},       {u"F4"_s, Qt::Key_F4},
                                           {u"Return"_s, Qt::Key_Return}, {u"Escape"_s, Qt::Key_Escape}};
    for (const QString& k : keys.split(u',')) {
        if (k.startsWith(u"type:"_s)) {
            // Five is the length of "type:", so mid(5) leaves the text to type.
            QTest::keyClicks(combo, k.mid(5));
            continue;
        }
        // QTest delivers to the widget it is given, not to the one with focus, so keys for an open
        // drop-down must go to its view.
        QWidget* target = combo->view()->isVisible() ? static_cast<QWidget*>(combo->view()) : combo;
        QTest::keyClick(target, named.value(k));
        // The target of the next key depends on the view being visible, so wait for it first.
        if (k == u"F4"_s)
            QTRY_VERIFY(combo->view()->isVisible());
    }
    // Enter and Escape hide the view; counting goes on until it is gone.
    QTRY_VERIFY(!combo->view()->isVisible());
    // Detached ahead of the checks, a failing one of which leaves the method at once.
    roomOpenings.setDataSource(nullptr);
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(key(u"ADOUnidades"_s, u"COD_INSTITUICAO"_s), campus);
    QCOMPARE(opened, runs);
    QCOMPARE(list(u"ADOQrySalas"_s, u"SIGLA_SALA"_s), rooms);  // the lists of the campus chosen
    if (runs > 0) {
        QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());
        QVERIFY(!p_->box(u"CheckBoxTurma"_s)->isChecked());
    }
    consult();
    QCOMPARE(boxes_->texts(), QStringList{});
    // Index 26 is the 27th line of the statement, for campus 3 "AND PROFESSORES.COD_INSTITUICAO =
    // 3"; adding a line above it shifts the index.
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).sql().at(26), u"AND PROFESSORES.COD_INSTITUICAO = "_s + campus);
}

// A box the cascade unchecks runs its steps once, nested: not a second time through its signal.
void CascadeTest::boxUncheckedByTheCascadeRunsItsStepsOnce_data()
{
    QTest::addColumn<QStringList>("boxes");  // checked first
    QTest::addColumn<QString>("event");  // "campus" or "department"
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<int>("openings");

    // Handled a second time through the box's signal, the same unchecking would open the list
    // twice.
    QTest::newRow("department box by a campus close-up: the course list once")
        << QStringList{u"CheckBoxDepartamento"_s} << "campus"
        << "ADOCursos" << 1;
    QTest::newRow("class box by a campus close-up: the class list in step 5 and in its own steps")
        << QStringList{u"CheckBoxTurma"_s} << "campus"
        << "ADOTurmas" << 2;
    QTest::newRow("teacher box by the department box: its list reopened, then closed")
        << QStringList{u"CheckBoxProfessor"_s} << "department"
        << "ADOQryProfessor" << 1;
}

// Checks the listed boxes, then counts how often one dataset opens while a single event makes the
// cascade uncheck them.
void CascadeTest::boxUncheckedByTheCascadeRunsItsStepsOnce()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, event);
    QFETCH(QString, dataset);
    QFETCH(int, openings);
    p_->choose(campusCombo, u"2"_s);
    for (const QString& b : boxes)
        p_->box(b)->click();
    // Attached once the boxes are checked, as those clicks may open the dataset too.
    DataSource watched{u"probe"_s, &p_->dataset(dataset)};
    int opened = 0;
    DataLink link([&](DatasetEvent e) { opened += e == DatasetEvent::Opened; });
    link.setDataSource(&watched);
    boxes_->clear();
    // In the department row the department box is still unchecked, so the click checks it, and
    // that is what unchecks the teacher box.
    if (event == u"campus"_s)
        p_->dismiss(campusCombo);
    else
        p_->box(u"CheckBoxDepartamento"_s)->click();
    link.setDataSource(nullptr);
    QCOMPARE(boxes_->texts(), QStringList{});
    // Without this, a box left checked could still pass on the count alone.
    for (const QString& b : boxes)
        QVERIFY2(!p_->box(b)->isChecked(), qPrintable(b));
    QCOMPARE(opened, openings);
}

void CascadeTest::campusLists_data()
{
    SchoolFixture::addCampusListRows();
}

// Campus 2 is chosen first, so the lists are filled before the row's campus is chosen; for campus
// 3 and the placeholder -1 the test then shows that the old rows disappear.
void CascadeTest::campusLists()
{
    QFETCH(QString, campus);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, rooms);
    QFETCH(QStringList, classes);
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->choose(campusCombo, u"2"_s);
    p_->choose(campusCombo, campus);
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(list(u"ADOQryDepartamentos"_s, u"DESC_DEPARTAMENTO"_s), departments);
    QCOMPARE(list(u"ADOQrySalas"_s, u"SIGLA_SALA"_s), rooms);
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), classes);
    // value(0) gives an empty string for an empty list, so the same line covers a campus without
    // departments.
    QCOMPARE(p_->combo(departmentCombo)->currentText(), departments.value(0));
    // The class combo must hold a key exactly when there is a class to hold.
    QCOMPARE(p_->combo(u"DBLookupComboBoxTurmas"_s)->hasKey(), !classes.isEmpty());
}

void CascadeTest::uncheckingDepartmentBox_data()
{
    QTest::addColumn<bool>("boxesChecked");
    QTest::newRow("course and teacher boxes unchecked") << false;
    QTest::newRow("course and teacher boxes checked") << true;
}

// The first click on the department box checks it, the second unchecks it, and the second is the
// one tested. What follows depends on the course and teacher boxes: if checked, they go off and
// their lists end closed; if unchecked, the lists are open without the department restriction.
void CascadeTest::uncheckingDepartmentBox()
{
    QFETCH(bool, boxesChecked);
    p_->choose(campusCombo, u"2"_s);
    p_->box(u"CheckBoxDepartamento"_s)->click();
    p_->choose(departmentCombo, u"60"_s);
    if (boxesChecked) {
        p_->box(u"CheckBoxCurso"_s)->click();
        p_->box(u"CheckBoxProfessor"_s)->click();
    }
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->box(u"CheckBoxDepartamento"_s)->click();
    QCOMPARE(boxes.texts(), QStringList{});
    QVERIFY(!p_->combo(departmentCombo)->isEnabled());
    // The list stays at the department chosen, 60, which has none under it, though the box is now
    // off.
    QCOMPARE(p_->window->session().listaDepartamentos(), u"60"_s);
    QVERIFY(!p_->box(u"CheckBoxCurso"_s)->isChecked());
    QVERIFY(!p_->box(u"CheckBoxProfessor"_s)->isChecked());
    QVERIFY(!p_->combo(u"DBLookupComboBoxCursos"_s)->isEnabled());
    QVERIFY(!p_->combo(u"DBLookupComboBoxProfessor"_s)->isEnabled());
    if (boxesChecked) {
        QVERIFY(!p_->dataset(u"ADOCursos"_s).isOpen());
        QVERIFY(!p_->dataset(u"ADOQryProfessor"_s).isOpen());
    } else {
        // Department 60 alone would leave one course, Artes Visuais; all three of campus 2 show
        // that the restriction is gone.
        QCOMPARE(list(u"ADOCursos"_s, u"DESC_CURSO"_s),
                 (QStringList{u"Artes Visuais"_s, u"Bacharelado em Física"_s, u"Licenciatura em Química"_s}));
        QCOMPARE(list(u"ADOQryProfessor"_s, u"NOME_PESSOA"_s),
                 (QStringList{u"Ana Souza"_s, u"Bruno Lima"_s, u"Carla Dias"_s, u"Davi Rocha"_s, u"Eva Nunes"_s}));
    }
}

// With no campus chosen, the teacher list holds the teachers of both campuses, while the room list
// opens with no rows. An empty list still enables its combo.
void CascadeTest::listsBeforeAnyCampus()
{
    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    p_->box(u"CheckBoxProfessor"_s)->click();
    QCOMPARE(list(u"ADOQryProfessor"_s, u"NOME_PESSOA"_s),
             (QStringList{u"Ana Souza"_s, u"Bruno Lima"_s, u"Carla Dias"_s, u"Davi Rocha"_s, u"Eva Nunes"_s}));
    QCOMPARE(p_->combo(u"DBLookupComboBoxProfessor"_s)->currentText(), u"Ana Souza"_s);
    QVERIFY(p_->combo(u"DBLookupComboBoxProfessor"_s)->isEnabled());

    p_->box(u"CheckBoxSala"_s)->click();
    QVERIFY(p_->dataset(u"ADOQrySalas"_s).isOpen());
    QCOMPARE(p_->dataset(u"ADOQrySalas"_s).rowCount(), 0);
    QVERIFY(p_->combo(u"DBLookupComboBoxSalas"_s)->isEnabled());
    // The second click unchecks the box, which closes the list and disables the combo.
    p_->box(u"CheckBoxSala"_s)->click();
    QVERIFY(!p_->dataset(u"ADOQrySalas"_s).isOpen());
    QVERIFY(!p_->combo(u"DBLookupComboBoxSalas"_s)->isEnabled());
    QCOMPARE(boxes.texts(), QStringList{});
}

void CascadeTest::disciplineWithoutEarlierChoice()
{
    p_->choose(campusCombo, u"2"_s);
    p_->box(u"CheckBoxDisciplina"_s)->click();
    // Gramática is missing because its lesson belongs to campus 1.
    QCOMPARE(list(u"ADODisciplinas"_s, u"DESC_DISCIPLINA"_s),
             (QStringList{u"Cálculo I"_s, u"Desenho"_s, u"Química Geral"_s}));
    QCOMPARE(p_->combo(u"DBLookupComboBox3"_s)->currentText(), QString());
    QCOMPARE(p_->control<DataTextBox>(u"DBEdit5"_s)->text(), u"Cálculo I"_s);
    QVERIFY(p_->combo(u"DBLookupComboBox3"_s)->isEnabled());
    consult();
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields),
             (QStringList{u"Ana Souza|Cálculo I|2|FIS-1M"_s, u"Bruno Lima|Cálculo I|2|FIS-1M"_s,
                          u"Bruno Lima|Cálculo I|4|FIS-1M"_s}));

    // Choosing another discipline moves the list; the name box follows. Unchecking closes the list.
    p_->combo(u"DBLookupComboBox3"_s)->setKeyValue(u"302"_s);
    QCOMPARE(p_->control<DataTextBox>(u"DBEdit5"_s)->text(), u"Desenho"_s);
    p_->box(u"CheckBoxDisciplina"_s)->click();
    QVERIFY(!p_->dataset(u"ADODisciplinas"_s).isOpen());
    QCOMPARE(p_->control<DataTextBox>(u"DBEdit5"_s)->text(), QString());
    // Unlike the department, class and room combos, this one stays enabled when its box is
    // unchecked.
    QVERIFY(p_->combo(u"DBLookupComboBox3"_s)->isEnabled());
    // Checked again: the list stands on the discipline the combo holds.
    p_->box(u"CheckBoxDisciplina"_s)->click();
    QCOMPARE(key(u"ADODisciplinas"_s, u"COD_DISCIPLINA"_s), u"302"_s);
}

void CascadeTest::courseKeptAcrossReopening_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("course");
    // Departments 12, 40, 41 and 50 hold courses 100 and 101, so 101 stays although 100 comes
    // first by name.
    QTest::newRow("among the new rows") << "12"
                                        << "101";
    // Department 60 has only course 102, so the held 101 cannot stay.
    QTest::newRow("not among them: the first") << "60"
                                               << "102";
}

// A course left in the combo after its box is unchecked is still looked up when checking the
// department box reopens the course list.
void CascadeTest::courseKeptAcrossReopening()
{
    QFETCH(QString, department);
    QFETCH(QString, course);
    p_->choose(campusCombo, u"2"_s);
    p_->box(u"CheckBoxCurso"_s)->click();
    p_->choose(u"DBLookupComboBoxCursos"_s, u"101"_s);
    p_->box(u"CheckBoxCurso"_s)->click();
    QCOMPARE(p_->combo(u"DBLookupComboBoxCursos"_s)->keyValue(), u"101"_s);
    // Sets the key alone; choose() would send clicked and closeUp as well.
    p_->combo(departmentCombo)->setKeyValue(department);
    p_->box(u"CheckBoxDepartamento"_s)->click();
    QCOMPARE(p_->combo(u"DBLookupComboBoxCursos"_s)->keyValue(), course);
    QCOMPARE(key(u"ADOCursos"_s, u"COD_CURSO"_s), course);
}

// Changing the year or semester by spinner, setText() or a key press leaves the class list as it
// was; a mouse click in either field runs the query again with the values shown.
void CascadeTest::classListFollowsClicksNotSpinner()
{
    p_->choose(campusCombo, u"2"_s);
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-1M"_s, u"ART-1N"_s, u"QUI-1M"_s}));
    p_->control<UpDownSpinner>(u"UpDown1"_s)->downButton()->click();
    QCOMPARE(p_->control<QLineEdit>(u"EditAno"_s)->text(), u"2024"_s);
    // The parameter still holds 2025 while the field shows 2024. value_or(0) makes a missing
    // parameter fail the comparison.
    QCOMPARE(p_->dataset(u"ADOTurmas"_s).param(u"ANO"_s).value_or(0), 2025);
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-1M"_s, u"ART-1N"_s, u"QUI-1M"_s}));
    QTest::mouseClick(p_->control(u"EditAno"_s), Qt::LeftButton);
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-0M"_s}));

    p_->control<QLineEdit>(u"EditAno"_s)->setText(u"2025"_s);
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(u"2"_s);
    QTest::keyClick(p_->control(u"EditSemestre"_s), Qt::Key_End);
    // Still the 2024 list, because neither setText() nor the End key ran the query.
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-0M"_s}));
    QTest::mouseClick(p_->control(u"EditSemestre"_s), Qt::LeftButton);
    // Year 2025 with semester 2 leaves just class 501.
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"QUI-2V"_s}));
}

// Follows the class statement through the course box: checking it changes nothing, choosing a
// course appends a condition, and unchecking it leaves the list narrowed.
void CascadeTest::classListAndCourse()
{
    p_->choose(campusCombo, u"2"_s);
    const QStringList statement = p_->dataset(u"ADOTurmas"_s).sql();
    p_->box(u"CheckBoxCurso"_s)->click();
    QCOMPARE(p_->dataset(u"ADOTurmas"_s).sql(), statement);
    p_->choose(u"DBLookupComboBoxCursos"_s, u"100"_s);
    QCOMPARE(p_->dataset(u"ADOTurmas"_s).sql().last(), u"AND COD_CURSO = 100"_s);
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-1M"_s}));
    p_->box(u"CheckBoxCurso"_s)->click();
    // Unchecking does not bring ART-1N and QUI-1M back.
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-1M"_s}));
}

// The year is changed with setText() before each click, so a new list proves that the click itself
// reran the query, when checking and when unchecking alike.
void CascadeTest::classBoxReopensBothWays()
{
    p_->choose(campusCombo, u"2"_s);
    p_->control<QLineEdit>(u"EditAno"_s)->setText(u"2024"_s);
    p_->box(u"CheckBoxTurma"_s)->click();
    QVERIFY(p_->combo(u"DBLookupComboBoxTurmas"_s)->isEnabled());
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-0M"_s}));
    QCOMPARE(p_->combo(u"DBLookupComboBoxTurmas"_s)->currentText(), u"FIS-0M"_s);
    p_->control<QLineEdit>(u"EditAno"_s)->setText(u"2025"_s);
    p_->box(u"CheckBoxTurma"_s)->click();
    QVERIFY(!p_->combo(u"DBLookupComboBoxTurmas"_s)->isEnabled());
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), (QStringList{u"FIS-1M"_s, u"ART-1N"_s, u"QUI-1M"_s}));
}

void CascadeTest::missingValues_data()
{
    // The setup text picks the branch of missingValues(), and focus names the control that must
    // have the focus after the notice.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");

    QTest::newRow("department, campus without departments") << "department"
                                                            << "DEPARTAMENTO NÃO SELECIONADO."
                                                            << "DBLookupComboBoxDepartamentos";
    QTest::newRow("teacher list closed by a campus close-up") << "teacher"
                                                              << "PROFESSOR NÃO SELECIONADO."
                                                              << "DBLookupComboBoxProfessor";
    QTest::newRow("course list closed by a campus close-up") << "course"
                                                             << "CURSO NÃO SELECIONADO."
                                                             << "DBLookupComboBoxCursos";
    QTest::newRow("discipline list empty") << "discipline"
                                           << "DISCIPLINA NÃO SELECIONADA."
                                           << "DBLookupComboBox3";
    QTest::newRow("class list empty") << "class"
                                      << "TURMA NÃO SELECIONADA."
                                      << "DBLookupComboBoxTurmas";
    QTest::newRow("room list empty") << "room"
                                     << "SALA NÃO SELECIONADA."
                                     << "DBLookupComboBoxSalas";
    // Both values are missing, and only the teacher's notice is expected.
    QTest::newRow("the first in the order of the lines") << "teacher+room"
                                                         << "PROFESSOR NÃO SELECIONADO."
                                                         << "DBLookupComboBoxProfessor";
}

// Each branch leaves a box checked whose list gives no value, without a message so far. Pressing
// Consultar must then show one notice, focus the control concerned and leave the schedule as it
// was, whether open or closed.
void CascadeTest::missingValues()
{
    QFETCH(QString, setup);
    QFETCH(QString, notice);
    QFETCH(QString, focus);
    p_->window->show();
    // Active, not merely exposed: without an active window QApplication::focusWidget() would be
    // null.
    QVERIFY(QTest::qWaitForWindowActive(p_->window.get()));
    p_->choose(campusCombo, u"2"_s);
    consult();
    // The five are of semester 1 at campus 2: Ana twice, Bruno twice, Davi once. Carla's lesson is
    // of semester 2.
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).rowCount(), 5);

    boxes_->clear();
    MessageBoxRecorder& boxes = *boxes_;
    if (setup == u"department"_s) {
        p_->choose(campusCombo, u"3"_s);
        // The campus close-up shut the schedule; this search gives the button press below a newer
        // state to preserve.
        consult();
        p_->box(u"CheckBoxDepartamento"_s)->click();
        QCOMPARE(p_->window->session().listaDepartamentos(), QString());
        QCOMPARE(p_->dataset(u"ADOCursos"_s).sql().size(), 3);  // no department line
        QVERIFY(p_->dataset(u"ADOCursos"_s).isOpen());
    } else if (setup.startsWith(u"teacher"_s)) {
        p_->box(u"CheckBoxProfessor"_s)->click();
        // Campus 3 has no rooms, so the room is missing as well as the teacher.
        if (setup.endsWith(u"room"_s)) {
            p_->box(u"CheckBoxSala"_s)->click();
            p_->choose(campusCombo, u"3"_s);
        } else {
            p_->dismiss(campusCombo);
        }
    } else if (setup == u"course"_s) {
        p_->box(u"CheckBoxCurso"_s)->click();
        p_->choose(u"DBLookupComboBoxCursos"_s, u"100"_s);
        // The box stays checked while the close-up closes the course list, which takes away the
        // value.
        p_->dismiss(campusCombo);
        // The class list leaves out the course it cannot know.
        QCOMPARE(p_->dataset(u"ADOTurmas"_s).sql().size(), 4);
        QVERIFY(p_->dataset(u"ADOQrySalas"_s).isOpen());
    } else if (setup == u"discipline"_s) {
        p_->choose(campusCombo, u"-1"_s);
        consult();
        p_->box(u"CheckBoxDisciplina"_s)->click();
    } else if (setup == u"class"_s) {
        p_->choose(campusCombo, u"3"_s);
        consult();
        p_->box(u"CheckBoxTurma"_s)->click();
    } else if (setup == u"room"_s) {
        p_->choose(campusCombo, u"3"_s);
        consult();
        p_->box(u"CheckBoxSala"_s)->click();
    }
    QCOMPARE(boxes.texts(), QStringList{});
    // Read here rather than assumed, because the teacher and course branches end with a campus
    // close-up, which closes the schedule, while the others search again after it.
    const bool wasOpen = p_->dataset(u"ADOQryHorarios"_s).isOpen();
    const QStringList lastStatement = p_->dataset(u"ADOQryHorarios"_s).sql();
    const int rows = p_->dataset(u"ADOQryHorarios"_s).rowCount();

    // Clicked directly rather than through consult(), which would also set the days box and the
    // shift.
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
    QCOMPARE(boxes.texts(), QStringList{notice});
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::NoIcon);
    QCOMPARE(QApplication::focusWidget(), p_->control(focus));
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).isOpen(), wasOpen);
    // The refused search must keep the statement too, not just the rows.
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).sql(), lastStatement);
    QCOMPARE(p_->dataset(u"ADOQryHorarios"_s).rowCount(), rows);
}

// QTEST_MAIN supplies a main() with a QApplication, which the widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CascadeTest)
#include "tst_cascade.moc"
