/*
 * Builds a grid of radio buttons whose ids in an exclusive button group are their item indexes.
 * User clicks and setItemIndex() both change the checked button, and the group's toggle signal
 * turns either into itemChosen().
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), items_(items), buttons_(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 10, 8, 2);
    grid->setVerticalSpacing(0);
    // Rounded up: 5 items in 2 columns give 3 per column, so item 3 lands at row 0, column 1.
    const int perColumn = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        grid->addWidget(button, i % perColumn, i / perColumn);
    }
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        for (QAbstractButton* b : buttons_->buttons())
            b->setObjectName(name + QLatin1Char('_') + QString::number(buttons_->id(b)));
    });
    // A switch toggles two buttons; only the newly checked one is reported, so clearing the choice
    // emits nothing.
    connect(buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemChosen(id);
    });
}

int RadioGroup::itemIndex() const
{
    return buttons_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
}

QAbstractButton* RadioGroup::button(int index) const
{
    return buttons_->button(index);
}
