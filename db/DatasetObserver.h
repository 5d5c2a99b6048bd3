#pragma once

class Dataset;

// What a control attached to a dataset is told.
enum class DatasetEvent {
    Opened,  // new rows, current row 0
    Closed,  // no rows
    Scrolled,  // the current row moved
    Resynced,  // controls resumed: anything may have changed
};

class DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void datasetEvent(Dataset& dataset, DatasetEvent event) = 0;
};
