// Word export benchmark: ROWS x 11 fields into Writer through the exporter, and on
// COMPARE rows the exporter beside the same table filled one cell at a time.
//   velunda-bench-word [--rows 1000] [--compare 200]
// Talks to the office on VELUNDA_OFFICE_PIPE (started as VELUNDA_OFFICE_ARGS says), and
// closes its documents unsaved and ends it at the close. Exit code 1 when the exporter is not 10 times faster.
#include "BenchTimetable.h"
#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "OfficeConnection.h"
#include "OfficeProcess.h"
#include "WordExporter.h"
#include "WriterDocument.h"
#include "UnoText.h"

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <sqlite3.h>

using namespace css;

namespace {

constexpr int kFields = 11;

void makeDatabase(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw Error(QStringLiteral("cannot create ") + path);
    QString create = QStringLiteral("CREATE TABLE T (ID INTEGER");
    for (int f = 1; f < kFields; ++f)
        create += QStringLiteral(", C%1 VARCHAR(30)").arg(f);
    sqlite3_exec(db, (create + QStringLiteral(")")).toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int r = 1; r <= rows; ++r) {
        QString insert = QStringLiteral("INSERT INTO T VALUES (%1").arg(r);
        for (int f = 1; f < kFields; ++f)
            insert += (r + f) % 13 == 0 ? QStringLiteral(", NULL") : QStringLiteral(", 'Turma %1 ção %2'").arg(r).arg(f);
        sqlite3_exec(db, (insert + QStringLiteral(")")).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void query(Dataset& tabela, int rows)
{
    tabela.close();
    tabela.clearSql();
    tabela.addSql(QStringLiteral("select * from T order by ID limit %1").arg(rows));
    tabela.open();
}

// Until the office has laid out and shown what was written: its idle work counts too.
double seconds(const OfficeConnection& office, const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    uno::Reference<awt::XToolkitExperimental>(awt::Toolkit::create(office.context()), uno::UNO_QUERY_THROW)
        ->processEventsToIdle();
    return double(timer.nsecsElapsed()) / 1e9;
}

void setWeight(const uno::Reference<table::XCellRange>& range, float weight)
{
    uno::Reference<beans::XPropertySet>(range, uno::UNO_QUERY_THROW)->setPropertyValue("CharWeight", uno::Any(weight));
}

// The same document written the slow way: every cell on its own, every row added alone.
void fillCellByCell(const OfficeConnection& office, Dataset& tabela, const QString& title)
{
    WriterDocument document = WriterDocument::take(office.desktop(), true);
    const uno::Reference<text::XTextTable> table = document.insertTitleAndTable(toOUString(title), kFields);
    const uno::Reference<table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
    for (int c = 0; c < kFields; ++c) {
        uno::Reference<text::XText>(cells->getCellByPosition(c, 0), uno::UNO_QUERY_THROW)
            ->setString(toOUString(tabela.field(c).displayName()));
        setWeight(cells->getCellRangeByPosition(c, 0, c, 0), awt::FontWeight::BOLD);
    }
    sal_Int32 row = 0;
    for (tabela.first(); !tabela.eof(); tabela.next()) {
        ++row;
        table->getRows()->insertByIndex(row, 1);
        setWeight(cells->getCellRangeByPosition(0, row, kFields - 1, row), awt::FontWeight::NORMAL);
        for (int c = 0; c < kFields; ++c)
            uno::Reference<text::XText>(cells->getCellByPosition(c, row), uno::UNO_QUERY_THROW)
                ->setString(toOUString(tabela.field(c).asString()));
    }
}

int run(int rows, int compare)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    makeDatabase(path, std::max(rows, compare));
    Connection connection;
    connection.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    Dataset tabela(QStringLiteral("Tabela"), &connection);
    WordExporter exporter;
    NoProgress progress;

    query(tabela, 1);
    QElapsedTimer start;
    start.start();
    exporter.paraWord(tabela, allFields(tabela), QStringLiteral("Início.DOC"), true, progress);
    std::printf("office start + first export (1 row): %.2f s\n", double(start.nsecsElapsed()) / 1e9);
    const OfficeProcess process;
    const auto office =
        OfficeConnection::tryConnect(toOUString(process.pipeName()), toOUString(process.programFolder()));
    if (!office)
        throw Error(QStringLiteral("the office does not answer"));

    query(tabela, compare);
    const double bulk = seconds(*office, [&] {
        exporter.paraWord(tabela, allFields(tabela), QStringLiteral("Bulk.DOC"), true, progress);
    });
    const double slow = seconds(*office, [&] { fillCellByCell(*office, tabela, QStringLiteral("Cell.DOC")); });
    const double ratio = slow / bulk;
    std::printf("%d rows x %d fields: export %.2f s, cell by cell %.2f s: %.1fx faster\n", compare, kFields, bulk,
                slow, ratio);

    query(tabela, rows);
    std::printf("export %d rows x %d fields: %.2f s\n", rows, kFields, seconds(*office, [&] {
                    exporter.paraWord(tabela, allFields(tabela), QStringLiteral("Bench.DOC"), true, progress);
                }));

    // Unsaved documents would make a windowed office ask before it ends.
    const uno::Reference<container::XEnumeration> documents = office->desktop()->getComponents()->createEnumeration();
    while (documents->hasMoreElements())
        if (const uno::Reference<util::XCloseable> document(documents->nextElement(), uno::UNO_QUERY); document.is())
            document->close(true);
    office->desktop()->terminate();
    return ratio >= 10 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rows = 1000;
    int compare = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--compare"))
            compare = args[i + 1].toInt();
    }
    try {
        return run(rows, compare);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (const uno::Exception& e) {
        std::fprintf(stderr, "%s\n", rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr());
    }
    return 2;
}
