#pragma once

#include <QString>

class Dataset;

// Binds a dataset to the controls and report that show it.
class DataSource {
public:
    DataSource(QString name, Dataset* dataset) : name_(std::move(name)), dataset_(dataset) {}
    const QString& name() const { return name_; }
    Dataset* dataset() const { return dataset_; }

private:
    QString name_;
    Dataset* dataset_;
};
