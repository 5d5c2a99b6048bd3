#pragma once

#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Watches every event of the application; once the first paint of the widget named
// `watched` is done (the event loop runs the queued call after the paint and its flush),
// prints the wall clock and quits, or ends the process at once when the paint comes
// before the main event loop runs (a login still waiting on its worker thread).
class FirstPaint : public QObject {
public:
    enum class Then { Quit, EndProcess };
    explicit FirstPaint(QString watched, Then then = Then::Quit) : watched_(std::move(watched)), then_(then)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_ && watched->objectName() == watched_) {
            done_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    timespec now{};
                    clock_gettime(CLOCK_REALTIME, &now);
                    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                    std::fflush(stdout);
                    if (then_ == Then::EndProcess)
                        std::_Exit(0);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString watched_;
    Then then_;
    bool done_ = false;
};
