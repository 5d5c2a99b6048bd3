/*
 * Checks what an export leaves on disk by doing real writes in temporary folders and then reading
 * back links, modes, owners and contents. Most tests go through writeFile, which reduces an export
 * to one string, "ok" or the error text, so success and refusal are compared in the same way. The
 * program has two roles: main runs the tests, or, when the job variable is set, does a single
 * writeFile and prints its result. The shared folder test starts this same program in the second
 * role to export under another uid. The umask belongs to the whole process, so the tests that
 * change it put it back before their final checks.
 */
#include "AtomicFile.h"
#include "AttendanceSheet.h"
#include "CsvWriter.h"
#include "DemoSchoolTemplate.h"
#include "Error.h"
#include "ExportFixture.h"
#include "ExportProgress.h"
#include "MessageBoxRecorder.h"
#include "OtherUser.h"
#include "SendToExcel.h"
#include "SheetFixture.h"
#include "TfExport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Satisfies the progress interface the writers require while discarding what they report; position
// stays 0 whatever was set.
struct NoProgress : ExportProgress {
    void setMaximum(int) override {}
    void setPosition(int) override {}
    int position() const override { return 0; }
};

// Writes a CSV or XLS export, or the attendance sheet's PDF, at path; the error text, or
// "ok". Each builds its fixture database first.
QString writeFile(const QString& kind, const QString& path)
{
    // Only Error becomes a returned text; any other exception type passes through to the caller.
    try {
        NoProgress progress;
        if (kind == u"pdf"_s) {
            SheetFixture fixture(3);
            AttendanceSheet sheet(fixture.dsHorarios());
            sheet.writePdf(path);
            return u"ok"_s;
        }
        ExportFixture fixture;
        fixture.horarios().open();
        const ChosenFields fields = chosen(fixture.horarios(), {u"NOME_PESSOA"_s, u"SIGLA_SALA"_s});
        // Any kind other than pdf and csv reaches sendToExcel, whose callback here answers true
        // without asking anyone.
        if (kind == u"csv"_s)
            CsvWriter(u";"_s).write(fixture.horarios(), fields, path, progress);
        else
            sendToExcel(fixture.horarios(), fields, path, progress, [](const QString&) { return true; });
        return u"ok"_s;
    } catch (const Error& e) {
        return e.text();
    }
}

// The environment variable that makes this program write one file (kind:path) as the user
// and print the outcome, instead of running the tests.
constexpr char writeJobVariable[] = "VELUNDA_TEST_WRITE_AS_USER";

// What lstat says about a name itself. The defaults are also the result for a failed call, so
// owner 0 alone does not prove that root owns something.
struct Entry {
    bool exists = false;
    bool link = false;
    uid_t owner = 0;
    QString mode;  // octal permission bits
};

Entry entryAt(const QString& path)
{
    // lstat describes a symbolic link rather than its target, which is what lets the tests tell a
    // replaced link from a followed one.
    struct stat info {};
    if (::lstat(path.toLocal8Bit().constData(), &info) != 0)
        return {};
    // The values follow the order of Entry's fields. The mask drops the file type bits but keeps
    // setuid, setgid and sticky: a regular file with st_mode 0100640 gives "640".
    return {true, S_ISLNK(info.st_mode), info.st_uid, QString::number(info.st_mode & 07777, 8)};
}

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Adds the column but no rows. Call it before adding other columns, since each row streams its
// kind first and values are matched to columns by position.
void addKinds()
{
    QTest::addColumn<QString>("kind");
}

// An old export of the given kind and mode at a name in dir, for a new export over it.
QString oldExport(const QTemporaryDir& dir, const QString& kind, int mode)
{
    const QString name = dir.filePath(QStringLiteral("saida.") + kind);
    writeText(name, "antigo");
    // The mode is set after writing because creation is subject to the umask, and a mode such as
    // 0444 would stop an ordinary user from opening the file to write. Failure aborts the program,
    // since QVERIFY's bare return does not fit a function that returns a string.
    if (::chmod(name.toLocal8Bit().constData(), mode_t(mode)) != 0)
        qFatal("chmod %s", qPrintable(name));
    return name;
}

}  // namespace

// Exports and "Salvar PDF" on a computer shared with other local users: nothing at the name
// is followed, nothing of the user's is opened to others, and another user's name in a
// shared folder is refused.
class SharedFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: the one ending in _data fills a table, then its partner runs
    // once per row. Renaming one means renaming the other.
    void linkAtTheNameIsReplaced_data();
    void linkAtTheNameIsReplaced();
    void replacedFileKeepsItsMode_data();
    void replacedFileKeepsItsMode();
    void readOnlyFileRefused_data();
    void readOnlyFileRefused();
    void anotherUsersNameInASharedFolder_data();
    void anotherUsersNameInASharedFolder();
    void throughTheExportDialog_data();
    void throughTheExportDialog();
    void temporaryFileIsPrivate();
    void demoDatabaseIsPrivate();
};

void SharedFilesTest::linkAtTheNameIsReplaced_data()
{
    addKinds();
    QTest::addColumn<bool>("dangling");
    for (const char* kind : {"csv", "xls", "pdf"}) {
        QTest::addRow("%s, a link to a file", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, a dangling link", kind) << QString::fromLatin1(kind) << true;
    }
}

void SharedFilesTest::linkAtTheNameIsReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, dangling);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"alvo"_s);
    if (!dangling)
        writeText(target, "alvo");
    const QString name = dir.filePath(u"saida."_s + kind);
    QVERIFY(QFile::link(target, name));

    QCOMPARE(writeFile(kind, name), u"ok"_s);

    // This check comes first because QFileInfo follows links, so the size below would otherwise be
    // that of the target.
    QVERIFY(!entryAt(name).link);
    QVERIFY(QFileInfo(name).size() > 0);
    // A target that was missing must still be missing: an export written through the dangling link
    // would have created it.
    QCOMPARE(QFileInfo::exists(target), !dangling);
    if (!dangling)
        QCOMPARE(fileBytes(target), QByteArray("alvo"));
}

void SharedFilesTest::replacedFileKeepsItsMode_data()
{
    addKinds();
    QTest::addColumn<int>("mode");
    // Twelve rows, named like "csv, 640". The modes differ in what group and others may do, so a
    // fixed mode given to every new file could match only one of them per kind.
    for (const char* kind : {"csv", "xls", "pdf"})
        for (int mode : {0600, 0640, 0604, 0664})
            QTest::newRow(QByteArray(kind) + ", " + QByteArray::number(mode, 8)) << QString::fromLatin1(kind) << mode;
}

void SharedFilesTest::replacedFileKeepsItsMode()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString name = oldExport(dir, kind, mode);
    // Under 022 a newly created file cannot be group writable: 0664 would come out as 0644, so
    // that row passes only if the old mode is put back explicitly. The outcome is compared after
    // the mask is restored, because a failing QCOMPARE returns at once.
    const mode_t mask = ::umask(022);

    const QString outcome = writeFile(kind, name);

    ::umask(mask);
    QCOMPARE(outcome, u"ok"_s);
    QVERIFY(fileBytes(name) != "antigo");
    QCOMPARE(entryAt(name).mode, QString::number(mode, 8));
}

void SharedFilesTest::readOnlyFileRefused_data()
{
    addKinds();
    QTest::addColumn<int>("mode");
    for (const char* kind : {"csv", "xls", "pdf"}) {
        QTest::addRow("%s, 0444", kind) << QString::fromLatin1(kind) << 0444;
        QTest::addRow("%s, 0400", kind) << QString::fromLatin1(kind) << 0400;
    }
}

// Refused before anything is written, even by root, whom the mode does not stop.
void SharedFilesTest::readOnlyFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString name = oldExport(dir, kind, mode);

    QCOMPARE(writeFile(kind, name), u"File access denied"_s);

    QCOMPARE(fileBytes(name), QByteArray("antigo"));
    QCOMPARE(entryAt(name).mode, QString::number(mode, 8));
    // Hidden entries are included so that a leftover temporary with a dot name, like the one
    // temporaryFileIsPrivate looks for, would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"saida."_s + kind});
}

void SharedFilesTest::anotherUsersNameInASharedFolder_data()
{
    addKinds();
    QTest::addColumn<QString>("plant");  // shell command run by the planter in the shared folder
    // The quoted variables are expanded by the shell, not here; the test sets VICTIM_HOME and NAME
    // before running the command.
    QTest::newRow("pdf, a dangling link into the user's home") << u"pdf"_s << u"ln -s \"$VICTIM_HOME/plantado\" \"$NAME\""_s;
    QTest::newRow("pdf, a link to a file of the user's") << u"pdf"_s << u"ln -s \"$VICTIM_HOME/meu.txt\" \"$NAME\""_s;
    QTest::newRow("pdf, a file of the planter's") << u"pdf"_s << u"printf antigo > \"$NAME\""_s;
    // Mode 666 would let the user write to this file, so the refusal cannot be put down to its
    // permission bits.
    QTest::newRow("csv, a file of the planter's open to all")
        << u"csv"_s << u"printf antigo > \"$NAME\" && chmod 666 \"$NAME\""_s;
    QTest::newRow("xls, a dangling link into the user's home") << u"xls"_s << u"ln -s \"$VICTIM_HOME/plantado\" \"$NAME\""_s;
}

// The planter (uid 65534) puts a link or a file at the name in a sticky folder such as /tmp;
// the user (uid 65533: root would pass the sticky bit) saves there: refused, and nothing of
// the user's is made or changed.
void SharedFilesTest::anotherUsersNameInASharedFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, plant);
    if (!OtherUser::available())
        QSKIP(qPrintable(OtherUser::unavailableReason()));
    QTemporaryDir dir;
    // QTemporaryDir creates its folder as 0700, which the two other uids could not enter.
    QCOMPARE(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    const QString shared = dir.filePath(u"shared"_s);
    const QString home = dir.filePath(u"home"_s);
    QVERIFY(QDir().mkdir(shared) && QDir().mkdir(home));
    QCOMPARE(::chmod(shared.toLocal8Bit().constData(), 01777), 0);
    const QString runtime = home + u"/run"_s;
    QVERIFY(QDir().mkdir(runtime));
    QCOMPARE(::chmod(runtime.toLocal8Bit().constData(), 0700), 0);
    writeText(home + u"/meu.txt"_s, "meu");
    // Everything was created by the test's own uid, so it is handed to the user here; changing
    // owners needs root's privileges.
    for (const QString& path : {home, runtime, home + u"/meu.txt"_s})
        QCOMPARE(::chown(path.toLocal8Bit().constData(), OtherUser::user, OtherUser::user), 0);
    const QString name = shared + u"/folha."_s + kind;
    qputenv("VICTIM_HOME", home.toLocal8Bit());
    qputenv("NAME", name.toLocal8Bit());
    QVERIFY(OtherUser::shell(OtherUser::planter, plant));
    const Entry before = entryAt(name);
    // Confirms that the plant worked and under the right uid; otherwise a refusal below would
    // prove nothing.
    QCOMPARE(before.owner, OtherUser::planter);
    // A link's contents are not read, since that would open its target, which may not exist.
    const QByteArray bytesBefore = before.link ? QByteArray() : fileBytes(name);
    qInfo("planted by uid %u: %s, mode %s", before.owner, before.link ? "a link" : "a file", qPrintable(before.mode));

    QProcess user;
    OtherUser::runAs(user, OtherUser::user);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Tells main in the child to do one export instead of running the tests, for example "pdf:"
    // followed by the path of folha.pdf.
    environment.insert(QLatin1String(writeJobVariable), kind + u':' + name);
    environment.insert(u"HOME"_s, home);
    // Home, temporary and runtime folders all point to places the user owns, so the child does not
    // depend on those of the account running the tests.
    environment.insert(u"TMPDIR"_s, home);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    user.setProcessEnvironment(environment);
    // Error output goes to the test's own, leaving only the outcome line on standard output for
    // the comparison below.
    user.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    user.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(user.waitForFinished(60000));
    // Exit code 0 shows only that the child ran to its end: main returns 0 for a refused export
    // too, so the verdict is the printed text.
    QCOMPARE(user.exitCode(), 0);

    QCOMPARE(QString::fromUtf8(user.readAllStandardOutput()).trimmed(), u"File access denied"_s);
    const Entry after = entryAt(name);
    QCOMPARE(after.owner, before.owner);
    QCOMPARE(after.link, before.link);
    QCOMPARE(after.mode, before.mode);
    if (!before.link)
        QCOMPARE(fileBytes(name), bytesBefore);
    QVERIFY(!QFileInfo::exists(home + u"/plantado"_s));
    QCOMPARE(fileBytes(home + u"/meu.txt"_s), QByteArray("meu"));
    // QDir leaves out broken links unless System is given, and in some rows the planted name is
    // one.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             QStringList{u"folha."_s + kind});
}

void SharedFilesTest::throughTheExportDialog_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("box");
    // An empty box text stands for the row where the export succeeds; otherwise it is the exact
    // text of the refusal.
    QTest::newRow("0600 kept") << 0600 << QString();
    QTest::newRow("0444 refused") << 0444 << u"File access denied."_s;
}

// The user's path: OK in the export dialog over an existing CSV file.
void SharedFilesTest::throughTheExportDialog()
{
    QFETCH(int, mode);
    QFETCH(QString, box);
    QTemporaryDir dir;
    // The name is typed without an extension, and the file expected on disk has .CSV added to it.
    const QString name = dir.filePath(u"horarios"_s);
    const QString file = name + u".CSV"_s;
    writeText(file, "antigo");
    QCOMPARE(::chmod(file.toLocal8Bit().constData(), mode_t(mode)), 0);
    ExportFixture fixture;
    fixture.horarios().open();
    TfExport dialog;
    dialog.setTabela(&fixture.horarios());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.findChild<QToolButton*>(u"btIncTudo"_s)->click();
    dialog.findChild<QLineEdit*>(u"edNomDst"_s)->setText(name);
    // Must exist before OK is clicked, so that the box raised by the click is recorded.
    MessageBoxRecorder boxes;
    dialog.findChild<QPushButton*>(u"btOk"_s)->click();

    QCOMPARE(boxes.boxes().size(), 1);
    if (box.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList{u"O ARQUIVO: "_s + file + u" FOI CRIADO COM SUCESSO."_s});
        QVERIFY(fileBytes(file).startsWith("NOME_PESSOA;"));
    } else {
        QCOMPARE(boxes.texts(), QStringList{box});
        QCOMPARE(fileBytes(file), QByteArray("antigo"));
    }
    QCOMPARE(entryAt(file).mode, QString::number(mode, 8));
}

// While written, the file is mkstemp's: 0600 in the destination folder, whatever the umask.
void SharedFilesTest::temporaryFileIsPrivate()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"saida.CSV"_s);
    // With no bits masked, a file created with the usual 0666 would stay open to everyone, so 600
    // below has to come from the creation itself.
    const mode_t mask = ::umask(0);
    {
        AtomicFile file(name);
        file.write(std::string(200000, 'x'));
        // Looked at before commit, while the destination name does not exist yet and the temporary
        // is the folder's only file.
        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(entries.size(), 1);
        QVERIFY2(QRegularExpression(u"^\\.velunda-[A-Za-z0-9]{6}$"_s).match(entries.first()).hasMatch(),
                 qPrintable(entries.first()));
        const Entry temporary = entryAt(dir.filePath(entries.first()));
        QCOMPARE(temporary.mode, u"600"_s);
        QCOMPARE(temporary.owner, ::getuid());
        file.commit();
    }
    ::umask(mask);
    // After commit the temporary name is gone and only the destination remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"saida.CSV"_s});
    QCOMPARE(QFileInfo(name).size(), 200000);
}

// The demo school, written on first start, is the user's alone whatever the umask.
void SharedFilesTest::demoDatabaseIsPrivate()
{
    QTemporaryDir dir;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Sends the demo school into the temporary folder instead of the real data folder of whoever
    // runs the tests.
    qputenv("XDG_DATA_HOME", dir.filePath(u"data"_s).toLocal8Bit());
    const mode_t mask = ::umask(0);
    QString path;
    // Catching the error lets the umask and the variable be restored first; path then stays empty
    // and the comparison below fails, with the warning giving the reason.
    try {
        path = ensureDemoSchool();
    } catch (const Error& e) {
        QWARN(qPrintable(e.text()));
    }
    ::umask(mask);
    qputenv("XDG_DATA_HOME", dataHome);
    QCOMPARE(path, dir.filePath(u"data/velunda/demo.sqlite"_s));
    QCOMPARE(entryAt(path).mode, u"600"_s);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (const QString job = qEnvironmentVariable(writeJobVariable); !job.isEmpty()) {
        // Splits at the first colon only, so the path may contain more: "pdf:/a:b.pdf" gives kind
        // "pdf" and path "/a:b.pdf".
        const qsizetype colon = job.indexOf(u':');
        std::fputs(qPrintable(writeFile(job.left(colon), job.mid(colon + 1)) + u'\n'), stdout);
        return 0;
    }
    SharedFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_files.moc"
