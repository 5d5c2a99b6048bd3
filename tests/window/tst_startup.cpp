/*
 * Checks what prepareApplication sets up and where programConnection takes its connection string
 * from. initTestCase points the user's configuration and data directories into a temporary home
 * before anything is read, so the result does not depend on the account running the test. The
 * connection rows then go through the sources in turn: the environment variable, velunda.ini and,
 * with neither, the demo school.
 */
#include "Error.h"
#include "ProgramStartup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void application();
    void connectionString_data();
    void connectionString();

private:
    QTemporaryDir home_;
};

void StartupTest::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
    // In test mode QStandardPaths uses directories of its own and ignores the two variables set
    // above.
    QStandardPaths::setTestModeEnabled(false);
    prepareApplication(*qApp);
}

void StartupTest::application()
{
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Velunda"));
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    // Qt's own buttons and dialogs speak Brazilian Portuguese.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    QCOMPARE(QFont::substitute(QStringLiteral("Arial")).toLower(), QStringLiteral("liberation sans"));
    QVERIFY(!QFont::substitute(QStringLiteral("MS Sans Serif")).isEmpty());
    QVERIFY(!QIcon::themeName().isEmpty());
    // A theme without this icon would give a null one, so this also shows that the named theme can
    // be found.
    QVERIFY(!QIcon::fromTheme(QStringLiteral("document-print")).isNull());
}

void StartupTest::connectionString_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QByteArray>("ini");  // empty: no file
    QTest::addColumn<QString>("expected");  // "demo": the demo school; "": an error
    QTest::newRow("the variable") << "Provider=SQLite;Data Source=/srv/school.sqlite" << QByteArray()
                                  << "Provider=SQLite;Data Source=/srv/school.sqlite";
    // Section and key are in another letter case here than in the rows below and must still be
    // found. "[Geral]" is a different section, so its key does not count.
    QTest::newRow("velunda.ini") << "" << QByteArray("[general]\nconnectionString=\"Provider=SQLite;Data Source=/s\"\n")
                                 << "Provider=SQLite;Data Source=/s";
    QTest::newRow("neither: the demo school") << "" << QByteArray() << "demo";
    QTest::newRow("velunda.ini without the key") << "" << QByteArray("[Geral]\nConnectionString=\"x\"\n") << "";
    QTest::newRow("velunda.ini with an empty value") << "" << QByteArray("[General]\nConnectionString=\n") << "";
}

// The demo school only when neither the variable nor velunda.ini exists.
void StartupTest::connectionString()
{
    QFETCH(QString, variable);
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    if (variable.isEmpty())
        qunsetenv("VELUNDA_CONNECTION_STRING");
    else
        qputenv("VELUNDA_CONNECTION_STRING", variable.toUtf8());
    const QString iniPath = home_.filePath(QStringLiteral("config/velunda/velunda.ini"));
    // All rows share one home. An ini file left by an earlier row would be read by a row that
    // wants none, and a demo file left over would spoil the last check.
    QFile::remove(iniPath);
    if (!ini.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(iniPath).path()));
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    const QString demo = home_.filePath(QStringLiteral("data/velunda/demo.sqlite"));
    QFile::remove(demo);
    try {
        const ProgramConnection connection = programConnection();
        // Reached only when nothing was thrown, so the rows that expect an error fail here.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(connection.demoSchool, expected == QLatin1String("demo"));
        QCOMPARE(connection.connectionString,
                 connection.demoSchool ? QStringLiteral("Provider=SQLite;Data Source=") + demo : expected);
    } catch (const Error& e) {
        QVERIFY2(expected.isEmpty(), qPrintable(e.text()));
        // The message has to name the file and the key, so that the user knows what to edit.
        QVERIFY2(e.text().contains(iniPath), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("ConnectionString")), qPrintable(e.text()));
    }
    // Runs after success and error alike: an ini file without a usable value must not lead to a
    // demo school on disk.
    QCOMPARE(QFileInfo::exists(demo), expected == QLatin1String("demo"));
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
