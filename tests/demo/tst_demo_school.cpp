/*
 * Checks the demo school database in two ways: as SQLite files on disk, and through the program's
 * own statements and Dataset. The test object opens one connection in initTestCase(), and the
 * later query tests share it, so that step has to succeed before them. The file tests write
 * further databases into the same temporary folder and compare them by digest or, where only the
 * content has to agree, by the listing that contents() makes. The remaining tests run the
 * timetable and lookup statements and look for rows, or count rows that would break a rule of the
 * data.
 */
#include "Connection.h"
#include "Dataset.h"
#include "DemoSchool.h"
#include "DemoSchoolTemplate.h"
#include "Error.h"
#include "LookupStatements.h"
#include "TimetableStatement.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// SHA-256 of the whole file. A file that cannot be opened gives an empty array, which differs from
// every real digest, since even an empty file hashes to 32 bytes.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every value of one column of a result, as text.
QStringList column(Dataset& ds, const QString& field)
{
    // The walk starts from first(), so an earlier position does not matter, and it leaves the
    // dataset at its end. A caller that reads fields afterwards has to move to a row again.
    QStringList values;
    for (ds.first(); !ds.eof(); ds.next())
        values << ds.fieldByName(field).asString();
    return values;
}

// Every schema entry and every row of every table (statistics included), each value
// with its storage class, rows in order of all their columns.
QStringList contents(const QString& path)
{
    sqlite3* db = nullptr;
    // Opened read-only, so that listing a file can neither create nor change it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed all
        // the same; closing a null handle does nothing.
        sqlite3_close(db);
        // A single line, far below the 5000 that installedSchoolIsTheWrittenOne() asks for, so two
        // files that both fail to open do not pass as equal there.
        return {QStringLiteral("cannot open")};
    }
    QStringList out;
    // Runs one statement and appends a line per row to out. It holds db and out by reference and
    // is used only before the handle is closed.
    auto rows = [&](const QString& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            // The error becomes a line of the listing and so takes part in the comparison. A
            // failed prepare leaves stmt null, so there is nothing to finalize.
            out << QString::fromUtf8(sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            // Each value is written as its storage class number, a colon and its text. Integer 1
            // gives "1:1" and text '1' gives "3:1"; NULL gives "5:" and empty text "3:", so they
            // stay apart.
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::number(sqlite3_column_type(stmt, c)) + QLatin1Char(':')
                           + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
            out << row.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
    };
    // Sorted by name, so the order in which tables and indexes were created does not count. The
    // root page is left out as well, because two files may lay out their pages differently and
    // still hold the same school.
    rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name"));
    QStringList tables;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const QString& table : tables) {
        // This statement is prepared but never stepped: it only tells how many columns the table
        // has. Three columns give the order "1,2,3", which sorts by every column in turn and makes
        // the listing independent of the order in which rows were stored.
        sqlite3_stmt* probe = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8().constData(), -1, &probe, nullptr);
        QStringList order;
        for (int c = 1; c <= sqlite3_column_count(probe); ++c)
            order << QString::number(c);
        sqlite3_finalize(probe);
        // The table's name precedes its rows, so equal rows in a different table still make a
        // different listing.
        out << table;
        rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(table, order.join(QLatin1Char(','))));
    }
    sqlite3_close(db);
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase() before the
// others, and calls a slot once for each row that its _data partner adds. All of them work on the
// members below, which live as long as the test object.
class DemoSchoolTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ensureKeepsTheExistingFile();
    void writingIsDeterministic();
    void installedSchoolIsTheWrittenOne_data();
    void installedSchoolIsTheWrittenOne();
    void generatorHitsTheRowCount();
    void newcomersFirstQueryShowsRows_data();
    void newcomersFirstQueryShowsRows();
    void timetableEdgeCases();
    void filtersFindRows();
    void lookupListsHoldTheSchool();
    void schoolHoldsWhatTheProgramShows();
    void textsFitTheirFields_data();
    void textsFitTheirFields();

private:
    int count(const QString& sql);
    void openTimetable(Dataset& ds, const TimetableFilters& filters, int year, int semester);

    // Declared before connection_ and therefore destroyed after it: the folder with the database
    // file outlives the connection to it.
    QTemporaryDir dir_;
    QString path_;
    Connection connection_;
    // Read once when the object is built, so that all tests ask for the same year, and for year_ -
    // 1 as the year before.
    int year_ = QDate::currentDate().year();
};

void DemoSchoolTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Has to be set before ensureDemoSchool(), whose path is expected below this folder. The test
    // thereby stays out of the data folder of whoever runs it.
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
    path_ = ensureDemoSchool();
    QCOMPARE(path_, dir_.filePath(QStringLiteral("data/velunda/demo.sqlite")));
    QVERIFY(QFileInfo(path_).size() > 0);
    // The database has to be the only file there; a journal or a working copy left beside it would
    // show up as a second entry.
    QCOMPARE(QDir(dir_.filePath(QStringLiteral("data/velunda"))).entryList(QDir::Files),
             QStringList{QStringLiteral("demo.sqlite")});
    connection_.open(QStringLiteral("Provider=SQLite;Data Source=") + path_);
}

// Returns the first field of the first row, so the statement has to yield a row, as "select
// count(*)" does even when nothing matches. Each call uses a dataset of its own on the shared
// connection.
int DemoSchoolTest::count(const QString& sql)
{
    Dataset ds(QStringLiteral("Q"), &connection_);
    ds.addSql(sql);
    ds.open();
    return int(ds.field(0).asInteger());
}

// Opens the timetable for one year and semester. The fields are declared and the statement set
// before its two parameters get their values, and open() comes last. The edge case and filter
// tests pass a dataset that is already open, so each call sets all of this anew.
void DemoSchoolTest::openTimetable(Dataset& ds, const TimetableFilters& filters, int year, int semester)
{
    ds.declareFields(timetableFields());
    ds.setSql(buildTimetableStatement(filters));
    ds.setParam(QStringLiteral("ANO"), year);
    ds.setParam(QStringLiteral("SEMESTRE"), semester);
    ds.open();
}

void DemoSchoolTest::ensureKeepsTheExistingFile()
{
    const QByteArray before = digest(path_);
    // The digest alone would not notice a file rewritten with the same bytes, so its modification
    // time is compared too.
    const QDateTime modified = QFileInfo(path_).lastModified();
    QCOMPARE(ensureDemoSchool(), path_);
    QCOMPARE(digest(path_), before);
    QCOMPARE(QFileInfo(path_).lastModified(), modified);

    // Whatever file is there is the user's: never rewritten.
    QTemporaryDir other;
    // From here on ensureDemoSchool() looks into a second, empty folder, while connection_ stays
    // on the first database.
    qputenv("XDG_DATA_HOME", other.path().toUtf8());
    // The folder has to exist already, because QFile creates a file but not the folders above it.
    QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("velunda"))));
    QFile mine(other.filePath(QStringLiteral("velunda/demo.sqlite")));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    // Text that SQLite cannot read as a database, so an attempt to repair or replace the file
    // would change these bytes.
    mine.write("not a database");
    mine.close();
    QCOMPARE(ensureDemoSchool(), mine.fileName());
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("not a database"));
    // The second folder is removed when this function ends, so the variable goes back to the
    // folder of initTestCase().
    qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
}

void DemoSchoolTest::writingIsDeterministic()
{
    DemoSchoolOptions options;
    // A fixed year takes the clock out of the comparison; until the seed changes, both files are
    // written from exactly the same options.
    options.currentYear = 2031;
    const QString a = dir_.filePath(QStringLiteral("a.sqlite"));
    const QString b = dir_.filePath(QStringLiteral("b.sqlite"));
    writeDemoSchool(a, options);
    writeDemoSchool(b, options);
    QCOMPARE(digest(a), digest(b));
    // With the same year and a seed one higher the bytes have to differ, which shows that the seed
    // has an effect on what is written.
    options.seed += 1;
    writeDemoSchool(b, options);  // replaces the file
    QVERIFY(digest(a) != digest(b));

    // A folder that cannot be made is an error, and nothing is left behind.
    QFile blocker(dir_.filePath(QStringLiteral("blocker")));
    // An ordinary file stands where a folder would be needed, so "blocker/x" cannot be made.
    // Unlike missing permissions, this also stops a test run as root.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(Error, writeDemoSchool(blocker.fileName() + QStringLiteral("/x/demo.sqlite"), options));
}

void DemoSchoolTest::installedSchoolIsTheWrittenOne_data()
{
    QTest::addColumn<int>("year");
    QTest::newRow("the template's own year") << demoTemplateYear;
    QTest::newRow("this year") << year_;
    // 2028 has a 29 February, so dates from March on lie one day further from 1 January than in a
    // common year.
    QTest::newRow("a leap year") << 2028;
    QTest::newRow("before the template's") << 1995;
}

void DemoSchoolTest::installedSchoolIsTheWrittenOne()
{
    QFETCH(int, year);
    DemoSchoolOptions options;
    options.currentYear = year;
    const QString written = dir_.filePath(QStringLiteral("written.sqlite"));
    // The test does not make the folder "installed": the first row relies on installDemoSchool()
    // to do so. Later rows find the file of the row before and need it replaced, because dir_ is
    // shared by all rows.
    const QString installed = dir_.filePath(QStringLiteral("installed/demo.sqlite"));
    writeDemoSchool(written, options);
    installDemoSchool(installed, year);
    // Contents are compared and not digests: the two functions may arrange the file differently as
    // long as schema and rows agree.
    const QStringList expected = contents(written);
    // Guards against an equality that means nothing, such as two nearly empty databases.
    QVERIFY(expected.size() > 5000);
    // In the notation of contents(), the calendar for 2028 reads "1:3|1:2028|1:1|1:1": four
    // integers, the year in second place.
    QVERIFY(expected.contains(QStringLiteral("1:3|1:%1|1:1|1:1").arg(year)));  // a calendar of campus 1
    QCOMPARE(contents(installed), expected);
    QCOMPARE(QDir(dir_.filePath(QStringLiteral("installed"))).entryList(QDir::Files),
             QStringList{QStringLiteral("demo.sqlite")});
}

void DemoSchoolTest::generatorHitsTheRowCount()
{
    DemoSchoolOptions options;
    options.currentYear = 2030;
    // The count has to be met exactly by the timetable of campus 1 in semester 1 of that year. As
    // 5001 is odd, lessons made in pairs or tens could not reach it.
    options.timetableRows = 5001;
    const QString path = dir_.filePath(QStringLiteral("bench.sqlite"));
    writeDemoSchool(path, options);
    // The shared connection is on another file, so this database gets its own.
    Connection connection;
    connection.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    Dataset ds(QStringLiteral("ADOQryHorarios"), &connection);
    ds.declareFields(timetableFields());
    TimetableFilters filters;
    filters.campus = QStringLiteral("1");
    ds.setSql(buildTimetableStatement(filters));
    ds.setParam(QStringLiteral("ANO"), 2030);
    ds.setParam(QStringLiteral("SEMESTRE"), 1);
    ds.open();
    QCOMPARE(ds.recordCount(), 5001);
}

void DemoSchoolTest::newcomersFirstQueryShowsRows_data()
{
    QTest::addColumn<int>("campus");
    QTest::addColumn<int>("yearsBack");
    QTest::addColumn<int>("semester");
    // Three campuses, two years and two semesters make twelve rows, named like "campus 2, year -1,
    // semester 1".
    for (int campus : {1, 2, 3})
        for (int back : {0, 1})
            for (int semester : {1, 2})
                QTest::addRow("campus %d, year -%d, semester %d", campus, back, semester) << campus << back << semester;
}

// Campus chosen, a weekday of the year and semester: every weekday and shift has lessons.
void DemoSchoolTest::newcomersFirstQueryShowsRows()
{
    QFETCH(int, campus);
    QFETCH(int, yearsBack);
    QFETCH(int, semester);
    // Days run from 2, Monday, to 7, Saturday. With three shifts that is 18 queries for each data
    // row, and each of them has to find lessons.
    for (int day = 2; day <= 7; ++day) {
        for (QChar shift : {u'M', u'V', u'N'}) {
            Dataset ds(QStringLiteral("ADOQryHorarios"), &connection_);
            TimetableFilters filters;
            filters.campus = QString::number(campus);
            filters.weekday = day;
            filters.shift = shift;
            openTimetable(ds, filters, year_ - yearsBack, semester);
            // Checked before any field is read, since the two comparisons below need a current
            // row. They look at the first row only.
            QVERIFY2(ds.recordCount() > 0, qPrintable(QStringLiteral("day %1 shift %2").arg(day).arg(shift)));
            QCOMPARE(ds.fieldByName(QStringLiteral("COD_TURNO")).asString(), QString(shift));
            QCOMPARE(ds.fieldByName(QStringLiteral("DIA_SEM")).asInteger(), day);
        }
    }
}

void DemoSchoolTest::timetableEdgeCases()
{
    Dataset ds(QStringLiteral("ADOQryHorarios"), &connection_);
    TimetableFilters filters;
    filters.campus = QStringLiteral("1");
    openTimetable(ds, filters, year_, 1);
    const int rows = ds.recordCount();
    QVERIFY(rows > 200);

    // Ordered by name; the teacher without a name comes first and reads as empty text.
    const QStringList names = column(ds, QStringLiteral("NOME_PESSOA"));
    // SQLite sorts NULL before any text in ascending order. The check on the last name shows that
    // the column is not empty throughout.
    QVERIFY(names.first().isEmpty());
    QVERIFY(!names.last().isEmpty());

    // Rooms by their short codes, laboratories and classrooms.
    const QStringList rooms = column(ds, QStringLiteral("SIGLA_SALA"));
    QVERIFY(rooms.contains(QStringLiteral("LAB-QUI1")));
    QVERIFY(rooms.contains(QStringLiteral("A-101")));

    // Times in hh:mm:ss, and lessons Monday to Saturday.
    QSet<qint64> days;
    // column() has left the dataset at its end, so the walk has to begin with first() again.
    for (ds.first(); !ds.eof(); ds.next()) {
        QVERIFY(QTime::fromString(ds.fieldByName(QStringLiteral("HORA_INICIO")).asString(), QStringLiteral("HH:mm:ss"))
                    .isValid());
        // Comparing as text works because the hours have two digits: "07:50:00" comes before
        // "19:00:00", while "7:50:00" would come after it.
        QVERIFY(ds.fieldByName(QStringLiteral("HORA_INICIO")).asString()
                < ds.fieldByName(QStringLiteral("HORA_FINAL")).asString());
        days << ds.fieldByName(QStringLiteral("DIA_SEM")).asInteger();
    }
    // Equality of the sets demands both that each of the six days occurs and that no other number
    // does.
    QCOMPARE(days, (QSet<qint64>{2, 3, 4, 5, 6, 7}));

    // Semester 2 also lists the period-1 lessons of the annual courses.
    openTimetable(ds, filters, year_, 2);
    const QStringList periods = column(ds, QStringLiteral("PERIODO_LET"));
    QVERIFY(periods.contains(QStringLiteral("1")));
    QVERIFY(periods.contains(QStringLiteral("2")));
    // Classes of course type 1 carry period 1 and no other, so their lessons can appear in
    // semester 2 only if the statement lets period 1 through for them.
    QCOMPARE(count(QStringLiteral("select count(*) from TURMAS T, CURSOS C where T.COD_CURSO = C.COD_CURSO"
                                  " and C.COD_TIPO_CURSO = 1 and T.PERIODO_LET <> 1")),
             0);
}

void DemoSchoolTest::filtersFindRows()
{
    // Department 459 with its direct sub-departments, as ListaDepartamentos holds it.
    Dataset children(QStringLiteral("QryFilhosDepartamentos"), &connection_);
    children.setSql(LookupStatements::subDepartments());
    // Both parameters take the same code; the result then holds department 459 itself along with
    // its children.
    children.setParam(QStringLiteral("COD_DEPARTAMENTO1"), 459);
    children.setParam(QStringLiteral("COD_DEPARTAMENTO2"), 459);
    children.open();
    QStringList codes = column(children, QStringLiteral("COD_DEPARTAMENTO"));
    // Sorted here so that the order of the statement does not matter. All codes have three digits,
    // so sorting them as text gives their numeric order.
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes,
             (QStringList{QStringLiteral("459"), QStringLiteral("463"), QStringLiteral("464"), QStringLiteral("465")}));

    Dataset ds(QStringLiteral("ADOQryHorarios"), &connection_);
    TimetableFilters filters;
    filters.campus = QStringLiteral("1");
    filters.departments = codes.join(u',');
    openTimetable(ds, filters, year_, 1);
    QVERIFY(ds.recordCount() > 0);

    // One teacher, one class, one room: each filter narrows to rows.
    const QStringList keys = {QStringLiteral("COD_PROFESSOR"), QStringLiteral("COD_TURMA"), QStringLiteral("COD_SALA"),
                              QStringLiteral("COD_DISCIPLINA"), QStringLiteral("COD_CURSO")};
    Dataset any(QStringLiteral("Q"), &connection_);
    // Takes the codes from some lesson that exists instead of fixing them here. All five come from
    // the same row, so that lesson satisfies the filters together. Campus 1, period 1 and year_
    // are the values the timetable is opened with below.
    any.setSql({QStringLiteral("select HP.COD_PROFESSOR, PA.COD_TURMA, H.COD_SALA, PA.COD_DISCIPLINA, T.COD_CURSO"),
                QStringLiteral("from HORARIOS_PROFESSORES HP, HORARIOS_PAUTAS H, PAUTAS PA, TURMAS T, CALENDARIOS C"),
                QStringLiteral("where HP.COD_PAUTA = H.COD_PAUTA and HP.DIA_SEM = H.DIA_SEM"
                               " and HP.COD_HORARIO = H.COD_HORARIO and PA.COD_PAUTA = HP.COD_PAUTA"),
                QStringLiteral("and T.COD_TURMA = PA.COD_TURMA and C.COD_CALENDARIO = PA.COD_CALENDARIO"),
                QStringLiteral("and C.ANO_LET = :ANO and C.PERIODO_LET = 1 and PA.COD_INSTITUICAO = 1 limit 1")});
    any.setParam(QStringLiteral("ANO"), year_);
    any.open();
    TimetableFilters one;
    one.campus = QStringLiteral("1");
    // The indexes into keys follow the list above, so its order must not change without these
    // lines.
    one.teacher = any.fieldByName(keys[0]).asString();
    one.classCode = any.fieldByName(keys[1]).asString();
    one.room = any.fieldByName(keys[2]).asString();
    one.discipline = any.fieldByName(keys[3]).asString();
    one.course = any.fieldByName(keys[4]).asString();
    openTimetable(ds, one, year_, 1);
    QVERIFY(ds.recordCount() > 0);
}

void DemoSchoolTest::lookupListsHoldTheSchool()
{
    Dataset campuses(QStringLiteral("ADOUnidades"), &connection_);
    campuses.setSql(LookupStatements::campusList());
    campuses.open();
    QVERIFY(campuses.recordCount() >= 4);  // with "SELECIONE O CAMPUS"
    QStringList names = column(campuses, QStringLiteral("DESC_INSTITUICAO"));
    QVERIFY(names.contains(QStringLiteral("Campus Avançado Conselheiro Lafaiete")));

    Dataset departments(QStringLiteral("ADOQryDepartamentos"), &connection_);
    departments.setSql(LookupStatements::departmentList(QStringLiteral("1")));
    departments.setParam(QStringLiteral("COD_INSTITUICAO"), 1);
    departments.open();
    QStringList codes = column(departments, QStringLiteral("COD_DEPARTAMENTO"));
    names = column(departments, QStringLiteral("DESC_DEPARTAMENTO"));
    std::sort(codes.begin(), codes.end());
    // Only four departments are listed, although the table holds more for campus 1, as the count
    // below shows: the statement leaves some out.
    QCOMPARE(codes,
             (QStringList{QStringLiteral("459"), QStringLiteral("460"), QStringLiteral("461"), QStringLiteral("462")}));
    QStringList sorted = names;
    // Sorts a copy without regard to case and expects the list to have been in that order from the
    // start.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(names, sorted);
    QVERIFY(count(QStringLiteral("select count(*) from uo_departamentos where COD_INSTITUICAO = 1")) > 4);

    // The campus goes in twice, once into the making of the statement and once as a parameter, and
    // both have to change together. For campus 2 the list holds every department of the table.
    departments.setSql(LookupStatements::departmentList(QStringLiteral("2")));
    departments.setParam(QStringLiteral("COD_INSTITUICAO"), 2);
    departments.open();
    QCOMPARE(departments.recordCount(),
             count(QStringLiteral("select count(*) from uo_departamentos where COD_INSTITUICAO = 2")));

    Dataset courses(QStringLiteral("ADOCursos"), &connection_);
    courses.setSql(LookupStatements::courseList(QStringLiteral("461,469")));
    courses.setParam(QStringLiteral("COD_INSTITUICAO"), 1);
    courses.open();
    QVERIFY(courses.recordCount() >= 2);

    Dataset teachers(QStringLiteral("ADOQryProfessor"), &connection_);
    teachers.setSql(LookupStatements::teacherList(std::nullopt));
    teachers.open();
    QVERIFY(teachers.recordCount() >= 60);
    // filter() keeps the numbers of exactly seven digits; if as many remain as there are records,
    // no teacher has a missing or malformed one.
    QVERIFY(column(teachers, QStringLiteral("MATR_SIAPE")).filter(QRegularExpression(QStringLiteral("^\\d{7}$"))).size()
            == teachers.recordCount());

    Dataset disciplines(QStringLiteral("ADODisciplinas"), &connection_);
    disciplines.setSql(LookupStatements::disciplineList());
    disciplines.setParam(QStringLiteral("COD_INSTITUICAO"), 1);
    disciplines.setParam(QStringLiteral("ANO_LET"), year_);
    disciplines.open();
    QVERIFY(disciplines.recordCount() > 20);

    Dataset classes(QStringLiteral("ADOTurmas"), &connection_);
    for (int semester : {1, 2}) {
        classes.setSql(LookupStatements::classList(QStringLiteral("1"), std::nullopt));
        classes.setParam(QStringLiteral("ANO"), year_ - 1);
        classes.setParam(QStringLiteral("SEMESTRE"), semester);
        classes.open();
        QVERIFY(classes.recordCount() > 0);
    }

    Dataset rooms(QStringLiteral("ADOQrySalas"), &connection_);
    rooms.setSql(LookupStatements::roomList());
    rooms.setParam(QStringLiteral("COD_INSTITUICAO"), 1);
    rooms.open();
    QVERIFY(rooms.recordCount() > 5);
}

// Counts over the raw tables, mostly of the form "nothing breaks this rule" or "such a case
// exists". The two twelves are products: 3 campuses by 2 years by 2 semesters for the calendars,
// and 2 years by 2 semesters by 3 shifts for the classes of campus 1.
void DemoSchoolTest::schoolHoldsWhatTheProgramShows()
{
    QCOMPARE(count(QStringLiteral("select count(*) from instituicoes where COD_INSTITUICAO in (1, 2, 3)")), 3);
    QVERIFY(count(QStringLiteral("select count(*) from PROFESSORES")) >= 60);
    // Exactly one person has no name; timetableEdgeCases() expects that teacher at the top of the
    // list.
    QCOMPARE(count(QStringLiteral("select count(*) from PESSOAS where NOME_PESSOA is null")), 1);
    QVERIFY(count(QStringLiteral("select count(*) from CURSOS where COD_TIPO_CURSO = 1")) >= 2);
    // A department tree three levels deep.
    QVERIFY(count(QStringLiteral("select count(*) from uo_departamentos D, uo_departamentos P"
                                 " where D.cod_pai = P.COD_DEPARTAMENTO and P.cod_pai is not null"))
            > 0);
    // Calendars of every campus for both years and semesters.
    QCOMPARE(count(QStringLiteral("select count(*) from (select distinct COD_INSTITUICAO, ANO_LET, PERIODO_LET"
                                  " from CALENDARIOS where ANO_LET >= %1 and COD_INSTITUICAO <= 3)")
                       .arg(year_ - 1)),
             12);
    // Classes of every shift in every term.
    QCOMPARE(count(QStringLiteral("select count(*) from (select distinct ANO_LET, PERIODO_LET, COD_TURNO"
                                  " from TURMAS where COD_INSTITUICAO = 1)")),
             12);
    // Lessons with two teachers, at campus 1 this semester.
    QVERIFY(count(QStringLiteral("select count(*) from (select 1 from HORARIOS_PROFESSORES HP, CALENDARIOS C"
                                 " where HP.COD_CALENDARIO = C.COD_CALENDARIO and C.COD_INSTITUICAO = 1"
                                 " and C.ANO_LET = %1 and C.PERIODO_LET = 1"
                                 " group by HP.COD_PAUTA, HP.DIA_SEM, HP.COD_HORARIO having count(*) = 2)")
                      .arg(year_))
            > 0);
    // Names compare without regard to case, as on the school's server.
    QVERIFY(count(QStringLiteral("select count(*) from SALAS where SIGLA_SALA = 'lab-elt1'")) == 1);
    // Every lesson has a teacher, and every assignment a lesson.
    QCOMPARE(count(QStringLiteral("select count(*) from HORARIOS_PAUTAS H where not exists (select 1 from"
                                  " HORARIOS_PROFESSORES P where P.COD_PAUTA = H.COD_PAUTA and P.DIA_SEM = H.DIA_SEM"
                                  " and P.COD_HORARIO = H.COD_HORARIO)")),
             0);
    // The reverse of the check above. Together they say that both tables hold the same lessons,
    // though not the same number of rows, since a lesson with two teachers has two assignments.
    QCOMPARE(count(QStringLiteral("select count(*) from HORARIOS_PROFESSORES P where not exists (select 1 from"
                                  " HORARIOS_PAUTAS H where P.COD_PAUTA = H.COD_PAUTA and P.DIA_SEM = H.DIA_SEM"
                                  " and P.COD_HORARIO = H.COD_HORARIO)")),
             0);
    // No teacher and no room is in two places at once.
    QCOMPARE(count(QStringLiteral("select count(*) from (select 1 from HORARIOS_PROFESSORES P, CALENDARIOS C"
                                  " where P.COD_CALENDARIO = C.COD_CALENDARIO"
                                  " group by P.COD_PROFESSOR, C.ANO_LET, C.PERIODO_LET, P.DIA_SEM, P.COD_HORARIO"
                                  " having count(*) > 1)")),
             0);
    // HORARIOS_PAUTAS is used here and not the assignments, where a lesson with two teachers would
    // count its room twice. GROUP BY puts nulls into one group, so two lessons without a room in
    // the same slot would be counted as well.
    QCOMPARE(count(QStringLiteral("select count(*) from (select 1 from HORARIOS_PAUTAS H, PAUTAS PA, CALENDARIOS C"
                                  " where H.COD_PAUTA = PA.COD_PAUTA and PA.COD_CALENDARIO = C.COD_CALENDARIO"
                                  " group by H.COD_SALA, C.ANO_LET, C.PERIODO_LET, H.DIA_SEM, H.COD_HORARIO"
                                  " having count(*) > 1)")),
             0);
}

void DemoSchoolTest::textsFitTheirFields_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("width");  // of the field that shows it
    // Turns one line of the table below into a data row named like "SALAS.SIGLA_SALA".
    const auto row = [](const char* table, const char* column, int width) {
        QTest::addRow("%s.%s", table, column) << QString::fromLatin1(table) << QString::fromLatin1(column) << width;
    };
    row("instituicoes", "DESC_INSTITUICAO", 50);
    row("uo_departamentos", "DESC_DEPARTAMENTO", 100);
    row("CURSOS", "DESC_CURSO", 120);
    row("CURSOS", "DESC_HISTORICO", 120);
    row("PESSOAS", "NOME_PESSOA", 70);
    row("PROFESSORES", "ID_FUNCIONARIO", 20);
    row("DISCIPLINAS", "DESC_DISCIPLINA", 120);  // the timetable's width, below the list's 255
    row("TURMAS", "SIGLA_TURMA", 20);
    row("TURMAS", "COD_TURNO", 5);
    row("SALAS", "SIGLA_SALA", 10);
}

// The demo school shows every text whole: none is longer than the field it is read into.
void DemoSchoolTest::textsFitTheirFields()
{
    QFETCH(QString, table);
    // This variable hides the helper column() for the rest of the function.
    QFETCH(QString, column);
    QFETCH(int, width);
    // Without a single text in the column the length check below would pass without having looked
    // at anything.
    QVERIFY(count(QStringLiteral("select count(*) from %1 where %2 is not null").arg(table, column)) > 0);
    Dataset ds(QStringLiteral("Q"), &connection_);
    // The first arg() fills %1 and %2 together, the second fills %3: "select SIGLA_SALA from SALAS
    // where length(SIGLA_SALA) > 10". SQLite's length() counts characters of a text and not bytes,
    // so an accented letter counts as one.
    ds.addSql(QStringLiteral("select %2 from %1 where length(%2) > %3").arg(table, column).arg(width));
    ds.open();
    QVERIFY2(ds.eof(), qPrintable(ds.field(0).asString()));
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(DemoSchoolTest)
#include "tst_demo_school.moc"
