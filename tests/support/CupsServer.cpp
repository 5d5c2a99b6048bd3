/*
 * Runs a private cupsd and drives it through the CUPS command-line tools. The constructor lays out
 * the folders, writes both configuration files, spawns cupsd and returns once its socket file
 * exists, so a queue can be added straight afterwards. Queue changes go through admin(), which
 * points the tool at that socket and turns a failure into an Error. pid_ is the shared state:
 * above zero it is a child not yet reaped, and -1 means there is nothing to stop.
 */
#include "CupsServer.h"

#include "Error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const char* const kPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        throw Error(QStringLiteral("CUPS test server: cannot write %1").arg(path));
}

}  // namespace

CupsServer::CupsServer()
{
    // QTemporaryDir creates its folder for the owner alone, hence the chmod below. The explicit
    // chmod on tmp and out also sidesteps the umask, which would trim a mode given at creation.
    const QString root = dir_.path();
    // cupsd's filters run as lp: the folder must be open to them, its scratch folders writable.
    chmod(QFile::encodeName(root).constData(), 0755);
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "out"})
        QDir(root).mkdir(QString::fromLatin1(sub));
    for (const char* sub : {"tmp", "out"})
        chmod(QFile::encodeName(dir_.filePath(QString::fromLatin1(sub))).constData(), 01777);

    writeFile(dir_.filePath(QStringLiteral("cupsd.conf")),
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n")
                  .arg(socketPath()));
    // FileDevice Yes lets cupsd accept the file: URI that addPdfQueue() gives its queues. arg()
    // replaces every %1 with the same root.
    writeFile(dir_.filePath(QStringLiteral("cups-files.conf")),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "TempDir %1/tmp\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\nFileDevice Yes\n")
                  .arg(root));

    const QByteArray conf = QFile::encodeName(dir_.filePath(QStringLiteral("cupsd.conf")));
    const QByteArray files = QFile::encodeName(dir_.filePath(QStringLiteral("cups-files.conf")));
    // With -f cupsd stays in the foreground, so pid_ is the daemon itself and not a parent that
    // exits after forking.
    const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", conf.constData(), "-s", files.constData(), nullptr};
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        pid_ = -1;
        throw Error(QStringLiteral("CUPS test server: cannot start /usr/sbin/cupsd (package cups)"));
    }
    QElapsedTimer clock;
    clock.start();
    // The socket file is the sign of readiness, polled every 20 ms for up to 10 s.
    while (!QFileInfo::exists(socketPath())) {
        const bool ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (ended || clock.elapsed() > 10000) {
            // waitpid has already reaped this child, so its PID may be reused; -1 keeps stop()
            // from signalling it. stop() is called here because the destructor does not run when
            // the constructor throws.
            if (ended)
                pid_ = -1;
            stop();
            throw Error(QStringLiteral("CUPS test server did not start"));
        }
        QThread::msleep(20);
    }
}

CupsServer::~CupsServer()
{
    stop();
}

void CupsServer::stop()
{
    // kill() with 0 or -1 would signal a whole group of processes, so the guard matters beyond
    // making repeated calls harmless.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

QString CupsServer::outputFile(const QString& name) const
{
    return dir_.filePath(QStringLiteral("out/%1.pdf").arg(name));
}

void CupsServer::addPdfQueue(const QString& name)
{
    // The place of -E counts: after -p it enables the queue and lets it accept jobs, before it
    // lpadmin would ask for encryption.
    admin(QStringLiteral("/usr/sbin/lpadmin"),
          {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
           QStringLiteral("file://") + outputFile(name), QStringLiteral("-P"), QString::fromLatin1(kPdfPpd)});
    admin(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), name});
}

void CupsServer::rejectJobs(const QString& name)
{
    admin(QStringLiteral("/usr/sbin/cupsreject"), {name});
}

void CupsServer::admin(const QString& program, const QStringList& arguments) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set only in the tool's environment; the test process keeps its own.
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // A tool that cannot be started also ends here, because waitForFinished() returns false.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Error(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAll())));
}
