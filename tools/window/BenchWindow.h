#pragma once

#include "TfExport.h"

#include <QDir>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AttendanceSheet;
class QApplication;
class Dataset;
class QWidget;
class TfrmRelHorario;

// The program's main window and export dialog on a benchmark school
// (velunda-make-bench-db), shown (offscreen for the benchmarks), with the filters the
// benchmarks take: campus 1, the year, semester 1, every day, shift TODOS. Drives them
// the way a user does, through their buttons.
class BenchWindow {
public:
    BenchWindow(const QString& databasePath, int year);
    ~BenchWindow();

    TfrmRelHorario& window() { return *window_; }
    TfExport& dialog() { return *dialog_; }
    Dataset& timetable();
    AttendanceSheet& sheet();

    // Clicks "Consultar".
    void consultar();

    // With the timetable and the grid on the first row, as after "Consultar": clicks
    // "Exportar"; in the dialog, chooses the file type, types the name (without extension),
    // takes every field and clicks OK. Returns the seconds from the OK click until the
    // export has run, the dialog closed and the window handled what that left to do.
    double exportThroughDialog(TfExport::FileType type, const QString& name);

    // Clicks "Imprimir": the attendance sheet goes to its output device.
    void imprimir();

    // Clicks "Imprimir"; in the preview, pages through every page, each painted, and
    // closes it. Returns the seconds from the click until the preview has closed.
    double previewAllPages();

private:
    std::unique_ptr<TfrmRelHorario> window_;
    std::unique_ptr<TfExport> dialog_;
};

// Runs `act` on the next modal window to open, once it is on the screen.
void whenModalOpens(const std::function<void(QWidget*)>& act);

// Pages through every page of an open preview, painting each, and closes it.
void pageThroughAndClose(class ReportPreview& preview);

// The command line of the benchmarks through the window: DATABASE YEAR WORK RUNS.
struct WindowBenchArguments {
    QString database;
    int year = 0;
    QDir work;
    int runs = 1;
};

// Reads it, or prints the usage and returns nothing.
std::optional<WindowBenchArguments> readWindowBenchArguments(int argc, char** argv);

// A benchmark through the window, the application prepared as the program prepares it:
// reads the command line, clicks "Consultar" in the window and opens the same timetable
// into `alone`, a dataset of its own with no control attached; then runs `body`, whose
// result is the exit code. A wrong command line gives 2; an Error is printed and gives 1.
using WindowBenchmark = std::function<int(const WindowBenchArguments&, BenchWindow&, Dataset& alone)>;
int runWindowBenchmark(QApplication& app, int argc, char** argv, const WindowBenchmark& body);
