#pragma once

#include "ChosenField.h"
#include "Dataset.h"
#include "SqliteFixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QStringList>
#include <QString>
#include <memory>
#include <vector>

// The timetable's eleven fields over a SQLite table, two lessons the second of
// which has no room, and the dataset ADOQryHorarios on it (fields declared, closed).
class ExportFixture {
public:
    ExportFixture();

    Connection& connection() { return db_.connection(); }
    Dataset& horarios() { return horarios_; }

    // Adds lessons whose teacher's name is the given text (UTF-8); the dataset stays as it is.
    void addLessons(const std::vector<QByteArray>& names);

    // A dataset of one text field named "texto" over a single value (UTF-8; a null QByteArray: NULL), open.
    std::unique_ptr<Dataset> single(const QByteArray& value);

private:
    SqliteFixture db_;
    Dataset horarios_;
};

// The positions of the named fields of a dataset, as the dialog's target list gives them.
ChosenFields chosen(const Dataset& dataset, const QStringList& names);

// The bytes of a file; empty when it does not exist.
QByteArray fileBytes(const QString& path);

// The rows of a CSV file as Python's csv module reads them (";" between values), as a
// JSON array of arrays of texts; an empty array when /usr/bin/python3 fails.
QJsonArray pythonCsvRows(const QString& path, const QString& encoding);

// The header and every row of a dataset's fields as texts, as pythonCsvRows() gives them.
QJsonArray datasetRows(const Dataset& dataset);
