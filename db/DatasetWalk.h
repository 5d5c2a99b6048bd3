#pragma once

class Dataset;

// A walk over a dataset's rows. While it lives the attached controls are suspended,
// so a step costs them nothing; however the walk ends they are resumed and told once
// where the dataset stands. BackToNotedRecord also puts the dataset back on the record
// it stood on when the walk began (if it is still open).
class DatasetWalk {
public:
    enum class End { BackToNotedRecord, WhereItStopped };

    DatasetWalk(Dataset& dataset, End end);
    DatasetWalk(const DatasetWalk&) = delete;
    DatasetWalk& operator=(const DatasetWalk&) = delete;
    ~DatasetWalk();

private:
    Dataset& dataset_;
    End end_;
    int noted_;
};
