#pragma once

#include <QWidget>

class QCloseEvent;

// The small window shown while the program logs in to its server: "Conectando ao servidor
// <server>…" over a busy bar. It cannot be closed by the user and does not end the program.
class ConnectingWindow : public QWidget {
    Q_OBJECT

public:
    explicit ConnectingWindow(const QString& server, QWidget* parent = nullptr);

    static QString text(const QString& server);

protected:
    void closeEvent(QCloseEvent* event) override;
};
