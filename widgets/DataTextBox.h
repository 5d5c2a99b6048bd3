#pragma once

#include "DataLink.h"

#include <QLineEdit>
#include <QString>

class DataSource;

// A read-only text box showing one field of a data source's current row; empty
// while the dataset is closed or has no rows. Typing changes nothing.
class DataTextBox : public QLineEdit {
    Q_OBJECT

public:
    explicit DataTextBox(QWidget* parent = nullptr);
    ~DataTextBox() override;

    // The source must outlive the box, or be replaced (setDataSource(nullptr)) first.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& name);
    const QString& dataField() const { return field_; }

private:
    void refresh();

    DataLink link_;
    QString field_;
};
