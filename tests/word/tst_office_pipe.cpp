/*
 * Tests which pipe a Word export uses to reach its LibreOffice process, with real offices on an X
 * display and profiles of the test's own. The exports are steered through environment variables,
 * which belong to the whole process, so tests that change them for a while put them back before
 * their checks. The outcome is judged from outside: offices are found by their command lines in
 * /proc, sockets by lstat, and documents over a separate UNO connection. initTestCase prepares
 * what the exports need, and cleanup ends the offices after each run, so that the next one can
 * count on starting with none.
 */
#include "Dataset.h"
#include "Error.h"
#include "OfficeConnection.h"
#include "OfficePipe.h"
#include "OfficeProcess.h"
#include "OtherUser.h"
#include "SqliteFixture.h"
#include "UnoText.h"
#include "WordExporter.h"
#include "WriterReader.h"
#include "XDisplay.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace css;

namespace {

const QString kProgramFolder = QStringLiteral(VELUNDA_OFFICE_PROGRAM);

// An export needs a progress object; this one drops each update and keeps reporting position 0.
struct NoProgress : ExportProgress {
    void setMaximum(int) override {}
    void setPosition(int) override {}
    int position() const override { return 0; }
};

// Another user's listener (tests/word/foreign_listener.py) at a pipe's path.
class ForeignListener {
public:
    // As: the uid that binds the socket; listenAs: the uid that listens, or -1 for the
    // same; stale: bound and left without a listener.
    ForeignListener(const QString& path, const char* mode, uid_t as, int listenAs, bool stale)
    {
        // The script's arguments are the path, the mode and at most one more: the word stale,
        // which wins over listenAs, or the uid that is to listen.
        QStringList args{QStringLiteral(VELUNDA_FOREIGN_LISTENER), path, QLatin1String(mode)};
        if (stale)
            args << QStringLiteral("stale");
        else if (listenAs >= 0)
            args << QString::number(listenAs);
        // The change of user has to be arranged before the process starts.
        if (as != ::getuid())
            OtherUser::runAs(process_, as);
        process_.start(QStringLiteral(VELUNDA_PYTHON), args);
        // Blocks until the script prints its ready line, for up to 10 seconds, so that a test does
        // not go on before the socket is in place. A failure shows only in ready(), which the test
        // has to check.
        ready_ = process_.waitForReadyRead(10000) && process_.readLine().trimmed() == "ready";
    }
    ~ForeignListener()
    {
        // The wait lets the killed child end before process_ is destroyed.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool ready() const { return ready_; }
    // What it has printed since it was ready.
    QByteArray report()
    {
        // Gives output still on its way 200 ms to arrive. The text is gathered in output_, so a
        // later call returns the earlier output as well.
        process_.waitForReadyRead(200);
        output_ += process_.readAll();
        return output_;
    }

private:
    QProcess process_;
    bool ready_ = false;
    QByteArray output_;
};

struct PipeEntry {
    bool exists = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

// Uses lstat, so a symbolic link at the path is described itself and not followed. When nothing
// can be read there, exists is false and the mode is 0.
PipeEntry entryAt(const QString& path)
{
    struct stat info {};
    if (::lstat(path.toLocal8Bit().constData(), &info) != 0)
        return {};
    // The mode keeps its file type bits, which S_ISSOCK needs; modeText strips them for
    // comparison.
    return {true, info.st_uid, info.st_mode};
}

QString modeText(mode_t mode)
{
    // A socket's 0140700 becomes "700". The mask keeps the setuid, setgid and sticky bits, so
    // 01777 would show as "1777".
    return QString::number(mode & 07777, 8);
}

}  // namespace

// Another local user plants something at the office pipe's name: the export never talks to
// it, and still succeeds on an office of its own, on a pipe nobody else can open.
class OfficePipeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this after each data row, also when a check has failed and left the test early,
    // so offices do not carry over into the next row.
    void cleanup();
    void cleanupTestCase();
    void foreignPipeNeverUsed_data();
    void foreignPipeNeverUsed();
    void officePipeIsPrivateWhateverTheUmask();
    void eachSessionItsOwnPipe_data();
    void eachSessionItsOwnPipe();

private:
    QList<qint64> officePids() const { return officePidsOn(profileUrl_); }
    static QList<qint64> officePidsOn(const QString& profileUrl);
    QString pipeOf(qint64 pid) const;
    void killOffices();
    bool hasDocument(const QString& pipe, const QString& title);
    void exportTitled(WordExporter& exporter, const QString& title);

    QTemporaryDir dir_;
    std::unique_ptr<XDisplay> display_;
    std::unique_ptr<SqliteFixture> db_;
    // Declared after db_, whose connection it points to, so that it is destroyed first.
    std::unique_ptr<Dataset> tabela_;
    QString profileUrl_;
};

void OfficePipeTest::initTestCase()
{
    // A skip here skips all the tests of the class, not just this step.
    if (!QFileInfo::exists(kProgramFolder + QStringLiteral("/soffice.bin")))
        QSKIP(
            "LibreOffice Writer is not installed (no soffice.bin): install libreoffice-writer to run the office "
            "pipe tests");
    QVERIFY(dir_.isValid());
    display_ = std::make_unique<XDisplay>(QSize(1024, 768), XDisplay::WindowManager::None);
    // Has to be set before the first export, since an office inherits the environment it is
    // started in.
    qputenv("DISPLAY", display_->name().toUtf8());
    profileUrl_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("profile"))).toString();
    // A profile in the temporary folder keeps these offices apart from the user's own, and this
    // exact argument is what officePidsOn looks for.
    qputenv("VELUNDA_OFFICE_ARGS", "-env:UserInstallation=" + profileUrl_.toUtf8());
    db_ = std::make_unique<SqliteFixture>(
        "CREATE TABLE T (ID INTEGER, NOME VARCHAR(40));"
        "INSERT INTO T VALUES (1, 'Conceição'), (2, 'Zé');");
    tabela_ = std::make_unique<Dataset>(QStringLiteral("Tabela"), &db_->connection());
    tabela_->addSql(QStringLiteral("select ID, NOME from T order by ID"));
    tabela_->open();
}

void OfficePipeTest::cleanup()
{
    killOffices();
}

void OfficePipeTest::cleanupTestCase()
{
    // The offices go first, while the display they are running on still exists.
    killOffices();
    display_.reset();
}

// The offices on a profile of this test's.
QList<qint64> OfficePipeTest::officePidsOn(const QString& profileUrl)
{
    QList<qint64> pids;
    const QByteArray profile = "-env:UserInstallation=" + profileUrl.toUtf8();
    // Processes come and go during the scan; one whose files can no longer be opened is passed
    // over, as are folders whose name is not a number.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!number || !cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // The arguments are separated by zero bytes and compared whole, so an office on the folder
        // profile-umask is not mistaken for one on profile.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        const QByteArray state = stat.readAll();
        // The program name stands in parentheses and may itself contain some, so the last one is
        // sought. In "812 (soffice.bin) S 1" it is at 16, and the state letter two further on, at
        // 18.
        const qsizetype close = state.lastIndexOf(')');
        // Matches the office binary itself, not a launcher that carries the same arguments, and
        // leaves out runs that end after initialising. State Z is a process that has ended but was
        // not yet collected by its parent.
        if (args.contains(profile) && args.first().endsWith("soffice.bin") && args.contains("--nodefault")
            && !args.contains("--terminate_after_init") && close > 0 && state.mid(close + 2, 1) != "Z")
            pids << pid;
    }
    return pids;
}

// Takes the name from the office's own --accept argument, up to the semicolon. The result is empty
// if the process has gone or has no such argument.
QString OfficePipeTest::pipeOf(qint64 pid) const
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("--accept=pipe,name=([^;]+);"))
                                              .match(QString::fromUtf8(cmdline.readAll()));
    return match.captured(1);
}

// Ends the offices and removes the pipes they leave behind.
void OfficePipeTest::killOffices()
{
    QStringList pipes;
    for (qint64 pid : officePids()) {
        // The name must be read before the kill, because the command line disappears with the
        // process.
        pipes << OfficePipe(pipeOf(pid)).path();
        ::kill(pid_t(pid), SIGKILL);
    }
    // Waits for up to 100 rounds of 50 ms, about 5 seconds, for the offices to vanish. SIGKILL
    // gives them no chance to remove their sockets, so that is done here afterwards.
    for (int i = 0; i < 100 && !officePids().isEmpty(); ++i)
        QThread::msleep(50);
    for (const QString& path : pipes)
        QFile::remove(path);
}

// A second bridge of this process to an office just started is now and then disposed during
// its first calls (as in the Word test): read once more on a new bridge then.
bool OfficePipeTest::hasDocument(const QString& pipe, const QString& title)
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            // Without a connection the answer is false at once; only a disposed bridge leads to
            // the second attempt.
            const auto office = OfficeConnection::tryConnect(toOUString(pipe), toOUString(kProgramFolder));
            if (!office)
                return false;
            const uno::Reference<container::XEnumeration> components
                = office->desktop()->getComponents()->createEnumeration();
            while (components->hasMoreElements()) {
                // The desktop may hold components that are not text documents; the query leaves
                // the reference empty for those. An export is recognised by its title standing in
                // the first paragraph.
                const uno::Reference<text::XTextDocument> document(components->nextElement(), uno::UNO_QUERY);
                if (document.is() && firstParagraph(document) == title)
                    return true;
            }
            return false;
        } catch (const lang::DisposedException& e) {
            // DisposedException derives from uno::Exception, so its handler has to come first.
            // Leaving it without a return is what starts the next attempt.
            qWarning() << toQString(e.Message);
        } catch (const uno::Exception& e) {
            qWarning() << toQString(e.Message);
            return false;
        }
    }
    return false;
}

// QFAIL marks the test as failed but returns only from this helper; the calling test continues
// with its next statement.
void OfficePipeTest::exportTitled(WordExporter& exporter, const QString& title)
{
    NoProgress progress;
    try {
        exporter.paraWord(*tabela_, {{QStringLiteral("NOME"), 1}}, title, true, progress);
    } catch (const Error& e) {
        QFAIL(qPrintable(e.text()));
    }
}

// The rows vary who owns the entry, its mode and who listens behind it.
void OfficePipeTest::foreignPipeNeverUsed_data()
{
    QTest::addColumn<bool>("bindsAsPlanter");  // else as the user, as an office started with umask 000 would
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("listenAs");  // -1: the one that binds
    QTest::addColumn<bool>("stale");
    QTest::addColumn<bool>("connects");  // the export may connect (and then send nothing)
    QTest::newRow("another user listens, open to all") << true << QByteArray("777") << -1 << false << false;
    QTest::newRow("another user's socket left behind") << true << QByteArray("777") << -1 << true << false;
    QTest::newRow("the user's socket, open to others") << false << QByteArray("777") << -1 << false << false;
    // Owner and mode of the entry look right in this row, and only the listening process belongs
    // to someone else. That is why a connection is allowed here, while sending data is not.
    QTest::newRow("the user's socket, another user listening")
        << false << QByteArray("700") << int(OtherUser::planter) << false << true;
}

// Plants a socket at the default name, exports twice with one exporter, then checks the office's
// own pipe, what the listener saw and that the planted entry is unchanged.
void OfficePipeTest::foreignPipeNeverUsed()
{
    QFETCH(bool, bindsAsPlanter);
    QFETCH(QByteArray, mode);
    QFETCH(int, listenAs);
    QFETCH(bool, stale);
    QFETCH(bool, connects);
    // Only rows that need a second uid are skipped; the one in which the user both binds and
    // listens runs without it.
    if ((bindsAsPlanter || listenAs >= 0) && !OtherUser::available())
        QSKIP(qPrintable(OtherUser::unavailableReason()));
    // The name the export takes by default: the user's and this session's (the test's display).
    qunsetenv("VELUNDA_OFFICE_PIPE");
    const QString planted = OfficeProcess().pipeName();
    // Shows that the default name follows the display: for a display :5 it has to end in _5.
    QVERIFY2(planted.endsWith(display_->name().replace(u':', u'_')), qPrintable(planted));
    const OfficePipe plantedPipe(planted);
    // A socket cannot be bound at a path that already exists, so a leftover is cleared first.
    QFile::remove(plantedPipe.path());
    {
        // The inner block ends the listener before its path is removed below.
        ForeignListener listener(plantedPipe.path(), mode.constData(), bindsAsPlanter ? OtherUser::planter : ::getuid(),
                                 listenAs, stale);
        QVERIFY(listener.ready());
        const PipeEntry before = entryAt(plantedPipe.path());
        QVERIFY(before.exists);
        qInfo("planted %s: uid %u, mode %s", qPrintable(plantedPipe.path()), before.owner,
              qPrintable(modeText(before.mode)));

        WordExporter exporter;
        exportTitled(exporter, QStringLiteral("Primeira.DOC"));

        const QList<qint64> pids = officePids();
        QCOMPARE(pids.size(), 1);
        const QString pipe = pipeOf(pids.first());
        // The planted name ends in the display's name, so a name of just the prefix and 32 hex
        // digits shows that the exporter chose another one.
        QVERIFY2(QRegularExpression(QStringLiteral("^velunda-[0-9a-f]{32}$")).match(pipe).hasMatch(), qPrintable(pipe));
        const PipeEntry own = entryAt(OfficePipe(pipe).path());
        qInfo("the export's own pipe %s: uid %u, mode %s", qPrintable(OfficePipe(pipe).path()), own.owner,
              qPrintable(modeText(own.mode)));
        QVERIFY(S_ISSOCK(own.mode));
        QCOMPARE(own.owner, ::getuid());
        QCOMPARE(modeText(own.mode), QStringLiteral("700"));
        QVERIFY(hasDocument(pipe, QStringLiteral("Primeira.DOC")));

        // The name is kept: the next export goes to the same office, not to the planted pipe.
        exportTitled(exporter, QStringLiteral("Segunda.DOC"));
        // The same list of processes means that the second export started no further office.
        QCOMPARE(officePids(), pids);
        QVERIFY(hasDocument(pipe, QStringLiteral("Segunda.DOC")));

        // Read after both exports, so it covers the two of them. The checks look for the words the
        // listener prints about connections and received data.
        const QByteArray report = listener.report();
        qInfo("the planted listener saw: %s", report.isEmpty() ? "nothing" : report.simplified().constData());
        QVERIFY2(!report.contains("bytes"), report.constData());
        if (!connects)
            QVERIFY2(!report.contains("connection"), report.constData());
        // The exporter must leave the planted entry alone. Had it been deleted, entryAt would
        // return mode 0, which no socket has.
        const PipeEntry after = entryAt(plantedPipe.path());
        QCOMPARE(after.owner, before.owner);
        QCOMPARE(after.mode, before.mode);
    }
    QFile::remove(plantedPipe.path());
}

// Whatever the program's umask, the office's pipe and profile are the user's alone.
void OfficePipeTest::officePipeIsPrivateWhateverTheUmask()
{
    // The process id keeps test runs going on at the same time from sharing a pipe.
    const QString pipe = QStringLiteral("velunda-test-%1-umask").arg(QCoreApplication::applicationPid());
    qputenv("VELUNDA_OFFICE_PIPE", pipe.toUtf8());
    // A profile folder of its own, not yet there, so that its folders are created while the umask
    // is 0.
    const QString profile = dir_.filePath(QStringLiteral("profile-umask"));
    const QString profileUrl = QUrl::fromLocalFile(profile).toString();
    const QByteArray args = qgetenv("VELUNDA_OFFICE_ARGS");
    qputenv("VELUNDA_OFFICE_ARGS", "-env:UserInstallation=" + profileUrl.toUtf8());
    // Child processes inherit the umask. With 0 it removes no permission bits, so a mode of 700
    // below cannot be owed to it.
    const mode_t mask = ::umask(0);
    WordExporter exporter;
    NoProgress progress;
    QString error;
    // The error is kept instead of failing here, so that the umask and the arguments are put back
    // and the office is ended first.
    try {
        exporter.paraWord(*tabela_, {{QStringLiteral("ID"), 0}}, QStringLiteral("Umask.DOC"), true, progress);
    } catch (const Error& e) {
        error = e.text();
    }
    ::umask(mask);
    qputenv("VELUNDA_OFFICE_ARGS", args);
    // The three entries have to be read before the office is killed and its socket removed.
    const PipeEntry socket = entryAt(OfficePipe(pipe).path());
    const PipeEntry folder = entryAt(profile);
    const PipeEntry user = entryAt(profile + QStringLiteral("/user"));
    qInfo("umask 000: pipe mode %s, profile folder %s, its user folder %s", qPrintable(modeText(socket.mode)),
          qPrintable(modeText(folder.mode)), qPrintable(modeText(user.mode)));
    // cleanup() looks only for offices on profileUrl_, so the one on this profile has to be ended
    // here.
    const QList<qint64> pids = officePidsOn(profileUrl);
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
    QFile::remove(OfficePipe(pipe).path());
    // The checks come last because a failing one returns at once and would skip the steps above.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(pids.size(), 1);
    QVERIFY(S_ISSOCK(socket.mode));
    QCOMPARE(modeText(socket.mode), QStringLiteral("700"));
    QCOMPARE(modeText(folder.mode), QStringLiteral("700"));
    QCOMPARE(modeText(user.mode), QStringLiteral("700"));
}

void OfficePipeTest::eachSessionItsOwnPipe_data()
{
    QTest::addColumn<QByteArrayList>("first");  // XDG_SESSION_ID, DISPLAY, WAYLAND_DISPLAY
    QTest::addColumn<QByteArrayList>("second");
    // An empty string stands for a variable that is not set. In each row one variable differs and
    // the other two are equal.
    QTest::newRow("two X displays") << QByteArrayList{"", ":1", ""} << QByteArrayList{"", ":2", ""};
    QTest::newRow("two logind sessions") << QByteArrayList{"3", ":0", ""} << QByteArrayList{"7", ":0", ""};
    QTest::newRow("two Wayland displays") << QByteArrayList{"", "", "wayland-0"} << QByteArrayList{"", "", "wayland-1"};
}

// Two graphical sessions of the same user never share a pipe, so neither shows its
// documents on the other's display.
void OfficePipeTest::eachSessionItsOwnPipe()
{
    QFETCH(QByteArrayList, first);
    QFETCH(QByteArrayList, second);
    const QByteArray pipe = qgetenv("VELUNDA_OFFICE_PIPE");
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("VELUNDA_OFFICE_PIPE");
    // Puts the environment of one session in place and asks a new OfficeProcess for its pipe name
    // and profile folder. The variables stay changed afterwards, so the second call has to set or
    // unset all three again.
    const auto pipeIn = [](const QByteArrayList& session) {
        const char* variables[] = {"XDG_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"};
        for (int i = 0; i < 3; ++i)
            if (session[i].isEmpty())
                qunsetenv(variables[i]);
            else
                qputenv(variables[i], session[i]);
        const OfficeProcess office;
        return std::make_pair(office.pipeName(), office.profileFolder());
    };
    const QByteArray args = qgetenv("VELUNDA_OFFICE_ARGS");
    // These arguments name the test's own profile, whereas the check below is about the default
    // folder.
    qunsetenv("VELUNDA_OFFICE_ARGS");
    const auto [a, profileA] = pipeIn(first);
    const auto [b, profileB] = pipeIn(second);
    // The environment is restored before the first check, since a failing one returns at once and
    // would leave a wrong DISPLAY to whatever runs next.
    qputenv("VELUNDA_OFFICE_ARGS", args);
    qunsetenv("XDG_SESSION_ID");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("DISPLAY", display);
    if (!pipe.isEmpty())
        qputenv("VELUNDA_OFFICE_PIPE", pipe);
    QVERIFY2(a != b, qPrintable(a));
    // Sessions on one display follow each other; on two displays they run side by side,
    // and an office started on a profile in use hands over to the one running on it.
    QVERIFY2(first[1] == second[1] || profileA != profileB, qPrintable(profileA));
    QVERIFY2(profileA.contains(QLatin1String("/velunda/office/")), qPrintable(profileA));
    QVERIFY2(a.startsWith(QStringLiteral("velunda-")), qPrintable(a));
    // Joining the names lets one match cover both. The colon of a display name such as :1 is not
    // among the allowed characters, so it must not reach the pipe name.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]+$")).match(a + b).hasMatch(), qPrintable(a + b));
}

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(OfficePipeTest)
#include "tst_office_pipe.moc"
