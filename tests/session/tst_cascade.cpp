/*
 * Drives a TimetableSession on a SQLite fixture and checks the notices it sends, the rows its
 * lists hold, the SQL it builds and the state it keeps after an error. Test data are scripts of
 * short events such as "campus=2" or "teacher+". run() turns an event into a change of controls_
 * or of a list's current row, and then calls the session's handler where the event has one. The
 * session answers through a Recorder, which logs the notices and clears unchecked boxes in the
 * same controls_ that later events use. Each data row starts from a fresh session with no campus
 * chosen.
 */
#include "BackendFactory.h"
#include "Error.h"
#include "SchoolFixture.h"
#include "SessionListener.h"
#include "TestSupport.h"
#include "TimetableSession.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the numeric value of a FilterList, so the order here must follow the enumerators. A
// name out of place would change the event texts that the tests compare.
const char* const listNames[] = {"Department", "Teacher", "Course", "Discipline", "Class", "Room"};

// The value is not range-checked: it must lie between 0 and 5, the bounds of listNames.
QString nameOf(FilterList list)
{
    return QString::fromLatin1(listNames[int(list)]);
}

// What the session tells the window, in order: "unchecked Course", "enabled Course 0", "reopened Class".
// A box unchecked is unchecked in the controls too, as the window does.
class Recorder : public SessionListener {
public:
    explicit Recorder(FilterControls& controls) : controls_(controls) {}
    void boxUnchecked(FilterList list) override
    {
        // Written through the reference, so the fixture's own controls change while the session's
        // handler is still running, and the next event of a script sees the box as unchecked.
        controls_.checked(list) = false;
        events << u"unchecked "_s + nameOf(list);
    }
    void listEnabled(FilterList list, bool enabled) override
    {
        // The cast writes the flag as 0 or 1, which gives texts such as "enabled Course 0".
        events << u"enabled %1 %2"_s.arg(nameOf(list)).arg(int(enabled));
    }
    void listReopened(FilterList list) override { events << u"reopened "_s + nameOf(list); }
    QStringList events;

private:
    // Must be the struct that run() passes to the session. A copy would leave the boxes checked
    // for the following events.
    FilterControls& controls_;
};

// The notices of a campus choice when neither the department box nor the class box is checked.
// With those boxes checked, the same four come first and the unchecking follows.
const QStringList campusCloseUp{u"reopened Class"_s, u"reopened Room"_s, u"reopened Department"_s,
                                u"enabled Department 0"_s};
// The notices of checking the department box while the course and teacher boxes are unchecked.
// Each list is reopened and its combo then disabled, course before teacher.
const QStringList departmentBox{u"enabled Department 1"_s, u"reopened Course"_s, u"enabled Course 0"_s,
                                u"reopened Teacher"_s, u"enabled Teacher 0"_s};

}  // namespace

// The cascade and the timetable statement over the session alone: no window, no widget.
class SessionCascadeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void campusLists_data();
    void campusLists();
    void events_data();
    void events();
    void departmentCodes_data();
    void departmentCodes();
    void timetable_data();
    void timetable();
    void filterWithoutValue_data();
    void filterWithoutValue();
    void consultarHonoursFilters_data();
    void consultarHonoursFilters();
    void failureEndsTheCascade();
    void nestedFailureEndsTheOuterHandler();
    void failureBeforeAnyConnection();

private:
    // Replaces session_ and resets controls_, so a test can call it again to move to another
    // database.
    void openSession(const QString& connection);
    // The list's current row moved to the row with that key, as a combo's choice does; a key
    // not among the rows leaves the list where it stands.
    void choose(const QString& dataset, const QString& field, const QString& key);
    // The texts of one column, in row order. A closed list and an open one without rows both give
    // an empty result, so tests that must tell them apart ask isOpen().
    QStringList list(const QString& dataset, const QString& field);
    // Runs one event of the controls' script: "campus=2", "department+", "department-", "department=40",
    // "course=100", "teacher+", "class+", "room+", "discipline+", "term", "weekday=2", "shift=N".
    void run(const QString& event);

    // Holds the database files; the directory is removed when the test object is destroyed.
    QTemporaryDir dir_;
    QString connection_;
    // Points at recorder_ as its listener. cleanup() destroys the session after each data row,
    // while the recorder still exists.
    std::unique_ptr<TimetableSession> session_;
    FilterControls controls_;
    // Lives as long as the test object, so its events outlast a session; openSession() clears
    // them.
    Recorder recorder_{controls_};
};

// Runs once, so the data rows share one database file. A test that changes the schema has to write
// a file of its own, as nestedFailureEndsTheOuterHandler() does.
void SessionCascadeTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    connection_ = SchoolFixture::write(dir_.filePath(u"school.sqlite"_s));
}

namespace {
// The back end opened on this thread, as a SQLite file is.
std::unique_ptr<Backend> directLogin(const QString& connectionString, const QString&)
{
    // The second argument of the login callback is ignored; the connection string alone opens the
    // back end.
    return openBackend(connectionString);
}
}  // namespace

// Qt Test calls this before each data row, not just before each test function, so no row depends
// on the boxes or lists another one left.
void SessionCascadeTest::init()
{
    openSession(connection_);
}

// Started as the window starts it: connected, the campus list open; year 2025, semester 1, all days.
void SessionCascadeTest::openSession(const QString& connection)
{
    session_ = std::make_unique<TimetableSession>();
    // Set before connecting, so the listener is in place from the first call that could report
    // something.
    session_->setListener(&recorder_);
    session_->connect([connection] { return ProgramConnection(connection, variableSettingPlace()); }, directLogin);
    session_->openCampusList();
    // Cleared after the start-up calls, so whatever they reported cannot show up in a test's
    // expected notices.
    recorder_.events.clear();
    // Assigned in place: the object keeps its address, and the reference inside recorder_ stays
    // valid. The year and semester must be filled in afterwards, because the default value
    // replaces the whole struct.
    controls_ = FilterControls();
    controls_.year = QString::number(SchoolFixture::year);
    controls_.semester = u"1"_s;
}

void SessionCascadeTest::cleanup()
{
    session_.reset();
}

void SessionCascadeTest::choose(const QString& dataset, const QString& field, const QString& key)
{
    // A list must be open before a row can be chosen: "teacher=1001" needs an earlier "teacher+".
    // QFAIL records the failure and returns from choose() only, so run() still goes on to its next
    // statement. The dataset name must be one the session knows, as the pointer is used unchecked.
    if (!session_->findDataset(dataset)->isOpen())
        QFAIL(qPrintable(dataset + u" is closed"_s));
    session_->findDataset(dataset)->locate(field, key);
}

QStringList SessionCascadeTest::list(const QString& dataset, const QString& field)
{
    Dataset& d = *session_->findDataset(dataset);
    QStringList out;
    if (d.isOpen())
        for (int r = 0; r < d.rowCount(); ++r)
            out << d.text(r, d.fieldByName(field).index());
    return out;
}

void SessionCascadeTest::run(const QString& event)
{
    // Splits at the first equals sign: "department=40" gives the name "department" and the value
    // "40". "department+" has no such sign, so the name is the whole text and the value is empty;
    // it matches none of the equality tests and falls through to the startsWith() branches.
    const QString name = event.section(u'=', 0, 0);
    const QString value = event.section(u'=', 1);
    // The box changes before the session hears of it, as with a real check box. An event that does
    // not end in a plus sign unchecks. The lambda returns a copy, so a notice that clears a box
    // during the handler changes controls_ but not the argument the handler was given.
    const auto toggle = [&](FilterList l) {
        controls_.checked(l) = event.endsWith(u'+');
        return controls_;
    };
    // The equality branches must stay ahead of the startsWith() ones: "department=40" also starts
    // with "department" and would otherwise be taken as unchecking that box.
    if (name == u"campus"_s) {
        choose(u"ADOUnidades"_s, u"COD_INSTITUICAO"_s, value);
        // The row is moved first, because the handler receives only the controls and has to find
        // the chosen campus in the list itself.
        session_->campusChosen(controls_);
    } else if (name == u"department"_s) {
        choose(u"ADOQryDepartamentos"_s, u"COD_DEPARTAMENTO"_s, value);
        session_->departmentChosen(controls_);
    } else if (name == u"course"_s) {
        choose(u"ADOCursos"_s, u"COD_CURSO"_s, value);
        session_->courseChosen(controls_);
    } else if (name == u"teacher"_s) {
        // Choosing a teacher, discipline, class or room calls no handler. Only the list's current
        // row moves, and the timetable statement picks it up later.
        choose(u"ADOQryProfessor"_s, u"COD_PROFESSOR"_s, value);
    } else if (name == u"discipline"_s) {
        choose(u"ADODisciplinas"_s, u"COD_DISCIPLINA"_s, value);
    } else if (name == u"class"_s) {
        choose(u"ADOTurmas"_s, u"COD_TURMA"_s, value);
    } else if (name == u"room"_s) {
        choose(u"ADOQrySalas"_s, u"COD_SALA"_s, value);
    } else if (event.startsWith(u"department"_s)) {
        session_->departmentBoxToggled(toggle(FilterList::Department));
    } else if (event.startsWith(u"course"_s)) {
        session_->courseBoxToggled(toggle(FilterList::Course));
    } else if (event.startsWith(u"teacher"_s)) {
        session_->teacherBoxToggled(toggle(FilterList::Teacher));
    } else if (event.startsWith(u"discipline"_s)) {
        session_->disciplineBoxToggled(toggle(FilterList::Discipline));
    } else if (event.startsWith(u"class"_s)) {
        session_->classBoxToggled(toggle(FilterList::Class));
    } else if (event.startsWith(u"room"_s)) {
        session_->roomBoxToggled(toggle(FilterList::Room));
    } else if (name == u"term"_s) {
        session_->termClicked(controls_);
    } else if (name == u"weekday"_s) {
        controls_.weekday = value.toInt();
    } else if (name == u"shift"_s) {
        // Takes the first character, so the event needs a value: "shift=" alone would index an
        // empty string.
        controls_.shift = value.at(0);
    } else {
        QFAIL(qPrintable(u"unknown event "_s + event));
    }
}

void SessionCascadeTest::campusLists_data()
{
    SchoolFixture::addCampusListRows();
}

void SessionCascadeTest::campusLists()
{
    QFETCH(QString, campus);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, rooms);
    QFETCH(QStringList, classes);
    // Campus 2 is opened first, so the lists under test have to replace rows already there and not
    // merely fill up from nothing.
    run(u"campus=2"_s);
    run(u"campus="_s + campus);
    QCOMPARE(list(u"ADOQryDepartamentos"_s, u"DESC_DEPARTAMENTO"_s), departments);
    QCOMPARE(list(u"ADOQrySalas"_s, u"SIGLA_SALA"_s), rooms);
    QCOMPARE(list(u"ADOTurmas"_s, u"SIGLA_TURMA"_s), classes);
    // Departments and rooms receive the campus as a bound parameter, an absent one counting as 0,
    // while the class list has it written into the fourth line of its SQL. Hence the two ways of
    // checking.
    QCOMPARE(session_->findDataset(u"ADOQryDepartamentos"_s)->param(u"COD_INSTITUICAO"_s).value_or(0), campus.toLongLong());
    QCOMPARE(session_->findDataset(u"ADOQrySalas"_s)->param(u"COD_INSTITUICAO"_s).value_or(0), campus.toLongLong());
    QCOMPARE(session_->findDataset(u"ADOTurmas"_s)->sql().at(3), u"AND COD_INSTITUICAO = "_s + campus);
}

// What each event tells the controls, in the order of its steps.
void SessionCascadeTest::events_data()
{
    QTest::addColumn<QStringList>("before");  // events run first, their notices not compared
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("campus, no box checked") << QStringList{} << "campus=2" << campusCloseUp;
    // Thirteen notices: the four of the close-up, then "unchecked Department" with the five that
    // "department-" gives alone, then "unchecked Class" with the two of "class-". Each unchecking
    // runs that box's whole handler before the campus steps go on.
    QTest::newRow("campus, department and class boxes checked: both unchecked, their steps nested")
        << QStringList{u"campus=2"_s, u"department+"_s, u"class+"_s} << "campus=2"
        << campusCloseUp + QStringList{u"unchecked Department"_s, u"enabled Department 0"_s, u"reopened Course"_s,
                                       u"enabled Course 0"_s,     u"reopened Teacher"_s,     u"enabled Teacher 0"_s,
                                       u"unchecked Class"_s,      u"enabled Class 0"_s,      u"reopened Class"_s};
    QTest::newRow("campus, course and teacher boxes checked: kept")
        << QStringList{u"campus=2"_s, u"course+"_s, u"teacher+"_s} << "campus=1" << campusCloseUp;
    QTest::newRow("department box checked") << QStringList{u"campus=2"_s} << "department+" << departmentBox;
    // "enabled Course 0" comes twice: once from the course box's own handler, set off by the
    // unchecking, and once from the department handler's next step. The teacher combo repeats the
    // pattern.
    QTest::newRow("department box, course and teacher boxes checked")
        << QStringList{u"campus=2"_s, u"course+"_s, u"teacher+"_s} << "department+"
        << QStringList{u"enabled Department 1"_s, u"reopened Course"_s,   u"unchecked Course"_s,
                       u"enabled Course 0"_s,     u"enabled Course 0"_s,  u"reopened Teacher"_s,
                       u"unchecked Teacher"_s,    u"enabled Teacher 0"_s, u"enabled Teacher 0"_s};
    QTest::newRow("department box unchecked")
        << QStringList{u"campus=2"_s, u"department+"_s} << "department-"
        << QStringList{u"enabled Department 0"_s, u"reopened Course"_s, u"enabled Course 0"_s, u"reopened Teacher"_s,
                       u"enabled Teacher 0"_s};
    // Unlike the box, a choice reopens both lists before it disables either combo, so the two
    // sequences cannot share one constant.
    QTest::newRow("department chosen") << QStringList{u"campus=2"_s, u"department+"_s} << "department=40"
                                       << QStringList{u"reopened Course"_s, u"reopened Teacher"_s, u"enabled Course 0"_s,
                                                      u"enabled Teacher 0"_s};
    QTest::newRow("course box checked") << QStringList{u"campus=2"_s} << "course+"
                                        << QStringList{u"reopened Course"_s, u"enabled Course 1"_s};
    QTest::newRow("course box unchecked") << QStringList{u"campus=2"_s, u"course+"_s} << "course-"
                                          << QStringList{u"enabled Course 0"_s};
    QTest::newRow("course chosen") << QStringList{u"campus=2"_s, u"course+"_s} << "course=100"
                                   << QStringList{u"reopened Class"_s};
    QTest::newRow("teacher box checked") << QStringList{} << "teacher+"
                                         << QStringList{u"reopened Teacher"_s, u"enabled Teacher 1"_s};
    QTest::newRow("discipline box: no refresh") << QStringList{u"campus=2"_s} << "discipline+" << QStringList{};
    QTest::newRow("class box checked") << QStringList{u"campus=2"_s} << "class+"
                                       << QStringList{u"enabled Class 1"_s, u"reopened Class"_s};
    QTest::newRow("class box unchecked") << QStringList{u"campus=2"_s, u"class+"_s} << "class-"
                                         << QStringList{u"enabled Class 0"_s, u"reopened Class"_s};
    // The room combo is merely enabled. Its list is reopened by the campus choice, not by the box.
    QTest::newRow("room box checked") << QStringList{} << "room+" << QStringList{u"enabled Room 1"_s};
    QTest::newRow("year or semester clicked") << QStringList{u"campus=2"_s} << "term" << QStringList{u"reopened Class"_s};
}

void SessionCascadeTest::events()
{
    QFETCH(QStringList, before);
    QFETCH(QString, event);
    QFETCH(QStringList, told);
    for (const QString& e : before)
        run(e);
    // Drops the notices of the preparing events, which leaves only those of the event under test.
    recorder_.events.clear();
    run(event);
    QCOMPARE(recorder_.events, told);
}

void SessionCascadeTest::departmentCodes_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("courses");
    QTest::addColumn<QStringList>("teachers");

    // Department 50 belongs to 40, as the next row shows, yet choosing 12 gives 12,40,41 without
    // it: the search goes down one level.
    QTest::newRow("children, not grandchildren")
        << "12"
        << "12,40,41" << QStringList{u"Bacharelado em Física"_s, u"Licenciatura em Química"_s}
        << QStringList{u"Ana Souza"_s, u"Bruno Lima"_s, u"Carla Dias"_s};
    QTest::newRow("one child") << "40"
                               << "40,50" << QStringList{u"Bacharelado em Física"_s} << QStringList{u"Bruno Lima"_s};
    QTest::newRow("no sub-departments") << "60"
                                        << "60" << QStringList{u"Artes Visuais"_s} << QStringList{u"Davi Rocha"_s};
}

void SessionCascadeTest::departmentCodes()
{
    QFETCH(QString, department);
    QFETCH(QString, codes);
    QFETCH(QStringList, courses);
    QFETCH(QStringList, teachers);
    run(u"campus=2"_s);
    recorder_.events.clear();
    run(u"department+"_s);
    QCOMPARE(recorder_.events.first(), u"enabled Department 1"_s);
    QCOMPARE(session_->listaDepartamentos(), u"60"_s);  // the first by name
    run(u"course+"_s);
    run(u"teacher+"_s);

    recorder_.events.clear();
    run(u"department="_s + department);
    QCOMPARE(session_->listaDepartamentos(), codes);
    // The third line of the course statement carries the code list, so 40 reads as IN (40,50).
    QCOMPARE(session_->findDataset(u"ADOCursos"_s)->sql().at(2), u"AND COD_DEPARTAMENTO IN (%1)"_s.arg(codes));
    // The course and teacher boxes were checked: unchecking them closed their lists again.
    QCOMPARE(recorder_.events,
             (QStringList{u"reopened Course"_s, u"reopened Teacher"_s, u"unchecked Course"_s, u"enabled Course 0"_s,
                          u"enabled Course 0"_s, u"unchecked Teacher"_s, u"enabled Teacher 0"_s, u"enabled Teacher 0"_s}));
    // Cleared by recorder_ on the "unchecked" notices; nothing in this test unchecks them
    // directly.
    QVERIFY(!controls_.course);
    QVERIFY(!controls_.teacher);
    QVERIFY(!session_->findDataset(u"ADOCursos"_s)->isOpen());
    QVERIFY(!session_->findDataset(u"ADOQryProfessor"_s)->isOpen());

    // Chosen again with the boxes unchecked: the lists stay open, restricted.
    run(u"department="_s + department);
    QCOMPARE(list(u"ADOCursos"_s, u"DESC_CURSO"_s), courses);
    QCOMPARE(list(u"ADOQryProfessor"_s, u"NOME_PESSOA"_s), teachers);
    // Unchecked again: the course list of the whole campus, the teachers of every campus.
    run(u"department-"_s);
    // The code list survives the unchecking. Whether it restricts anything depends on the box, so
    // three courses and five teachers come back although the codes are still held.
    QCOMPARE(session_->listaDepartamentos(), codes);
    QCOMPARE(list(u"ADOCursos"_s, u"DESC_CURSO"_s).size(), 3);
    QCOMPARE(list(u"ADOQryProfessor"_s, u"NOME_PESSOA"_s).size(), 5);
}

void SessionCascadeTest::timetable_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("lines");  // after the 26 fixed lines, before the order line
    QTest::addColumn<QStringList>("rows");

    const QString campus2 = u"AND PROFESSORES.COD_INSTITUICAO = 2"_s;
    QTest::newRow("campus alone") << QStringList{u"campus=2"_s} << QStringList{campus2}
                                  << QStringList{u"Ana Souza|Cálculo I"_s, u"Ana Souza|Química Geral"_s,
                                                 u"Bruno Lima|Cálculo I"_s, u"Bruno Lima|Cálculo I"_s,
                                                 u"Davi Rocha|Desenho"_s};
    // With no campus event the placeholder row, key -1, is current. The statement is still
    // complete and valid; it just matches no lesson.
    QTest::newRow("placeholder campus") << QStringList{} << QStringList{u"AND PROFESSORES.COD_INSTITUICAO = -1"_s}
                                        << QStringList{};
    QTest::newRow("department 40 with 50") << QStringList{u"campus=2"_s, u"department+"_s, u"department=40"_s}
                                           << QStringList{campus2, u"AND PROFESSORES.COD_DEPARTAMENTO IN (40,50)"_s}
                                           << QStringList{u"Bruno Lima|Cálculo I"_s, u"Bruno Lima|Cálculo I"_s};
    // The order of the script matters: choosing a department unchecks the teacher and course
    // boxes, so they are checked after it, and choosing a course reopens the class list, so the
    // class is chosen later. The order of the SQL lines does not follow the script: the weekday is
    // set near the end but its line comes third.
    QTest::newRow("every filter at once") << QStringList{u"campus=2"_s,   u"department+"_s,  u"department=12"_s,
                                                         u"teacher+"_s,   u"teacher=1001"_s, u"course+"_s,
                                                         u"course=100"_s, u"discipline+"_s,  u"discipline=300"_s,
                                                         u"class+"_s,     u"class=500"_s,    u"room+"_s,
                                                         u"room=600"_s,   u"weekday=2"_s,    u"shift=M"_s}
                                          << QStringList{campus2,
                                                         u"AND PROFESSORES.COD_DEPARTAMENTO IN (12,40,41)"_s,
                                                         u"AND HORARIOS_PAUTAS.DIA_SEM = 2"_s,
                                                         u"AND PROFESSORES.COD_PROFESSOR = 1001"_s,
                                                         u"AND CURSOS.COD_CURSO = 100"_s,
                                                         u"AND DISCIPLINAS.COD_DISCIPLINA = 300"_s,
                                                         u"AND TURMAS.COD_TURMA = '500'"_s,
                                                         u"AND HORARIOS_PAUTAS.COD_SALA = 600"_s,
                                                         u"AND TURMAS.COD_TURNO = 'M'"_s}
                                          << QStringList{u"Bruno Lima|Cálculo I"_s};
    QTest::newRow("discipline without an earlier choice: the first by name")
        << QStringList{u"campus=2"_s, u"discipline+"_s} << QStringList{campus2, u"AND DISCIPLINAS.COD_DISCIPLINA = 300"_s}
        << QStringList{u"Ana Souza|Cálculo I"_s, u"Bruno Lima|Cálculo I"_s, u"Bruno Lima|Cálculo I"_s};
    // The campus choice reopens the room list and leaves the room box checked, so room 601 can be
    // chosen without checking the box again.
    QTest::newRow("room before any campus: the list opens empty")
        << QStringList{u"room+"_s, u"campus=2"_s, u"room=601"_s}
        << QStringList{campus2, u"AND HORARIOS_PAUTAS.COD_SALA = 601"_s}
        << QStringList{u"Ana Souza|Química Geral"_s, u"Davi Rocha|Desenho"_s};
}

void SessionCascadeTest::timetable()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, rows);
    for (const QString& e : script)
        run(e);
    // Has to hold before the statement is built, since each checked box contributes the key of its
    // list's current row.
    QCOMPARE(session_->filterWithoutValue(controls_), std::nullopt);
    const QStringList statement = session_->timetableStatement(controls_);
    // Cuts off the 26 fixed lines and the final order line. For the campus alone the statement has
    // 28 lines, so mid(26, 1) leaves the campus line; with all nine filter lines it has 36 and
    // mid(26, 9) is compared.
    QCOMPARE(statement.mid(26, statement.size() - 27), lines);
    QCOMPARE(statement.last(), u"ORDER BY PESSOAS.NOME_PESSOA"_s);
    session_->openTimetable(statement, controls_);
    Dataset& timetable = session_->timetable();
    QCOMPARE(timetable.sql(), statement);
    // Year and semester are bound as parameters, which is why no expected line mentions them.
    QCOMPARE(timetable.param(u"ANO"_s).value_or(0), SchoolFixture::year);
    QCOMPARE(timetable.param(u"SEMESTRE"_s).value_or(0), 1);
    QCOMPARE(list(u"ADOQryHorarios"_s, u"NOME_PESSOA"_s).size(), rows.size());
    QStringList got;
    for (int r = 0; r < timetable.rowCount(); ++r)
        got << timetable.text(r, 0) + u'|' + timetable.text(r, 4);
    QCOMPARE(got, rows);
}

void SessionCascadeTest::filterWithoutValue_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("missing");  // FilterList, -1 for none

    QTest::newRow("department, campus without departments")
        << QStringList{u"campus=3"_s, u"department+"_s} << int(FilterList::Department);
    // The campus choice closes the teacher list but keeps its box checked, which leaves a filter
    // with no row to take a key from.
    QTest::newRow("teacher list closed by a campus close-up")
        << QStringList{u"teacher+"_s, u"campus=2"_s} << int(FilterList::Teacher);
    QTest::newRow("course list closed by a campus close-up")
        << QStringList{u"campus=2"_s, u"course+"_s, u"course=100"_s, u"campus=2"_s} << int(FilterList::Course);
    QTest::newRow("discipline list empty") << QStringList{u"discipline+"_s} << int(FilterList::Discipline);
    QTest::newRow("class list empty") << QStringList{u"campus=3"_s, u"class+"_s} << int(FilterList::Class);
    QTest::newRow("room list empty") << QStringList{u"campus=3"_s, u"room+"_s} << int(FilterList::Room);
    // Two filters lack a value here, the closed teacher list and the empty room list. The teacher
    // is reported because its line precedes the room's in the statement, although the room box was
    // checked later.
    QTest::newRow("the first in the order of the lines")
        << QStringList{u"teacher+"_s, u"room+"_s, u"campus=3"_s} << int(FilterList::Teacher);
    QTest::newRow("every list with a value") << QStringList{u"campus=2"_s, u"room+"_s, u"teacher+"_s} << -1;
}

void SessionCascadeTest::filterWithoutValue()
{
    QFETCH(QStringList, script);
    QFETCH(int, missing);
    for (const QString& e : script)
        run(e);
    // The optional is turned into a number, with -1 for none, so that it fits the int column of
    // the data table.
    const std::optional<FilterList> found = session_->filterWithoutValue(controls_);
    QCOMPARE(found ? int(*found) : -1, missing);
}

void SessionCascadeTest::consultarHonoursFilters_data()
{
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("department 40 with 50")
        << "department+ department=40"
        << QStringList{u"Bruno Lima|Cálculo I|2|FIS-1M"_s, u"Bruno Lima|Cálculo I|4|FIS-1M"_s};
    QTest::newRow("teacher") << "teacher+ teacher=1000"
                             << QStringList{u"Ana Souza|Cálculo I|2|FIS-1M"_s, u"Ana Souza|Química Geral|7|QUI-1M"_s};
    QTest::newRow("course") << "course+ course=101" << QStringList{u"Ana Souza|Química Geral|7|QUI-1M"_s};
    QTest::newRow("discipline") << "discipline+ discipline=302" << QStringList{u"Davi Rocha|Desenho|1|ART-1N"_s};
    QTest::newRow("class") << "class+ class=500"
                           << QStringList{u"Ana Souza|Cálculo I|2|FIS-1M"_s, u"Bruno Lima|Cálculo I|2|FIS-1M"_s,
                                          u"Bruno Lima|Cálculo I|4|FIS-1M"_s};
    QTest::newRow("room") << "room+ room=601"
                          << QStringList{u"Ana Souza|Química Geral|7|QUI-1M"_s, u"Davi Rocha|Desenho|1|ART-1N"_s};
    QTest::newRow("Monday") << "weekday=2"
                            << QStringList{u"Ana Souza|Cálculo I|2|FIS-1M"_s, u"Bruno Lima|Cálculo I|2|FIS-1M"_s};
    // The blank at the end of the first literal separates two events. Without it "class+class=500"
    // would reach run() as one event, match the class prefix, not end in a plus sign, and quietly
    // uncheck the box.
    QTest::newRow("every filter at once")
        << "department+ department=12 teacher+ teacher=1001 course+ course=100 discipline+ discipline=300 class+ "
           "class=500 room+ room=600 weekday=2 shift=M"
        << QStringList{u"Bruno Lima|Cálculo I|2|FIS-1M"_s};
    // The conditions are joined by AND, so an impossible combination gives an open timetable with
    // no rows and no error. The checked lists still each have a current row, as the test requires
    // before it queries.
    QTest::newRow("every filter, one excludes all")
        << "department+ department=60 teacher+ teacher=1001 course+ course=100 discipline+ discipline=300 class+ "
           "class=500 room+ room=600 weekday=2 shift=M"
        << QStringList{};
}

// Campus 2, the filters in turn, "Consultar": the timetable's rows (teacher, discipline, weekday, class).
void SessionCascadeTest::consultarHonoursFilters()
{
    QFETCH(QString, filters);
    QFETCH(QStringList, rows);
    run(u"campus=2"_s);
    for (const QString& e : filters.split(u' '))
        run(e);
    QCOMPARE(session_->filterWithoutValue(controls_), std::nullopt);
    session_->openTimetable(session_->timetableStatement(controls_), controls_);
    Dataset& timetable = session_->timetable();
    QStringList got;
    for (int r = 0; r < timetable.rowCount(); ++r) {
        QStringList cells;
        // Columns are looked up by name here, so this test does not depend on their position as
        // timetable() does.
        for (const char* f : {"NOME_PESSOA", "DESC_DISCIPLINA", "DIA_SEM", "SIGLA_TURMA"})
            cells << timetable.text(r, timetable.fieldByName(QString::fromLatin1(f)).index());
        got << cells.join(u'|');
    }
    QCOMPARE(got, rows);
}

void SessionCascadeTest::failureEndsTheCascade()
{
    run(u"campus=1"_s);
    run(u"department+"_s);
    run(u"class+"_s);
    controls_.shift = QChar(u'M');
    // Opened so that there is a timetable for the failing campus choice to close.
    session_->openTimetable(session_->timetableStatement(controls_), controls_);
    QVERIFY(session_->timetable().isOpen());

    recorder_.events.clear();
    // The class list is restricted by semester, so a text that is no number makes its reopening
    // fail in the middle of the campus steps.
    controls_.semester = u"x"_s;
    QCOMPARE(errorOf([this] { run(u"campus=2"_s); }), u"'x' is not a valid integer value"_s);
    // Steps 1 to 4 done, 5 failed, the rest not run: no box unchecked, no combo enabled or disabled.
    QCOMPARE(recorder_.events, QStringList{});
    for (const char* closed : {"ADOQryHorarios", "ADOCursos", "ADOQryProfessor", "ADOTurmas"})
        QVERIFY2(!session_->findDataset(QString::fromLatin1(closed))->isOpen(), closed);
    // Nothing is rolled back: the class statement already names campus 2, while the rooms and
    // departments, which come after it in the cascade, still belong to campus 1.
    QCOMPARE(session_->findDataset(u"ADOTurmas"_s)->sql().at(3), u"AND COD_INSTITUICAO = 2"_s);
    QCOMPARE(list(u"ADOQrySalas"_s, u"SIGLA_SALA"_s), QStringList{u"S-A"_s});
    QCOMPARE(session_->findDataset(u"ADOQryDepartamentos"_s)->param(u"COD_INSTITUICAO"_s).value_or(0), 1);
    QVERIFY(controls_.department);
    QVERIFY(controls_.classes);
}

void SessionCascadeTest::nestedFailureEndsTheOuterHandler()
{
    const QString path = dir_.filePath(u"broken.sqlite"_s);
    // Replaces the session from init() with one on a separate file, because the table dropped
    // below would be missing for the other tests too.
    openSession(SchoolFixture::write(path));
    run(u"campus=2"_s);
    run(u"department+"_s);
    // The class box is checked because its unchecking follows the department's; that it stays
    // checked shows the outer handler stopped.
    run(u"class+"_s);

    // The teacher list can no longer be read: the department box's steps fail at AbreProfessor.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "DROP TABLE PESSOAS", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    recorder_.events.clear();
    const QString error = errorOf([this] { run(u"campus=2"_s); });
    QVERIFY2(error.contains(u"PESSOAS"_s, Qt::CaseInsensitive), qPrintable(error));
    // The full sequence would go on with "reopened Teacher". It ends just before, since a list is
    // reported only once it has been reopened.
    const QStringList told = campusCloseUp
                             + QStringList{u"unchecked Department"_s, u"enabled Department 0"_s, u"reopened Course"_s,
                                           u"enabled Course 0"_s};
    QCOMPARE(recorder_.events, told);
    // The notice had already cleared the box when the nested handler failed, and the error does
    // not check it again.
    QVERIFY(!controls_.department);
    QVERIFY(session_->findDataset(u"ADOCursos"_s)->isOpen());  // step 3 of the nested steps stays done
    QVERIFY(!session_->findDataset(u"ADOQryProfessor"_s)->isOpen());
    // The outer steps ended too: the class box was never unchecked.
    QVERIFY(controls_.classes);
}

void SessionCascadeTest::failureBeforeAnyConnection()
{
    // A local session without a listener, separate from the connected one that init() made.
    TimetableSession session;
    QCOMPARE(errorOf([&] {
                 session.connect([]() -> ProgramConnection { throw Error(u"velunda.ini: sem valor"_s); }, directLogin);
             }),
             u"velunda.ini: sem valor"_s);
    QVERIFY(!session.isConnected());
    FilterControls controls;
    controls.year = u"2025"_s;
    controls.semester = u"1"_s;
    // The session keeps the message of the failed connection and raises it again from calls that
    // need the database, so the user sees the cause and not a later symptom.
    QCOMPARE(errorOf([&] { session.timetableStatement(controls); }), u"velunda.ini: sem valor"_s);
    QCOMPARE(errorOf([&] { session.campusChosen(controls); }), u"velunda.ini: sem valor"_s);
    // The teacher box is unchecked in these controls, so the handler has no list to open and
    // finishes without touching the missing connection.
    QCOMPARE(errorOf([&] { session.teacherBoxToggled(controls); }), u"<no error>"_s);
}

// Creates a QCoreApplication only, so the test runs without a display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SessionCascadeTest)
#include "tst_cascade.moc"
