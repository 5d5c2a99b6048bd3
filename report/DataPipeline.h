#pragma once

#include <QString>
#include <functional>

class DataSource;
class Dataset;

// The report's view of a data source: opens the dataset when a run starts and walks its rows.
class DataPipeline {
public:
    explicit DataPipeline(DataSource* source);

    // Opens the dataset if it is closed, with the statement and parameter values it holds.
    // It stays open afterwards.
    void open();

    int rowCount() const;
    // Index of a field of the dataset; an unknown name throws the dataset's Error.
    int fieldIndex(const QString& name) const;
    QString text(int row, int field) const;

    // Stands the dataset on each of the rows [first, first + count) in turn and calls visit(row);
    // attached controls are not told, and the current row is put back afterwards.
    void walk(int first, int count, const std::function<void(int row)>& visit);

private:
    Dataset* dataset_;
};
