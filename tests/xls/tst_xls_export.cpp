/*
 * Tests sendToExcel from query to finished file: a SQLite fixture is opened through Connection and
 * Dataset, exported, and read back by the readers of WorkbookReaders.h. initTestCase() builds the
 * fixture once, and the later tests share its folder and connection but use a file name and
 * datasets of their own. Small recorders take the place of the progress display, the dataset's
 * observer and the replace question, so the tests can also check what happened along the way.
 * Several tests move the dataset first, to see that the export puts it back, and write a file
 * first, to see that a refused or failed export leaves it alone.
 */
#include "Connection.h"
#include "Dataset.h"
#include "DatasetObserver.h"
#include "Error.h"
#include "ExportProgress.h"
#include "SendToExcel.h"
#include "TestSupport.h"
#include "WorkbookReaders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// A maximum still at -1 shows that setMaximum() was never called, so the export stopped before its
// walk. highest keeps the peak, which current loses when the position goes back to 0 at the end.
struct RecordingProgress : ExportProgress {
    int maximum = -1;
    int current = 0;
    int highest = 0;
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override
    {
        current = p;
        highest = std::max(highest, p);
    }
    int position() const override { return current; }
};

struct EventLog : DatasetObserver {
    QList<DatasetEvent> events;
    void datasetEvent(Dataset&, DatasetEvent e) override { events << e; }
};

// Answers the replace question and remembers the names it was asked about.
struct Answer {
    bool replace = true;
    QStringList asked;
    // The returned function refers to this object, which therefore has to outlive it. replace is
    // read at the time of the question, so a test can change it between exports.
    ReplaceQuestion question()
    {
        return [this](const QString& name) {
            asked << name;
            return replace;
        };
    }
};

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Has to return void, because QVERIFY leaves the function with a plain return. A failure is
// recorded, but only put() is left, not the test that called it.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Takes each display name at the moment of the call, so a label has to be set before this runs.
// The order of the positions becomes the order of the columns.
ChosenFields chosen(Dataset& ds, const QList<int>& positions)
{
    ChosenFields fields;
    for (int p : positions)
        fields.push_back({ds.field(p).displayName(), p});
    return fields;
}

// Names left in a folder besides the expected ones (temporary files of a failed write).
QStringList entries(const QString& dir)
{
    // Hidden is included so that a temporary file whose name starts with a dot is listed as well.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QString longText = QString(255, QChar(u'x'));

}  // namespace

class XlsExportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cells_data();
    void cells();
    void walkAndProgress();
    void relativeName();
    void recordLimit();
    void failureMidWalk();
    void closedDataset();
    void existingFile();
    void fileErrors_data();
    void fileErrors();

private:
    std::unique_ptr<Dataset> dataset(const QString& sql);
    // Declared before connection_, so it is destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir dir_;
    Connection connection_;
};

// Qt Test calls this slot once before all others. If a check in it fails, the tests are not run.
void XlsExportTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(u"fixture.sqlite"_s);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Each record of T covers a case: 1 plain values, 2 all NULL, 3 empty texts, zeros and a text
    // in the FLOAT column, which SQLite stores as it is, 4 a line break inside a value, 5 a text
    // of 255 characters. BIG has 65,536 records, one more than fit below the header. The third
    // text of LONGTEXT has 32,768 characters, one more than a cell holds.
    execSql(db,
         u"CREATE TABLE T (ID INTEGER, NOME VARCHAR(300), COD VARCHAR(10), N INTEGER, S SMALLINT, B TINYINT,"
         "  G BIGINT, F FLOAT, D DATETIME, HORA VARCHAR(8));"
         "INSERT INTO T VALUES (1, 'Ana', '0012', 42, -7, 200, 1234567890123, 2.5, '2024-03-01 07:00:00', '07:00:00');"
         "INSERT INTO T VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
         "INSERT INTO T VALUES (3, 'Conceição Ωmega', '', 0, 0, 0, 0, 'abc', '', '');"
         "INSERT INTO T VALUES (4, 'linha 1' || char(13, 10) || 'linha 2', '12', -1, 1, 1, -5, -0.25, NULL, '19:50:00');"
         "INSERT INTO T VALUES (5, '"_s + longText + u"', 'B-12', 7, 7, 7, 7, 7, NULL, NULL);"
         "CREATE TABLE BIG (N INTEGER, NOME VARCHAR(20));"
         "INSERT INTO BIG WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 65536)"
         "  SELECT x, 'professor ' || (x % 97) FROM c;"
         "CREATE TABLE LONGTEXT (N INTEGER, TEXTO TEXT);"
         "INSERT INTO LONGTEXT VALUES (1, 'curto'), (2, 'curto'), (3, printf('%.*c', 32768, 'a')), (4, 'curto');"_s);
    // This handle only builds the fixture; it is closed before connection_ opens the same file.
    sqlite3_close(db);
    connection_.open(u"Provider=SQLite;Data Source="_s + path);
}

// Returns an open dataset with a position of its own. It points to connection_ and must not
// outlive the test object. The name given here is the one closedDataset() expects in its error
// message.
std::unique_ptr<Dataset> XlsExportTest::dataset(const QString& sql)
{
    auto ds = std::make_unique<Dataset>(u"ADOQryHorarios"_s, &connection_);
    ds->addSql(sql);
    ds->open();
    return ds;
}

void XlsExportTest::cells_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QList<int>>("positions");  // of the fields ID, NOME, COD, N, S, B, G, F, D, HORA
    QTest::addColumn<QString>("label");  // display label of NOME
    QTest::addColumn<QStringList>("cells");

    // Matches the positions 1, 2, 3 and 7 of the first case; the other cases spell out their
    // headers.
    const QStringList header = {textCell(0, 0, u"NOME"_s, true), textCell(0, 1, u"COD"_s, true),
                                textCell(0, 2, u"N"_s, true), textCell(0, 3, u"F"_s, true)};
    // 0012 has to stay a text although it looks like a number, or its leading zeros would be lost.
    // The type of the field decides, not the look of the value.
    QTest::newRow("bold header; text of string fields, numbers of numeric ones")
        << "ID = 1" << QList<int>{1, 2, 3, 7} << QString()
        << header
               + QStringList{textCell(1, 0, u"Ana"_s), textCell(1, 1, u"0012"_s), numberCell(1, 2, 42),
                             numberCell(1, 3, 2.5)};
    // The value of G does not fit in 32 bits and must arrive exactly; numberCell() prints 17
    // significant digits, enough to tell any two doubles apart. The date and time field is
    // expected as text.
    QTest::newRow("every field type") << "ID = 1" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QString()
                                      << QStringList{textCell(0, 0, u"ID"_s, true),
                                                     textCell(0, 1, u"NOME"_s, true),
                                                     textCell(0, 2, u"COD"_s, true),
                                                     textCell(0, 3, u"N"_s, true),
                                                     textCell(0, 4, u"S"_s, true),
                                                     textCell(0, 5, u"B"_s, true),
                                                     textCell(0, 6, u"G"_s, true),
                                                     textCell(0, 7, u"F"_s, true),
                                                     textCell(0, 8, u"D"_s, true),
                                                     textCell(0, 9, u"HORA"_s, true),
                                                     numberCell(1, 0, 1),
                                                     textCell(1, 1, u"Ana"_s),
                                                     textCell(1, 2, u"0012"_s),
                                                     numberCell(1, 3, 42),
                                                     numberCell(1, 4, -7),
                                                     numberCell(1, 5, 200),
                                                     numberCell(1, 6, 1234567890123),
                                                     numberCell(1, 7, 2.5),
                                                     textCell(1, 8, u"2024-03-01 07:00:00"_s),
                                                     textCell(1, 9, u"07:00:00"_s)};
    // Record 2 is all NULL in these fields, so sheet row 1 has no lines at all, yet record 3 still
    // lands in row 2. There the empty COD and D are missing, N gives a real 0 and not an empty
    // cell, and the text in the numeric field F stays a text.
    QTest::newRow("nulls and empty texts give empty cells") << "ID IN (2, 3)" << QList<int>{1, 2, 3, 7, 8} << QString()
                                                            << QStringList{textCell(0, 0, u"NOME"_s, true),
                                                                           textCell(0, 1, u"COD"_s, true),
                                                                           textCell(0, 2, u"N"_s, true),
                                                                           textCell(0, 3, u"F"_s, true),
                                                                           textCell(0, 4, u"D"_s, true),
                                                                           textCell(2, 0, u"Conceição Ωmega"_s),
                                                                           numberCell(2, 2, 0),
                                                                           textCell(2, 3, u"abc"_s)};
    // The carriage return and the line feed must both survive, which the lines show as \r\n. The
    // second record takes its NOME from longText.
    QTest::newRow("CR LF inside a value; 255 characters")
        << "ID IN (4, 5)" << QList<int>{1, 2} << QString()
        << QStringList{
               textCell(0, 0, u"NOME"_s, true), textCell(0, 1, u"COD"_s, true), textCell(1, 0, u"linha 1\r\nlinha 2"_s),
               textCell(1, 1, u"12"_s),         textCell(2, 0, longText),       textCell(2, 1, u"B-12"_s)};
    // Positions 9, 3 and 1 put HORA in column A, N in B and NOME in C, the reverse of their order
    // in the table.
    QTest::newRow("the chosen order, not the dataset's")
        << "ID = 4" << QList<int>{9, 3, 1} << QString()
        << QStringList{
               textCell(0, 0, u"HORA"_s, true), textCell(0, 1, u"N"_s, true), textCell(0, 2, u"NOME"_s, true),
               textCell(1, 0, u"19:50:00"_s),   numberCell(1, 1, -1),         textCell(1, 2, u"linha 1\r\nlinha 2"_s)};
    QTest::newRow("no records: the header alone")
        << "ID < 0" << QList<int>{1, 3} << QString()
        << QStringList{textCell(0, 0, u"NOME"_s, true), textCell(0, 1, u"N"_s, true)};
    QTest::newRow("the display label heads the column")
        << "ID = 1" << QList<int>{1} << u"Professor"_s
        << QStringList{textCell(0, 0, u"Professor"_s, true), textCell(1, 0, u"Ana"_s)};
}

void XlsExportTest::cells()
{
    QFETCH(QString, where);
    QFETCH(QList<int>, positions);
    QFETCH(QString, label);
    QFETCH(QStringList, cells);

    const auto ds = dataset(u"select * from T where %1 order by ID"_s.arg(where));
    // Field 1 is NOME. Most cases pass an empty label, and the header is then expected to be the
    // field's name. This has to come before chosen(), which reads the name.
    ds->field(1).setDisplayLabel(label);
    const QString path = dir_.filePath(u"cells.XLS"_s);
    // Every case writes to the same path. A file left by the case before would bring up the
    // replace question and fail the check on answer.asked.
    QFile::remove(path);
    RecordingProgress progress;
    Answer answer;
    sendToExcel(*ds, chosen(*ds, positions), path, progress, answer.question());
    QCOMPARE(answer.asked, QStringList());

    // Both readers have to agree with the same list, so a file that only one of them tolerates
    // does not pass.
    for (const ReadWorkbook& read : {readWithXlrd(path), readWithGnumeric(path)}) {
        QCOMPARE(read.fault, QString());
        QCOMPARE(read.sheets, QStringList{u"Plan1"_s});
        QCOMPARE(read.cells, cells);
    }
}

void XlsExportTest::walkAndProgress()
{
    const auto ds = dataset(u"select * from T order by ID"_s);
    // A record in the middle: neither staying at the end of the walk nor returning to the start
    // would give 2 again.
    ds->moveTo(2);
    EventLog log;
    ds->addObserver(&log);
    RecordingProgress progress;
    // A position left over from earlier use. It has to be 0 after the export, which a recorder
    // starting at 0 could not show.
    progress.current = 33;
    Answer answer;
    sendToExcel(*ds, chosen(*ds, {0}), dir_.filePath(u"walk.XLS"_s), progress, answer.question());
    QCOMPARE(ds->recNo(), 2);
    QVERIFY(!ds->controlsDisabled());
    QCOMPARE(log.events, QList<DatasetEvent>{});  // the grid did not follow the walk, nor is it reset after it
    // One step for each of the five records of T; the header is not counted.
    QCOMPARE(progress.maximum, 5);
    QCOMPARE(progress.highest, 5);
    QCOMPARE(progress.current, 0);
    // log is declared after ds and so destroyed before it; the dataset must not keep a pointer to
    // it.
    ds->removeObserver(&log);
}

void XlsExportTest::relativeName()
{
    const QString before = QDir::currentPath();
    QTemporaryDir here;
    QVERIFY(QDir::setCurrent(here.path()));
    const auto ds = dataset(u"select NOME from T where ID = 1"_s);
    RecordingProgress progress;
    Answer answer;
    // The outcome is stored and not compared at once, because a failing QCOMPARE would return and
    // leave the whole process in the temporary folder. The comparisons come after the old folder
    // is restored.
    const QString error = errorOf(
        [&] { sendToExcel(*ds, chosen(*ds, {0}), u"horarios.XLS"_s, progress, answer.question()); });
    QDir::setCurrent(before);
    QCOMPARE(error, u"<no error>"_s);
    // The file is in the current folder under the given name, and no temporary file is left beside
    // it.
    QCOMPARE(entries(here.path()), QStringList{u"horarios.XLS"_s});
    QCOMPARE(readWithXlrd(here.filePath(u"horarios.XLS"_s)).cells,
             (QStringList{textCell(0, 0, u"NOME"_s, true), textCell(1, 0, u"Ana"_s)}));
}

void XlsExportTest::recordLimit()
{
    const QString path = dir_.filePath(u"limit.XLS"_s);
    QFile::remove(path);
    RecordingProgress progress;
    Answer answer;

    // 65,535 records and the header fill all 65,536 rows, so the last record is in row 65535
    // counted from 0. With two cells a row that makes 131,072 cells, and the last text is
    // professor 60, the remainder of 65,535 by 97.
    const auto full = dataset(u"select N, NOME from BIG where N <= 65535 order by N"_s);
    sendToExcel(*full, chosen(*full, {0, 1}), path, progress, answer.question());
    for (const ReadWorkbook& read : {readWithXlrd(path), readWithGnumeric(path)}) {
        QCOMPARE(read.fault, QString());
        QCOMPARE(read.cells.size(), 2 * 65536);
        QCOMPARE(read.cells.last(), textCell(65535, 1, u"professor %1"_s.arg(65535 % 97)));
        QCOMPARE(read.cells.at(read.cells.size() - 2), numberCell(65535, 0, 65535));
    }

    // The full workbook just written serves as the earlier file that the refused exports below
    // must leave byte for byte the same.
    const QByteArray earlier = contents(path);
    answer.replace = true;
    const auto over = dataset(u"select N, NOME from BIG order by N"_s);
    over->moveTo(10);
    // Puts maximum back to -1, so that the check below can tell whether the refused export touched
    // the progress.
    progress = RecordingProgress();
    QCOMPARE(errorOf([&] {
                 sendToExcel(*over, chosen(*over, {0, 1}), path, progress, answer.question());
             }),
             QStringLiteral("A tabela tem 65.536 registros, mais do que uma planilha do Excel comporta (65.535 abaixo "
                            "da linha de títulos). Nada foi gravado. Use a exportação para Texto CSV."));
    QCOMPARE(answer.asked, QStringList());  // refused before anything else
    QCOMPARE(contents(path), earlier);
    QCOMPARE(over->recNo(), 10);
    QCOMPARE(progress.maximum, -1);

    QStringList columns;
    // Column C1 holds 1, C2 holds 2 and so on, so each value tells its column.
    for (int c = 1; c <= 257; ++c)
        columns << u"%1 AS C%1"_s.arg(c);
    const auto wide = dataset(u"select "_s + columns.join(u',') + u" from T where ID = 1"_s);
    QList<int> all;
    for (int c = 0; c < 257; ++c)
        all << c;
    QCOMPARE(errorOf([&] { sendToExcel(*wide, chosen(*wide, all), path, progress, answer.question()); }),
             QStringLiteral("Foram escolhidos 257 campos, mais do que uma planilha do Excel comporta (256 colunas). "
                            "Nada foi gravado. Use a exportação para Texto CSV."));
    QCOMPARE(contents(path), earlier);
    // Drops position 256 and leaves 256 fields, the most a sheet takes. The export then goes
    // through and replaces the file, as answer.replace is still true.
    all.removeLast();
    sendToExcel(*wide, chosen(*wide, all), path, progress, answer.question());
    const ReadWorkbook widest = readWithXlrd(path);
    QCOMPARE(widest.fault, QString());
    QCOMPARE(widest.cells.size(), 2 * 256);
    // Column 255 counted from 0 is the 256th and holds 256, which is expected as a text.
    QCOMPARE(widest.cells.last(), textCell(1, 255, u"256"_s));
}

// The header is row 1, so the third record is row 4 and its TEXTO is B4, the cell named in the
// error. Two records were written before it, which explains the progress of 2. The dataset, its
// controls and the earlier file must be as they were before the call.
void XlsExportTest::failureMidWalk()
{
    const QString path = dir_.filePath(u"failure.XLS"_s);
    put(path, "earlier");
    const auto ds = dataset(u"select N, TEXTO from LONGTEXT order by N"_s);
    ds->moveTo(1);
    EventLog log;
    ds->addObserver(&log);
    RecordingProgress progress;
    Answer answer;
    QCOMPARE(errorOf([&] {
                 sendToExcel(*ds, chosen(*ds, {0, 1}), path, progress, answer.question());
             }),
             u"O texto da célula B4 tem 32.768 caracteres; uma célula do Excel comporta no máximo 32.767."_s);
    QCOMPARE(ds->recNo(), 1);
    QVERIFY(!ds->controlsDisabled());
    QCOMPARE(log.events, QList<DatasetEvent>{});
    QCOMPARE(progress.current, 2);  // the position reached stays
    QCOMPARE(contents(path), QByteArray("earlier"));
    // The folder also holds the files of other tests, so only names with this part are looked for.
    QCOMPARE(entries(dir_.path()).filter(u".velunda"_s), QStringList());
    ds->removeObserver(&log);
}

void XlsExportTest::closedDataset()
{
    Dataset ds(u"ADOQryHorarios"_s, &connection_);
    ds.addSql(u"select NOME from T"_s);
    // Gives the dataset a field without opening it; chosen() needs one to read its name from.
    ds.declareFields({{u"NOME"_s, FieldType::String, 300}});
    const QString path = dir_.filePath(u"closed.XLS"_s);
    QFile::remove(path);
    RecordingProgress progress;
    Answer answer;
    QCOMPARE(errorOf([&] { sendToExcel(ds, chosen(ds, {0}), path, progress, answer.question()); }),
             u"ADOQryHorarios: Cannot perform this operation on a closed dataset"_s);
    // The error has to come before a file is created at the path.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!ds.controlsDisabled());
}

void XlsExportTest::existingFile()
{
    const QString path = dir_.filePath(u"existing.XLS"_s);
    put(path, "earlier");
    const auto ds = dataset(u"select NOME from T where ID = 1"_s);
    RecordingProgress progress;
    Answer answer;

    // Declining is not an error: the call returns normally, having asked once with the full path,
    // and the file keeps its bytes.
    answer.replace = false;
    sendToExcel(*ds, chosen(*ds, {0}), path, progress, answer.question());
    QCOMPARE(answer.asked, QStringList{path});
    QCOMPARE(contents(path), QByteArray("earlier"));
    QCOMPARE(progress.maximum, -1);  // nothing else happened

    answer.replace = true;
    sendToExcel(*ds, chosen(*ds, {0}), path, progress, answer.question());
    // The list runs on over both exports, so two entries mean one question for each.
    QCOMPARE(answer.asked, (QStringList{path, path}));
    QCOMPARE(readWithXlrd(path).cells, (QStringList{textCell(0, 0, u"NOME"_s, true), textCell(1, 0, u"Ana"_s)}));
}

void XlsExportTest::fileErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing folder") << "missing"
                                    << "Invalid filename";
    QTest::newRow("disk full") << "full"
                               << "Disk full";
    QTest::newRow("read-only file system") << "readonly"
                                           << "File access denied";
}

void XlsExportTest::fileErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // 20,000 records are far too many for the small file system mounted below: the earlier file
    // leaves at most 45,536 of its 65,536 bytes, about 2 for each record.
    const auto ds = dataset(u"select N, NOME from BIG where N <= 20000 order by N"_s);
    ds->moveTo(5);
    RecordingProgress progress;
    Answer answer;

    if (kind == QLatin1String("missing")) {
        const QString path = dir_.filePath(u"no/such/folder/x.XLS"_s);
        QCOMPARE(errorOf([&] { sendToExcel(*ds, chosen(*ds, {0, 1}), path, progress, answer.question()); }), error);
        // Not even the first of the missing folders may be created on the way to the error.
        QVERIFY(!QFileInfo::exists(dir_.filePath(u"no"_s)));
        QCOMPARE(ds->recNo(), 5);
        return;
    }

    QTemporaryDir mountPoint;
    // Extra arguments go between the options and the mount point. A mount program that is missing
    // or refuses gives a result other than 0, so the caller can skip the test.
    const auto mount = [&](const QString& options, const QStringList& more = {}) {
        return QProcess::execute(u"mount"_s, QStringList{u"-o"_s, options} + more + QStringList{mountPoint.path()}) == 0;
    };
    if (!mount(u"size=64k"_s, {u"-t"_s, u"tmpfs"_s, u"tmpfs"_s}))
        QSKIP("mounting a small tmpfs is not permitted here (needs root and mount rights)");
    // Used only to run umount at the end of the scope, also when a comparison fails and returns
    // early; nothing is deleted through the pointer. It is declared after mountPoint, so the
    // unmounting comes before the folder is removed.
    const std::unique_ptr<QTemporaryDir, std::function<void(QTemporaryDir*)>> unmount(
        &mountPoint, [](QTemporaryDir* d) { QProcess::execute(u"umount"_s, {d->path()}); });
    const QString path = QDir(mountPoint.path()).filePath(u"earlier.XLS"_s);
    // Has to be written before the remount below, after which the file system takes no more files.
    put(path, QByteArray(20000, 'e'));
    if (kind == QLatin1String("readonly"))
        QVERIFY(mount(u"remount,ro"_s));
    const QString got = errorOf([&] { sendToExcel(*ds, chosen(*ds, {0, 1}), path, progress, answer.question()); });
    const QByteArray after = contents(path);
    const QStringList left = entries(mountPoint.path());
    QCOMPARE(got, error);
    // The question was asked and answered with yes, so the export got as far as writing. Even so
    // the earlier file must be whole and stand alone in the folder, without a partial or temporary
    // one.
    QCOMPARE(answer.asked, QStringList{path});
    QCOMPARE(after, QByteArray(20000, 'e'));
    QCOMPARE(left, QStringList{u"earlier.XLS"_s});
    QCOMPARE(ds->recNo(), 5);
}

// A core application is enough here: the tests need files, processes and the database, but no
// display.
QTEST_GUILESS_MAIN(XlsExportTest)
#include "tst_xls_export.moc"
