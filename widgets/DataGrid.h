#pragma once

#include "GridColumn.h"

#include <QTableView>
#include <vector>

class DataSource;
class QAbstractButton;
class DatasetTableModel;

// A read-only grid over a data source: a title row, an indicator column marking the
// dataset's current row, vertical lines between columns, whole-row selection of one
// or several rows (Ctrl, Shift). The row the user moves to becomes the dataset's
// current row; the grid follows the dataset's moves when control returns to the event
// loop. Pale-yellow cells, blue titles and indicator.
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The source must outlive the grid, or be replaced (setDataSource(nullptr)) first.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setColumns(std::vector<GridColumn> columns);
    DatasetTableModel* tableModel() const { return model_; }

    // The width a column gets: its own, else the field's display width in characters
    // times the average character width of the grid font, never narrower than its title
    // or its widest text.
    int columnWidthFor(int column) const;

    static QColor cellColor();  // RGB(251, 254, 199)
    static QColor titleColor();  // RGB(0, 128, 192)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyboardSearch(const QString& search) override;

private:
    void applyWidths();
    void followDataset(int row);
    void showCurrentRow();
    void moveDataset(const QModelIndex& current);

    DatasetTableModel* model_;
    QAbstractButton* corner_ = nullptr;
    bool following_ = false;
    bool followPending_ = false;
};
