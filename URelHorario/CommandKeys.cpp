/*
 * Makes key sequences click buttons through window-wide shortcuts and stops focused widgets from
 * claiming those keys first. Registering keys adds them to one shared list. An application-wide
 * event filter compares each ShortcutOverride with that list, so a listed key goes to its
 * shortcut.
 */
#include "CommandKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QStringList>

CommandKeys::CommandKeys(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

void CommandKeys::add(QAbstractButton* button, const QList<QKeySequence>& keys)
{
    auto* shortcut = new QShortcut(window_);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    keys_ << keys;
    QStringList shown;
    for (const QKeySequence& key : keys)
        if (key[0].key() != Qt::Key_Return)
            shown << key.toString(QKeySequence::NativeText);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->text(), shown.join(QStringLiteral(", "))));
}

// A control of the window asks to keep one of these keys for itself: it does not get it.
bool CommandKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Widgets of a dialog have the dialog as their window(), so they keep their own bindings.
    if (widget->window() != window_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    // The keypad's Enter arrives with KeypadModifier set and would not equal a stored Ctrl+Enter;
    // this copy drops the modifier.
    const QKeySequence plain(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QKeySequence& k : std::as_const(keys_))
        if (k == pressed || k == plain) {
            // Ignored and consumed: the widget cannot accept the override, so Qt goes on to match
            // shortcuts.
            event->ignore();
            return true;
        }
    return false;
}
