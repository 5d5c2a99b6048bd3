/*
 * Recognises a click by pairing a left press with a left release over the same widget. The filter
 * just observes: pressed_ carries the state between the two events, and both still reach the
 * widget.
 */
#include "MouseClickSignal.h"

#include <QMouseEvent>
#include <QWidget>

MouseClickSignal::MouseClickSignal(QWidget* watched) : QObject(watched)
{
    watched->installEventFilter(this);
}

bool MouseClickSignal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Pressing another button clears the flag, so left down, right down, left up is no click.
        pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonRelease && pressed_) {
        pressed_ = false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* widget = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
            emit clicked();
    }
    return QObject::eventFilter(watched, event);
}
