/*
 * Steps the number in an attached line edit from two arrow buttons or the edit's Up and Down keys.
 * Clicks arrive through signals and keys through an event filter on the edit; both end in
 * stepBy(). The number is not stored here: each step parses the edit's current text.
 */
#include "UpDownSpinner.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

UpDownSpinner::UpDownSpinner(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it is, for instance in the edit.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(QStringLiteral("Aumentar"));
    down_->setAccessibleName(QStringLiteral("Diminuir"));
    connect(up_, &QToolButton::clicked, this, &UpDownSpinner::stepUp);
    connect(down_, &QToolButton::clicked, this, &UpDownSpinner::stepDown);
}

void UpDownSpinner::setEdit(QLineEdit* edit)
{
    if (edit_)
        edit_->removeEventFilter(this);
    edit_ = edit;
    if (edit_)
        edit_->installEventFilter(this);
}

void UpDownSpinner::setRange(int minimum, int maximum)
{
    min_ = minimum;
    // std::clamp needs min <= max, so setRange(5, 2) becomes 5 to 5. The shown text is not
    // adjusted until the next step.
    max_ = std::max(minimum, maximum);
}

void UpDownSpinner::stepUp()
{
    stepBy(1);
}

void UpDownSpinner::stepDown()
{
    stepBy(-1);
}

void UpDownSpinner::stepBy(int steps)
{
    if (!edit_)
        return;
    bool ok = false;
    const qlonglong shown = edit_->text().trimmed().toLongLong(&ok, 10);
    if (!ok)
        return;
    // The sum is clamped, not the start value: with range 0 to 100, stepping down from 150 by 1
    // gives 149, then 100.
    const qlonglong next = std::clamp<qlonglong>(shown + qlonglong(steps) * step_, min_, max_);
    const QString text = QString::number(next);
    // At a limit the text stays the same and setText() is skipped, which would otherwise move the
    // cursor.
    if (text != edit_->text())
        edit_->setText(text);
}

bool UpDownSpinner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress && isEnabled()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Some platforms set the keypad modifier on plain arrow keys. Other combinations, such as
        // Shift+Up, go on to the edit.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                stepUp();
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                stepDown();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize UpDownSpinner::sizeHint() const
{
    return QSize(17, edit_ ? edit_->sizeHint().height() : 21);
}
