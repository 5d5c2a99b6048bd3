#pragma once

#include "Connection.h"
#include "DataSource.h"
#include "Dataset.h"

#include <QString>
#include <QTemporaryDir>

class Report;

// A timetable of `rows` lessons of the year 2026 (and one of 2025 that the statement leaves out)
// in a SQLite database of its own, and the dataset ADOQryHorarios over it, closed, with its
// statement and the parameter :ANO = 2026.
class SheetFixture {
public:
    explicit SheetFixture(int rows, const QString& firstName = QString());

    Dataset& horarios() { return horarios_; }
    DataSource* dsHorarios() { return &dsHorarios_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    static QString name(int row) { return QStringLiteral("PROFESSOR %1").arg(row + 1, 3, 10, QLatin1Char('0')); }

private:
    QTemporaryDir dir_;
    Connection connection_;
    Dataset horarios_;
    DataSource dsHorarios_;
};

// The main window's shading (nextDetailFill) as the detail band's before-print event of a
// sheet made without the window.
void installShading(Report& report);
