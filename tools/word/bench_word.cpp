// Word export benchmark: the timetable of each benchmark school (the export's every field)
// into Writer, as the user runs it and beside the writer alone on the same rows:
//   window: the main window with its grid, "Consultar", then "Exportar", the export
//           dialog with every field, "Microsoft Word" and OK, offscreen;
//   alone:  the Word exporter on the same timetable opened into a dataset;
//   former: the exporter's former method on the same rows: one table whatever the size,
//           the page, font and widths as the exporter sets them;
//   tables: page tables at any size, up to twice the exporter's single table's size: what
//           one table costs there;
//   Writer: the office loading the document the exporter made, stored as an ODF file:
//           Writer's own time to lay out the same tables, for reference.
// Each time runs until the office has laid out the document and is idle (the targets);
// the time until the export returned (the dialog closed, the document shown at its start)
// is printed beside it. The fastest of N runs per side counts (one run from 5,000 rows
// on). Every document is read back and compared with the rows; then it is closed.
//   velunda-bench-word --year YYYY [--runs N] DB...
// Prints each run, one line per school with the machine's load, then the checks. A message
// box of the program, or an error in the export through the window, ends the benchmark
// with its text (exit code 2). Exit code 1 when the window is more than 1.2x the writer
// alone, when the time per row of the largest school is more than 1.5x that of the school
// of 1,000 rows, when 10,000 rows take 60 s or more, or when
// a document does not hold the rows. Talks to the office on VELUNDA_OFFICE_PIPE (started
// as VELUNDA_OFFICE_ARGS says) and ends it at the close.
#include "BenchTimetable.h"
#include "BenchWindow.h"
#include "Connection.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Error.h"
#include "ErrorBox.h"
#include "OfficeWordWriter.h"
#include "OfficeConnection.h"
#include "OfficeProcess.h"
#include "TfExport.h"
#include "TfrmRelHorario.h"
#include "UnoText.h"
#include "WordExporter.h"
#include "WriterReader.h"

#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XToolkitExperimental.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <cppuhelper/exc_hlp.hxx>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <cstdio>
#include <map>

using namespace css;

namespace {

// Seconds until the export returned (the dialog closed, the document shown at its start)
// and until the office had also laid out the whole document and was idle.
struct Times {
    double returned = 0;
    double idle = 0;
};

struct Measure {
    int rows = 0;
    QString load;  // the machine's load average while measured
    Times window;  // fastest runs
    Times alone;
    Times old;  // the exporter's former method: one table whatever the size
    Times tables;  // page tables at any size (below the single table's size only)
    Times loaded;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2) : QString();
}

// The text of the exception being handled, with its UNO type where it is one.
QString caughtText()
{
    try {
        throw;
    } catch (const Error& e) {
        return e.text();
    } catch (const uno::Exception& e) {
        return cppu::getCaughtException().getValueTypeName() == rtl::OUString()
                   ? toQString(e.Message)
                   : toQString(cppu::getCaughtException().getValueTypeName() + ": " + e.Message);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an exception of an unknown type");
    }
}

Times fastest(const std::vector<Times>& runs)
{
    Times best = runs.front();
    for (const Times& t : runs) {
        best.returned = std::min(best.returned, t.returned);
        best.idle = std::min(best.idle, t.idle);
    }
    return best;
}

class Bench {
public:
    // A message box of the program fails the benchmark with its text: offscreen, nothing
    // would close it.
    explicit Bench(int year) : year_(year), oneTable_(std::numeric_limits<int>::max()), pageTables_(0)
    {
        setMessageBoxHook([this](QMessageBox& box) { boxes_ << box.text(); });
    }
    ~Bench() { setMessageBoxHook({}); }

    // Fastest of `runs` runs per side, the sides alternating which goes first.
    Measure measure(const QString& db, int runs)
    {
        Connection connection;
        Dataset tabela(QStringLiteral("ADOQryHorarios"), &connection);
        openBenchTimetable(connection, tabela, db, year_);
        const QList<QStringList> expected = expectedCells(tabela);
        Measure m;
        m.rows = tabela.rowCount();
        if (m.rows >= 5000)
            runs = 1;  // half a minute a run
        BenchWindow& program = programWindow(db, m.rows);
        std::vector<Times> window, alone, loaded, old, tables;
        for (int run = 0; run < runs; ++run) {
            const auto throughWindow = [&] {
                window.push_back(exportThroughWindow(program, expected));
                std::printf("  %d rows, window: %.2f s (returned after %.2f s)\n", m.rows, window.back().idle,
                            window.back().returned);
            };
            const auto writerAlone = [&] {
                alone.push_back(exportAlone(tabela, expected));
                std::printf("  %d rows, writer alone: %.2f s (returned after %.2f s)\n", m.rows, alone.back().idle,
                            alone.back().returned);
                loaded.push_back(loadStored(expected));
                std::printf("  %d rows, Writer loading the same document: %.2f s (returned after %.2f s)\n", m.rows,
                            loaded.back().idle, loaded.back().returned);
                old.push_back(exportWith(oneTable_, QStringLiteral("Antigo"), expected));
                std::printf("  %d rows, the former method (one table): %.2f s (returned after %.2f s)\n", m.rows,
                            old.back().idle, old.back().returned);
                if (m.rows > OfficeWordWriter::kSingleTableRows * 2)
                    return;
                tables.push_back(exportWith(pageTables_, QStringLiteral("Tabelas"), expected));
                std::printf("  %d rows, page tables at any size: %.2f s (returned after %.2f s)\n", m.rows,
                            tables.back().idle, tables.back().returned);
            };
            if (run % 2 == 0) {
                throughWindow();
                writerAlone();
            } else {
                writerAlone();
                throughWindow();
            }
        }
        m.window = fastest(window);
        m.alone = fastest(alone);
        m.loaded = fastest(loaded);
        m.old = fastest(old);
        if (!tables.empty())
            m.tables = fastest(tables);
        m.load = loadAverage();
        return m;
    }

    // Before the windows go: a bridge to the office that closes takes this process's other
    // bridges to it along.
    void endOffice()
    {
        if (office_) {
            closeDocuments();
            office_->desktop()->terminate();
            office_.reset();
        }
        windows_.clear();
    }

    bool contentsEqual() const { return contentsEqual_; }

private:
    static QList<QStringList> expectedCells(const Dataset& tabela)
    {
        QList<QStringList> cells;
        QStringList header;
        for (int f = 0; f < tabela.fieldCount(); ++f)
            header << tabela.field(f).displayName();
        cells << header;
        for (int r = 0; r < tabela.rowCount(); ++r) {
            QStringList row;
            for (int f = 0; f < tabela.fieldCount(); ++f)
                row << (tabela.isNull(r, f) ? QString() : tabela.text(r, f));
            cells << row;
        }
        return cells;
    }

    OfficeConnection& office()
    {
        if (!office_) {
            const OfficeProcess process;
            office_ = OfficeConnection::tryConnect(toOUString(process.pipeName()), toOUString(process.programFolder()));
            if (!office_)
                throw Error(QStringLiteral("the office does not answer"));
        }
        return *office_;
    }

    // This process's own bridge to an office the exporter has just started (again) may be
    // disposed on its first calls: once more on a new bridge then.
    template <class F>
    void onOffice(F&& call)
    {
        try {
            call();
        } catch (const lang::DisposedException&) {
            office_.reset();
            call();
        }
    }

    // Until the office has done the layout and painting the export left it.
    void waitForOffice()
    {
        onOffice([this] {
            uno::Reference<awt::XToolkitExperimental>(awt::Toolkit::create(office().context()), uno::UNO_QUERY_THROW)
                ->processEventsToIdle();
        });
    }

    void closeDocuments()
    {
        const uno::Reference<container::XEnumeration> documents = office().desktop()->getComponents()->createEnumeration();
        while (documents->hasMoreElements())
            if (const uno::Reference<util::XCloseable> document(documents->nextElement(), uno::UNO_QUERY); document.is())
                document->close(true);
    }

    // The document titled `title` holds the title, an empty paragraph and the rows, the
    // header bold and the rows not; then it is stored as ODF at storeAs (unless empty) and
    // closed, so that every run finds the office alike.
    void check(const QString& title, const QList<QStringList>& expected, const QString& storeAs = {})
    {
        onOffice([&] { checkOnce(title, expected, storeAs); });
    }

    void checkOnce(const QString& title, const QList<QStringList>& expected, const QString& storeAs)
    {
        uno::Reference<text::XTextDocument> found;
        const uno::Reference<container::XEnumeration> documents = office().desktop()->getComponents()->createEnumeration();
        while (documents->hasMoreElements() && !found.is()) {
            const uno::Reference<text::XTextDocument> document(documents->nextElement(), uno::UNO_QUERY);
            if (document.is() && firstParagraph(document) == title)
                found = document;
        }
        bool equal = found.is();
        if (equal) {
            const WriterContent content = readWriterContent(found, false);
            const int last = int(expected.size()) - 1;
            equal = content.paragraphs == QStringList{title, QString()} && content.cells == expected
                    && boldOfRow(found, 0, 0) == QList<bool>(expected.first().size(), true)
                    && (last == 0 || boldOfRow(found, -1, -1) == QList<bool>(expected.first().size(), false));
        }
        if (!equal && found.is()) {
            const WriterContent content = readWriterContent(found, false);
            std::fprintf(stderr, "paragraphs %s; rows %d of %d\n", qPrintable(content.paragraphs.join(u'|')),
                         int(content.cells.size()), int(expected.size()));
            const auto differs = std::mismatch(expected.begin(), expected.end(), content.cells.begin(), content.cells.end());
            if (differs.first != expected.end())
                std::fprintf(stderr, "first row that differs: %s / expected %s\n",
                             qPrintable(differs.second != content.cells.end() ? differs.second->join(u'|') : QString()),
                             qPrintable(differs.first->join(u'|')));
        }
        if (!equal) {
            std::fprintf(stderr, "%s: the document does not hold the rows\n", qPrintable(title));
            contentsEqual_ = false;
        }
        if (found.is() && !storeAs.isEmpty()) {
            uno::Sequence<beans::PropertyValue> filter(1);
            filter.getArray()[0].Name = "FilterName";
            filter.getArray()[0].Value <<= rtl::OUString("writer8");
            uno::Reference<frame::XStorable>(found, uno::UNO_QUERY_THROW)->storeToURL(fileUrl(storeAs), filter);
        }
        if (found.is())
            uno::Reference<util::XCloseable>(found, uno::UNO_QUERY_THROW)->close(true);
    }

    static rtl::OUString fileUrl(const QString& path) { return toOUString(QUrl::fromLocalFile(path).toString()); }

    Times exportAlone(Dataset& tabela, const QList<QStringList>& expected)
    {
        const QString title = QStringLiteral("Sozinho %1.DOC").arg(++count_);
        NoProgress progress;
        Times times;
        QElapsedTimer timer;
        timer.start();
        exporter_.paraWord(tabela, allFields(tabela), title, true, progress);
        times.returned = double(timer.nsecsElapsed()) / 1e9;
        waitForOffice();
        times.idle = double(timer.nsecsElapsed()) / 1e9;
        storedTitle_ = title;
        check(title, expected, stored());
        return times;
    }

    // Another method on the same rows (one table whatever the size, or page tables at any
    // size), the document laid out alike otherwise.
    Times exportWith(OfficeWordWriter& writer, const QString& name, const QList<QStringList>& expected)
    {
        const QString title = QStringLiteral("%1 %2.DOC").arg(name).arg(++count_);
        NoProgress progress;
        Times times;
        QElapsedTimer timer;
        timer.start();
        writer.write(
            title, expected.first(), true, [&] { return WordWriter::Rows(expected.begin() + 1, expected.end()); }, progress);
        times.returned = double(timer.nsecsElapsed()) / 1e9;
        waitForOffice();
        times.idle = double(timer.nsecsElapsed()) / 1e9;
        check(title, expected);
        return times;
    }

    QString stored() const { return scratch_.filePath(QStringLiteral("stored.odt")); }

    // The document the exporter made last, loaded from its file as a user opens one.
    Times loadStored(const QList<QStringList>& expected)
    {
        Times times;
        QElapsedTimer timer;
        timer.start();
        office().desktop()->loadComponentFromURL(fileUrl(stored()), "_blank", 0, {});
        times.returned = double(timer.nsecsElapsed()) / 1e9;
        waitForOffice();
        times.idle = double(timer.nsecsElapsed()) / 1e9;
        check(storedTitle_, expected);
        return times;
    }

    // The main window as the program builds it, with its export dialog, after "Consultar".
    // Kept to the end, as the program keeps it for its whole run.
    BenchWindow& programWindow(const QString& db, int rows)
    {
        auto program = std::make_unique<BenchWindow>(db, year_);
        program->consultar();
        const int gridRows = program->window().findChild<DataGrid*>(QStringLiteral("dbgAlunos"))->model()->rowCount();
        if (gridRows != rows)
            throw Error(QStringLiteral("the grid shows %1 rows, the dataset has %2").arg(gridRows).arg(rows));
        windows_.push_back(std::move(program));
        return *windows_.back();
    }

    // "Exportar", then the dialog's OK with every field and "Microsoft Word".
    Times exportThroughWindow(BenchWindow& program, const QList<QStringList>& expected)
    {
        TfExport& dialog = program.dialog();
        const QString title = QStringLiteral("Janela %1").arg(++count_);
        Times times;
        times.idle = -1;
        QString failure;
        // The dialog is modal: it is filled in and confirmed once it shows. Nothing may escape
        // into the dialog's event loop, which would end in the window's guard and its box.
        QTimer::singleShot(0, &dialog, [&] {
            try {
                dialog.findChild<QToolButton*>(QStringLiteral("btExcTudo"))->click();
                dialog.findChild<QToolButton*>(QStringLiteral("btIncTudo"))->click();
                dialog.findChild<QRadioButton*>(QStringLiteral("RadioGroup1_2"))->click();
                dialog.findChild<QLineEdit*>(QStringLiteral("edNomDst"))->setText(title);
                QElapsedTimer timer;
                timer.start();
                dialog.findChild<QPushButton*>(QStringLiteral("btOk"))->click();
                times.returned = double(timer.nsecsElapsed()) / 1e9;
                waitForOffice();
                times.idle = double(timer.nsecsElapsed()) / 1e9;
            } catch (...) {
                failure = caughtText();
                dialog.reject();
            }
        });
        program.window().findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
        if (!boxes_.isEmpty())
            throw Error(QStringLiteral("the program showed a message: ") + boxes_.join(QStringLiteral(" / ")));
        if (!failure.isEmpty())
            throw Error(QStringLiteral("the export through the window failed: ") + failure);
        if (times.idle < 0)
            throw Error(QStringLiteral("the export dialog did not export"));
        check(title + QStringLiteral(".DOC"), expected);
        return times;
    }

    int year_;
    int count_ = 0;
    QTemporaryDir scratch_;
    QString storedTitle_;
    bool contentsEqual_ = true;
    QStringList boxes_;
    WordExporter exporter_;
    OfficeWordWriter oneTable_;
    OfficeWordWriter pageTables_;
    std::unique_ptr<OfficeConnection> office_;
    std::vector<std::unique_ptr<BenchWindow>> windows_;
};

int run(int year, int runs, const QStringList& databases)
{
    Bench bench(year);
    // The office started and warm before anything is timed.
    bench.measure(databases.first(), 1);
    std::map<int, Measure> measures;
    bool pass = true;
    for (const QString& db : databases) {
        const Measure m = bench.measure(db, runs);
        measures[m.rows] = m;
        const double ratio = m.window.idle / m.alone.idle;
        const bool ok = ratio <= 1.2;
        pass = pass && ok;
        std::printf(
            "%6d rows x 11 fields (load %s): window %7.2f s (%.2f ms/row; returned after %.2f s), exporter "
            "alone %7.2f s (%.2f ms/row): %.2fx (target <= 1.2) %s; the former method %7.2f s (%.2f ms/row), "
            "the window %.2fx that; Writer loading the same document %7.2f s (%.2f ms/row), the window "
            "%.2fx that\n",
            m.rows, qPrintable(m.load), m.window.idle, 1e3 * m.window.idle / m.rows, m.window.returned, m.alone.idle,
            1e3 * m.alone.idle / m.rows, ratio, ok ? "PASS" : "FAIL", m.old.idle, 1e3 * m.old.idle / m.rows,
            m.window.idle / m.old.idle, m.loaded.idle, 1e3 * m.loaded.idle / m.rows, m.window.idle / m.loaded.idle);
        if (m.tables.idle > 0)
            std::printf(
                "%6d rows: page tables at any size %7.2f s, the exporter alone %.2fx that, the former method "
                "%.2fx that\n",
                m.rows, m.tables.idle, m.alone.idle / m.tables.idle, m.old.idle / m.tables.idle);
    }
    bench.endOffice();
    const auto small = measures.find(1000);
    const Measure& large = measures.rbegin()->second;
    if (small != measures.end() && large.rows > 1000) {
        const auto growth = [&](Times Measure::*side) {
            return ((large.*side).idle / large.rows) / ((small->second.*side).idle / small->second.rows);
        };
        const bool ok = growth(&Measure::window) <= 1.5;
        pass = pass && ok;
        std::printf(
            "time per row at %d rows: %.2fx that at 1,000 (target <= 1.5) %s; the former method %.2fx; "
            "Writer loading the same document %.2fx\n",
            large.rows, growth(&Measure::window), ok ? "PASS" : "FAIL", growth(&Measure::old), growth(&Measure::loaded));
    }
    if (const auto big = measures.find(10000); big != measures.end()) {
        const bool ok = big->second.window.idle < 60;
        pass = pass && ok;
        std::printf(
            "10,000 rows from the window: %.1f s (target < 60 s) %s; the former method %.1f s; Writer loading "
            "the same document %.1f s\n",
            big->second.window.idle, ok ? "PASS" : "FAIL", big->second.old.idle, big->second.loaded.idle);
    }
    std::printf("documents read back equal to the rows: %s\n", bench.contentsEqual() ? "yes" : "NO");
    return pass && bench.contentsEqual() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int year = 0;
    int runs = 3;
    QStringList databases;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--year") && i + 1 < args.size())
            year = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else
            databases << args[i];
    }
    if (year == 0 || databases.isEmpty()) {
        std::fprintf(stderr, "usage: velunda-bench-word --year YYYY [--runs N] DB...\n");
        return 2;
    }
    try {
        return run(year, runs, databases);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
    } catch (...) {
        std::fprintf(stderr, "%s\n", qPrintable(caughtText()));
    }
    return 2;
}
