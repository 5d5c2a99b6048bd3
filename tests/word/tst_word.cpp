/*
 * Drives the Word export end to end: a dataset goes through WordExporter into a real LibreOffice
 * process, and the finished Writer document is read back over UNO and compared. initTestCase
 * prepares a private display, pipe name, profile and SQLite fixture through environment variables,
 * so it has to run before the first export starts an office. The exporter talks to the office over
 * its own bridge, while the tests look at the result over a second one kept in office_. Office,
 * exporter and open documents are shared between tests, so documents pile up and are told apart by
 * their title paragraph. Tests that count documents or processes first close, kill or count what
 * is there.
 */
#include "BenchTimetable.h"
#include "Connection.h"
#include "DemoSchool.h"
#include "DemoSchoolTemplate.h"
#include "ConnectionSetting.h"
#include "Dataset.h"
#include "Error.h"
#include "ExportProgressBar.h"
#include "OfficeConnection.h"
#include "SettingError.h"
#include "TestSupport.h"
#include "TfExport.h"
#include "UnoText.h"
#include "WordExporter.h"
#include "WriterReader.h"
#include "XDisplay.h"

#include <com/sun/star/awt/FieldUnit.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>

#include <QApplication>
#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sqlite3.h>

using namespace css;

namespace {

// Fixed at build time from a macro. An environment variable with the same name as the macro is a
// separate thing, set and cleared at run time in officeMissingThenFound.
const QString kProgramFolder = QStringLiteral(VELUNDA_OFFICE_PROGRAM);

// Runs a test body; an error that escapes it fails the test instead of ending the run.
void guarded(const std::function<void()>& body)
{
    // QVERIFY and QCOMPARE return from the function they stand in, which here is the lambda passed
    // as body. A failed check therefore ends the body but not the test function, so code placed
    // after a guarded call would still run.
    try {
        body();
    } catch (const Error& e) {
        // The place reported is this handler and not the spot that threw, so the error's text is
        // what tells the cases apart.
        QTest::qFail(qPrintable(e.text()), __FILE__, __LINE__);
    } catch (const uno::Exception& e) {
        QTest::qFail(qPrintable(toQString(e.Message)), __FILE__, __LINE__);
    }
}

// The positions the writer reports, in order.
struct RecordingProgress : ExportProgress {
    // -1 means that setMaximum was not called, which stays distinct from an export of zero rows.
    int maximum = -1;
    // Grows across exports until someone assigns a fresh object; manyRowsInBlocks does so before
    // it looks at the first position.
    QList<int> positions;
    void setMaximum(int m) override { maximum = m; }
    void setPosition(int p) override { positions << p; }
    // Answers 0 before the first report, because last() may not be called on an empty list.
    int position() const override { return positions.isEmpty() ? 0 : positions.last(); }
};

// What the user sees of a document: the page the view's cursor stands on, the top of the
// window's view of it (twips from the top of the document) and the user interface's name
// of the default paragraph style.
struct DocumentView {
    // The defaults lie outside what a laid-out document gives: Writer counts pages from 1, and a
    // visible top of -1 fails the dialog test's check for a value of at least 0.
    sal_Int16 cursorPage = 0;
    sal_Int64 visibleTop = -1;
    QString defaultStyleName;
};

// Waits until the office is idle and then reads the view through the document's controller.
// demoSchoolDocument also calls it for the wait alone.
DocumentView viewOf(const OfficeConnection& office, const uno::Reference<text::XTextDocument>& document)
{
    // Once the office has done what the export left it to do (layout, scrolling).
    uno::Reference<awt::XToolkitExperimental>(awt::Toolkit::create(office.context()), uno::UNO_QUERY_THROW)
        ->processEventsToIdle();
    DocumentView view;
    const uno::Reference<text::XTextViewCursorSupplier> controller(document->getCurrentController(), uno::UNO_QUERY_THROW);
    view.cursorPage = uno::Reference<text::XPageCursor>(controller->getViewCursor(), uno::UNO_QUERY_THROW)->getPage();
    // Writer's view data: the cursor's left and top, the zoom, then the visible area's left,
    // top, right and bottom, in twips.
    rtl::OUString data;
    document->getCurrentController()->getViewData() >>= data;
    // The visible area's top is the fifth item, index 4, after the cursor's left and top, the zoom
    // and the area's left. With "1000;1200;100;0;250;9000;7000" the result is 250. A shorter
    // string leaves visibleTop at -1.
    const QStringList parts = toQString(data).split(u';');
    if (parts.size() > 4)
        view.visibleTop = parts[4].toLongLong();
    const uno::Reference<container::XNameAccess> paragraphStyles(
        uno::Reference<style::XStyleFamiliesSupplier>(document, uno::UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("ParagraphStyles"),
        uno::UNO_QUERY_THROW);
    rtl::OUString name;
    // "Standard" is the style's programmatic name, the same in each interface language.
    // DisplayName is the translated one, so it reveals which language the office runs in.
    uno::Reference<beans::XPropertySet>(paragraphStyles->getByName("Standard"), uno::UNO_QUERY_THROW)
        ->getPropertyValue("DisplayName")
        >>= name;
    view.defaultStyleName = toQString(name);
    return view;
}

QByteArray procFile(qint64 pid, const char* name)
{
    // Gives an empty array when the process is gone or its file cannot be opened. A caller that
    // checks for the absence of some text must therefore first find something it knows to be
    // there.
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ChosenFields chosen(std::initializer_list<std::pair<const char*, int>> entries)
{
    // Each entry pairs a text with the field's index in the dataset, and the order of the entries
    // is the order of the table's columns. The texts are read as UTF-8 because some carry accents.
    ChosenFields fields;
    for (const auto& [text, position] : entries)
        fields.push_back({QString::fromUtf8(text), position});
    return fields;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase first and
// cleanupTestCase last, and feeds a slot from the one with the same name plus _data. The members
// below live through the whole run, so a test finds the office and documents that earlier tests
// left.
class WordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void table_data();
    void table();
    void manyRowsInBlocks();
    void writesIntoTheOpenTextDocument_data();
    void writesIntoTheOpenTextDocument();
    void newDocumentWhenNoneIsOpen();
    void secondExportReusesTheOffice();
    void officeGoneBetweenExports_data();
    void officeGoneBetweenExports();
    void officeDiesDuringTheExport_data();
    void officeDiesDuringTheExport();
    void closedDatasetAfterTheHeader();
    void officeMissingThenFound();
    void fromTheExportDialog();
    void demoSchoolDocument_data();
    void demoSchoolDocument();
    void secretStaysOutOfTheOffice_data();
    void secretStaysOutOfTheOffice();

private:
    OfficeConnection& office();
    // The return type is deduced, so the definition has to stand above the first member that calls
    // it.
    template <class F>
    auto onNewBridgeOnce(F&& call);
    QList<uno::Reference<text::XTextDocument>> textDocuments();
    uno::Reference<text::XTextDocument> documentTitled(const QString& title);
    void closeAllDocuments();
    QList<qint64> officePids() const;
    void killOffice();
    Dataset& openDataset(const QString& sql);

    // Members are destroyed in reverse order, so the folder with the database and the office's
    // profile goes last, after the connection that has a file open in it.
    QTemporaryDir dir_;
    std::unique_ptr<XDisplay> display_;  // for the office's windows
    QString pipe_;
    Connection connection_;
    // Declared after connection_, to which the dataset holds a pointer, so it is destroyed first.
    // openDataset replaces it on each call.
    std::unique_ptr<Dataset> dataset_;
    // The tests' own bridge to the office, apart from the exporter's. It may point to a dead
    // office after a kill, which is why it is reached through office().
    std::unique_ptr<OfficeConnection> office_;
    WordExporter exporter_;
    RecordingProgress progress_;
};

// Order matters: the environment must be complete before an export starts an office, since a
// process takes its environment at its start. QSKIP leaves the function at once, so nothing below
// runs without an installed Writer.
void WordTest::initTestCase()
{
    if (!QFileInfo::exists(kProgramFolder + QStringLiteral("/soffice.bin")))
        QSKIP(
            "LibreOffice Writer is not installed (no soffice.bin): install libreoffice-writer to run the Word "
            "export tests");
    QVERIFY(dir_.isValid());
    // The office shows its documents in windows, as for the user: on a display of its own.
    display_ = std::make_unique<XDisplay>(QSize(1280, 1024), XDisplay::WindowManager::None);
    // QTEST_MAIN has already created the QApplication, which keeps the display it was opened on.
    // The new value reaches what is started afterwards.
    qputenv("DISPLAY", display_->name().toUtf8());
    // The process id keeps parallel runs apart: process 4321 uses velunda-test-4321. officePids
    // looks for the same name to find the offices that belong to this run.
    pipe_ = QStringLiteral("velunda-test-%1").arg(QCoreApplication::applicationPid());
    qputenv("VELUNDA_OFFICE_PIPE", pipe_.toUtf8());
    // LibreOffice expects the profile as a file URL, hence the conversion. A profile of its own
    // matters because an office started on a profile already in use hands its work to the running
    // instance instead of starting separately.
    qputenv("VELUNDA_OFFICE_ARGS", QStringLiteral("-env:UserInstallation=%1")
                                       .arg(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("profile"))).toString())
                                       .toUtf8());

    const QString path = dir_.filePath(QStringLiteral("fixture.sqlite"));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // T holds both NULL and the empty string, and the expected tables show an empty cell for
    // either. U's single value is joined from char() calls so that characters invisible in an
    // editor can be seen here: 65279 is U+FEFF, 160 the no-break space, 769 the combining acute
    // accent and 8232 the line separator. It ends in two spaces on purpose, to show that nothing
    // trims it.
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TABLE T (ID INTEGER, NOME VARCHAR(40), SALA VARCHAR(10), OBS TEXT);"
                          "INSERT INTO T VALUES (1, 'Conceição Ângela', 'B-12', NULL);"
                          "INSERT INTO T VALUES (2, NULL, 'Lab ç', 'açaí & café');"
                          "INSERT INTO T VALUES (3, 'Zé', NULL, '');"
                          "CREATE TABLE U (TEXTO TEXT);"
                          "INSERT INTO U VALUES ('início' || char(65279) || ' 🎵 Łódź' || char(160) || 'x' || char(9) || "
                          "'‘aspas’ <b>&amp;</b> 中文 e' || char(769) || ' ' || char(8232) || 'fim  ');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // The raw handle has done its work once the tables exist; the tests read the file through
    // connection_.
    sqlite3_close(db);
    connection_.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
}

void WordTest::cleanupTestCase()
{
    // The bridge is let go while its office still runs, then the office is killed, and the display
    // goes last because the office's windows are on it. The check in between fails the run if an
    // office outlives the wait in killOffice.
    office_.reset();
    killOffice();
    QVERIFY(officePids().isEmpty());
    display_.reset();
}

Dataset& WordTest::openDataset(const QString& sql)
{
    // Destroys the dataset of the previous call, so a reference returned earlier must not be used
    // after another openDataset.
    dataset_ = std::make_unique<Dataset>(QStringLiteral("Tabela"), &connection_);
    dataset_->addSql(sql);
    dataset_->open();
    // Gives the second field a label that differs from its column name, so the expected headers
    // can show that labels are written: the query "select ID, NOME" yields the headers ID and
    // Professor(a). A query with one field keeps its name.
    if (dataset_->fieldCount() > 1)
        dataset_->field(1).setDisplayLabel(QStringLiteral("Professor(a)"));
    return *dataset_;
}

OfficeConnection& WordTest::office()
{
    // Keeps the bridge as long as it answers and connects again otherwise, so a restarted office
    // is picked up on the next call. When no connection comes about, the Error thrown below names
    // the pipe, and guarded turns it into a test failure.
    if (!office_ || !office_->answers())
        office_ = OfficeConnection::tryConnect(toOUString(pipe_), toOUString(kProgramFolder));
    if (!office_)
        throw Error(QStringLiteral("no office on ") + pipe_);
    return *office_;
}

// This process's second bridge to an office the exporter has just started (again) is now and
// then disposed during its first calls: once more on a new bridge then.
template <class F>
auto WordTest::onNewBridgeOnce(F&& call)
{
    // The call runs at most twice, and a second DisposedException goes on to the caller. It must
    // bear repeating and must fetch its UNO references itself, because those obtained over the old
    // bridge stay dead. Calls may nest: documentTitled wraps textDocuments, which wraps its own
    // work, so the inner work can run up to four times.
    try {
        return call();
    } catch (const lang::DisposedException&) {
        office_.reset();
        return call();
    }
}

QList<uno::Reference<text::XTextDocument>> WordTest::textDocuments()
{
    // The desktop lists components of several kinds. One that offers no XServiceInfo gives an
    // empty reference, which is() filters out before the service name is asked for.
    return onNewBridgeOnce([this] {
        QList<uno::Reference<text::XTextDocument>> documents;
        const uno::Reference<container::XEnumeration> components = office().desktop()->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            const uno::Reference<lang::XServiceInfo> info(components->nextElement(), uno::UNO_QUERY);
            if (info.is() && info->supportsService("com.sun.star.text.TextDocument"))
                documents << uno::Reference<text::XTextDocument>(info, uno::UNO_QUERY);
        }
        return documents;
    });
}

uno::Reference<text::XTextDocument> WordTest::documentTitled(const QString& title)
{
    // Finds a document by its first paragraph, where the export puts the title, and returns the
    // first match, so titles should differ between tests. Without a match the reference is empty,
    // and callers check is() before they use it.
    return onNewBridgeOnce([&] {
        for (const auto& document : textDocuments())
            if (firstParagraph(document) == title)
                return document;
        return uno::Reference<text::XTextDocument>();
    });
}

void WordTest::closeAllDocuments()
{
    // textDocuments returns a finished list, so closing does not disturb a running enumeration.
    // The argument true hands ownership over: whoever objects to the close at that moment has to
    // close the document later.
    for (const auto& document : textDocuments())
        uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
}

// The offices started on this test's pipe, by their command line.
QList<qint64> WordTest::officePids() const
{
    QList<qint64> pids;
    // The closing semicolon makes the name match as a whole: velunda-test-432 must not find the
    // office of velunda-test-4321.
    const QByteArray accept = "pipe,name=" + pipe_.toUtf8() + ";";
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // /proc also holds folders that are not processes, such as self and net; their names do
        // not convert to a number.
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process can end between the listing and this point, and then its files no longer open.
        // It counts as gone.
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray state = stat.readAll();
        // The stat line reads like "812 (soffice.bin) S 1 ...". The name in parentheses may itself
        // contain spaces or parentheses, so the search goes from the end, and the state is the
        // character two places after the last one. Z marks a process that has ended but whose
        // parent has not collected it yet, and it is not counted.
        const qsizetype close = state.lastIndexOf(')');
        if (cmdline.readAll().contains(accept) && close > 0 && state.mid(close + 2, 1) != "Z")
            pids << pid;
    }
    return pids;
}

void WordTest::killOffice()
{
    // SIGKILL gives the office no chance to say goodbye on its bridges, which is the sudden loss
    // that the tests want.
    for (qint64 pid : officePids())
        ::kill(pid_t(pid), SIGKILL);
    // The signal takes effect some time later, so this polls for up to 100 times 50 ms, about five
    // seconds. It returns silently when the time is up; a caller that depends on the end checks
    // officePids itself.
    for (int i = 0; i < 100 && !officePids().isEmpty(); ++i)
        QThread::msleep(50);
}

// Each row gives a query, the chosen fields and the whole expected table, header included. The
// hexadecimal literals supply bytes that plain SQL text cannot spell: x'41FF42' is A, a byte that
// is never valid in UTF-8, and B, and it arrives as A, U+FFFD, B.
void WordTest::table_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<ChosenFields>("fields");
    QTest::addColumn<QList<QStringList>>("cells");

    // The query finds no rows, so the header alone remains. Its first cell is ID although the
    // chosen text says Código: the header comes from the dataset's field and not from the text in
    // the list.
    QTest::newRow("header only") << QStringLiteral("select ID, NOME from T where ID > 9")
                                 << chosen({{"Código", 0}, {"Professor(a)", 1}})
                                 << QList<QStringList>{{QStringLiteral("ID"), QStringLiteral("Professor(a)")}};
    QTest::newRow("nulls and accents")
        << QStringLiteral("select ID, NOME, SALA, OBS from T order by ID")
        << chosen({{"ID", 0}, {"Professor(a)", 1}, {"SALA", 2}, {"OBS", 3}})
        << QList<QStringList>{
               {QStringLiteral("ID"), QStringLiteral("Professor(a)"), QStringLiteral("SALA"), QStringLiteral("OBS")},
               {QStringLiteral("1"), QStringLiteral("Conceição Ângela"), QStringLiteral("B-12"), QStringLiteral("")},
               {QStringLiteral("2"), QStringLiteral(""), QStringLiteral("Lab ç"), QStringLiteral("açaí & café")},
               {QStringLiteral("3"), QStringLiteral("Zé"), QStringLiteral(""), QStringLiteral("")}};
    // Writer cannot hold C0 controls but tab and line ends (it empties the cell): they arrive as U+FFFD.
    QTest::newRow("leading U+FEFF, invalid UTF-8, NUL and controls")
        << QStringLiteral(
               "select 4 as ID, CAST(x'EFBBBF416E61' AS TEXT) as NOME, CAST(x'41FF42' AS TEXT) as SALA, "
               "CAST(x'4100420143094420450B460C471F48' AS TEXT) as OBS")
        << chosen({{"ID", 0}, {"Professor(a)", 1}, {"SALA", 2}, {"OBS", 3}})
        << QList<QStringList>{
               {QStringLiteral("ID"), QStringLiteral("Professor(a)"), QStringLiteral("SALA"), QStringLiteral("OBS")},
               {QStringLiteral("4"), QStringLiteral("\uFEFFAna"), QStringLiteral("A\uFFFDB"),
                QStringLiteral("A\uFFFDB\uFFFDC\tD E\uFFFDF\uFFFDG\uFFFDH")}};
    // The tags and the &amp; have to arrive as the literal characters, and the tab, the line
    // separator and the trailing spaces have to survive. A path that interpreted markup or trimmed
    // its cells would fail here.
    QTest::newRow("every character")
        << QStringLiteral("select TEXTO from U") << chosen({{"TEXTO", 0}})
        << QList<QStringList>{{QStringLiteral("TEXTO")},
                              {QStringLiteral("início\uFEFF 🎵 Łódź\u00A0x\t‘aspas’ <b>&amp;</b> 中文 e\u0301 \u2028fim  ")}};
    // The columns follow the chosen list while the numbers point into the query. With positions 2,
    // 0, 1 the record (3, Zé, NULL) becomes an empty cell, 3, Zé.
    QTest::newRow("chosen order differs")
        << QStringLiteral("select ID, NOME, SALA from T order by ID desc")
        << chosen({{"SALA", 2}, {"ID", 0}, {"Professor(a)", 1}})
        << QList<QStringList>{{QStringLiteral("SALA"), QStringLiteral("ID"), QStringLiteral("Professor(a)")},
                              {QStringLiteral(""), QStringLiteral("3"), QStringLiteral("Zé")},
                              {QStringLiteral("Lab ç"), QStringLiteral("2"), QStringLiteral("")},
                              {QStringLiteral("B-12"), QStringLiteral("1"), QStringLiteral("Conceição Ângela")}};
}

void WordTest::table()
{
    QFETCH(QString, sql);
    QFETCH(ChosenFields, fields);
    QFETCH(QList<QStringList>, cells);
    guarded([&] {
        Dataset& tabela = openDataset(sql);
        // The data tag makes the title unique, so documentTitled cannot pick up the document of an
        // earlier row.
        const QString title = QStringLiteral("Turmas %1.DOC").arg(QString::fromUtf8(QTest::currentDataTag()));

        // The fourth argument asks for a new document. With false the export goes into the text
        // document that is open, as writesIntoTheOpenTextDocument shows, or into a new one when
        // there is none.
        exporter_.paraWord(tabela, fields, title, true, progress_);

        // The export walks the dataset itself and leaves it at its end.
        QVERIFY(tabela.eof());
        const auto document = documentTitled(title);
        QVERIFY(document.is());
        const WriterContent content = readWriterContent(document);
        QCOMPARE(content.paragraphs, (QStringList{title, QString()}));
        QVERIFY(content.hasTable);
        QCOMPARE(content.cells, cells);
        // One list of flags per table row, one flag per column: with three fields row 0 must be
        // true, true, true and each later row false, false, false.
        for (qsizetype r = 0; r < content.bold.size(); ++r)
            QCOMPARE(content.bold[r], QList<bool>(fields.size(), r == 0));
    });
}

// More rows than one block of cells holds: every row lands once, in order.
void WordTest::manyRowsInBlocks()
{
    guarded([&] {
        // The recursive query counts from 1. The condition looks at the previous number, so 699
        // still produces 700 and the series stops there.
        Dataset& tabela = openDataset(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < 700) select i as ID, 'linha ' || i as NOME from n"));
        // Earlier exports have left their positions in progress_, and the checks on the first
        // position and on the order below would see them.
        progress_ = {};
        exporter_.paraWord(tabela, chosen({{"Professor(a)", 1}, {"ID", 0}}), QStringLiteral("Longa.DOC"), true, progress_);

        const auto document = documentTitled(QStringLiteral("Longa.DOC"));
        const WriterContent content = readWriterContent(document, false);
        // 700 records and the header row. Because the header takes index 0, table row r holds the
        // record with ID r, without any shift in the loop.
        QCOMPARE(content.cells.size(), 701);
        for (int r = 1; r <= 700; ++r)
            QCOMPARE(content.cells[r], (QStringList{QStringLiteral("linha %1").arg(r), QString::number(r)}));
        // The progress moves while the rows go in, and ends on the last one.
        QCOMPARE(progress_.maximum, 700);
        // Three is the least that shows movement: the start, something in between and the end. The
        // order check below accepts a repeated position but no step back.
        QVERIFY2(progress_.positions.size() >= 3, qPrintable(QString::number(progress_.positions.size())));
        QCOMPARE(progress_.positions.first(), 0);
        QCOMPARE(progress_.positions.last(), 700);
        QVERIFY(std::is_sorted(progress_.positions.cbegin(), progress_.positions.cend()));
        // Rows added after the first block are not bold either.
        const WriterContent weights = readWriterContent(document);
        QCOMPARE(weights.bold.first(), (QList<bool>{true, true}));
        for (qsizetype r = 1; r < weights.bold.size(); ++r)
            QCOMPARE(weights.bold[r], (QList<bool>{false, false}));
    });
}

// The second row starts from a document that holds a table and no text of its own, so only empty
// paragraphs are expected after the exported table.
void WordTest::writesIntoTheOpenTextDocument_data()
{
    QTest::addColumn<bool>("startsWithTable");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("text") << false << QStringList{QStringLiteral("Texto anterior")};
    QTest::newRow("a table first") << true << QStringList{QString(), QString()};
}

// The title and the table go before what the document held.
void WordTest::writesIntoTheOpenTextDocument()
{
    QFETCH(bool, startsWithTable);
    QFETCH(QStringList, after);
    guarded([&] {
        // Leaves the document loaded next as the only candidate for the export, and makes the
        // count of one below meaningful.
        closeAllDocuments();
        // This address makes an empty Writer document and _blank gives it a new window. The window
        // matters, since the test reads the view settings from its controller.
        const uno::Reference<lang::XComponent> component = office().desktop()->loadComponentFromURL(
            "private:factory/swriter", "_blank", 0, {});
        const uno::Reference<text::XTextDocument> open(component, uno::UNO_QUERY_THROW);
        const uno::Reference<text::XText> body = open->getText();
        if (startsWithTable) {
            // A text table has to come from the factory of the document that will hold it, and its
            // size has to be set with initialize before it is inserted.
            const uno::Reference<text::XTextTable> table(
                uno::Reference<lang::XMultiServiceFactory>(open, uno::UNO_QUERY_THROW)
                    ->createInstance("com.sun.star.text.TextTable"),
                uno::UNO_QUERY_THROW);
            table->initialize(2, 2);
            // The final false inserts at the start without replacing a range.
            body->insertTextContent(body->getStart(), uno::Reference<text::XTextContent>(table.get()), false);
        } else {
            body->setString("Texto anterior");
        }
        const uno::Reference<beans::XPropertySet> view(open->getCurrentController(), uno::UNO_QUERY_THROW);
        // Proves that spell checking as you type is on beforehand; otherwise the check at the end,
        // that the export has switched it off, would show nothing.
        QCOMPARE(view->getPropertyValue("IsConstantSpellcheck"), uno::Any(true));

        exporter_.paraWord(openDataset(QStringLiteral("select ID, NOME from T order by ID")), chosen({{"ID", 0}}),
                           QStringLiteral("Aberto.DOC"), false, progress_);

        // Still one document: the export used the open one and did not add another.
        QCOMPARE(textDocuments().size(), 1);
        const WriterContent content = readWriterContent(open);
        QCOMPARE(content.paragraphs, (QStringList{QStringLiteral("Aberto.DOC"), QString()}));
        QCOMPARE(content.cells,
                 (QList<QStringList>{
                     {QStringLiteral("ID")}, {QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}}));
        // What the document held before has to stand unchanged behind the exported table, which is
        // checked apart from the title and the table themselves.
        QCOMPARE(content.after, after);
        QCOMPARE(content.tables, startsWithTable ? 2 : 1);
        QCOMPARE(view->getPropertyValue("IsConstantSpellcheck"), uno::Any(false));
    });
}

void WordTest::newDocumentWhenNoneIsOpen()
{
    guarded([&] {
        // The office keeps running without a document. The export passes false, as for an open
        // document, and has to fall back to making one.
        closeAllDocuments();
        QCOMPARE(textDocuments().size(), 0);

        exporter_.paraWord(openDataset(QStringLiteral("select ID, NOME from T order by ID")), chosen({{"Professor(a)", 1}}),
                           QStringLiteral("Nenhum.DOC"), false, progress_);

        QCOMPARE(textDocuments().size(), 1);
        const WriterContent content = readWriterContent(textDocuments().first());
        QCOMPARE(content.paragraphs, (QStringList{QStringLiteral("Nenhum.DOC"), QString()}));
        QCOMPARE(content.cells, (QList<QStringList>{{QStringLiteral("Professor(a)")},
                                                    {QStringLiteral("Conceição Ângela")},
                                                    {QStringLiteral("")},
                                                    {QStringLiteral("Zé")}}));
    });
}

void WordTest::secondExportReusesTheOffice()
{
    guarded([&] {
        Dataset& tabela = openDataset(QStringLiteral("select ID, NOME from T order by ID"));
        exporter_.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Primeira.DOC"), true, progress_);
        // The process list is taken after the first export, because that is what ensures an office
        // is running at all.
        const QList<qint64> pids = officePids();
        QCOMPARE(pids.size(), 1);
        // Documents of earlier tests may still be open, so the count is compared with this one
        // plus one and not with a fixed number.
        const qsizetype documents = textDocuments().size();

        exporter_.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Segunda.DOC"), true, progress_);

        QCOMPARE(officePids(), pids);
        QCOMPARE(textDocuments().size(), documents + 1);
        QVERIFY(documentTitled(QStringLiteral("Primeira.DOC")).is());
        QVERIFY(documentTitled(QStringLiteral("Segunda.DOC")).is());
    });
}

void WordTest::officeGoneBetweenExports_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("killed") << true;
    QTest::newRow("closed by the user") << false;
}

void WordTest::officeGoneBetweenExports()
{
    QFETCH(bool, killed);
    guarded([&] {
        Dataset& tabela = openDataset(QStringLiteral("select ID, NOME from T order by ID"));
        exporter_.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Antes.DOC"), true, progress_);
        const QList<qint64> before = officePids();
        QCOMPARE(before.size(), 1);
        // The two ways differ in what the exporter can notice. A kill cuts its bridge at once,
        // while closing the documents and calling terminate lets the office shut down in its own
        // order.
        if (killed) {
            killOffice();
        } else {
            closeAllDocuments();
            // Starts as true so that a DisposedException, thrown when the office is gone before it
            // has answered, counts as agreement. An office that refuses returns false and fails
            // the check below.
            bool terminated = true;
            try {
                terminated = office().desktop()->terminate();
            } catch (const lang::DisposedException&) {
                // The office may end before its answer reaches this side.
            }
            QVERIFY(terminated);
            // terminate can return before the process has ended. Without this wait of up to about
            // five seconds the next export could still meet the old office, and the comparison of
            // process ids would not hold.
            for (int i = 0; i < 100 && !officePids().isEmpty(); ++i)
                QThread::msleep(50);
            QVERIFY(officePids().isEmpty());
        }

        // The dataset stands at its end after the first export, so the four table rows expected
        // below also show that the export goes back to the first record.
        exporter_.paraWord(tabela, chosen({{"ID", 0}, {"Professor(a)", 1}}), QStringLiteral("Depois.DOC"), true, progress_);

        const QList<qint64> after = officePids();
        QCOMPARE(after.size(), 1);
        // A different process id proves that a new office was started and the old one not somehow
        // reached.
        QVERIFY(after != before);
        // Its second bridge is now and then disposed here (3 of 42 runs, 14 at a time).
        const int rows = onNewBridgeOnce([this] {
            // The lambda has to return a number, so it cannot use QVERIFY, which returns without a
            // value. -1 stands for a document that was not found and cannot be mistaken for a
            // number of rows.
            const auto document = documentTitled(QStringLiteral("Depois.DOC"));
            return document.is() ? int(readWriterContent(document).cells.size()) : -1;
        });
        // The header and the three records of T.
        QCOMPARE(rows, 4);
    });
}

// The row with one death expects "<no error>", which is what errorOf yields when the call throws
// nothing. The other expects the message that tells the user, in Portuguese, that the connection
// was lost during the export and to try again.
void WordTest::officeDiesDuringTheExport_data()
{
    QTest::addColumn<int>("deaths");
    QTest::addColumn<QString>("error");
    QTest::newRow("once: the export runs again") << 1 << QStringLiteral("<no error>");
    QTest::newRow("every time") << 2
                                << QStringLiteral(
                                       "O LibreOffice não respondeu: a conexão com ele se perdeu durante a "
                                       "exportação. Tente novamente.");
}

// The office killed while the rows go in: the export starts once more on a new office, and
// tells the user to try again when that one dies too.
void WordTest::officeDiesDuringTheExport()
{
    QFETCH(int, deaths);
    QFETCH(QString, error);
    guarded([&] {
        // Kills the office from inside the export's own progress reports, so the death falls
        // between two writes without a second thread. The kill returns after the wait in
        // killOffice, so the export's next call normally meets a dead bridge.
        struct KillingProgress : ExportProgress {
            std::function<void()> kill;
            int deaths = 0;
            int killed = 0;
            int p = 0;
            void setMaximum(int) override {}
            void setPosition(int position) override
            {
                p = position;
                // Position 0 passes, so the office dies when rows are already on their way. With
                // deaths 1 the first positive position kills and the repeated export then runs
                // undisturbed; with deaths 2 there is a kill left for the new office as well.
                if (position > 0 && killed < deaths) {
                    ++killed;
                    kill();
                }
            }
            int position() const override { return p; }
        } progress;
        progress.kill = [this] { killOffice(); };
        progress.deaths = deaths;
        Dataset& tabela = openDataset(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < 700) select i as ID, 'linha ' || i as NOME from n"));
        const QString title = QStringLiteral("Morte %1.DOC").arg(deaths);

        const QString failure = errorOf([&] {
            exporter_.paraWord(tabela, chosen({{"ID", 0}, {"Professor(a)", 1}}), title, true, progress);
        });

        // Shows that the deaths really happened; without it, an export that reported no progress
        // would pass the first row unnoticed.
        QCOMPARE(progress.killed, deaths);
        QCOMPARE(failure, error);
        if (deaths == 1) {
            // The bridge may still belong to the office that was killed, so it is dropped before
            // the search starts in the new one.
            office_.reset();
            const auto document = documentTitled(title);
            QVERIFY(document.is());
            // The complete table of 700 records and a header, so the second attempt began again
            // from the first record and did not carry on where the first one broke off.
            QCOMPARE(readWriterContent(document, false).cells.size(), 701);
        }
    });
}

void WordTest::closedDatasetAfterTheHeader()
{
    guarded([&] {
        // Declared fields, never opened: the export asked for before any query.
        Dataset tabela(QStringLiteral("Tabela"), &connection_);
        tabela.addSql(QStringLiteral("select ID, NOME from T"));
        tabela.declareFields({{QStringLiteral("ID"), FieldType::Integer}, {QStringLiteral("NOME"), FieldType::String, 40}});
        tabela.field(1).setDisplayLabel(QStringLiteral("Professor(a)"));
        // The expected message is taken from the dataset itself, so the test follows any change to
        // its wording. The check on "closed dataset" makes sure that the comparison is not made
        // with some other error.
        const QString expected = errorOf([&] { tabela.first(); });
        QVERIFY(expected.contains(QStringLiteral("closed dataset")));

        // The error of the dataset has to come through unchanged, and it comes late: the checks
        // below find a document with the title and the bold header row already written.
        QCOMPARE(errorOf([&] {
                     exporter_.paraWord(tabela, chosen({{"ID", 0}, {"Professor(a)", 1}}), QStringLiteral("Fechado.DOC"),
                                        true, progress_);
                 }),
                 expected);

        const auto document = documentTitled(QStringLiteral("Fechado.DOC"));
        QVERIFY(document.is());
        const WriterContent content = readWriterContent(document);
        QCOMPARE(content.paragraphs, (QStringList{QStringLiteral("Fechado.DOC"), QString()}));
        QCOMPARE(content.cells, (QList<QStringList>{{QStringLiteral("ID"), QStringLiteral("Professor(a)")}}));
        QCOMPARE(content.bold, (QList<QList<bool>>{{true, true}}));
    });
}

void WordTest::officeMissingThenFound()
{
    guarded([&] {
        // A fresh exporter on a pipe nobody serves: it has to start an office itself.
        WordExporter exporter;
        Dataset& tabela = openDataset(QStringLiteral("select ID, NOME from T order by ID"));
        // Points the exporter to a folder that does not exist. The changed pipe name is needed
        // too, since on pipe_ it could simply connect to an office left by an earlier test.
        qputenv("VELUNDA_OFFICE_PROGRAM", dir_.filePath(QStringLiteral("no-office")).toUtf8());
        qputenv("VELUNDA_OFFICE_PIPE", (pipe_ + QStringLiteral("-none")).toUtf8());
        const QString missing = errorOf([&] {
            exporter.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("X.DOC"), true, progress_);
        });
        // Restored before the first check, because a failing QVERIFY leaves the lambda and would
        // pass these values on to the later tests. The program variable is unset, as initTestCase
        // never set it, while the pipe gets its old name back.
        qunsetenv("VELUNDA_OFFICE_PROGRAM");
        qputenv("VELUNDA_OFFICE_PIPE", pipe_.toUtf8());
        QVERIFY2(missing.contains(dir_.filePath(QStringLiteral("no-office/soffice.bin"))), qPrintable(missing));
        QVERIFY(missing.contains(QStringLiteral("LibreOffice")));

        // The same exporter object is used again: a failed start must not stop it from working
        // once an office can be found.
        exporter.paraWord(tabela, chosen({{"ID", 0}}), QStringLiteral("Encontrado.DOC"), true, progress_);
        QVERIFY(documentTitled(QStringLiteral("Encontrado.DOC")).is());
    });
}

// Through the dialog the user clicks: the progress bar moves, the document shows its start
// (many pages down is where the rows end) and Writer speaks Portuguese.
void WordTest::fromTheExportDialog()
{
    guarded([&] {
        // The dialog's query leaves SALA null in every seventh record, so that empty cells occur
        // in the middle of a long table.
        Dataset& tabela = openDataset(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < 900) select i as ID, 'linha ' || i as NOME, "
                           "case when i % 7 = 0 then null else 'Sala ç ' || i end as SALA "
                           "from n"));
        TfExport dialog;
        dialog.setTabela(&tabela);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* source = dialog.findChild<QListWidget*>(QStringLiteral("lbOrigem"));
        // The fields are added one at a time and in the reverse of their order in the query, so
        // the document shows whether the order of the clicks decides the columns.
        for (const QString& name : {QStringLiteral("SALA"), QStringLiteral("ID")}) {
            // Clears what the previous round left selected, so that each click moves exactly the
            // field named.
            source->clearSelection();
            source->findItems(name, Qt::MatchExactly).constFirst()->setSelected(true);
            dialog.findChild<QToolButton*>(QStringLiteral("btIncluir"))->click();
        }
        dialog.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_2"))->click();
        dialog.findChild<QLineEdit*>(QStringLiteral("edNomDst"))->setText(QStringLiteral("Diálogo"));
        auto* bar = dialog.findChild<ExportProgressBar*>(QStringLiteral("ProgressBar1"));
        QList<int> values;
        // Connected before the click, since the export runs inside click() and has finished by the
        // time that returns.
        connect(bar, &QProgressBar::valueChanged, bar, [&values](int value) { values << value; });

        dialog.findChild<QPushButton*>(QStringLiteral("btOk"))->click();

        // The dialog has hidden itself but is still alive as a local variable, so its progress bar
        // can be asked afterwards.
        QVERIFY(!dialog.isVisible());
        QVERIFY2(values.size() >= 3, qPrintable(QString::number(values.size())));
        QCOMPARE(values.last(), 900);
        QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
        QCOMPARE(bar->exportMaximum(), 900);

        const auto document = documentTitled(QStringLiteral("Diálogo.DOC"));
        QVERIFY(document.is());
        const WriterContent content = readWriterContent(document, false);
        QCOMPARE(content.paragraphs, (QStringList{QStringLiteral("Diálogo.DOC"), QString()}));
        QCOMPARE(content.cells.size(), 901);
        QCOMPARE(content.cells.first(), (QStringList{QStringLiteral("SALA"), QStringLiteral("ID")}));
        // Records 7, 14 and so on have no room and expect an empty cell; record 8 expects "Sala ç
        // 8" and 8.
        for (int r = 1; r <= 900; ++r)
            QCOMPARE(content.cells[r],
                     (QStringList{r % 7 == 0 ? QString() : QStringLiteral("Sala ç %1").arg(r), QString::number(r)}));

        const DocumentView view = viewOf(office(), document);
        // 1000 twips are less than 0.7 inch, as an inch has 1440, so the window must show the very
        // top of the first page. The lower bound also catches the -1 that stands for unreadable
        // view data.
        QVERIFY2(view.visibleTop >= 0 && view.visibleTop < 1000, qPrintable(QString::number(view.visibleTop)));
        QCOMPARE(view.cursorPage, sal_Int16(1));
        QCOMPARE(view.defaultStyleName, QStringLiteral("Estilo de parágrafo Padrão"));
    });
}

// The two widths decide the page: eleven columns have to turn it to landscape and two have to
// leave it upright. The last row repeats the wide table at a larger size.
void WordTest::demoSchoolDocument_data()
{
    const QStringList every{QStringLiteral("NOME_PESSOA"), QStringLiteral("MATR_SIAPE"),      QStringLiteral("ANO_LET"),
                            QStringLiteral("PERIODO_LET"), QStringLiteral("DESC_DISCIPLINA"), QStringLiteral("DIA_SEM"),
                            QStringLiteral("HORA_INICIO"), QStringLiteral("HORA_FINAL"),      QStringLiteral("SIGLA_TURMA"),
                            QStringLiteral("COD_TURNO"),   QStringLiteral("SIGLA_SALA")};
    QTest::addColumn<int>("rows");  // 0: the demo school as installed; else one written with that many rows
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("every field") << 0 << every << true;
    QTest::newRow("teacher and room") << 0 << QStringList{QStringLiteral("NOME_PESSOA"), QStringLiteral("SIGLA_SALA")}
                                      << false;
    QTest::newRow("every field, 1,200 rows") << 1200 << every << true;
}

// The demo school's texts as a secretary exports them: Brazilian Portuguese whatever the
// locale, rulers in centimetres, landscape when the columns need it, no word broken inside
// itself, and the header row at the top of every printed page.
void WordTest::demoSchoolDocument()
{
    QFETCH(int, rows);
    QFETCH(QStringList, fields);
    QFETCH(bool, landscape);
    guarded([&] {
        // Taken once and passed both to the writer of the database and to the query, so the two
        // agree even when the year changes during the test.
        const int year = QDate::currentDate().year();
        // The file is named by the number of rows, so the two data rows with 0 share demo-0.sqlite
        // and installDemoSchool runs twice on the same path.
        const QString path = dir_.filePath(QStringLiteral("demo-%1.sqlite").arg(rows));
        if (rows == 0)
            installDemoSchool(path, year);
        else
            writeDemoSchool(path, {year, DemoSchoolOptions().seed, rows});
        Connection connection;
        Dataset tabela(QStringLiteral("ADOQryHorarios"), &connection);
        openBenchTimetable(connection, tabela, path, year);
        // Enough records to fill several pages, which the check on the repeated header further
        // down depends on.
        QVERIFY(tabela.rowCount() > 300);
        ChosenFields chosenFields;
        // The expected table starts with the field names as its header, and the loops collect the
        // fields in that same order, whatever their order in the dataset. A name that the dataset
        // does not have adds no column and shows up as a difference in the cells.
        QList<QStringList> expected{fields};
        for (const QString& name : fields)
            for (int f = 0; f < tabela.fieldCount(); ++f)
                if (tabela.field(f).fieldName() == name)
                    chosenFields.push_back({name, f});
        // Per column, the row of its longest text and the row of its longest word.
        QSet<int> longest{0};
        // Row numbers here are those of the table, so record r becomes r + 1, and 0, the header,
        // is in the set from the start. The strict comparisons keep the first of several equally
        // long texts. A column without any text leaves both numbers at 0, which is the header
        // again, and the set drops such repeats.
        for (const ChosenField& field : chosenFields) {
            int longestText = 0;
            int longestWord = 0;
            qsizetype textLength = 0;
            qsizetype wordLength = 0;
            for (int r = 0; r < tabela.rowCount(); ++r) {
                const QString text = tabela.text(r, field.position);
                if (text.size() > textLength)
                    textLength = text.size(), longestText = r + 1;
                for (const QString& word : text.split(u' '))
                    if (word.size() > wordLength)
                        wordLength = word.size(), longestWord = r + 1;
            }
            longest << longestText << longestWord;
        }
        for (int r = 0; r < tabela.rowCount(); ++r) {
            QStringList row;
            for (const ChosenField& field : chosenFields)
                row << tabela.text(r, field.position);
            expected << row;
        }
        const QString title = QStringLiteral("Demo %1.DOC").arg(QString::fromUtf8(QTest::currentDataTag()));

        exporter_.paraWord(tabela, chosenFields, title, true, progress_);

        const auto document = documentTitled(title);
        QVERIFY(document.is());
        const WriterContent content = readWriterContent(document, false);
        QCOMPARE(content.paragraphs, (QStringList{title, QString()}));
        QCOMPARE(content.cells, expected);
        QCOMPARE(isLandscape(document), landscape);
        // The language is checked on three levels, the document, its first paragraph and its
        // tables, since text can carry a language that differs from the document's.
        QCOMPARE(languageOf(document), QStringLiteral("pt-BR"));
        QCOMPARE(languageOf(uno::Reference<container::XEnumerationAccess>(document->getText(), uno::UNO_QUERY_THROW)
                                ->createEnumeration()
                                ->nextElement()
                                .get<uno::Reference<uno::XInterface>>()),
                 QStringLiteral("pt-BR"));
        QCOMPARE(languagesOfTables(document), QStringList{QStringLiteral("pt-BR")});
        const uno::Reference<beans::XPropertySet> viewSettings = uno::Reference<view::XViewSettingsSupplier>(
                                                                     document->getCurrentController(), uno::UNO_QUERY_THROW)
                                                                     ->getViewSettings();
        // Extracting from an Any leaves the variable alone when the type does not fit, so -1 would
        // remain and fail the comparison.
        sal_Int32 horizontal = -1;
        sal_Int32 vertical = -1;
        viewSettings->getPropertyValue("HorizontalRulerMetric") >>= horizontal;
        viewSettings->getPropertyValue("VerticalRulerMetric") >>= vertical;
        QCOMPARE(horizontal, sal_Int32(awt::FieldUnit::FUNIT_CM));
        QCOMPARE(vertical, sal_Int32(awt::FieldUnit::FUNIT_CM));

        // Called for its wait until the office is idle; the result is dropped. Where lines break
        // is known only after the layout.
        viewOf(office(), document);  // laid out
        // Looks at the rows where a break is most likely, the longest text and the longest word of
        // each column, instead of asking the office about each row of a long table.
        for (int row : longest)
            QVERIFY2(brokenWords(document, row).isEmpty(),
                     qPrintable(QStringLiteral("row %1: %2").arg(row).arg(brokenWords(document, row).join(u' '))));

        // Printed, every page opens with the header row (the first under the title).
        const QStringList pages = pdfPages(document, dir_.filePath(QStringLiteral("demo.pdf")));
        // More than two pages are needed to see the header repeated: the first page has it anyway.
        QVERIFY(pages.size() > 2);
        // For the two-column row the pattern is the start of the line, NOME_PESSOA, white space,
        // SIGLA_SALA and the end. The names consist of letters and underscores, so they need no
        // escaping.
        const QRegularExpression header(QStringLiteral("^\\s*") + fields.join(QStringLiteral("\\s+"))
                                        + QStringLiteral("\\s*$"));
        for (qsizetype p = 0; p < pages.size(); ++p) {
            QStringList lines = pages[p].split(u'\n');
            // Blank lines and the title are taken out, as the title stands above the table on the
            // first page. What is then the first line must be the header, on that page as on the
            // others.
            lines.removeIf([&](const QString& line) { return line.trimmed().isEmpty() || line.trimmed() == title; });
            QVERIFY2(!lines.isEmpty() && header.match(lines.first()).hasMatch(),
                     qPrintable(QStringLiteral("page %1 of %2 opens with: %3")
                                    .arg(p + 1)
                                    .arg(pages.size())
                                    .arg(lines.isEmpty() ? QString() : lines.first())));
        }
        // Closes the document at the end so that these long tables do not stay open in the office
        // that later tests share.
        uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
    });
}

void WordTest::secretStaysOutOfTheOffice_data()
{
    QTest::addColumn<bool>("readAtStartUp");
    QTest::newRow("read at start-up") << true;
    QTest::newRow("still in the environment") << false;
}

// The office outlives the program: neither its environment nor its command line holds the
// connection setting, whether or not the program read it first.
void WordTest::secretStaysOutOfTheOffice()
{
    QFETCH(bool, readAtStartUp);
    guarded([&] {
        // The process id makes the text particular to this run, so finding it in the office's data
        // could not be a coincidence.
        const QByteArray secret = "Segr3do-" + QByteArray::number(QCoreApplication::applicationPid());
        const QByteArray setting = "Provider=SQLOLEDB.1;Data Source=servidor,1433;User ID=velunda;Password=" + secret;
        // A process keeps the environment it was started with. Only an office started after the
        // variable is set can show whether the setting reaches it, so the running one has to go.
        killOffice();
        qputenv(connectionSettingVariable, setting);
        if (readAtStartUp) {
            const std::optional<ProgramConnection> read = readConnectionSetting();
            QVERIFY(read);
            QCOMPARE(read->connectionString, QString::fromUtf8(setting));
            // Reading the setting also removes the variable, so in this case the export starts the
            // office from an environment that no longer has it. In the other case the variable is
            // still set at that moment.
            QVERIFY(!qEnvironmentVariableIsSet(connectionSettingVariable));
            // Messages still say where the setting came from.
            QCOMPARE(SettingError(QStringLiteral("está vazia")).placed(read->settingPlace).text(),
                     QStringLiteral("A configuração ConnectionString (na variável de ambiente "
                                    "VELUNDA_CONNECTION_STRING) está vazia"));
        }

        exporter_.paraWord(openDataset(QStringLiteral("select ID, NOME from T order by ID")), chosen({{"ID", 0}}),
                           QStringLiteral("Segredo.DOC"), true, progress_);
        // Removed as soon as the export is over, before any check can leave the lambda, so that
        // later code does not find the setting.
        qunsetenv(connectionSettingVariable);

        const QList<qint64> pids = officePids();
        QCOMPARE(pids.size(), 1);
        const QByteArray environment = procFile(pids.first(), "environ");
        const QByteArray cmdline = procFile(pids.first(), "cmdline");
        // These two finds prove that both files were really read. procFile returns an empty array
        // on failure, and the checks for absence below would pass on that without meaning
        // anything.
        QVERIFY(environment.contains("LC_MESSAGES=pt_BR.UTF-8"));
        QVERIFY(cmdline.contains("pipe,name=" + pipe_.toUtf8()));
        QVERIFY(!environment.contains(secret));
        QVERIFY(!environment.contains(connectionSettingVariable));
        QVERIFY(!cmdline.contains(secret));
        QVERIFY(documentTitled(QStringLiteral("Segredo.DOC")).is());
    });
}

// QTEST_MAIN creates the QApplication that the dialog test needs for its widgets. The moc output
// is included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(WordTest)
#include "tst_word.moc"
