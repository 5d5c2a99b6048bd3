// Writes a school database of any size for benchmarks:
//   velunda-make-bench-db FILE [--rows N] [--year YYYY] [--seed S]
// N is the number of timetable rows of campus 1, current year, semester 1.
#include "DemoSchool.h"
#include "Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

// Turns the command line into a path and a DemoSchoolOptions, then hands both to writeDemoSchool
// and times that call. Nothing is written until the whole command line has parsed. The exit code
// is 2 for bad usage, 1 when an Error is caught and 0 on success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString path;
    DemoSchoolOptions options;
    // Stands when --rows is absent; year and seed then keep the defaults of DemoSchoolOptions.
    options.timetableRows = 100000;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        if ((a == QLatin1String("--rows") || a == QLatin1String("--year") || a == QLatin1String("--seed"))
            && i + 1 < args.size()) {
            // ++i consumes the value, so the loop doesn't take it for the file name.
            const int value = args[++i].toInt(&ok);
            if (a == QLatin1String("--rows"))
                options.timetableRows = value;
            else if (a == QLatin1String("--year"))
                options.currentYear = value;
            else
                options.seed = unsigned(value);
            // toInt returns 0 for text such as "abc", so its ok must be kept: the range test alone
            // would pass.
            ok = ok && value >= 0;
        } else if (path.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            path = a;
        } else {
            ok = false;
        }
        if (!ok) {
            // An empty path sends bad arguments to the same usage exit as a missing FILE.
            path.clear();
            break;
        }
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: velunda-make-bench-db FILE [--rows N] [--year YYYY] [--seed S]\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        writeDemoSchool(path, options);
        std::printf("%s: %d timetable rows for campus 1, semester 1, in %.2f s\n", qPrintable(path), options.timetableRows,
                    double(timer.elapsed()) / 1000.0);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
