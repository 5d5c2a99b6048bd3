// The peer of the program's start-up: a bare Qt Widgets window showing a label, linked to
// nothing but Qt Widgets. Prints the CLOCK_REALTIME nanoseconds once the label is painted
// and quits; tools/window/bench_window.sh subtracts the moment it launched it.
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint painted(QStringLiteral("label"));
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Velunda"), &window);
    label->setObjectName(QStringLiteral("label"));
    window.show();
    return app.exec();
}
