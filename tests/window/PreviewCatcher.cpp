/*
 * Watches the application's events for a report preview being shown, and then, from the event
 * loop, counts it, saves its run as a PDF when a path is set, and dismisses it.
 */
#include "PreviewCatcher.h"

#include "Error.h"
#include "PageOutput.h"
#include "ReportPreview.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

PreviewCatcher::PreviewCatcher()
{
    qApp->installEventFilter(this);
}

PreviewCatcher::~PreviewCatcher()
{
    qApp->removeEventFilter(this);
}

bool PreviewCatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* preview = qobject_cast<ReportPreview*>(watched)) {
            // Once its dialog loop runs, so that closing it ends exec().
            QPointer<ReportPreview> shown(preview);
            QMetaObject::invokeMethod(
                this,
                [this, shown] {
                    if (shown)
                        take(*shown);
                },
                Qt::QueuedConnection);
        }
    return QObject::eventFilter(watched, event);
}

void PreviewCatcher::take(ReportPreview& preview)
{
    // Counted before the export, so a preview whose PDF fails still counts.
    ++shown_;
    try {
        if (!pdf_.isEmpty())
            writeRunPdf(preview.report(), preview.run(), pdf_);
    } catch (const Error& e) {
        qWarning("%s", qPrintable(e.text()));  // the test then finds no file
    }
    // Outside the try, so that the dialog closes after a caught Error too.
    preview.reject();
}
