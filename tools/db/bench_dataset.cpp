// Opens the timetable (all days, every shift) into a dataset and measures it beside
//  - a bare sqlite3_step loop reading the cells the dataset keeps, on a connection set up as
//    the dataset opens SQLite (no mutex, PRAGMA threads): the dataset's own cost on top of SQLite;
//  - what a user would otherwise get: the same loop on a connection with SQLite's defaults,
//    and the sqlite3 tool running the same statement with our extension loaded, output to
//    /dev/null.
// The open's peak memory, less the bare loop's (SQLite's sort), is compared with what the
// dataset holds once open: one copy of the rows.
// Each run takes the dataset and the loop set up alike one after the other, the one that
// goes first alternating; the ratios are the medians of the runs' ratios. Run through
// bench_dataset.sh.
//
//   velunda-bench-dataset DB --sqlite3 PATH --extension PATH [--year Y] [--semester S]
//                         [--campus C] [--runs N] [--plan]
#include "Connection.h"
#include "Dataset.h"
#include "Error.h"
#include "SideBySide.h"
#include "TimetableStatement.h"
#include "TsqlFunctions.h"
#include "Utf8Prefix.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Settings {
    QString database;
    QString sqlite3 = QStringLiteral("sqlite3");
    QString extension;
    int year = QDate::currentDate().year();
    int semester = 1;
    QString campus = QStringLiteral("1");
    int runs = 15;
    bool plan = false;
};

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current RSS.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

enum class Setup { Defaults, LikeTheDataset };

// Like the dataset's connection (db/SqliteBackend.cpp): no mutex, sorter threads.
constexpr int datasetThreads = 4;

sqlite3* openReadOnly(const Settings& s, Setup setup)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | (setup == Setup::LikeTheDataset ? SQLITE_OPEN_NOMUTEX : 0);
    if (sqlite3_open_v2(QFile::encodeName(s.database).constData(), &db, flags, nullptr) != SQLITE_OK)
        throw Error(QStringLiteral("cannot open %1").arg(s.database));
    registerTsqlFunctions(db);
    if (setup == Setup::LikeTheDataset)
        sqlite3_exec(db, QByteArray("PRAGMA threads = " + QByteArray::number(datasetThreads)).constData(), nullptr, nullptr,
                     nullptr);
    return db;
}

// What a pragma gives on a connection.
int pragma(sqlite3* db, const char* name)
{
    sqlite3_stmt* stmt = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, QByteArray("PRAGMA ").append(name).constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// The dataset's connection gives the loop's sorter threads (read through a dataset).
void checkSetUpAlike(Connection& connection, sqlite3* like)
{
    Dataset threads(QStringLiteral("threads"), &connection);
    threads.addSql(QStringLiteral("PRAGMA threads"));
    threads.open();
    const int dataset = threads.rowCount() == 1 ? threads.text(0, 0).toInt() : -1;
    if (dataset != pragma(like, "threads"))
        throw Error(QStringLiteral("the dataset's connection has %1 sorter threads, the bare loop's %2")
                        .arg(dataset)
                        .arg(pragma(like, "threads")));
}

// The hash of one row's cells, each with its null flag.
class RowHash {
public:
    void add(bool null, std::string_view text)
    {
        mix(null ? '\1' : '\0');
        for (const char c : text)
            mix(c);
        mix('\x1f');
    }
    std::uint64_t value() const { return h_; }

private:
    void mix(char c) { h_ = (h_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL; }
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

// The bare loop: prepare, bind, step through every row reading the cells the dataset keeps
// (the declared fields' columns), on a connection that stays open like the dataset's.
double bareLoop(sqlite3* db, const Settings& s, const QByteArray& sql, int& rows,
                std::vector<std::uint64_t>* hashes = nullptr, std::vector<std::string>* names = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":ANO"), s.year);
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":SEMESTRE"), s.semester);
    const int columns = sqlite3_column_count(stmt);
    // For the comparison: the result column of each declared field.
    const std::vector<FieldDef> fields = timetableFields();
    std::vector<int> columnOf;
    for (const FieldDef& f : fields)
        for (int c = 0; c < columns; ++c)
            if (f.name.compare(QString::fromUtf8(sqlite3_column_name(stmt, c)), Qt::CaseInsensitive) == 0) {
                columnOf.push_back(c);
                break;
            }
    if (columnOf.size() != fields.size())
        throw Error(QStringLiteral("a declared field is not in the statement"));
    std::size_t bytes = 0;
    rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (hashes) {
            RowHash h;
            for (size_t f = 0; f < fields.size(); ++f) {
                const int c = columnOf[f];
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                std::string_view value = text ? std::string_view(text, size_t(sqlite3_column_bytes(stmt, c)))
                                              : std::string_view();
                if (fields[f].type == FieldType::String && fields[f].size > 0)
                    value = value.substr(0, utf8Prefix(value, fields[f].size));
                h.add(!text, value);
            }
            hashes->push_back(h.value());
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, columnOf[0]));
            names->push_back(name ? name : "");
            bytes += 1;
        } else {
            for (const int c : columnOf) {
                if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
                    bytes += std::size_t(sqlite3_column_int64(stmt, c) & 1);
                else if (sqlite3_column_text(stmt, c))
                    bytes += std::size_t(sqlite3_column_bytes(stmt, c));
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (bytes == 0 && rows > 0)
        std::printf("(no bytes read)\n");
    return ms;
}

// (a): the sqlite3 tool; its own timer gives the statement's run time.
double commandLine(const Settings& s, const QString& script, double& processMs)
{
    QProcess process;
    process.setProgram(s.sqlite3);
    process.setArguments({QStringLiteral("-readonly"), s.database});
    process.setStandardInputFile(script);
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        throw Error(QStringLiteral("sqlite3 failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError())));
    processMs = double(timer.nsecsElapsed()) / 1e6;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    if (!m.hasMatch())
        throw Error(QStringLiteral("sqlite3 printed no run time: %1").arg(out));
    return m.captured(1).toDouble() * 1000.0;
}

// The dataset: open fetches every row into memory.
double datasetOpen(Connection& connection, const Settings& s, const QStringList& lines, int& rows, long& peakKb,
                   long& heldKb)
{
    Dataset ds(QStringLiteral("ADOQryHorarios"), &connection);
    ds.declareFields(timetableFields());
    ds.setSql(lines);
    ds.setParam(QStringLiteral("ANO"), s.year);
    ds.setParam(QStringLiteral("SEMESTRE"), s.semester);
    resetPeak();
    const long before = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    ds.open();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    peakKb = statusKb("VmHWM") - before;
    heldKb = statusKb("VmRSS") - before;
    rows = ds.recordCount();
    return ms;
}

// The dataset holds the same rows as the bare loop reads; ties in the teacher's name may
// come in another order (SQLite's sorter threads), which the ORDER BY allows, so the rows
// are compared as a multiset and the names in order.
void checkSameRows(Connection& connection, sqlite3* bareDb, const Settings& s, const QStringList& lines,
                   const QByteArray& sql)
{
    Dataset ds(QStringLiteral("ADOQryHorarios"), &connection);
    ds.declareFields(timetableFields());
    ds.setSql(lines);
    ds.setParam(QStringLiteral("ANO"), s.year);
    ds.setParam(QStringLiteral("SEMESTRE"), s.semester);
    ds.open();
    std::vector<std::uint64_t> datasetHashes, bareHashes;
    std::vector<std::string> bareNames;
    for (int r = 0; r < ds.rowCount(); ++r) {
        RowHash h;
        for (int f = 0; f < ds.fieldCount(); ++f)
            h.add(ds.isNull(r, f), ds.utf8(r, f));
        datasetHashes.push_back(h.value());
    }
    int rows = 0;
    bareLoop(bareDb, s, sql, rows, &bareHashes, &bareNames);
    for (int r = 0; r < ds.rowCount() && r < rows; ++r)
        if (QString::fromUtf8(ds.utf8(r, 0)).compare(QString::fromStdString(bareNames[size_t(r)]), Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("row %1: the dataset has the teacher %2, the bare loop %3")
                            .arg(r)
                            .arg(QString::fromUtf8(ds.utf8(r, 0)), QString::fromStdString(bareNames[size_t(r)])));
    std::sort(datasetHashes.begin(), datasetHashes.end());
    std::sort(bareHashes.begin(), bareHashes.end());
    if (datasetHashes != bareHashes)
        throw Error(
            QStringLiteral("the dataset's rows differ from the bare loop's (%1 and %2 rows)").arg(ds.rowCount()).arg(rows));
}

void printPlan(const Settings& s, const QByteArray& sql)
{
    sqlite3* db = openReadOnly(s, Setup::LikeTheDataset);
    const QByteArray explain = "EXPLAIN QUERY PLAN " + sql;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, explain.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        std::printf("query plan:\n");
        while (sqlite3_step(stmt) == SQLITE_ROW)
            std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

bool parse(const QStringList& args, Settings& s)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--plan"))
            s.plan = true;
        else if (a == QLatin1String("--sqlite3") && hasValue)
            s.sqlite3 = args[++i];
        else if (a == QLatin1String("--extension") && hasValue)
            s.extension = args[++i];
        else if (a == QLatin1String("--year") && hasValue)
            s.year = args[++i].toInt();
        else if (a == QLatin1String("--semester") && hasValue)
            s.semester = args[++i].toInt();
        else if (a == QLatin1String("--campus") && hasValue)
            s.campus = args[++i];
        else if (a == QLatin1String("--runs") && hasValue)
            s.runs = std::max(1, args[++i].toInt());
        else if (s.database.isEmpty() && !a.startsWith(QLatin1String("--")))
            s.database = a;
        else
            return false;
    }
    return !s.database.isEmpty() && !s.extension.isEmpty();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Settings s;
    if (!parse(app.arguments().mid(1), s)) {
        std::fprintf(stderr,
                     "usage: velunda-bench-dataset DB --sqlite3 PATH --extension PATH [--year Y] [--semester S] "
                     "[--campus C] [--runs N] [--plan]\n");
        return 2;
    }
    try {
        TimetableFilters filters;
        filters.campus = s.campus;
        const QStringList lines = buildTimetableStatement(filters);
        const QByteArray sql = lines.join(QStringLiteral("\r\n")).toUtf8();
        if (s.plan)
            printPlan(s, sql);

        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("timetable.sql"));
        {
            QFile f(script);
            if (!f.open(QIODevice::WriteOnly))
                throw Error(QStringLiteral("cannot write %1").arg(script));
            QByteArray extension = QFile::encodeName(s.extension);
            if (extension.endsWith(".so"))
                extension.chop(3);
            f.write(".load " + extension + "\n");
            f.write(".parameter set :ANO " + QByteArray::number(s.year) + "\n");
            f.write(".parameter set :SEMESTRE " + QByteArray::number(s.semester) + "\n");
            f.write(".output /dev/null\n.timer on\n");
            f.write(sql + ";\n");
        }

        Connection connection;
        connection.open(QStringLiteral("Provider=SQLite;Data Source=") + s.database);

        sqlite3* likeDb = openReadOnly(s, Setup::LikeTheDataset);
        sqlite3* defaultDb = openReadOnly(s, Setup::Defaults);
        checkSetUpAlike(connection, likeDb);
        std::vector<double> cli, cliProcess, like, bare, dataset, likeRatios, bareRatios, cliRatios;
        int likeRows = 0, bareRows = 0, datasetRows = 0;
        long peakKb = 0, heldKb = 0;
        const auto openDataset = [&] {
            long peak = 0, held = 0;
            const double ms = datasetOpen(connection, s, lines, datasetRows, peak, held);
            peakKb = std::max(peakKb, peak);
            heldKb = std::max(heldKb, held);
            return ms;
        };
        // SQLite's own peak (its sorter), which the open's peak holds beside the dataset.
        long loopPeakKb = 0;
        const auto likeLoop = [&] {
            resetPeak();
            const long before = statusKb("VmRSS");
            const double ms = bareLoop(likeDb, s, sql, likeRows);
            loopPeakKb = std::max(loopPeakKb, statusKb("VmHWM") - before);
            return ms;
        };
        for (int run = 0; run <= s.runs; ++run) {  // run 0 warms up
            // The dataset and the loop set up alike in turn, the first alternating; the
            // loop with SQLite's defaults and the tool before them in one run, after in the next.
            double d = 0, l = 0, b = 0, a = 0, processMs = 0;
            if (run % 2 == 0) {
                d = openDataset();
                l = likeLoop();
                b = bareLoop(defaultDb, s, sql, bareRows);
                a = commandLine(s, script, processMs);
            } else {
                a = commandLine(s, script, processMs);
                b = bareLoop(defaultDb, s, sql, bareRows);
                l = likeLoop();
                d = openDataset();
            }
            if (run == 0)
                continue;
            dataset.push_back(d);
            like.push_back(l);
            bare.push_back(b);
            cli.push_back(a);
            cliProcess.push_back(processMs);
            likeRatios.push_back(d / l);
            bareRatios.push_back(d / b);
            cliRatios.push_back(d / a);
        }
        if (likeRows != datasetRows || bareRows != datasetRows)
            throw Error(QStringLiteral("row counts differ: the dataset %1, the loops %2 and %3")
                            .arg(datasetRows)
                            .arg(likeRows)
                            .arg(bareRows));
        checkSameRows(connection, likeDb, s, lines, sql);
        sqlite3_close(likeDb);
        sqlite3_close(defaultDb);

        const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        const char* planted = std::getenv("VELUNDA_SLOW_DATASET_ROW_NS");
        if (planted && !*planted)
            planted = nullptr;
        std::printf("%d rows, %d runs; planted slowdown: %s; load %s\n", datasetRows, s.runs,
                    planted ? QByteArray(planted).append(" ns a row").constData() : "none", loadAverage().constData());
        std::printf("  dataset open                      median %8.1f ms (fastest %.1f)\n", median(dataset),
                    fastest(dataset));
        std::printf("  bare loop, set up as the dataset  median %8.1f ms (fastest %.1f)\n", median(like), fastest(like));
        std::printf("  bare loop, SQLite's defaults      median %8.1f ms (fastest %.1f)\n", median(bare), fastest(bare));
        std::printf("  sqlite3 tool                      median %8.1f ms (fastest %.1f); whole process %.1f ms\n",
                    median(cli), fastest(cli), median(cliProcess));
        std::printf("the same rows in the dataset as in the bare loop\n");
        const double ownCost = median(likeRatios), toolRatio = median(cliRatios);
        std::printf("dataset / bare loop set up alike: %.3fx, median of the runs' ratios (target <= 1.10x)%s\n", ownCost,
                    ownCost <= 1.10 ? "" : "  MISSED");
        std::printf("dataset / sqlite3 tool: %.2fx, median of the runs' ratios (target <= 1.00x)%s\n", toolRatio,
                    toolRatio <= 1.0 ? "" : "  MISSED");
        std::printf("dataset / bare loop with SQLite's defaults: %.2fx, median of the runs' ratios\n", median(bareRatios));
        const double perHundredK = datasetRows > 0 ? double(peakKb) * 100000.0 / datasetRows : 0;
        const double heldPerHundredK = datasetRows > 0 ? double(heldKb) * 100000.0 / datasetRows : 0;
        const double peakRatio = heldKb > 0 ? double(peakKb - loopPeakKb) / double(heldKb) : 0;
        std::printf(
            "peak memory of the open: %ld KiB, %.1f MiB per 100,000 rows (held while open: %.1f MiB); "
            "the bare loop's peak (SQLite's sort): %ld KiB\n",
            peakKb, perHundredK / 1024.0, heldPerHundredK / 1024.0, loopPeakKb);
        std::printf("(peak - the bare loop's peak) / held = %.2fx (target <= 1.15x)%s\n", peakRatio,
                    peakRatio <= 1.15 ? "" : "  MISSED");
        return ownCost <= 1.10 && toolRatio <= 1.0 && peakRatio <= 1.15 ? 0 : 1;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
