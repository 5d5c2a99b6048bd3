/*
 * Starts Xvfb and, when asked, openbox as child processes, and holds the caller until each is
 * ready. The constructor reads the display number from a pipe, then hands the name made from it to
 * openbox through DISPLAY. The process ids it keeps let the destructor end and reap both.
 */
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t spawn(const char* const argv[], const char* display)
{
    const pid_t pid = fork();
    if (pid < 0)
        qFatal("fork: %s", strerror(errno));
    if (pid == 0) {
        if (display)
            setenv("DISPLAY", display, 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], const_cast<char* const*>(argv));
        // Reached only when execvp fails; _exit leaves the parent's buffered output and exit
        // handlers alone.
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Up to 50 waits of 20 ms, about a second, before SIGKILL. waitpid also reaps the child, so no
    // zombie stays.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        QThread::msleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

XDisplay::XDisplay(const QSize& screen, WindowManager manager)
{
    int fds[2];
    if (pipe(fds) != 0)
        qFatal("pipe: %s", strerror(errno));
    const QByteArray fd = QByteArray::number(fds[1]);
    const QByteArray geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()).toLatin1();
    const char* const xvfb[] = {"Xvfb",      "-displayfd", fd.constData(), "-screen", "0", geometry.constData(),
                                "-nolisten", "tcp",        nullptr};
    xvfb_ = spawn(xvfb, nullptr);
    // With the parent's write end closed, an Xvfb that dies early gives end of file, and the loop
    // below ends before its deadline.
    close(fds[1]);
    QByteArray number;
    pollfd wait{fds[0], POLLIN, 0};
    const QDeadlineTimer deadline(20000);
    while (!number.endsWith('\n') && poll(&wait, 1, int(deadline.remainingTime())) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.endsWith('\n'))
        qFatal("Xvfb did not start");
    name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    if (manager == WindowManager::Openbox) {
        // openbox runs its start-up command once it manages the screen.
        const QString flag = QDir::temp().filePath(QStringLiteral("openbox-ready-%1").arg(getpid()));
        // A flag left by an earlier run with the same process id would look like a ready openbox.
        QFile::remove(flag);
        const QByteArray startup = "touch " + flag.toLocal8Bit();
        const QByteArray display = name_.toLatin1();
        const char* const openbox[] = {"openbox", "--startup", startup.constData(), nullptr};
        openbox_ = spawn(openbox, display.constData());
        const QDeadlineTimer ready(20000);
        while (!QFile::exists(flag) && !ready.hasExpired())
            QThread::msleep(20);
        if (!QFile::remove(flag))
            qFatal("openbox did not start");
    }
}

XDisplay::~XDisplay()
{
    // openbox is a client of Xvfb, so it goes first; without a window manager its id is 0 and stop
    // returns at once.
    stop(openbox_);
    stop(xvfb_);
}
