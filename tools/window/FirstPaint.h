#pragma once

#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <ctime>

// Watches every event of the application; once the first paint of the widget named
// `watched` is done (the event loop runs the queued call after the paint and its flush),
// prints the wall clock and quits.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString watched) : watched_(std::move(watched)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_ && watched->objectName() == watched_) {
            done_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    timespec now{};
                    clock_gettime(CLOCK_REALTIME, &now);
                    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString watched_;
    bool done_ = false;
};
