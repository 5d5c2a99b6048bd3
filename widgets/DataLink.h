#pragma once

#include "DatasetObserver.h"

#include <functional>

class DataSource;
class Dataset;

// A control's attachment to a data source: registers with its dataset and hands
// every event on. The dataset must outlive the link, or the link be pointed at
// another source (or none) before the dataset goes.
class DataLink : public DatasetObserver {
public:
    using Handler = std::function<void(DatasetEvent)>;

    explicit DataLink(Handler handler) : handler_(std::move(handler)) {}
    ~DataLink() override;
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    Dataset* dataset() const;  // nullptr without a source
    // Open with at least one row: the dataset has a current row.
    bool hasCurrentRow() const;

    void datasetEvent(Dataset& dataset, DatasetEvent event) override;

private:
    Handler handler_;
    DataSource* source_ = nullptr;
    Dataset* attached_ = nullptr;
};
