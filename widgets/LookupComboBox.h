#pragma once

#include "DataLink.h"

#include <QByteArray>
#include <QComboBox>
#include <QElapsedTimer>
#include <QString>

class DataSource;
class LookupListModel;

// A drop-down list bound to a list dataset: it holds a selection (a key, or none)
// and shows the list field of the first row with that key, or nothing.
//
// - When the list opens, it stands on the first row with the held key and shows it;
//   else it stays on its first row and shows nothing (the key is kept).
// - A program selection makes the first row with that key the list's current row; a
//   user's choice, the row chosen, its key taken as the list holds it. Setting the key
//   already held changes nothing.
// - Closing the list keeps the key and shows nothing.
//
// Signals:
// - closeUp(): each time the drop-down closes (item chosen, Escape, click outside,
//   F4/Alt+Up), after the chosen item has become the selection. An open list without
//   rows drops down empty and closes at once: closeUp() follows straight away.
// - clicked(): each user selection: an item chosen from the drop-down (click or
//   Enter), or with the drop-down closed the Up/Down keys or typing the start of an
//   item's text; also when the item was already selected. Never for a selection the
//   program sets, nor for a click that only opens the drop-down.
// - changedWhileClosed(): after clicked(), when a user selection with the drop-down
//   closed (Up/Down, Home/End, PageUp/PageDown, typing) changed the key. A choice from
//   the drop-down gives closeUp() instead.
// The mouse wheel does not change the selection. The drop-down lies below the combo,
// as wide as it.
class LookupComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit LookupComboBox(QWidget* parent = nullptr);
    ~LookupComboBox() override;

    // The source must outlive the combo, or be replaced (setDataSource(nullptr)) first.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return link_.dataSource(); }
    void setKeyField(const QString& name);
    const QString& keyField() const { return keyField_; }
    void setListField(const QString& name);
    const QString& listField() const { return listField_; }

    // Program selections: no clicked() signal.
    void setKeyValue(const QString& key);
    void clearKey();
    bool hasKey() const { return hasKey_; }
    QString keyValue() const;  // empty without a key

    // Right after opening the list: select the key of the list's current row
    // (none when the list is closed or empty).
    void refreshSelection();

    void showPopup() override;
    void hidePopup() override;

signals:
    void closeUp();
    void clicked();
    void changedWhileClosed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void datasetEvent(DatasetEvent event);
    void onActivated(int row);
    void userSelect(int row, bool fromDropDown);
    void select(const QByteArray& key);
    void selectRow(int row);
    int firstRowWithKey(const QByteArray& key) const;
    void showKey();
    void searchTyped(const QString& text);
    void watchPopup();
    void popupHidden();

    DataLink link_;
    LookupListModel* model_;
    QString keyField_;
    QString listField_;
    QByteArray key_;  // UTF-8, as the list holds it
    bool hasKey_ = false;

    QObject* popup_ = nullptr;  // the drop-down's frame, once watched
    bool acceptEvent_ = false;  // the list is handling a click or Enter that may choose an item
    bool insideHidePopup_ = false;
    bool hiddenInside_ = false;  // the drop-down closed during hidePopup()
    bool closeUpAfterChoice_ = false;  // the drop-down closed on a choice: closeUp() follows activated()

    QString search_;
    QElapsedTimer searchClock_;
};
