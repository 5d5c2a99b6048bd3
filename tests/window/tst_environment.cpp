/*
 * Runs the real program as a child process and looks at it from outside through Linux's /proc. The
 * test builds a throwaway school database, passes its path and a password in the child's
 * environment, then polls the child's open file descriptors until the database appears among them.
 * Only then does it read the child's environment block, and it ends the child before judging what
 * was read.
 */
#include "DemoSchoolTemplate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Gives an empty array when the file cannot be opened, for instance once the process is gone, so
// callers must tell that apart from real content.
QByteArray procFile(qint64 pid, const QString& name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares link targets as plain text, so the path must be absolute and spelled as the kernel
// reports it. A vanished process lists no descriptors and gives false.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    return false;
}

}  // namespace

// The program started with the setting in VELUNDA_CONNECTION_STRING: once it has connected,
// its own /proc/<pid>/environ (what another process of the user's, or root, reads for as long
// as it runs) holds the variable's name at most, not its value.
class EnvironmentTest : public QObject {
    Q_OBJECT

private slots:
    void passwordLeavesTheEnvironment();
};

void EnvironmentTest::passwordLeavesTheEnvironment()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString school = dir.filePath(QStringLiteral("escola.sqlite"));
    installDemoSchool(school, QDate::currentDate().year());
    const QByteArray secret = "Segr3do-" + QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray setting = "Provider=SQLite;Data Source=" + school.toUtf8() + ";Password=" + secret;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELUNDA_CONNECTION_STRING"), QString::fromUtf8(setting));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VELUNDA_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();

    // Connected: the school's file is open.
    for (int i = 0; i < 300 && !holdsOpen(pid, school) && program.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    // The wait also ends when the program exits or after 300 rounds of 50 ms, about 15 s, so the
    // condition is asked once more.
    const bool connected = holdsOpen(pid, school);
    // Must come before the kill, because the /proc entry goes away with the process.
    const QByteArray environ = procFile(pid, QStringLiteral("environ"));
    program.kill();
    program.waitForFinished(5000);

    QVERIFY(connected);
    // Proves that the read worked: an empty array would pass both checks below.
    QVERIFY(environ.contains("QT_QPA_PLATFORM=offscreen"));
    QVERIFY2(!environ.contains(secret), "the password is still in /proc/<pid>/environ");
    // The full database path reached the child only inside the setting; the XDG variables share
    // just its folder.
    QVERIFY(!environ.contains(school.toUtf8()));
}

QTEST_MAIN(EnvironmentTest)
#include "tst_environment.moc"
