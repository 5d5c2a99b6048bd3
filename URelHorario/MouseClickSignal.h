#pragma once

#include <QObject>

class QWidget;

// Tells of each left mouse click into a widget (press and release inside it);
// keys and programmatic changes do not count.
class MouseClickSignal : public QObject {
    Q_OBJECT

public:
    explicit MouseClickSignal(QWidget* watched);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressed_ = false;
};
