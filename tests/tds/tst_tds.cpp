/*
 * Drives the program's window and bare Dataset objects against a TDS test server, then checks what
 * the user sees and what the server logged. initTestCase builds one database file and one server
 * for the whole run; init opens a new window and message recorder for each test and data row, and
 * cleanup drops them. A test works the controls by object name or opens its own Connection. Tests
 * that need other data, a named instance or a server that stalls make their own beside the shared
 * one. init clears the shared log, so counts cover one test.
 */
#include "Dataset.h"
#include "LocalSocket.h"
#include "LookupStatements.h"
#include "MessageBoxRecorder.h"
#include "ParamScanner.h"
#include "RadioGroup.h"
#include "SchoolFixture.h"
#include "TdsServer.h"
#include "TestSupport.h"
#include "TimetableStatement.h"
#include "WindowProbe.h"

#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace Qt::StringLiterals;

// The window and the dataset layer through FreeTDS against the TDS test server: what reaches
// the server, exact numbers, typed parameters, a link that comes back, a bounded login.

namespace {

// Sets the order of the cells in the row texts compared below, so an expected text such as "Ana
// Souza|Cálculo I|2|FIS-1M|S-101" must follow it.
const QStringList rowFields{u"NOME_PESSOA"_s, u"DESC_DISCIPLINA"_s, u"DIA_SEM"_s, u"SIGLA_TURMA"_s, u"SIGLA_SALA"_s};

// Room and class keys as numeric columns of the given types: rooms from 100000 (room 600, S-101,
// becomes %2), classes from 100000 (class 500, FIS-1M, becomes %4).
const char* const numericKeys = R"sql(
CREATE TABLE SALAS_N (COD_SALA %1 PRIMARY KEY, SIGLA_SALA VARCHAR(30), COD_INSTITUICAO INTEGER NOT NULL);
INSERT INTO SALAS_N SELECT CASE COD_SALA WHEN 600 THEN %2 ELSE COD_SALA + 99400 END, SIGLA_SALA, COD_INSTITUICAO
  FROM SALAS;
DROP TABLE SALAS;
ALTER TABLE SALAS_N RENAME TO SALAS;
CREATE TABLE HP_N (COD_HORARIO INTEGER NOT NULL, COD_PAUTA INTEGER NOT NULL, DIA_SEM TINYINT NOT NULL, COD_SALA %1);
INSERT INTO HP_N SELECT COD_HORARIO, COD_PAUTA, DIA_SEM, CASE COD_SALA WHEN 600 THEN %2 ELSE COD_SALA + 99400 END
  FROM HORARIOS_PAUTAS;
DROP TABLE HORARIOS_PAUTAS;
ALTER TABLE HP_N RENAME TO HORARIOS_PAUTAS;
CREATE TABLE TURMAS_N (COD_TURMA %3 PRIMARY KEY, SIGLA_TURMA VARCHAR(20), ANO_LET SMALLINT NOT NULL,
  PERIODO_LET TINYINT NOT NULL, COD_TURNO VARCHAR(5), COD_CURSO INTEGER NOT NULL, COD_INSTITUICAO INTEGER NOT NULL);
INSERT INTO TURMAS_N SELECT CASE COD_TURMA WHEN 500 THEN %4 ELSE COD_TURMA + 99500 END, SIGLA_TURMA, ANO_LET,
  PERIODO_LET, COD_TURNO, COD_CURSO, COD_INSTITUICAO FROM TURMAS;
DROP TABLE TURMAS;
ALTER TABLE TURMAS_N RENAME TO TURMAS;
CREATE TABLE PAUTAS_N (COD_PAUTA INTEGER PRIMARY KEY, COD_DISCIPLINA INTEGER NOT NULL, COD_CALENDARIO INTEGER NOT NULL,
  COD_TURMA %3 NOT NULL, COD_INSTITUICAO INTEGER NOT NULL, ANO_LET SMALLINT NOT NULL);
INSERT INTO PAUTAS_N SELECT COD_PAUTA, COD_DISCIPLINA, COD_CALENDARIO,
  CASE COD_TURMA WHEN 500 THEN %4 ELSE COD_TURMA + 99500 END, COD_INSTITUICAO, ANO_LET FROM PAUTAS;
DROP TABLE PAUTAS;
ALTER TABLE PAUTAS_N RENAME TO PAUTAS;
)sql";

// Column types as a SQL Server schema has them, one row each, then a row of NULLs. SQLite keeps
// a number past 64 bits exactly only as a blob of its digits.
const char* const typedColumns = R"sql(
CREATE TABLE tipos (ordem INTEGER, N10 numeric(10,0), N18 numeric(18,0), N38 numeric(38,0), D2 decimal(9,2),
  NEG numeric(5,0), V varchar(20), NV nvarchar(20), C char(5), T tinyint, S smallint, DT datetime);
INSERT INTO tipos VALUES (1, 100000, 12345678901234567, CAST('123456789012345678901234567890' AS BLOB), 12.5, -42,
  'Conceição', 'Ünïcödé 😀', 'ab', 255, -32768, '2025-06-02 07:30:00');
INSERT INTO tipos VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)sql";

// numeric(18,0) values with more digits than the precision allows, which the test server sends
// as they are (SQL Server does not), each in a group after a row holding 42.
struct WideNumeric {
    const char* digits;
    const char* read;  // the field's text, or null when the value is refused
};
// The limits tried are those of a signed 64-bit integer, not the 18 digits of the type:
// 9223372036854775807 has 19 digits and is read, one more is refused. 18446744073709551615 is 2^64
// - 1, which would turn into -1 if its bits were taken as signed.
const WideNumeric wideNumerics[] = {
    {"12345678901234567890", nullptr},
    {"9223372036854775807", "9223372036854775807"},
    {"9223372036854775808", nullptr},
    {"-9223372036854775808", "-9223372036854775808"},
    {"-9223372036854775809", nullptr},
    {"18446744073709551615", nullptr},
    {"999999999999999999", "999999999999999999"},
};

QString wideNumericTable()
{
    // The group is the index in wideNumerics, which numericPastItsPrecision_data uses again to
    // pick the rows. For index 1 the inserts are (1, 1, 42) and (1, 2, CAST('9223372036854775807'
    // AS BLOB)); ordem puts the 42 first.
    QString sql = u"CREATE TABLE grandes (grupo INTEGER, ordem INTEGER, K numeric(18,0));"_s;
    for (int g = 0; g < int(std::size(wideNumerics)); ++g)
        sql += u"INSERT INTO grandes VALUES (%1, 1, 42), (%1, 2, CAST('%2' AS BLOB));"_s.arg(g).arg(
            QLatin1String(wideNumerics[g].digits));
    return sql;
}

// Adds to the database file at path, creating it if there is none. A failed QCOMPARE in here marks
// the test as failed but returns only from this function, so the caller goes on.
void writeDatabase(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    execSql(db, sql);
    sqlite3_close(db);
}

// The statement text as FreeTDS sends it: lines joined with CR LF, each :NAME as @P1, @P2...
QString onTheWire(const QStringList& lines)
{
    const QString sql = lines.join(u"\r\n"_s);
    QString text;
    int done = 0, n = 0;
    // Each occurrence gets a number of its own, even when a name comes back: "A = :X OR B = :X"
    // becomes "A = @P1 OR B = @P2". done marks the end of the last parameter replaced, so the text
    // in between passes unchanged.
    for (const ParamOccurrence& p : scanParams(sql)) {
        text += sql.mid(done, p.offset - done) + u"@P%1"_s.arg(++n);
        done = p.offset + p.length;
    }
    return text + sql.mid(done);
}

// The parameters of a logged RPC as "type value" texts.
QStringList paramsOf(const QJsonObject& rpc)
{
    QStringList out;
    for (const QJsonValue& p : rpc.value(QLatin1String("params")).toArray()) {
        const QJsonValue v = p.toObject().value(QLatin1String("value"));
        // A smallint parameter of 12 gives "smallint 12". A JSON null is written out as NULL,
        // since toInteger alone would make it look like 0.
        out << p.toObject().value(QLatin1String("type")).toString() + u' '
                   + (v.isNull() ? u"NULL"_s : QString::number(v.toInteger()));
    }
    return out;
}

// A listener on 127.0.0.1 that answers the pre-login one byte a second.
class TricklingServer {
public:
    TricklingServer()
    {
        // listen comes before the thread, so a client can connect as soon as the constructor
        // returns, even if accept has not been reached yet.
        listen(socket_.fd(), 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~TricklingServer()
    {
        // Wakes accept when no client ever came, which would otherwise keep join waiting. With a
        // client connected, join waits until serve has left its sending loop.
        shutdown(socket_.fd(), SHUT_RDWR);
        thread_.join();
    }
    int port() const { return socket_.port(); }

private:
    void serve()
    {
        const int client = accept(socket_.fd(), nullptr, nullptr);
        if (client < 0)
            return;
        char request[512];
        // Neither the content nor the result is looked at; the reply is the same whatever the
        // client sent.
        recv(client, request, sizeof request, 0);
        // The loop ends after 20 of these 26 bytes, so the client never has a whole reply.
        // MSG_NOSIGNAL turns a connection closed by the client into a failed send, which ends the
        // loop, instead of a SIGPIPE that would end the test program.
        const unsigned char reply[] = {0x04, 0x01, 0x00, 26,   0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 11,   0x00, 6,
                                       0x01, 0x00, 17,   0x00, 1,    0xFF, 0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x02};
        // Twenty seconds of answer at most; the client gives up long before.
        for (int i = 0; i < 20 && send(client, reply + i % sizeof reply, 1, MSG_NOSIGNAL) == 1; ++i)
            sleep(1);
        close(client);
    }

    // Declared before thread_, so it exists before the thread uses it and is destroyed after it.
    LocalSocket socket_;
    std::thread thread_;
};

// A UDP port on 127.0.0.1 where nothing ever answers: a SQL Server Browser that is not there.
class SilentBrowser {
public:
    SilentBrowser() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        // Port 0 lets the system pick a free port, and getsockname tells which one. The socket is
        // bound but never read, so a query simply goes unanswered; at an unbound port the sender
        // could get a "port unreachable" error at once, and the wait would not be tested. port_
        // stays 0 if either call fails.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0
            && getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentBrowser() { close(fd_); }
    SilentBrowser(const SilentBrowser&) = delete;
    SilentBrowser& operator=(const SilentBrowser&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. The tests share server_, so one that stops it
// has to start it again before it ends.
class TdsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void login();
    void statements_data();
    void statements();
    void nullParameters();
    void columnTypes_data();
    void columnTypes();
    void exactKeys_data();
    void exactKeys();
    void numericPastItsPrecision_data();
    void numericPastItsPrecision();
    void outOfRangeParameters_data();
    void outOfRangeParameters();
    void unreadResultIsCancelled();
    void lostConnectionComesBack();
    void lostConnectionMessage();
    void tricklingLoginIsBounded();
    void instanceFromBrowser();
    void instanceNotFound_data();
    void instanceNotFound();

private:
    // Campus 2, year 2025, semester 1, all days, shift TODOS.
    void chooseTerm();
    void consultar();

    // Members are destroyed in reverse order: the window, the recorder, the server, and last the
    // folder that holds the server's database file.
    QTemporaryDir dir_;
    std::unique_ptr<TdsServer> server_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
    std::unique_ptr<WindowProbe> p_;
};

void TdsTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The file is complete before the server gets its path: first the school fixture, then the
    // tables tipos and grandes beside the fixture's own.
    const QString path = dir_.filePath(u"school.sqlite"_s);
    SchoolFixture::write(path);
    writeDatabase(path, QString::fromUtf8(typedColumns));
    writeDatabase(path, wideNumericTable());
    server_ = std::make_unique<TdsServer>(path);
}

void TdsTest::init()
{
    // The recorder and the empty log come before the window, because opening the window already
    // connects and can show a message box. login() counts on finding that connection in the log.
    boxes_ = std::make_unique<MessageBoxRecorder>();
    server_->clearLog();
    p_ = std::make_unique<WindowProbe>(server_->connectionString());
}

void TdsTest::cleanup()
{
    // The window goes before the recorder, so a box shown while it closes would still be recorded.
    p_.reset();
    boxes_.reset();
}

void TdsTest::chooseTerm()
{
    p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
    p_->control<QLineEdit>(u"EditAno"_s)->setText(QString::number(SchoolFixture::year));
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(u"1"_s);
    // A click turns the box over rather than setting it, so chooseTerm is meant to be called once
    // for each window.
    p_->box(u"CheckBoxTodososdias"_s)->click();
    p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(0);
}

void TdsTest::consultar()
{
    // click() runs the connected slots before it returns, so callers check rows, boxes and the log
    // straight after this.
    p_->control<QToolButton>(u"SpeedButton4"_s)->click();
}

void TdsTest::login()
{
    // Nothing is done to the window here: init has already opened it, and the test reads what that
    // left in the log. One pre-login and one login mean that a single connection served everything
    // the window loaded.
    const QList<QJsonObject> prelogin = server_->log(u"prelogin"_s);
    QCOMPARE(prelogin.size(), 1);
    QCOMPARE(prelogin[0].value(QLatin1String("encryption")).toInt(), 0);  // offered; the server cannot
    const QList<QJsonObject> login = server_->log(u"login"_s);
    QCOMPARE(login.size(), 1);
    QCOMPARE(login[0].value(QLatin1String("tds_version")).toString(), u"74000004"_s);
    QCOMPARE(login[0].value(QLatin1String("user")).toString(), u"velunda"_s);
    QCOMPARE(login[0].value(QLatin1String("database")).toString(), u"escola"_s);
    QCOMPARE(login[0].value(QLatin1String("application")).toString(), u"Velunda"_s);
    QCOMPARE(login[0].value(QLatin1String("workstation")).toString(), u"LAB-01"_s);
    // The password of the connection must not appear in any logged entry, whatever its kind.
    for (const QJsonObject& entry : server_->log())
        QVERIFY(!QJsonDocument(entry).toJson().contains("Segr3do"));
    QCOMPARE(boxes_->texts(), QStringList{});
}

// Each statement as the server receives it: the program's text exactly, a statement with
// parameters as sp_executesql with typed values.
void TdsTest::statements_data()
{
    QTest::addColumn<int>("step");  // how far the user goes, below
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("declaration");  // empty: a SQL batch
    QTest::addColumn<QStringList>("params");

    // The steps add up. 0 is just the opened window; 1 sets campus and year and ticks classes and
    // rooms; 2 adds department 12 and ticks courses and teachers; 3 ticks disciplines; 4 picks a
    // value in each list and runs the query.
    const QString year = QString::number(SchoolFixture::year);
    QTest::newRow("campus list") << 0 << LookupStatements::campusList() << "" << QStringList{};
    QTest::newRow("departments") << 1 << LookupStatements::departmentList(u"2"_s) << "@P1 INT" << QStringList{u"int 2"_s};
    QTest::newRow("classes") << 1 << LookupStatements::classList(u"2"_s, std::nullopt) << "@P1 SMALLINT,@P2 TINYINT"
                             << QStringList{u"smallint "_s + year, u"tinyint 1"_s};
    QTest::newRow("rooms") << 1 << LookupStatements::roomList() << "@P1 INT" << QStringList{u"int 2"_s};
    // The one department code fills two placeholders, so it is sent twice. In the course and
    // teacher rows after it the codes 12,40,41 are part of the statement text instead, which is
    // why they are not among the parameters.
    QTest::newRow("sub-departments") << 2 << LookupStatements::subDepartments() << "@P1 SMALLINT,@P2 SMALLINT"
                                     << QStringList{u"smallint 12"_s, u"smallint 12"_s};
    QTest::newRow("courses") << 2 << LookupStatements::courseList(u"12,40,41"_s) << "@P1 INT" << QStringList{u"int 2"_s};
    QTest::newRow("teachers") << 2 << LookupStatements::teacherList(u"12,40,41"_s) << "" << QStringList{};
    QTest::newRow("disciplines") << 3 << LookupStatements::disciplineList() << "@P1 INT,@P2 SMALLINT"
                                 << QStringList{u"int 2"_s, u"smallint "_s + year};
    // Only year and semester travel as parameters; the other filters are written into the text.
    // The values match what step 4 of statements() picks: weekday 2 is the Monday 2025-06-02, and
    // shift M is item 1 of the radio group.
    TimetableFilters all;
    all.campus = u"2"_s;
    all.departments = u"12,40,41"_s;
    all.weekday = 2;
    all.teacher = u"1001"_s;
    all.course = u"100"_s;
    all.discipline = u"300"_s;
    all.classCode = u"500"_s;
    all.room = u"600"_s;
    all.shift = u'M';
    QTest::newRow("timetable, every filter") << 4 << buildTimetableStatement(all) << "@P1 SMALLINT,@P2 TINYINT"
                                             << QStringList{u"smallint "_s + year, u"tinyint 1"_s};
}

void TdsTest::statements()
{
    QFETCH(int, step);
    QFETCH(QStringList, lines);
    QFETCH(QString, declaration);
    QFETCH(QStringList, params);

    // No step types a semester, yet the class and timetable rows expect "tinyint 1", so they rely
    // on the value the window starts with.
    if (step >= 1) {
        p_->choose(u"DBLookupComboBoxUnidades"_s, u"2"_s);
        p_->control<QLineEdit>(u"EditAno"_s)->setText(QString::number(SchoolFixture::year));
        p_->box(u"CheckBoxTurma"_s)->click();
        p_->box(u"CheckBoxSala"_s)->click();
    }
    if (step >= 2) {
        // The department is picked before the course and teacher boxes are ticked, because the
        // expected text of both lists already holds 12,40,41.
        p_->box(u"CheckBoxDepartamento"_s)->click();
        p_->choose(u"DBLookupComboBoxDepartamentos"_s, u"12"_s);
        p_->box(u"CheckBoxCurso"_s)->click();
        p_->box(u"CheckBoxProfessor"_s)->click();
    }
    if (step >= 3)
        p_->box(u"CheckBoxDisciplina"_s)->click();
    if (step >= 4) {
        p_->choose(u"DBLookupComboBoxCursos"_s, u"100"_s);
        p_->choose(u"DBLookupComboBoxProfessor"_s, u"1001"_s);
        p_->choose(u"DBLookupComboBox3"_s, u"300"_s);
        p_->choose(u"DBLookupComboBoxTurmas"_s, u"500"_s);
        p_->choose(u"DBLookupComboBoxSalas"_s, u"600"_s);
        p_->control<QDateEdit>(u"DateTimePickerDiaAula"_s)->setDate(QDate(2025, 6, 2));  // a Monday
        p_->control<RadioGroup>(u"RadioGroupTurno"_s)->setItemIndex(1);
        consultar();
        QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields).size(), 1);
    }
    QCOMPARE(boxes_->texts(), QStringList{});

    const QString text = onTheWire(lines);
    // The log holds everything since the window opened, and the same statement may have gone out
    // more than once, so entries are matched by their exact text and the latest is checked. With
    // no match, the expected text is printed.
    QList<QJsonObject> received;
    for (const QJsonObject& e : server_->log())
        if (e.value(QLatin1String("sql")).toString() == text)
            received << e;
    QVERIFY2(!received.isEmpty(), qPrintable(text));
    const QJsonObject& last = received.last();
    // A batch has neither a declaration nor parameters, so its check ends with the kind.
    if (declaration.isEmpty()) {
        QCOMPARE(last.value(QLatin1String("kind")).toString(), u"batch"_s);
        return;
    }
    QCOMPARE(last.value(QLatin1String("kind")).toString(), u"rpc"_s);
    QCOMPARE(last.value(QLatin1String("proc")).toString(), u"sp_executesql"_s);
    QCOMPARE(last.value(QLatin1String("declaration")).toString(), declaration);
    QCOMPARE(paramsOf(last), params);
}

// An unset parameter goes as a NULL of its type.
void TdsTest::nullParameters()
{
    Connection connection;
    connection.open(server_->connectionString());
    Dataset ds(u"QryFilhosDepartamentos"_s, &connection);
    // Only the first parameter gets a declared type and goes as SMALLINT. The second is set to
    // null without one, and the server must see it declared as INT with a NULL value.
    ds.declareParam(u"COD_DEPARTAMENTO1"_s, FieldType::SmallInt);
    ds.setSql(LookupStatements::subDepartments());
    ds.setParam(u"COD_DEPARTAMENTO1"_s, 12);
    ds.setParamNull(u"COD_DEPARTAMENTO2"_s);
    ds.open();
    QCOMPARE(ds.rowCount(), 1);
    const QJsonObject rpc = server_->log(u"rpc"_s).last();
    QCOMPARE(rpc.value(QLatin1String("declaration")).toString(), u"@P1 SMALLINT,@P2 INT"_s);
    QCOMPARE(paramsOf(rpc), (QStringList{u"smallint 12"_s, u"int NULL"_s}));
}

void TdsTest::columnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");

    // Of the numerics tried, those without decimals and of at most 18 digits are expected as
    // LargeInt, the others as Float, but the text must keep every digit in both cases.
    // 12345678901234567 lies past 2^53 and would come out of a double as 12345678901234568.
    QTest::newRow("numeric(10,0)") << "N10" << int(FieldType::LargeInt) << "100000";
    QTest::newRow("numeric(18,0) past 2^53") << "N18" << int(FieldType::LargeInt) << "12345678901234567";
    QTest::newRow("numeric(38,0) past 2^64") << "N38" << int(FieldType::Float) << "123456789012345678901234567890";
    // The scale of 2 fixes the number of decimals, so the stored 12.5 reads as 12.50. In the same
    // way the char(5) row below expects ab followed by three spaces.
    QTest::newRow("decimal(9,2)") << "D2" << int(FieldType::Float) << "12.50";
    QTest::newRow("negative numeric") << "NEG" << int(FieldType::LargeInt) << "-42";
    QTest::newRow("varchar in cp1252") << "V" << int(FieldType::String) << "Conceição";
    QTest::newRow("nvarchar beyond the BMP") << "NV" << int(FieldType::String) << "Ünïcödé 😀";
    QTest::newRow("char padded") << "C" << int(FieldType::String) << "ab   ";
    QTest::newRow("tinyint") << "T" << int(FieldType::Word) << "255";
    QTest::newRow("smallint") << "S" << int(FieldType::SmallInt) << "-32768";
    QTest::newRow("datetime") << "DT" << int(FieldType::DateTime) << "2025-06-02 07:30:00.000";
    // Named as the server sends the name: no byte order mark taken from it.
    QTest::newRow("name with a leading U+FEFF") << u"nullif(ordem, 2) as [\uFEFFCOD]"_s << int(FieldType::Integer) << "1";
    // nullif(ordem, 2) gives 1 for the first row and NULL for the second, the same pattern as the
    // columns of tipos, so columnTypes can check these two expressions like any other column.
    QTest::newRow("name with a leading U+FFFE") << u"nullif(ordem, 2) as [\uFFFEAB]"_s << int(FieldType::Integer) << "1";
}

void TdsTest::columnTypes()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(QString, value);

    Connection connection;
    connection.open(server_->connectionString());
    Dataset ds(u"ADOTipos"_s, &connection);
    ds.setSql({u"select "_s + column + u" from tipos order by ordem"_s});
    ds.open();
    QCOMPARE(ds.rowCount(), 2);
    // For an expression the expected name is what stands between the brackets: the text after '['
    // with the closing ']' chopped off.
    QCOMPARE(ds.field(0).fieldName(), column.contains(u'[') ? column.section(u'[', 1).chopped(1) : column);
    QCOMPARE(int(ds.field(0).dataType()), type);
    // order by ordem puts the row of values first and the row of NULLs second.
    QCOMPARE(ds.text(0, 0), value);
    QVERIFY(ds.isNull(1, 0));
}

void TdsTest::exactKeys_data()
{
    QTest::addColumn<bool>("tds");
    QTest::addColumn<QString>("roomType");
    QTest::addColumn<QString>("room");  // of S-101
    QTest::addColumn<QString>("classType");
    QTest::addColumn<QString>("classCode");  // of FIS-1M

    // Both back ends get the same keys and must show the same rows. 9007199254740993 is 2^53 + 1,
    // the first whole number a double cannot hold; it would turn into 9007199254740992.
    for (const bool tds : {false, true}) {
        const char* backEnd = tds ? "SQL Server through FreeTDS" : "SQLite";
        QTest::addRow("%s, numeric(10,0) from 100000", backEnd) << tds << "numeric(10,0)"
                                                                << "100000"
                                                                << "numeric(10,0)"
                                                                << "100000";
        QTest::addRow("%s, numeric(18,0) past 2^53", backEnd) << tds << "numeric(18,0)"
                                                              << "12345678901234567"
                                                              << "numeric(18,0)"
                                                              << "9007199254740993";
    }
}

// Keys from 100000 up and past 2^53 read exactly and travel into the statement digit for digit.
void TdsTest::exactKeys()
{
    QFETCH(bool, tds);
    QFETCH(QString, roomType);
    QFETCH(QString, room);
    QFETCH(QString, classType);
    QFETCH(QString, classCode);
    // The window from init is connected to the shared server, so it is dropped before this test
    // opens one on its own file.
    p_.reset();
    const QString path = dir_.filePath(u"numeric-keys.sqlite"_s);
    // The fixture is written first and its key columns are then replaced. Room 601 becomes 601 +
    // 99400 = 100001 and class 502 becomes 502 + 99500 = 100002, while room 600 and class 500 take
    // the keys given by the data row.
    SchoolFixture::write(path);
    writeDatabase(path, QString::fromUtf8(numericKeys).arg(roomType, room, classType, classCode));
    std::unique_ptr<TdsServer> server;
    QString connection = u"Provider=SQLite;Data Source="_s + path;
    if (tds) {
        server = std::make_unique<TdsServer>(path);
        connection = server->connectionString();
    }
    p_ = std::make_unique<WindowProbe>(connection);
    // server is null on the SQLite rows, so this may be called only where tds is true.
    const auto lastStatement = [&server] { return server->log(u"rpc"_s).last().value(QLatin1String("sql")).toString(); };
    chooseTerm();
    p_->box(u"CheckBoxSala"_s)->click();
    QCOMPARE(p_->rows(u"ADOQrySalas"_s, {u"COD_SALA"_s, u"SIGLA_SALA"_s}),
             (QStringList{u"100001|LAB-2"_s, room + u"|S-101"_s}));
    p_->choose(u"DBLookupComboBoxSalas"_s, room);
    consultar();
    const QStringList lessons{u"Ana Souza|Cálculo I|2|FIS-1M|S-101"_s, u"Bruno Lima|Cálculo I|2|FIS-1M|S-101"_s,
                              u"Bruno Lima|Cálculo I|4|FIS-1M|S-101"_s};
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields), lessons);
    // The room key stands in the text as a bare number, the class key further down in quotes.
    // Looking for the whole key catches one that was rounded on its way from the list to the
    // statement.
    if (tds)
        QVERIFY(lastStatement().contains(u"HORARIOS_PAUTAS.COD_SALA = "_s + room));

    // The room filter comes off before the class filter goes on, so the second query depends on
    // the class key alone. Both keys lead to the same three lessons.
    p_->box(u"CheckBoxSala"_s)->click();
    p_->box(u"CheckBoxTurma"_s)->click();
    QCOMPARE(p_->rows(u"ADOTurmas"_s, {u"COD_TURMA"_s, u"SIGLA_TURMA"_s}),
             (QStringList{classCode + u"|FIS-1M"_s, u"100002|ART-1N"_s, u"100004|QUI-1M"_s}));
    p_->choose(u"DBLookupComboBoxTurmas"_s, classCode);
    consultar();
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields), lessons);
    QCOMPARE(boxes_->texts(), QStringList{});
    if (tds)
        QVERIFY(lastStatement().contains(u"TURMAS.COD_TURMA = '"_s + classCode + u'\''));
}

void TdsTest::numericPastItsPrecision_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("expected");  // the rows' texts, or the error of opening
    // A value that can be read gives "42|" and its digits, a refused one the conversion error
    // naming those digits. If the row before leaked through, the text would be "42|42", which
    // matches neither.
    for (int g = 0; g < int(std::size(wideNumerics)); ++g) {
        const WideNumeric& n = wideNumerics[g];
        QTest::newRow(n.digits) << g
                                << (n.read ? u"42|"_s + QLatin1String(n.read)
                                           : u"'%1' is not a valid integer value"_s.arg(QLatin1String(n.digits)));
    }
}

// A numeric(18,0) key past 64 bits gives the field's conversion error, never the row before's value.
void TdsTest::numericPastItsPrecision()
{
    QFETCH(int, group);
    QFETCH(QString, expected);
    Connection connection;
    connection.open(server_->connectionString());
    Dataset ds(u"ADOGrandes"_s, &connection);
    ds.setSql({u"select K from grandes where grupo = %1 order by ordem"_s.arg(group)});
    // The helper returns either the texts or the error, so one comparison serves both kinds of
    // row. The type is checked only on an open dataset, since a refused value leaves it closed.
    QCOMPARE(firstColumnOrError(ds), expected);
    if (ds.isOpen())
        QCOMPARE(int(ds.field(0).dataType()), int(FieldType::LargeInt));
}

void TdsTest::outOfRangeParameters_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("semester");
    QTest::addColumn<QString>("message");

    // Each value is one step outside its type: smallint runs from -32768 to 32767, tinyint from 0
    // to 255. The box text ends in a full stop, which the Error text in
    // numericPastItsPrecision_data does not have.
    QTest::newRow("year past smallint") << "32768"
                                        << "1"
                                        << "'32768' is not a valid integer value.";
    QTest::newRow("year below smallint") << "-32769"
                                         << "1"
                                         << "'-32769' is not a valid integer value.";
    QTest::newRow("semester past a byte") << "2025"
                                          << "256"
                                          << "'256' is not a valid integer value.";
    QTest::newRow("negative semester") << "2025"
                                       << "-1"
                                       << "'-1' is not a valid integer value.";
}

// Refused before anything is sent; the timetable stays closed.
void TdsTest::outOfRangeParameters()
{
    QFETCH(QString, year);
    QFETCH(QString, semester);
    QFETCH(QString, message);

    chooseTerm();
    p_->control<QLineEdit>(u"EditAno"_s)->setText(year);
    p_->control<QLineEdit>(u"EditSemestre"_s)->setText(semester);
    // Counted after the fields are filled in, because the earlier choices may send statements of
    // their own. From here on consultar must not add a single entry.
    const qsizetype before = server_->log().size();
    consultar();
    QCOMPARE(boxes_->texts(), QStringList{message});
    QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());
    QCOMPARE(server_->log().size(), before);
}

// A result left unread is cancelled with an attention; the connection goes on.
void TdsTest::unreadResultIsCancelled()
{
    Connection connection;
    connection.open(server_->connectionString());
    Dataset ds(u"ADOQryHorarios"_s, &connection);
    // The select does not return the declared field, so open fails while the result is still
    // waiting to be read. The next dataset uses the same connection and can get its three rows
    // only if that result is out of the way.
    ds.declareFields({{u"MISSING"_s, FieldType::String, 10}});
    ds.setSql({u"select COD_SALA from SALAS"_s});
    QCOMPARE(errorOf([&] { ds.open(); }), u"ADOQryHorarios: Field 'MISSING' not found"_s);
    Dataset rooms(u"ADOQrySalas"_s, &connection);
    rooms.setSql({u"select COD_SALA from SALAS order by COD_SALA"_s});
    rooms.open();
    QCOMPARE(rooms.rowCount(), 3);
    // Exactly one: the failed open causes it, and the result that was read to its end needs none.
    QCOMPARE(server_->log(u"attention"_s).size(), 1);
}

void TdsTest::lostConnectionComesBack()
{
    chooseTerm();
    consultar();
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields).size(), 5);
    // The restart cuts the connection while the window stays open. The next query must connect
    // again without a message box, which leaves two logins in the log: the one from init and this
    // one.
    server_->stop();
    server_->start();
    consultar();
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields).size(), 5);
    QCOMPARE(server_->log(u"login"_s).size(), 2);
}

// While the server is away every command says so; once it is back the next one has rows.
void TdsTest::lostConnectionMessage()
{
    chooseTerm();
    consultar();
    // The server goes away after a query that worked, so the next one meets a dead link and cannot
    // log in again. One box must say so, and the timetable must be closed instead of keeping its
    // old rows.
    server_->stop();
    consultar();
    QCOMPARE(boxes_->texts().size(), 1);
    const QString text = boxes_->texts().first();
    QVERIFY2(text.startsWith(u"A conexão com o servidor foi perdida e não pôde ser refeita.\n"_s), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Adaptive Server is unavailable or does not exist")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Segr3do")));
    QVERIFY(!p_->dataset(u"ADOQryHorarios"_s).isOpen());

    // The same window carries on after the restart, and the shared server is running again for the
    // tests that follow. The recorder is emptied so that only boxes from the last query count.
    server_->start();
    boxes_->clear();
    consultar();
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields).size(), 5);
}

// A server that answers one byte a second is given up on within the time-out and a second; the
// window opens and shows the provider's message.
void TdsTest::tricklingLoginIsBounded()
{
    // The window from init is closed and its boxes are cleared, so the single box counted below
    // belongs to the slow login.
    p_.reset();
    boxes_->clear();
    TricklingServer trickler;
    QElapsedTimer clock;
    clock.start();
    p_ = std::make_unique<WindowProbe>(
        u"Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;User ID=velunda;Password=Segr3do;Connect Timeout=2"_s.arg(
            trickler.port()));
    const qint64 elapsed = clock.elapsed();
    // The bytes arrive a second apart, so a limit on each separate read would start over every
    // time and never run out. The time-out of 2 s has to cover the login as a whole, with one
    // second allowed on top.
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    QCOMPARE(boxes_->texts().size(), 1);
    const QString text = boxes_->texts().first();
    QVERIFY2(text.contains(QLatin1String("[FreeTDS]")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Segr3do")));
    // A failed login must not keep the window from being built, so its query button has to exist.
    QVERIFY(p_->window->findChild<QToolButton*>(u"SpeedButton4"_s));
}

// "server\\INSTANCE" without a port: the port comes from the server's SQL Server Browser.
void TdsTest::instanceFromBrowser()
{
    p_.reset();
    // The instance is set up as ACADEMICO and asked for as academico, so the match must ignore
    // case. The variable sends the lookup to this server's own UDP port and must be set before the
    // window opens, since opening it connects.
    TdsServerOptions options;
    options.instance = u"ACADEMICO"_s;
    TdsServer server(dir_.filePath(u"school.sqlite"_s), options);
    qputenv("VELUNDA_SQL_BROWSER_PORT", QByteArray::number(server.browserPort()));
    p_ = std::make_unique<WindowProbe>(server.connectionString(u"127.0.0.1\\academico"_s));
    chooseTerm();
    consultar();
    // Unset before the checks, because a failed QCOMPARE returns at once and would leave the
    // variable set for the tests that follow.
    qunsetenv("VELUNDA_SQL_BROWSER_PORT");
    QCOMPARE(boxes_->texts(), QStringList{});
    QCOMPARE(p_->rows(u"ADOQryHorarios"_s, rowFields).size(), 5);
    const QList<QJsonObject> asked = server.log(u"ssrp"_s);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].value(QLatin1String("request")).toString(), u"0461636164656d69636f00"_s);  // 04 "academico" 00
    QCOMPARE(server.log(u"login"_s).size(), 1);
}

void TdsTest::instanceNotFound_data()
{
    QTest::addColumn<bool>("browserAnswers");  // for another instance
    QTest::newRow("a Browser that never answers") << false;
    QTest::newRow("an instance the Browser does not have") << true;
}

// No answer within the login time-out: the instance was not found; no TDS connection is tried.
void TdsTest::instanceNotFound()
{
    QFETCH(bool, browserAnswers);
    TdsServerOptions options;
    // The server knows only OUTRA while the connection asks for ACADEMICO. In the other row the
    // lookup goes to the silent port, and this server is there just to show that nothing reached
    // it.
    options.instance = u"OUTRA"_s;
    TdsServer server(dir_.filePath(u"school.sqlite"_s), options);
    const SilentBrowser silent;
    qputenv("VELUNDA_SQL_BROWSER_PORT", QByteArray::number(browserAnswers ? server.browserPort() : silent.port()));
    QElapsedTimer clock;
    clock.start();
    Connection connection;
    // If open succeeded, errorOf would give "<no error>" and the check of the text's beginning
    // would fail.
    const QString text = errorOf([&] {
        connection.open(
            u"Provider=SQLOLEDB.1;Data Source=127.0.0.1\\ACADEMICO;User ID=velunda;Password=Segr3do;"
            "Connect Timeout=2"_s);
    });
    const qint64 elapsed = clock.elapsed();
    qunsetenv("VELUNDA_SQL_BROWSER_PORT");
    // Both rows must wait out the time-out of 2 s: failing early would mean that a late answer is
    // missed, and running far past it that the limit is not kept. The range accepted is 1900 to
    // 2499 ms.
    QVERIFY2(elapsed >= 1900 && elapsed < 2500, qPrintable(QString::number(elapsed)));
    QVERIFY2(text.startsWith(u"A instância indicada na chave 'Data Source' não foi encontrada no servidor: o SQL Server "
                             "Browser (UDP "_s),
             qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Segr3do")));
    // One query at the start and one a second later fit into the 2 s, which makes two. The silent
    // row asks another port, so none is logged here.
    QCOMPARE(server.log(u"ssrp"_s).size(), browserAnswers ? 2 : 0);  // asked once a second
    QCOMPARE(server.log(u"prelogin"_s).size(), 0);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included after it.
QTEST_MAIN(TdsTest)
#include "tst_tds.moc"
