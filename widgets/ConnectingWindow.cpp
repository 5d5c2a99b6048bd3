/*
 * Builds a dialog with a message over a progress bar and ignores the user's attempts to close it,
 * so the program must hide or delete it.
 */
#include "ConnectingWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ConnectingWindow::ConnectingWindow(const QString& server, QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ConnectingWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Velunda"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text(server), this);
    label->setObjectName(QStringLiteral("lbConectando"));
    layout->addWidget(label);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("pbConectando"));
    // Equal limits of 0 make the bar show activity without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setAccessibleName(label->text());
    layout->addWidget(bar);
    setAccessibleName(label->text());
    setMinimumWidth(320);
}

QString ConnectingWindow::text(const QString& server)
{
    if (server.isEmpty())
        return QStringLiteral("Conectando ao servidor…");
    return QStringLiteral("Conectando ao servidor %1…").arg(server);
}

// Escape in a dialog ends up here; the empty body keeps it open.
void ConnectingWindow::reject() {}

void ConnectingWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
