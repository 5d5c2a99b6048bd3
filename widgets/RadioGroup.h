#pragma once

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

// A captioned group of radio items laid out in columns, filled column by column;
// the chosen item is an index, -1 while none is chosen. The items are named after
// the group: <name>_0, <name>_1, ...
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    const QStringList& items() const { return items_; }
    int itemIndex() const;
    void setItemIndex(int index);
    QAbstractButton* button(int index) const;

signals:
    // An item became the chosen one, by the user or by setItemIndex.
    void itemChosen(int index);

private:
    QStringList items_;
    QButtonGroup* buttons_;
};
