#pragma once

#include <QSize>
#include <QString>
#include <sys/types.h>

// A private X display for one test: Xvfb on a free display number (-displayfd), with
// openbox managing it when asked. Both are stopped by their process ids on destruction.
class XDisplay {
public:
    enum class WindowManager { None, Openbox };

    // Fails (qFatal) when Xvfb or openbox cannot start.
    XDisplay(const QSize& screen, WindowManager manager);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    QString name() const { return name_; }  // ":N"

private:
    pid_t xvfb_ = 0;
    pid_t openbox_ = 0;
    QString name_;
};
