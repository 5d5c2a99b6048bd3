#pragma once

#include <QAbstractListModel>
#include <QString>

class Dataset;

// The items of a lookup combo: one per row of the list dataset, showing the list
// field. Reads the dataset's rows in place; the owner calls reload() when they change.
class LookupListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit LookupListModel(QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    void setListField(const QString& name);
    void reload();  // rows and field resolved again

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Dataset* dataset_ = nullptr;
    QString listField_;
    int fieldIndex_ = -1;
    int rows_ = 0;
};
