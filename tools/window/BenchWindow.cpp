/*
 * Drives the program's main window through its own widgets, found by object name, and times what
 * the clicks set off. Each driver that expects a dialog arms whenModalOpens before the click, so
 * the act runs from the event loop while the click is still being handled. runWindowBenchmark ties
 * it together: it runs the query in the window, opens the same timetable separately, and hands
 * both to the body once their row counts agree.
 */
#include "BenchWindow.h"

#include "AttendanceSheet.h"
#include "BenchTimetable.h"
#include "Connection.h"
#include "Dataset.h"
#include "LookupComboBox.h"
#include "Error.h"
#include "PageView.h"
#include "ProgramStartup.h"
#include "RadioGroup.h"
#include "ReportPreview.h"
#include "TfrmRelHorario.h"

#include <QApplication>
#include <QWindow>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

template <typename T>
T* child(QObject* parent, const char* name)
{
    // Searches all descendants, and gives null unless both the type and the object name match;
    // callers use the result unchecked, so the names must stay in step with the window's.
    return parent->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

void whenModalOpens(const std::function<void(QWidget*)>& act)
{
    // Owned by the application, since it must outlive this call; it polls until a modal window
    // turns up.
    auto* timer = new QTimer(qApp);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->windowHandle() && modal->windowHandle()->isExposed()) {
            // Stopped before the act, which may run the event loop itself: a further tick would
            // then act on the same window again.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

BenchWindow::BenchWindow(const QString& databasePath, int year)
{
    // The path is captured by value, so the function stays valid after the constructor's argument
    // is gone.
    window_ = std::make_unique<TfrmRelHorario>([databasePath] {
        return ProgramConnection(QStringLiteral("Provider=SQLite;Data Source=") + databasePath, variableSettingPlace());
    });
    dialog_ = std::make_unique<TfExport>();
    window_->setExportDialog(dialog_.get());
    window_->show();
    auto* campus = child<LookupComboBox>(window_.get(), "DBLookupComboBoxUnidades");
    campus->setKeyValue(QStringLiteral("1"));
    // The key was set from code, so the signal of a list being closed is sent by hand.
    emit campus->closeUp();
    child<QLineEdit>(window_.get(), "EditAno")->setText(QString::number(year));
    child<QCheckBox>(window_.get(), "CheckBoxTodososdias")->setChecked(true);
    child<RadioGroup>(window_.get(), "RadioGroupTurno")->setItemIndex(0);
    QApplication::processEvents();
}

BenchWindow::~BenchWindow()
{
    // Defined here because unique_ptr needs the complete TfrmRelHorario, which the header only
    // declares.
    dialog_.reset();
    window_.reset();
}

Dataset& BenchWindow::timetable()
{
    return *window_->session().findDataset(QStringLiteral("ADOQryHorarios"));
}

AttendanceSheet& BenchWindow::sheet()
{
    return *window_->findChild<AttendanceSheet*>();
}

void BenchWindow::consultar()
{
    child<QToolButton>(window_.get(), "SpeedButton4")->click();
}

double BenchWindow::exportThroughDialog(TfExport::FileType type, const QString& name)
{
    timetable().first();
    QApplication::processEvents();  // the grid follows, untimed
    QElapsedTimer timer;
    whenModalOpens([&timer, type, name](QWidget* modal) {
        // The enum value serves as the button's index, so FileType must keep the order of the
        // radio buttons.
        child<RadioGroup>(modal, "RadioGroup1")->setItemIndex(type);
        child<QLineEdit>(modal, "edNomDst")->setText(name);
        child<QToolButton>(modal, "btIncTudo")->click();
        // Started only now, so that filling in the dialog is not counted.
        timer.start();
        child<QPushButton>(modal, "btOk")->click();
    });
    child<QToolButton>(window_.get(), "SpeedButton2")->click();
    QApplication::processEvents();  // what the window does once control is back
    return double(timer.nsecsElapsed()) / 1e9;
}

void BenchWindow::imprimir()
{
    child<QToolButton>(window_.get(), "SpeedButtonImprimir")->click();
    QApplication::processEvents();
}

double BenchWindow::previewAllPages()
{
    QElapsedTimer timer;
    whenModalOpens([](QWidget* modal) {
        if (auto* preview = qobject_cast<ReportPreview*>(modal))
            pageThroughAndClose(*preview);
    });
    timer.start();
    imprimir();
    return double(timer.nsecsElapsed()) / 1e9;
}

void pageThroughAndClose(ReportPreview& preview)
{
    auto* view = preview.findChild<PageView*>(QStringLiteral("PageView"));
    for (int page = 0; page < preview.pageCount(); ++page) {
        preview.setCurrentPage(page);
        // Paints at once; a mere update() could be merged with the next page's, leaving pages
        // unpainted.
        view->repaint();
    }
    preview.accept();
}

std::optional<WindowBenchArguments> readWindowBenchArguments(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DATABASE YEAR WORK RUNS\n", argv[0]);
        return std::nullopt;
    }
    // A RUNS that is zero, negative or not a number becomes 1, so the medians have at least one
    // value.
    return WindowBenchArguments{QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]), QDir(QString::fromLocal8Bit(argv[3])),
                                std::max(1, std::atoi(argv[4]))};
}

int runWindowBenchmark(QApplication& app, int argc, char** argv, const WindowBenchmark& body)
{
    const std::optional<WindowBenchArguments> args = readWindowBenchArguments(argc, argv);
    if (!args)
        return 2;
    prepareApplication(app);
    try {
        BenchWindow window(args->database, args->year);
        window.consultar();
        Connection connection;
        // Declared after its connection, so it is destroyed before it.
        Dataset alone(QStringLiteral("ADOQryHorarios"), &connection);
        openBenchTimetable(connection, alone, args->database, args->year);
        // With different row counts the two sides would be timed on unequal work.
        if (alone.recordCount() != window.timetable().recordCount())
            throw Error(QStringLiteral("row counts differ: window %1, alone %2")
                            .arg(window.timetable().recordCount())
                            .arg(alone.recordCount()));
        return body(*args, window, alone);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
