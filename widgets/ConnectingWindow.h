#pragma once

#include <QDialog>

class QCloseEvent;

// The small window shown while the program logs in to its server: "Conectando ao servidor
// <server>…" over a busy bar; not modal. It cannot be closed by the user (close box, Escape)
// and does not end the program.
class ConnectingWindow : public QDialog {
    Q_OBJECT

public:
    explicit ConnectingWindow(const QString& server, QWidget* parent = nullptr);

    static QString text(const QString& server);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
