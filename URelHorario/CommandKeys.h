#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QAbstractButton;
class QShortcut;

// Window-wide keys for buttons that take no focus: each key clicks its button from wherever
// the focus is in the window, also where the focused control has a binding of its own for it
// (a text box's Ctrl+E). The keys are shown in the button's tooltip.
class CommandKeys : public QObject {
    Q_OBJECT

public:
    explicit CommandKeys(QWidget* window);

    // Ctrl+Return is the main keyboard's twin of Ctrl+Enter: it works, the tooltip shows Ctrl+Enter.
    void add(QAbstractButton* button, const QList<QKeySequence>& keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QList<QKeySequence> keys_;
};
